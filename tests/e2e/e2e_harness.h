/* The end-to-end harness: the real lorvo program started as a child process
 * on an X server of the test's own, with a home and a temporary directory
 * of its own, driven as a user drives it (keys and the mouse through
 * XTEST, close boxes through the window manager's protocol) and looked at
 * as a user sees it (window titles, pixels read back from the server).
 * Plain types only: the model's side of the suite includes the Mac
 * headers, which cannot meet Xlib's in one file. */
#ifndef LORVO_TESTS_E2E_E2E_HARNESS_H
#define LORVO_TESTS_E2E_E2E_HARNESS_H

#include "tests/common/test_support.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lorvo_test {

/* A top-level window of the display, as xwininfo gives it: the client
 * window (not the window manager's frame), in root coordinates. */
struct TopWindow {
    unsigned long id = 0;
    std::string name;     /* WM_NAME */
    std::string instance; /* WM_CLASS instance: the shell's widget name */
    int x = 0, y = 0, w = 0, h = 0;
    bool viewable = false;
};

class E2eSession {
public:
    E2eSession() = default;
    ~E2eSession();
    E2eSession(const E2eSession &) = delete;
    E2eSession &operator=(const E2eSession &) = delete;

    /* The private server (with mwm when asked), the home and temporary
     * directories. False, with the reason in why(), when the server did
     * not start. */
    bool up(bool with_wm = true);
    const std::string &why() const { return why_; }
    /* A helper's own reason, for why() to give. */
    void note(const std::string &why) { why_ = why; }
    const std::string &home() const { return home_; }
    /* A directory of the test's own outside the program's home. */
    std::string scratch(const std::string &name) const { return dir_->file(name); }
    const std::string &display() const { return display_; }

    /* What start() runs instead of the test build's program (a script that
     * ends by executing it). */
    void use_program(const std::string &path) { program_ = path; }
    /* Starts the program with these arguments after its name. */
    bool start(const std::vector<std::string> &args = {}, const std::map<std::string, std::string> &env = {});
    bool running();
    /* The program's process while it runs, and the folder of the private
     * server (its process number in "pid"). */
    pid_t pid() const { return pid_; }
    const std::string &server_dir() const { return xvfb_dir_; }
    /* Ends the program at once (SIGKILL), as a crash or a power cut would:
     * what that run left is not taken for saved models. */
    void kill_now()
    {
        run_killed_ = true;
        stop_program();
    }
    /* Sends the signal to the running program (as a user's kill or a
     * session's log-out does); false when it is not running. */
    bool send_signal(int sig);
    /* The CPU time the program has used so far, in clock ticks (user and
     * system); -1 when it is not running. */
    long cpu_ticks();
    /* Its exit status once it has ended within the time; -1 when it is
     * still running then (the session kills it at its end), -2 for a
     * signal. */
    int wait_exit(int timeout_ms = 20000);
    /* What it wrote to its standard output and error so far. */
    std::string out() const;
    std::string err() const;

    /* The top-level client windows that have a name. */
    std::vector<TopWindow> windows();
    /* Waits for a viewable window of that name; stops early (false, with
     * the reason in why()) when a "Fatal Error" box shows or the program
     * ends. */
    bool wait_window(const std::string &name, TopWindow *w = nullptr, int timeout_ms = 20000);
    /* The same for a shell's widget name (the console's is "historic",
     * whatever the document its title names). */
    bool wait_widget(const std::string &instance, TopWindow *w = nullptr, int timeout_ms = 20000);
    /* Waits until no viewable window has that name. */
    bool wait_gone(const std::string &name, int timeout_ms = 10000);
    /* A viewable window of that name now. */
    bool find(const std::string &name, TopWindow *w = nullptr);
    /* The window that stands for it among the root's children: the window
     * manager's frame round it, or itself when it has none; in root
     * coordinates. */
    TopWindow frame(const TopWindow &w);
    /* The windows inside a window that have none inside them (the buttons
     * of a Motif bar), in root coordinates. */
    std::vector<TopWindow> leaves(const TopWindow &w);
    /* The viewable windows that the window manager does not frame: the
     * panes of posted menus. */
    std::vector<TopWindow> popups();
    /* The names of the viewable windows, for messages. */
    std::string names();

    /* Keys (xdotool's names: "super+o", "Return", "F10") to the window,
     * focused first. Command-Q (the program's quit) first has the console
     * read for the laws. */
    void key(const TopWindow &w, const std::string &keys);
    /* Keys pressed on the window, focused first, and left down until
     * key_up: what the press starts is not waited for with the release. */
    void key_down(const TopWindow &w, const std::string &keys);
    void key_up(const std::string &keys);
    /* The keyboard given to the window. */
    void focus(const TopWindow &w);
    /* Keys to the window that has the focus, as they are. */
    void press(const std::string &keys);
    /* Text typed into the window that has the focus. */
    void type(const std::string &text);
    void click(int x, int y);
    /* Button 1 pressed at (x1, y1), moved in steps, released at (x2, y2). */
    void drag(int x1, int y1, int x2, int y2);
    /* The window manager's close box: WM_DELETE_WINDOW sent to the client. */
    void close_box(const TopWindow &w);

    /* The titles of the menu bar, left to right (Apple, File, Edit ...). */
    std::vector<TopWindow> menu_titles();
    /* A click on the title of the menu bar (0 the first) posts its pane:
     * the pane's items top to bottom (separators among them), once at
     * least that many stand laid out and steady; none when no pane showed. */
    std::vector<TopWindow> open_menu(int title, std::size_t at_least = 2);
    /* The item (1 the first) of the menu chosen with two clicks, on its
     * title and then on the item; false, with the reason in why(), when the
     * pane did not show it or did not go away. */
    bool choose_menu(int title, int item);

    /* The pixels of a rectangle of the root window as 0xRRGGBB. */
    std::vector<std::uint32_t> pixels(int x, int y, int w, int h);
    std::uint32_t pixel(int x, int y);
    /* The width and height of the screen. */
    std::pair<int, int> screen_size();
    /* Writes a PNG of the whole screen. */
    bool screenshot(const std::string &png);

    /* ---- The laws every journey keeps, checked by the session itself ----
     * No "Fatal Error" box ever shows; the program writes nothing on its
     * standard error; its console holds no line beginning "###"; and every
     * model it saved opens again in a new run with no console line the
     * journey's runs did not print, and saves again to the same model text.
     * The console is read as its user would copy it (Select All and Copy in
     * it, the text taken from the X CLIPBOARD) when the journey quits the
     * program with Command-Q, and at the session's end while it still runs;
     * the saved models are opened again at the session's end. A journey
     * that expects one of these says so by its exact text. */

    /* A console line beginning "###" that the journey expects, whole. */
    void allow_console_line(const std::string &line) { allowed_console_.insert(line); }
    /* A line that the program may write on its standard error, whole. */
    void allow_stderr_line(const std::string &line) { allowed_stderr_.insert(line); }
    /* The console's lines now, copied as a user copies them; the console
     * law applied to them. False, with the reason in why(), when the
     * console could not be read (not shown, or the copy never came). */
    bool console_lines(std::vector<std::string> *lines);
    /* The lines of a text, split at CR or LF. */
    static std::vector<std::string> lines_of(const std::string &text);

private:
    bool fatal_shown(std::string *text);
    /* The laws on what the session saw, at its end. */
    void check_laws();
    /* The models of the program (creator 'WZKM', type 'lvf1', with their
     * side files) under the session's folders, each with its contents. */
    std::map<std::string, std::string> models_now() const;
    /* The models the run that ends changed, added to those saved, unless
     * it was killed (a save cut short is not a save). */
    void end_of_run();
    /* A saved model opened again in a new run and saved there. */
    void reopen_and_save(const std::string &path);
    /* The console read before Command-Q, the law applied to it. */
    void read_console_for_laws(const std::string &when);
    bool wait_shown(const std::function<bool(const TopWindow &)> &match, const std::string &what, TopWindow *w,
                    int timeout_ms);
    void stop_program();

    std::unique_ptr<TempDir> dir_;
    std::string home_;
    std::string display_;
    std::string xvfb_dir_;
    std::string why_;
    void *x_ = nullptr; /* Display* */
    std::string program_ = LORVO_PROGRAM;
    pid_t pid_ = -1;
    int status_ = -1;
    /* What the laws need. */
    std::set<std::string> allowed_console_, allowed_stderr_;
    std::set<std::string> console_seen_, reported_;
    bool console_read_ = false;
    bool console_read_before_reopen_ = false;
    bool fatal_seen_ = false;
    std::string fatal_text_;
    bool run_killed_ = false;
    bool run_started_ = false;
    std::map<std::string, std::string> models_at_start_;
    std::set<std::string> saved_models_;
};

/* The middle of a tool's icon in the fixture formalism's palette, from the
 * palette's left: icons 22 pixels apart from 5 in, in the order the
 * formalism attaches them (0 the selector, 1 the text tool, 2 and 3 the
 * node types, 4 the box, 5 the port, 6 on the arc types), 10 more at the
 * end of each group. */
int palette_tool_h(int tool);
constexpr int kPalettePlaceTool = 2;

/* A palette's tool chosen as a user chooses it: pressed, seen taken (its
 * cell darkens), released, and seen still chosen a moment later before
 * the user goes on. The program reads where the button came up only once
 * it has the release: a user who went on at once, while the program was
 * busy, would have released the button elsewhere as far as it knows. */
bool choose_tool(E2eSession &s, const TopWindow &palette, int tool);
/* The same for the tool whose icon's middle stands h pixels from the
 * palette's left, in a palette of another formalism. */
bool choose_tool_at(E2eSession &s, const TopWindow &palette, int h);

/* Waits up to timeout_ms for pred, trying every 20 ms. */
bool until(const std::function<bool()> &pred, int timeout_ms = 5000);

/* A screenshot of a key moment, kept under the shots directory. */
void e2e_shot(E2eSession &s, const std::string &name);

/* The directory where a failing test leaves its screenshot, and where the
 * suite's screenshots of its key moments are kept for a person to look at. */
std::string e2e_shots_dir();

/* Two clicks of button 1 at the point, 100 ms apart: a double click for
 * the program's Event Manager. */
void double_click(E2eSession &s, int x, int y);

/* The window moved by the window system, as a program asks it to (the
 * window manager's frame with it): a drag of the frame's title bar would
 * hold the server while the window manager draws its outline. */
void move_window(E2eSession &s, const TopWindow &w, int x, int y);

/* Command-S to the window of a model never saved: the Save dialog that
 * asks where, the name typed into it (the dialog starts in the folder
 * given), Return; true once the dialog went and the model's side file
 * holds something. */
bool save_new_model(E2eSession &s, const TopWindow &w, const std::string &folder, const std::string &name);

/* File > New with Command-N to the console, the formalism chosen in the
 * dialog that opens by typing the start of its name, then Return: true
 * once the dialog went and both the formalism's palette (its window named
 * palette_title) and the new model's window (named after its root page,
 * ".root.1") show; false, with the reason in why() when the program gave
 * one. With a shots name, the dialog is shot as it opens and once the
 * name is typed ("<shots>-new-formalism", "<shots>-new-formalism-chosen"). */
bool new_model_of_typed_formalism(E2eSession &s, const TopWindow &console, const std::string &typed,
                                  const std::string &palette_title, TopWindow *palette, TopWindow *window,
                                  const std::string &shots = "");


/* ---- Waits for what an input needs ----------------------------------------
 * A journey acts once: before it types or clicks it waits, bounded, for the
 * state that makes the input possible, and fails naming what it waited for
 * (the reason in *why). */

/* The pixels of the window's rectangle, read until they stand the same
 * over a quarter of a second: its exposure drawn and nothing moving. The
 * pixels read last in *out. */
bool wait_steady(E2eSession &s, const TopWindow &w, std::string *why, int timeout_ms = 10000,
                 std::vector<std::uint32_t> *out = nullptr);
/* The same once they differ from `before`: what an input drew, drawn. */
bool wait_changed(E2eSession &s, const TopWindow &w, const std::vector<std::uint32_t> &before, std::string *why,
                  int timeout_ms = 10000, std::vector<std::uint32_t> *out = nullptr);
/* A viewable window of that name; an alert or message box of the
 * program's ("Alert", "Fatal Error", "Warning" …) that shows first ends
 * the wait at once, named in *why. */
bool wait_window_or_alert(E2eSession &s, const std::string &name, TopWindow *w, std::string *why,
                          int timeout_ms = 20000);
/* Whether an item of a posted pane is drawn sensitive: its label in the
 * pane's full foreground, where an insensitive one is stippled. */
bool item_drawn_sensitive(E2eSession &s, const TopWindow &item);
/* The item (1 the first) of the menu chosen with one click on its title
 * and one on the item, once the program enables it: until then the pane is
 * looked at and put away again (Escape), as a user who finds the item
 * dimmed waits and looks again; the item itself is chosen once. False,
 * naming the item that stayed dimmed or the pane that did not show, in
 * *why. */
bool choose_menu_when_enabled(E2eSession &s, int title, int item, std::string *why, int timeout_ms = 30000);
/* The same wait, the pane put away once the item shows enabled: for an
 * item the journey then reaches another way (the keyboard). */
bool wait_menu_item_enabled(E2eSession &s, int title, int item, std::string *why, int timeout_ms = 30000);

} // namespace lorvo_test

#endif

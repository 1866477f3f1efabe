/* The X side of the user-interface suites, in plain types: the test files
 * that include the Mac headers cannot include Xlib's (both define Boolean,
 * Cursor and Region). */
#ifndef LORVO_TESTS_UI_UI_X_SIDE_H
#define LORVO_TESTS_UI_UI_X_SIDE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct gui_window;

namespace lorvo_test {

/* Starts the X application on the shared display (once per process). */
bool x_start_app();
/* A shown (or hidden) GUI window of the application at (h, v). */
gui_window *x_make_gui_window(const char *name, int h, int v, int width, int height, bool shown);
/* What a widget of the window's canvas found by name shows. */
struct XWidgetState {
    bool found = false;
    bool managed = false;
    bool sensitive = false;
    int x = 0, y = 0, width = 0, height = 0;
    int value = 0, minimum = 0, maximum = 0; /* scroll bars: Mac values */
    bool set = false;                         /* toggle buttons */
    std::string label;
    std::string widget_class;
    std::uintptr_t window = 0; /* the widget's own X window */
};
XWidgetState x_widget(gui_window *window, const char *name);
/* The canvas's X window and the root position of a canvas point. */
void x_root_point(gui_window *window, int x, int y, int *rx, int *ry);
/* Runs the application's X loop for about ms milliseconds. */
void x_pump(int ms);
/* Reads the pointer's place from the server now, as the application does
 * when no event has told it yet. */
void x_refresh_pointer();
/* Moves the X pointer to a root point with xdotool, as the user's mouse
 * would, and returns once the server has it there (false if it never got
 * there). A pointer already there is left alone: xdotool's own wait would
 * wait for a motion that never comes. */
bool x_pointer_to(int rx, int ry);
/* Presses or releases a mouse button with xdotool where the pointer is. */
void x_button(int button, bool down);
/* Runs a shell command; its standard output. */
std::string x_run(const std::string &command);
/* The application's display name. */
std::string x_display();
/* Reads the "Fatal Error" box when it shows, onto the standard error as
 * "BOX title|message\n", and dismisses it. */
void x_arm_message_box_reader();
void x_disarm_message_box_reader();
/* How many pixels of a rectangle of the window's canvas are not white,
 * read back with XGetImage. */
int x_non_white_pixels(gui_window *window, int x, int y, int width, int height);
/* Writes a PNG of the GUI window's shell (xwd | convert). */
bool x_screenshot(gui_window *window, const std::string &png);


/* Starts the X application on the fixture's display (once per process),
 * configured as the program starts it, with further command-line
 * arguments (such as -xrm resources). */
bool ui_start_x(const char *fixture, const std::vector<std::string> &extra = {});

/* What another client sees of an X window: its place on the root window
 * and its size. */
struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool exists = false;
    bool viewable = false; /* mapped, with every ancestor */
};
XGeometry ui_x_geometry(std::uintptr_t window);
/* The top-level (shell) X window that holds the given X window, 0 if none. */
std::uintptr_t ui_shell_of(std::uintptr_t window);
/* The child of the root window that holds the given X window: its window
 * manager frame, or the shell itself with no window manager. */
std::uintptr_t ui_frame_of(std::uintptr_t window);
/* WM_NAME of a shell, "" when none. */
std::string ui_wm_name(std::uintptr_t shell);
/* Whether the shell carries WM_TRANSIENT_FOR. */
bool ui_is_transient(std::uintptr_t shell);
/* The stacking order of the given X windows as the server has it, front
 * first (each given window stands for the root child that holds it). */
std::vector<std::uintptr_t> ui_stacking(const std::vector<std::uintptr_t> &windows);
/* Sends WM_DELETE_WINDOW to the shell as the window manager would. */
void ui_send_delete(std::uintptr_t shell);
/* Moves the shell with xdotool on the fixture's display. */
bool ui_xdotool_move(std::uintptr_t shell, int x, int y);
/* Resizes the shell with xdotool on the fixture's display. */
bool ui_xdotool_size(std::uintptr_t shell, int width, int height);
/* Another client's window over a root rectangle, mapped (no window
 * manager frame), and its end, which exposes what it covered. */
std::uintptr_t ui_cover(int x, int y, int width, int height);
void ui_uncover(std::uintptr_t cover);
/* The res_name of a shell's WM_CLASS (the shell widget's name), "" when
 * none. */
std::string ui_wm_class_name(std::uintptr_t shell);
/* The minimum size of WM_NORMAL_HINTS, {-1, -1} when not set. */
std::pair<int, int> ui_min_size(std::uintptr_t shell);
/* The top-most window of another client's view that is mapped with no
 * window manager frame (a pop-up menu's pane) and holds a root point:
 * its place and size; exists is false when there is none. Safe to call
 * from a thread of the test while the application waits: it uses a
 * connection of its own. */
XGeometry ui_popup_at(int rx, int ry);
/* How many pixels of a root rectangle are dark (each of red, green and
 * blue below a quarter), as the screen shows them to another client. */
int ui_root_dark_pixels(int x, int y, int width, int height);
/* Writes a PNG of the root window (xwd piped to convert). */
bool ui_screenshot(const std::string &png);
/* How long the application waits for another client to answer a
 * selection request (Xt's selection timeout), in milliseconds. */
int ui_selection_timeout_ms();
/* Calls XRaiseWindow and XSync on the shell (the benchmark's baseline). */
void ui_raise(std::uintptr_t shell);

/* Runs the action from Xt's dispatch of the next press in the window's
 * canvas, or in its widget of that name, as code that answers the press at
 * once runs (an item's callback, a dialog's filter); false when the window
 * has no such widget. */
bool ui_on_next_press(gui_window *window, const char *widget, void (*action)());

/* The number of the next request on the application's own connection:
 * unchanged across a call, the call asked the server nothing. */
unsigned long ui_next_request();

/* Reads into the application's event queue what the server has sent it,
 * dispatching nothing, and answers how many exposures of the X window
 * wait there. */
int ui_queued_exposures(std::uintptr_t window);

} // namespace lorvo_test

#endif

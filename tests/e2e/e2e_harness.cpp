/*
 * Drives the program as a user would on a private X server and judges each session at its end.
 * up() must come first: it makes the temporary folder, the server and the connection that watches
 * the screen; start() then forks the program there. Input goes out through xdotool while windows
 * and pixels are read over Xlib, so an input is usually followed by a polling wait. Looking at the
 * windows also records a fatal box, and model files are compared with a snapshot around each run.
 * The destructor judges the session by these records.
 */
#include "tests/e2e/e2e_harness.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/* The suite's own leak suppressions (the X, Xt and Motif libraries' leaks
 * are not ours), handed to the program it starts. */
extern "C" const char *__lsan_default_suppressions();

namespace lorvo_test {

namespace {

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Display *dpy(void *x)
{
    return static_cast<Display *>(x);
}

std::string text_property(Display *d, Window w, Atom property)
{
    XTextProperty p{};
    if (!XGetTextProperty(d, w, &p, property) || !p.value)
        return "";
    // The length comes from nitems and not from a terminating zero, and the copy is made before
    // Xlib's buffer is freed.
    std::string out(reinterpret_cast<const char *>(p.value), p.nitems);
    XFree(p.value);
    return out;
}

TopWindow geometry_of(Display *d, Window w);

/* The client windows below a top-level window: the window itself when it
 * has a class (a shell's window, titled or not), else (a window manager's
 * frame) the client windows inside. */
void collect(Display *d, Window w, int depth, std::vector<TopWindow> &out)
{
    XClassHint hint{};
    // The search ends at the first window with a class, so the widget windows inside a shell are
    // not listed as windows of their own.
    if (XGetClassHint(d, w, &hint)) {
        TopWindow t;
        t.id = w;
        t.name = text_property(d, w, XA_WM_NAME);
        t.instance = hint.res_name ? hint.res_name : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        const TopWindow g = geometry_of(d, w);
        t.x = g.x;
        t.y = g.y;
        t.w = g.w;
        t.h = g.h;
        t.viewable = g.viewable;
        out.push_back(t);
        return;
    }
    // windows() starts at depth 0 with the root's children, so windows up to three levels below
    // those are still looked at, but nothing deeper.
    if (depth >= 3)
        return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return;
    for (unsigned i = 0; i < n; ++i)
        collect(d, children[i], depth + 1, out);
    if (children)
        XFree(children);
}

// Xlib's default handler ends the process on an error. A window can vanish between being listed
// and being asked about, so errors are dropped here and the callers go by the return values of
// their requests.
int ignore_x_errors(Display *, XErrorEvent *)
{
    return 0;
}

std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no lowest bit, and the loop below would not end. Otherwise the channel is
    // scaled to 0..255 by its own maximum: with mask 0xF800 the shift is 11, and a full channel
    // gives 31 * 255 / 31 = 255.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

std::string shell_quoted(const std::string &s)
{
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // written by closing, escaping and reopening: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::vector<TopWindow> E2eSession::menu_titles()
{
    TopWindow bar;
    if (!find("Lorvo", &bar))
        return {};
    std::vector<TopWindow> t = leaves(bar);
    // Sorted by x, so that index 0 is the leftmost title; the order of the window tree is the
    // stacking order and says nothing about places.
    std::sort(t.begin(), t.end(), [](const TopWindow &a, const TopWindow &b) { return a.x < b.x; });
    return t;
}

std::vector<TopWindow> E2eSession::open_menu(int title, std::size_t at_least)
{
    // The title index counts from 0, while choose_menu counts its items from 1. A title out of
    // range gives an empty list without a click.
    const std::vector<TopWindow> t = menu_titles();
    if (title < 0 || static_cast<int>(t.size()) <= title)
        return {};
    click(t[static_cast<std::size_t>(title)].x + t[static_cast<std::size_t>(title)].w / 2,
          t[static_cast<std::size_t>(title)].y + t[static_cast<std::size_t>(title)].h / 2);
    /* The pane shows before Motif has laid its items out: the items are
     * taken once they stand one below the other, as many as asked, and stay
     * so for a while. */
    std::vector<TopWindow> items;
    // Counts the successive polls in which the layout was both complete and unchanged. One poll
    // that differs sets it back to 0, and the first poll with items cannot count, as it is
    // compared with an empty list.
    int steady = 0;
    auto laid_out = [&] {
        const std::vector<TopWindow> panes = popups();
        if (panes.empty())
            return false;
        std::vector<TopWindow> now;
        for (const TopWindow &leaf : leaves(panes[0]))
            if (leaf.viewable)
                now.push_back(leaf);
        std::sort(now.begin(), now.end(), [](const TopWindow &a, const TopWindow &b) { return a.y < b.y; });
        // Items are apart when each starts at or below the end of the one before: after an item at
        // y 100 with height 20, the next must have y 120 or more.
        bool apart = now.size() >= at_least;
        for (std::size_t i = 1; i < now.size(); ++i)
            apart = apart && now[i].y >= now[i - 1].y + now[i - 1].h;
        const bool same = now.size() == items.size() &&
                          std::equal(now.begin(), now.end(), items.begin(), [](const TopWindow &a, const TopWindow &b) {
                              return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                          });
        items = now;
        steady = apart && same ? steady + 1 : 0;
        // With until() sleeping 20 ms between polls, five steady polls mean the layout held for
        // about a tenth of a second.
        return steady >= 5;
    };
    if (!until(laid_out))
        return {};
    return items;
}

bool E2eSession::choose_menu(int title, int item)
{
    // At least as many items as the wanted number are asked for, so a pane that is still filling
    // up is not taken as complete. An item below 1 still opens the pane and then fails the check
    // below.
    const std::vector<TopWindow> items = open_menu(title, static_cast<std::size_t>(item > 0 ? item : 1));
    if (item < 1 || static_cast<int>(items.size()) < item) {
        why_ = "the pane of menu " + std::to_string(title) + " has no item " + std::to_string(item);
        return false;
    }
    // The item's number counts from 1 and the vector from 0. The places are screen coordinates,
    // ready for click().
    const TopWindow &i = items[static_cast<std::size_t>(item - 1)];
    click(i.x + i.w / 2, i.y + i.h / 2);
    // The choice counts as taken only when no popup is left on the screen, so the next input does
    // not land in a pane still posted.
    if (!until([&] { return popups().empty(); })) {
        why_ = "the pane of menu " + std::to_string(title) + " stayed";
        return false;
    }
    return true;
}

bool until(const std::function<bool()> &pred, int timeout_ms)
{
    // The condition is tested at least once, even with a timeout of 0. The clock is read only
    // between tests, so a slow condition can make the wait longer than the timeout.
    const auto t0 = Clock::now();
    while (!pred()) {
        if (ms_since(t0) > timeout_ms)
            return false;
        pause_ms(20);
    }
    return true;
}

std::string e2e_shots_dir()
{
    // Both levels are made on each call, and the results of mkdir are not looked at, since the
    // folders usually exist already.
    const std::string dir = std::string(LORVO_BINARY_DIR) + "/tests/e2e/shots";
    ::mkdir((std::string(LORVO_BINARY_DIR) + "/tests/e2e").c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

void e2e_shot(E2eSession &s, const std::string &name)
{
    s.screenshot(e2e_shots_dir() + "/" + name + ".png");
}

E2eSession::~E2eSession()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string failed = e2e_shots_dir() + "/failed-" + (info ? std::string(info->name()) : "test");
    // Taken before check_laws(), which can add failures of its own and stops the program. The
    // screenshot has to show the windows as the test left them.
    const bool failed_before = ::testing::Test::HasFailure();
    if (failed_before && x_ && screenshot(failed + ".png"))
        std::fprintf(stderr, "screen at the failure: %s.png\n", failed.c_str());
    // A skipped test is not held to the laws, and without a connection there is no screen to
    // judge.
    if (x_ && !::testing::Test::IsSkipped())
        check_laws();
    if (::testing::Test::HasFailure() && x_)
        std::fprintf(stderr, "program's standard error:\n%s\n", err().c_str());
    stop_program();
    // The connection is closed before the server behind it is stopped.
    if (x_)
        XCloseDisplay(dpy(x_));
    if (!xvfb_dir_.empty())
        run_command(std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh stop " + shell_quoted(xvfb_dir_));
}

bool E2eSession::up(bool with_wm)
{
    // Everything the session writes for the program lies in this folder: its home, its temporary
    // files, its two output files and the server's state.
    dir_ = std::make_unique<TempDir>();
    home_ = dir_->file("home");
    ::mkdir(home_.c_str(), 0755);
    ::mkdir(dir_->file("tmp").c_str(), 0755);
    xvfb_dir_ = dir_->file("xvfb");
    int status = 0;
    const std::string said = run_command(std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh start " +
                                             shell_quoted(xvfb_dir_) + " 24" + (with_wm ? " mwm" : "") + " 2>&1",
                                         &status);
    // The script leaves the display's name in a file; the trailing newline is cut off because the
    // name goes into DISPLAY and into shell commands.
    display_ = read_file(xvfb_dir_ + "/display");
    while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' '))
        display_.pop_back();
    // Both signs are needed: the script's status, and a name to connect to. The script's output
    // goes into why_ to explain the failure.
    if (status != 0 || display_.empty()) {
        why_ = "the private X server did not start: " + said;
        return false;
    }
    // Installed before the connection is opened. The handler holds for the whole process, so it
    // covers other Xlib connections too.
    XSetErrorHandler(ignore_x_errors);
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) {
        why_ = "cannot open " + display_;
        return false;
    }
    return true;
}

bool E2eSession::start(const std::vector<std::string> &args, const std::map<std::string, std::string> &env)
{
    if (running()) {
        // A run cut short by the next start is marked, and end_of_run() then leaves its model
        // files out of the saved ones.
        run_killed_ = true;
        /* A "Fatal Error" box still up when a new run ends this one was on
         * the user's screen all the same: looking at the windows keeps it. */
        (void)windows();
    }
    // The order matters: the old run is stopped so that its files no longer change, end_of_run()
    // compares them with the old snapshot, and only then is the new snapshot taken.
    stop_program();
    end_of_run();
    models_at_start_ = models_now();
    run_started_ = true;
    const std::string out = dir_->file("stdout"), err = dir_->file("stderr");
    const std::string tmp = dir_->file("tmp");
    const std::string suppressions = dir_->file("lsan.supp");
    // The program gets the test binary's own suppressions through a file named in LSAN_OPTIONS,
    // with the printing of matched ones turned off to keep them out of its standard error.
    write_file(suppressions, __lsan_default_suppressions());
    const std::string lsan = "suppressions=" + suppressions + ":print_suppressions=0";
    pid_ = fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        // Opened for appending, so the files collect the output of all runs of the session; out()
        // and err() return the text from the first run on.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int n = ::open("/dev/null", O_RDONLY);
        // The child leaves with _exit, so it neither runs the test process's exit handlers nor
        // flushes its copied buffers a second time.
        if (o < 0 || e < 0 || n < 0)
            _exit(126);
        dup2(n, 0);
        dup2(o, 1);
        dup2(e, 2);
        setenv("HOME", home_.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("LSAN_OPTIONS", lsan.c_str(), 1);
        // The caller's variables are set last and replace the defaults above where the names
        // agree.
        for (const auto &[k, v] : env)
            setenv(k.c_str(), v.c_str(), 1);
        // execv wants writable, null-terminated strings, so the arguments are copied first.
        // Pointers are taken only once the vector has its final size.
        std::vector<std::string> copies;
        copies.push_back(program_);
        copies.insert(copies.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv returns only when it fails. start() has answered true by then, and the failure
        // shows later as exit status 127.
        execv(program_.c_str(), argv.data());
        _exit(127);
    }
    status_ = -1;
    return true;
}

// Besides answering, this reaps the program when it has ended: the status is kept in status_ and
// pid_ is cleared, so later calls do not wait for a process that is gone.
bool E2eSession::running()
{
    if (pid_ <= 0)
        return false;
    int s = 0;
    const pid_t r = waitpid(pid_, &s, WNOHANG);
    if (r == pid_) {
        // An exit gives its status from 0 to 255, and an end by a signal gives -2, which no exit
        // status can equal.
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -2;
        pid_ = -1;
        return false;
    }
    // With WNOHANG, 0 means that the child exists and has not changed state; an error of waitpid
    // counts as not running.
    return r == 0;
}

int E2eSession::wait_exit(int timeout_ms)
{
    const auto t0 = Clock::now();
    while (running()) {
        /* Left running, for the screenshot of the failure. */
        if (ms_since(t0) > timeout_ms)
            return -1;
        pause_ms(20);
    }
    // running() has just stored the status. The value is also -1 when the program was ended by
    // stop_program(), which does not record one.
    return status_;
}

bool E2eSession::send_signal(int sig)
{
    // running() goes first, because once the child is reaped its number may belong to another
    // process.
    return running() && kill(pid_, sig) == 0;
}

long E2eSession::cpu_ticks()
{
    if (!running())
        return -1;
    // The last parenthesis is looked for because the command's name stands in parentheses and may
    // itself hold spaces or a ")".
    const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
    /* The fields after the command's closing parenthesis: state is the
     * first, utime the 12th and stime the 13th. */
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long utime = -1, stime = -1;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stol(field);
        if (i == 13)
            stime = std::stol(field);
    }
    // User and system time are added, in the kernel's clock ticks. If either field was not reached
    // the answer is -1, as for a program that is not running.
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

void E2eSession::stop_program()
{
    if (pid_ <= 0)
        return;
    // SIGKILL cannot be caught, so the blocking waitpid that follows returns, and no zombie is
    // left. The program gets no chance to save or clean up.
    kill(pid_, SIGKILL);
    int s = 0;
    waitpid(pid_, &s, 0);
    pid_ = -1;
}

std::string E2eSession::out() const
{
    return dir_ ? read_file(dir_->file("stdout")) : "";
}

std::string E2eSession::err() const
{
    return dir_ ? read_file(dir_->file("stderr")) : "";
}

std::vector<TopWindow> E2eSession::windows()
{
    std::vector<TopWindow> out;
    if (!x_)
        return out;
    Display *d = dpy(x_);
    // The sync makes the server handle what this connection sent before, so the list is not older
    // than those requests.
    XSync(d, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return out;
    // XQueryTree lists children from the bottom of the stack to the top, and the result keeps that
    // order.
    for (unsigned i = 0; i < n; ++i)
        collect(d, children[i], 0, out);
    if (children)
        XFree(children);
    /* Whoever looks at the screen sees a fatal box, and the law keeps it
     * even when the journey goes on past it. */
    for (const TopWindow &t : out)
        if (t.viewable && t.name == "Fatal Error" && !fatal_seen_) {
            // Only the first sighting is recorded, with the standard error as it was then. The
            // flag is not cleared by a new run, so a box in an early run still fails the session.
            fatal_seen_ = true;
            fatal_text_ = err();
        }
    return out;
}

namespace {

TopWindow geometry_of(Display *d, Window w)
{
    TopWindow t;
    t.id = w;
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a)) {
        Window child = 0;
        // The attributes give a place relative to the parent, which under a window manager is the
        // frame. Translating the window's own origin to the root gives the place on the screen
        // that clicks and pixel reads need.
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &t.x, &t.y, &child);
        t.w = a.width;
        t.h = a.height;
        t.viewable = a.map_state == IsViewable;
    }
    return t;
}

void leaves_of(Display *d, Window w, std::vector<TopWindow> &out)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return;
    // A window without children is a leaf. In a menu bar or a pane the leaves are the single
    // titles and items, whatever containers lie between.
    if (n == 0)
        out.push_back(geometry_of(d, w));
    for (unsigned i = 0; i < n; ++i)
        leaves_of(d, children[i], out);
    if (children)
        XFree(children);
}

} // namespace

std::vector<TopWindow> E2eSession::leaves(const TopWindow &w)
{
    std::vector<TopWindow> out;
    Display *d = dpy(x_);
    XSync(d, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // The walk starts at the children, so the window itself is not among the results, even when it
    // has none.
    if (XQueryTree(d, w.id, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i)
            leaves_of(d, children[i], out);
        if (children)
            XFree(children);
    }
    return out;
}

std::vector<TopWindow> E2eSession::popups()
{
    std::vector<TopWindow> out;
    Display *d = dpy(x_);
    XSync(d, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return out;
    // Menu panes set override_redirect to bypass the window manager, which tells them from
    // ordinary shells. They must also be larger than 1 by 1 and reach onto the screen: one at x
    // -100 with width 100 ends at 0 and is left out.
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        /* The window manager keeps small windows of its own off the screen. */
        if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
            a.width > 1 && a.height > 1 && a.x + a.width > 0 && a.y + a.height > 0 &&
            a.x < WidthOfScreen(a.screen) && a.y < HeightOfScreen(a.screen))
            out.push_back(geometry_of(d, children[i]));
    }
    if (children)
        XFree(children);
    return out;
}

bool E2eSession::find(const std::string &name, TopWindow *w)
{
    // The first match in stacking order wins, so of two visible windows with the same name the
    // lower one is returned. w may be null when only the presence matters.
    for (const TopWindow &t : windows())
        if (t.viewable && t.name == name) {
            if (w)
                *w = t;
            return true;
        }
    return false;
}

std::string E2eSession::names()
{
    std::string out;
    // Gives a list such as "a", "b" for messages: the first name opens with a quote alone, the
    // later ones with a comma before it.
    for (const TopWindow &t : windows())
        if (t.viewable)
            out += (out.empty() ? "\"" : ", \"") + t.name + "\"";
    return out;
}

bool E2eSession::fatal_shown(std::string *text)
{
    // text is written only when the box is there, and must not be null then.
    if (!find("Fatal Error"))
        return false;
    *text = "a \"Fatal Error\" box is on the screen; the program's standard error: " + err();
    return true;
}

bool E2eSession::wait_window(const std::string &name, TopWindow *w, int timeout_ms)
{
    return wait_shown([&](const TopWindow &t) { return t.name == name; }, "\"" + name + "\"", w, timeout_ms);
}

bool E2eSession::wait_widget(const std::string &instance, TopWindow *w, int timeout_ms)
{
    return wait_shown([&](const TopWindow &t) { return t.instance == instance; }, "of widget " + instance, w,
                      timeout_ms);
}

bool E2eSession::wait_shown(const std::function<bool(const TopWindow &)> &match, const std::string &what,
                            TopWindow *w, int timeout_ms)
{
    const auto t0 = Clock::now();
    for (;;) {
        // The match is tried before the fatal box and the program's end are considered, so a test
        // can also wait for the "Fatal Error" window itself. Each of the other three ways out
        // leaves its reason in why_.
        for (const TopWindow &t : windows())
            if (t.viewable && match(t)) {
                if (w)
                    *w = t;
                return true;
            }
        if (fatal_shown(&why_))
            return false;
        // Without this a program that has ended would cost the whole timeout, and the message
        // would lack its status and standard error.
        if (!running()) {
            why_ = "the program ended (status " + std::to_string(status_) + ") before the window " + what +
                   " showed; standard error: " + err();
            return false;
        }
        if (ms_since(t0) > timeout_ms) {
            why_ = "no window " + what + "; on the screen: " + names();
            return false;
        }
        pause_ms(30);
    }
}

bool E2eSession::wait_gone(const std::string &name, int timeout_ms)
{
    const auto t0 = Clock::now();
    // A program that ends takes its windows along, so its end counts as gone too.
    while (find(name)) {
        if (ms_since(t0) > timeout_ms)
            return false;
        pause_ms(30);
    }
    return true;
}

namespace {

void xdotool(const std::string &display, const std::string &args)
{
    // The timeout bounds xdotool's own waits, such as windowfocus --sync. The arguments are pasted
    // into a shell line as they stand, so they must be words the shell leaves alone. The output
    // and status are not used: callers look at the screen for the effect.
    run_command("DISPLAY=" + display + " timeout 30 " + std::string(LORVO_XDOTOOL) + " " + args + " 2>&1");
}

} // namespace

void E2eSession::key(const TopWindow &w, const std::string &keys)
{
    // Command-Q takes the console away with the program, so its lines are collected first. The
    // reading sends super+a and super+c through this same method, which do not come back to this
    // branch.
    if (keys == "super+q")
        read_console_for_laws("before Command-Q");
    // Focus, pause and keys are one xdotool command, which leaves no second process start between
    // taking the focus and typing.
    xdotool(display_, "windowfocus --sync " + std::to_string(w.id) + " sleep 0.1 key --delay 60 " + keys);
}

void E2eSession::key_down(const TopWindow &w, const std::string &keys)
{
    // The key stays down on the server after xdotool has ended, until key_up() releases it.
    xdotool(display_, "windowfocus --sync " + std::to_string(w.id) + " sleep 0.1 keydown " + keys);
}

void E2eSession::key_up(const std::string &keys)
{
    xdotool(display_, "keyup " + keys);
}

void E2eSession::focus(const TopWindow &w)
{
    xdotool(display_, "windowfocus --sync " + std::to_string(w.id) + " sleep 0.1");
}

void E2eSession::press(const std::string &keys)
{
    // No window is named: the key goes to whatever holds the focus, so focus() or a click has to
    // come before.
    xdotool(display_, "key --delay 250 " + keys);
}

void E2eSession::type(const std::string &text)
{
    // Each character becomes an argument of its own: "ab" is sent as key --delay 250 a b. This
    // suits characters that are also key names, as letters and digits are.
    std::string keys;
    for (char c : text)
        keys += std::string(" ") + c;
    xdotool(display_, "key --delay 250" + keys);
}

void E2eSession::click(int x, int y)
{
    // The pauses let the program see the pointer arrive before the press, and handle the click
    // before the next command.
    xdotool(display_, "mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.15 click 1 sleep 0.15");
}

void E2eSession::drag(int x1, int y1, int x2, int y2)
{
    // The way is cut into eight moves, so the program sees motion while the button is down. From x
    // 10 to 50 they go to 15, 20 and so on up to 50; at i = 8 the division is exact, so the last
    // move hits the end point.
    std::string steps;
    for (int i = 1; i <= 8; ++i)
        steps += " mousemove " + std::to_string(x1 + (x2 - x1) * i / 8) + " " + std::to_string(y1 + (y2 - y1) * i / 8) +
                 " sleep 0.05";
    xdotool(display_, "mousemove " + std::to_string(x1) + " " + std::to_string(y1) + " sleep 0.15 mousedown 1 sleep 0.15" +
                          steps + " sleep 0.15 mouseup 1 sleep 0.15");
}

void E2eSession::close_box(const TopWindow &w)
{
    Display *d = dpy(x_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w.id;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // This is the message a window manager sends for its close box. The program is asked to close
    // the window and may refuse or put a question first, so the window need not be gone on return.
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w.id, False, NoEventMask, &e);
    XSync(d, False);
}

std::vector<std::uint32_t> E2eSession::pixels(int x, int y, int w, int h)
{
    // The result holds rows from top to bottom, each as 0xRRGGBB: the pixel at column i and row j
    // is at j * w + i. It is empty for an empty rectangle or a failed read.
    std::vector<std::uint32_t> out;
    Display *d = dpy(x_);
    if (!d || w <= 0 || h <= 0)
        return out;
    XSync(d, False);
    // Read from the root window, so it holds what is visible there, including other windows that
    // cover the place. A rectangle that leaves the screen is an X error, and the null image gives
    // an empty result.
    XImage *image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image)
        return out;
    Visual *v = DefaultVisual(d, DefaultScreen(d));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // The visual's masks decide where the channels lie, so the result has the same form
            // whatever order the server uses.
            const unsigned long p = XGetPixel(image, i, j);
            out.push_back(channel(p, v->red_mask) << 16 | channel(p, v->green_mask) << 8 | channel(p, v->blue_mask));
        }
    XDestroyImage(image);
    return out;
}

std::uint32_t E2eSession::pixel(int x, int y)
{
    const auto p = pixels(x, y, 1, 1);
    // A real colour is at most 0xFFFFFF, so this value for a failed read cannot be mistaken for
    // one.
    return p.empty() ? 0xFFFFFFFFu : p[0];
}

TopWindow E2eSession::frame(const TopWindow &w)
{
    Display *d = dpy(x_);
    if (!d)
        return w;
    XSync(d, False);
    // Climbs from the client window to the ancestor whose parent is the root, which is the window
    // manager's frame. Without a frame that is the window itself. If a query fails on the way, w
    // is returned as it was.
    Window at = w.id;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, at, &root, &parent, &children, &n))
            return w;
        // The children are not needed, but Xlib allocates their list on every query.
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        at = parent;
    }
    TopWindow f = geometry_of(d, at);
    // The frame carries its own number and geometry but keeps the client's names, so messages
    // still speak of the window the test knows.
    f.name = w.name;
    f.instance = w.instance;
    return f;
}

std::pair<int, int> E2eSession::screen_size()
{
    Display *d = dpy(x_);
    if (!d)
        return {0, 0};
    return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

bool E2eSession::screenshot(const std::string &png)
{
    int status = 0;
    // ImageMagick's import takes the whole root window; its exit status alone decides whether the
    // picture counts as written.
    run_command("DISPLAY=" + display_ + " import -window root " + shell_quoted(png) + " 2>&1", &status);
    return status == 0;
}

int palette_tool_h(int tool)
{
    // The middle of a tool's cell, from the palette's left edge: cells are 22 wide, with an extra
    // gap of 10 before tools 2 and 6. Tool 0 gives 5 + 11 = 16, tool 2 gives 5 + 44 + 10 + 11 =
    // 70, and tool 6 gives 5 + 132 + 20 + 11 = 168.
    return 5 + 22 * tool + (tool >= 2 ? 10 : 0) + (tool >= 6 ? 10 : 0) + 11;
}

bool choose_tool(E2eSession &s, const TopWindow &palette, int tool)
{
    return choose_tool_at(s, palette, palette_tool_h(tool));
}

bool choose_tool_at(E2eSession &s, const TopWindow &palette, int h)
{
    const int x = palette.x + h, y = palette.y + 13;
    /* The chosen tool's cell is drawn grey: its top-left corner, above
     * and left of any icon. */
    const auto chosen = [&] {
        // All nine pixels must be the grey. For tool 0, h is 16, so columns 7 to 9 and rows 3 to 5
        // of the palette are read.
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                if (s.pixel(x - 9 + dx, palette.y + 3 + dy) != 0x808080u)
                    return false;
        return true;
    };
    // Press and release are separate commands, so that the cell can be seen chosen while the
    // button is still down.
    xdotool(s.display(), "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.15 mousedown 1");
    const bool taken = until(chosen);
    xdotool(s.display(), "sleep 0.1 mouseup 1");
    const bool kept = until(chosen);
    // A last look after a pause catches a tool that is chosen on the release and then falls back.
    pause_ms(300);
    return taken && kept && chosen();
}

} // namespace lorvo_test

namespace lorvo_test {

void double_click(E2eSession &s, int x, int y)
{
    // The two clicks come from one command, 100 ms apart, so they are close enough to be taken as
    // a pair; two calls of click() would have their pauses in between.
    xdotool(s.display(), "mousemove " + std::to_string(x) + " " + std::to_string(y) +
                             " sleep 0.15 click --repeat 2 --delay 100 1 sleep 0.15");
}

} // namespace lorvo_test

namespace lorvo_test {

void move_window(E2eSession &s, const TopWindow &w, int x, int y)
{
    xdotool(s.display(), "windowmove " + std::to_string(w.id) + " " + std::to_string(x) + " " + std::to_string(y));
}

} // namespace lorvo_test

namespace lorvo_test {

bool save_new_model(E2eSession &s, const TopWindow &w, const std::string &folder, const std::string &name)
{
    TopWindow save;
    s.key(w, "super+s");
    if (!s.wait_window("File Save", &save))
        return false;
    s.focus(save);
    s.type(name);
    s.press("Return");
    // The dialog's going is not the end of the save. The side file, named with a leading "%", is
    // waited for until it has contents. The folder must be the one the dialog saves into, since
    // only the name is typed.
    return s.wait_gone("File Save") && until([&] { return !read_file(folder + "/%" + name).empty(); }, 20000);
}

bool new_model_of_typed_formalism(E2eSession &s, const TopWindow &console, const std::string &typed,
                                  const std::string &palette_title, TopWindow *palette, TopWindow *window,
                                  const std::string &shots)
{
    static const std::string kDialog = "Select one formalism", kRoot = ".root.1";
    s.key(console, "super+n");
    TopWindow open;
    if (!s.wait_window(kDialog, &open))
        return false;
    if (!shots.empty())
        e2e_shot(s, shots + "-new-formalism");
    // The typed text goes to the list in the dialog, which picks the formalism by it; Return then
    // confirms the choice.
    s.focus(open);
    s.type(typed);
    if (!shots.empty())
        e2e_shot(s, shots + "-new-formalism-chosen");
    s.press("Return");
    if (!s.wait_gone(kDialog) || !s.wait_window(palette_title, palette))
        return false;
    return until(
        [&] {
            // The new model's name is not known beforehand, so its window is found by its ending:
            // "net.root.1" matches, while ".root.1" alone is too short. The first match is taken,
            // so another model's page already open could be found instead.
            for (const TopWindow &t : s.windows())
                if (t.viewable && t.name.size() > kRoot.size() &&
                    t.name.compare(t.name.size() - kRoot.size(), kRoot.size(), kRoot) == 0) {
                    *window = t;
                    return true;
                }
            return false;
        },
        20000);
}


/* ---- Waits for what an input needs ---------------------------------------- */

namespace {

/* Pixels of the rectangle until `reads` reads in a row, 60 ms apart, are
 * the same and `ok` holds of them. */
bool steady_pixels(E2eSession &s, int x, int y, int w, int h, int timeout_ms,
                   const std::function<bool(const std::vector<std::uint32_t> &)> &ok, std::vector<std::uint32_t> *out)
{
    const auto t0 = Clock::now();
    std::vector<std::uint32_t> last;
    int same = 0;
    for (;;) {
        std::vector<std::uint32_t> now = s.pixels(x, y, w, h);
        // A read counts only if it equals the one before and passes ok; the first is compared with
        // an empty vector and starts at 0. A failed read resets the count.
        same = !now.empty() && now == last && ok(now) ? same + 1 : 0;
        last = std::move(now);
        // Four matches in a row mean five equal reads, so the picture stood still for at least 240
        // ms.
        if (same >= 4) {
            if (out)
                *out = last;
            return true;
        }
        if (ms_since(t0) > timeout_ms)
            return false;
        pause_ms(60);
    }
}

bool dark_pixel(std::uint32_t p)
{
    // The three channels together must stay below 288: a grey of 95 gives 285 and is dark, a grey
    // of 96 gives 288 and is not.
    return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96;
}

} // namespace

bool wait_steady(E2eSession &s, const TopWindow &w, std::string *why, int timeout_ms, std::vector<std::uint32_t> *out)
{
    // The screen is read at the place recorded in w, so w must have been looked up after the
    // window last moved. why is written only on failure and must not be null.
    if (steady_pixels(s, w.x, w.y, w.w, w.h, timeout_ms, [](const std::vector<std::uint32_t> &) { return true; }, out))
        return true;
    *why = "the window \"" + w.name + "\" never stood drawn and still for " + std::to_string(timeout_ms) +
           " ms; on the screen: " + s.names();
    return false;
}

bool wait_changed(E2eSession &s, const TopWindow &w, const std::vector<std::uint32_t> &before, std::string *why,
                  int timeout_ms, std::vector<std::uint32_t> *out)
{
    if (steady_pixels(s, w.x, w.y, w.w, w.h, timeout_ms,
                      [&](const std::vector<std::uint32_t> &now) { return now != before; }, out))
        return true;
    *why = "the window \"" + w.name + "\" did not change (and then stand still) within " +
           std::to_string(timeout_ms) + " ms";
    return false;
}

namespace {

/* A box of the program's that stops what the user does: a native alert
 * (shell "nativeAlertN_popup", titled "Alert") or a message box such as
 * "Fatal Error" or "Warning" (shell "messageBox_popup"), whatever its
 * title. */
bool is_alert(const TopWindow &t)
{
    return t.viewable && (t.instance.rfind("nativeAlert", 0) == 0 || t.instance == "messageBox_popup");
}

} // namespace

bool wait_window_or_alert(E2eSession &s, const std::string &name, TopWindow *w, std::string *why, int timeout_ms)
{
    TopWindow found;
    std::string alert;
    const bool shown = until(
        [&] {
            // The wanted window is looked for first, so it wins over a box that is up at the same
            // time.
            if (s.find(name, &found))
                return true;
            for (const TopWindow &t : s.windows())
                if (is_alert(t) && t.name != name)
                    alert = "the box \"" + t.name + "\" (" + t.instance + ") showed while the window \"" + name +
                            "\" was awaited";
            return !alert.empty() || !s.running();
        },
        timeout_ms);
    // until() also ends when a box showed or the program stopped, so its answer alone does not
    // mean success. found.id is set only when find() filled it.
    if (shown && alert.empty() && found.id) {
        if (w)
            *w = found;
        return true;
    }
    if (!alert.empty())
        *why = alert + "; on the screen: " + s.names();
    else if (!s.running())
        *why = "the program ended before the window \"" + name + "\" showed; standard error: " + s.err();
    else
        *why = "no window \"" + name + "\" within " + std::to_string(timeout_ms) + " ms; on the screen: " +
               s.names();
    return false;
}

bool item_drawn_sensitive(E2eSession &s, const TopWindow &item)
{
    /* A dimmed label is a stipple: no two dark pixels side by side. A label
     * drawn sensitive has strokes of them in every letter. */
    int pairs = 0;
    (void)steady_pixels(s, item.x, item.y, item.w, item.h, 2000,
                        [&](const std::vector<std::uint32_t> &p) {
                            // The check runs on several reads, so the count starts afresh each
                            // time and the last one stands. If no two reads in a row were equal it
                            // stays 0, and the item counts as dimmed.
                            pairs = 0;
                            for (int y = 0; y < item.h; ++y)
                                for (int x = 1; x < item.w; ++x)
                                    pairs += dark_pixel(p[static_cast<std::size_t>(y * item.w + x)]) &&
                                             dark_pixel(p[static_cast<std::size_t>(y * item.w + x - 1)]);
                            return true;
                        },
                        nullptr);
    return pairs >= 8;
}

namespace {

/* The pane looked at until the item shows enabled, then the item clicked
 * (choose) or the pane put away. */
bool when_item_enabled(E2eSession &s, int title, int item, bool choose, std::string *why, int timeout_ms)
{
    // The pane is opened afresh each round, and an enabled state that comes later is seen at the
    // next opening. The time is checked only after a whole look, so the wait can run over by one
    // round.
    const auto t0 = Clock::now();
    const std::string named = "item " + std::to_string(item) + " of menu " + std::to_string(title);
    for (;;) {
        const std::vector<TopWindow> items = s.open_menu(title, static_cast<std::size_t>(item > 0 ? item : 1));
        // A pane that does not open, or is too short, ends the wait at once; only a dimmed item is
        // worth another round.
        if (item < 1 || static_cast<int>(items.size()) < item) {
            *why = "the pane of menu " + std::to_string(title) + " did not show with its " + named;
            return false;
        }
        const TopWindow &i = items[static_cast<std::size_t>(item - 1)];
        const bool enabled = item_drawn_sensitive(s, i);
        if (enabled && choose) {
            s.click(i.x + i.w / 2, i.y + i.h / 2);
            if (!until([&] { return s.popups().empty(); })) {
                *why = "the pane of menu " + std::to_string(title) + " stayed after its " + named + " was chosen";
                return false;
            }
            return true;
        }
        // Reached for a dimmed item and for a mere look. The pane has to be gone before going on,
        // as a click on a title with the pane still posted would not open it anew.
        s.press("Escape");
        if (!until([&] { return s.popups().empty(); })) {
            *why = "Escape left the pane of menu " + std::to_string(title) + " posted";
            return false;
        }
        if (enabled)
            return true;
        if (ms_since(t0) > timeout_ms) {
            *why = "the " + named + " stayed dimmed for " + std::to_string(timeout_ms) + " ms";
            return false;
        }
        // Gives the program time with no menu open before the next look.
        pause_ms(250);
    }
}

} // namespace

bool choose_menu_when_enabled(E2eSession &s, int title, int item, std::string *why, int timeout_ms)
{
    return when_item_enabled(s, title, item, true, why, timeout_ms);
}

bool wait_menu_item_enabled(E2eSession &s, int title, int item, std::string *why, int timeout_ms)
{
    return when_item_enabled(s, title, item, false, why, timeout_ms);
}

} // namespace lorvo_test

namespace lorvo_test {

namespace {

std::uint32_t be32(const std::string &b, std::size_t at)
{
    // A read beyond the end gives 0, so the parsers below can follow offsets in a short or empty
    // file and need to check only the slices they take. The bytes 00 05 16 07 give 0x00051607.
    if (at + 4 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t be16(const std::string &b, std::size_t at)
{
    if (at + 2 > b.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1]));
}

/* An entry of an AppleDouble side file (2 the resource fork, 9 the Finder
 * information); empty when the file has none. */
std::string side_entry(const std::string &side, std::uint32_t id)
{
    // The format's magic number; an empty or missing side file reads as 0 and leaves here.
    if (be32(side, 0) != 0x00051607u)
        return "";
    const std::uint32_t n = be16(side, 24);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The header takes 26 bytes: magic, version, 16 bytes of filler and the 2-byte count. Each
        // descriptor has 12 bytes: id, offset and length, 4 bytes apiece.
        const std::size_t e = 26 + 12 * static_cast<std::size_t>(i);
        if (be32(side, e) != id)
            continue;
        const std::size_t off = be32(side, e + 4), len = be32(side, e + 8);
        // An entry that reaches past the end of the file counts as missing and is not cut short.
        return off + len <= side.size() ? side.substr(off, len) : "";
    }
    return "";
}

std::string type_name(std::uint32_t t)
{
    std::string s;
    // From the highest byte down: 0x446F6D61 gives "Doma".
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>(t >> shift & 0xFF);
    return s;
}

/* The resources of a resource fork of the given types, by "type id". */
std::map<std::string, std::string> resources_of(const std::string &fork, const std::set<std::string> &types)
{
    std::map<std::string, std::string> out;
    // The fork's header begins with the offsets of its data and of its map; the map holds, at byte
    // 24, the offset of the type list counted from the map's own start.
    const std::size_t data = be32(fork, 0), map = be32(fork, 4);
    const std::size_t list = map + be16(fork, map + 24);
    // The format stores counts less one, here and for the references of a type. An empty list is
    // therefore stored as 0xFFFF, which the loop's condition tests for.
    const std::uint32_t count = be16(fork, list) + 1;
    if (map == 0 || list + 2 > fork.size())
        return out;
    for (std::uint32_t i = 0; i < count && be16(fork, list) != 0xFFFF; ++i) {
        const std::size_t t = list + 2 + 8 * static_cast<std::size_t>(i);
        const std::string type = type_name(be32(fork, t));
        const std::uint32_t refs = be16(fork, t + 4) + 1;
        // The offset of a type's references counts from the start of the type list, not from the
        // map.
        const std::size_t ref = list + be16(fork, t + 6);
        if (!types.count(type))
            continue;
        for (std::uint32_t r = 0; r < refs; ++r) {
            const std::size_t e = ref + 12 * static_cast<std::size_t>(r);
            // Resource ids are signed: a stored 0xFFFF is -1 in the key.
            const auto id = static_cast<std::int16_t>(be16(fork, e));
            // The four bytes hold the attributes in the highest one and the data's offset in the
            // other three, so the mask takes the attributes off.
            const std::size_t at = data + (be32(fork, e + 4) & 0xFFFFFF);
            const std::size_t len = be32(fork, at);
            // The data begins with its own 4-byte length. Data that would pass the end of the fork
            // is entered as "?", so the key still shows in a comparison.
            out[type + " " + std::to_string(id)] = at + 4 + len <= fork.size() ? fork.substr(at + 4, len) : "?";
        }
    }
    return out;
}

/* A box line's page is written negative unless its sub-page was open in a
 * window at the save: that sign is the display's, like the windows'
 * places, so it is compared without it. */
std::string without_open_pages(std::string text)
{
    for (std::size_t at = text.find("CB("); at != std::string::npos; at = text.find("CB(", at + 3)) {
        const std::size_t end = text.find(')', at);
        // The page is the last value before the closing parenthesis: CB(1,2,-3) becomes CB(1,2,3),
        // and a line without the sign stays as it is. The comma must lie after this "CB(", or the
        // sign of another line could be removed.
        const std::size_t comma = end == std::string::npos ? end : text.rfind(',', end);
        if (comma != std::string::npos && comma > at && comma + 1 < text.size() && text[comma + 1] == '-')
            text.erase(comma + 1, 1);
    }
    return text;
}

/* A model's text for a message: its lines, ended by a carriage return
 * in the file, one to a row. */
std::string printable(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

/* The first line where two texts part, both ways, for a message. */
std::string first_difference(const std::string &was, const std::string &is)
{
    // Both texts go through lines_of(), which drops empty lines, so the number in the message
    // counts only lines with text. Where one text ends first, its side is shown as "(none)".
    const std::vector<std::string> a = E2eSession::lines_of(was), b = E2eSession::lines_of(is);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return ": its line " + std::to_string(i + 1) + " was \"" + (i < a.size() ? a[i] : "(none)") + "\" and is \"" +
           (i < b.size() ? b[i] : "(none)") + "\"";
}

/* A model's text as the program writes it: its main page's lines (the
 * data fork), its formalism as the model keeps it ('Doma', the main
 * page's window and the palette's place among its lines: a model opened
 * and saved again puts them back where they were, or a window would creep
 * or grow at each open), and each sub-page's interface and statement; the
 * print record is the printer's, not the model's. */
std::map<std::string, std::string> model_text(const std::string &path)
{
    // The side file stands next to the model with "%" before its name: /a/net has /a/%net. A path
    // without a slash works too, as npos + 1 is 0.
    const std::size_t slash = path.rfind('/');
    const std::string side = path.substr(0, slash + 1) + "%" + path.substr(slash + 1);
    std::map<std::string, std::string> text = resources_of(side_entry(read_file(side), 2), {"Intr", "Enon", "Doma"});
    // The data fork is added under a name longer than any key built from a four-letter type and an
    // id could clash with, and is there even if the side file is missing.
    text["data fork"] = read_file(path);
    for (auto &entry : text)
        entry.second = without_open_pages(entry.second);
    return text;
}

long long mtime_ns(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    // Nanoseconds, so that two saves within one second still differ; -1 means that the file could
    // not be looked at.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

} // namespace

std::vector<std::string> E2eSession::lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        // Carriage return and newline both end a line, and empty lines are dropped, so a pair of
        // the two makes one break.
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                out.push_back(line);
            line.clear();
        } else
            line += c;
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

namespace {

/* The console among the text windows (which share its widget name): it is
 * titled "historic", or after the document, "net.historic". */
bool is_console(const TopWindow &t)
{
    static const std::string title = "historic", tail = ".historic";
    return t.viewable && t.instance == title &&
           (t.name == title ||
            (t.name.size() > tail.size() && t.name.compare(t.name.size() - tail.size(), tail.size(), tail) == 0));
}

} // namespace

bool E2eSession::console_lines(std::vector<std::string> *lines)
{
    TopWindow console;
    bool shown = false;
    for (const TopWindow &t : windows())
        if (is_console(t)) {
            console = t;
            shown = true;
            break;
        }
    if (!shown) {
        why_ = "no console on the screen; windows: " + names();
        return false;
    }
    /* Keys go to the front window: the console is brought there as a user
     * brings it, with a click in its text where no other window covers it
     * (a click in a model's window would act there). */
    Display *d = dpy(x_);
    XSync(d, False);
    // Stacking is decided among the root's children, and there the console is represented by its
    // frame, so that is the window to look for.
    const Window console_frame = static_cast<Window>(frame(console).id);
    std::vector<TopWindow> above;
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            // The children come from bottom to top, so those after the console's frame lie above
            // it and can cover it.
            bool past = false;
            for (unsigned i = 0; i < n; ++i) {
                if (children[i] == console_frame) {
                    past = true;
                    continue;
                }
                if (!past)
                    continue;
                const TopWindow g = geometry_of(d, children[i]);
                if (g.viewable)
                    above.push_back(g);
            }
            if (children)
                XFree(children);
        }
    }
    // A grid of points 15 apart, from 10,10 inside the console, is tried in rows, and the first
    // one that no window above covers is taken. Setting cx ends both loops.
    int cx = -1, cy = -1;
    /* Clear of its scroll bars, right and below. */
    for (int y = 10; y < console.h - 30 && cx < 0; y += 15)
        for (int x = 10; x < console.w - 30 && cx < 0; x += 15) {
            const int px = console.x + x, py = console.y + y;
            bool covered = false;
            for (const TopWindow &a : above)
                covered = covered || (px >= a.x && px < a.x + a.w && py >= a.y && py < a.y + a.h);
            if (!covered) {
                cx = px;
                cy = py;
            }
        }
    if (cx < 0) {
        why_ = "every point of the console is covered; windows: " + names();
        return false;
    }
    const auto clipboard = [&] {
        return run_command("DISPLAY=" + display_ + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
    };
    // Put on the clipboard and seen there before the copy, so that a text other than this must
    // come from the copy and not from an earlier one.
    const std::string marker = "no copy of the console yet";
    run_command("printf '%s' '" + marker + "' | DISPLAY=" + display_ +
                " timeout 5 xclip -i -selection clipboard >/dev/null 2>&1");
    if (!until([&] { return clipboard() == marker; })) {
        why_ = "the clipboard did not take the marker";
        return false;
    }
    click(cx, cy);
    key(console, "super+a");
    key(console, "super+c");
    std::string text;
    // An empty answer means only that xclip got nothing this time, so the wait goes on.
    if (!until([&] { return (text = clipboard()) != marker && !text.empty(); }, 10000)) {
        why_ = "Select All and Copy in the console put nothing on the clipboard";
        return false;
    }
    *lines = lines_of(text);
    console_read_ = true;
    // The console keeps its text, so a later read returns earlier lines again. console_seen_
    // gathers them for the comparison at a reopen, and reported_ makes an unexpected error line
    // fail the test once and not at each read.
    for (const std::string &l : *lines) {
        console_seen_.insert(l);
        if (l.rfind("###", 0) == 0 && !allowed_console_.count(l) && reported_.insert(l).second)
            ADD_FAILURE() << "the console printed \"" << l << "\", which this journey does not expect";
    }
    return true;
}

void E2eSession::read_console_for_laws(const std::string &when)
{
    // After a failure the console is left alone: the clicks and keys would change the screen and
    // could add failures that only follow from the first.
    if (!running() || ::testing::Test::HasFailure())
        return;
    bool shown = false;
    for (const TopWindow &t : windows())
        shown = shown || is_console(t);
    // A missing console is no failure here, while one that shows but cannot be read is.
    if (!shown)
        return;
    std::vector<std::string> lines;
    if (!console_lines(&lines))
        ADD_FAILURE() << "the console could not be read " << when << ": " << why_;
}

std::map<std::string, std::string> E2eSession::models_now() const
{
    std::map<std::string, std::string> out;
    if (!dir_)
        return out;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The iteration takes an error code and does not throw; an error ends the walk with what was
    // found so far.
    for (fs::recursive_directory_iterator i(dir_->path(), fs::directory_options::skip_permission_denied, ec), end;
         !ec && i != end; i.increment(ec)) {
        const std::string name = i->path().filename().string();
        // The side files are looked for, and the data file is the same name without the "%". A
        // pair counts only if both are regular files.
        if (name.size() < 2 || name[0] != '%' || !i->is_regular_file(ec))
            continue;
        const std::string data = i->path().parent_path().string() + "/" + name.substr(1);
        if (!fs::is_regular_file(data, ec))
            continue;
        const std::string side = read_file(i->path().string());
        const std::string finder = side_entry(side, 9);
        // The Finder information begins with the file's type and creator, four bytes each; both
        // must match for the file to be a model. A missing entry is empty and does not match.
        if (finder.compare(0, 8, "lvf1WZKM") != 0)
            continue;
        // Both files' contents are kept, not their times, so a change in either one marks the
        // model as saved.
        out[data] = read_file(data) + side;
    }
    return out;
}

void E2eSession::end_of_run()
{
    // Runs that were replaced while still running are left out, as they may have been cut off in
    // the middle of a save.
    if (run_started_ && !run_killed_)
        for (const auto &[path, contents] : models_now()) {
            const auto was = models_at_start_.find(path);
            // A file that was there at the start with the same contents was not saved by this run;
            // a new path or other contents go on to the next check.
            if (was != models_at_start_.end() && was->second == contents)
                continue;
            /* An example the program put in its folder as the tree ships
             * it was copied, not saved. */
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string shipped = std::string(LORVO_SOURCE_DIR) + "/examples/";
            if (contents == read_file(shipped + name) + read_file(shipped + "%" + name))
                continue;
            saved_models_.insert(path);
        }
    // With the flag cleared, a second call for the same run does nothing, so start() and
    // check_laws() may both call this.
    run_started_ = false;
    run_killed_ = false;
}

void E2eSession::reopen_and_save(const std::string &saved_path)
{
    /* The Save dialog starts in the program's own folder: a model saved
     * elsewhere is opened again from a copy there, so that Save As writes
     * over what was opened. */
    const std::string own = home_ + "/.lorvo";
    std::string path = saved_path;
    // Works on a copy unless the model already lies in that folder. The journey's own file then
    // stays untouched.
    if (saved_path.substr(0, saved_path.rfind('/')) != own) {
        const std::string base = saved_path.substr(saved_path.rfind('/') + 1);
        path = own + "/" + base;
        // If either file of that name exists there already, the copy is called "reopened", so that
        // it does not overwrite another model.
        if (!read_file(path).empty() || !read_file(own + "/%" + base).empty())
            path = own + "/reopened";
        ::mkdir(own.c_str(), 0755);
        const std::size_t slash = saved_path.rfind('/');
        // A model is a pair of files, so both are copied under the new name.
        write_file(path, read_file(saved_path));
        write_file(path.substr(0, path.rfind('/') + 1) + "%" + path.substr(path.rfind('/') + 1),
                   read_file(saved_path.substr(0, slash + 1) + "%" + saved_path.substr(slash + 1)));
    }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string png = e2e_shots_dir() + "/failed-" + (info ? std::string(info->name()) : "test") + "-reopen.png";
    // Its destructor runs at each return below, while the program is still up. Nothing here stops
    // the program on failure for that reason; check_laws() does it afterwards.
    struct ShotOnFailure {
        E2eSession &s;
        const std::string &png;
        ~ShotOnFailure()
        {
            if (::testing::Test::HasFailure() && s.screenshot(png))
                std::fprintf(stderr, "screen at the reopen's failure: %s\n", png.c_str());
        }
    } shot{*this, png};
    const std::string name = path.substr(path.rfind('/') + 1);
    // Read before the program starts, so that this is the model as the journey left it. The time
    // below serves to tell whether the save wrote at all.
    const std::map<std::string, std::string> saved = model_text(path);
    const long long written = mtime_ns(path);
    const std::string what = "the model \"" + saved_path + "\" the journey saved, opened again (as \"" + path + "\"): ";
    /* The program itself, whatever the journey started it through. */
    program_ = LORVO_PROGRAM;
    if (!start({path})) {
        ADD_FAILURE() << what << "the program did not start";
        return;
    }
    TopWindow console, w, save, question;
    // The console is waited for first and longer, since it stands for the program's own start. The
    // model's main page is titled after the file, with ".root.1" added.
    if (!wait_widget("historic", &console, 60000) || !wait_window(name + ".root.1", &w, 30000)) {
        ADD_FAILURE() << what << why_;
        return;
    }
    std::vector<std::string> lines;
    if (!console_lines(&lines)) {
        ADD_FAILURE() << what << "its console could not be read: " << why_;
        return;
    }
    /* What the journey's runs printed (its own opens among them) may be
     * printed again; nothing else. */
    std::string fresh;
    for (const std::string &l : lines)
        if (!console_seen_.count(l))
            fresh += "  " + l + "\n";
    // Judged only if the journey read the console at least once. Otherwise there is nothing to
    // compare with and every line would look new.
    if (console_read_before_reopen_ && !fresh.empty())
        ADD_FAILURE() << what << "the console printed lines the journey's runs did not:\n" << fresh;
    /* Saved again where it is: Save As (Shift-Command-S) offers its name,
     * Return, and the question of the file already there answered OK. */
    xdotool(display_, "windowfocus --sync " + std::to_string(w.id) + " sleep 0.1 key --delay 60 super+shift+s");
    if (!wait_window("File Save", &save)) {
        ADD_FAILURE() << what << "no Save dialog for Shift-Command-S: " << why_;
        return;
    }
    std::string drawn;
    // Keys sent to a dialog that is mapped but not yet drawn could be lost, so it must stand still
    // first.
    if (!wait_steady(*this, save, &drawn)) {
        ADD_FAILURE() << what << "the Save dialog was never drawn: " << drawn;
        return;
    }
    focus(save);
    press("Return");
    if (!wait_window("Existing File", &question)) {
        ADD_FAILURE() << what << "no question of the file already there: " << why_;
        return;
    }
    /* Its OK button, item 2 (Cancel is the default), once it is drawn. */
    if (!wait_steady(*this, question, &drawn)) {
        ADD_FAILURE() << what << "the question of the file already there was never drawn: " << drawn;
        return;
    }
    click(question.x + 156, question.y + 120);
    if (!wait_gone("Existing File") || !wait_gone("File Save")) {
        ADD_FAILURE() << what << "the Save dialog stayed; windows " << names();
        return;
    }
    // Sent directly and not through key(), which would read the console once more for the laws
    // before Command-Q.
    xdotool(display_, "windowfocus --sync " + std::to_string(console.id) + " sleep 0.1 key --delay 60 super+q");
    // A timeout gives -1 and an end by a signal -2, so this accepts only a regular exit with 0.
    if (wait_exit() != 0) {
        ADD_FAILURE() << what << "Command-Q did not end it with status 0";
        return;
    }
    // Equal contents alone would also be found if nothing had been saved, so the file's time must
    // have changed as well.
    EXPECT_NE(mtime_ns(path), written) << what << "the save did not write it again";
    const std::map<std::string, std::string> again = model_text(path);
    // This loop finds the parts that were lost or changed; the one after it finds parts that only
    // the second save has.
    for (const auto &[part, text] : saved) {
        const auto now = again.find(part);
        EXPECT_TRUE(now != again.end() && now->second == text)
            << what << "its " << part << " saved again differs"
            << (now == again.end() ? std::string(": it is gone") : first_difference(text, now->second))
            << "; it was:\n"
            << printable(text) << "\nit is:\n"
            << (now == again.end() ? std::string("(none)") : printable(now->second));
    }
    for (const auto &[part, text] : again)
        EXPECT_TRUE(saved.count(part)) << what << "saved again it gained " << part << ":\n" << text;
    std::printf("the saved model %s opened again (%zu console lines) and saved again (%zu parts compared)\n",
                path.c_str(), lines.size(), saved.size());
}

void E2eSession::check_laws()
{
    // Read while the program is still up. A journey that ended it with key() has had its console
    // read before Command-Q.
    if (running() && !::testing::Test::HasFailure())
        read_console_for_laws("at the journey's end");
    if (find("Fatal Error") && !fatal_seen_) {
        fatal_seen_ = true;
        fatal_text_ = err();
    }
    // Stopped before the files are compared, so they no longer change. Unlike in start(), this run
    // is not marked as killed, so what it saved counts.
    stop_program();
    end_of_run();
    EXPECT_FALSE(fatal_seen_) << "a \"Fatal Error\" box showed; the program's standard error then: " << fatal_text_;
    /* Each saved model, once, in the order of their paths; what these
     * runs save is not taken for the journey's. */
    const std::set<std::string> saved = saved_models_;
    // Reading the console during a reopen sets console_read_ too, so its value is kept from before
    // the first one.
    console_read_before_reopen_ = console_read_;
    // Remembered so that a box already reported above is not reported again as one of a reopen.
    const bool fatal_before = fatal_seen_;
    // A journey that has already failed is not followed by reopens, whose failures would only hide
    // the first.
    if (!::testing::Test::HasFailure())
        for (const std::string &path : saved) {
            reopen_and_save(path);
            /* A failed reopen leaves the run up: a box it left is kept. */
            if (running())
                (void)windows();
            stop_program();
            // Cleared so that the next start() does not enter the reopen's saves among the
            // journey's models.
            run_started_ = false;
        }
    if (!fatal_before) {
        EXPECT_FALSE(fatal_seen_) << "a \"Fatal Error\" box showed while a saved model was opened again; the program's "
                                     "standard error then: "
                                  << fatal_text_;
    }
    // Taken last, because the file holds the standard error of all runs, the reopens included.
    // Lines are compared whole, so an allowed line must match exactly.
    std::string unexpected;
    for (const std::string &l : lines_of(err()))
        if (!allowed_stderr_.count(l))
            unexpected += "  " + l + "\n";
    EXPECT_EQ(unexpected, "") << "the program wrote on its standard error what the journey does not expect";
}

} // namespace lorvo_test

/* The X side of scrap_test_support.h. */
#include <gtest/gtest.h>

#include "tests/gui/scrap_test_support.h"

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"

#include <X11/Xatom.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {

namespace {

// Plays the other X clients against the application: it runs child processes, or a selection owner
// on a thread, and turns the application's own X loop while it waits. That loop must turn, since
// the application answers selection requests only while it handles events. start_scrap_app comes
// first: it opens the display that the ownership queries use and records the fixture whose display
// name spawn and start_busy_owner take. start_busy_owner and stop_busy_owner form a pair around
// one shared flag and thread.
std::string the_fixture = "X11";

// The monotonic clock keeps the deadlines below right when the wall clock is changed during a run.
double now_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

/* Starts argv with pipes on its standard input and output. */
int spawn(const std::vector<std::string> &argv, int *in, int *out)
{
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
        return -1;
    const std::string display = display_name(the_fixture);
    const pid_t pid = ::fork();
    // The child closes all four original pipe ends after dup2. If it kept the write end of its own
    // input, it would not see end of file when the parent closes that pipe.
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[0]);
        ::close(to_child[1]);
        ::close(from_child[0]);
        ::close(from_child[1]);
        ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        // execvp needs the null terminator. It returns only on failure, and the child then leaves
        // with 127, the shell's status for a command that was not found.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    *in = to_child[1];
    *out = from_child[0];
    ::fcntl(*out, F_SETFL, O_NONBLOCK);
    return pid;
}

Atom atom(const std::string &name)
{
    // False creates a name the server does not have yet, so a selection nobody has used still gets
    // an atom to ask about.
    return XInternAtom(gui_globals.display, name.c_str(), False);
}

// Atomic because the test's thread clears it while the owner's thread polls it.
std::atomic<bool> busy_running{false};
std::thread busy_thread;

} // namespace

bool start_scrap_app(const std::string &fixture)
{
    the_fixture = fixture;
    return start_gui_app(fixture);
}

std::string run_client(const std::vector<std::string> &argv, const std::string &input, int *status)
{
    int in = -1, out = -1;
    const int pid = spawn(argv, &in, &out);
    if (pid < 0)
        return "";
    if (!input.empty()) {
        std::size_t done = 0;
        // A pipe may take only part of the data in one write, so the loop goes on from done.
        // Closing the pipe afterwards gives the client its end of file.
        while (done < input.size()) {
            const ssize_t n = ::write(in, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(in);
    std::string text;
    const double end = now_seconds() + 20;
    // Stays -1 when the client is killed at the deadline or dies of a signal.
    int code = -1;
    for (;;) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(out, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            // The client may have written between the last read and its exit, so the pipe is
            // drained once more after it has been reaped.
            while ((n = ::read(out, buffer, sizeof buffer)) > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            code = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        if (now_seconds() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            break;
        }
        /* The application's loop wakes on the server's input as the
         * program's own wait does, not on a clock: a transfer in pieces
         * (INCR) moves one piece each time the reader asks for the next,
         * and a loop that slept between looks would make every piece wait
         * for the end of its sleep. The client's output wakes the wait
         * too; 5 ms bounds it for its exit and the loop's timers. */
        pollfd ready[2] = {{out, POLLIN, 0}, {ConnectionNumber(gui_globals.display), POLLIN, 0}};
        ::poll(ready, 2, 5);
        pump(0);
    }
    ::close(out);
    if (status)
        *status = code;
    return text;
}

int start_owner(const std::vector<std::string> &argv, const std::string &input, const std::string &selection)
{
    // The previous owner is remembered so that a selection still held by it, or by the application
    // itself, is not taken for the new client's.
    const Window before = XGetSelectionOwner(gui_globals.display, atom(selection));
    int in = -1, out = -1;
    const int pid = spawn(argv, &in, &out);
    if (pid < 0)
        return -1;
    if (!input.empty() && ::write(in, input.data(), input.size()) < 0)
        ADD_FAILURE() << "cannot feed " << argv[0];
    ::close(in);
    ::close(out);
    const double end = now_seconds() + 10;
    while (now_seconds() < end) {
        pump(10);
        const Window w = XGetSelectionOwner(gui_globals.display, atom(selection));
        if (w != None && w != before && w != XtWindow(gui_globals.app_shell))
            return pid;
    }
    ADD_FAILURE() << argv[0] << " never took " << selection;
    // The pid is returned even after the failure, so the caller can still end the client with
    // stop_client.
    return pid;
}

void stop_client(int pid)
{
    // start_owner gives -1 on failure, and kill would take -1 as every process it may signal and 0
    // as the whole process group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    pump(20);
}

bool app_owns(const std::string &selection)
{
    return XGetSelectionOwner(gui_globals.display, atom(selection)) == XtWindow(gui_globals.app_shell);
}

bool owned(const std::string &selection)
{
    return XGetSelectionOwner(gui_globals.display, atom(selection)) != None;
}

void start_busy_owner()
{
    const std::string name = display_name(the_fixture);
    Display *d = XOpenDisplay(name.c_str());
    // ASSERT_NE returns from the function on failure, which is why this one returns void.
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom wait = XInternAtom(d, "MAC_WAIT", False);
    /* A timestamp of the server's own, as the conventions ask. */
    XSelectInput(d, w, PropertyChangeMask);
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("b"), 1);
    XEvent e;
    // Waits for the notification of the property change just made. Its server time then dates the
    // ownership, where CurrentTime would not.
    XWindowEvent(d, w, PropertyChangeMask, &e);
    XSetSelectionOwner(d, clipboard, w, e.xproperty.time);
    // The round trip makes sure the server has handled the ownership change before the caller goes
    // on.
    XSync(d, False);
    // Set before the thread starts, or its loop could read false and end at once.
    busy_running = true;
    busy_thread = std::thread([d, w, clipboard, targets, wait] {
        while (busy_running) {
            // Xlib may already have read events into its own queue, where poll on the socket
            // cannot see them, so the queue is emptied before each wait.
            while (XPending(d)) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent &r = ev.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = r.property;
                if (r.target == targets) {
                    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
                    const long list[] = {static_cast<long>(targets), static_cast<long>(wait), static_cast<long>(XA_STRING)};
                    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(list), 3);
                } else if (r.target == wait) {
                    const long busy = static_cast<long>(wait);
                    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(&busy), 1);
                } else if (r.target == XA_STRING) {
                    // The text is a marker: a requestor that goes past the busy answer and asks
                    // for a string gets "stale".
                    XChangeProperty(d, r.requestor, r.property, XA_STRING, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>("stale"), 5);
                } else {
                    // A property of None tells the requestor that the conversion was refused.
                    reply.property = None;
                }
                // Sent after the property is written, so the data is there when the requestor
                // hears of it.
                XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
                XFlush(d);
            }
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        XSetSelectionOwner(d, clipboard, None, CurrentTime);
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    });
    (void)w;
}

void stop_busy_owner()
{
    busy_running = false;
    // Not joinable when no owner was started or its display did not open. Otherwise the thread
    // sees the flag after at most one 20 ms poll, gives up the selection and closes its own
    // connection.
    if (busy_thread.joinable())
        busy_thread.join();
    pump(20);
}

} // namespace lorvo_test

/*
 * Lets a thread that plays the user wait for what shows on the screen instead of sleeping for a
 * guessed time. Each call opens an X connection of its own and closes it before returning, so it
 * shares none with the program under test. Pixels are read from the root window, so they are what
 * is visible there, including any window lying on top. The waits poll about every 60 ms until the
 * picture has stopped changing, and write *why only when they fail.
 */
#include "tests/common/x_user_wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace lorvo_test {

namespace {

// XQueryTree lists the root's children from the bottom of the stack to the top, an order
// x_user_wait_new_window relies on. A failed query gives an empty list.
std::vector<Window> top_levels(Display *d)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) && children) {
        out.assign(children, children + n);
        XFree(children);
    }
    return out;
}

int ignore_errors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

// Call this before the action that should open a window: whatever exists by then, mapped or not,
// is not counted as new. Window numbers are the server's, so they can be compared later over
// another connection.
XUserWatch x_user_watch(const std::string &display)
{
    XUserWatch w;
    w.display = display;
    if (Display *d = XOpenDisplay(display.c_str())) {
        for (Window t : top_levels(d))
            w.before.push_back(t);
        XCloseDisplay(d);
    }
    return w;
}

bool x_user_wait_new_window(const XUserWatch &watch, int x, int y, std::string *why, int timeout_ms)
{
    Display *d = XOpenDisplay(watch.display.c_str());
    if (!d) {
        *why = "the display " + watch.display + " could not be opened";
        return false;
    }
    /* A window may go between the query and the look at it. */
    XErrorHandler old = XSetErrorHandler(ignore_errors);
    const auto t0 = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    Window found = None;
    XWindowAttributes at{};
    std::vector<unsigned long> last;
    int same = 0;
    bool done = false;
    while (!done && elapsed() <= timeout_ms) {
        // The search runs only while no window is held; once one is found, its own pixels are
        // followed.
        if (found == None) {
            for (Window t : top_levels(d)) {
                if (std::find(watch.before.begin(), watch.before.end(), t) != watch.before.end())
                    continue;
                XWindowAttributes a{};
                if (XGetWindowAttributes(d, t, &a) && a.map_state == IsViewable && x >= a.x &&
                    x < a.x + a.width && y >= a.y && y < a.y + a.height) {
                    // The loop goes on after a match, so of several new windows over the point the
                    // topmost is kept.
                    found = t;
                    at = a;
                }
            }
        }
        if (found != None) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d, found, &a) || a.map_state != IsViewable) {
                // The window closed or was unmapped, so the search starts again and the count of
                // equal reads with it.
                found = None;
                same = 0;
                last.clear();
            } else if (XImage *img = XGetImage(d, DefaultRootWindow(d), a.x, a.y, static_cast<unsigned>(a.width),
                                               static_cast<unsigned>(a.height), AllPlanes, ZPixmap)) {
                std::vector<unsigned long> now;
                now.reserve(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
                for (int j = 0; j < a.height; ++j)
                    for (int i = 0; i < a.width; ++i)
                        now.push_back(XGetPixel(img, i, j));
                XDestroyImage(img);
                // The first read has nothing to equal and counts 0, so reaching 4 takes five equal
                // reads, with four pauses of 60 ms between them. Any change starts the count
                // again. A read that gives no image leaves both the count and the last picture as
                // they were.
                same = now == last ? same + 1 : 0;
                last = std::move(now);
                done = same >= 4;
            }
        }
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    // Errors still on their way must arrive while ignore_errors is in place, not after the old
    // handler is back.
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    if (done)
        return true;
    *why = found == None ? "no new window showed at " + std::to_string(x) + "," + std::to_string(y) + " within " +
                               std::to_string(timeout_ms) + " ms"
                         : "the new window at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                               " was never drawn and still within " + std::to_string(timeout_ms) + " ms";
    return false;
}

namespace {

// Empty when no image came back. No error handler is set here, so the rectangle should lie within
// the root window: an X error goes to whatever handler the process has.
std::vector<unsigned long> pixels_of(Display *d, int x, int y, int w, int h)
{
    std::vector<unsigned long> out;
    XImage *img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    if (!img)
        return out;
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return out;
}

} // namespace

std::vector<unsigned long> x_user_pixels(const std::string &display, int x, int y, int w, int h)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return {};
    std::vector<unsigned long> out = pixels_of(d, x, y, w, h);
    XCloseDisplay(d);
    return out;
}

namespace {

/* The rectangle's pixels read until `ok` holds of them over four reads in a
 * row that are the same; *why says what was awaited when they never do. */
bool wait_rectangle(const std::string &display, int x, int y, int w, int h,
                    const std::function<bool(const std::vector<unsigned long> &)> &ok, const std::string &awaited,
                    std::string *why, int timeout_ms)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d) {
        *why = "the display " + display + " could not be opened";
        return false;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<unsigned long> last;
    int same = 0;
    bool done = false;
    while (!done && std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                            .count() <= timeout_ms) {
        std::vector<unsigned long> now = pixels_of(d, x, y, w, h);
        // A failed read, a picture that ok refuses or one that differs from the last puts the
        // count back to 0. As above, a count of 4 means five equal reads.
        same = !now.empty() && ok(now) && now == last ? same + 1 : 0;
        last = std::move(now);
        done = same >= 4;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    XCloseDisplay(d);
    if (!done)
        *why = "the rectangle " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," +
               std::to_string(y) + " was not " + awaited + " within " + std::to_string(timeout_ms) + " ms";
    return done;
}

} // namespace

// The pixels in before should come from x_user_pixels for the same rectangle, taken before the
// action. With an empty or differently sized vector any picture counts as changed, and the wait is
// only for stillness.
bool x_user_wait_redrawn(const std::string &display, int x, int y, int w, int h,
                         const std::vector<unsigned long> &before, std::string *why, int timeout_ms)
{
    return wait_rectangle(
        display, x, y, w, h, [&](const std::vector<unsigned long> &now) { return now != before; },
        "drawn anew (and then still)", why, timeout_ms);
}

bool x_user_wait_still(const std::string &display, int x, int y, int w, int h, std::string *why, int timeout_ms)
{
    return wait_rectangle(
        display, x, y, w, h,
        [](const std::vector<unsigned long> &now) {
            // A rectangle of one single colour is taken as not drawn yet, so one that is meant to
            // stay plain runs into the timeout.
            return std::any_of(now.begin(), now.end(), [&](unsigned long p) { return p != now.front(); });
        },
        "drawn and still", why, timeout_ms);
}

// Does not return. The reason also goes to stderr because the process ends before the test can
// finish and report.
void x_user_give_up(const std::string &why)
{
    ADD_FAILURE() << "the user's thread gave up: " << why;
    std::fprintf(stderr, "the user's thread gave up: %s\n", why.c_str());
    // _Exit flushes no streams and runs no destructors or exit handlers, so buffered output is
    // written out here. Control never gets back to main either: the test home stays, and a later
    // run's remove_homes_left_behind finds its owner gone.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace lorvo_test

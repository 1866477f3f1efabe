/* What a user's thread waits for before it types or clicks into a window
 * that the test's main thread shows and runs (a modal dialog, a pop-up
 * menu): the window there, viewable, and drawn. The thread asks the X
 * server over a connection of its own, never the GUI layer's. */
#ifndef LORVO_TESTS_COMMON_X_USER_WAIT_H
#define LORVO_TESTS_COMMON_X_USER_WAIT_H

#include <string>
#include <vector>

namespace lorvo_test {

/* The top-level windows of the display as they stand before the main
 * thread shows its window: taken in the main thread, before the user's
 * thread starts. */
struct XUserWatch {
    std::string display;
    std::vector<unsigned long> before;
};
XUserWatch x_user_watch(const std::string &display);

/* Waits for a viewable top-level window not among the watch's that covers
 * the root point (x, y), then for the pixels of its rectangle to stand
 * still (its exposure drawn). False, with what was awaited and what the
 * screen held in *why, after timeout_ms. */
bool x_user_wait_new_window(const XUserWatch &watch, int x, int y, std::string *why, int timeout_ms = 20000);

/* The pixels of a rectangle of the screen, and a wait until they differ
 * from `before` and then stand still: what an input drew, drawn. */
std::vector<unsigned long> x_user_pixels(const std::string &display, int x, int y, int w, int h);
bool x_user_wait_redrawn(const std::string &display, int x, int y, int w, int h,
                         const std::vector<unsigned long> &before, std::string *why, int timeout_ms = 10000);

/* A wait until the rectangle's pixels are not all of one colour and stand
 * the same over a quarter of a second: a window's exposure drawn. */
bool x_user_wait_still(const std::string &display, int x, int y, int w, int h, std::string *why,
                       int timeout_ms = 10000);

/* For a user's thread that could not act: the failure reported, then the
 * process ended at once, so that the main thread's modal loop, which
 * nothing will end, does not hold the test until its time-out. */
[[noreturn]] void x_user_give_up(const std::string &why);

} // namespace lorvo_test

#endif

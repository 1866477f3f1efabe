/* The X side of the desk accessory suites, in plain types: the user's
 * keyboard and mouse through xdotool on the accessories' private display,
 * and what the screen shows. */
#ifndef LORVO_TESTS_UI_DESK_X_SIDE_H
#define LORVO_TESTS_UI_DESK_X_SIDE_H

#include <string>

namespace lorvo_test {

/* Starts the X application on the private display of the accessories
 * (once per process); false when there is none. */
bool desk_start_x();
/* Runs xdotool with the arguments on that display; whether it succeeded.
 * Safe from any thread: xdotool is a client of its own. */
bool desk_xdotool(const std::string &arguments);
/* Moves the pointer to a root point and clicks button 1 there. */
bool desk_click(int x, int y);
/* Writes a PNG of the w x h of the screen from the root point (x, y). */
bool desk_screen_png(int x, int y, int w, int h, const std::string &png);
/* The colour of a root point as the server has it, each of red, green
 * and blue from 0 to 255; false when it cannot be read. Safe from any
 * thread: it reads through a connection of its own. */
bool desk_pixel(int x, int y, int *red, int *green, int *blue);
/* Asks the top-level window titled so to close, as a window manager does
 * when the user clicks its close box (WM_DELETE_WINDOW); whether one was
 * found. Safe from any thread. */
bool desk_close_window(const std::string &title);
/* Moves the top-level window under the root point (x, y) by (dx, dy), as
 * the window system moves a window the user drags by its frame; whether
 * one was there. Safe from any thread. */
bool desk_move_window_at(int x, int y, int dx, int dy);
/* The native key (the server's key code less its lowest) of a key
 * symbol's name ("F5"), or 0. */
int desk_native_key(const char *keysym);
/* The name of the accessories' display, once started. */
std::string desk_display();

} // namespace lorvo_test

#endif

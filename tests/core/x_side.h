/* The X side of the core suites that run on the real X application, reached
 * through plain types: the Mac interface headers and Xlib's both define
 * Boolean, Cursor and Region, so no test file includes the two. */
#ifndef LORVO_TESTS_CORE_X_SIDE_H
#define LORVO_TESTS_CORE_X_SIDE_H

#include <string>

namespace lorvo_test {

/* Starts the X application with the real gui_app_init on the private
 * display, once per process, named after the suite, with the configuration
 * as it stands. Later calls only answer whether it runs. */
bool start_x_application(const char *program);

/* Gives the application the X keyboard focus: a mapped shell of its own
 * takes it, and the application checks where the focus is. Answers whether
 * it then reports a focus widget (attribute 27). */
bool take_x_focus();
/* Hands the focus back to the pointer's root window; answers whether the
 * application then reports none. */
bool drop_x_focus();

/* Whether the X loop will ignore the next press on the menu bar (what
 * gui_ignore_menubar_mousedown arranges); the mark is cleared. */
bool take_menubar_press_ignored();

/* Another client sends the application an X event of no meaning (a
 * client message to its shell); x_input_waiting answers whether X input is
 * waiting for the application, not yet taken by its loop. */
void nudge_application();
bool x_input_waiting();

/* Another client moves the X pointer to a place of the root window; the
 * application then reads it again from the server, as its loop does when
 * the pointer's place is asked for. */
void warp_pointer(int root_x, int root_y);

/* The title the application shows on its menu bar's shell. */
std::string application_title();

/* The bells rung on the display since the last call, as another client
 * sees them (the keyboard extension's bell notices). */
int bells_rung();

} // namespace lorvo_test

#endif

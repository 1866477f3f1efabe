/* The restacks the application asks of the X server and the display
 * updates that wait for it, counted by wrapping Xlib's and Motif's calls at
 * link time (the suite links with --wrap for each), in plain types (the Mac
 * headers and Xlib's cannot meet in one file). */
#ifndef LORVO_TESTS_UI_RESTACK_COUNTS_H
#define LORVO_TESTS_UI_RESTACK_COUNTS_H

#include <cstdint>
#include <vector>

struct gui_window;

namespace lorvo_test {

/* Starts counting afresh. */
void restacks_reset();
/* The X windows raised or restacked since, in the order asked. */
std::vector<std::uintptr_t> restacked_windows();
/* The display updates (XmUpdateDisplay, a round trip each) since. */
int display_updates();
/* The top-level X window of a GUI window. */
std::uintptr_t shell_window_of(gui_window *window);

} // namespace lorvo_test

#endif

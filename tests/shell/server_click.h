/* A click typed on the X server at a window point, its press fetched from
 * the event queue and dispatched by the shell as its event loop does. */
#ifndef LORVO_TESTS_SHELL_SERVER_CLICK_H
#define LORVO_TESTS_SHELL_SERVER_CLICK_H

#include <mac/MacTypes.h>
#include <mac/Windows.h>

namespace lorvo_test {

/* True when the press came and was dispatched; its point in the window's
 * coordinates in *local when asked. */
bool click_dispatched(WindowPtr w, Point p, Point *local = nullptr);

} // namespace lorvo_test

#endif

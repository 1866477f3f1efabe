/* The Window Manager started once per process for the suites of the
 * user-interface managers. */
#ifndef LORVO_TESTS_UI_UI_START_H
#define LORVO_TESTS_UI_UI_START_H

namespace lorvo_test {

/* QuickDraw and the Window Manager (with the Menu and Dialog Managers it
 * starts) started once per process, the X application running. */
void start_windows();

} // namespace lorvo_test

#endif

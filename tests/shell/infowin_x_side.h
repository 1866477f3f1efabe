/* The X side of the information window's suite, without X types. */
#ifndef LORVO_TESTS_SHELL_INFOWIN_X_SIDE_H
#define LORVO_TESTS_SHELL_INFOWIN_X_SIDE_H

namespace lorvo_test {

/* The window suites arm the reader of the "Fatal Error" box at every set
 * up; it ends the process when no message box exists at all after five
 * seconds of the X loop. These tests never show an alert (Alert is
 * recorded): an unmanaged box lets the reader find it not shown and stop. */
void x_quiet_message_box_reader();

} // namespace lorvo_test

#endif

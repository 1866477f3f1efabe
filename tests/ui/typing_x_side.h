/* The X side of the typing suite, without X types: the application on the
 * display of the Motif window manager, the shell window of a dialog, and
 * xdotool typing into it while the program runs. */
#ifndef LORVO_TESTS_UI_TYPING_X_SIDE_H
#define LORVO_TESTS_UI_TYPING_X_SIDE_H

#include <string>

namespace lorvo_test {

/* Starts the X application on the window manager's display (once). */
bool x_typing_start();
/* Starts xdotool in the background: the window takes the focus as a user
 * gives it (windowfocus), then the keys are pressed one by one with the
 * given delay between them. The process id, or -1. */
int x_type_in_background(unsigned long window, const std::string &keys, int delay_ms);
/* Whether the background xdotool ended (reaped); *ok tells whether it
 * succeeded. */
bool x_typing_ended(int pid, bool *ok);

} // namespace lorvo_test

#endif

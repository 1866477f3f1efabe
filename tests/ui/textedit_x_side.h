/* What the TextEdit selection suite needs of the X application's state,
 * through plain types (the suite includes the Mac interfaces). */
#ifndef LORVO_TESTS_UI_TEXTEDIT_X_SIDE_H
#define LORVO_TESTS_UI_TEXTEDIT_X_SIDE_H

namespace lorvo_test {

/* Whether start-up found a Motif window manager on the display. */
bool motif_window_manager();
/* Sets or clears the focus lock under which a PRIMARY lost to another
 * client takes the selection of the owning record down. */
void set_focus_lock(bool on);

} // namespace lorvo_test

#endif

/* What QuickDraw asks the GUI layer's application attributes (gui_app_get),
 * chosen by the test: the headless QuickDraw suites run every kind of visual
 * and screen on one machine, while the device suite checks the real answers
 * on the X servers of each depth. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_GUI_APP_H
#define LORVO_TESTS_QUICKDRAW_FAKE_GUI_APP_H

#include <cstdint>

namespace lorvo_test {

/* Forgets every value set: attribute 13 answers "Chicago", 14 answers 12,
 * 22 answers 20, the visual is (0, 1) and the others answer 0. */
void fake_gui_app_reset();
/* Makes gui_app_get(number) answer value. */
void fake_app_value(unsigned number, std::intptr_t value);
/* Makes gui_app_get(11) answer kind and gui_app_get(12) colour. */
void fake_visual(std::intptr_t kind, std::intptr_t colour);

} // namespace lorvo_test

#endif

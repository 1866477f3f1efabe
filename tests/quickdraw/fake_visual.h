/* The X visual that colour QuickDraw asks the GUI layer about (attributes
 * 11 and 12 of gui_app_get), chosen by the test: the headless colour suite
 * runs every kind of visual on one machine, while the device suite checks
 * the real answers on the X servers of each depth. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_VISUAL_H
#define LORVO_TESTS_QUICKDRAW_FAKE_VISUAL_H

#include <cstdint>

namespace lorvo_test {

/* Makes gui_app_get(11) answer kind and gui_app_get(12) colour. */
void fake_visual(std::intptr_t kind, std::intptr_t colour);

} // namespace lorvo_test

#endif

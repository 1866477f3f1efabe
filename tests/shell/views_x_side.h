/* The X side of the named views' suite, without X types: a menu item
 * found by the text it shows (a name with blanks is no widget path that
 * XtNameToWidget reads). */
#ifndef LORVO_TESTS_SHELL_VIEWS_X_SIDE_H
#define LORVO_TESTS_SHELL_VIEWS_X_SIDE_H

#include <cstdint>

namespace lorvo_test {

/* The item of the pane of a menu-bar title that shows the text, or 0. */
std::uintptr_t x_pane_item_showing(const char *title, const char *text);

} // namespace lorvo_test

#endif

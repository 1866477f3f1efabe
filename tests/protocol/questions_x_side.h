/* The X side of the questions' suite, without X types: the items of a
 * Motif menu pane as the user sees them (their labels through
 * tests/ui/menus_x_side.h). */
#ifndef LORVO_TESTS_PROTOCOL_QUESTIONS_X_SIDE_H
#define LORVO_TESTS_PROTOCOL_QUESTIONS_X_SIDE_H

#include <cstdint>
#include <vector>

namespace lorvo_test {

/* The managed items of the pane that the cascade opens, in order. */
std::vector<std::uintptr_t> x_pane_items(std::uintptr_t cascade);

} // namespace lorvo_test

#endif

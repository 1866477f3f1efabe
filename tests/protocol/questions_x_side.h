/* The X side of the questions' suite, without X types: the items of a
 * Motif menu pane as the user sees them. */
#ifndef LORVO_TESTS_PROTOCOL_QUESTIONS_X_SIDE_H
#define LORVO_TESTS_PROTOCOL_QUESTIONS_X_SIDE_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* The managed items of the pane that the cascade opens, in order. */
std::vector<std::uintptr_t> x_pane_items(std::uintptr_t cascade);
/* An item's label text as Motif shows it. */
std::string x_item_label(std::uintptr_t item);

} // namespace lorvo_test

#endif

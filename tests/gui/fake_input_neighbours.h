/* Stand-ins for the neighbours of the keyboard and mouse drivers that are
 * not built yet: the Window Manager's calls the Event Manager makes while
 * posting, the cursor, the Menu Manager's record of a menu-bar choice, and
 * the Window Manager's side of a GUI click. */
#ifndef LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H
#define LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H

#include <cstdint>
#include <vector>

namespace lorvo_test {

struct FakeInputNeighbours {
    std::vector<std::int32_t> choices;    /* lg_menu_record_choice */
    std::vector<std::intptr_t> menus;     /* lg_menu_record_menu */
    std::vector<std::uint32_t> mouse_flags; /* lg_window_mouse */
};

FakeInputNeighbours &fake_input();

} // namespace lorvo_test

#endif

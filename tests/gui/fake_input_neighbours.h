/* Stand-ins for the Mac-side neighbours of the GUI layer and of the input
 * drivers that are not built yet, shared by the GUI suites: the Window
 * Manager's calls the Event Manager makes while posting and the X loop makes
 * for GUI windows, the cursor, and the Menu Manager's record of a menu-bar
 * choice and its quit. Plain types only, so that the test files that
 * include Xlib read it too. */
#ifndef LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H
#define LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H

#include <cstdint>
#include <vector>

namespace lorvo_test {

struct FakeInputNeighbours {
    std::vector<std::int32_t> choices; /* lg_menu_record_choice */
    std::vector<std::intptr_t> menus;  /* lg_menu_record_menu: pulled-down menus */
    struct Mouse {
        void *window;
        std::uint32_t flags;
        int h, v;
    };
    std::vector<Mouse> window_mice; /* lg_window_mouse */
    int quits = 0;                  /* lg_menu_post_quit */
};

FakeInputNeighbours &fake_input();

} // namespace lorvo_test

#endif

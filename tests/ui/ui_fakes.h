/* Stand-ins of the Window and Dialog Managers' calls that the Menu and
 * Drag Managers make, recorded for the tests of the user-interface
 * managers. */
#ifndef LORVO_TESTS_UI_UI_FAKES_H
#define LORVO_TESTS_UI_UI_FAKES_H

#include <cstdint>
#include <utility>
#include <vector>

struct gui_menu;

namespace lorvo_test {

struct UiFakes {
    /* lg_window_menu_show: the GUI menu and the point (h, v); the pane is
     * shown there (global coordinates are the screen's). */
    std::vector<std::pair<gui_menu *, std::pair<int, int>>> menus_shown;
    /* lg_window_drag_support: window and on. */
    std::vector<std::pair<void *, bool>> drag_support;
    /* lg_menu_choose_from_list: the menu and the pop-up item; answers
     * list_answer. */
    std::vector<std::pair<void *, int>> lists;
    std::int32_t list_answer = 0;
};
UiFakes &ui_fakes();

} // namespace lorvo_test

#endif

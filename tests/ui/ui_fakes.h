/* The stand-in of the "Choose From List" dialog that the Menu Manager
 * calls (not built yet), recorded for the tests of the user-interface
 * managers, and the Window Manager started once per process. */
#ifndef LORVO_TESTS_UI_UI_FAKES_H
#define LORVO_TESTS_UI_UI_FAKES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

struct UiFakes {
    /* lg_menu_choose_from_list: the menu and the pop-up item; answers
     * list_answer. */
    std::vector<std::pair<void *, int>> lists;
    std::int32_t list_answer = 0;
};
UiFakes &ui_fakes();

/* QuickDraw and the Window Manager (with the Menu and Dialog Managers it
 * starts) started once per process, the X application running. */
void start_windows();

} // namespace lorvo_test

#endif

/* Stand-ins of the Dialog Manager's calls that the Window and Menu
 * Managers make (the Dialog Manager is not built yet), recorded for the
 * tests of the user-interface managers, and the Window Manager started
 * with them. */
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
    /* InitDialogs, as InitWindows calls it. */
    int init_dialogs = 0;
};
UiFakes &ui_fakes();

/* QuickDraw and the Window Manager started once per process (the X
 * application running), InitDialogs recorded in its trap slot. */
void start_windows();

} // namespace lorvo_test

#endif

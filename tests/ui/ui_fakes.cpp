/* The stand-ins of ui_fakes.h. */
#include "tests/ui/ui_fakes.h"

#include "toolbox/ui/menu.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

namespace lorvo_test {

UiFakes &ui_fakes()
{
    static UiFakes fakes;
    return fakes;
}

void start_windows()
{
    static bool started = false;
    if (started)
        return;
    // Set before the calls, so a nested call returns at once.
    started = true;
    InitGraf(nullptr);
    InitWindows();
}

} // namespace lorvo_test

SInt32 lg_menu_choose_from_list(MenuHandle menu, SInt16, SInt16, SInt16 popUpItem)
{
    // Keeps only the menu and the pop-up item; the answer is whatever the test last put in
    // list_answer.
    lorvo_test::ui_fakes().lists.push_back({menu, popUpItem});
    return lorvo_test::ui_fakes().list_answer;
}

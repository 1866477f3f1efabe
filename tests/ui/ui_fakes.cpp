/* The stand-ins of ui_fakes.h. */
#include "tests/ui/ui_fakes.h"

#include "tests/traps/trap_test_support.h"
#include "toolbox/ui/menu.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

namespace lorvo_test {

UiFakes &ui_fakes()
{
    static UiFakes fakes;
    return fakes;
}

namespace {

void fake_initdialogs(void *)
{
    ui_fakes().init_dialogs++;
}

} // namespace

void start_windows()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    slot_of(0xA97B) = reinterpret_cast<lg_trap_proc>(&fake_initdialogs);
    InitGraf(nullptr);
    InitWindows();
}

} // namespace lorvo_test

SInt32 lg_menu_choose_from_list(MenuHandle menu, SInt16, SInt16, SInt16 popUpItem)
{
    lorvo_test::ui_fakes().lists.push_back({menu, popUpItem});
    return lorvo_test::ui_fakes().list_answer;
}

/* The stand-ins of ui_fakes.h. */
#include "tests/ui/ui_fakes.h"

#include "toolbox/gui/gui.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/menu.h"

namespace lorvo_test {

UiFakes &ui_fakes()
{
    static UiFakes fakes;
    return fakes;
}

} // namespace lorvo_test

void lg_window_menu_show(gui_menu *menu, Point global)
{
    lorvo_test::ui_fakes().menus_shown.push_back({menu, {global.h, global.v}});
    gui_menu_set(menu, 0, global.h, global.v);
}

void lg_window_drag_support(WindowPtr window, Boolean on)
{
    lorvo_test::ui_fakes().drag_support.push_back({window, on != 0});
}

SInt32 lg_menu_choose_from_list(MenuHandle menu, SInt16, SInt16, SInt16 popUpItem)
{
    lorvo_test::ui_fakes().lists.push_back({menu, popUpItem});
    return lorvo_test::ui_fakes().list_answer;
}

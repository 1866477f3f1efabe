/* The recording stand-ins of fake_gui_menus.h. */
#include "tests/gui/fake_gui_menus.h"

#include <Xm/RowColumn.h>

namespace lorvo_test {

FakeMenusState &fake_menus()
{
    // Built on the first call and kept for the process, so records pile up across tests until a
    // test clears them.
    static FakeMenusState state;
    return state;
}

} // namespace lorvo_test

using namespace lorvo_test;

namespace {

// Valid only for pointers that as_menu made from a gui_menu_fake.
gui_menu_fake *fm(gui_menu *m)
{
    return reinterpret_cast<gui_menu_fake *>(m);
}

} // namespace

Widget gui_menu_create_pane(gui_menu *menu)
{
    fake_menus().panes_created.push_back(menu);
    GuiGlobals &g = gui_globals;
    // Needs gui_globals.menu_shell set, as the pane's parent is its menu bar.
    fm(menu)->pane_widget = XmCreatePulldownMenu(g.menu_shell->menu_bar, const_cast<char *>("pane"), nullptr, 0);
    return fm(menu)->pane_widget;
}

void gui_menu_set(gui_menu *menu, int attribute)
{
    fake_menus().menu_sets.emplace_back(menu, attribute);
}

void **gui_menu_pane_slot(gui_menu *menu)
{
    // The slot's address, so the caller can store a pane in the fake itself.
    return &fm(menu)->pane;
}

const char *gui_menu_title(gui_menu *menu)
{
    return fm(menu)->title.c_str();
}

void gui_menu_clear_flag(gui_menu *menu)
{
    fm(menu)->flag = 0;
}

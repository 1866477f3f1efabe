/* Recording stand-ins for the GUI menus, which are not built yet. */
#ifndef LORVO_TESTS_GUI_FAKE_GUI_MENUS_H
#define LORVO_TESTS_GUI_FAKE_GUI_MENUS_H

#include "toolbox/gui/xapp.h"

#include <string>
#include <vector>

namespace lorvo_test {

struct FakeMenusState {
    std::vector<gui_menu *> panes_created;
    std::vector<std::pair<gui_menu *, int>> menu_sets;
};
FakeMenusState &fake_menus();

/* A stand-in menu: its title, flag and pane slot. */
struct gui_menu_fake {
    std::string title;
    int flag = 1;
    void *pane = nullptr;
    Widget pane_widget = nullptr;
};

inline gui_menu *as_menu(gui_menu_fake *m)
{
    return reinterpret_cast<gui_menu *>(m);
}

} // namespace lorvo_test

#endif

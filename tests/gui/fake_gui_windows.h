/* Recording stand-ins for the GUI windows, controls and menus, which are
 * not built yet. A test may give the application a window list of fake
 * windows, each standing for an X window of the test's own. */
#ifndef LORVO_TESTS_GUI_FAKE_GUI_WINDOWS_H
#define LORVO_TESTS_GUI_FAKE_GUI_WINDOWS_H

#include "toolbox/gui/xapp.h"

#include <string>
#include <vector>

namespace lorvo_test {

struct FakeWindowsState {
    int floater_updates = 0;
    std::vector<int> iconify_calls;
    std::vector<std::pair<gui_window *, int>> sensitivity; /* window, sensitive */
    std::vector<std::pair<gui_window *, bool>> modal_marks;
    std::vector<gui_menu *> panes_created;
    std::vector<std::pair<gui_menu *, int>> menu_sets;
    int focus_callbacks = 0;
    std::vector<gui_window *> disposed;
};
FakeWindowsState &fake_windows();

/* A stand-in window: its X windows. */
struct gui_window_fake {
    gui_window_fake *next = nullptr;
    Window canvas = None, shell = None, frame = None, drawable = None;
    Widget shell_widget = nullptr;
};
/* A stand-in menu: its title, flag and pane slot. */
struct gui_menu_fake {
    std::string title;
    int flag = 1;
    void *pane = nullptr;
    Widget pane_widget = nullptr;
};

inline gui_window *as_window(gui_window_fake *w)
{
    return reinterpret_cast<gui_window *>(w);
}
inline gui_menu *as_menu(gui_menu_fake *m)
{
    return reinterpret_cast<gui_menu *>(m);
}

} // namespace lorvo_test

#endif

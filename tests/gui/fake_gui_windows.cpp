/* The recording stand-ins of fake_gui_windows.h. */
#include "tests/gui/fake_gui_windows.h"

#include <Xm/RowColumn.h>

namespace lorvo_test {

FakeWindowsState &fake_windows()
{
    // One state for the whole process: counters and lists carry over from test to test unless
    // reset.
    static FakeWindowsState state;
    return state;
}

} // namespace lorvo_test

using namespace lorvo_test;

namespace {

// Undoes as_window; a pointer to anything but a gui_window_fake would be misread.
gui_window_fake *fw(gui_window *w)
{
    return reinterpret_cast<gui_window_fake *>(w);
}
gui_menu_fake *fm(gui_menu *m)
{
    return reinterpret_cast<gui_menu_fake *>(m);
}

} // namespace

void gui_window_focus_callback(Widget, XtPointer, XtPointer)
{
    fake_windows().focus_callbacks++;
}

void gui_window_update_floaters()
{
    fake_windows().floater_updates++;
}

void gui_iconify_windows(int iconify)
{
    fake_windows().iconify_calls.push_back(iconify);
}

void gui_control_window_controls_sensitive(gui_window *window, int sensitive)
{
    fake_windows().sensitivity.emplace_back(window, sensitive);
}

void gui_window_dispose(gui_window *window)
{
    // Only noted: the fake is not freed and stays with the test that made it.
    fake_windows().disposed.push_back(window);
}

gui_window *gui_window_next(gui_window *window)
{
    // The last fake's null next comes back as a null gui_window, which ends a walk of the list.
    // The window passed in must not be null.
    return as_window(fw(window)->next);
}

Window gui_window_x_window(gui_window *window, GuiWindowPart part)
{
    // A part the test left unset gives None, the same answer as a part not listed here.
    switch (part) {
    case GuiWindowPart::Shell: return fw(window)->shell;
    case GuiWindowPart::Canvas: return fw(window)->canvas;
    case GuiWindowPart::Frame: return fw(window)->frame;
    case GuiWindowPart::Drawable: return fw(window)->drawable;
    default: return None;
    }
}

Widget gui_window_shell(gui_window *window)
{
    return fw(window)->shell_widget;
}

void gui_window_mark_modal(gui_window *window, bool modal)
{
    // Marks and unmarks go into one list in call order, so a test can check that they pair up.
    fake_windows().modal_marks.emplace_back(window, modal);
}

int gui_window_frame_offset(gui_window *)
{
    return 0;
}

Widget gui_menu_create_pane(gui_menu *menu)
{
    // Recorded before the widget is made, in the window state's own list. The creation itself
    // needs a live menu_shell.
    fake_windows().panes_created.push_back(menu);
    GuiGlobals &g = gui_globals;
    fm(menu)->pane_widget = XmCreatePulldownMenu(g.menu_shell->menu_bar, const_cast<char *>("pane"), nullptr, 0);
    return fm(menu)->pane_widget;
}

void gui_menu_set(gui_menu *menu, int attribute)
{
    fake_windows().menu_sets.emplace_back(menu, attribute);
}

void **gui_menu_pane_slot(gui_menu *menu)
{
    return &fm(menu)->pane;
}

const char *gui_menu_title(gui_menu *menu)
{
    // Points into the fake's own string, so it holds only while the fake lives and its title is
    // unchanged.
    return fm(menu)->title.c_str();
}

void gui_menu_clear_flag(gui_menu *menu)
{
    // The flag starts at 1, so a 0 shows that this ran.
    fm(menu)->flag = 0;
}

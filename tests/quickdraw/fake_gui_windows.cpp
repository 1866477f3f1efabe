/* The GUI layer's window, menu, cursor and scrap calls that the X
 * application reaches while it starts, not built yet: stand-ins that do
 * nothing and answer zero, linked in place of their stops so that the
 * application can start for the device tests. */
#include "toolbox/gui/xapp.h"
#include "toolbox/gui/xmac.h"

void gui_control_window_controls_sensitive(gui_window *, int)
{
}

Cursor gui_cursor_x_cursor(gui_cursor *)
{
    return {};
}

void gui_iconify_windows(int)
{
}

void gui_menu_clear_flag(gui_menu *)
{
}

Widget gui_menu_create_pane(gui_menu *)
{
    return {};
}

void **gui_menu_pane_slot(gui_menu *)
{
    return {};
}

void gui_menu_set(gui_menu *, int)
{
}

const char *gui_menu_title(gui_menu *)
{
    return {};
}

void gui_scrap_awake()
{
}

char *gui_scrap_synchronous_get(Atom, Time, int)
{
    return {};
}

void gui_window_focus_callback(Widget, XtPointer, XtPointer)
{
}

int gui_window_frame_offset(gui_window *)
{
    return {};
}

void gui_window_mark_modal(gui_window *, bool)
{
}

gui_window *gui_window_next(gui_window *)
{
    return {};
}

Widget gui_window_shell(gui_window *)
{
    return {};
}

void gui_window_update_floaters()
{
}

Window gui_window_x_window(gui_window *, GuiWindowPart)
{
    return {};
}

/* The answers of the Window, Control, Menu and Dialog Managers and of
 * TextEdit to what the layers below tell them and ask of them: the GUI
 * layer's hooks (toolbox/gui/gui_hooks.h) and QuickDraw's
 * (toolbox/quickdraw/qd_hooks.h), installed before main in every program
 * that links these managers: the build makes every such program take this
 * object (lg_ui_hooks_installed), so the layers below reach them from their
 * first call on. */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/quickdraw/qd_hooks.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/text.h"
#include "toolbox/ui/window.h"

namespace {

void install_gui_hooks()
{
    lg_gui_hook_table &h = lg_gui_hooks;
    h.window_mouse = lg_window_mouse;
    h.window_calcvisrgn = lg_window_gui_calcvisrgn;
    h.window_update_drawable = lg_window_update_drawable;
    h.window_new_focus = lg_window_gui_new_focus;
    h.window_dismiss = lg_window_gui_dismiss;
    h.window_new_rect = lg_window_gui_new_rect;
    h.window_update = lg_window_gui_update;
    h.window_iconified_state = lg_window_gui_iconified_state;
    h.window_dragndrop = lg_window_dragndrop_handler;
    h.window_under_mouse = lg_window_mouse_get;
    h.front_window = lg_window_frontwindow;
    h.window_variant = lg_window_getwvariant;
    h.change_active = lg_window_change_active;
    h.check_update = lg_window_checkupdate;
    h.tracker_flush = lg_darudivo_tracker_flush;
    h.control_destroyed = lg_control_gui_control_destroyed;
    h.take_down_primary_selection = lg_text_take_down_primary_selection;
    h.menu_post_quit = lg_menu_post_quit;
    h.menu_change_menu = lg_menu_change_menu;
    h.menu_generate = lg_menu_generate;
    h.draw_menu_bar = lg_menu_drawmenubar;
    h.menu_record_choice = lg_menu_record_choice;
    h.menu_record_menu = lg_menu_record_menu;
}

void install_qd_hooks()
{
    lg_qd_hook_table &h = lg_qd_hooks;
    h.set_screen_scale = lg_window_set_scale;
    h.global_rect_to_window = lg_window_global_rect_to_window;
    h.drawable_for_window = lg_window_drawable_for_window;
    h.global_rect_to_drawable = lg_window_global_rect_to_drawable;
    h.local_to_device = lg_window_local_to_device;
    h.rrect_default_button = lg_window_rrect_default_button;
    h.port_ctab = lg_window_port_ctab;
    h.using_native_alerts = lg_darudivo_using_native_alerts;
}

} // namespace

extern const bool lg_ui_hooks_installed;
const bool lg_ui_hooks_installed = (install_gui_hooks(), install_qd_hooks(), true);

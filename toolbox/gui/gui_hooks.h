/* What the GUI layer tells the managers above it, and asks of them: the
 * Window Manager hears of its windows' pointer, focus, exposures, moves
 * and closes, the Menu Manager of its panes opening and its choices, the
 * Control Manager of a control gone, TextEdit of the selection lost. The
 * GUI layer never calls them by name: each slot is filled by its manager
 * when that manager is linked into a program (toolbox/ui), and an empty
 * slot does what a program without that manager needs, as each slot says.
 *
 * Plain C++ types only, so that the X-including files read it too
 * (Boolean is unsigned char, SInt16 std::int16_t, Handle char **,
 * WindowPtr GrafPort *). */
#ifndef LORVO_GUI_GUI_HOOKS_H
#define LORVO_GUI_GUI_HOOKS_H

#include <cstdint>

struct AuxWinRec;
struct EventRecord;
struct GrafPort;
struct Point;
struct gui_control;
struct gui_menu;
struct gui_window;

struct lg_gui_hook_table {
    /* ---- The Window Manager. Empty: the GUI's windows belong to no Mac
     * window, so there is no one to tell. */
    /* A button or motion over a GUI window (or a control of it, native
     * being the control). */
    void (*window_mouse)(void *gui_window, std::uint32_t flags, std::int16_t h, std::int16_t v, std::intptr_t native);
    /* The visible regions to be made again (nil: every window's). */
    void (*window_calcvisrgn)(gui_window *window);
    /* The window's drawable changed under its port. */
    void (*window_update_drawable)(gui_window *window);
    /* The keyboard focus went to the window (nil: to none of ours). */
    void (*window_new_focus)(gui_window *window);
    /* The window manager asked the window to close. */
    void (*window_dismiss)(gui_window *window);
    /* The window's place or size changed. */
    void (*window_new_rect)(gui_window *window);
    /* A part of the window was exposed. */
    void (*window_update)(gui_window *window, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
    /* The window was iconified (1) or brought back (0). */
    void (*window_iconified_state)(gui_window *window, int iconified);
    /* Files dragged over or dropped on a window (see lg_window_dragndrop_handler). */
    void (*window_dragndrop)(std::int32_t message, AuxWinRec **aux, std::intptr_t a, std::intptr_t b);
    /* The Mac window under the pointer, the pointer's global place into
     * point. Empty: no window, and the pointer's screen place as it is. */
    GrafPort *(*window_under_mouse)(Point *point);
    /* The front window. Empty: none. */
    GrafPort *(*front_window)();
    /* A window's variant. Empty: 0. */
    std::int16_t (*window_variant)(GrafPort *window);
    /* Deactivates one window and activates another (either nil). */
    void (*change_active)(GrafPort *deactivate, GrafPort *activate);
    /* Makes the next update event into record: non-zero when there was
     * one. Empty: 0, no window to update. */
    unsigned char (*check_update)(EventRecord *record);
    /* A tracked mouse-down's button came up: its pointer-motion tracker
     * (see lg_darudivo_tracker_flush) is put away. Empty: none to put away. */
    void (*tracker_flush)(std::uintptr_t id);

    /* ---- The Control Manager. Empty: no Mac control to forget. */
    void (*control_destroyed)(gui_control *control);

    /* ---- TextEdit: another program took the primary selection. Empty:
     * no text held it. */
    void (*take_down_primary_selection)();

    /* ---- The Menu Manager. Empty: no menus of the Mac side. */
    /* The window manager's Quit. Empty: nothing posted. */
    void (*menu_post_quit)();
    /* A pane about to open: its menu (answers the menu's handle, nil when
     * none), and its items made when they were cleared. */
    char **(*menu_change_menu)(gui_menu *menu);
    void (*menu_generate)(gui_menu *menu);
    /* The menu bar drawn again. */
    void (*draw_menu_bar)();
    /* A choice made in a pane, and the menu it was made in. */
    void (*menu_record_choice)(std::int32_t choice);
    void (*menu_record_menu)(std::intptr_t gui_menu);
};

/* Filled by the managers above at their initialisation; every slot
 * starts as its empty answer, never nil. */
extern lg_gui_hook_table lg_gui_hooks;

#endif

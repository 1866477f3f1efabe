/* The records of the GUI windows and controls, shared by window.cpp and
 * controls.cpp. Only toolbox/gui includes it. */
#ifndef LORVO_GUI_WINDOW_X_H
#define LORVO_GUI_WINDOW_X_H

#include "toolbox/gui/xapp.h"

#include <cstdint>

struct gui_control;

/* The side record of a window: what attribute 17 asked of its own menu
 * bar (kBar*), that bar (made when the window first needs it, menubar.cpp)
 * and the form "windowManager". */
enum : std::uintptr_t { kBarWhenTitled = 0, kBarHidden = 1, kBarShown = 2 };
struct GuiWindowBar {
    std::uintptr_t hidden;
    Widget menu_bar;
    void *reserved2;
    Widget form;
};

/* State flags. */
enum : std::uint32_t {
    kGuiWinShownMask = 3u << 30,
    kGuiWinShown = 1u << 30,
    kGuiWinIconified = 3u << 30,
    kGuiWinHasControls = 1u << 29,
    kGuiWinMaxGiven = 1u << 28,
    kGuiWinMinGiven = 1u << 27,
    kGuiWinFullScreen = 1u << 26,
    kGuiWinFloatShift = 24,
    kGuiWinTransient = 1u << 20,
    kGuiWinBackground = 1u << 19,
    kGuiWinHeld = 1u << 18,
    /* Popped up under the floaters: its first exposure stands for the
     * whole canvas (pop_up_under in window.cpp). */
    kGuiWinExposeWhole = 1u << 17,
    /* Placed clear of the menu bar at its first showing. */
    kGuiWinPlaced = 1u << 16,
};

/* Kind flags. */
enum : std::uint32_t {
    kGuiKindTitle = 16,
    kGuiKindGrow = 32,
    kGuiKindClose = 64,
    kGuiKindZoom = 0x100,
    kGuiKindDocument = 0x8000,
};

struct GuiControlNode {
    GuiControlNode *next;
    gui_control *control;
};

struct gui_window {
    gui_window *next;
    gui_window *prev;
    GuiControlNode *controls;
    Widget shell;
    Widget canvas;
    Window drawable;
    std::uintptr_t mac_window;
    std::uint32_t kind_flags;
    GuiWindowBar *bar;
    std::int16_t position[2]; /* h, v */
    std::int16_t size[2];     /* width, height */
    std::int16_t menubar_height;
    std::int32_t max_size[2];
    std::int32_t min_size[2];
    std::int32_t frame_offset[2]; /* h, v */
    Window frame;
    std::int32_t frame_geometry[4];
    std::int32_t content_offset[2]; /* vertical, horizontal */
    std::uint32_t state;
    Pixmap icon;        /* the desktop icon of attribute 22 */
    Window icon_window; /* the shell's icon window that shows it */
};

struct gui_control {
    gui_control *next;
    Widget widget;
    gui_window *window;
    std::int16_t default_size[2];
    std::int32_t kind;
    std::uint8_t enabled;
    std::int16_t size[2]; /* width, height */
    std::int16_t position[2]; /* h, v */
    std::uintptr_t mac_control;
    std::uint32_t spare;
};

/* Whether the window is in the window list. */
bool gui_window_known(gui_window *window);
inline unsigned gui_window_floating(const gui_window *w)
{
    return (w->state >> kGuiWinFloatShift) & 3;
}
inline bool gui_window_shown(const gui_window *w)
{
    return (w->state & kGuiWinShownMask) == kGuiWinShown;
}

#endif

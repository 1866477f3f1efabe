/* Window Manager internals that the Event Manager calls. */
#ifndef LORVO_UI_WINDOW_H
#define LORVO_UI_WINDOW_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>

/* Start-up: the window list, the Window Manager's ports and the desktop
 * region; brings the Menu and Dialog Managers up. */
void lg_window_initwindows();
/* Fills the record with the next update event (code 6, message the
 * window) and answers non-zero when a window needs updating. */
Boolean lg_window_checkupdate(EventRecord *record);
/* Reads the pointer into point (global coordinates) and answers the window
 * under it, or nil. */
WindowPtr lg_window_mouse_get(Point *point);
/* Records CurDeactive and CurActivate and highlights the two windows;
 * either may be nil. */
void lg_window_change_active(WindowPtr deactivate, WindowPtr activate);
WindowPtr lg_window_frontwindow();
SInt16 lg_window_getwvariant(WindowPtr window);
/* A GUI button event for the Mac side: flags holds the button state << 16
 * | the X button (bit 16 set: a release), h and v the global point, extra
 * the native control or child involved (0 none). Posts the click through
 * the mouse driver. */
void lg_window_mouse(void *gui_window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra);
/* The colour table of the window whose port this is (its auxiliary
 * window record), or nil when it has none. */
CTabHandle lg_window_port_ctab(GrafPtr port);
/* Marks a window as floating (kept above the others by the GUI layer) or
 * not. */
void lg_darudivo_floating_window(WindowPtr window, Boolean on);
/* Removes a tracker from the pointer-motion tracker queue. */
void lg_darudivo_tracker_flush(std::uintptr_t id);

/* ---- Calls of the GUI layer's event loop --------------------------------- */

struct gui_window; /* the GUI layer's record of a Mac window */
/* The GUI window that shows a Mac window (nil for none). */
gui_window *lg_window_gui_window(WindowPtr window);

/* A pointer event of the tracker: position relative to the press,
 * pen pressure, event time. */
struct LgTrackerEvent {
    SInt16 h, v;
    SInt32 pressure;
    UInt32 time;
};

/* Feeds pointer motion to the window's active tracker. */
void lg_window_tracker_postevent(gui_window *window, SInt32 button, const LgTrackerEvent *event);
/* Recomputes the visible regions after a restacking (window or nil). */
void lg_window_gui_calcvisrgn(gui_window *window);
/* The GUI focus moved to the window (nil: to none of them). */
void lg_window_gui_new_focus(gui_window *window);
/* The window manager asks to close the window (WM_DELETE_WINDOW). */
void lg_window_gui_dismiss(gui_window *window);
/* The window's position or size changed. */
void lg_window_gui_new_rect(gui_window *window);
/* A part of the window was exposed: its rectangle in the window. */
void lg_window_gui_update(gui_window *window, SInt16 x, SInt16 y, SInt16 width, SInt16 height);
/* The window was iconified (1) or shown again (0). */
void lg_window_gui_iconified_state(gui_window *window, int iconified);

#endif

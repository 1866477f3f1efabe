/* Window Manager internals that the Event Manager calls. */
#ifndef LORVO_UI_WINDOW_H
#define LORVO_UI_WINDOW_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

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
/* The colour table of the window whose port this is (its auxiliary
 * window record), or nil when it has none. */
CTabHandle lg_window_port_ctab(GrafPtr port);
/* Removes a tracker from the pointer-motion tracker queue. */
void lg_darudivo_tracker_flush(std::uintptr_t id);

#endif

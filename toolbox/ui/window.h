/* The Window Manager: the Toolbox calls (the handlers of the trap rows), the
 * internal calls of the other managers, the callbacks of the GUI layer and
 * the extension calls for applications. */
#ifndef LORVO_UI_WINDOW_H
#define LORVO_UI_WINDOW_H

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Palettes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <cstdint>

/* ---- Toolbox calls ------------------------------------------------------- */

void lg_window_initwindows();
WindowPtr lg_window_newwindow(void *storage, const Rect *boundsRect, ConstStr255Param title, Boolean visible,
                              SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon);
WindowPtr lg_window_newcwindow(void *storage, const Rect *boundsRect, ConstStr255Param title, Boolean visible,
                               SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon);
WindowPtr lg_window_getnewwindow(SInt16 windowID, void *storage, WindowPtr behind);
WindowPtr lg_window_getnewcwindow(SInt16 windowID, void *storage, WindowPtr behind);
void lg_window_closewindow(WindowPtr window);
void lg_window_disposewindow(WindowPtr window);
WindowPtr lg_window_frontwindow();
void lg_window_selectwindow(WindowPtr window);
void lg_window_bringtofront(WindowPtr window);
void lg_window_sendbehind(WindowPtr window, WindowPtr behind);
void lg_window_hilitewindow(WindowPtr window, Boolean on);
void lg_window_showwindow(WindowPtr window);
void lg_window_hidewindow(WindowPtr window);
void lg_window_showhide(WindowPtr window, Boolean show);
void lg_window_movewindow(WindowPtr window, SInt16 h, SInt16 v, Boolean front);
void lg_window_sizewindow(WindowPtr window, SInt16 width, SInt16 height, Boolean update);
void lg_window_zoomwindow(WindowPtr window, WindowPartCode part, Boolean front);
void lg_window_dragwindow(WindowPtr window, Point start, const Rect *bounds);
SInt32 lg_window_growwindow(WindowPtr window, Point start, const Rect *sizeRect);
SInt32 lg_window_draggrayrgn(RgnHandle rgn, Point start, const Rect *limitRect, const Rect *slopRect, SInt16 axis,
                             DragGrayRgnUPP actionProc);
SInt32 lg_window_pinrect(const Rect *r, Point pt);
WindowPartCode lg_window_findwindow(Point pt, WindowPtr *window);
Boolean lg_window_trackbox(WindowPtr window, Point pt, WindowPartCode part);
Boolean lg_window_trackgoaway(WindowPtr window, Point pt);
void lg_window_invalrect(const Rect *r);
void lg_window_invalrgn(RgnHandle rgn);
void lg_window_validrect(const Rect *r);
void lg_window_validrgn(RgnHandle rgn);
void lg_window_beginupdate(WindowPtr window);
void lg_window_endupdate(WindowPtr window);
/* Fills the record with the next update event (code 6, message the
 * window) and answers non-zero when a window needs updating. */
Boolean lg_window_checkupdate(EventRecord *record);
void lg_window_paintone(WindowPeek window, RgnHandle clobbered);
void lg_window_paintbehind(WindowPeek start, RgnHandle clobbered);
void lg_window_calcvis(WindowPeek window);
void lg_window_calcvisbehind(WindowPeek start, RgnHandle clobbered);
void lg_window_clipabove(WindowPeek window);
void lg_window_saveold(WindowPeek window);
void lg_window_drawnew(WindowPeek window, Boolean update);
void lg_window_drawgrowicon(WindowPtr window);
void lg_window_setwtitle(WindowPtr window, ConstStr255Param title);
void lg_window_getwtitle(WindowPtr window, StringPtr title);
void lg_window_setwrefcon(WindowPtr window, SRefCon refCon);
SRefCon lg_window_getwrefcon(WindowPtr window);
void lg_window_setwindowpic(WindowPtr window, PicHandle pic);
PicHandle lg_window_getwindowpic(WindowPtr window);
SInt16 lg_window_getwvariant(WindowPtr window);
Boolean lg_window_getauxwin(WindowPtr window, AuxWinHandle *awHndl);
void lg_window_setwincolor(WindowPtr window, WCTabHandle newColorTable);
void lg_window_getwmgrport(GrafPtr *port);
void lg_window_getcwmgrport(CGrafPtr *port);

/* ---- The Palette Manager calls the Window Manager makes ------------------- */

void lg_palette_initpalettes();
PaletteHandle lg_palette_getnewpalette(SInt16 paletteID);
void lg_palette_activatepalette(WindowPtr window);
void lg_palette_nsetpalette(WindowPtr window, PaletteHandle palette, SInt16 updates);
/* Forgets the palette of a window that goes away. */
void lg_palette_forget_window(WindowPtr window);

/* ---- Globals ------------------------------------------------------------- */

/* The colour window-manager port (WMgrPort is a low-memory global). */
extern CGrafPtr WMgrCPort;
extern UniversalProcPtr CurDragAction;

/* ---- Calls of the other managers ------------------------------------------ */

/* Reads the pointer into point (global coordinates) and answers the window
 * under it, or nil. */
WindowPtr lg_window_mouse_get(Point *point);
/* Records CurDeactive and CurActivate and highlights the two windows;
 * either may be nil. */
void lg_window_change_active(WindowPtr deactivate, WindowPtr activate);
/* The colour table of the window whose port this is (its auxiliary
 * window record), or nil when it has none. */
CTabHandle lg_window_port_ctab(GrafPtr port);
/* The background colour of the GUI window of a port that is a window;
 * false for any other port. */
Boolean lg_window_port_gui_background(GrafPtr port, RGBColor *rgb);
/* The auxiliary record of a window, nil for none (nil window: nil). */
AuxWinHandle lg_window_aux(WindowPtr window);
/* The GUI window of a Mac window (nil for none). */
struct gui_window;
gui_window *lg_window_gui_window(WindowPtr window);
/* The X drawable of a window, or nil. */
lg_shape_drawable *lg_window_drawable_for_window(WindowPtr window);
/* The window's display scale (72 = 1:1; 72 without a record). */
SInt16 lg_window_get_scale(WindowPtr window);
void lg_window_set_scale(WindowPtr window, SInt16 scale);
/* Hands a drawing scale for the screen to the window of the current port
 * (QuickDraw's scale for a port on the screen). */
void lg_window_set_scale(double scale);
/* The window whose area holds the global rectangle, or nil. */
GrafPtr lg_window_global_rect_to_window(const Rect *r);
/* The X drawable of the window whose area holds the global rectangle, or
 * nil. */
lg_shape_drawable *lg_window_global_rect_to_drawable(const Rect *r);
/* The default-button rule of a round rectangle r (local to port) drawn in a
 * window: true when it surrounds the first visible push button inside it
 * that the GUI shows as a widget (the widget draws its own border); in a
 * dialog drawn with a pen pattern that is not white it also makes that
 * button the default item. */
Boolean lg_window_rrect_default_button(GrafPtr port, const Rect *r);
/* The window's own transform, in place: a local rectangle {x, y, width,
 * height} to device coordinates (answering the scale), and a device
 * rectangle back to local coordinates (offset: the local origin). */
SInt16 lg_window_local_to_device(WindowPtr window, Point offset, lg_qd_device_rect *r);
void lg_window_device_to_local(WindowPtr window, Point offset, Rect *r);
/* Device point to global point and back with the window's transform (nil:
 * the no-window transform). */
Point lg_window_device_to_global(WindowPtr window, SInt16 x, SInt16 y);
void lg_window_global_to_device(WindowPtr window, Point global, SInt16 *x, SInt16 *y);
/* A point on the screen (the X root window, as the GUI reports the pointer
 * and buttons) to global coordinates through the window's transform (nil:
 * the no-window transform). */
Point lg_window_screen_to_global(WindowPtr window, SInt16 x, SInt16 y);
/* The geometry push from the Mac window to its GUI window: 1 position, 2
 * size. */
void lg_window_push_geometry(WindowPtr window, UInt16 flags);
/* Pops a GUI menu up at a global point. */
struct gui_menu;
void lg_window_menu_show(gui_menu *menu, Point where);
/* Progress of building the font list. */
void lg_window_update_font_alert(SInt32 done, SInt32 total);

/* ---- Calls of the GUI layer's event loop --------------------------------- */

/* A GUI button event for the Mac side: flags holds the button state << 16
 * | the X button (bit 16 set: a release), h and v the device point, extra
 * the native control or child involved (0 none). Posts the click through
 * the mouse driver. */
void lg_window_mouse(void *gui_window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra);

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
/* The zoom request of the window manager; 1 when a zoom click was made. */
int lg_window_gui_zoom(gui_window *window);
/* The GUI window has a new X window. */
void lg_window_update_drawable(gui_window *window);
/* A drop on a window: handed to the Drag Manager (a: the paths, b: their
 * count). */
void lg_window_dragndrop_handler(SInt32 message, AuxWinHandle aux, std::intptr_t a, std::intptr_t b);

/* The same callbacks with the results the binding answers. */
int lg_window_focus_step(gui_window *window);
int lg_window_dismiss_step(gui_window *window);

/* ---- Pointer-motion trackers --------------------------------------------- */

/* One sample: kind (0 start, 2 end of a track), x, y, two free words, the
 * track id in the fifth. */
struct LgTrackerSample {
    std::intptr_t word[6];
};
Boolean lg_darudivo_tracker_get_motion(LgTrackerSample **samples, SInt32 *count);
void lg_darudivo_tracker_initialize(std::uintptr_t id);
/* Removes a tracker from the pointer-motion tracker queue (0: all). */
void lg_darudivo_tracker_flush(std::uintptr_t id);
/* Feeds one pointer-motion sample of the window to the tracker queue; word
 * goes into the high half of the mouse-down's message when a track starts. */
void lg_window_tracker_postevent(gui_window *window, std::uintptr_t word, const LgTrackerSample *sample);

/* ---- Extension calls for applications ------------------------------------ */

/* The one-shot options for the next window. */
struct LgNextWindowOptions {
    UInt32 flags; /* kLgNextKind ... */
    UInt32 kindFlags;
    UInt8 transient;
    UInt8 backgroundFromGui;
    UInt8 floating;
    UInt8 appSetting;
    UInt8 iconify;
    const char *title;
};
enum : UInt32 {
    kLgNextKind = 1,
    kLgNextTransient = 2,
    kLgNextBackground = 4,
    kLgNextFloating = 8,
    kLgNextTitle = 16,
    kLgNextAppSetting = 32,
    kLgNextIconify = 64,
};
void lg_darudivo_next_window(const LgNextWindowOptions *options);
/* The pending options (the title a copy the record owns), or nil. */
const LgNextWindowOptions *lg_window_next_window_block();
void lg_darudivo_register_window(SInt16 procID, Boolean variantOnly, UInt32 flags);
std::intptr_t lg_darudivo_window_widget(WindowPtr window);
void lg_darudivo_floating_window(WindowPtr window, Boolean on);
/* A window the application runs as a dialog of its own: the GUI keeps it
 * above the floaters, as it keeps the Dialog Manager's dialogs, while the
 * Window Manager goes on treating it as the document window it is. */
void lg_darudivo_dialog_window(WindowPtr window, Boolean on);
WindowPtr lg_darudivo_front_non_floating_window();
void lg_darudivo_affect_menubar_in_window(WindowPtr window);
void lg_darudivo_iconify_window(WindowPtr window, Boolean on);
Boolean lg_darudivo_window_iconified(WindowPtr window);
void lg_window_drag_support(WindowPtr window, Boolean on);
void lg_darudivo_warp_pointer(SInt16 h, SInt16 v);
void lg_darudivo_floating_bar_origin(SInt16 *h, SInt16 *v);
/* Makes the window the size of the screen (on) or gives it back its own
 * place and size (off), and answers that rectangle in global coordinates:
 * the screen less the window manager's frame above the content, and less
 * the menu bar when flag is set and the window has a bar of its own; flag
 * also shows or hides that bar. A window without a frame loses its
 * decorations when bare, else takes back its kind's. */
void lg_darudivo_full_screen_size_window(WindowPtr window, Boolean on, Boolean bare, Boolean flag, Rect *rect);
/* Gives the window the desktop icon of the 'ICN#' resource id, read from
 * the resource file named (nil, or one that cannot be opened: the
 * application's resources); a missing resource or another type changes
 * nothing (a warning). */
void lg_darudivo_set_finder_icon(WindowPtr window, const FSSpec *file, OSType type, SInt16 id);
void lg_darudivo_frame_gui_color(const Rect *r, Boolean raised);
void lg_darudivo_line_gui_color(Point from, Point to, Boolean light);

#endif

/* What QuickDraw asks of the managers above it: the Window Manager knows
 * which window a port or a place of the screen belongs to, the window's
 * drawable, transform and colour table, and the Dialog Manager whether
 * alerts are the GUI's own. QuickDraw never calls them by name: each slot
 * is filled by its manager when that manager is linked into a program
 * (toolbox/ui), and an empty slot answers as a screen without windows or
 * dialogs would, as each slot says. */
#ifndef LORVO_QUICKDRAW_QD_HOOKS_H
#define LORVO_QUICKDRAW_QD_HOOKS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct lg_qd_device_rect;
struct lg_shape_drawable;

struct lg_qd_hook_table {
    /* ---- The Window Manager. */
    /* A drawing scale for the screen handed to the front window. Empty:
     * no window to scale. */
    void (*set_screen_scale)(double scale);
    /* The window whose area holds the global rectangle. Empty: nil. */
    GrafPtr (*global_rect_to_window)(const Rect *r);
    /* The X drawable of a window (or of the port of one). Empty: nil. */
    lg_shape_drawable *(*drawable_for_window)(GrafPtr window);
    /* The X drawable of the window whose area holds the global rectangle.
     * Empty: nil. */
    lg_shape_drawable *(*global_rect_to_drawable)(const Rect *r);
    /* A rectangle {x, y, width, height} local to the window (offset: the
     * port's bounds' top-left) made device coordinates in place, the
     * window's origin and scale applied; answers the scale (72 = 1:1).
     * Empty: the rectangle as it is, 72. */
    SInt16 (*local_to_device)(GrafPtr window, Point offset, lg_qd_device_rect *r);
    /* The default-button rule of a round rectangle (see
     * lg_window_rrect_default_button). Empty: false, QuickDraw draws it. */
    Boolean (*rrect_default_button)(GrafPtr port, const Rect *r);
    /* The colour table of the window whose port this is. Empty: nil. */
    CTabHandle (*port_ctab)(GrafPtr port);

    /* ---- The Dialog Manager: whether alerts are the GUI's native ones
     * (and their shortcuts into shortcuts). Empty: false. */
    Boolean (*using_native_alerts)(Boolean *shortcuts);
};

/* Filled by the managers above at their initialisation; every slot
 * starts as its empty answer, never nil. */
extern lg_qd_hook_table lg_qd_hooks;

#endif

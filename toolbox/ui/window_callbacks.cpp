/* The GUI layer's callbacks on a GUI window: what the user does to a window
 * through the X window manager comes back as Mac state or as a synthesized
 * click carrying a FindWindow part code, which the application's ordinary
 * event loop then handles. A GUI window without an auxiliary record is
 * ignored. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/ui/drag.h"

#include <mac/Windows.h>

using namespace lg_wm;

namespace {

bool meets_device(const Rect &r)
{
    const Rect d = device_rect();
    Rect s;
    return lg_qd_sectrect(&r, &d, &s);
}

} // namespace

int lg_window_focus_step(gui_window *gw)
{
    if (MBState == 0)
        return 0;
    if (!gw) {
        if (auto *menu_window = reinterpret_cast<gui_window *>(gui_app_get(kGaMenuBarWindow))) {
            if (menu_window != reinterpret_cast<gui_window *>(-1))
                change_active(window_of(menu_window), nullptr);
        }
        lg_adb_mouse_click(nullptr, inSysWindow, nullptr, 0);
        return 0;
    }
    WindowPtr w = window_of(gw);
    if (!w || !peek(w)->visible)
        return 0;
    AuxWinHandle a = aux(w);
    if (!gui_app_get(kGaModalWindow) && !((**a).awKindFlags & kKindActivates))
        return 0;
    /* The GUI rectangle is on the screen: converted through the window's
     * own transform its corner would count the window's origin twice, and
     * the click would land far outside every window. */
    const Point where = lg_window_device_to_global(nullptr, (**a).awGuiRect.left, (**a).awGuiRect.top);
    lg_event_flush_synthesized(w, inDrag);
    lg_adb_mouse_click(w, inDrag, &where, 0);
    return 1;
}

void lg_window_gui_new_focus(gui_window *gw)
{
    lg_window_focus_step(gw);
}

int lg_window_dismiss_step(gui_window *gw)
{
    if (!lg_window_focus_step(gw))
        return 0;
    WindowPtr w = window_of(gw);
    if (!((**aux(w)).awKindFlags & kKindClose))
        return 0;
    lg_adb_mouse_click(w, inGoAway, nullptr, 0);
    return 1;
}

void lg_window_gui_dismiss(gui_window *gw)
{
    lg_window_dismiss_step(gw);
}

void lg_window_gui_new_rect(gui_window *gw)
{
    WindowPtr w = window_of(gw);
    if (!w)
        return;
    AuxWinHandle a = aux(w);
    const auto *pos = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwPosition));
    const SInt16 x = pos ? pos[0] : 0, y = pos ? pos[1] : 0;
    const auto *size = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwSize));
    const SInt16 width = size ? size[0] : 0, height = size ? size[1] : 0;
    lg_ps_rect ps{x, y, width, height};
    Rect now;
    lg_qd_ps_to_mac_rect(&ps, &now);
    const Rect was = (**a).awGuiRect;
    if (now.top == was.top && now.left == was.left && now.bottom == was.bottom && now.right == was.right)
        return;
    (**a).awGuiRect = now;
    if (!meets_device(now))
        return;
    const UInt32 kind = (**a).awKindFlags;
    if (!(kind & kKindActivates) && !gui_app_get(kGaModalWindow)) {
        /* No click comes for a window that does not activate (a floating
         * palette): it follows at once, or its global rectangle stays where
         * it was asked to be while the window manager's frame put it
         * elsewhere, and every mouse point in it is off by the frame. */
        if (peek(w)->visible && (now.top != was.top || now.left != was.left)) {
            const Point where = lg_window_device_to_global(nullptr, now.left, now.top);
            MoveWindow(w, where.h, where.v, false);
        }
        return;
    }
    if (!lg_window_focus_step(gw))
        return;
    if (((kind & kKindActivates) || gui_app_get(kGaModalWindow)) && (now.top != was.top || now.left != was.left)) {
        (**a).awPending |= kLgAwMovePending;
        lg_event_flush_synthesized(w, inDrag);
        const Point where = lg_window_device_to_global(nullptr, now.left, now.top);
        lg_adb_mouse_click(w, inDrag, &where, 0);
    }
    if ((kind & kKindGrow) &&
        (now.right - now.left != was.right - was.left || now.bottom - now.top != was.bottom - was.top)) {
        (**a).awPending |= kLgAwSizePending;
        lg_event_flush_synthesized(w, inGrow);
        const Point where = lg_window_device_to_global(nullptr, now.right, now.bottom);
        lg_adb_mouse_click(w, inGrow, &where, 0);
    }
}

int lg_window_gui_zoom(gui_window *gw)
{
    if (!lg_window_focus_step(gw))
        return 0;
    WindowPtr w = window_of(gw);
    WindowPeek p = peek(w);
    if (!((**aux(w)).awKindFlags & kKindZoom) || !p->dataHandle || !*p->dataHandle)
        return 0;
    const Rect c = (**p->contRgn).rgnBBox;
    const Rect s = reinterpret_cast<WStateData *>(*p->dataHandle)->stdState;
    const bool at_std = c.top == s.top && c.left == s.left && c.bottom == s.bottom && c.right == s.right;
    lg_adb_mouse_click(w, at_std ? inZoomIn : inZoomOut, nullptr, 0);
    return 1;
}

void lg_window_gui_update(gui_window *gw, SInt16 x, SInt16 y, SInt16 width, SInt16 height)
{
    WindowPtr w = window_of(gw);
    if (!w || !peek(w)->visible)
        return;
    const Point tl = lg_window_device_to_global(w, x, y);
    const Point br = lg_window_device_to_global(w, static_cast<SInt16>(x + width), static_cast<SInt16>(y + height));
    RgnHandle rgn = lg_qd_newrgn();
    if (!rgn)
        return;
    const Rect r{tl.v, tl.h, br.v, br.h};
    lg_qd_rectrgn(rgn, &r);
    PaintOne(peek(w), rgn);
    PaintBehind(peek(w)->nextWindow, rgn);
    lg_qd_disposergn(rgn);
    gui_unblock();
}

void lg_window_mouse(void *gui_window_ptr, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra)
{
    auto *gw = static_cast<gui_window *>(gui_window_ptr);
    WindowPtr w = window_of(gw);
    const Point where = lg_window_screen_to_global(w, h, v);
    const UInt8 state = (flags & 0x10000) ? 0x80 : 0;
    if (state == MBState) {
        lg_adb_mouse_click(w, inContent, &where, static_cast<std::uintptr_t>(extra));
    } else {
        lg_adb_mousedriver(state ? 1 : 0);
        lg_event_set_window(w, inContent, &where, static_cast<std::uintptr_t>(extra));
    }
    if (MBState)
        lg_event_set_mouse_button_number(0);
}

void lg_window_gui_iconified_state(gui_window *gw, int iconified)
{
    WindowPtr w = window_of(gw);
    if (!w)
        return;
    if (iconified)
        lg_qd_setemptyrgn(w->visRgn);
    recompute_vis(w);
}

void lg_window_gui_calcvisrgn(gui_window *gw)
{
    recompute_vis(window_of(gw));
}

void lg_window_update_drawable(gui_window *gw)
{
    WindowPtr w = window_of(gw);
    AuxWinHandle a = aux(w);
    if (a && (**a).awDrawable)
        lg_shape_update_drawable((**a).awDrawable, static_cast<std::uintptr_t>(gui_window_get(gw, kGwDrawable)));
}

void lg_window_dragndrop_handler(SInt32 message, AuxWinHandle a, std::intptr_t paths, std::intptr_t count)
{
    lg_drag_dragndrop_handler(static_cast<SInt16>(message), a && *a ? (**a).awOwner : nullptr,
                              reinterpret_cast<const char *const *>(paths), static_cast<SInt32>(count));
}

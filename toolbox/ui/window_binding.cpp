/* The seam between Mac windows and GUI windows: the coordinate transforms,
 * the push of Mac geometry to the GUI window, the window colour table with
 * the GUI's colours, the kind-flags table, the one-shot options for the
 * next window and the extension calls for applications. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstring>
#include <vector>

using namespace lg_wm;

namespace {

struct KindEntry {
    SInt16 procID;
    bool variantOnly;
    UInt32 flags;
};
/* Newest first. */
std::vector<KindEntry> kinds;

LgNextWindowOptions *next_options = nullptr;

SInt16 scale_of(AuxWinHandle a)
{
    return a && (**a).awScale > 0 ? (**a).awScale : 72;
}

} // namespace

/* ---- Transforms ---------------------------------------------------------------- */

Point lg_window_device_to_global(WindowPtr window, SInt16 x, SInt16 y)
{
    AuxWinHandle a = aux(window);
    if (!a)
        return Point{static_cast<SInt16>(y - lg_xform_mac_to_dev.y), static_cast<SInt16>(x - lg_xform_mac_to_dev.x)};
    const SInt32 s = scale_of(a);
    return Point{static_cast<SInt16>((**a).awOrigin.v + y * 72 / s), static_cast<SInt16>((**a).awOrigin.h + x * 72 / s)};
}

Point lg_window_screen_to_global(WindowPtr window, SInt16 x, SInt16 y)
{
    /* A window's transform starts at its own corner on the screen. */
    if (AuxWinHandle a = aux(window)) {
        x = static_cast<SInt16>(x - (**a).awGuiRect.left);
        y = static_cast<SInt16>(y - (**a).awGuiRect.top);
    }
    return lg_window_device_to_global(window, x, y);
}

void lg_window_global_to_device(WindowPtr window, Point global, SInt16 *x, SInt16 *y)
{
    AuxWinHandle a = aux(window);
    SInt32 dx, dy;
    if (!a) {
        dx = global.h + lg_xform_mac_to_dev.x;
        dy = global.v + lg_xform_mac_to_dev.y;
    } else {
        /* The inverse of the device-to-global transform: the origin comes
         * off before the scale applies. */
        const SInt32 s = scale_of(a);
        dx = (global.h - (**a).awOrigin.h) * s / 72;
        dy = (global.v - (**a).awOrigin.v) * s / 72;
    }
    if (x)
        *x = static_cast<SInt16>(dx);
    if (y)
        *y = static_cast<SInt16>(dy);
}

SInt16 lg_window_local_to_device(WindowPtr window, Point offset, lg_qd_device_rect *r)
{
    AuxWinHandle a = aux(window);
    const SInt32 s = scale_of(a);
    const SInt32 oh = a ? (**a).awOrigin.h : 0, ov = a ? (**a).awOrigin.v : 0;
    if (r) {
        r->x = static_cast<SInt16>((r->x - (oh + offset.h)) * s / 72);
        r->y = static_cast<SInt16>((r->y - (ov + offset.v)) * s / 72);
        r->width = static_cast<SInt16>(r->width * s / 72);
        r->height = static_cast<SInt16>(r->height * s / 72);
    }
    return static_cast<SInt16>(s);
}

void lg_window_device_to_local(WindowPtr window, Point offset, Rect *r)
{
    if (!r)
        return;
    const Point tl = lg_window_device_to_global(window, r->left, r->top);
    const Point br = lg_window_device_to_global(window, r->right, r->bottom);
    *r = Rect{tl.v, tl.h, br.v, br.h};
    lg_qd_offsetrect(r, offset.h, offset.v);
}

SInt16 lg_window_get_scale(WindowPtr window)
{
    return scale_of(aux(window));
}

void lg_window_set_scale(WindowPtr window, SInt16 scale)
{
    AuxWinHandle a = aux(window);
    if (a && scale > 0)
        (**a).awScale = scale;
}

lg_shape_drawable *lg_window_drawable_for_window(WindowPtr window)
{
    AuxWinHandle a = aux(window);
    if (!a)
        return nullptr;
    /* The drawable follows its canvas's X window from the GUI layer, which
     * tells the Window Manager when the canvas first gets one. */
    return (**a).awDrawable;
}

/* ---- The geometry push ------------------------------------------------------------- */

void lg_window_push_geometry(WindowPtr window, UInt16 flags)
{
    AuxWinHandle a = aux(window);
    if (!a)
        return;
    WindowPeek w = peek(window);
    gui_window *gw = (**a).awGuiWindow;
    const bool skip_redraw = flags == 1 && gui_window_get(gw, kGwMapped) != 0;
    if (!skip_redraw)
        lg_window_saveold(w);
    call_wdef(window, wCalcRgns, 0);
    const Rect g = global_port_rect(window);
    if (flags & 1) {
        (**a).awPending &= static_cast<UInt16>(~kLgAwMovePending);
        (**a).awOrigin = Point{g.top, g.left};
        SInt16 x = 0, y = 0;
        lg_window_global_to_device(nullptr, (**a).awOrigin, &x, &y);
        Rect &r = (**a).awGuiRect;
        const SInt16 width = static_cast<SInt16>(r.right - r.left), height = static_cast<SInt16>(r.bottom - r.top);
        r = Rect{y, x, static_cast<SInt16>(y + height), static_cast<SInt16>(x + width)};
        SInt16 p[2] = {x, y};
        gui_window_set(gw, kGwPosition, reinterpret_cast<std::intptr_t>(p));
    }
    if (flags & 2) {
        (**a).awPending &= static_cast<UInt16>(~kLgAwSizePending);
        const SInt32 s = scale_of(a);
        SInt16 size[2] = {static_cast<SInt16>((window->portRect.right - window->portRect.left) * s / 72),
                          static_cast<SInt16>((window->portRect.bottom - window->portRect.top) * s / 72)};
        Rect &r = (**a).awGuiRect;
        r.right = static_cast<SInt16>(r.left + size[0]);
        r.bottom = static_cast<SInt16>(r.top + size[1]);
        gui_window_set(gw, kGwSize, reinterpret_cast<std::intptr_t>(size));
    }
    if (!skip_redraw)
        lg_window_drawnew(w, false);
    recompute_vis(window);
}

/* ---- Colour tables -------------------------------------------------------------------- */

namespace lg_wm {

CTabHandle window_ctab_resource(SInt16 id)
{
    static CTabHandle standard = nullptr;
    if (id == 0 && standard)
        return standard;
    Handle raw = lg_resource_getresource(kWctb, id);
    if (!raw || !*raw)
        return nullptr;
    const Size size = lg_memory_inlinegethandlesize(raw);
    const auto *bytes = reinterpret_cast<const UInt8 *>(*raw);
    if (size < 8)
        return nullptr;
    const SInt16 count = static_cast<SInt16>(lg::be16(bytes + 6));
    if (count < 0 || size < 8 + (count + 1) * 8)
        return nullptr;
    Handle h = lg_memory_newhandleclear(static_cast<Size>(sizeof(ColorTable) + count * sizeof(ColorSpec)));
    if (!h)
        return nullptr;
    CTabPtr t = reinterpret_cast<CTabPtr>(*h);
    t->ctSeed = static_cast<SInt32>(lg::be32(bytes));
    t->ctFlags = static_cast<SInt16>(lg::be16(bytes + 4));
    t->ctSize = count;
    for (int i = 0; i <= count; ++i) {
        const UInt8 *e = bytes + 8 + i * 8;
        t->ctTable[i].value = static_cast<SInt16>(lg::be16(e));
        t->ctTable[i].rgb = RGBColor{lg::be16(e + 2), lg::be16(e + 4), lg::be16(e + 6)};
    }
    if (id == 0)
        standard = reinterpret_cast<CTabHandle>(h);
    return reinterpret_cast<CTabHandle>(h);
}

CTabHandle gui_ctab(WindowPtr w, CTabHandle source, bool background_from_gui)
{
    if (!source || !*source || (**source).ctSize < 0)
        return nullptr;
    const Size size = lg_memory_inlinegethandlesize(reinterpret_cast<Handle>(source));
    Size grown = size < static_cast<Size>(sizeof(ColorTable) + 5 * sizeof(ColorSpec))
                     ? static_cast<Size>(sizeof(ColorTable) + 8 * sizeof(ColorSpec))
                     : size + static_cast<Size>(3 * sizeof(ColorSpec));
    Handle h = lg_memory_newhandleclear(grown);
    if (!h)
        return nullptr;
    std::memcpy(*h, *source, static_cast<std::size_t>(size));
    CTabPtr t = reinterpret_cast<CTabPtr>(*h);
    if (t->ctSize < 7)
        t->ctSize = 7;
    gui_window *gw = gui(w);
    static constexpr unsigned attribute[3] = {kGwForeground, kGwTopShadow, kGwBottomShadow};
    for (int i = 0; i < 3; ++i) {
        const auto *f = reinterpret_cast<const float *>(gui_window_get(gw, attribute[i]));
        t->ctTable[5 + i].value = static_cast<SInt16>(5 + i);
        if (f)
            lg_qd_ps_to_mac_rgb(f, &t->ctTable[5 + i].rgb);
    }
    if (background_from_gui) {
        if (const auto *f = reinterpret_cast<const float *>(gui_window_get(gw, kGwBackground)))
            lg_qd_ps_to_mac_rgb(f, &t->ctTable[0].rgb);
        t->ctFlags = -1;
    }
    lg_memory_hnopurge(h);
    return reinterpret_cast<CTabHandle>(h);
}

/* ---- Kind flags ------------------------------------------------------------------------- */

UInt32 kind_flags_for(SInt16 *procID)
{
    for (const KindEntry &e : kinds) {
        if (e.procID == *procID) {
            if (e.variantOnly)
                *procID = static_cast<SInt16>(*procID & 15);
            return e.flags;
        }
    }
    const SInt16 variant = static_cast<SInt16>(*procID & 15);
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it)
        if (it->procID == variant)
            return it->flags;
    return 0;
}

void register_default_kinds()
{
    static constexpr KindEntry table[] = {
        {0, false, 0xE070}, {1, false, 0},      {2, false, 0},     {3, false, 0},     {4, false, 0x50},
        {5, false, 0x10},   {8, false, 0xE1F0}, {12, false, 0xE1D0}, {16, true, 0x50}, {13, false, 0x190},
    };
    for (const KindEntry &e : table)
        lg_darudivo_register_window(e.procID, e.variantOnly, e.flags);
}

/* ---- One-shot options ---------------------------------------------------------------------- */

LgNextWindowOptions *take_next_window()
{
    LgNextWindowOptions *o = next_options;
    next_options = nullptr;
    return o;
}

void free_next_window(LgNextWindowOptions *options)
{
    if (!options)
        return;
    std::free(const_cast<char *>(options->title));
    lg_memory_disposeptr(reinterpret_cast<Ptr>(options));
}

} // namespace lg_wm

void lg_darudivo_register_window(SInt16 procID, Boolean variantOnly, UInt32 flags)
{
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        if (it->procID == procID) {
            kinds.erase(it);
            break;
        }
    }
    kinds.insert(kinds.begin(), KindEntry{procID, variantOnly != 0, flags});
}

void lg_darudivo_next_window(const LgNextWindowOptions *options)
{
    if (!next_options) {
        next_options = reinterpret_cast<LgNextWindowOptions *>(lg_memory_newptrclear(sizeof(LgNextWindowOptions)));
        if (!next_options)
            return;
    }
    if (!options)
        return;
    LgNextWindowOptions &o = *next_options;
    const UInt32 f = options->flags;
    o.flags |= f;
    if (f & kLgNextKind)
        o.kindFlags = options->kindFlags;
    if (f & kLgNextTransient)
        o.transient = options->transient;
    if (f & kLgNextBackground)
        o.backgroundFromGui = options->backgroundFromGui;
    if (f & kLgNextFloating)
        o.floating = options->floating;
    if (f & kLgNextAppSetting)
        o.appSetting = options->appSetting;
    if (f & kLgNextIconify)
        o.iconify = options->iconify;
    if (f & kLgNextTitle) {
        /* The caller's string may not outlive this call: keep a copy. */
        std::free(const_cast<char *>(o.title));
        o.title = options->title ? strdup(options->title) : nullptr;
    }
}

const LgNextWindowOptions *lg_window_next_window_block()
{
    return next_options;
}

/* ---- Extension calls -------------------------------------------------------------------------- */

std::intptr_t lg_darudivo_window_widget(WindowPtr window)
{
    gui_window *gw = gui(window);
    return gw ? gui_window_get(gw, kGwWidget) : 0;
}

void lg_darudivo_floating_window(WindowPtr window, Boolean on)
{
    if (gui_window *gw = gui(window))
        gui_window_set(gw, kGwFloating, on ? 1 : 0);
}

/* The GUI's floating class 2: wanted on top with the floaters, but none of
 * them for the choice of the front document or for the focus. */
void lg_darudivo_dialog_window(WindowPtr window, Boolean on)
{
    if (gui_window *gw = gui(window))
        gui_window_set(gw, kGwFloating, on ? 2 : 0);
}

WindowPtr lg_darudivo_front_non_floating_window()
{
    for (WindowPeek p = peek(FrontWindow()); p; p = p->nextWindow) {
        gui_window *gw = gui(ptr(p));
        if (gw && gui_window_get(gw, kGwFloating) != 1)
            return ptr(p);
    }
    return nullptr;
}

void lg_darudivo_affect_menubar_in_window(WindowPtr window)
{
    if (!window) {
        gui_app_set(kGaMenuBarWindow, 0);
        return;
    }
    if (window == reinterpret_cast<WindowPtr>(-1)) {
        gui_app_set(kGaMenuBarWindow, -1);
        return;
    }
    AuxWinHandle a = aux(window);
    if (a && ((**a).awKindFlags & kKindMenuBar))
        gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>((**a).awGuiWindow));
}

void lg_darudivo_iconify_window(WindowPtr window, Boolean on)
{
    gui_window *gw = gui(window);
    if (!gw) {
        lg_warning("lg_darudivo_iconify_window: no auxiliary window record");
        return;
    }
    gui_window_set(gw, kGwIconify, 0, on);
}

Boolean lg_darudivo_window_iconified(WindowPtr window)
{
    gui_window *gw = gui(window);
    return gw && gui_window_get(gw, kGwIconify) != 0;
}

void lg_window_drag_support(WindowPtr window, Boolean on)
{
    gui_window *gw = gui(window);
    if (!gw) {
        lg_warning("lg_window_drag_support: no auxiliary window record");
        return;
    }
    gui_window_set(gw, kGwDragSupport, on ? 1 : 0);
}

void lg_darudivo_warp_pointer(SInt16 h, SInt16 v)
{
    SInt16 x = 0, y = 0;
    lg_window_global_to_device(nullptr, Point{v, h}, &x, &y);
    SInt16 p[2] = {x, y};
    gui_app_set(kGaPointer, reinterpret_cast<std::intptr_t>(p));
}

void lg_window_menu_show(gui_menu *menu, Point where)
{
    SInt16 x = 0, y = 0;
    lg_window_global_to_device(nullptr, where, &x, &y);
    gui_menu_set(menu, kGmPopUp, x, y);
}

void lg_darudivo_floating_bar_origin(SInt16 *h, SInt16 *v)
{
    const auto *p = reinterpret_cast<const SInt16 *>(gui_app_get(kGaFloatingBar));
    const Point g = lg_window_device_to_global(nullptr, p ? p[0] : 0, p ? p[1] : 0);
    if (h)
        *h = g.h;
    if (v)
        *v = g.v;
}

void lg_darudivo_line_gui_color(Point from, Point to, Boolean light)
{
    GrafPtr port = thePort;
    AuxWinHandle a = aux(port);
    if (!a || !(**a).awOwnCTable || !(**a).awCTable)
        return;
    CTabHandle t = (**a).awCTable;
    if ((**t).ctSize < 7)
        return;
    Point pen;
    lg_qd_getpen(&pen);
    RGBColor fore;
    lg_qd_getforecolor(&fore);
    const RGBColor c = (**t).ctTable[light ? 6 : 7].rgb;
    lg_qd_rgbforecolor(&c);
    lg_qd_moveto(from.h, from.v);
    lg_qd_lineto(to.h, to.v);
    lg_qd_rgbforecolor(&fore);
    lg_qd_moveto(pen.h, pen.v);
}

void lg_darudivo_frame_gui_color(const Rect *r, Boolean raised)
{
    if (!r)
        return;
    const SInt16 right = static_cast<SInt16>(r->right - 1), bottom = static_cast<SInt16>(r->bottom - 1);
    lg_darudivo_line_gui_color(Point{r->top, r->left}, Point{r->top, right}, raised);
    lg_darudivo_line_gui_color(Point{r->top, r->left}, Point{bottom, r->left}, raised);
    lg_darudivo_line_gui_color(Point{r->top, right}, Point{bottom, right}, !raised);
    lg_darudivo_line_gui_color(Point{bottom, r->left}, Point{bottom, right}, !raised);
}

/* ---- Services ------------------------------------------------------------------------------------ */

namespace lg_wm {

WindowPtr window_for_global_rect(const Rect *r)
{
    /* An empty rectangle meets no window. A structure that holds a
     * rectangle's top-left corner meets the rectangle: the corner is all
     * there is to test, before the GUI side is asked whether the window is
     * mapped. The drawing calls look their port up here, through a list of
     * as many windows as the documents have pages open. */
    if (!r || r->bottom <= r->top || r->right <= r->left)
        return nullptr;
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow) {
        if (!p->strucRgn || !*p->strucRgn)
            continue;
        const Rect &b = (**p->strucRgn).rgnBBox;
        if (r->left < b.left || r->left >= b.right || r->top < b.top || r->top >= b.bottom || b.right < r->right)
            continue;
        gui_window *gw = gui(ptr(p));
        if (gw && gui_window_get(gw, kGwMapped) != 0)
            return ptr(p);
    }
    return nullptr;
}

} // namespace lg_wm

namespace lg_wm {

/* The front window of ours whose GUI rectangle (where it stands on the
 * screen) holds the screen point, by the GUI's stacking order. */
WindowPtr window_at_screen_point(SInt16 x, SInt16 y)
{
    auto holds = [x, y](WindowPtr w) {
        if (!w || !peek(w)->visible)
            return false;
        AuxWinHandle a = aux(w);
        if (!a)
            return false;
        const Rect r = (**a).awGuiRect;
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    /* The stacking order is the server's, a round trip at each look at the
     * mouse (with every event): it is asked for only when two windows of
     * ours stand at the point. Where none does, none is in front; where one
     * shown does, it is in front of nothing of ours. */
    WindowPtr only = nullptr;
    int holders = 0;
    for (AuxWinHandle a = AuxWinHead; a && *a && holders < 2; a = (**a).awNext)
        if (holds((**a).awOwner)) {
            only = (**a).awOwner;
            ++holders;
        }
    if (holders == 0)
        return nullptr;
    if (holders == 1) {
        gui_window *gw = gui(only);
        if (gw && gui_window_get(gw, kGwMapped) != 0 && !gui_window_get(gw, kGwIconify))
            return only;
    }
    auto **list = reinterpret_cast<gui_window **>(gui_app_get(kGaStacking));
    for (gui_window **g = list; g && *g; ++g)
        if (WindowPtr w = window_of(*g); holds(w) && !gui_window_get(*g, kGwIconify))
            return w;
    return nullptr;
}

WindowPtr pointer_window(Point *point)
{
    const auto *p = reinterpret_cast<const SInt16 *>(gui_app_get(kGaPointer));
    const SInt16 x = p ? p[0] : 0, y = p ? p[1] : 0;
    WindowPtr w = window_of_known(reinterpret_cast<const void *>(gui_app_get(kGaPointerWindow)));
    /* The GUI names no window of ours under the pointer: the window found
     * there converts the point. A window that a window manager's frame
     * moved stands on the screen elsewhere than at its global place until
     * the program takes the move, and without its transform the point
     * that GetMouse gives lies off by the frame (a palette's tool under
     * the pointer was not the one clicked). */
    if (!w)
        w = window_at_screen_point(x, y);
    Point g = lg_window_screen_to_global(w, x, y);
    const Rect d = device_rect();
    if (!w && d.right > d.left && d.bottom > d.top) {
        const SInt32 pinned = lg_window_pinrect(&d, Point{static_cast<SInt16>(y - lg_xform_mac_to_dev.y),
                                                          static_cast<SInt16>(x - lg_xform_mac_to_dev.x)});
        g = Point{static_cast<SInt16>(pinned >> 16), static_cast<SInt16>(pinned & 0xFFFF)};
    }
    if (point)
        *point = g;
    return w;
}

} // namespace lg_wm

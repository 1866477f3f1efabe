/* The Mac side of the user-interface suites: start-up, windows made by hand
 * over real GUI windows, and the Window Manager's calls that the Event
 * Manager, the GUI layer and the Control Manager make, standing in until
 * the Window Manager is built. */
#include "tests/ui/ui_test_support.h"

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace lorvo_test {

namespace {

std::map<WindowPtr, gui_window *> &guis()
{
    static std::map<WindowPtr, gui_window *> m;
    return m;
}

std::map<WindowPtr, Point> &origins()
{
    static std::map<WindowPtr, Point> m;
    return m;
}

WindowPtr mouse_window = nullptr;
Point mouse_local{0, 0};

std::string rect_text(const Rect *r)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d,%d,%d,%d", r->top, r->left, r->bottom, r->right);
    return b;
}

void note(const std::string &call, const Rect *r)
{
    drawn().push_back(call + " " + rect_text(r));
}

void fake_eraserect(const Rect *r)
{
    note("EraseRect", r);
}
void fake_framerect(const Rect *r)
{
    note("FrameRect", r);
}
void fake_paintrect(const Rect *r)
{
    note("PaintRect", r);
}
void fake_invertrect(const Rect *r)
{
    note("InvertRect", r);
}
void fake_lineto(SInt16 h, SInt16 v)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[80];
    std::snprintf(b, sizeof b, "LineTo %d,%d-%d,%d", port->pnLoc.h, port->pnLoc.v, h, v);
    drawn().push_back(b);
    port->pnLoc = Point{v, h};
}
void fake_drawtext(const void *text, SInt16 first, SInt16 count)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[40];
    std::snprintf(b, sizeof b, "DrawText %d,%d ", port->pnLoc.h, port->pnLoc.v);
    drawn().push_back(b + std::string(static_cast<const char *>(text) + first, static_cast<std::size_t>(count)));
}
void fake_drawstring(ConstStr255Param s)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[40];
    std::snprintf(b, sizeof b, "DrawString %d,%d ", port->pnLoc.h, port->pnLoc.v);
    drawn().push_back(b + std::string(reinterpret_cast<const char *>(s + 1), s[0]));
}
void fake_scrollrect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle update)
{
    char b[80];
    std::snprintf(b, sizeof b, "ScrollRect %s by %d,%d", rect_text(r).c_str(), dh, dv);
    drawn().push_back(b);
    if (!update)
        return;
    Rect exposed = *r;
    if (dv < 0)
        exposed.top = static_cast<SInt16>(std::max<int>(r->top, r->bottom + dv));
    else if (dv > 0)
        exposed.bottom = static_cast<SInt16>(std::min<int>(r->bottom, r->top + dv));
    if (dh < 0)
        exposed.left = static_cast<SInt16>(std::max<int>(r->left, r->right + dh));
    else if (dh > 0)
        exposed.right = static_cast<SInt16>(std::min<int>(r->right, r->left + dh));
    lg_qd_rectrgn(update, &exposed);
}
void fake_invalrgn(RgnHandle rgn)
{
    note("InvalRgn", &(**rgn).rgnBBox);
}

} // namespace

std::vector<std::string> &drawn()
{
    static std::vector<std::string> calls;
    return calls;
}

WindowPtr make_window(const char *name, int h, int v, int width, int height, bool visible)
{
    WindowPeek rec = reinterpret_cast<WindowPeek>(NewPtrClear(sizeof(WindowRecord)));
    OpenPort(&rec->port);
    rec->windowKind = userKind;
    rec->visible = visible ? 1 : 0;
    Rect r{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    rec->port.portRect = r;
    WindowPtr w = &rec->port;
    gui_window *gui = x_make_gui_window(name, h, v, width, height, visible);
    guis()[w] = gui;
    /* Global coordinates are the screen's: the port's bounds put the
     * canvas's top-left corner at local (0, 0). */
    int rx = h, ry = v;
    if (visible)
        x_root_point(gui, 0, 0, &rx, &ry);
    origins()[w] = Point{static_cast<SInt16>(ry), static_cast<SInt16>(rx)};
    rec->port.portBits.bounds = Rect{static_cast<SInt16>(-ry), static_cast<SInt16>(-rx),
                                     static_cast<SInt16>(-ry + 2000), static_cast<SInt16>(-rx + 2000)};
    return w;
}

void dispose_window(WindowPtr w)
{
    if (!w)
        return;
    lg_control_killcontrols(w);
    auto it = guis().find(w);
    if (it != guis().end()) {
        gui_window_free(it->second);
        guis().erase(it);
        origins().erase(w);
    }
    ClosePort(w);
    DisposePtr(reinterpret_cast<Ptr>(w));
}

gui_window *gui_of(WindowPtr w)
{
    auto it = guis().find(w);
    return it == guis().end() ? nullptr : it->second;
}

void set_fake_mouse(WindowPtr w, Point local)
{
    mouse_window = w;
    mouse_local = local;
}

void UiTest::SetUp()
{
    ASSERT_TRUE(x_start_app());
    start_ui();
    drawn().clear();
    set_fake_mouse(nullptr, Point{0, 0});
    install_drawing_fakes();
    FlushEvents(everyEvent, 0);
}

void start_ui()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    InitGraf(nullptr);
    lg_control_init();
}

void install_drawing_fakes()
{
    slot_of(0xA8A3) = reinterpret_cast<lg_trap_proc>(&fake_eraserect);
    slot_of(0xA8A1) = reinterpret_cast<lg_trap_proc>(&fake_framerect);
    slot_of(0xA8A2) = reinterpret_cast<lg_trap_proc>(&fake_paintrect);
    slot_of(0xA8A4) = reinterpret_cast<lg_trap_proc>(&fake_invertrect);
    slot_of(0xA891) = reinterpret_cast<lg_trap_proc>(&fake_lineto);
    slot_of(0xA885) = reinterpret_cast<lg_trap_proc>(&fake_drawtext);
    slot_of(0xA884) = reinterpret_cast<lg_trap_proc>(&fake_drawstring);
    slot_of(0xA8EF) = reinterpret_cast<lg_trap_proc>(&fake_scrollrect);
    slot_of(0xA927) = reinterpret_cast<lg_trap_proc>(&fake_invalrgn);
}

void UiTest::TearDown()
{
    for (WindowPtr w : windows_)
        dispose_window(w);
    windows_.clear();
    for (UInt16 word : {0xA8A3, 0xA8A1, 0xA8A2, 0xA8A4, 0xA891, 0xA885, 0xA884, 0xA8EF, 0xA927})
        slot_of(word) = lg_toolbox_base_traptable[word & 0x3FF];
    x_pump(30);
}

WindowPtr UiTest::window(int width, int height, bool visible)
{
    const std::string name = "uiWindow" + std::to_string(windows_.size());
    WindowPtr w = make_window(name.c_str(), 40 + 20 * static_cast<int>(windows_.size()), 60, width, height, visible);
    windows_.push_back(w);
    return w;
}

} // namespace lorvo_test

/* ---- The Window Manager as its neighbours call it ------------------------ */

using lorvo_test::guis;

Boolean lg_window_checkupdate(EventRecord *)
{
    return 0;
}

WindowPtr lg_window_mouse_get(Point *point)
{
    if (point) {
        *point = lorvo_test::mouse_local;
        if (lorvo_test::mouse_window) {
            /* Global = local - the port's bounds' top-left. */
            const Rect &b = lorvo_test::mouse_window->portBits.bounds;
            point->h = static_cast<SInt16>(point->h - b.left);
            point->v = static_cast<SInt16>(point->v - b.top);
        }
    }
    return lorvo_test::mouse_window;
}

void lg_window_change_active(WindowPtr, WindowPtr) {}

WindowPtr lg_window_frontwindow()
{
    return nullptr;
}

SInt16 lg_window_getwvariant(WindowPtr)
{
    return 0;
}

void lg_darudivo_tracker_flush(std::uintptr_t) {}

/* A GUI button event becomes a click of the Mac window that the GUI
 * window shows, tagged with content and the control, as the Window
 * Manager posts it. */
void lg_window_mouse(void *gui, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra)
{
    WindowPtr window = nullptr;
    for (const auto &[w, g] : guis())
        if (g == gui)
            window = w;
    const Point where{v, h};
    const UInt8 state = (flags & 0x10000) ? 0x80 : 0;
    if (state == MBState) {
        lg_adb_mouse_click(window, 3, &where, static_cast<std::uintptr_t>(extra));
        return;
    }
    lg_adb_mousedriver(state ? 1 : 0);
    lg_event_set_window(window, 3, &where, static_cast<std::uintptr_t>(extra));
}

void lg_window_tracker_postevent(gui_window *, SInt32, const LgTrackerEvent *) {}
void lg_window_gui_calcvisrgn(gui_window *) {}
void lg_window_gui_new_focus(gui_window *) {}
void lg_window_gui_dismiss(gui_window *) {}
void lg_window_gui_new_rect(gui_window *) {}
void lg_window_gui_update(gui_window *, SInt16, SInt16, SInt16, SInt16) {}
void lg_window_gui_iconified_state(gui_window *, int) {}

gui_window *lg_window_gui_window(WindowPtr w)
{
    return lorvo_test::gui_of(w);
}

/* Device coordinates are the canvas's, at scale 72: the window's origin
 * is the canvas's place on the screen. */
SInt16 lg_window_local_to_device(WindowPtr w, Point offset, SInt16 *r)
{
    const Point origin = lorvo_test::origins()[w];
    r[0] = static_cast<SInt16>(r[0] - (origin.h + offset.h));
    r[1] = static_cast<SInt16>(r[1] - (origin.v + offset.v));
    return 72;
}

SInt16 lg_window_device_to_local(WindowPtr w, Point offset, SInt16 *r)
{
    const Point origin = lorvo_test::origins()[w];
    r[0] = static_cast<SInt16>(r[0] + (origin.h + offset.h));
    r[1] = static_cast<SInt16>(r[1] + (origin.v + offset.v));
    return 72;
}

void lg_darudivo_frame_gui_color(const Rect *r, Boolean raised)
{
    char b[64];
    std::snprintf(b, sizeof b, "FrameGui %d,%d,%d,%d %s", r->top, r->left, r->bottom, r->right,
                  raised ? "raised" : "sunken");
    lorvo_test::drawn().push_back(b);
}

/* The Mac side of the user-interface suites: start-up with the Window
 * Manager on the fixture's display, real windows, the pointer moved with
 * xdotool, and the drawing calls recorded on their way through their
 * traps to the real handlers. */
#include "tests/ui/ui_test_support.h"

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lorvo_test {

namespace {

// The order is the Mac one, top, left, bottom, right, and not x, y, width, height.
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

/* The real handler of a trap word, of the given type. */
template <typename F> F real(UInt16 word)
{
    // Reads the base table and not the live slot, which holds the spy itself; going through the
    // slot would recurse. The low ten bits are the index: 0xA8A3 gives 0x0A3.
    return reinterpret_cast<F>(lg_toolbox_base_traptable[word & 0x3FF]);
}

void spy_eraserect(const Rect *r)
{
    note("EraseRect", r);
    real<void (*)(const Rect *)>(0xA8A3)(r);
}
void spy_framerect(const Rect *r)
{
    note("FrameRect", r);
    real<void (*)(const Rect *)>(0xA8A1)(r);
}
void spy_paintrect(const Rect *r)
{
    note("PaintRect", r);
    real<void (*)(const Rect *)>(0xA8A2)(r);
}
void spy_invertrect(const Rect *r)
{
    note("InvertRect", r);
    real<void (*)(const Rect *)>(0xA8A4)(r);
}
void spy_lineto(SInt16 h, SInt16 v)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[80];
    // The pen is read before the real call, because LineTo moves it. A line from 5,6 to 20,6 is
    // noted as "LineTo 5,6-20,6".
    std::snprintf(b, sizeof b, "LineTo %d,%d-%d,%d", port->pnLoc.h, port->pnLoc.v, h, v);
    drawn().push_back(b);
    real<void (*)(SInt16, SInt16)>(0xA891)(h, v);
}
void spy_drawtext(const void *text, SInt16 first, SInt16 count)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[40];
    std::snprintf(b, sizeof b, "DrawText %d,%d ", port->pnLoc.h, port->pnLoc.v);
    // first is a byte offset into the text and count a length: with "abcdef", 2 and 3 the note
    // ends in "cde".
    drawn().push_back(b + std::string(static_cast<const char *>(text) + first, static_cast<std::size_t>(count)));
    real<void (*)(const void *, SInt16, SInt16)>(0xA885)(text, first, count);
}
void spy_drawstring(ConstStr255Param s)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    char b[40];
    std::snprintf(b, sizeof b, "DrawString %d,%d ", port->pnLoc.h, port->pnLoc.v);
    // A Pascal string: the first byte is the length, the characters follow it, and no terminating
    // zero is needed.
    drawn().push_back(b + std::string(reinterpret_cast<const char *>(s + 1), s[0]));
    real<void (*)(ConstStr255Param)>(0xA884)(s);
}
void spy_scrollrect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle update)
{
    char b[80];
    std::snprintf(b, sizeof b, "ScrollRect %s by %d,%d", rect_text(r).c_str(), dh, dv);
    drawn().push_back(b);
    real<void (*)(const Rect *, SInt16, SInt16, RgnHandle)>(0xA8EF)(r, dh, dv, update);
}
void spy_invalrgn(RgnHandle rgn)
{
    // Only the bounding box is noted, so two regions of different shape but the same box read
    // alike.
    note("InvalRgn", &(**rgn).rgnBBox);
    real<void (*)(RgnHandle)>(0xA927)(rgn);
}

} // namespace

std::vector<std::string> &drawn()
{
    // One list for the whole process, as the spies are plain functions; UiTest::SetUp clears it.
    static std::vector<std::string> calls;
    return calls;
}

WindowPtr make_window(const char *name, int h, int v, int width, int height, bool visible)
{
    unsigned char title[256];
    // The length must fit in one byte, and with it the title fills at most the 256 bytes of the
    // buffer. Longer names are cut at 255.
    title[0] = static_cast<unsigned char>(std::min<std::size_t>(std::strlen(name), 255));
    std::memcpy(title + 1, name, title[0]);
    // Mac rectangles start with the vertical: h 40, v 60, width 300 and height 200 give
    // 60,40,260,340.
    const Rect bounds{static_cast<SInt16>(v), static_cast<SInt16>(h), static_cast<SInt16>(v + height),
                      static_cast<SInt16>(h + width)};
    // The behind argument of -1 puts the new window in front of all others.
    WindowPtr w = NewWindow(nullptr, &bounds, title, visible, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
    x_pump(100);
    if (w && visible)
        answer_grow_click(w);
    return w;
}

bool answer_grow_click(WindowPtr w)
{
    /* Until the program has called GrowWindow once, every fetch that finds
     * nothing else queues a click in the grow box of a growable window, so
     * that the program hands its limits to the GUI window; a tracking loop
     * waiting for the mouse-up would take that click's for the user's. */
    EventRecord ev{};
    for (int i = 0; i < 50; ++i) {
        if (!GetNextEvent(mDownMask, &ev)) {
            x_pump(10);
            continue;
        }
        WindowPtr hit = nullptr;
        // A mouse-down elsewhere is dropped, as GetNextEvent has already taken it from the queue.
        if (FindWindow(ev.where, &hit) != inGrow || hit != w)
            continue;
        const Rect limits{64, 64, 1024, 1280};
        GrowWindow(w, ev.where, &limits);
        // Removes what is left of the click, above all its mouse-up, before a test presses the
        // button itself.
        FlushEvents(mDownMask | mUpMask, 0);
        return true;
    }
    return false;
}

bool press_at(WindowPtr w, Point local, EventRecord *down)
{
    // The order matters: the pointer must be in place before the press, and old clicks must go
    // before it, or take_mouse_down could return one of them.
    move_pointer(w, local);
    FlushEvents(mDownMask | mUpMask, 0);
    x_button(1, true);
    return take_mouse_down(w, down);
}

bool take_mouse_down(WindowPtr w, EventRecord *down)
{
    for (int i = 0; i < 100; ++i) {
        if (GetNextEvent(mDownMask, down) && down->what == mouseDown) {
            // GlobalToLocal converts for the current port, so the window's port is set first. It
            // stays current after the return.
            SetPort(w);
            GlobalToLocal(&down->where);
            return true;
        }
        x_pump(10);
    }
    return false;
}

void dispose_window(WindowPtr w)
{
    if (w)
        DisposeWindow(w);
}

gui_window *gui_of(WindowPtr w)
{
    return lg_window_gui_window(w);
}

void move_pointer(WindowPtr w, Point local)
{
    int rx = 0, ry = 0;
    // The canvas's coordinates equal the port's local ones, so the point needs only the move to
    // root coordinates that xdotool works in.
    x_root_point(gui_of(w), local.h, local.v, &rx, &ry);
    EXPECT_TRUE(x_pointer_to(rx, ry)) << rx << "," << ry;
    x_pump(30);
    x_refresh_pointer();
}

void UiTest::SetUp()
{
    // A failed assertion ends SetUp here and the test body is skipped; the Mac managers below need
    // the running application.
    ASSERT_TRUE(x_start_app());
    start_ui();
    drawn().clear();
    install_drawing_spies();
    FlushEvents(everyEvent, 0);
}

void start_ui()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // The windows come before the controls that are drawn in them.
    start_windows();
    lg_control_init();
}

void install_drawing_spies()
{
    // Only the live slots change. The base table keeps the real handlers, which the spies call and
    // remove_drawing_spies puts back.
    slot_of(0xA8A3) = reinterpret_cast<lg_trap_proc>(&spy_eraserect);
    slot_of(0xA8A1) = reinterpret_cast<lg_trap_proc>(&spy_framerect);
    slot_of(0xA8A2) = reinterpret_cast<lg_trap_proc>(&spy_paintrect);
    slot_of(0xA8A4) = reinterpret_cast<lg_trap_proc>(&spy_invertrect);
    slot_of(0xA891) = reinterpret_cast<lg_trap_proc>(&spy_lineto);
    slot_of(0xA885) = reinterpret_cast<lg_trap_proc>(&spy_drawtext);
    slot_of(0xA884) = reinterpret_cast<lg_trap_proc>(&spy_drawstring);
    slot_of(0xA8EF) = reinterpret_cast<lg_trap_proc>(&spy_scrollrect);
    slot_of(0xA927) = reinterpret_cast<lg_trap_proc>(&spy_invalrgn);
}

void remove_drawing_spies()
{
    // These words must be the same set that install_drawing_spies patches; one left out would keep
    // its spy into later tests.
    for (UInt16 word : {0xA8A3, 0xA8A1, 0xA8A2, 0xA8A4, 0xA891, 0xA885, 0xA884, 0xA8EF, 0xA927})
        slot_of(word) = lg_toolbox_base_traptable[word & 0x3FF];
}

void UiTest::TearDown()
{
    // The list may hold nil for a window that could not be made; dispose_window skips it.
    for (WindowPtr w : windows_)
        dispose_window(w);
    windows_.clear();
    remove_drawing_spies();
    x_pump(30);
}

WindowPtr UiTest::window(int width, int height, bool visible)
{
    // The count of windows so far gives each a distinct name and a shifted place: the third is
    // "uiWindow2" at h 80.
    const std::string name = "uiWindow" + std::to_string(windows_.size());
    WindowPtr w = make_window(name.c_str(), 40 + 20 * static_cast<int>(windows_.size()), 60, width, height, visible);
    windows_.push_back(w);
    return w;
}

} // namespace lorvo_test

/* Bringing windows forward on the real X application under mwm: BringToFront
 * reorders the window list and the X stacking with it, and changes the
 * activation only when the front window changes; a real click in the
 * window behind brings it forward and has its uncovered part drawn; a
 * modal dialog stands above the floating windows while it runs; a window
 * moved in the list is the only one restacked. */
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/restack_counts.h"
#include "tests/ui/windows_x_fixture.h"

#include <mac/Dialogs.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

using FrontX = WindowsX;

/* A point of the window through its port, to global coordinates or back
 * (a colour window's port has no bounds of its own: the port converts). */
Point through_port(WindowPtr w, Point p, bool to_global)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    if (to_global)
        LocalToGlobal(&p);
    else
        GlobalToLocal(&p);
    SetPort(saved);
    return p;
}
Point to_global(WindowPtr w, Point p)
{
    return through_port(w, p, true);
}
Point to_local(WindowPtr w, Point p)
{
    return through_port(w, p, false);
}

/* The window's port rectangle in global coordinates. */
Rect global_rect(WindowPtr w)
{
    const Point tl = to_global(w, Point{w->portRect.top, w->portRect.left});
    const Point br = to_global(w, Point{w->portRect.bottom, w->portRect.right});
    return Rect{tl.v, tl.h, br.v, br.h};
}

/* The program's answer to an update: the window drawn in its bracket,
 * all ink or all paper, as a graph window draws its page. */
void draw_update(WindowPtr w, bool ink)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    BeginUpdate(w);
    const Rect all = w->portRect;
    if (ink)
        PaintRect(&all);
    else
        EraseRect(&all);
    EndUpdate(w);
    SetPort(saved);
}

/* The moves the window manager's frames made when the windows were
 * mapped, taken as the event loop takes them, so that the windows stand
 * where the user sees them. */
void take_frame_moves()
{
    WindowPtr w = nullptr;
    UInt16 part = 0;
    EventRecord e{};
    for (int i = 0; i < 20; ++i) {
        if (!GetNextEvent(mDownMask, &e)) {
            x_pump(20);
            continue;
        }
        Point where;
        std::uintptr_t extra;
        lg_event_current_window(&w, &part, &where, &extra);
        if (part == inDrag && (lg_window_aux(w)[0]->awPending & kLgAwMovePending))
            DragWindow(w, Point{0, 0}, nullptr);
    }
}

TEST_F(FrontX, BringToFrontReordersListAndStackingAndActivatesANewFront)
{
    WindowPtr a = make(documentProc, Rect{80, 40, 240, 240}, "A");
    WindowPtr b = make(documentProc, Rect{120, 80, 280, 280}, "B");
    WindowPtr c = make(documentProc, Rect{160, 120, 320, 320}, "C");
    ASSERT_EQ(window_list(), (std::vector<WindowPtr>{c, b, a}));
    x_pump(200);
    mac_flush_events();
    CurActivate = CurDeactive = nullptr;

    BringToFront(a);
    x_pump(300);
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{a, c, b}));
    EXPECT_EQ(ui_stacking(list_canvases()), list_canvases()) << "the shells are stacked as the list";
    EXPECT_EQ(CurActivate, a);
    EXPECT_EQ(CurDeactive, c);
    EXPECT_TRUE(peek(a)->hilited);
    EXPECT_FALSE(peek(c)->hilited);
    EXPECT_EQ(activations(), (std::vector<std::pair<std::uintptr_t, int>>{
                                 {reinterpret_cast<std::uintptr_t>(c), 0}, {reinterpret_cast<std::uintptr_t>(a), 1}}));

    /* The front window brought to front: the activation stays. */
    CurActivate = CurDeactive = nullptr;
    BringToFront(a);
    x_pump(200);
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{a, c, b}));
    EXPECT_EQ(CurActivate, nullptr);
    EXPECT_EQ(CurDeactive, nullptr);
    EXPECT_TRUE(peek(a)->hilited);
    EXPECT_EQ(activations(), (std::vector<std::pair<std::uintptr_t, int>>{}));

    /* Each step: the list, the stacking and the activation follow. */
    struct Step {
        const char *what;
        std::function<void()> act;
        std::vector<WindowPtr> list;
        WindowPtr activated, deactivated;
    };
    const Step steps[] = {
        {"the last one brought to the front", [&] { BringToFront(b); }, {b, a, c}, b, a},
        {"the front one sent to the back", [&] { SendBehind(b, nullptr); }, {a, c, b}, a, b},
        {"the front one sent behind a named one", [&] { SendBehind(a, c); }, {c, a, b}, c, a},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        x_pump(300);
        EXPECT_EQ(window_list(), step.list);
        EXPECT_EQ(ui_stacking(list_canvases()), list_canvases());
        EXPECT_EQ(CurActivate, step.activated);
        EXPECT_EQ(CurDeactive, step.deactivated);
        EXPECT_TRUE(peek(step.activated)->hilited);
        EXPECT_FALSE(peek(step.deactivated)->hilited);
    }
}

/* A window moved in the list is restacked alone: the window now behind it
 * stood behind the one before it already. A window not shown uncovers
 * nothing where it goes: nothing waits for the server's exposures. */
TEST_F(FrontX, AWindowMovedInTheListIsTheOnlyOneRestacked)
{
    WindowPtr a = make(documentProc, Rect{80, 40, 240, 240}, "A");
    WindowPtr b = make(documentProc, Rect{120, 80, 280, 280}, "B");
    WindowPtr c = make(documentProc, Rect{160, 120, 320, 320}, "C");
    WindowPtr hidden = make(documentProc, Rect{200, 160, 360, 360}, "Hidden", false);
    ASSERT_EQ(window_list(), (std::vector<WindowPtr>{hidden, c, b, a}));
    x_pump(200);
    auto shell = [](WindowPtr w) { return shell_window_of(lg_window_gui_window(w)); };
    auto shown_canvases = [&] {
        std::vector<std::uintptr_t> out;
        for (WindowPtr w : window_list())
            if (w != hidden)
                out.push_back(canvas_of(w));
        return out;
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        std::vector<WindowPtr> list;
        WindowPtr moved;
        bool waits;
    };
    const Step steps[] = {
        {"brought in front of a window not shown", [&] { BringToFront(a); }, {a, hidden, c, b}, a, true},
        {"sent to the back", [&] { SendBehind(c, nullptr); }, {a, hidden, b, c}, c, true},
        {"sent behind a named one", [&] { SendBehind(a, b); }, {hidden, b, a, c}, a, true},
        {"not shown, brought to the front", [&] { BringToFront(hidden); }, {hidden, b, a, c}, hidden, false},
        {"not shown, sent to the back", [&] { SendBehind(hidden, nullptr); }, {b, a, c, hidden}, hidden, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        restacks_reset();
        step.act();
        const std::vector<std::uintptr_t> restacked = restacked_windows();
        const int updates = display_updates();
        x_pump(300);
        EXPECT_EQ(window_list(), step.list);
        EXPECT_EQ(restacked, std::vector<std::uintptr_t>{shell(step.moved)});
        EXPECT_EQ(updates > 0, step.waits) << updates;
        EXPECT_EQ(ui_stacking(shown_canvases()), shown_canvases()) << "the shells are stacked as the list";
    }
}

bool same_rect(const Rect &a, const Rect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

/* A move to where the window stands moves nothing: at most it selects. */
TEST_F(FrontX, MovingAWindowToWhereItStandsOnlySelectsIt)
{
    WindowPtr back = make(noGrowDocProc, Rect{100, 60, 220, 260}, "Back");
    WindowPtr front = make(noGrowDocProc, Rect{140, 300, 260, 500}, "Front");
    x_pump(300);
    take_frame_moves();
    SelectWindow(front);
    x_pump(300);
    mac_flush_events();
    const Rect before = global_rect(back);
    const XGeometry x_before = ui_x_geometry(canvas_of(back));

    MoveWindow(back, before.left, before.top, false);
    x_pump(300);
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_TRUE(same_rect(global_rect(back), before));
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).x, x_before.x);
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).y, x_before.y);

    MoveWindow(back, before.left, before.top, true);
    x_pump(300);
    EXPECT_EQ(FrontWindow(), back) << "the select it asks for";
    EXPECT_TRUE(same_rect(global_rect(back), before));
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).x, x_before.x);
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).y, x_before.y);
    EXPECT_EQ(ui_stacking(list_canvases()), list_canvases());
}

TEST_F(FrontX, FocusGivenToABackShellComesAsADragClickThatSelectsIt)
{
    WindowPtr back = make(noGrowDocProc, Rect{100, 60, 220, 260}, "Back");
    WindowPtr front = make(noGrowDocProc, Rect{140, 300, 260, 500}, "Front");
    ASSERT_EQ(FrontWindow(), front);
    x_pump(300);
    mac_flush_events();

    /* The user clicks the back window's title bar in mwm's frame: the
     * window manager gives its shell the focus. */
    const std::uintptr_t shell = ui_shell_of(canvas_of(back));
    ASSERT_NE(shell, 0u);
    const XGeometry frame = ui_x_geometry(shell);
    ASSERT_TRUE(x_pointer_to(frame.x + frame.width / 2, frame.y - 8));
    x_button(1, true);
    x_button(1, false);
    x_pump(300);

    /* The program sees a mouse-down in the back window's drag region, at
     * the top-left of its GUI rectangle in global coordinates (a window
     * that can grow is also asked for its limits by grow clicks, which
     * are passed over here). */
    EventRecord e{};
    bool drag = false;
    for (int i = 0; i < 100 && !drag; ++i) {
        if (!GetNextEvent(mDownMask, &e)) {
            x_pump(20);
            continue;
        }
        WindowPtr tagged = nullptr;
        UInt16 part = 0;
        Point where{};
        std::uintptr_t extra = 0;
        lg_event_current_window(&tagged, &part, &where, &extra);
        if (part == inGrow)
            continue;
        EXPECT_EQ(tagged, back);
        EXPECT_EQ(part, inDrag);
        drag = part == inDrag;
    }
    ASSERT_TRUE(drag) << "no drag click for the focus";
    const XGeometry g = ui_x_geometry(canvas_of(back));
    const Point corner = lg_window_device_to_global(nullptr, static_cast<SInt16>(g.x), static_cast<SInt16>(g.y));
    EXPECT_EQ(e.where.h, corner.h);
    EXPECT_EQ(e.where.v, corner.v);

    /* FindWindow answers the same, and the drag that follows selects it. */
    WindowPtr found = nullptr;
    EXPECT_EQ(FindWindow(e.where, &found), inDrag);
    EXPECT_EQ(found, back);
    DragWindow(found, e.where, nullptr);
    x_pump(300);
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_TRUE(peek(back)->hilited);
    EXPECT_FALSE(peek(front)->hilited);
    EXPECT_EQ(ui_stacking(list_canvases()), list_canvases());
}

/* Two graph windows, one partly over the other: the user clicks the one
 * behind where it shows. It comes to the front with one deactivate and one
 * activate, the X stacking follows the window list, and the part the other
 * covered is asked for in an update and drawn. */
TEST_F(FrontX, ARealClickInTheWindowBehindBringsItForwardAndDrawsWhatItUncovers)
{
    WindowPtr back = make(zoomDocProc, Rect{80, 60, 300, 360}, "Graph 1", true, true, true);
    WindowPtr front = make(zoomDocProc, Rect{160, 200, 380, 500}, "Graph 2", true, true, true);
    const Rect limits{64, 64, 1024, 1280};
    for (WindowPtr w : {back, front})
        GrowWindow(w, Point{0, 0}, &limits);
    x_pump(300);
    take_frame_moves();
    SelectWindow(front);
    x_pump(300);
    for (int i = 0; i < 20; ++i) {
        EventRecord e{};
        while (GetNextEvent(updateMask, &e))
            draw_update(reinterpret_cast<WindowPtr>(e.message), reinterpret_cast<WindowPtr>(e.message) == back);
        x_pump(20);
    }
    mac_flush_events();
    activations();
    ASSERT_EQ(window_list(), (std::vector<WindowPtr>{front, back}));
    ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_click_before.png");
    ASSERT_EQ(ui_stacking(list_canvases()), list_canvases());

    /* The covered part of the window behind, on the screen: the front
     * window's paper. */
    Rect covered{};
    const Rect gb = global_rect(back), gf = global_rect(front);
    ASSERT_TRUE(SectRect(&gb, &gf, &covered));
    const Point probe = to_local(back, Point{static_cast<SInt16>(covered.top + 10), static_cast<SInt16>(covered.left + 10)});
    gui_window *gw = lg_window_gui_window(back);
    int rx = 0, ry = 0;
    x_root_point(gw, probe.h, probe.v, &rx, &ry);
    EXPECT_EQ(ui_root_dark_pixels(rx, ry, 30, 30), 0) << "the front window's paper over it";

    /* The click, where the window behind shows. */
    int cx = 0, cy = 0;
    x_root_point(gw, 20, 30, &cx, &cy);
    ASSERT_TRUE(x_pointer_to(cx, cy));
    x_button(1, true);
    x_pump(100);
    x_button(1, false);

    /* The program's event loop. */
    std::vector<std::pair<std::uintptr_t, int>> activations;
    RgnHandle asked = NewRgn();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        EventRecord e{};
        if (!GetNextEvent(everyEvent, &e)) {
            x_pump(20);
            continue;
        }
        WindowPtr hit = nullptr;
        switch (e.what) {
        case mouseDown:
            switch (FindWindow(e.where, &hit)) {
            case inDrag: DragWindow(hit, e.where, nullptr); break;
            case inContent:
                if (hit != FrontWindow())
                    SelectWindow(hit);
                break;
            default: break;
            }
            break;
        case activateEvt: activations.emplace_back(e.message, e.modifiers & activeFlag); break;
        case updateEvt:
            hit = reinterpret_cast<WindowPtr>(e.message);
            if (hit == back)
                UnionRgn(asked, peek(back)->updateRgn, asked);
            draw_update(hit, hit == back);
            break;
        default: break;
        }
    }
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{back, front}));
    EXPECT_EQ(ui_stacking(list_canvases()), list_canvases()) << "the shells are stacked as the list";
    EXPECT_EQ(activations,
              (std::vector<std::pair<std::uintptr_t, int>>{deactivated(front), activated(back)}));
    EXPECT_TRUE(peek(back)->hilited);
    EXPECT_FALSE(peek(front)->hilited);
    /* The clicked window's visible region holds the part it uncovered
     * (the X server clips what the other one draws there). */
    {
        const Point tl = to_local(back, Point{covered.top, covered.left});
        const Rect local{tl.v, tl.h, static_cast<SInt16>(tl.v + covered.bottom - covered.top),
                         static_cast<SInt16>(tl.h + covered.right - covered.left)};
        RgnHandle part = NewRgn();
        RectRgn(part, &local);
        DiffRgn(part, back->visRgn, part);
        EXPECT_TRUE(EmptyRgn(part));
        DisposeRgn(part);
    }
    /* The whole uncovered part was asked for, and drawn. */
    RgnHandle missing = NewRgn();
    RectRgn(missing, &covered);
    DiffRgn(missing, asked, missing);
    EXPECT_TRUE(EmptyRgn(missing)) << "part of the uncovered rectangle was never asked for";
    DisposeRgn(missing);
    DisposeRgn(asked);
    EXPECT_EQ(ui_root_dark_pixels(rx, ry, 30, 30), 30 * 30) << "the window's own ink where it was covered";
    EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_click_switch.png"));
}

/* The modal dialog's filter: the floater's updates drawn in ink, the
 * screen read where the dialog stands over the floater on every null event
 * for a while, then the end of the loop. */
struct ModalWatch {
    WindowPtr floater = nullptr;
    int rx = 0, ry = 0;
    int worst = -1;
    int samples = 0;
    std::chrono::steady_clock::time_point until;
};
ModalWatch watch;

Boolean watch_modal(DialogPtr, EventRecord *event, SInt16 *item)
{
    if (event->what == updateEvt && reinterpret_cast<WindowPtr>(event->message) == watch.floater) {
        draw_update(watch.floater, true);
        return false;
    }
    if (event->what != nullEvent)
        return false;
    const int dark = ui_root_dark_pixels(watch.rx, watch.ry, 30, 30);
    ++watch.samples;
    if (dark > watch.worst)
        watch.worst = dark;
    if (std::chrono::steady_clock::now() < watch.until)
        return false;
    ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_modal_over_palette.png");
    *item = 99;
    return true;
}

/* A floating palette and then a modal question over its left: while the
 * question runs, the user sees the question there, not the palette. */
TEST_F(FrontX, AModalDialogStandsAboveTheFloatersWhileItRuns)
{
    /* Made as the program makes its tool palette: a colour window that
     * floats. */
    WindowPtr palette = make(noGrowDocProc, Rect{100, 100, 260, 220}, "Palette", false, true, true);
    lg_darudivo_floating_window(palette, true);
    ShowWindow(palette);
    x_pump(300);
    take_frame_moves();
    for (int i = 0; i < 20; ++i) {
        EventRecord e{};
        while (GetNextEvent(updateMask, &e))
            draw_update(reinterpret_cast<WindowPtr>(e.message), true);
        x_pump(20);
    }
    gui_window *gp = lg_window_gui_window(palette);
    x_root_point(gp, 20, 40, &watch.rx, &watch.ry);
    ASSERT_EQ(ui_root_dark_pixels(watch.rx, watch.ry, 30, 30), 30 * 30) << "the palette's ink shows first";

    const Rect pg = global_rect(palette);
    const Rect bounds{static_cast<SInt16>(pg.top - 20), static_cast<SInt16>(pg.left + 10),
                      static_cast<SInt16>(pg.bottom + 40), static_cast<SInt16>(pg.left + 330)};
    const std::vector<RItem> items = {{100, 200, 120, 300, statText, "Carry on?"}};
    DialogPtr question = NewDialog(nullptr, &bounds, P("Carry on"), true, dBoxProc, reinterpret_cast<WindowPtr>(-1),
                                   false, 0, handle_of(ditl_bytes(items)));
    ASSERT_NE(question, nullptr);
    const XGeometry dg = ui_x_geometry(canvas_of(question));
    ASSERT_TRUE(watch.rx >= dg.x && watch.rx + 30 <= dg.x + dg.width && watch.ry >= dg.y &&
                watch.ry + 30 <= dg.y + dg.height)
        << "the dialog stands over the palette's probe";
    watch.floater = palette;
    watch.worst = -1;
    watch.samples = 0;
    watch.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    SInt16 item = 0;
    ModalDialog(&watch_modal, &item);
    EXPECT_EQ(item, 99);
    EXPECT_GT(watch.samples, 0);
    EXPECT_EQ(watch.worst, 0) << "the palette covered the question while it ran";
    DisposeDialog(question);
    x_pump(100);
}

} // namespace
} // namespace lorvo_test

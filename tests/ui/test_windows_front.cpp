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

/* Whether the server stacks the shells of the windows shown as the list. */
bool stacked_as_the_list()
{
    std::vector<std::uintptr_t> shown;
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
        if (p->visible)
            shown.push_back(canvas_of(reinterpret_cast<WindowPtr>(p)));
    return ui_stacking(shown) == shown;
}

/* Answers the pending updates, the window drawn all ink or all paper. */
void draw_updates(bool (*ink)(WindowPtr))
{
    EventRecord e{};
    while (GetNextEvent(updateMask, &e))
        draw_update(reinterpret_cast<WindowPtr>(e.message), ink(reinterpret_cast<WindowPtr>(e.message)));
}

TEST_F(FrontX, BringToFrontReordersListAndStackingAndActivatesANewFront)
{
    WindowPtr a = make(documentProc, Rect{80, 40, 240, 240}, "A");
    WindowPtr b = make(documentProc, Rect{120, 80, 280, 280}, "B");
    WindowPtr c = make(documentProc, Rect{160, 120, 320, 320}, "C");
    ASSERT_EQ(window_list(), (std::vector<WindowPtr>{c, b, a}));
    mac_flush_events();
    CurActivate = CurDeactive = nullptr;

    BringToFront(a);
    EXPECT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{a, c, b}));
    EXPECT_EQ(CurActivate, a);
    EXPECT_EQ(CurDeactive, c);
    EXPECT_TRUE(peek(a)->hilited);
    EXPECT_FALSE(peek(c)->hilited);
    EXPECT_EQ(activations(), (std::vector<std::pair<std::uintptr_t, int>>{
                                 {reinterpret_cast<std::uintptr_t>(c), 0}, {reinterpret_cast<std::uintptr_t>(a), 1}}));

    /* The front window brought to front: the activation stays. */
    CurActivate = CurDeactive = nullptr;
    BringToFront(a);
    x_handle_sent();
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
        EXPECT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
        EXPECT_EQ(window_list(), step.list);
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
    x_handle_sent();
    auto shell = [](WindowPtr w) { return shell_window_of(lg_window_gui_window(w)); };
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
        EXPECT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
        EXPECT_EQ(window_list(), step.list);
        EXPECT_EQ(restacked, std::vector<std::uintptr_t>{shell(step.moved)});
        EXPECT_EQ(updates > 0, step.waits) << updates;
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
    take_frame_moves();
    SelectWindow(front);
    ASSERT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
    mac_flush_events();
    const Rect before = global_rect(back);
    const XGeometry x_before = ui_x_geometry(canvas_of(back));

    MoveWindow(back, before.left, before.top, false);
    x_handle_sent();
    EXPECT_EQ(FrontWindow(), front);
    EXPECT_TRUE(same_rect(global_rect(back), before));

    /* The select's restack passes through the window manager after any
     * move the first call asked of it: once it is seen, so would a move
     * of either call be. */
    MoveWindow(back, before.left, before.top, true);
    EXPECT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
    EXPECT_EQ(FrontWindow(), back) << "the select it asks for";
    EXPECT_TRUE(same_rect(global_rect(back), before));
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).x, x_before.x);
    EXPECT_EQ(ui_x_geometry(canvas_of(back)).y, x_before.y);
}

TEST_F(FrontX, FocusGivenToABackShellComesAsADragClickThatSelectsIt)
{
    WindowPtr back = make(noGrowDocProc, Rect{100, 60, 220, 260}, "Back");
    WindowPtr front = make(noGrowDocProc, Rect{140, 300, 260, 500}, "Front");
    ASSERT_EQ(FrontWindow(), front);
    x_handle_sent();
    mac_flush_events();

    /* The user clicks the back window's title bar in mwm's frame: the
     * window manager gives its shell the focus. */
    const std::uintptr_t shell = ui_shell_of(canvas_of(back));
    ASSERT_NE(shell, 0u);
    const XGeometry frame = ui_x_geometry(shell);
    ASSERT_TRUE(x_pointer_to(frame.x + frame.width / 2, frame.y - 8));
    x_button(1, true);
    x_button(1, false);

    /* The program sees a mouse-down in the back window's drag region, at
     * the top-left of its GUI rectangle in global coordinates (a window
     * that can grow is also asked for its limits by grow clicks, which
     * are passed over here). */
    EventRecord e{};
    bool drag = false;
    ASSERT_TRUE(waited("a drag click for the focus", [&] {
        while (!drag && GetNextEvent(mDownMask, &e)) {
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
        return drag;
    }));
    const XGeometry g = ui_x_geometry(canvas_of(back));
    const Point corner = lg_window_device_to_global(nullptr, static_cast<SInt16>(g.x), static_cast<SInt16>(g.y));
    EXPECT_EQ(e.where.h, corner.h);
    EXPECT_EQ(e.where.v, corner.v);

    /* FindWindow answers the same, and the drag that follows selects it. */
    WindowPtr found = nullptr;
    EXPECT_EQ(FindWindow(e.where, &found), inDrag);
    EXPECT_EQ(found, back);
    DragWindow(found, e.where, nullptr);
    EXPECT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_TRUE(peek(back)->hilited);
    EXPECT_FALSE(peek(front)->hilited);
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
    x_handle_sent();
    take_frame_moves();
    SelectWindow(front);
    ASSERT_TRUE(waited("the shells stacked as the window list", stacked_as_the_list));
    ASSERT_EQ(window_list(), (std::vector<WindowPtr>{front, back}));

    /* The covered part of the window behind, on the screen: the front
     * window's paper, once the updates are drawn. */
    Rect covered{};
    const Rect gb = global_rect(back), gf = global_rect(front);
    ASSERT_TRUE(SectRect(&gb, &gf, &covered));
    const Point probe = to_local(back, Point{static_cast<SInt16>(covered.top + 10), static_cast<SInt16>(covered.left + 10)});
    gui_window *gw = lg_window_gui_window(back);
    int rx = 0, ry = 0;
    x_root_point(gw, probe.h, probe.v, &rx, &ry);
    static WindowPtr inked = nullptr;
    inked = back;
    const auto back_in_ink = [](WindowPtr w) { return w == inked; };
    EXPECT_TRUE(waited("both windows drawn, the front window's paper over the probe", [&] {
        draw_updates(back_in_ink);
        return drawn(back) && drawn(front) && ui_root_dark_pixels(rx, ry, 30, 30) == 0;
    }));
    mac_flush_events();
    activations();
    ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_click_before.png");

    /* The click, where the window behind shows. */
    int cx = 0, cy = 0;
    x_root_point(gw, 20, 30, &cx, &cy);
    ASSERT_TRUE(x_pointer_to(cx, cy));
    x_handle_sent();
    ASSERT_TRUE(button(true));
    x_button(1, false);

    /* The program's event loop, until the window behind is in front,
     * restacked, and the whole part it uncovered asked for and in ink. */
    std::vector<std::pair<std::uintptr_t, int>> activations;
    RgnHandle asked = NewRgn();
    RgnHandle missing = NewRgn();
    const auto all_asked = [&] {
        RectRgn(missing, &covered);
        DiffRgn(missing, asked, missing);
        return EmptyRgn(missing);
    };
    EXPECT_TRUE(waited("the window behind in front, restacked, its uncovered part asked for and in ink", [&] {
        EventRecord e{};
        while (GetNextEvent(everyEvent, &e)) {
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
        return FrontWindow() == back && stacked_as_the_list() && all_asked() &&
               ui_root_dark_pixels(rx, ry, 30, 30) == 30 * 30;
    }));
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{back, front}));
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
    EXPECT_TRUE(all_asked()) << "part of the uncovered rectangle was never asked for";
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
    ASSERT_TRUE(waited("the palette drawn", [palette] { return drawn(palette); }));
    take_frame_moves();
    gui_window *gp = lg_window_gui_window(palette);
    x_root_point(gp, 20, 40, &watch.rx, &watch.ry);
    ASSERT_TRUE(waited("the palette's ink on the screen", [] {
        draw_updates([](WindowPtr) { return true; });
        return ui_root_dark_pixels(watch.rx, watch.ry, 30, 30) == 30 * 30;
    }));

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
    x_handle_sent();
}

} // namespace
} // namespace lorvo_test

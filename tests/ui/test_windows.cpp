/* The Window Manager and its binding to GUI windows, on the real X
 * application under mwm: creation and close of every window kind, the
 * stacking order, activation, the GUI's moves, resizes, focus and close
 * requests turned into clicks, updates and visible regions, and the
 * transforms between global and device coordinates. */
#include "tests/ui/windows_x_fixture.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include "toolbox/ui/control.h"

#include <mac/Controls.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using WindowsTest = WindowsX;

/* A point of the window's port in global coordinates. */
Point global_of(WindowPtr w, Point local)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
}

/* The window's port stands where the user sees its canvas: its global
 * top-left is the canvas's place on the screen. */
void expect_port_where_the_canvas_is(WindowPtr w)
{
    const XGeometry g = ui_x_geometry(canvas_of(w));
    const Point tl = global_of(w, Point{0, 0});
    const Point device = lg_window_device_to_global(nullptr, static_cast<SInt16>(g.x), static_cast<SInt16>(g.y));
    EXPECT_EQ(tl.h, device.h);
    EXPECT_EQ(tl.v, device.v);
}

/* A number that xwininfo prints after the label, INT_MIN when it does not. */
int xwininfo_field(const std::string &info, const char *label)
{
    const std::size_t at = info.find(label);
    if (at == std::string::npos)
        return INT_MIN;
    return std::atoi(info.c_str() + at + std::strlen(label));
}

/* What xwininfo, another client, reports of the window's canvas (the
 * drawable of its GUI window) agrees with the Mac window's rectangle: the
 * port's global top-left is its place on the screen, the port's size its
 * size. */
void expect_xwininfo_agrees(WindowPtr w)
{
    const std::uintptr_t drawable = static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
    const std::string info = x_run("xwininfo -display " + x_display() + " -id " + std::to_string(drawable));
    const Point tl = global_of(w, Point{w->portRect.top, w->portRect.left});
    SInt16 x = 0, y = 0;
    lg_window_global_to_device(nullptr, tl, &x, &y);
    EXPECT_EQ(xwininfo_field(info, "Absolute upper-left X:"), x) << info;
    EXPECT_EQ(xwininfo_field(info, "Absolute upper-left Y:"), y) << info;
    EXPECT_EQ(xwininfo_field(info, "Width:"), w->portRect.right - w->portRect.left) << info;
    EXPECT_EQ(xwininfo_field(info, "Height:"), w->portRect.bottom - w->portRect.top) << info;
}

/* The window manager places a new or moved shell's frame, not its
 * canvas, where the program asked: the GUI reports where the canvas went
 * as drag clicks, which the application's event loop answers with
 * DragWindow; so does this. */
void answer_drags(const std::vector<std::pair<WindowPtr, UInt16>> &downs)
{
    for (const auto &[w, part] : downs)
        if (part == inDrag && w)
            DragWindow(w, Point{0, 0}, nullptr);
    x_handle_sent();
}

struct KindCase {
    SInt16 procID;
    std::uint32_t flags; /* with a close box */
};

TEST_F(WindowsTest, EveryKindMakesAShellWithItsFlagsAndCloseRemovesIt)
{
    const KindCase cases[] = {{0, 0xE070}, {1, 0}, {2, 0}, {3, 0}, {4, 0x50}, {5, 0x10},
                              {8, 0xE1F0}, {12, 0xE1D0}, {16, 0x50}, {13, 0x190}};
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.procID);
        const Rect r{80, 60, 180, 260};
        WindowPtr w = make(c.procID, r, "Kinds");
        ASSERT_NE(w, nullptr);
        gui_window *gw = lg_window_gui_window(w);
        /* The word the GUI window got as its kind flags (attribute 10). */
        EXPECT_EQ((**lg_window_aux(w)).awKindFlags, c.flags);
        const std::uintptr_t canvas = canvas_of(w);
        ASSERT_NE(canvas, 0u);
        const std::uintptr_t shell = ui_shell_of(canvas);
        ASSERT_NE(shell, 0u);
        EXPECT_EQ(ui_wm_name(shell), "Kinds");
        const XGeometry g = ui_x_geometry(canvas);
        const auto *size = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwSize));
        EXPECT_EQ(g.width, size[0]);
        EXPECT_EQ(g.height, size[1]);
        EXPECT_EQ(g.width, 200);
        EXPECT_EQ(g.height, 100);
        answer_drags(tagged_downs());
        expect_xwininfo_agrees(w);
        close(w);
        EXPECT_FALSE(ui_x_geometry(shell).exists) << "the shell is gone";
    }
}

TEST_F(WindowsTest, RegisteredTransientKindGetsTransientFor)
{
    lg_darudivo_register_window(1, false, 0x800);
    const Rect r{100, 100, 160, 300};
    WindowPtr w = make(1, r, "Dialog");
    EXPECT_TRUE(ui_is_transient(ui_shell_of(canvas_of(w))));
    lg_darudivo_register_window(1, false, 0);
    WindowPtr plain = make(0, r, "Document");
    EXPECT_FALSE(ui_is_transient(ui_shell_of(canvas_of(plain))));
}

TEST_F(WindowsTest, SelectWindowOrdersTheShellsAsTheWindowList)
{
    const Rect r1{80, 40, 240, 240}, r2{120, 80, 280, 280}, r3{160, 120, 320, 320};
    WindowPtr a = make(0, r1, "A"), b = make(0, r2, "B"), c = make(0, r3, "C");
    EXPECT_EQ(FrontWindow(), c);
    CurActivate = CurDeactive = nullptr;
    SelectWindow(a);
    EXPECT_TRUE(waited("the shells stacked as the window list",
                       [] { return ui_stacking(list_canvases()) == list_canvases(); }));
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(CurActivate, a);
    EXPECT_EQ(CurDeactive, c);
    EXPECT_TRUE(peek(a)->hilited);
    EXPECT_FALSE(peek(c)->hilited);
    std::vector<std::uintptr_t> list;
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
        list.push_back(canvas_of(reinterpret_cast<WindowPtr>(p)));
    EXPECT_EQ(ui_stacking(list), list);
    /* One deactivate and one activate event. */
    EventRecord e{};
    std::vector<std::pair<std::uintptr_t, int>> activations;
    while (GetNextEvent(activMask, &e))
        activations.emplace_back(e.message, e.modifiers & activeFlag);
    EXPECT_EQ(activations, (std::vector<std::pair<std::uintptr_t, int>>{
                               {reinterpret_cast<std::uintptr_t>(c), 0}, {reinterpret_cast<std::uintptr_t>(a), 1}}));
    (void)b;
}

/* A global rectangle belongs to the front window shown whose structure
 * holds its top-left corner and reaches its right edge; an empty one to
 * none. */
TEST_F(WindowsTest, AGlobalRectangleBelongsToTheFrontShownWindowHoldingItsCorner)
{
    const Rect r1{80, 40, 240, 240}, r2{120, 80, 280, 280};
    WindowPtr back = make(0, r1, "Back"), front = make(0, r2, "Front");
    x_pump(200);
    ASSERT_EQ(FrontWindow(), front);
    const Rect sb = (**peek(back)->strucRgn).rgnBBox, sf = (**peek(front)->strucRgn).rgnBBox;
    ASSERT_LT(sb.left, sf.left);
    ASSERT_LT(sb.top + 5, sf.top);
    ASSERT_LT(sb.right, sf.right);
    struct Case {
        const char *name;
        Rect r;
        WindowPtr expected;
    };
    const Case cases[] = {
        {"in both", Rect{static_cast<SInt16>(sf.top + 5), static_cast<SInt16>(sf.left + 5),
                         static_cast<SInt16>(sf.top + 20), static_cast<SInt16>(sf.left + 20)},
         front},
        {"the back one's corner", Rect{sb.top, sb.left, static_cast<SInt16>(sb.top + 10), static_cast<SInt16>(sb.left + 10)},
         back},
        {"the back one's corner past its right edge",
         Rect{static_cast<SInt16>(sb.top + 5), static_cast<SInt16>(sb.right - 10), static_cast<SInt16>(sb.top + 20),
              static_cast<SInt16>(sb.right + 10)},
         nullptr},
        {"past every right edge", Rect{static_cast<SInt16>(sf.top + 5), static_cast<SInt16>(sf.left + 5),
                                       static_cast<SInt16>(sf.top + 20), static_cast<SInt16>(sf.right + 1)},
         nullptr},
        {"an empty one", Rect{static_cast<SInt16>(sf.top + 5), static_cast<SInt16>(sf.left + 5),
                              static_cast<SInt16>(sf.top + 5), static_cast<SInt16>(sf.left + 20)},
         nullptr},
        {"above both", Rect{static_cast<SInt16>(sb.top - 10), sb.left, static_cast<SInt16>(sb.top - 1),
                            static_cast<SInt16>(sb.left + 10)},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lg_window_global_rect_to_window(&c.r), c.expected);
    }
    /* A hidden window holds nothing: the one behind it answers. */
    HideWindow(front);
    x_pump(200);
    EXPECT_EQ(lg_window_global_rect_to_window(&cases[0].r), back);
}

/* ClipAbove leaves in the Window Manager port's clip what no window in
 * front takes away: all of a front window, the uncovered part of one
 * partly covered, and nothing (the empty region) of one covered whole,
 * however many windows stand further in front. */
TEST_F(WindowsTest, ClipAboveTakesAwayTheWindowsInFrontAndLeavesNothingOfACoveredWindow)
{
    const Rect covered{100, 100, 200, 200}, partly{60, 180, 160, 300}, cover{80, 80, 220, 220};
    WindowPtr hidden = make(0, covered, "Covered"), part = make(0, partly, "Partly");
    for (SInt16 i = 0; i < 5; ++i)
        make(0, Rect{static_cast<SInt16>(300 + 10 * i), 20, static_cast<SInt16>(340 + 10 * i), 60}, "Far");
    WindowPtr over = make(0, cover, "Cover");
    x_pump(200);
    ASSERT_EQ(FrontWindow(), over);
    RgnHandle clip = WMgrPort->clipRgn;
    RgnHandle saved = NewRgn(), expected = NewRgn();
    CopyRgn(clip, saved);
    auto clip_above = [&](WindowPtr w) {
        CopyRgn(peek(w)->strucRgn, clip);
        lg_window_clipabove(peek(w));
    };

    clip_above(over);
    SectRgn(peek(over)->strucRgn, GrayRgn, expected);
    EXPECT_TRUE(EqualRgn(clip, expected)) << "the front window keeps all it shows";

    clip_above(part);
    SectRgn(peek(part)->strucRgn, GrayRgn, expected);
    DiffRgn(expected, peek(over)->strucRgn, expected);
    ASSERT_FALSE(EmptyRgn(expected));
    EXPECT_FALSE(EqualRgn(expected, peek(part)->strucRgn));
    EXPECT_TRUE(EqualRgn(clip, expected)) << "the part the cover leaves";

    clip_above(hidden);
    EXPECT_TRUE(EmptyRgn(clip));
    const Rect box = (**clip).rgnBBox;
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 0);
    EXPECT_EQ(box.right, 0);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(clip)), 10) << "the empty region, as a difference leaves it";
    CopyRgn(saved, clip);
    DisposeRgn(expected);
    DisposeRgn(saved);
}

TEST_F(WindowsTest, HidingTheFrontWindowActivatesTheNextAndSendBehindKeepsALoneWindowFirst)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr a = make(0, r, "A");
    SendBehind(a, nullptr);
    EXPECT_EQ(WindowList, a);
    WindowPtr b = make(0, r, "B");
    EXPECT_EQ(FrontWindow(), b);
    HideWindow(b);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(CurActivate, a);
    EXPECT_EQ(CurDeactive, b);
    EXPECT_TRUE(EmptyRgn(b->visRgn)) << "a hidden window sees nothing";
    ShowWindow(b);
    EXPECT_EQ(FrontWindow(), a) << "showing does not reorder";
    EXPECT_TRUE(peek(b)->visible);
    EXPECT_FALSE(EmptyRgn(b->visRgn));
    SelectWindow(b);
    EXPECT_EQ(FrontWindow(), b);
}

TEST_F(WindowsTest, GrowLimitsReachTheWindowManagerHints)
{
    const Rect r{100, 100, 250, 300};
    WindowPtr w = make(0, r, "Grow");
    const Rect limits{100, 100, 100, 300};
    EXPECT_EQ(GrowWindow(w, Point{0, 0}, &limits), 0) << "the size did not change";
    x_pump(200);
    const auto min = ui_min_size(ui_shell_of(canvas_of(w)));
    EXPECT_EQ(min.first, 100);
    EXPECT_EQ(min.second, 99);
}

TEST_F(WindowsTest, DeleteRequestGivesGoAwayOnlyWithACloseBox)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr closable = make(0, r, "Close me");
    mac_flush_events();
    /* The go-away click of the window that has a close box, taken off the
     * queue; every other mouse-down on the way is noted. */
    std::vector<std::pair<WindowPtr, UInt16>> others;
    const auto go_away_of_closable = [&] {
        WindowPtr w = nullptr;
        UInt16 part = 0;
        EventRecord e{};
        while (GetNextEvent(mDownMask, &e)) {
            Point where;
            std::uintptr_t extra;
            lg_event_current_window(&w, &part, &where, &extra);
            if (part == inGoAway && w == closable)
                return true;
            others.emplace_back(w, part);
        }
        return false;
    };
    ui_send_delete(ui_shell_of(canvas_of(closable)));
    EXPECT_TRUE(waited("a go-away click for the window with a close box", go_away_of_closable));

    WindowPtr fixed = make(1, r, "No close box");
    mac_flush_events();
    others.clear();
    /* The request to the window without a close box, then one more to the
     * other: once the second's click is in, the first was handled. */
    ui_send_delete(ui_shell_of(canvas_of(fixed)));
    ui_send_delete(ui_shell_of(canvas_of(closable)));
    EXPECT_TRUE(waited("the go-away click of the request sent after it", go_away_of_closable));
    for (const auto &down : others)
        EXPECT_NE(down.second, inGoAway);
}

TEST_F(WindowsTest, MovingTheShellGivesAnInDragClickAndAMacMove)
{
    const Rect r{120, 120, 220, 320};
    WindowPtr w = make(0, r, "Move me");
    mac_flush_events();
    ASSERT_TRUE(ui_xdotool_move(ui_shell_of(canvas_of(w)), 300, 250));
    ASSERT_TRUE(waited("an in-drag click for the move", [w] { return click_queued(w, inDrag); }));
    EXPECT_NE(lg_window_aux(w)[0]->awPending & kLgAwMovePending, 0);
    DragWindow(w, Point{0, 0}, nullptr);
    EXPECT_EQ(lg_window_aux(w)[0]->awPending & kLgAwMovePending, 0);
    expect_port_where_the_canvas_is(w);
}

/* A window that does not activate (no kind flag 0x10) moved by the window
 * manager gets no click, while no modal window runs: its new GUI rectangle
 * is recorded all the same. */
TEST_F(WindowsTest, MovingAShellThatDoesNotActivateGivesNoClickButRecordsItsRectangle)
{
    WindowPtr w = make(dBoxProc, Rect{120, 120, 220, 320}, "Still");
    ASSERT_EQ((**lg_window_aux(w)).awKindFlags & 0x10u, 0u);
    mac_flush_events();
    const XGeometry placed = ui_x_geometry(canvas_of(w));
    ASSERT_TRUE(ui_xdotool_move(ui_shell_of(canvas_of(w)), 400, 300));
    /* The canvas's new place recorded is the move handled. */
    EXPECT_TRUE(waited("the canvas's new place recorded", [&] {
        const XGeometry now = ui_x_geometry(canvas_of(w));
        const Rect recorded = (**lg_window_aux(w)).awGuiRect;
        return (now.x != placed.x || now.y != placed.y) && recorded.left == now.x && recorded.top == now.y;
    }));
    for (const auto &[tagged, part] : tagged_downs())
        EXPECT_NE(tagged, w) << "a click of part " << part;
    const XGeometry g = ui_x_geometry(canvas_of(w));
    const Rect recorded = (**lg_window_aux(w)).awGuiRect;
    EXPECT_EQ(recorded.left, g.x);
    EXPECT_EQ(recorded.top, g.y);
    EXPECT_EQ(recorded.right - recorded.left, g.width);
    EXPECT_EQ(recorded.bottom - recorded.top, g.height);
    /* With no click to answer, the window follows at once. */
    expect_port_where_the_canvas_is(w);
}

TEST_F(WindowsTest, InvalidatedAreaGivesOneUpdateAndTheBracketLimitsDrawing)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Update");
    SetPort(w);
    BeginUpdate(w);
    EndUpdate(w);
    const Rect part{10, 10, 20, 30};
    InvalRect(&part);
    EventRecord e{};
    ASSERT_TRUE(lg_window_checkupdate(&e));
    EXPECT_EQ(e.what, updateEvt);
    EXPECT_EQ(e.message, reinterpret_cast<std::uintptr_t>(w));
    BeginUpdate(w);
    EXPECT_EQ((**w->visRgn).rgnBBox.top, 10);
    EXPECT_EQ((**w->visRgn).rgnBBox.right, 30);
    /* A nested bracket is refused: the saved region stays the outer one. */
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_EQ((**w->visRgn).rgnBBox.right, 200) << "the whole window again";
    EXPECT_FALSE(lg_window_checkupdate(&e));
    InvalRect(&part);
    ValidRect(&part);
    EXPECT_FALSE(lg_window_checkupdate(&e));
}

TEST_F(WindowsTest, WindowWithAPictureGetsNoUpdateEvent)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Picture");
    SetPort(w);
    const Rect frame{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&frame);
    ClosePicture();
    SetWindowPic(w, pic);
    InvalRect(&frame);
    EventRecord e{};
    EXPECT_FALSE(lg_window_checkupdate(&e));
    EXPECT_TRUE(EmptyRgn(peek(w)->updateRgn)) << "the picture was drawn instead";
}

TEST_F(WindowsTest, ExposeOfAHiddenWindowPaintsNothing)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Hidden", false);
    lg_window_gui_update(lg_window_gui_window(w), 0, 0, 50, 50);
    EXPECT_TRUE(EmptyRgn(peek(w)->updateRgn));
    ShowWindow(w);
    lg_window_gui_update(lg_window_gui_window(w), 0, 0, 50, 50);
    EventRecord e{};
    EXPECT_TRUE(lg_window_checkupdate(&e));
}

TEST_F(WindowsTest, ScaleRoundTripsAndDeviceToGlobalTruncates)
{
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Scale");
    lg_window_set_scale(w, 144);
    const Point origin = lg_window_aux(w)[0]->awOrigin;
    Point g = lg_window_device_to_global(w, 100, 100);
    EXPECT_EQ(g.h, origin.h + 50);
    EXPECT_EQ(g.v, origin.v + 50);
    g = lg_window_device_to_global(w, 101, 3);
    EXPECT_EQ(g.h, origin.h + 50) << "101 * 72 / 144 truncates";
    EXPECT_EQ(g.v, origin.v + 1);
    /* Global to device is the inverse: (x - origin) * s / 72. */
    SInt16 x = 0, y = 0;
    lg_window_global_to_device(w, Point{static_cast<SInt16>(origin.v + 7), static_cast<SInt16>(origin.h + 40)}, &x, &y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 14);
    g = lg_window_device_to_global(w, x, y);
    EXPECT_EQ(g.h, origin.h + 40);
    EXPECT_EQ(g.v, origin.v + 7);
    EXPECT_EQ(lg_window_get_scale(nullptr), 72);
}

TEST_F(WindowsTest, PinRectAndPackedHalves)
{
    const Rect r{10, 20, 30, 40};
    struct Case {
        Point pt;
        SInt32 expected;
    } cases[] = {
        {{15, 25}, (15 << 16) | 25}, {{0, 0}, (10 << 16) | 20}, {{50, 50}, (29 << 16) | 39}, {{30, 40}, (29 << 16) | 39},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PinRect(&r, c.pt), c.expected);
    const Rect neg{-40, -40, -10, -10};
    EXPECT_EQ(PinRect(&neg, Point{-20, -30}), static_cast<SInt32>(0xFFECFFE2u)) << "each half masked to 16 bits";
}

TEST_F(WindowsTest, MissingTemplateAndNilCallsGiveThePartsResults)
{
    EXPECT_EQ(GetNewWindow(31999, nullptr, reinterpret_cast<WindowPtr>(-1)), nullptr);
    EXPECT_EQ(GetWRefCon(nullptr), 0);
    EXPECT_EQ(GetWindowPic(nullptr), nullptr);
    EXPECT_EQ(GetWVariant(nullptr), 0);
    WindowPtr found = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(Point{-30000, -30000}, &found), inDesk);
    EXPECT_EQ(found, nullptr);
    const Rect zero{100, 100, 100, 100};
    WindowPtr w = make(0, zero, "Zero");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(EmptyRect(&w->portRect));
}

TEST_F(WindowsTest, OneShotOptionsKeepACopyOfTheTitle)
{
    char title[32];
    std::strcpy(title, "Options title");
    LgNextWindowOptions o{};
    o.flags = kLgNextTitle | kLgNextTransient;
    o.title = title;
    o.transient = 1;
    lg_darudivo_next_window(&o);
    std::strcpy(title, "changed");
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Mac title");
    const std::uintptr_t shell = ui_shell_of(canvas_of(w));
    EXPECT_TRUE(ui_is_transient(shell));
    /* The shell is named after the title as it was given (a widget name
     * has no spaces), not after what the caller's buffer holds now. */
    EXPECT_EQ(ui_wm_class_name(shell), "Options_title");
    EXPECT_EQ(lg_window_next_window_block(), nullptr) << "consumed by the creation";
}

TEST_F(WindowsTest, AnXResizeTheProgramDoesNotAcceptIsUndone)
{
    WindowPtr w = make(0, Rect{100, 100, 250, 300}, "Resize me");
    const Rect limits{64, 64, 1024, 1280};
    GrowWindow(w, Point{0, 0}, &limits);
    x_handle_sent();
    mac_flush_events();
    const XGeometry before = ui_x_geometry(canvas_of(w));
    ASSERT_EQ(before.width, 200);
    ASSERT_EQ(before.height, 150);
    ASSERT_TRUE(ui_xdotool_size(ui_shell_of(canvas_of(w)), 280, 210));
    ASSERT_TRUE(waited("the resize as a click in the grow box", [w] { return click_queued(w, inGrow); }));
    /* The program answers it with nothing: the next update check puts the
     * window's own size back. */
    EventRecord e{};
    lg_window_checkupdate(&e);
    EXPECT_TRUE(waited("the canvas back at the window's own size", [w] {
        const XGeometry g = ui_x_geometry(canvas_of(w));
        return g.width == 200 && g.height == 150;
    }));
    const XGeometry after = ui_x_geometry(canvas_of(w));
    EXPECT_EQ(after.width, 200);
    EXPECT_EQ(after.height, 150);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 200);
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 150);
}

TEST_F(WindowsTest, UncoveringAWindowGivesAnUpdateOfTheExposedRectangle)
{
    WindowPtr w = make(0, Rect{100, 100, 250, 350}, "Uncovered");
    SetPort(w);
    const XGeometry canvas = ui_x_geometry(canvas_of(w));
    const std::uintptr_t cover = ui_cover(canvas.x + 20, canvas.y + 30, 60, 40);
    ASSERT_NE(cover, 0u);
    x_handle_sent();
    BeginUpdate(w);
    EndUpdate(w);
    ASSERT_TRUE(EmptyRgn(peek(w)->updateRgn));
    ui_uncover(cover);
    EventRecord e{};
    ASSERT_TRUE(waited("an update for the uncovered part", [&] { return lg_window_checkupdate(&e) != 0; }));
    EXPECT_EQ(e.what, updateEvt);
    EXPECT_EQ(e.message, reinterpret_cast<std::uintptr_t>(w));
    Point tl{30, 20};
    LocalToGlobal(&tl);
    const Rect box = (**peek(w)->updateRgn).rgnBBox;
    EXPECT_EQ(box.left, tl.h);
    EXPECT_EQ(box.top, tl.v);
    EXPECT_EQ(box.right, tl.h + 60);
    EXPECT_EQ(box.bottom, tl.v + 40);
}

/* A root rectangle of the screen in global coordinates. */
Rect global_rect(int x, int y, int width, int height)
{
    const Point tl = lg_window_device_to_global(nullptr, static_cast<SInt16>(x), static_cast<SInt16>(y));
    return Rect{tl.v, tl.h, static_cast<SInt16>(tl.v + height), static_cast<SInt16>(tl.h + width)};
}

Rect global_rect(const XGeometry &g)
{
    return global_rect(g.x, g.y, g.width, g.height);
}

std::string rect_text(const Rect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

/* The visible region the Window Manager gives a shown window: its content
 * where it lies on the main device, in local coordinates; without the
 * GUI's stacking list that is all (the X server clips overlapping
 * windows), with it less the frame of the window in front (given as the X
 * window manager frame's place), when there is one. */
void expect_vis_is_content_on_the_device(WindowPtr w, const XGeometry *front_frame = nullptr)
{
    const Point tl = global_of(w, Point{w->portRect.top, w->portRect.left});
    const Rect content{tl.v, tl.h, static_cast<SInt16>(tl.v + w->portRect.bottom - w->portRect.top),
                       static_cast<SInt16>(tl.h + w->portRect.right - w->portRect.left)};
    const Rect device = global_rect(lg_window_device.x, lg_window_device.y, lg_window_device.width,
                                    lg_window_device.height);
    Rect on{};
    SectRect(&content, &device, &on);
    RgnHandle expected = NewRgn();
    RectRgn(expected, &on);
    if (front_frame) {
        RgnHandle frame = NewRgn();
        const Rect f = global_rect(*front_frame);
        RectRgn(frame, &f);
        DiffRgn(expected, frame, expected);
        DisposeRgn(frame);
    }
    OffsetRgn(expected, static_cast<SInt16>(w->portRect.left - tl.h), static_cast<SInt16>(w->portRect.top - tl.v));
    EXPECT_TRUE(EqualRgn(expected, w->visRgn))
        << "visRgn " << rect_text((**w->visRgn).rgnBBox) << " (" << (**w->visRgn).rgnSize << " bytes), expected "
        << rect_text((**expected).rgnBBox) << " (" << (**expected).rgnSize << " bytes)";
    DisposeRgn(expected);
}

/* Waits for the update event of w, answering those of other windows on the
 * way; false when none comes. */
bool update_comes_for(WindowPtr w)
{
    for (int i = 0; i < 20; ++i) {
        EventRecord e{};
        if (!lg_window_checkupdate(&e)) {
            x_pump(50);
            continue;
        }
        auto *u = reinterpret_cast<WindowPtr>(e.message);
        if (u == w)
            return true;
        SetPort(u);
        BeginUpdate(u);
        EndUpdate(u);
    }
    return false;
}

/* Answers every pending update, as the application's event loop would. */
void answer_updates()
{
    EventRecord e{};
    for (int i = 0; i < 20 && lg_window_checkupdate(&e); ++i) {
        auto *u = reinterpret_cast<WindowPtr>(e.message);
        SetPort(u);
        BeginUpdate(u);
        EndUpdate(u);
    }
}

/* The part of the back window's canvas that the front window's frame
 * covered, in global coordinates, must come back to the back window as its
 * update region. */
void expect_update_of_the_uncovered_part(WindowPtr back, const XGeometry &old_frame)
{
    ASSERT_TRUE(update_comes_for(back));
    const Rect canvas = global_rect(ui_x_geometry(canvas_of(back)));
    const Rect covered = global_rect(old_frame);
    Rect uncovered{};
    ASSERT_TRUE(SectRect(&canvas, &covered, &uncovered)) << "the windows did not overlap";
    RgnHandle expected = NewRgn();
    RectRgn(expected, &uncovered);
    RgnHandle update = peek(back)->updateRgn;
    EXPECT_TRUE(EqualRgn(expected, update)) << "update " << rect_text((**update).rgnBBox) << ", expected "
                                            << rect_text(uncovered);
    DisposeRgn(expected);
}

/* Two windows made apart, whose visible regions are their contents, then
 * the front one moved over the back one with MoveWindow (the application
 * answering the window manager's placement as its event loop would); the
 * front window's frame there. */
class WindowsMoveTest : public WindowsX {
protected:
    XGeometry move_front_over_back()
    {
        back_ = make(0, Rect{100, 100, 300, 400}, "Back");
        front_ = make(0, Rect{380, 500, 480, 700}, "Front");
        answer_drags(tagged_downs());
        expect_vis_is_content_on_the_device(back_);
        expect_vis_is_content_on_the_device(front_);
        MoveWindow(front_, 150, 150, true);
        x_pump(300);
        answer_drags(tagged_downs());
        expect_vis_is_content_on_the_device(front_);
        return ui_x_geometry(ui_frame_of(canvas_of(front_)));
    }
    WindowPtr back_ = nullptr, front_ = nullptr;
};

TEST_F(WindowsMoveTest, VisibleRegionsFollowMoveWindowAndTheUncoveredPartIsUpdated)
{
    const XGeometry frame = move_front_over_back();
    WindowPtr back = back_, front = front_;
    expect_vis_is_content_on_the_device(back);
    EXPECT_EQ((**front->visRgn).rgnBBox.right - (**front->visRgn).rgnBBox.left, 200);
    answer_updates();

    /* Off the back window and half off the right edge of the screen: the
     * front window sees only what lies on the screen, and the back window
     * is asked to draw what it uncovered. */
    const Point edge = lg_window_device_to_global(
        nullptr, static_cast<SInt16>(lg_window_device.x + lg_window_device.width - 100), 400);
    MoveWindow(front, edge.h, edge.v, true);
    x_pump(300);
    answer_drags(tagged_downs());
    expect_vis_is_content_on_the_device(front);
    /* The frame's border puts the canvas a little further right than asked. */
    const XGeometry canvas = ui_x_geometry(canvas_of(front));
    EXPECT_EQ((**front->visRgn).rgnBBox.right - (**front->visRgn).rgnBBox.left,
              lg_window_device.x + lg_window_device.width - canvas.x);
    EXPECT_LE((**front->visRgn).rgnBBox.right - (**front->visRgn).rgnBBox.left, 100);
    expect_vis_is_content_on_the_device(back);
    expect_update_of_the_uncovered_part(back, frame);
    EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_moved.png"));

    /* Back on the screen whole. */
    MoveWindow(front, 600, 450, true);
    x_pump(300);
    answer_drags(tagged_downs());
    expect_vis_is_content_on_the_device(front);
    EXPECT_EQ((**front->visRgn).rgnBBox.right - (**front->visRgn).rgnBBox.left, 200);
}

TEST_F(WindowsTest, VisibleRegionsFollowAMoveOfTheShellAndTheUncoveredPartIsUpdated)
{
    WindowPtr back = make(0, Rect{100, 100, 300, 400}, "Back");
    WindowPtr front = make(0, Rect{150, 150, 250, 350}, "Front");
    answer_drags(tagged_downs());
    answer_updates();
    mac_flush_events();
    const XGeometry frame = ui_x_geometry(ui_frame_of(canvas_of(front)));
    const int x = lg_window_device.x + lg_window_device.width - 120;
    ASSERT_TRUE(ui_xdotool_move(ui_shell_of(canvas_of(front)), x, 420));
    x_pump(500);
    const auto downs = tagged_downs();
    ASSERT_NE(std::find(downs.begin(), downs.end(), std::make_pair(front, static_cast<UInt16>(inDrag))), downs.end());
    DragWindow(front, Point{0, 0}, nullptr);
    x_pump(200);
    expect_port_where_the_canvas_is(front);
    expect_vis_is_content_on_the_device(front);
    EXPECT_LT((**front->visRgn).rgnBBox.right - (**front->visRgn).rgnBBox.left, 200) << "the screen clips it";
    expect_vis_is_content_on_the_device(back);
    expect_update_of_the_uncovered_part(back, frame);
}

/* The application started to keep visible regions from the GUI's
 * stacking list: a window's visible region leaves out the frames of the
 * windows in front of it. */
class WindowsStackedVisTest : public WindowsMoveTest {
protected:
    std::vector<std::string> start_arguments() const override
    {
        return {"-xrm", "*maintainVisRgn: True"};
    }
};

TEST_F(WindowsStackedVisTest, MovesCoverAndUncoverTheBackWindowsVisibleRegion)
{
    ASSERT_EQ(gui_app_get(kGaVisRgnList), 1) << "the stacking list is kept";
    /* Over the back window: its frame is cut out of the back window's. */
    const XGeometry frame = move_front_over_back();
    WindowPtr back = back_, front = front_;
    expect_vis_is_content_on_the_device(back, &frame);
    EXPECT_GT((**back->visRgn).rgnSize, 10) << "no longer one rectangle";
    EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_stacked.png"));

    /* Moved off it by another client: the back window sees all again. */
    answer_updates();
    mac_flush_events();
    ASSERT_TRUE(ui_xdotool_move(ui_shell_of(canvas_of(front)), 600, 450));
    x_pump(500);
    answer_drags(tagged_downs());
    expect_port_where_the_canvas_is(front);
    expect_vis_is_content_on_the_device(front);
    expect_vis_is_content_on_the_device(back);
    expect_update_of_the_uncovered_part(back, frame);
}

TEST_F(WindowsTest, ScreenshotOfWindowsUnderMwm)
{
    const Rect r1{60, 40, 200, 300}, r2{120, 200, 300, 480};
    WindowPtr back = make(0, r1, "Document");
    WindowPtr front = make(8, r2, "Zoom document");
    /* What the screen shows: each window's content white where no other
     * window covers it, inside mwm's frame; the root beside them is black
     * on this server, so a window not drawn reads dark. The frames are
     * mwm's to draw: the front one's content and both title bars are
     * awaited as the screen shows them. */
    const auto title_bar_dark = [](WindowPtr w) {
        const XGeometry c = ui_x_geometry(canvas_of(w)), frame = ui_x_geometry(ui_frame_of(canvas_of(w)));
        return ui_root_dark_pixels(frame.x, frame.y, frame.width, c.y - frame.y);
    };
    const auto title_bar_area = [](WindowPtr w) {
        const XGeometry c = ui_x_geometry(canvas_of(w)), frame = ui_x_geometry(ui_frame_of(canvas_of(w)));
        return frame.width * (c.y - frame.y);
    };
    EXPECT_TRUE(waited("the front window's content and both title bars on the screen", [&] {
        const XGeometry f = ui_x_geometry(canvas_of(front));
        return ui_root_dark_pixels(f.x, f.y, f.width, f.height) == 0 &&
               title_bar_dark(back) < title_bar_area(back) / 2 && title_bar_dark(front) < title_bar_area(front) / 2;
    }));
    const XGeometry b = ui_x_geometry(canvas_of(back)), f = ui_x_geometry(canvas_of(front));
    const XGeometry front_frame = ui_x_geometry(ui_frame_of(canvas_of(front)));
    ASSERT_TRUE(b.exists && f.exists && front_frame.exists);
    ASSERT_GT(front_frame.x, b.x + 20) << "the front window's frame leaves the back window's left side in sight";
    ASSERT_EQ(ui_root_dark_pixels(800, 600, 40, 40), 40 * 40) << "the root beside the windows reads dark";
    EXPECT_EQ(ui_root_dark_pixels(f.x, f.y, f.width, f.height), 0) << "the front window's content";
    EXPECT_EQ(ui_root_dark_pixels(b.x, b.y, front_frame.x - b.x, b.height), 0)
        << "the back window's content beside the front window";
    for (WindowPtr w : {back, front}) {
        const XGeometry c = ui_x_geometry(canvas_of(w)), frame = ui_x_geometry(ui_frame_of(canvas_of(w)));
        ASSERT_GT(c.y, frame.y) << "a title bar above the content";
        EXPECT_LT(title_bar_dark(w), title_bar_area(w) / 2)
            << (w == back ? "Document" : "Zoom document") << ": its frame's title bar is drawn";
    }
    EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_mwm.png"));
}

/* GetMouse in the window's port. */
Point mouse_in(WindowPtr w)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w);
    Point mouse{0, 0};
    GetMouse(&mouse);
    SetPort(saved);
    return mouse;
}

/* Under mwm each shell sits in a frame, offset from where the program
 * asked: a real click and GetMouse must still give the point of the
 * window under the pointer, for the window in front as for one behind. */
TEST_F(WindowsTest, RealClickInAFramedWindowGivesTheLocalPointUnderThePointer)
{
    WindowPtr back = make(0, Rect{80, 60, 220, 300}, "Back");
    WindowPtr front = make(0, Rect{140, 200, 300, 460}, "Front");
    /* A window that does not activate gets no click for its move. */
    WindowPtr bare = make(1, Rect{40, 500, 140, 640}, "Bare");
    /* A floating window that activates, as a tool palette. */
    WindowPtr floater = make(4, Rect{200, 520, 280, 640}, "Floater", false);
    lg_darudivo_floating_window(floater, true);
    ShowWindow(floater);
    ASSERT_TRUE(waited("the floating window drawn", [floater] { return drawn(floater); }));
    /* The frames moved the windows: the program takes the moves as the
     * event loop would, so that the windows stand where the user sees them. */
    for (const auto &[tagged, part] : tagged_downs())
        if (part == inDrag && (lg_window_aux(tagged)[0]->awPending & kLgAwMovePending))
            DragWindow(tagged, Point{0, 0}, nullptr);
    for (WindowPtr w : {back, front, bare, floater}) {
        const XGeometry canvas = ui_x_geometry(canvas_of(w));
        EXPECT_EQ(-w->portBits.bounds.left, lg_window_device_to_global(nullptr, canvas.x, canvas.y).h);
        EXPECT_EQ(-w->portBits.bounds.top, lg_window_device_to_global(nullptr, canvas.x, canvas.y).v);
    }
    struct ClickCase {
        WindowPtr window;
        Point local;
    };
    /* Points that the other window covers neither way round: mwm raises
     * the clicked window. */
    const ClickCase cases[] = {{back, Point{20, 30}}, {front, Point{40, 150}}, {front, Point{120, 200}},
                               {back, Point{100, 10}}, {bare, Point{30, 40}},
                               {floater, Point{20, 30}}};
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.window == back    ? "back"
                     : c.window == front ? "front"
                     : c.window == bare  ? "bare"
                                         : "floater");
        gui_window *gw = lg_window_gui_window(c.window);
        int rx = 0, ry = 0;
        x_root_point(gw, c.local.h, c.local.v, &rx, &ry);
        mac_flush_events();
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_handle_sent();
        const Point mouse = mouse_in(c.window);
        EXPECT_EQ(mouse.h, c.local.h);
        EXPECT_EQ(mouse.v, c.local.v);
        ASSERT_TRUE(button(true));
        ASSERT_TRUE(button(false));
        /* The window manager's raise may put a click of its own first. */
        bool found = false;
        EventRecord r{};
        EXPECT_TRUE(waited("a content click on the window", [&] {
            while (!found && GetNextEvent(mDownMask, &r)) {
                WindowPtr tagged = nullptr;
                UInt16 part = 0;
                Point where;
                std::uintptr_t extra;
                lg_event_current_window(&tagged, &part, &where, &extra);
                if (part != inContent || tagged != c.window)
                    continue;
                found = true;
                Point local = r.where;
                GrafPtr saved;
                GetPort(&saved);
                SetPort(c.window);
                GlobalToLocal(&local);
                SetPort(saved);
                EXPECT_EQ(local.h, c.local.h);
                EXPECT_EQ(local.v, c.local.v);
            }
            return found;
        }));
    }
    EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_mwm_clicks.png"));
}

/* The focus the window manager gives while the button is held (the user
 * still dragging a frame) synthesizes no click; once it is let go, the
 * focus gives a click in the window's drag region. */
TEST_F(WindowsTest, AFocusWhileTheButtonIsDownSynthesizesNothing)
{
    WindowPtr back = make(noGrowDocProc, Rect{100, 60, 220, 260}, "Back");
    WindowPtr front = make(noGrowDocProc, Rect{140, 300, 260, 500}, "Front");
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(front), 30, 30, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    const auto drag_for_back = [back] {
        bool drag = false;
        for (const auto &[tagged, part] : tagged_downs())
            drag |= tagged == back && part == inDrag;
        return drag;
    };
    ASSERT_TRUE(button(true));
    mac_flush_events();
    ASSERT_TRUE(StillDown() || Button()) << "the button is held";
    lg_window_gui_new_focus(lg_window_gui_window(back));
    x_handle_sent();
    EXPECT_FALSE(drag_for_back()) << "a click while the button is down";
    ASSERT_TRUE(button(false));
    mac_flush_events();
    lg_window_gui_new_focus(lg_window_gui_window(back));
    x_handle_sent();
    EXPECT_TRUE(drag_for_back()) << "no click once the button is up";
}

/* DragGrayRgn's action procedure lets the button go after a few turns,
 * as the user's hand would. */
int gray_turns = 0;
void let_go_after_turns()
{
    if (++gray_turns == 5)
        x_button(1, false);
}

/* A gray outline dragged with the button held on the display: where it is
 * let go inside the slop rectangle gives the offset (pinned to the limit
 * rectangle), outside it 0x80008000. */
TEST_F(WindowsTest, DragGrayRgnGivesTheOffsetWhereTheButtonIsLetGoOrTheOutsideMark)
{
    WindowPtr w = make(0, Rect{100, 100, 300, 400}, "Gray");
    SetPort(w);
    mac_flush_events();
    Point start{50, 50};
    LocalToGlobal(&start);
    const auto around = [&](int half) {
        return Rect{static_cast<SInt16>(start.v - half), static_cast<SInt16>(start.h - half),
                    static_cast<SInt16>(start.v + half), static_cast<SInt16>(start.h + half)};
    };
    struct Case {
        const char *what;
        Point pointer; /* local */
        Rect slop, limit;
        SInt32 expected;
    };
    const Case cases[] = {
        {"inside", Point{70, 90}, around(1000), around(1000), (20 << 16) | 40},
        {"pinned", Point{70, 90}, around(1000), around(10), (9 << 16) | 9},
        {"outside", Point{70, 90}, around(5), around(1000), static_cast<SInt32>(0x80008000u)},
    };
    RgnHandle outline = NewRgn();
    const Rect box{static_cast<SInt16>(start.v - 10), static_cast<SInt16>(start.h - 10),
                   static_cast<SInt16>(start.v + 10), static_cast<SInt16>(start.h + 10)};
    RectRgn(outline, &box);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(w), c.pointer.h, c.pointer.v, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        ASSERT_TRUE(button(true));
        ASSERT_TRUE(StillDown() || Button()) << "the button is held";
        gray_turns = 0;
        const SInt32 result = DragGrayRgn(outline, start, &c.limit, &c.slop, 0,
                                          reinterpret_cast<DragGrayRgnUPP>(&let_go_after_turns));
        EXPECT_EQ(result, c.expected);
        EXPECT_GE(gray_turns, 5);
        x_handle_sent();
        mac_flush_events();
    }
    DisposeRgn(outline);
}

/* The ending of a press whose window went while the button was held: the
 * button let go away from every window of the program, on the desktop,
 * the program sees it up, and it still answers the user: a click in the
 * window left behind is its mouse-down. */
class WindowsPressTest : public WindowsX {
protected:
    void make_pair_pointing_at(Point press, WindowPtr *back, WindowPtr *doomed);
    void expect_let_go_on_the_desktop_then_a_click_in(WindowPtr back);
};

/* A window with a scroll bar ("bar") in front of a larger one, and the
 * pointer at a point of the front window. */
void WindowsPressTest::make_pair_pointing_at(Point press, WindowPtr *back, WindowPtr *doomed)
{
    *back = make(noGrowDocProc, Rect{100, 60, 300, 400}, "Back");
    *doomed = make(noGrowDocProc, Rect{140, 120, 260, 340}, "Doomed");
    const Rect bar{0, 100, 120, 116};
    NewControl(*doomed, &bar, reinterpret_cast<ConstStr255Param>("\003bar"), true, 0, 0, 100, scrollBarProc, 0);
    WindowPtr const shown = *doomed;
    ASSERT_TRUE(waited("the window with its scroll bar drawn", [shown] { return drawn(shown); }));
    answer_drags(tagged_downs());
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(*doomed), press.h, press.v, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_handle_sent();
    mac_flush_events();
}

void WindowsPressTest::expect_let_go_on_the_desktop_then_a_click_in(WindowPtr back)
{
    ASSERT_TRUE(x_pointer_to(700, 600));
    x_handle_sent();
    /* Let go over the desktop, the release may come to none of the
     * program's windows: the program must see the button up all the same. */
    x_button(1, false);
    EXPECT_TRUE(waited("the program to see the button up", [] { return !Button(); }));
    mac_flush_events();

    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(back), 20, 150, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_handle_sent();
    mac_flush_events();
    ASSERT_TRUE(button(true));
    ASSERT_TRUE(button(false));
    bool clicked = false;
    WindowPtr tagged = nullptr;
    UInt16 part = 0;
    while (!clicked && next_tagged(&tagged, &part))
        clicked = tagged == back && part == inContent;
    EXPECT_TRUE(clicked) << "a click in the window behind after the release";
}

/* A window that goes while the user still holds the button down in it (a
 * command key, a timer or a line from the platform closes it): the
 * pointer's moves and the release that follow come to a window that is no
 * more, or to none of the program's. The press is held on the window's
 * content and on one of its scroll bars. */
TEST_F(WindowsPressTest, AWindowDisposedWhileTheButtonIsHeldInItLeavesTheProgramRunning)
{
    struct Case {
        const char *what;
        Point press; /* local */
    };
    const Case cases[] = {{"content", Point{40, 40}}, {"scroll bar", Point{100, 110}}};
    /* The standard control definitions, as the program installs them. */
    lg_control_init();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WindowPtr back = nullptr, doomed = nullptr;
        ASSERT_NO_FATAL_FAILURE(make_pair_pointing_at(c.press, &back, &doomed));
        ASSERT_TRUE(button(true));
        ASSERT_TRUE(StillDown() || Button()) << "the button is held";
        close(doomed);
        expect_let_go_on_the_desktop_then_a_click_in(back);
        close(back);
    }
}

WindowPtr disposed_from_the_press = nullptr;
void dispose_the_pressed_window()
{
    DisposeWindow(disposed_from_the_press);
}

/* Code that answers a press at once, from the press's own dispatch,
 * disposes the window pressed: the rest of the dispatch, the moves and
 * the release find a window that is no more, and the program goes on. The
 * press is on the window's content, on one of its scroll bars and on a
 * push button (a native widget's press, which Motif holds until the
 * release). */
TEST_F(WindowsPressTest, AWindowDisposedFromTheDispatchOfAPressInItLeavesTheProgramRunning)
{
    struct Case {
        const char *what;
        Point press;        /* local */
        const char *widget; /* whose dispatch disposes, nil the canvas */
        bool push_button;   /* one made under the press */
    };
    const Case cases[] = {{"content", Point{40, 40}, nullptr, false},
                          {"scroll bar", Point{100, 110}, "bar", false},
                          {"push button", Point{40, 60}, "push", true}};
    lg_control_init();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WindowPtr back = nullptr, doomed = nullptr;
        ASSERT_NO_FATAL_FAILURE(make_pair_pointing_at(c.press, &back, &doomed));
        if (c.push_button) {
            const Rect push{30, 20, 50, 100};
            NewControl(doomed, &push, reinterpret_cast<ConstStr255Param>("\004push"), true, 0, 0, 1, pushButProc,
                       0);
            x_handle_sent();
        }
        made_.erase(std::find(made_.begin(), made_.end(), doomed));
        disposed_from_the_press = doomed;
        ASSERT_TRUE(ui_on_next_press(lg_window_gui_window(doomed), c.widget, &dispose_the_pressed_window));
        x_button(1, true);
        EXPECT_TRUE(waited("the window to go from the press", [doomed] {
            const std::vector<WindowPtr> left = window_list();
            return std::find(left.begin(), left.end(), doomed) == left.end();
        }));
        expect_let_go_on_the_desktop_then_a_click_in(back);
        EXPECT_TRUE(ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/windows_disposed_from_press.png"));
        close(back);
    }
}

/* The native records keep the fields of the Toolbox in their order, and
 * every field that holds an address or a reference constant is
 * pointer-sized; a window's colour table reads as a ColorTable. */
TEST(WindowRecords, FieldsKeepTheirOrderAndAddressesArePointerSized)
{
    const std::vector<std::size_t> window = {
        offsetof(WindowRecord, port),          offsetof(WindowRecord, windowKind),  offsetof(WindowRecord, visible),
        offsetof(WindowRecord, hilited),       offsetof(WindowRecord, goAwayFlag),  offsetof(WindowRecord, spareFlag),
        offsetof(WindowRecord, strucRgn),      offsetof(WindowRecord, contRgn),     offsetof(WindowRecord, updateRgn),
        offsetof(WindowRecord, windowDefProc), offsetof(WindowRecord, dataHandle),  offsetof(WindowRecord, titleHandle),
        offsetof(WindowRecord, titleWidth),    offsetof(WindowRecord, controlList), offsetof(WindowRecord, nextWindow),
        offsetof(WindowRecord, windowPic),     offsetof(WindowRecord, refCon)};
    const std::vector<std::size_t> aux = {
        offsetof(AuxWinRec, awNext),      offsetof(AuxWinRec, awOwner),     offsetof(AuxWinRec, awCTable),
        offsetof(AuxWinRec, dialogCItem), offsetof(AuxWinRec, awFlags),     offsetof(AuxWinRec, awReserved),
        offsetof(AuxWinRec, awRefCon)};
    for (const auto *fields : {&window, &aux}) {
        EXPECT_EQ(fields->front(), 0u);
        for (std::size_t i = 1; i < fields->size(); ++i)
            EXPECT_LT((*fields)[i - 1], (*fields)[i]) << "field " << i;
    }
    const std::size_t pointer = sizeof(void *);
    const std::vector<std::size_t> addresses = {
        sizeof(WindowRecord::refCon), sizeof(AuxWinRec::awRefCon), sizeof(AuxWinRec::awGuiWindow),
        sizeof(WindowTemplate::refCon), sizeof(EventRecord::message)};
    for (std::size_t size : addresses)
        EXPECT_EQ(size, pointer);
    EXPECT_EQ(offsetof(WinCTab, wCSeed), offsetof(ColorTable, ctSeed));
    EXPECT_EQ(offsetof(WinCTab, wCReserved), offsetof(ColorTable, ctFlags));
    EXPECT_EQ(offsetof(WinCTab, ctSize), offsetof(ColorTable, ctSize));
    EXPECT_EQ(offsetof(WinCTab, ctTable), offsetof(ColorTable, ctTable));
    EXPECT_EQ(sizeof(WinCTab::ctTable) / sizeof(ColorSpec), 5u);
}

using WindowsDeathTest = WindowsTest;

TEST_F(WindowsDeathTest, ClosingAWindowNotInTheListIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Rect r{100, 100, 200, 300};
    WindowPtr w = make(0, r, "Lost");
    auto close_lost = [w] {
        x_arm_message_box_reader();
        WindowList = nullptr;
        CloseWindow(w);
    };
    EXPECT_EXIT(close_lost(), ::testing::ExitedWithCode(1),
                "BOX Fatal Error\\|Attempt to close a window not in the window list");
}

/* The window under the pointer when the GUI names none of ours there (the
 * pointer on the desktop, or on another client's window over ours): the
 * front one of ours that holds the point, by the server's stacking order;
 * where one or none of ours stands, found without asking the server (the
 * mouse is looked at with every event). */
TEST_F(WindowsTest, TheWindowUnderThePointerIsTheFrontOneOfOursAndOneOrNoneIsFoundWithoutARoundTrip)
{
    WindowPtr back = make(0, Rect{80, 60, 220, 300}, "Back");
    WindowPtr front = make(0, Rect{140, 200, 300, 460}, "Front");
    for (const auto &[tagged, part] : tagged_downs())
        if (part == inDrag && (lg_window_aux(tagged)[0]->awPending & kLgAwMovePending))
            DragWindow(tagged, Point{0, 0}, nullptr);
    /* Another client's window over both, so that the GUI names none of
     * ours under the pointer. */
    int cx = 0, cy = 0;
    x_root_point(lg_window_gui_window(back), -40, -60, &cx, &cy);
    const std::uintptr_t cover = ui_cover(cx, cy, 600, 400);
    ASSERT_NE(cover, 0u);
    struct Case {
        const char *where;
        WindowPtr window; /* whose local point the pointer goes to */
        Point local;
        WindowPtr expected;
        bool ordered; /* two of ours there: the server's stacking order says which */
    };
    const Case cases[] = {
        {"the back window alone", back, Point{20, 30}, back, false},
        {"where the front window covers the back one", front, Point{10, 20}, front, true},
        {"the front window alone", front, Point{120, 200}, front, false},
        {"no window of ours, under the cover", back, Point{-20, -30}, nullptr, false},
        {"no window of ours, beside the cover", front, Point{100, 310}, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(c.window), c.local.h, c.local.v, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_handle_sent();
        /* Over the other client's window the program sees no motion: it
         * asks where the pointer is, as it does for a button's state. */
        x_refresh_pointer();
        const unsigned long before = ui_next_request();
        Point global{0, 0};
        EXPECT_EQ(lg_window_mouse_get(&global), c.expected);
        if (!c.ordered) {
            EXPECT_EQ(ui_next_request(), before) << "the server was asked";
        }
        const Point mouse = mouse_in(c.window);
        EXPECT_EQ(mouse.h, c.local.h);
        EXPECT_EQ(mouse.v, c.local.v);
    }
    ui_uncover(cover);
}

/* The exposures waiting in the event queue when the window list is
 * restacked are dispatched at once (the display's update after a restack),
 * before the program fetches another event. */
TEST_F(WindowsTest, ARestackDispatchesTheExposuresWaitingInTheQueue)
{
    WindowPtr w = make(0, Rect{100, 100, 250, 350}, "Exposed");
    WindowPtr other = make(0, Rect{320, 500, 420, 700}, "Other");
    answer_drags(tagged_downs());
    answer_updates();
    const XGeometry canvas = ui_x_geometry(canvas_of(w));
    const std::uintptr_t cover = ui_cover(canvas.x + 20, canvas.y + 30, 60, 40);
    ASSERT_NE(cover, 0u);
    x_pump(300);
    answer_updates();
    ASSERT_TRUE(EmptyRgn(peek(w)->updateRgn));
    ui_uncover(cover);
    ASSERT_GE(ui_queued_exposures(canvas_of(w)), 1) << "the exposure waits in the queue";
    ASSERT_TRUE(EmptyRgn(peek(w)->updateRgn));

    BringToFront(other);
    EXPECT_EQ(ui_queued_exposures(canvas_of(w)), 0);
    SetPort(w);
    Point tl{30, 20};
    LocalToGlobal(&tl);
    RgnHandle expected = NewRgn();
    const Rect uncovered{tl.v, tl.h, static_cast<SInt16>(tl.v + 40), static_cast<SInt16>(tl.h + 60)};
    RectRgn(expected, &uncovered);
    EXPECT_TRUE(EqualRgn(expected, peek(w)->updateRgn))
        << "update " << rect_text((**peek(w)->updateRgn).rgnBBox) << ", expected " << rect_text(uncovered);
    DisposeRgn(expected);
}

/* CalcVisBehind among many windows: the first window and every window
 * behind it whose structure meets the clobbered area get the whole of
 * their port, or nothing when iconified; the windows the area does not
 * reach keep the visible region they had. */
TEST_F(WindowsTest, CalcVisBehindRecomputesTheWindowsTheAreaMeetsAndIconifiedOnesSeeNothing)
{
    constexpr int kColumns = 3, kRows = 4;
    std::vector<WindowPtr> made;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const SInt16 top = static_cast<SInt16>(60 + 110 * (i / kColumns));
        const SInt16 left = static_cast<SInt16>(40 + 200 * (i % kColumns));
        made.push_back(make(0, Rect{top, left, static_cast<SInt16>(top + 60), static_cast<SInt16>(left + 100)},
                            "Grid"));
    }
    answer_drags(tagged_downs());
    answer_updates();
    /* The area reaches the first column only. */
    const Rect area{40, 20, 520, 190};
    const std::size_t inside = 3, outside = 4;  /* iconified, in the first and second column */
    for (std::size_t i : {inside, outside}) {
        gui_window *gw = lg_window_gui_window(made[i]);
        gui_window_set(gw, kGwIconify, 1);
        for (int k = 0; k < 100 && gui_window_get(gw, kGwIconify) != 1; ++k)
            x_pump(50);
        ASSERT_EQ(gui_window_get(gw, kGwIconify), 1) << "window " << i << " was not iconified";
    }
    x_pump(200);
    Rect meet{};
    ASSERT_TRUE(SectRect(&(**peek(made[inside])->strucRgn).rgnBBox, &area, &meet));
    ASSERT_FALSE(SectRect(&(**peek(made[outside])->strucRgn).rgnBBox, &area, &meet));

    const Rect stale{1, 1, 2, 2};
    for (WindowPtr w : made)
        RectRgn(w->visRgn, &stale);
    RgnHandle clobbered = NewRgn();
    RectRgn(clobbered, &area);
    WindowPtr front = WindowList;
    ASSERT_EQ(front, made.back()) << "the last window made stands in front";
    CalcVisBehind(peek(front), clobbered);
    DisposeRgn(clobbered);

    RgnHandle expected = NewRgn();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        WindowPtr w = made[i];
        const bool met = i % kColumns == 0 || w == front;
        if (!met)
            RectRgn(expected, &stale);
        else if (i == inside)
            SetEmptyRgn(expected);
        else
            RectRgn(expected, &w->portRect);
        EXPECT_TRUE(EqualRgn(expected, w->visRgn)) << "visRgn " << rect_text((**w->visRgn).rgnBBox);
    }
    DisposeRgn(expected);
}

/* A window restacked clobbers the visible regions of the windows behind
 * the front one when it is shown; not shown, it covers and uncovers
 * nothing, and every other window keeps the visible region it had. */
TEST_F(WindowsTest, RestackingAWindowNotShownRecomputesNoOtherVisibleRegion)
{
    WindowPtr a = make(0, Rect{60, 40, 160, 240}, "A");
    WindowPtr b = make(0, Rect{100, 80, 200, 280}, "B");
    WindowPtr hidden = make(0, Rect{140, 120, 240, 320}, "Hidden", false);
    answer_updates();
    x_pump(200);
    const Rect stale{1, 1, 2, 2};
    struct Step {
        const char *what;
        std::function<void()> act;
        bool recomputed;
    };
    const Step steps[] = {
        {"not shown, sent to the back", [&] { SendBehind(hidden, nullptr); }, false},
        {"not shown, brought to the front", [&] { BringToFront(hidden); }, false},
        {"not shown, sent behind a named one", [&] { SendBehind(hidden, a); }, false},
        {"shown, sent to the back", [&] { SendBehind(b, nullptr); }, true},
    };
    RgnHandle expected = NewRgn();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        RectRgn(a->visRgn, &stale);
        RectRgn(b->visRgn, &stale);
        step.act();
        for (WindowPtr w : {a, b}) {
            if (step.recomputed)
                RectRgn(expected, &w->portRect);
            else
                RectRgn(expected, &stale);
            EXPECT_TRUE(EqualRgn(expected, w->visRgn)) << "visRgn " << rect_text((**w->visRgn).rgnBBox);
        }
        x_pump(200);
    }
    DisposeRgn(expected);
}

/* Each window finds its own auxiliary record (its variant, its owner)
 * while windows are made and disposed in any order, the front one and one
 * amid the others among them; a disposed window finds only the default
 * record, which ends the list, until a new window takes its place. */
TEST_F(WindowsTest, EachWindowFindsItsOwnAuxiliaryRecordAsWindowsComeAndGo)
{
    const SInt16 procs[] = {0, 4, 8, 1, 12, 5};
    std::vector<WindowPtr> open;
    for (std::size_t i = 0; i < std::size(procs); ++i) {
        const SInt16 at = static_cast<SInt16>(60 + 30 * i);
        open.push_back(make(procs[i], Rect{at, at, static_cast<SInt16>(at + 80), static_cast<SInt16>(at + 160)},
                            "Aux"));
    }
    AuxWinHandle fallback = nullptr;
    EXPECT_FALSE(GetAuxWin(nullptr, &fallback));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ((**fallback).awOwner, nullptr);
    auto expect_own_records = [&](const char *when) {
        SCOPED_TRACE(when);
        for (WindowPtr w : open) {
            const std::size_t i = static_cast<std::size_t>(GetWRefCon(w));
            AuxWinHandle a = nullptr;
            ASSERT_TRUE(GetAuxWin(w, &a)) << "window " << i;
            EXPECT_EQ((**a).awOwner, w) << "window " << i;
            EXPECT_EQ(GetWVariant(w), procs[i] & 15) << "window " << i;
        }
    };
    for (std::size_t i = 0; i < open.size(); ++i)
        SetWRefCon(open[i], static_cast<SInt32>(i));
    expect_own_records("all made");

    WindowPtr front = open.back(), middle = open[2];
    close(front);
    close(middle);
    open.erase(std::find(open.begin(), open.end(), front));
    open.erase(std::find(open.begin(), open.end(), middle));
    expect_own_records("the front and a middle one disposed");
    for (WindowPtr gone : {front, middle}) {
        AuxWinHandle a = nullptr;
        EXPECT_FALSE(GetAuxWin(gone, &a));
        EXPECT_EQ(a, fallback);
    }

    /* New windows, which may take the storage of those disposed. */
    for (SInt16 proc : {4, 8}) {
        WindowPtr w = make(proc, Rect{300, 300, 380, 460}, "Again");
        SetWRefCon(w, static_cast<SInt32>(proc == 4 ? 1 : 2));
        open.push_back(w);
    }
    expect_own_records("two made again");
    close(open.front());
    open.erase(open.begin());
    expect_own_records("the first made disposed");
}

} // namespace
} // namespace lorvo_test

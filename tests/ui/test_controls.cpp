/* The Control Manager over real GUI widgets: standard controls are Motif
 * widgets of the window's canvas kept in step with their records; values,
 * hit tests, tracking, the drawn three-state check box, the pop-up menu's
 * CDEF over the real Menu Manager, controls from 'CNTL' resources, and the
 * fatal paths. */
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/control_private.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Resources.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

// The Control Manager takes Pascal strings, with the length in the first byte, where these tests
// write C literals.
const unsigned char *ps(const char *c)
{
    return lg_darudivo_passtr(c);
}

// The tests use the auxiliary record to reach a control's widget and expect null here once the
// control has been disposed.
AuxCtlHandle aux(ControlHandle c)
{
    return lg_control_get(c);
}

// Compares whole recorded calls, so the text must match to the character. Rectangles are written
// top, left, bottom, right: "PaintRect 10,10,26,120" ends at v 26 and h 120. Calls recorded
// earlier in the test count too, which is why tests clear drawn() before the step they examine.
bool drew(const std::string &call)
{
    return std::find(drawn().begin(), drawn().end(), call) != drawn().end();
}

// Names the group and gives the fatal-path and pop-up fixtures a common base.
class ControlX : public UiTest {};

/* Waits until the window is drawn and the control's widget of that name
 * managed and viewable on the server: what a press on it needs. */
::testing::AssertionResult widget_shown(WindowPtr w, const char *name)
{
    // The state is read afresh on every try, because the widget may be made, managed and mapped at
    // different moments. found and managed are tested before the widget's X window is asked for
    // its geometry.
    if (x_until([&] {
            const XWidgetState s = x_widget(gui_of(w), name);
            return x_window_drawn(gui_of(w)) && s.found && s.managed && ui_x_geometry(s.window).viewable;
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for the window drawn and its widget " << name << " viewable";
}

TEST_F(ControlX, PushButtonIsAMotifWidgetAtItsRectangle)
{
    WindowPtr w = window();
    // Rect lists top, left, bottom, right, while the widget has x, y, width, height. {20, 30, 40,
    // 110} therefore becomes x 30, y 20, width 110 - 30 = 80 and height 40 - 20 = 20, the numbers
    // expected below.
    Rect r{20, 30, 40, 110};
    ControlHandle c = NewControl(w, &r, ps("Accept"), true, 0, 0, 1, pushButProc, 7);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((**c).contrlOwner, w);
    EXPECT_EQ(reinterpret_cast<WindowPeek>(w)->controlList, c);
    EXPECT_EQ(GetControlReference(c), 7);
    const XWidgetState s = x_widget(gui_of(w), "Accept");
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.managed);
    EXPECT_TRUE(s.sensitive);
    EXPECT_EQ(s.widget_class, "XmPushButton");
    EXPECT_EQ(s.label, "Accept");
    EXPECT_EQ(s.x, 30);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.width, 80);
    EXPECT_EQ(s.height, 20);
    /* The auxiliary record reads back where the widget really is. */
    ASSERT_NE(aux(c), nullptr);
    EXPECT_NE((**aux(c)).widget, nullptr);
    const Rect wr = (**aux(c)).widgetRect;
    EXPECT_EQ(wr.left, 30);
    EXPECT_EQ(wr.top, 20);
    EXPECT_EQ(wr.right, 30 + s.width);
    EXPECT_EQ(wr.bottom, 20 + s.height);
    /* Another client sees the button as an X window of its own in the
     * window's tree, at the control's place and size. */
    ASSERT_NE(s.window, 0u);
    const std::uintptr_t shell = ui_shell_of(s.window);
    ASSERT_NE(shell, 0u);
    // xwininfo lists the whole tree under the shell, one line for a window, so the button's own
    // line must be cut out before its geometry is compared.
    const std::string tree =
        x_run("xwininfo -display " + x_display() + " -tree -id " + std::to_string(shell) + " 2>&1");
    char id[32];
    // The space after the number keeps a short id from matching the beginning of a longer one.
    std::snprintf(id, sizeof id, "0x%lx ", static_cast<unsigned long>(s.window));
    const std::size_t at = tree.find(id);
    ASSERT_NE(at, std::string::npos) << tree;
    const std::string line = tree.substr(at, tree.find('\n', at) - at);
    // The listing gives width x height + x + y within the parent. The spaces on both sides make it
    // match this whole field and not part of the absolute position.
    EXPECT_NE(line.find(" 80x20+30+20 "), std::string::npos) << line;
}

TEST_F(ControlX, HiliteInactiveMakesEachStandardWidgetInsensitiveAndBack)
{
    WindowPtr w = window();
    struct Kind {
        SInt16 proc;
        const char *name;
        Rect r;
        Point in;
        SInt16 part; /* -1: the scroll bar's part follows the pointer */
    };
    // The rectangles do not overlap, so all four controls can stay in the window while the loop
    // goes on. Each point is v then h and lies inside its rectangle: {20, 50} is within v 10 to 30
    // and h 10 to 90.
    const Kind kinds[] = {
        {pushButProc, "Go", Rect{10, 10, 30, 90}, Point{20, 50}, inButton},
        {checkBoxProc, "Box", Rect{40, 10, 60, 120}, Point{50, 50}, inCheckBox},
        {radioButProc, "Radio", Rect{70, 10, 90, 120}, Point{80, 50}, inCheckBox},
        {scrollBarProc, "Bar", Rect{10, 200, 150, 216}, Point{80, 208}, -1},
    };
    for (const Kind &k : kinds) {
        Rect r = k.r;
        ControlHandle c = NewControl(w, &r, ps(k.name), true, 0, 0, 1, k.proc, 0);
        ASSERT_TRUE(x_widget(gui_of(w), k.name).sensitive) << k.name;
        // 255 is the highlight value for an inactive control. Three things must follow from it:
        // the record keeps 255, the widget turns insensitive but stays managed, and hit tests give
        // 0. Setting 0 must undo the last two.
        HiliteControl(c, 255);
        EXPECT_EQ((**c).contrlHilite, 255) << k.name;
        EXPECT_FALSE(x_widget(gui_of(w), k.name).sensitive) << k.name;
        EXPECT_TRUE(x_widget(gui_of(w), k.name).managed) << k.name << ": still shown, greyed";
        EXPECT_EQ(TestControl(c, k.in), 0) << k.name << ": an inactive control has no part";
        HiliteControl(c, 0);
        EXPECT_TRUE(x_widget(gui_of(w), k.name).sensitive) << k.name;
        if (k.part >= 0) {
            EXPECT_EQ(TestControl(c, k.in), k.part) << k.name;
        }
    }
}

TEST_F(ControlX, CheckBoxAndRadioButtonAreToggles)
{
    WindowPtr w = window();
    Rect r1{10, 10, 30, 120}, r2{40, 10, 60, 120};
    ControlHandle box = NewControl(w, &r1, ps("Grid"), true, 1, 0, 1, checkBoxProc, 0);
    ControlHandle radio = NewControl(w, &r2, ps("Snap"), true, 0, 0, 1, radioButProc, 0);
    XWidgetState b = x_widget(gui_of(w), "Grid");
    XWidgetState rb = x_widget(gui_of(w), "Snap");
    EXPECT_EQ(b.widget_class, "XmToggleButton");
    EXPECT_TRUE(b.set);
    EXPECT_FALSE(rb.set);
    // The values are swapped through the records alone, radio to 1 and box to 0, and the widgets
    // are read again, since b and rb are copies of the state before the change.
    SetControlValue(radio, 1);
    SetControlValue(box, 0);
    EXPECT_TRUE(x_widget(gui_of(w), "Snap").set);
    EXPECT_FALSE(x_widget(gui_of(w), "Grid").set);
    Point in{20, 20};
    EXPECT_EQ(TestControl(box, in), inCheckBox);
    // The variant is the low four bits of the definition ID. checkBoxProc is 1 and radioButProc is
    // 2, so both are definition 0 and differ in the variant alone.
    EXPECT_EQ(GetControlVariant(box), 1);
    EXPECT_EQ(GetControlVariant(radio), 2);
}

TEST_F(ControlX, ValueIsClampedAndTheScrollBarShowsIt)
{
    WindowPtr w = window();
    Rect r{10, 200, 150, 216};
    ControlHandle c = NewControl(w, &r, ps("bar"), true, 0, 0, 100, scrollBarProc, 0);
    // A value set later is clamped to the range, 500 to 100 here and -5 to 0 below, unlike the
    // value passed to NewControl, which the second bar shows is kept as given.
    SetControlValue(c, 500);
    EXPECT_EQ(GetControlValue(c), 100);
    XWidgetState s = x_widget(gui_of(w), "bar");
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.widget_class, "XmScrollBar");
    EXPECT_EQ(s.value, 100);
    EXPECT_EQ(s.maximum, 100);
    SetControlValue(c, 50);
    // Lowering the maximum must pull the value down with it: 50 under a new maximum of 10 becomes
    // 10, in the record and in the widget.
    SetControlMaximum(c, 10);
    EXPECT_EQ(GetControlValue(c), 10);
    EXPECT_EQ(GetControlMaximum(c), 10);
    s = x_widget(gui_of(w), "bar");
    EXPECT_EQ(s.value, 10);
    EXPECT_EQ(s.maximum, 10);
    SetControlValue(c, -5);
    EXPECT_EQ(GetControlValue(c), 0);
    EXPECT_EQ(x_widget(gui_of(w), "bar").value, 0);
    /* Made with 500 over a maximum of 100: the record keeps the value as
     * given, the widget can show no more than its maximum. */
    Rect r2{10, 240, 150, 256};
    ControlHandle over = NewControl(w, &r2, ps("over"), true, 500, 0, 100, scrollBarProc, 0);
    EXPECT_EQ(GetControlValue(over), 500);
    s = x_widget(gui_of(w), "over");
    EXPECT_EQ(s.value, 100);
    EXPECT_EQ(s.maximum, 100);
    /* Its range stays the record's: half way is half way. */
    SetControlValue(over, 50);
    s = x_widget(gui_of(w), "over");
    EXPECT_EQ(s.value, 50);
    EXPECT_EQ(s.maximum, 100);
    // The maximum has to rise before the value does. With the maximum still at 100, setting 500
    // would be clamped to 100.
    SetControlMaximum(over, 600);
    SetControlValue(over, 500);
    EXPECT_EQ(x_widget(gui_of(w), "over").value, 500);
    EXPECT_EQ(x_widget(gui_of(w), "over").maximum, 600);
}

TEST_F(ControlX, MinimumAboveTheMaximumKeepsTheRecordAndCollapsesTheBar)
{
    WindowPtr w = window();
    Rect r{10, 200, 150, 216};
    ControlHandle c = NewControl(w, &r, ps("bar"), true, 5, 0, 20, scrollBarProc, 0);
    // Starts from 5 in 0 to 20. The minimum of 30 is stored although it is above the maximum,
    // which stays 20, and the value rises from 5 to 30. The widget cannot show a range of 30 to
    // 20, so it gets 30 for both ends and for the value.
    SetControlMinimum(c, 30);
    EXPECT_EQ(GetControlMinimum(c), 30);
    EXPECT_EQ(GetControlMaximum(c), 20);
    EXPECT_EQ(GetControlValue(c), 30);
    const XWidgetState s = x_widget(gui_of(w), "bar");
    EXPECT_EQ(s.minimum, 30);
    EXPECT_EQ(s.maximum, 30);
    EXPECT_EQ(s.value, 30);
}

TEST_F(ControlX, ScrollBarOrientationFollowsTheRectangle)
{
    WindowPtr w = window();
    Rect r{150, 10, 166, 200};
    ControlHandle c = NewControl(w, &r, ps("bar"), true, 0, 0, 10, scrollBarProc, 0);
    // The rectangle is 200 - 10 = 190 wide and 166 - 150 = 16 high, which gives kind 3, the
    // horizontal bar.
    EXPECT_EQ(gui_control_get((**aux(c)).widget, kGcKind), 3);
    // SizeControl takes width, then height. At 16 by 120 the control is taller than wide, so its
    // kind must change to 4, the vertical bar, and the widget must have the new size.
    SizeControl(c, 16, 120);
    EXPECT_EQ(gui_control_get((**aux(c)).widget, kGcKind), 4);
    const XWidgetState s = x_widget(gui_of(w), "bar");
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.height, 120);
}

TEST_F(ControlX, TestControlKeepsVerticalWithANegativeHorizontal)
{
    /* Off the canvas to the left: the packed point must not let h's sign
     * overwrite v. The window is hidden, so the record's rectangle hits. */
    WindowPtr w = window(300, 200, false);
    // The rectangle runs from h -60 to -10 and from v 10 to 30. The point v 20, h -30 is inside
    // it, and v -1 with the same h is above it.
    Rect r{10, -60, 30, -10};
    ControlHandle c = NewControl(w, &r, ps("Left"), true, 0, 0, 1, pushButProc, 0);
    EXPECT_EQ(TestControl(c, Point{20, -30}), inButton);
    EXPECT_EQ(TestControl(c, Point{-1, -30}), 0);
    // -30 is 0xFFE2 in 16 bits. Widened with its sign and combined with v in the upper half, it
    // would fill that half with ones, and v would come back as -1 instead of 20. The next line
    // checks that a negative h survives beside a negative v.
    EXPECT_EQ(lg_control_unpack_point(lg_control_pack_point(Point{20, -30})).v, 20);
    EXPECT_EQ(lg_control_unpack_point(lg_control_pack_point(Point{-7, -30})).h, -30);
}

TEST_F(ControlX, HiddenAndShownControlManagesTheWidget)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90};
    ControlHandle c = NewControl(w, &r, ps("Vanish"), true, 0, 0, 1, pushButProc, 0);
    EXPECT_TRUE(x_widget(gui_of(w), "Vanish").managed);
    // Drops what NewControl drew, so that the erase and the invalidation found below belong to
    // HideControl.
    drawn().clear();
    HideControl(c);
    EXPECT_FALSE(x_widget(gui_of(w), "Vanish").managed);
    EXPECT_EQ((**c).contrlVis, 0);
    // Hiding erases the control's rectangle and also invalidates it, so that the window's next
    // update can redraw what lay beneath.
    EXPECT_TRUE(drew("EraseRect 10,10,30,90"));
    EXPECT_TRUE(drew("InvalRgn 10,10,30,90"));
    ShowControl(c);
    EXPECT_TRUE(x_widget(gui_of(w), "Vanish").managed);
    EXPECT_EQ((**c).contrlVis, 255);
}

TEST_F(ControlX, MovingToWhereItIsNeitherHidesNorRedraws)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90};
    ControlHandle c = NewControl(w, &r, ps("Stay"), true, 0, 0, 1, pushButProc, 0);
    drawn().clear();
    // The same top left corner again: not one drawing call may be recorded, or a program that
    // repeats its layout would flicker.
    MoveControl(c, 10, 10);
    EXPECT_TRUE(drawn().empty());
    // MoveControl takes h, then v, and keeps the size: the right edge becomes 50 + 80 = 130. The
    // old place must be invalidated, since the control no longer covers it.
    MoveControl(c, 50, 60);
    EXPECT_TRUE(drew("InvalRgn 10,10,30,90"));
    EXPECT_EQ((**c).contrlRect.left, 50);
    EXPECT_EQ((**c).contrlRect.top, 60);
    EXPECT_EQ((**c).contrlRect.right, 130);
    const XWidgetState s = x_widget(gui_of(w), "Stay");
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.y, 60);
}

TEST_F(ControlX, TitleGoesToTheWidget)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 120};
    ControlHandle c = NewControl(w, &r, ps("Before"), true, 0, 0, 1, pushButProc, 0);
    SetControlTitle(c, ps("After"));
    Str255 t;
    GetControlTitle(c, t);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(t + 1), t[0]), "After");
    // The widget is still looked up as "Before": it keeps the name it got when it was made, and
    // SetControlTitle changes its label alone.
    const XWidgetState s = x_widget(gui_of(w), "Before");
    EXPECT_EQ(s.label, "After");
    EXPECT_EQ(s.width, 110) << "a new label keeps the control's rectangle";
    EXPECT_EQ(s.height, 20);
}

TEST_F(ControlX, FindControlAnswersFromTheListAndTheTag)
{
    WindowPtr w = window();
    Rect r1{10, 10, 30, 90}, r2{40, 10, 60, 90};
    ControlHandle a = NewControl(w, &r1, ps("One"), true, 0, 0, 1, pushButProc, 0);
    ControlHandle b = NewControl(w, &r2, ps("Two"), true, 0, 0, 1, checkBoxProc, 0);
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(Point{20, 20}, w, &found), inButton);
    EXPECT_EQ(found, a);
    EXPECT_EQ(FindControl(Point{50, 20}, w, &found), inCheckBox);
    EXPECT_EQ(found, b);
    // A miss must also clear found. It still holds b from the call before, and a caller that
    // looked at it without checking the part would act on the wrong control.
    EXPECT_EQ(FindControl(Point{100, 100}, w, &found), 0);
    EXPECT_EQ(found, nullptr);
    // An inactive control is passed over as if it were not there: part 0 and a null handle at a
    // point that gave inButton a moment ago.
    HiliteControl(a, 255);
    EXPECT_EQ(FindControl(Point{20, 20}, w, &found), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ControlX, ClickWithXdotoolReachesTheButtonAsPart10)
{
    WindowPtr w = window();
    Rect r{20, 20, 44, 120};
    ControlHandle c = NewControl(w, &r, ps("Press"), true, 0, 0, 1, pushButProc, 0);
    ASSERT_TRUE(widget_shown(w, "Press"));
    const XWidgetState button = x_widget(gui_of(w), "Press");
    ASSERT_TRUE(button.found);
    // The middle of the widget in window coordinates: 20 + 100 / 2 = 70 across and 20 + 24 / 2 =
    // 32 down. xdotool needs root coordinates, which x_root_point works out.
    const int cx = button.x + button.width / 2, cy = button.y + button.height / 2;
    int rx = 0, ry = 0;
    x_root_point(gui_of(w), cx, cy, &rx, &ry);
    // Flushed before the click, so that the mouse-down taken below cannot be an older one.
    FlushEvents(everyEvent, 0);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    x_button(1, false);
    EventRecord ev{};
    ASSERT_TRUE(take_mouse_down(w, &ev)) << "the click reached the Mac side";
    WindowPtr tagged = nullptr;
    std::uintptr_t extra = 0;
    // The event carries a tag beside its position: the window and, in extra, the widget that was
    // clicked. It must be the widget held in this control's auxiliary record.
    lg_event_current_window(&tagged, nullptr, nullptr, &extra);
    EXPECT_EQ(tagged, w);
    EXPECT_EQ(extra, reinterpret_cast<std::uintptr_t>((**aux(c)).widget));
    Point pt = ev.where;
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(pt, w, &found), inButton);
    EXPECT_EQ(found, c);
    /* The mouse-up is queued: the pointer still over the button gives the
     * part, released outside it gives 0. */
    EXPECT_EQ(pt.h, cx);
    EXPECT_EQ(pt.v, cy);
    // A Point is v first, so cy comes before cx.
    move_pointer(w, Point{static_cast<SInt16>(cy), static_cast<SInt16>(cx)});
    EXPECT_EQ(TrackControl(c, pt, nullptr), inButton);
    EXPECT_EQ((**c).contrlHilite, 0);
    // The second tracking gets a mouse-up of its own. The pointer is then at v 150, h 250, outside
    // the button, so the same starting point gives 0 this time.
    PostEvent(mouseUp, 0);
    move_pointer(w, Point{150, 250});
    EXPECT_EQ(TrackControl(c, pt, nullptr), 0);
    FlushEvents(everyEvent, 0);
}

// An action procedure is a plain function without a context argument, so its calls are noted in
// these two lists. They are filled in step: entry i of both comes from the same call. Clear both
// before a tracking.
std::vector<SInt16> action_parts;
std::vector<UInt32> action_ticks;
void record_action(ControlHandle, SInt16 part)
{
    action_parts.push_back(part);
    action_ticks.push_back(TickCount());
}

/* The user presses a button with xdotool, moves (staying over it, or
 * leaving it) and lets go. Motif tracks the press itself: the program
 * hears of the click, with part 10, only when the button was released
 * over it; released outside, nothing reaches the program. */
TEST_F(ControlX, AButtonPressedWithXdotoolClicksOnlyWhenReleasedOverIt)
{
    WindowPtr w = window();
    Rect r{20, 20, 44, 120};
    ControlHandle c = NewControl(w, &r, ps("Hold"), true, 0, 0, 1, pushButProc, 0);
    ASSERT_TRUE(widget_shown(w, "Hold"));
    int px = 0, py = 0, ix = 0, iy = 0, ox = 0, oy = 0;
    // In window coordinates the press is at h 40, v 30. The second point, 100, 38, is still within
    // the button's h 20 to 120 and v 20 to 44; the third, 250, 150, is outside.
    x_root_point(gui_of(w), 40, 30, &px, &py);
    x_root_point(gui_of(w), 100, 38, &ix, &iy);
    x_root_point(gui_of(w), 250, 150, &ox, &oy);
    for (const bool over : {true, false}) {
        FlushEvents(everyEvent, 0);
        ASSERT_TRUE(x_pointer_to(px, py)) << over;
        x_button(1, true);
        /* The press was made before the round trip: handled with what
         * the server had sent by then. */
        x_handle_sent();
        EventRecord ev{};
        // EventAvail looks without removing, so a click that came too early is still in the queue.
        // The result is kept and checked after the release.
        const bool early = EventAvail(mDownMask, &ev);
        const bool moved = over ? x_pointer_to(ix, iy) : x_pointer_to(ox, oy);
        // The button is let go before the results are asserted: an assertion that ended the test
        // sooner would leave it held down on the display for the tests that follow.
        x_button(1, false);
        EXPECT_FALSE(early) << over << ": nothing while the button is held";
        ASSERT_TRUE(moved) << over;
        // Called in both passes. When the release was outside, the expected answer is false, which
        // shows that no click was delivered.
        const bool down = take_mouse_down(w, &ev);
        EXPECT_EQ(down, over) << over;
        if (down) {
            ControlHandle found = nullptr;
            EXPECT_EQ(FindControl(ev.where, w, &found), inButton);
            EXPECT_EQ(found, c);
        }
        // Takes in what the server has already sent and then empties the queue, so that events of
        // this pass are not mistaken for those of the next.
        x_handle_sent();
        FlushEvents(everyEvent, 0);
    }
}

TEST_F(ControlX, TrackingAfterReleaseAnswersAtOnce)
{
    WindowPtr w = window();
    Rect r{20, 20, 44, 120};
    ControlHandle c = NewControl(w, &r, ps("Quick"), true, 0, 0, 1, pushButProc, 0);
    FlushEvents(everyEvent, 0);
    move_pointer(w, Point{150, 250});
    // No button is held and the pointer is far off at v 150, h 250, yet the answer is the part at
    // the starting point: with the click already over, the pointer's present place must not turn
    // it into a miss.
    EXPECT_EQ(TrackControl(c, Point{30, 30}, nullptr), inButton);
    // The tracking flag must be down again once TrackControl has returned.
    EXPECT_FALSE(lg_control_in_track());
}

TEST_F(ControlX, ScrollArrowsCallTheActionProcedureEveryFourTicks)
{
    WindowPtr w = window();
    Rect r{10, 250, 190, 266};
    ControlHandle c = NewControl(w, &r, ps("arrows"), true, 50, 0, 100, scrollBarProc, 0);
    ASSERT_TRUE(widget_shown(w, "arrows"));
    // y counts from the top of the bar, which runs from v 10 to 190: 4 gives v 14, in the upper
    // arrow, and 175 gives v 185, in the lower one. h 258 is the middle of its 16 pixels.
    for (const auto &[y, part] : {std::pair<int, SInt16>{4, inUpButton}, std::pair<int, SInt16>{175, inDownButton}}) {
        action_parts.clear();
        action_ticks.clear();
        int rx = 0, ry = 0;
        x_root_point(gui_of(w), 258, 10 + y, &rx, &ry);
        FlushEvents(everyEvent, 0);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_button(1, true);
        EventRecord ev{};
        // A scroll bar's press arrives while the button is still down, unlike a push button's,
        // which comes with the release. The tracking below can therefore follow a held button.
        ASSERT_TRUE(take_mouse_down(w, &ev)) << part;
        Point pt = ev.where;
        move_pointer(w, pt);
        /* The button goes up in a while: xdotool, started in the
         * background, releases it. */
        x_run("(sleep 0.4; DISPLAY=" + x_display() + " xdotool mouseup 1) >/dev/null 2>&1 &");
        // TrackControl returns when the button goes up, so the release had to be arranged before
        // this call.
        EXPECT_EQ(TrackControl(c, pt, &record_action), part);
        // 0.4 seconds are about 24 ticks of a sixtieth of a second, room for some six calls at
        // four ticks apart. At least two are required, or the loop over the intervals would have
        // nothing to compare.
        ASSERT_GE(action_parts.size(), 2u) << part;
        for (SInt16 p : action_parts)
            EXPECT_EQ(p, part);
        // Starts at 1 because each entry is compared with the one before it. The difference has a
        // lower bound alone: a slow machine may stretch the interval.
        for (std::size_t i = 1; i < action_ticks.size(); ++i)
            EXPECT_GE(action_ticks[i] - action_ticks[i - 1], 4u);
        x_handle_sent();
        FlushEvents(everyEvent, 0);
    }
}

TEST_F(ControlX, PageDownAtTheMaximumFindsNoPart)
{
    WindowPtr w = window();
    Rect r{10, 250, 190, 266};
    ControlHandle c = NewControl(w, &r, ps("pages"), true, 0, 0, 100, scrollBarProc, 0);
    ASSERT_TRUE(widget_shown(w, "pages"));
    int rx = 0, ry = 0;
    // v 150 lies in the lower part of the bar, below the thumb when the value is half way and
    // above the down arrow.
    x_root_point(gui_of(w), 258, 150, &rx, &ry);
    FlushEvents(everyEvent, 0);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    EventRecord ev{};
    ASSERT_TRUE(take_mouse_down(w, &ev)) << "the press reached the Mac side";
    Point pt = ev.where;
    // The same point is tested with two values. At 50 there is still something to page to, and it
    // answers inPageDown; at the maximum of 100 both TestControl and FindControl must give 0.
    SetControlValue(c, 50);
    EXPECT_EQ(TestControl(c, pt), inPageDown);
    SetControlValue(c, 100);
    EXPECT_EQ(TestControl(c, pt), 0);
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(pt, w, &found), 0);
    // The button has been held since the press above. It is let go here and the resulting events
    // are cleared away.
    x_run("DISPLAY=" + x_display() + " xdotool mouseup 1 2>&1");
    x_handle_sent();
    FlushEvents(everyEvent, 0);
}

TEST_F(ControlX, ThreeStateCheckBoxIsDrawnWithACrossForBothStates)
{
    WindowPtr w = window();
    Rect r{10, 10, 26, 120};
    // The minimum of -1 is what makes this check box a three-state one: its values are -1, 0 and
    // 1. It gets no widget and is drawn by the definition procedure.
    ControlHandle c = NewControl(w, &r, ps("Mixed"), true, -1, -1, 1, checkBoxProc, 0);
    EXPECT_FALSE(x_widget(gui_of(w), "Mixed").found && x_widget(gui_of(w), "Mixed").managed);
    EXPECT_EQ((**aux(c)).widget, nullptr);
    // The box is a square as high as the control, 26 - 10 = 16 pixels, at the left edge. Its frame
    // lies one pixel inside, from 11 to 25, and the two diagonals run between 12 and 23 within the
    // frame.
    const std::vector<std::string> cross = {"FrameRect 11,11,25,25", "LineTo 12,12-23,23", "LineTo 23,12-12,23"};
    for (SInt16 value : {-1, 1}) {
        drawn().clear();
        // The control already has the value -1 on the first pass, so setting it need not draw
        // anything; Draw1Control makes sure there is a drawing to examine.
        SetControlValue(c, value);
        Draw1Control(c);
        for (const std::string &call : cross)
            EXPECT_TRUE(drew(call)) << value << ": " << call;
        EXPECT_TRUE(drew("DrawString 31,24 Mixed"));
    }
    drawn().clear();
    SetControlValue(c, 0);
    EXPECT_TRUE(drew("EraseRect 10,10,26,26")) << "129 redraws the box alone";
    // The value 0 shows the empty box, so a diagonal here would mean that the cross had been left
    // in.
    EXPECT_FALSE(drew("LineTo 12,12-23,23"));
    /* Pressed (hilite 11), the box's frame is three pixels thick, on the
     * screen as well. */
    const int thin = x_non_white_pixels(gui_of(w), 10, 10, 16, 16);
    HiliteControl(c, inCheckBox);
    const int thick = x_non_white_pixels(gui_of(w), 10, 10, 16, 16);
    // A frame one pixel thick around 14 by 14 pixels covers 14 * 14 - 12 * 12 = 52. Three pixels
    // thick and growing inwards, it covers 14 * 14 - 8 * 8 = 132, which is 80 more. The limits of
    // 40 and 60 leave some room below both numbers.
    EXPECT_GT(thin, 40);
    EXPECT_GT(thick, thin + 60);
    HiliteControl(c, 0);
    EXPECT_EQ(x_non_white_pixels(gui_of(w), 10, 10, 16, 16), thin);
    EXPECT_EQ(TestControl(c, Point{15, 50}), inCheckBox);
    HiliteControl(c, 255);
    // Greying covers the whole control, title included, and not just the 16 pixel box.
    EXPECT_TRUE(drew("PaintRect 10,10,26,120"));
    EXPECT_EQ(TestControl(c, Point{15, 50}), 0);
}

TEST_F(ControlX, GuiDestroyingTheWidgetIsForgottenAndRemadeOnDraw)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90};
    ControlHandle c = NewControl(w, &r, ps("Again"), true, 0, 0, 1, pushButProc, 0);
    gui_control *first = (**aux(c)).widget;
    ASSERT_NE(first, nullptr);
    // The test gives the notice itself, then frees the widget. This order matters: the record has
    // to let go of the pointer first, or the drawing below would use a freed widget.
    lg_control_gui_control_destroyed(first);
    EXPECT_EQ((**aux(c)).widget, nullptr);
    gui_control_free(first);
    // Drawing a control whose record has no widget makes a new one, managed like the first.
    Draw1Control(c);
    EXPECT_NE((**aux(c)).widget, nullptr);
    EXPECT_TRUE(x_widget(gui_of(w), "Again").managed);
}

TEST_F(ControlX, DisposeAndKillUnlinkEverything)
{
    WindowPtr w = window();
    Rect r1{10, 10, 30, 90}, r2{40, 10, 60, 90}, r3{70, 10, 90, 90};
    ControlHandle a = NewControl(w, &r1, ps("A"), true, 0, 0, 1, pushButProc, 0);
    ControlHandle b = NewControl(w, &r2, ps("B"), true, 0, 0, 1, pushButProc, 0);
    NewControl(w, &r3, ps("C"), true, 0, 0, 1, pushButProc, 0);
    // B is the middle one of three, so removing it has to join its neighbours. A broken link would
    // show in the count, which must be 2.
    DisposeControl(b);
    EXPECT_EQ(lg_control_get(b), nullptr);
    int count = 0;
    for (ControlHandle c = reinterpret_cast<WindowPeek>(w)->controlList; c; c = (**c).nextControl)
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(x_widget(gui_of(w), "B").found);
    // Disposes the controls still in the window's list. Afterwards the list is empty, and the
    // auxiliary record and widget of A are gone as well.
    KillControls(w);
    EXPECT_EQ(reinterpret_cast<WindowPeek>(w)->controlList, nullptr);
    EXPECT_EQ(lg_control_get(a), nullptr);
    EXPECT_FALSE(x_widget(gui_of(w), "A").found);
}

TEST_F(ControlX, AuxiliaryRecordAndDefaultRing)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90};
    ControlHandle c = NewControl(w, &r, ps("Ring"), true, 0, 0, 1, pushButProc, 0);
    AuxCtlHandle h = nullptr;
    EXPECT_TRUE(GetAuxiliaryControlRecord(c, &h));
    EXPECT_EQ((**h).acOwner, c);
    EXPECT_EQ((**h).acReserved >> 24, 0u);
    // For a null control the answer is false, but h is still set, to a default record without an
    // owner. A caller can thus read through h in both cases.
    EXPECT_FALSE(GetAuxiliaryControlRecord(nullptr, &h));
    EXPECT_EQ((**h).acOwner, nullptr) << "the default record";
    EXPECT_EQ(lg_darudivo_control_default_ring(c, true), noErr);
    EXPECT_EQ((**aux(c)).pushedDefaultRing, 1);
    EXPECT_EQ(lg_darudivo_control_default_ring(nullptr, true), paramErr);
}

// Put in place of the installed procedure for a moment, so that ReplaceGestalt hands the real one
// back. Its answer of -1 differs from the real one's 1.
OSErr probe_gestalt(OSType, std::intptr_t *response)
{
    *response = -1;
    return noErr;
}

TEST_F(ControlX, GestaltPopAnswers)
{
    std::intptr_t answer = 0;
    EXPECT_EQ(Gestalt(0x706F7021 /* 'pop!' */, &answer), noErr);
    EXPECT_EQ(answer, 1);
    /* The procedure itself, taken out and put back: any other selector
     * it is asked gets "unknown" and no answer. */
    SelectorFunctionUPP installed = &probe_gestalt;
    // installed goes in holding the probe and must come out holding the former procedure. The
    // check that it differs from the probe further down shows that it was really written.
    ASSERT_EQ(ReplaceGestalt(0x706F7021, &probe_gestalt, &installed), noErr);
    SelectorFunctionUPP back = nullptr;
    // The real procedure is put back before it is examined, so that a failing check below does not
    // leave the probe installed.
    ASSERT_EQ(ReplaceGestalt(0x706F7021, installed, &back), noErr);
    EXPECT_EQ(back, &probe_gestalt);
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed, &probe_gestalt);
    // 7 is a marker: an unknown selector must return the error and leave the caller's variable
    // alone.
    answer = 7;
    EXPECT_EQ(installed(0x71756974 /* 'quit' */, &answer), gestaltUnknownErr);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(installed(0x706F7021, &answer), noErr);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Gestalt(0x706F7021, &answer), noErr) << "put back";
}

/* The fatal paths, each in a fresh process of the suite: the box shows the
 * exact message and the program ends with status 1. */
class ControlXDeath : public ControlX {
protected:
    void SetUp() override
    {
        // In this style the child runs the test again from its beginning up to the EXPECT_EXIT,
        // instead of going on as a forked copy. It thus has an X connection of its own and does
        // not share the parent's.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ControlX::SetUp();
    }
};

TEST_F(ControlXDeath, ControlOfAnUnknownDefinitionIsFatal)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90};
    // 7 * 16 asks for definition 7, variant 0, which has neither a widget nor a procedure here.
    // The handle's address differs from run to run, so the pattern accepts eight places of
    // hexadecimal digits or spaces. The reader is armed inside the statement because the message
    // box appears in the child.
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            NewControl(w, &r, ps("Odd"), true, 0, 0, 1, 7 * 16, 0);
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|ControlHandle 0x[ 0-9a-f]{8} has no gui or defproc\n");
}

TEST_F(ControlXDeath, UndefinedMessagesAndVariantsAreFatal)
{
    WindowPtr w = window();
    Rect r{10, 10, 30, 90}, s{40, 200, 180, 216};
    ControlHandle button = NewControl(w, &r, ps("B"), true, 0, 0, 1, pushButProc, 0);
    ControlHandle bar = NewControl(w, &s, ps("S"), true, 0, 0, 1, scrollBarProc, 0);
    // The two controls reach different definition procedures, which report the same message
    // number, 12, in different words.
    const std::vector<std::pair<ControlHandle, std::string>> cases = {
        {button, "cdef 0: 12, undefined message"},
        {bar, "darudivo_control_defproc 12, undefined message"},
    };
    for (const auto &[c, text] : cases)
        EXPECT_EXIT(
            {
                x_arm_message_box_reader();
                lg_control_call_cdef(c, 12, 0);
            },
            ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|" + text + "\n");
    Rect t{60, 10, 80, 90};
    // Adding 3 gives definition 0 with variant 3, one past the radio button's 2. The control is
    // made hidden, and the error is expected from the hit test, whose name the message contains.
    ControlHandle odd = NewControl(w, &t, ps("V"), false, 0, 0, 1, pushButProc + 3, 0);
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            TestControl(odd, Point{70, 20});
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|cdef 0: testCntl: unknown variant\n");
}

/* The pop-up's CDEF over the real Menu Manager: menu 300 "One", "Two",
 * "Three" in the menu list, shown as a Motif pop-up menu and chosen from
 * with xdotool. */
class ControlXPopup : public ControlX {
protected:
    void SetUp() override
    {
        ControlX::SetUp();
        menu_ = NewMenu(300, ps("Kind"));
        ASSERT_NE(menu_, nullptr);
        AppendMenu(menu_, ps("One;Two;Three"));
        // -1 puts the menu in the part of the menu list kept for submenus and pop-ups, so it can
        // be found by its ID without appearing in the menu bar.
        InsertMenu(menu_, -1);
    }
    void TearDown() override
    {
        // The base is torn down while the menu still exists. The menu is then taken off the list
        // before it is disposed, so that the list does not hold a dead handle.
        ControlX::TearDown();
        DeleteMenu(300);
        DisposeMenu(menu_);
    }
    CharParameter mark(SInt16 item) const
    {
        CharParameter m = 0;
        GetItemMark(menu_, item, &m);
        return m;
    }
    enum class Choice { Middle, Away };
    /* Tracks the pop-up from a press that has ended while the user, with
     * xdotool, clicks the middle of its three items or away from it once
     * it shows (looked for at the control's box, right of the title);
     * where the pane showed. */
    static XGeometry track_with_user(WindowPtr w, ControlHandle c, Point inside, Choice choice,
                                     const std::string &png)
    {
        int px = 0, py = 0, away_x = 0, away_y = 0;
        // 10 is the control's left edge, 60 the title's width and 5 a step into the box; v 28 is
        // within the control's 20 to 44.
        x_root_point(gui_of(w), 10 + 60 + 5, 28, &px, &py);
        x_root_point(gui_of(w), 280, 180, &away_x, &away_y);
        XGeometry pane;
        // TrackControl does not return while the menu is up, so the user's part has to run in a
        // thread of its own. The thread writes pane, which this function reads after the join.
        std::thread user([&] {
            // Looks every 100 ms, at most 50 times, which gives the menu about five seconds to
            // show.
            for (int i = 0; i < 50 && !pane.exists; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                pane = ui_popup_at(px, py);
            }
            if (pane.exists && !png.empty())
                ui_screenshot(png);
            // The middle of a pane with three items is the second one, "Two". If no pane was
            // found, the click goes to the away point whatever the choice was.
            const bool middle = pane.exists && choice == Choice::Middle;
            const int x = middle ? pane.x + pane.width / 2 : away_x, y = middle ? pane.y + pane.height / 2 : away_y;
            x_run("DISPLAY=" + x_display() + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                  " sleep 0.2 click 1 >/dev/null 2>&1");
        });
        PostEvent(mouseUp, 0); /* the press that started the tracking has ended */
        move_pointer(w, inside);
        // An action of -1 tells the pop-up's definition to track with its own procedure. The
        // expected part is 1 both when an item is chosen and when the user clicks away.
        EXPECT_EQ(TrackControl(c, inside, reinterpret_cast<ControlActionUPP>(-1)), 1);
        // The thread refers to this function's local variables, so it must have ended before they
        // go out of scope.
        user.join();
        return pane;
    }
    MenuHandle menu_ = nullptr;
};

TEST_F(ControlXPopup, PopUpTakesItsMenuDrawsAndTracks)
{
    WindowPtr w = window();
    Rect r{20, 10, 44, 250};
    // For a pop-up the three numbers have other meanings at creation: 0 is the title's style, 300
    // the menu's ID and 60 the title's width. Once the control is made they are replaced by
    // ordinary values: minimum 1, maximum 3 for the three items, and the current item 1.
    ControlHandle c = NewControl(w, &r, ps("Kind:"), true, 0, 300, 60, popupMenuProc, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetControlMinimum(c), 1);
    EXPECT_EQ(GetControlMaximum(c), 3);
    EXPECT_EQ(GetControlValue(c), 1);
    EXPECT_EQ(GetControlAction(c), reinterpret_cast<ControlActionUPP>(-1));
    EXPECT_EQ((**aux(c)).widget, nullptr) << "drawn, not a widget";
    /* The title and the current item (the frames in the window's GUI
     * colours are drawn by the Window Manager, past the recorded traps). */
    const auto count = [](const std::string &prefix) {
        return std::count_if(drawn().begin(), drawn().end(),
                             [&](const std::string &d) { return d.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("DrawString"), 2);
    EXPECT_TRUE(std::any_of(drawn().begin(), drawn().end(),
                            [](const std::string &d) { return d.find(" One") != std::string::npos; }));
    EXPECT_GT(x_non_white_pixels(gui_of(w), 10, 20, 240, 24), 0) << "the pop-up shows in the window";
    /* The box is narrowed to the title plus the menu's width, measured
     * with the current item checked. */
    SetItemMark(menu_, 1, checkMark);
    CalcMenuSize(menu_);
    const int menu_width = (**menu_).menuWidth;
    // The check mark was set for the measuring alone and is taken off again, so that the marks
    // found after the tracking are the control's own doing.
    SetItemMark(menu_, 1, noMark);
    ASSERT_GT(menu_width, 0);
    // The control's rectangle ends at h 250. With this limit the point beyond, five pixels past
    // the menu's width, is at most 244 and so still inside the rectangle: a part of 0 there comes
    // from the narrowed box.
    ASSERT_LT(10 + 60 + menu_width, 240) << "the test's box must leave room beyond the menu";
    Point inside{32, static_cast<SInt16>(10 + 60 + menu_width / 2)};
    Point beyond{32, static_cast<SInt16>(10 + 60 + menu_width + 5)};
    EXPECT_EQ(TestControl(c, inside), 1);
    EXPECT_EQ(TestControl(c, beyond), 0);
    /* A click pops the real menu up past the title with the current item
     * alone checked; the user chooses "Two", which becomes the value. */
    SetItemMark(menu_, 3, checkMark);
    drawn().clear();
    TempDir dir;
    const std::string png = dir.file("popup.png");
    const XGeometry pane = track_with_user(w, c, inside, Choice::Middle, png);
    ASSERT_TRUE(pane.exists) << "the pop-up menu was on the screen";
    // The check mark is on item 1 although "Two" was chosen: it was set for the item current when
    // the menu popped up. The mark put on item 3 beforehand must be gone.
    EXPECT_EQ(mark(1), checkMark);
    EXPECT_EQ(mark(2), noMark);
    EXPECT_EQ(mark(3), noMark);
    int rx = 0, ry = 0;
    // The menu is expected one pixel past the title, at h 71 in the window; eight pixels either
    // way allow for the pane's border and shadow.
    x_root_point(gui_of(w), 10 + 60 + 1, 0, &rx, &ry);
    EXPECT_GE(pane.x, rx - 8) << "the menu shows past the title";
    EXPECT_LE(pane.x, rx + 8);
    EXPECT_EQ(GetControlValue(c), 2);
    EXPECT_TRUE(std::any_of(drawn().begin(), drawn().end(),
                            [](const std::string &d) { return d.find(" Two") != std::string::npos; }));
    // With LORVO_KEEP_SCREENSHOTS set to a path, the picture is copied there for someone to look
    // at.
    if (const char *keep = std::getenv("LORVO_KEEP_SCREENSHOTS"))
        x_run(std::string("cp ") + png + " " + keep);
    /* Choosing nothing (a click away from the menu) changes nothing. */
    EXPECT_TRUE(track_with_user(w, c, inside, Choice::Away, "").exists);
    EXPECT_EQ(GetControlValue(c), 2);
    /* The menu came from the menu list: disposing the control keeps it. */
    DisposeControl(c);
    EXPECT_EQ(GetMenuHandle(300), menu_);
    EXPECT_EQ(CountMItems(menu_), 3);
}

TEST_F(ControlXPopup, PopUpUndefinedMessageIsFatal)
{
    // Set here because this fixture derives from ControlX and does not pass through the SetUp of
    // ControlXDeath.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowPtr w = window();
    Rect r{20, 10, 44, 250};
    ControlHandle c = NewControl(w, &r, ps("Kind:"), true, 0, 300, 60, popupMenuProc, 0);
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            lg_control_call_cdef(c, 12, 0);
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|popup cdef : 12, undefined message\n");
}

TEST_F(ControlXPopup, PopUpOfAMissingMenuStaysEmpty)
{
    WindowPtr w = window();
    Rect r{20, 10, 44, 250};
    // No menu has the ID 999. The control is still made, but without menu data, and a point in the
    // middle of its box finds no part.
    ControlHandle c = NewControl(w, &r, ps("None:"), true, 0, 999, 60, popupMenuProc, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((**c).contrlData, nullptr);
    EXPECT_EQ(TestControl(c, Point{32, 100}), 0);
}

/* A control from a 'CNTL' resource of a resource file of the test's own,
 * in the resource's big-endian layout. */
std::vector<UInt8> cntl_bytes(Rect r, SInt16 value, bool visible, SInt16 max, SInt16 min, SInt16 proc, SInt32 ref,
                              const char *title)
{
    std::vector<UInt8> out;
    const auto word = [&](SInt16 v) {
        // The high byte goes first. The value is made unsigned before the shift, so a negative one
        // gives its plain bits: -2 is 0xFFFE and becomes FF FE.
        out.push_back(static_cast<UInt8>(static_cast<UInt16>(v) >> 8));
        out.push_back(static_cast<UInt8>(v & 0xFF));
    };
    // The order matters: the resource has the maximum before the minimum, while NewControl takes
    // the minimum first.
    for (SInt16 v : {r.top, r.left, r.bottom, r.right, value, static_cast<SInt16>(visible ? 1 : 0), max, min, proc})
        word(v);
    // The 32-bit reference is written as two words, the high one first: 0x12345678 becomes 12 34
    // 56 78.
    word(static_cast<SInt16>(static_cast<UInt32>(ref) >> 16));
    word(static_cast<SInt16>(ref & 0xFFFF));
    // The title is a Pascal string, so its length must fit in one byte.
    out.push_back(static_cast<UInt8>(std::strlen(title)));
    out.insert(out.end(), title, title + std::strlen(title));
    return out;
}

TEST_F(ControlX, GetNewControlReadsItsCntlResource)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
    // Removes a file that an interrupted run may have left. The result is ignored, since normally
    // there is none.
    HDelete(vref, dir, ps("controls"));
    HCreateResFile(vref, dir, ps("controls"));
    const SInt16 ref = HOpenResFile(vref, dir, ps("controls"), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    const auto add = [](const std::vector<UInt8> &bytes, SInt16 id) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        // On success the handle belongs to the resource file, so it is not disposed here.
        AddResource(h, 0x434E544C, id, ps("")); /* 'CNTL' */
        return ResError();
    };
    ASSERT_EQ(add(cntl_bytes(Rect{20, 30, 40, 130}, 1, true, 1, 0, checkBoxProc, 0x12345678, "Grid"), 400), noErr);
    ASSERT_EQ(add(cntl_bytes(Rect{60, 30, 76, 230}, 40, false, 100, 10, scrollBarProc, -2, "bar"), 401), noErr);
    // Six bytes hold three words, so the data ends before the rectangle's fourth.
    ASSERT_EQ(add({0, 20, 0, 30, 0, 40}, 402), noErr);

    WindowPtr w = window();
    ControlHandle box = GetNewControl(400, w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((**box).contrlOwner, w);
    EXPECT_EQ(GetControlReference(box), 0x12345678);
    EXPECT_EQ(GetControlVariant(box), 1);
    EXPECT_EQ(GetControlValue(box), 1);
    const XWidgetState b = x_widget(gui_of(w), "Grid");
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.widget_class, "XmToggleButton");
    EXPECT_TRUE(b.managed);
    EXPECT_TRUE(b.set);
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(TestControl(box, Point{30, 40}), inCheckBox);

    /* A hidden scroll bar: each field from its place in the resource. */
    ControlHandle bar = GetNewControl(401, w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((**bar).contrlVis, 0);
    EXPECT_EQ(GetControlMinimum(bar), 10);
    EXPECT_EQ(GetControlMaximum(bar), 100);
    EXPECT_EQ(GetControlValue(bar), 40);
    EXPECT_EQ(GetControlVariant(bar), 0);
    EXPECT_EQ(GetControlReference(bar), -2);
    EXPECT_FALSE(x_widget(gui_of(w), "bar").managed);

    /* A resource cut short, a missing one, or no window: nil. */
    EXPECT_EQ(GetNewControl(402, w), nullptr);
    EXPECT_EQ(GetNewControl(403, w), nullptr);
    EXPECT_EQ(GetNewControl(400, nullptr), nullptr);
    // New controls go to the head of the list, so bar, the last one made, must still be first. A
    // control linked in by one of the three failed calls would have taken its place.
    EXPECT_EQ(reinterpret_cast<WindowPeek>(w)->controlList, bar) << "only the two controls were made";

    // The file is closed before it is deleted, which also releases the resources read from it.
    CloseResFile(ref);
    HDelete(vref, dir, ps("controls"));
}

TEST_F(ControlX, ControlWindowScreenshot)
{
    WindowPtr w = window(320, 200);
    Rect r1{20, 20, 44, 120}, r2{60, 20, 80, 160}, r3{90, 20, 110, 160}, r4{10, 290, 190, 306};
    Rect r5{170, 20, 186, 280}, r6{120, 20, 136, 160}, r7{20, 140, 44, 240};
    NewControl(w, &r1, ps("OK"), true, 0, 0, 1, pushButProc, 0);
    NewControl(w, &r2, ps("Show grid"), true, 1, 0, 1, checkBoxProc, 0);
    NewControl(w, &r3, ps("Snap"), true, 0, 0, 1, radioButProc, 0);
    NewControl(w, &r4, ps("vbar"), true, 30, 0, 100, scrollBarProc, 0);
    NewControl(w, &r5, ps("hbar"), true, 70, 0, 100, scrollBarProc, 0);
    NewControl(w, &r6, ps("Mixed"), true, -1, -1, 1, checkBoxProc, 0);
    HiliteControl(NewControl(w, &r7, ps("Cancel"), true, 0, 0, 1, pushButProc, 0), 255);
    /* Each control is drawn where its rectangle says, on the white of the
     * window: buttons and scroll bars fill theirs with their shades, a
     * toggle shows its indicator and its label on white. The space
     * between them stays white. */
    struct Place {
        const char *name;
        Rect r;
        int least; /* non-white pixels, in hundredths of the rectangle */
    };
    for (const Place &p : {Place{"OK", r1, 25}, Place{"Show grid", r2, 4}, Place{"Snap", r3, 4}, Place{"vbar", r4, 50},
                           Place{"hbar", r5, 50}, Place{"Mixed", r6, 4}, Place{"Cancel", r7, 25}}) {
        // OK covers 100 * 24 = 2400 pixels, so its 25 hundredths ask for 600; "Show grid" covers
        // 140 * 20 = 2800 and needs 112, since a toggle is mostly white.
        const int area = (p.r.right - p.r.left) * (p.r.bottom - p.r.top);
        const int drawn = x_non_white_pixels(gui_of(w), p.r.left, p.r.top, p.r.right - p.r.left, p.r.bottom - p.r.top);
        EXPECT_GE(drawn, area * p.least / 100) << p.name << " is not drawn where it stands";
    }
    // The square from h 180 to 270 and v 60 to 150 touches no control: the toggles end at h 160,
    // the vertical bar begins at 290, Cancel ends at v 44 and the horizontal bar begins at 170.
    EXPECT_EQ(x_non_white_pixels(gui_of(w), 180, 60, 90, 90), 0) << "the space between the controls";
    TempDir dir;
    const std::string png = dir.file("controls.png");
    ASSERT_TRUE(x_screenshot(gui_of(w), png));
    if (const char *keep = std::getenv("LORVO_KEEP_SCREENSHOTS"))
        x_run(std::string("cp ") + png + " " + keep);
}

} // namespace
} // namespace lorvo_test

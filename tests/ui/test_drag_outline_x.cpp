/* TrackDrag's outline in a real window on the shared display: the outline
 * is the item's bounds set with SetDragItemBounds, drawn in gray with
 * patXor where the pointer (moved with xdotool) takes it, keeping the
 * offset at which the item was grabbed, erased from its old place at each
 * move and from the window when the button comes up there, after which the
 * window's receive handler gets the drag. The button's state is scripted
 * in WaitMouseUp's slot, which also reads the window's pixels back between
 * two polls. */
#include <mac/Drag.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lorvo_test;

constexpr FlavorType kText = 0x54455854; /* 'TEXT' */

/* A window-local rectangle's frame (its one-pixel border) and its inside:
 * how many pixels of each are not white. */
struct FrameLook {
    int border = 0;
    int inside = 0;
};

/* The script the WaitMouseUp slot plays: at each poll, the look of the
 * outline's expected places so far, then the next pointer place (global),
 * or the release once there is none. */
struct Script {
    gui_window *window = nullptr;
    std::vector<Point> moves;
    std::vector<Rect> expected; /* local outline after each move */
    std::vector<std::vector<FrameLook>> looks;
    int polls = 0;
};
Script script;

FrameLook look(const Rect &r)
{
    FrameLook l;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int all = x_non_white_pixels(script.window, r.left, r.top, w, h);
    l.inside = x_non_white_pixels(script.window, r.left + 1, r.top + 1, w - 2, h - 2);
    l.border = all - l.inside;
    return l;
}

Boolean scripted_wait_mouse_up()
{
    const int poll = script.polls++;
    x_pump(100);
    std::vector<FrameLook> now;
    for (int i = 0; i < poll && i < static_cast<int>(script.expected.size()); ++i)
        now.push_back(look(script.expected[static_cast<std::size_t>(i)]));
    script.looks.push_back(now);
    if (poll >= static_cast<int>(script.moves.size()))
        return false;
    SInt16 x = 0, y = 0;
    lg_window_global_to_device(nullptr, script.moves[static_cast<std::size_t>(poll)], &x, &y);
    EXPECT_TRUE(x_pointer_to(x, y));
    x_refresh_pointer();
    return true;
}

std::vector<DragReference> received;
OSErr receiver(WindowPtr, void *, DragReference drag)
{
    received.push_back(drag);
    return noErr;
}

class OutlineDragX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(x_menus_start());
        mac_init();
        start_windows();
        lg_drag_init();
        ASSERT_EQ(NewDrag(&drag_), noErr);
    }
    void TearDown() override
    {
        if (drag_)
            DisposeDrag(drag_);
        if (window_)
            DisposeWindow(window_);
        lg_drag_init();
        x_pump(50);
        TrapTablesTest::TearDown();
    }
    DragReference drag_ = nullptr;
    WindowPtr window_ = nullptr;
};

TEST_F(OutlineDragX, TheItemsBoundsFollowThePointerInGrayAndGoWhenReleased)
{
    const Rect place{100, 100, 300, 400};
    window_ = NewWindow(nullptr, &place, reinterpret_cast<ConstStr255Param>("\4Drop"), true, plainDBox,
                        reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    EraseRect(&window_->portRect);
    x_pump(300);
    ASSERT_EQ(FrontWindow(), window_);
    script = Script{};
    script.window = static_cast<gui_window *>(lg_window_gui_window(window_));
    ASSERT_NE(script.window, nullptr);
    ASSERT_EQ(x_non_white_pixels(script.window, 0, 0, 300, 200), 0) << "the window starts white";
    received.clear();
    ASSERT_EQ(InstallReceiveHandler(receiver, window_, nullptr), noErr);

    /* The item: 20 high and 60 wide at (110, 110) global, grabbed 10 down
     * and 10 right of its corner. */
    ASSERT_EQ(AddDragItemFlavor(drag_, 1, kText, "t", 1, 0), noErr);
    const Rect bounds{110, 110, 130, 170};
    ASSERT_EQ(SetDragItemBounds(drag_, 1, &bounds), noErr);
    EventRecord down{};
    down.what = mouseDown;
    down.where = Point{120, 120};
    /* Into the window at (150, 200) global, then 20 down and 30 right. */
    script.moves = {Point{150, 200}, Point{170, 230}};
    script.expected = {Rect{40, 90, 60, 150}, Rect{60, 120, 80, 180}};
    slot_of(0xA977) = as_proc(&scripted_wait_mouse_up);

    EXPECT_EQ(TrackDrag(drag_, &down, nullptr), noErr);
    EXPECT_EQ(received, (std::vector<DragReference>{drag_})) << "released over the window, it receives";
    ASSERT_EQ(script.looks.size(), 3u);
    /* After the first move: the outline at its first place, a gray frame
     * (every other pixel of the border) with nothing inside. */
    ASSERT_EQ(script.looks[1].size(), 1u);
    EXPECT_GE(script.looks[1][0].border, 60);
    EXPECT_LE(script.looks[1][0].border, 100);
    EXPECT_EQ(script.looks[1][0].inside, 0);
    /* After the second: gone from the first place, shown at the second. */
    ASSERT_EQ(script.looks[2].size(), 2u);
    EXPECT_EQ(script.looks[2][0].border, 0);
    EXPECT_GE(script.looks[2][1].border, 60);
    EXPECT_LE(script.looks[2][1].border, 100);
    EXPECT_EQ(script.looks[2][1].inside, 0);
    /* Released: the window is white again. */
    x_pump(100);
    EXPECT_EQ(x_non_white_pixels(script.window, 0, 0, 300, 200), 0);
}

} // namespace

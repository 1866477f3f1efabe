/* Bringing windows forward on the real X application under mwm: BringToFront
 * reorders the window list and the X stacking with it, and changes the
 * activation only when the front window changes. */
#include <gtest/gtest.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

WindowPeek peek(WindowPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

std::uintptr_t canvas_of(WindowPtr w)
{
    return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), 6));
}

class FrontX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11_MWM"));
        mac_init();
        start_windows();
        mac_flush_events();
    }
    void TearDown() override
    {
        for (WindowPtr w : made_)
            DisposeWindow(w);
        made_.clear();
        x_pump(50);
        TrapTablesTest::TearDown();
    }
    WindowPtr make(const Rect &r, const char *title, SInt16 procID = documentProc)
    {
        unsigned char t[256];
        t[0] = static_cast<unsigned char>(std::strlen(title));
        std::memcpy(t + 1, title, t[0]);
        WindowPtr w = NewWindow(nullptr, &r, t, true, procID, reinterpret_cast<WindowPtr>(-1), true, 0);
        made_.push_back(w);
        x_pump(200);
        return w;
    }
    /* The window list, front first. */
    static std::vector<WindowPtr> window_list()
    {
        std::vector<WindowPtr> out;
        for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
            out.push_back(reinterpret_cast<WindowPtr>(p));
        return out;
    }
    /* The canvases of the window list, front first. */
    static std::vector<std::uintptr_t> list_canvases()
    {
        std::vector<std::uintptr_t> out;
        for (WindowPtr w : window_list())
            out.push_back(canvas_of(w));
        return out;
    }
    /* The activate and deactivate events of the queue: window, active. */
    static std::vector<std::pair<std::uintptr_t, int>> activations()
    {
        std::vector<std::pair<std::uintptr_t, int>> out;
        EventRecord e{};
        while (GetNextEvent(activMask, &e))
            out.emplace_back(e.message, e.modifiers & activeFlag);
        return out;
    }
    std::vector<WindowPtr> made_;
};

TEST_F(FrontX, BringToFrontReordersListAndStackingAndActivatesANewFront)
{
    WindowPtr a = make(Rect{80, 40, 240, 240}, "A");
    WindowPtr b = make(Rect{120, 80, 280, 280}, "B");
    WindowPtr c = make(Rect{160, 120, 320, 320}, "C");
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

    /* The last one: the list, the stacking and the activation follow. */
    BringToFront(b);
    x_pump(300);
    EXPECT_EQ(window_list(), (std::vector<WindowPtr>{b, a, c}));
    EXPECT_EQ(ui_stacking(list_canvases()), list_canvases());
    EXPECT_EQ(CurActivate, b);
    EXPECT_EQ(CurDeactive, a);
    EXPECT_TRUE(peek(b)->hilited);
    EXPECT_FALSE(peek(a)->hilited);
}

TEST_F(FrontX, FocusGivenToABackShellComesAsADragClickThatSelectsIt)
{
    WindowPtr back = make(Rect{100, 60, 220, 260}, "Back", noGrowDocProc);
    WindowPtr front = make(Rect{140, 300, 260, 500}, "Front", noGrowDocProc);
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

} // namespace
} // namespace lorvo_test

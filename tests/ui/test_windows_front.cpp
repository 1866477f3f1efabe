/* Bringing windows forward on the real X application under mwm: BringToFront
 * reorders the window list and the X stacking with it, and changes the
 * activation only when the front window changes. */
#include <gtest/gtest.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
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
    WindowPtr make(const Rect &r, const char *title)
    {
        unsigned char t[256];
        t[0] = static_cast<unsigned char>(std::strlen(title));
        std::memcpy(t + 1, title, t[0]);
        WindowPtr w = NewWindow(nullptr, &r, t, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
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

} // namespace
} // namespace lorvo_test

/* Windows placed in widgets of the application's own, on the shared
 * display: a window built into a drawing area draws into that widget's X
 * window and hears its exposures, and leaves the widget when it goes; a
 * window's shell made under a parent widget of the application's. The
 * real Window Manager makes the windows; the suite holds the display's
 * lock while it reads pixels. */
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/palette_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "tests/ui/window_parent_x_side.h"

#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"
#include "toolbox/ui/window_internal.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lorvo_test {
namespace {

class WindowParentX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11"));
        ASSERT_TRUE(px_open("X11"));
        mac_init();
        start_windows();
        mac_flush_events();
        ASSERT_TRUE(wp_make_host(300, 200, 120, 80, &host_)) << "waited for the host widget to show";
    }
    void TearDown() override
    {
        SetPort(nullptr);
        wp_destroy_host(host_);
        TrapTablesTest::TearDown();
    }
    static WindowPtr make(bool visible)
    {
        const Rect r{200, 300, 280, 420};
        static const unsigned char title[] = "\x06" "Placed";
        return NewCWindow(nullptr, &r, title, visible, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
    }
    HostWidgets host_;
};

TEST_F(WindowParentX, AWindowBuiltIntoAWidgetDrawsThereAndLeavesIt)
{
    lg_darudivo_set_next_popup_parent(host_.area);
    WindowPtr w = make(true);
    ASSERT_NE(w, nullptr);
    gui_window *gw = lg_window_gui_window(w);
    const std::uintptr_t area = wp_window_of(host_.area);
    EXPECT_EQ(gui_window_get(gw, kGwWidget), reinterpret_cast<std::intptr_t>(host_.area)) << "the widget is the canvas";
    EXPECT_EQ(static_cast<std::uintptr_t>(gui_window_get(gw, kGwDrawable)), area) << "the window draws into it";
    EXPECT_EQ(wp_shell_parent(gw), nullptr) << "no shell";

    SetPort(w);
    BeginUpdate(w);
    EndUpdate(w);
    const Rect r{10, 10, 30, 30};
    ForeColor(blackColor);
    PaintRect(&r);
    EXPECT_EQ(px_pixel(area, 20, 20), 0u) << "black where the window painted";
    EXPECT_NE(px_pixel(area, 50, 50), 0u) << "not elsewhere";

    /* An exposure of the widget is the window's to redraw. */
    wp_expose(area, 0, 0, 40, 40);
    EventRecord e{};
    bool update = false;
    for (int i = 0; i < 50 && !update; ++i) {
        x_pump(20);
        update = GetNextEvent(updateMask, &e) && e.message == reinterpret_cast<std::uintptr_t>(w);
    }
    EXPECT_TRUE(update) << "waited for the update event of the exposure";
    BeginUpdate(w);
    EndUpdate(w);

    /* The window goes, the widget stays, and its exposures reach nothing
     * that went with the window. */
    DisposeWindow(w);
    EXPECT_EQ(wp_window_of(host_.area), area);
    wp_expose(area, 0, 0, 40, 40);
    x_pump(100);
    /* The setting served one creation only. */
    WindowPtr next = make(false);
    EXPECT_NE(wp_shell_parent(lg_window_gui_window(next)), nullptr) << "the next window has a shell again";
    DisposeWindow(next);
}

TEST_F(WindowParentX, TheNextShellsParentIsTheWidgetGivenOnce)
{
    lg_darudivo_set_next_window_parent(host_.shell);
    WindowPtr w = make(false);
    EXPECT_EQ(wp_shell_parent(lg_window_gui_window(w)), host_.shell);
    WindowPtr next = make(false);
    void *usual = wp_shell_parent(lg_window_gui_window(next));
    EXPECT_NE(usual, nullptr);
    EXPECT_NE(usual, host_.shell) << "one creation took the parent";
    DisposeWindow(next);
    DisposeWindow(w);
    /* Showing a window whose shell has the host as parent works as any. */
    lg_darudivo_set_next_window_parent(host_.shell);
    WindowPtr shown = make(true);
    x_pump(200);
    EXPECT_TRUE(gui_window_get(lg_window_gui_window(shown), kGwMapped) != 0) << "shown";
    DisposeWindow(shown);
}

using FullScreenX = WindowParentX;

/* Full screen: the screen's rectangle in global coordinates (no frame
 * here: no window manager runs on this display), the decorations gone when
 * bare; back: the window's own rectangle and its kind's decorations. */
TEST_F(FullScreenX, TheWindowTakesTheScreenAndGivesItBack)
{
    WindowPtr w = make(true);
    gui_window *gw = lg_window_gui_window(w);
    x_pump(100);
    const long decorated = wp_decorations(gw);
    ASSERT_GT(decorated, 0) << "a document window is decorated";
    const auto *screen = reinterpret_cast<const SInt16 *>(gui_app_get(kGaScreenSize));
    const SInt16 sw = screen[0], sh = screen[1];
    const Point origin = lg_window_device_to_global(nullptr, 0, 0);
    Rect r{};
    lg_darudivo_full_screen_size_window(w, true, true, false, &r);
    EXPECT_EQ(r.left, origin.h);
    EXPECT_EQ(r.top, origin.v);
    EXPECT_EQ(r.right - r.left, sw);
    EXPECT_EQ(r.bottom - r.top, sh) << "no frame, no bar of its own";
    EXPECT_EQ(wp_decorations(gw), 2) << "bare: a border only";

    const auto *at = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwPosition));
    const Point place = lg_window_device_to_global(nullptr, at[0], at[1]);
    const auto *size = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwSize));
    const SInt16 width = size[0], height = size[1];
    lg_darudivo_full_screen_size_window(w, false, false, false, &r);
    EXPECT_EQ(r.left, place.h);
    EXPECT_EQ(r.top, place.v);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_EQ(wp_decorations(gw), decorated) << "its kind's decorations again";

    /* A record that is no window of ours changes nothing. */
    Rect untouched{1, 2, 3, 4};
    GrafPort port{};
    lg_darudivo_full_screen_size_window(&port, true, true, false, &untouched);
    EXPECT_EQ(untouched.right, 4);
    DisposeWindow(w);
}

using FinderIconX = WindowParentX;

/* The desktop icon from an lg_wm::four_cc("ICN#") of a resource file of the caller's, and
 * from the application's resources when the file cannot be opened; other
 * types and missing icons change nothing. */
TEST_F(FinderIconX, TheIconOfAResourceFileBecomesTheWindowsDesktopIcon)
{
    static const unsigned char name[] = "\x0A" "Icon files", nothing[] = "\x07" "Nothing", none[] = "\x00";
    FSSpec spec{};
    FSMakeFSSpec(0, 0, name, &spec);
    FSpDelete(&spec);
    FSpCreateResFile(&spec, lg_wm::four_cc("WZKS"), lg_wm::four_cc("rsrc"), 0);
    ASSERT_EQ(ResError(), noErr);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    std::vector<unsigned char> want(128);
    for (std::size_t i = 0; i < 128; ++i)
        want[i] = static_cast<unsigned char>(i * 37 + 11);
    Handle icn = NewHandleClear(256);
    std::memcpy(*icn, want.data(), 128);
    std::memset(*icn + 128, 0xFF, 128);
    AddResource(icn, lg_wm::four_cc("ICN#"), 300, none);
    Handle other = NewHandleClear(1024);
    AddResource(other, lg_wm::four_cc("icl4"), 300, none);
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    WindowPtr w = make(true);
    gui_window *gw = lg_window_gui_window(w);
    const SInt16 before = CurResFile();
    lg_darudivo_set_finder_icon(w, &spec, lg_wm::four_cc("ICN#"), 300);
    EXPECT_EQ(wp_icon_bits(gw), want);
    EXPECT_EQ(CurResFile(), before) << "the current resource file is given back";
    /* Another type, a missing icon: the icon stays. */
    lg_darudivo_set_finder_icon(w, &spec, lg_wm::four_cc("icl4"), 300);
    lg_darudivo_set_finder_icon(w, &spec, lg_wm::four_cc("ICN#"), 301);
    EXPECT_EQ(wp_icon_bits(gw), want);
    /* A file that is not there: the application's resources, where there
     * is no such icon either. */
    FSSpec missing{};
    FSMakeFSSpec(0, 0, nothing, &missing);
    lg_darudivo_set_finder_icon(w, &missing, lg_wm::four_cc("ICN#"), 300);
    EXPECT_EQ(wp_icon_bits(gw), want);
    EXPECT_EQ(CurResFile(), before);
    DisposeWindow(w);
    FSpDelete(&spec);
}

} // namespace
} // namespace lorvo_test

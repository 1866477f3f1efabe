/* The shell's windows as the user meets them on the display: a registered
 * window gets its update, its clicks, its keys and its close through the
 * real event loop, from input that X delivers (xdotool) and a close that
 * the window manager would send; floating windows stay above documents in
 * the server's stacking order. */
#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/shell/shell.h"
#include "editor/shell/winref.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

std::vector<std::string> g_seen;

void souris(Point *local, UInt32, EventModifiers)
{
    g_seen.push_back("mouse " + std::to_string(local->h) + "," + std::to_string(local->v));
}

void touche(SInt16 c, EventModifiers, std::uintptr_t, UInt32)
{
    g_seen.push_back(std::string("key ") + static_cast<char>(c));
}

void mise_a_jour(UInt8)
{
    g_seen.push_back("update");
}

void fermeture(EventModifiers)
{
    g_seen.push_back("close");
}

std::uintptr_t canvas_of(WindowPtr w)
{
    return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
}

class ShellOnScreen : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        /* The events come from the display here, through the real loop. */
        patched().real_wait = true;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]),
                        0xA860 & 0x3FF, kToolboxTrapType);
        g_seen.clear();
    }

    /* Runs the shell's loop until what has been seen, or about five
     * seconds. */
    bool loop_until(const std::string &what)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            (void)SqMainStep();
            for (const std::string &s : g_seen)
                if (s == what)
                    return true;
        }
        return false;
    }

    /* Clicks the window's content at a local point, as the user does. */
    void click(WindowPtr w, int h, int v)
    {
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(w), h, v, &rx, &ry);
        x_run("DISPLAY=" + x_display() + " xdotool mousemove --sync " + std::to_string(rx) + " " +
              std::to_string(ry) + " click 1 2>&1");
    }
};

TEST_F(ShellOnScreen, ARegisteredWindowGetsItsUpdateClickKeyAndClose)
{
    TestWindow w;
    ASSERT_NE(w.ptr(), nullptr);
    SelectWindow(w.ptr());
    SqAddWindow(w.ptr(), &souris, &touche, &mise_a_jour, &fermeture, nullptr, nullptr, false);
    EXPECT_TRUE(loop_until("update")) << "a new window is drawn through its update procedure";
    click(w.ptr(), 50, 40);
    EXPECT_TRUE(loop_until("mouse 50,40")) << testing::PrintToString(g_seen);
    x_run("DISPLAY=" + x_display() + " xdotool windowfocus --sync " +
          std::to_string(ui_shell_of(canvas_of(w.ptr()))) + " key q 2>&1");
    EXPECT_TRUE(loop_until("key q")) << testing::PrintToString(g_seen);
    ui_send_delete(ui_shell_of(canvas_of(w.ptr())));
    EXPECT_TRUE(loop_until("close")) << testing::PrintToString(g_seen);
    EXPECT_TRUE(take_messages().empty());
    SqRmveWind(w.ptr());
}

TEST_F(ShellOnScreen, FloatingWindowsStayAboveDocuments)
{
    const Rect r1{60, 60, 200, 260}, r2{90, 120, 300, 420}, r3{120, 200, 330, 500};
    WindowPtr palette = nullptr, doc1 = nullptr, doc2 = nullptr;
    ASSERT_EQ(NewWindowReference(&palette, &r1, P("Palette"), true, kSqClassFloating, reinterpret_cast<WindowPtr>(-1),
                                 0, nullptr),
              noErr);
    ASSERT_EQ(NewWindowReference(&doc1, &r2, P("First"), true, 0x1000, reinterpret_cast<WindowPtr>(-1), 0, nullptr),
              noErr);
    ASSERT_EQ(NewWindowReference(&doc2, &r3, P("Second"), true, 0x1000, reinterpret_cast<WindowPtr>(-1), 0, nullptr),
              noErr);
    ASSERT_TRUE(palette && doc1 && doc2);
    x_pump(100);
    const std::vector<std::uintptr_t> canvases = {canvas_of(palette), canvas_of(doc2), canvas_of(doc1)};
    EXPECT_EQ(ui_stacking(canvases), canvases) << "the newest document under the palette";
    SelectWindow(doc1);
    x_pump(100);
    EXPECT_EQ(ui_stacking(canvases), (std::vector<std::uintptr_t>{canvases[0], canvases[2], canvases[1]}))
        << "a selected document rises to just under the palette";
    EXPECT_EQ(SqFrontNonFloatingWindow(), doc1);
    EXPECT_TRUE(ui_screenshot(::testing::TempDir() + "shell_floating.png"));
    DisposeWindow(doc2);
    DisposeWindow(doc1);
    DisposeWindow(palette);
}

} // namespace

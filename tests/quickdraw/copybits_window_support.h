/* The fixture of the CopyBits suites on real windows: the X application
 * started on the fixture's private display, the real Window Manager (with
 * the Menu and Dialog Managers it starts) and one colour window of the
 * Window Manager, shown, current and white, whose X drawable CopyBits
 * draws on. What the window shows is read back from its X window with
 * XGetImage on the application's own connection, so that the reads follow
 * every request the program made; the X image calls are counted by
 * wrapping them at link time. The suites hold their display's lock: no
 * other suite's window may cover this one while it is read. */
#ifndef LORVO_TESTS_QUICKDRAW_COPYBITS_WINDOW_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_COPYBITS_WINDOW_SUPPORT_H

#include "tests/gui/mac_side.h"
#include "tests/quickdraw/random_world.h"
#include "tests/quickdraw/x_pixels_support.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {

constexpr SInt16 kWinW = 64, kWinH = 48;

class CopyBitsWindowTest : public TrapTablesTest {
protected:
    explicit CopyBitsWindowTest(const char *fixture) : fixture_(fixture) {}

    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x(fixture_));
        mac_init();
        start_windows();
        mac_flush_events();
        device_ = GetMainDevice();
        ASSERT_NE(device_, nullptr);
        const Rect r{120, 140, static_cast<SInt16>(120 + kWinH), static_cast<SInt16>(140 + kWinW)};
        const unsigned char title[] = "\x08" "CopyBits";
        window_ = reinterpret_cast<WindowPtr>(
            NewCWindow(nullptr, &r, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0));
        ASSERT_NE(window_, nullptr);
        x_pump(200);
        SetPort(window_);
        BeginUpdate(window_);
        EndUpdate(window_);
        lg_shape_drawable *d = lg_window_drawable_for_window(window_);
        ASSERT_NE(d, nullptr);
        xid_ = lg_shape_drawable_xid(d);
        ASSERT_NE(xid_, 0u);
        ASSERT_EQ(xid_, static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(window_), kGwDrawable)))
            << "the drawable is the window's canvas";
        white_ = static_cast<std::uint32_t>(Color2Index(&RGBWhite));
        paint_window(0, 0, kWinW, kWinH, white_);
        x_image_calls() = XImageCalls{};
    }
    void TearDown() override
    {
        SetPort(nullptr);
        if (window_)
            DisposeWindow(window_);
        window_ = nullptr;
        x_pump(50);
        TrapTablesTest::TearDown();
    }

    CGrafPtr port() const { return reinterpret_cast<CGrafPtr>(window_); }
    /* The window's own pixels, as Mac code hands them to CopyBits. */
    const BitMap *window_bits() const { return lg_qd_port_bits(window_); }

    /* The window's pixels of (x, y, w, h), as the X server holds them. */
    std::vector<std::uint32_t> shown(int x, int y, int w, int h)
    {
        x_sync();
        return x_read_pixels(xid_, x, y, w, h);
    }
    /* Sets (x, y, w, h) of the window to one pixel value on the server. */
    void paint_window(int x, int y, int w, int h, std::uint32_t pixel) { x_fill(xid_, x, y, w, h, pixel); }

    /* "" when the window's (dx, dy, w, h) holds the world's (sx, sy ...)
     * pixels. */
    std::string window_shows(PixMapHandle pm, SInt16 sx, SInt16 sy, SInt16 dx, SInt16 dy, SInt16 w, SInt16 h)
    {
        return shows_world(shown(dx, dy, w, h), pm, sx, sy, dx, dy, w, h, [](UInt32 v) { return v; });
    }

    const char *fixture_;
    GDHandle device_ = nullptr;
    WindowPtr window_ = nullptr;
    std::uintptr_t xid_ = 0;
    std::uint32_t white_ = 0;
};

} // namespace lorvo_test

#endif

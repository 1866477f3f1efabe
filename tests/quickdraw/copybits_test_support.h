/* The fixture of the CopyBits suites on the private X servers: the real
 * Memory and Resource Managers with the System file, Colour QuickDraw, the
 * image transfer and the X back end, a screen device of the display's
 * depth, and a port of the device's depth whose pixels are memory of the
 * test that an X pixmap mirrors: the drawing state finds the pixmap through
 * the table of mirrored base addresses. */
#ifndef LORVO_TESTS_QUICKDRAW_COPYBITS_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_COPYBITS_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/core/resource_volume.h"
#include "tests/core/test_memory_support.h"
#include "tests/quickdraw/random_world.h"
#include "tests/quickdraw/x_pixels_support.h"
#include "tests/traps/trap_test_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/cpixel.h"
#include "toolbox/quickdraw/gworld.h"
#include "toolbox/quickdraw/icons.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace lorvo_test {

constexpr SInt16 kW = 64, kH = 48;

/* The real X application started once for the process on the fixture's
 * display (the shared-memory segment belongs to its connection); a screen
 * device of the display's depth current and main; a colour window port of
 * kW x kH over an X pixmap, white. */
class CopyBitsTest : public MemoryTest {
protected:
    CopyBitsTest(const char *fixture, int depth, SInt32 mode, std::intptr_t visual)
        : fixture_(fixture), depth_(depth), mode_(mode), visual_(visual)
    {
    }

    void SetUp() override
    {
        MemoryTest::SetUp();
        volume_install(dir_.path());
        ResLoad = 1;
        CurApRefNum = 0;
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileSystem) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &sys_), noErr);
            }
        }
        ASSERT_GT(sys_, 0);
        ASSERT_EQ(lg_resource_init_chain(sys_), sys_);
        ASSERT_EQ(start_gui_application(display_name(fixture_)), "");
        ASSERT_EQ(gui_display_depth(), depth_);
        /* The device kind and colour that the screen device takes from the
         * X application. */
        ASSERT_EQ(gui_app_get(kGaDeviceKind, 0, 0), visual_);
        ASSERT_EQ(gui_app_get(kGaColourDevice, 0, 0), 1);
        /* QuickDraw's own GetPort. */
        slot_of(0xA874) = lg_toolbox_base_traptable[0x074];
        lg_qd_fill_standard_procs();
        lg_qd_port_list_reset();
        /* The table of mirrored base addresses, as QuickDraw's start
         * makes it. */
        if (!lg_qd_drawable_table)
            lg_qd_drawable_table = lg_ht_new("i", "i", 64);
        saved_scrn_ = ScrnBase;
        ScrnBase = lg_qd_screen_base();
        lg_qd_set_screen_pixel_byte_order(1);
        lg_qd_colour_cache_flush();
        lg_qd_black_index = lg_qd_white_index = -1;
        HiliteMode = 0x80;
        screenBits = {ScrnBase, 80, {0, 0, 480, 640}};
        for (UInt8 &b : black.pat)
            b = 0xFF;
        white = {};
        device_ = NewGDevice(0, mode_);
        ASSERT_NE(device_, nullptr);
        TheGDevice = MainDevice = DeviceList = device_;
        (**(**device_).gdPMap).baseAddr = ScrnBase;
        window_drawable_ = lg_shape_pixmap_drawable(kW, kH, static_cast<SInt16>(depth_));
        ASSERT_NE(window_drawable_, nullptr);
        window_xid_ = lg_shape_drawable_xid(window_drawable_);
        x_fill(window_xid_, 0, 0, kW, kH, depth_ == 8 ? 0 : 0xFFFFFF);
        OpenCPort(&window_);
        **window_.portPixMap = **(**device_).gdPMap;
        const SInt16 row = static_cast<SInt16>(kW * (**window_.portPixMap).pixelSize / 8);
        pixels_.assign(static_cast<std::size_t>(row) * kH, 0);
        (**window_.portPixMap).baseAddr = reinterpret_cast<Ptr>(pixels_.data());
        (**window_.portPixMap).rowBytes = static_cast<SInt16>(row | 0x8000);
        lg_qd_new_port_info(pixels_.data(), window_drawable_);
        (**window_.portPixMap).bounds = {0, 0, kH, kW};
        window_.portRect = {0, 0, kH, kW};
        RectRgn(window_.visRgn, &window_.portRect);
        x_image_calls() = XImageCalls{};
    }
    void TearDown() override
    {
        thePort = nullptr;
        CloseCPort(&window_);
        if (window_.grafVars)
            DisposeHandle(window_.grafVars);
        /* The table forgets the mirror without freeing it. */
        lg_shape_drawable *mirror = lg_qd_drawable_for_base(pixels_.data());
        lg_qd_new_port_info(pixels_.data(), nullptr);
        if (mirror)
            lg_shape_drawable_free(mirror);
        window_drawable_ = nullptr;
        TheGDevice = MainDevice = DeviceList = nullptr;
        lg_qd_disposegdevice(device_);
        lg_qd_port_list_dispose();
        ScrnBase = saved_scrn_;
        lg_resource_close_all();
        volume_remove();
        MemoryTest::TearDown();
    }

    const BitMap *window_bits() { return lg_qd_port_bits(reinterpret_cast<GrafPtr>(&window_)); }

    /* The port's pixels of (x, y, w, h): its mirror's while there is one,
     * else memory's (a write in software writes the mirror back and drops
     * it). */
    std::vector<std::uint32_t> shown(int x, int y, int w, int h)
    {
        if (lg_shape_drawable *d = lg_qd_drawable_for_base(pixels_.data()))
            return x_read_pixels(lg_shape_drawable_xid(d), x, y, w, h);
        std::vector<std::uint32_t> out;
        const int depth = (**window_.portPixMap).pixelSize;
        const int row = (**window_.portPixMap).rowBytes & 0x3FFF;
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) {
                const UInt32 p = lg::get_pixel(pixels_.data() + v * row, u, depth);
                out.push_back(depth == 32 ? p & 0xFFFFFFu : p);
            }
        return out;
    }
    /* Sets (x, y, w, h) of the port's pixels to one value, where they are. */
    void paint_window(int x, int y, int w, int h, std::uint32_t pixel)
    {
        if (lg_shape_drawable *d = lg_qd_drawable_for_base(pixels_.data())) {
            x_fill(lg_shape_drawable_xid(d), x, y, w, h, pixel);
            return;
        }
        const int depth = (**window_.portPixMap).pixelSize;
        const int row = (**window_.portPixMap).rowBytes & 0x3FFF;
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u)
                lg::put_pixel(pixels_.data() + v * row, u, depth, pixel);
    }

    /* "" when the window's (dx, dy, w, h) holds the world's (sx, sy ...)
     * pixels, each through f. */
    template <typename F>
    std::string window_shows(PixMapHandle pm, SInt16 sx, SInt16 sy, SInt16 dx, SInt16 dy, SInt16 w, SInt16 h, F f)
    {
        return shows_world(shown(dx, dy, w, h), pm, sx, sy, dx, dy, w, h, f);
    }
    std::string window_shows(PixMapHandle pm, SInt16 sx, SInt16 sy, SInt16 dx, SInt16 dy, SInt16 w, SInt16 h)
    {
        return window_shows(pm, sx, sy, dx, dy, w, h, [](UInt32 v) { return v; });
    }

    const char *fixture_;
    int depth_;
    SInt32 mode_;
    std::intptr_t visual_;
    TempDir dir_;
    SInt16 sys_ = 0;
    Ptr saved_scrn_ = nullptr;
    GDHandle device_ = nullptr;
    CGrafPort window_{};
    std::vector<UInt8> pixels_;
    lg_shape_drawable *window_drawable_ = nullptr;
    std::uintptr_t window_xid_ = 0;
};

} // namespace lorvo_test

#endif

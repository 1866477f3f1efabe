/* Colormaps on the depth-8 server (PseudoColor): the private colormap of
 * start-up, colours written into pixels, and the probe that tells free,
 * writable and read-only cells apart. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"


#include <algorithm>
#include <vector>

namespace {

using namespace lorvo_test;

class XColormap8Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        ASSERT_TRUE(start_gui_app("X11_DEPTH8"));
    }
};

TEST_F(XColormap8Test, StartUpChoosesAPrivateColormapOfItsOwn)
{
    EXPECT_EQ(gui_globals.depth, 8u);
    EXPECT_EQ(gui_globals.device_kind, kGuiCmapLookup);
    EXPECT_EQ(gui_globals.visual_class, static_cast<unsigned>(PseudoColor));
    EXPECT_NE(gui_globals.colormap, DefaultColormap(gui_globals.display, 0));
    EXPECT_EQ(gui_app_get(kGaDeviceKind), kGuiCmapLookup);
    EXPECT_EQ(gui_app_get(kGaColourDevice), 1);
}

TEST_F(XColormap8Test, PixelSetWritesWhatTheServerReadsBack)
{
    /* Three cells the application may write (the widgets hold some
     * read-only). */
    std::vector<std::int32_t> flags(256);
    std::vector<float> r(256), g(256), b(256);
    gui_cmap_query(flags.data(), r.data(), g.data(), b.data());
    std::vector<std::uint32_t> writable;
    for (std::uint32_t p = 0; p < 256 && writable.size() < 3; p += 37)
        for (std::uint32_t q = p; q < 256; ++q)
            if (flags[q] == 0 && std::find(writable.begin(), writable.end(), q) == writable.end()) {
                writable.push_back(q);
                break;
            }
    ASSERT_EQ(writable.size(), 3u);
    const std::uint32_t pixels[3] = {writable[0], writable[1], writable[2]};
    const float colours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.75f}, {0.0f, 0.0f, 0.0f}};
    ASSERT_EQ(gui_pixel_set(3, pixels, colours), 0);
    Display *d = gui_globals.display;
    const int bits = DefaultVisual(d, 0)->bits_per_rgb;
    const unsigned mask = (0xFFFFu << (16 - bits)) & 0xFFFF;
    for (int i = 0; i < 3; ++i) {
        XColor c{};
        c.pixel = pixels[i];
        XQueryColor(d, gui_globals.colormap, &c);
        EXPECT_EQ(c.red & mask, static_cast<unsigned>(colours[i][0] * 65535.0f) & mask) << i;
        EXPECT_EQ(c.green & mask, static_cast<unsigned>(colours[i][1] * 65535.0f) & mask) << i;
        EXPECT_EQ(c.blue & mask, static_cast<unsigned>(colours[i][2] * 65535.0f) & mask) << i;
    }
    /* No entry still makes an (empty) store; more than 256 are refused. */
    EXPECT_EQ(gui_pixel_set(0, nullptr, nullptr), 0);
    std::vector<std::uint32_t> many(257, 5);
    std::vector<float> rgb(257 * 3, 0.5f);
    EXPECT_EQ(gui_pixel_set(257, many.data(), reinterpret_cast<const float(*)[3]>(rgb.data())), -1);
    EXPECT_EQ(gui_pixel_set(-1, pixels, colours), -1);
}

TEST_F(XColormap8Test, ProbeTellsFreeWritableAndReadOnlyCellsApart)
{
    Display *d = gui_globals.display;
    Display *other = own_display("X11_DEPTH8");
    ASSERT_NE(other, nullptr);
    /* A fresh colormap in which another client holds a read-only cell and
     * a read-write one; the rest is free. */
    const Colormap map = XCreateColormap(d, gui_globals.root, gui_globals.visual, AllocNone);
    XSync(d, False);
    XColor ro{};
    ro.red = 0x1200;
    ro.green = 0x3400;
    ro.blue = 0x5600;
    ASSERT_TRUE(XAllocColor(other, map, &ro));
    unsigned long rw = 0;
    ASSERT_TRUE(XAllocColorCells(other, map, False, nullptr, 0, &rw, 1));
    XSync(other, False);
    const Colormap saved = gui_globals.colormap;
    gui_globals.colormap = map;
    std::vector<std::int32_t> flags(256);
    std::vector<float> r(256), g(256), b(256);
    gui_cmap_query(flags.data(), r.data(), g.data(), b.data());
    gui_globals.colormap = saved;
    EXPECT_EQ(flags[ro.pixel], 1) << "read-only for another client";
    EXPECT_NEAR(r[ro.pixel], ro.red / 65535.0f, 1.0f / 256);
    EXPECT_NEAR(g[ro.pixel], ro.green / 65535.0f, 1.0f / 256);
    EXPECT_NEAR(b[ro.pixel], ro.blue / 65535.0f, 1.0f / 256);
    EXPECT_EQ(flags[rw], 0) << "an allocated read-write cell is writable";
    int free_cells = 0;
    for (int p = 0; p < 256; ++p)
        free_cells += flags[static_cast<std::size_t>(p)] == 2;
    EXPECT_EQ(free_cells, 254);
    /* The probe gave back what it allocated: the cells are free again. */
    std::vector<unsigned long> cells(254);
    EXPECT_TRUE(XAllocColorCells(d, map, False, nullptr, 0, cells.data(), 254));
    XFreeColormap(d, map);
    XSync(d, False);
}

TEST_F(XColormap8Test, ApplicationColormapBelongsToTheApplicationAfterStartUp)
{
    std::vector<std::int32_t> flags(256);
    std::vector<float> r(256), g(256), b(256);
    gui_cmap_query(flags.data(), r.data(), g.data(), b.data());
    int free_cells = 0, held = 0;
    for (std::int32_t f : flags) {
        free_cells += f == 2;
        held += f == 1;
    }
    EXPECT_EQ(free_cells, 0) << "start-up took every free cell";
    EXPECT_GE(held, 1) << "black and white are shared read-only";
    EXPECT_EQ(flags[BlackPixel(gui_globals.display, 0)], 1);
    EXPECT_EQ(flags[WhitePixel(gui_globals.display, 0)], 1);
}

} // namespace

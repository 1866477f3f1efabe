/* CopyBits on a real window of the Window Manager at depth 24: memory
 * pixels to the window through shared memory or a plain X image and back,
 * copies on the server from the window to itself, empty rectangles and
 * hidden pens, one-bit sources in the port's colours; pictures of arcs
 * played into the window; the shapes QuickDraw draws there, as a person
 * sees them. */
#include "tests/quickdraw/copybits_window_support.h"

#include "toolbox/core/startup.h"
#include "tests/quickdraw/test_images.h"

#include "tests/common/test_support.h"
#include "toolbox/quickdraw/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lorvo_test {
namespace {

class CopyBitsWindow24 : public CopyBitsWindowTest {
protected:
    CopyBitsWindow24() : CopyBitsWindowTest("X11") {}
};

TEST_F(CopyBitsWindow24, MemoryToWindowIsPixelExactThroughSharedMemory)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 40, 30, 1);
    const Rect src{0, 0, 30, 40}, dst{5, 7, 35, 47};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &dst, srcCopy, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 0) << "srcCopy does not read the window back";
    EXPECT_EQ(x_image_calls().copy_areas, 0);
    if (lg_darudivo_shm_size() > 0) {
        EXPECT_EQ(x_image_calls().shm_put_images, 1);
        EXPECT_EQ(x_image_calls().put_images, 0);
    } else {
        EXPECT_EQ(x_image_calls().put_images, 1);
    }
    EXPECT_EQ(window_shows(pm, 0, 0, 7, 5, 40, 30), "");
    /* Around the copy the window is still white. */
    for (std::uint32_t p : shown(0, 0, kWinW, 5))
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
    DisposeGWorld(w);
}

TEST_F(CopyBitsWindow24, ScaledImagesSentInPlaceShowEveryPixel)
{
    /* A copy to twice the size goes through a scaled image of the back
     * end's image memory, sent to the window where it lies; a second copy
     * follows at once, before any round trip. Each shows its own world's
     * pixels doubled, and neither reads the window back. */
    GWorldPtr a = nullptr, b = nullptr;
    PixMapHandle pa = random_world(&a, 15, 11, 6), pb = random_world(&b, 15, 11, 7);
    const Rect src{0, 0, 11, 15}, first{2, 2, 24, 32}, second{2, 33, 24, 63};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pa), window_bits(), &src, &first, srcCopy, nullptr);
    CopyBits(reinterpret_cast<const BitMap *>(*pb), window_bits(), &src, &second, srcCopy, nullptr);
    x_sync();
    if (lg_darudivo_shm_size() > 0) {
        EXPECT_EQ(x_image_calls().shm_put_images, 2);
        EXPECT_EQ(x_image_calls().put_images, 0);
    }
    EXPECT_EQ(x_image_calls().get_images, 0) << "srcCopy does not read the window back";
    for (const auto &[pm, left] : {std::pair{pa, first.left}, std::pair{pb, second.left}}) {
        const std::vector<std::uint32_t> p = shown(left, 2, 30, 22);
        ASSERT_EQ(p.size(), 30u * 22u);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(p[static_cast<std::size_t>(y * 30 + x)] & 0xFFFFFFu,
                          world_pixel(pm, static_cast<SInt16>(x / 2), static_cast<SInt16>(y / 2)) & 0xFFFFFFu)
                    << "copy at " << left << ", pixel " << x << "," << y;
    }
    TempDir dir;
    const char *keep = std::getenv("LORVO_KEEP_SCREENSHOTS");
    const std::string png = keep ? std::string(keep) + "/copybits-scaled.png" : dir.file("copybits-scaled.png");
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(window_), png));
    DisposeGWorld(b);
    DisposeGWorld(a);
}

TEST_F(CopyBitsWindow24, SmallImagesGoThroughXPutImage)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 8, 8, 2); /* 256 bytes */
    const Rect r{0, 0, 8, 8};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcCopy, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().put_images, 1);
    EXPECT_EQ(x_image_calls().shm_put_images, 0);
    EXPECT_EQ(window_shows(pm, 0, 0, 0, 0, 8, 8), "");
    DisposeGWorld(w);
}

TEST_F(CopyBitsWindow24, AMaskedCopySendsOnlyThePixelsTheMaskLetsThrough)
{
    /* A large image through a mask of 8 by 8 pixels: the window shows the
     * image inside the mask and nothing around it, and the image sent is
     * the mask's 256 bytes (a plain XPutImage) rather than the whole. */
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 120, 90, 3);
    const Rect all{0, 0, 90, 120};
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 30, 20, 38, 28);
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &all, &all, srcCopy, mask);
    x_sync();
    EXPECT_EQ(x_image_calls().put_images, 1);
    EXPECT_EQ(x_image_calls().shm_put_images, 0);
    EXPECT_EQ(window_shows(pm, 30, 20, 30, 20, 8, 8), "");
    for (std::uint32_t p : shown(0, 19, 120, 1))
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "above the mask";
    for (std::uint32_t p : shown(29, 20, 1, 8))
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "left of the mask";
    for (std::uint32_t p : shown(38, 20, 1, 8))
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "right of the mask";
    DisposeRgn(mask);
    DisposeGWorld(w);
}

TEST_F(CopyBitsWindow24, WindowToWindowOfTheSameSizeIsAnXCopyArea)
{
    paint_window(2, 3, 10, 6, 0x123456);
    const Rect src{3, 2, 9, 12}, dst{20, 30, 26, 40};
    x_image_calls() = XImageCalls{};
    CopyBits(window_bits(), window_bits(), &src, &dst, srcCopy, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().copy_areas, 1);
    EXPECT_EQ(x_image_calls().get_images, 0) << "no pixels read back";
    EXPECT_EQ(x_image_calls().put_images + x_image_calls().shm_put_images, 0);
    for (std::uint32_t p : shown(30, 20, 10, 6))
        EXPECT_EQ(p & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(shown(40, 20, 1, 1)[0] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(CopyBitsWindow24, WindowToMemoryAndBackIsExact)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 30, 20, 4);
    const Rect r{0, 0, 20, 30};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcCopy, nullptr);
    GWorldPtr back = nullptr;
    ASSERT_EQ(NewGWorld(&back, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle bpm = GetGWorldPixMap(back);
    ASSERT_TRUE(LockPixels(bpm));
    x_image_calls() = XImageCalls{};
    CopyBits(window_bits(), reinterpret_cast<const BitMap *>(*bpm), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(x_image_calls().get_images, 1);
    for (SInt16 y = 0; y < 20; ++y)
        for (SInt16 x = 0; x < 30; ++x)
            ASSERT_EQ(world_pixel(bpm, x, y), world_pixel(pm, x, y)) << x << "," << y;
    DisposeGWorld(back);
    DisposeGWorld(w);
}

/* A world's pixels at the screen's depth lie in image memory and go to the
 * window where they lie: the server reads them when it gets to the put.
 * Drawing into the world right after CopyBits must not change what the put
 * shows. Another client holds the server meanwhile, so that it cannot get
 * to the put before the drawing is made. */
TEST_F(CopyBitsWindow24, DrawingIntoAWorldRightAfterCopyingItLeavesTheWindowAsCopied)
{
    if (lg_darudivo_shm_size() == 0)
        LORVO_SKIP_OR_FAIL("no shared memory on this display");
    const Rect r{0, 0, kWinH, kWinW};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    ASSERT_TRUE(LockPixels(pm));
    ASSERT_TRUE(lg_darudivo_shm_valid(GetPixBaseAddr(pm))) << "the world's pixels lie in image memory";
    CGrafPtr saved_port = nullptr;
    GDHandle saved_device = nullptr;
    GetGWorld(&saved_port, &saved_device);
    const auto paint_world = [&](const RGBColor &colour) {
        SetGWorld(world, nullptr);
        RGBForeColor(&colour);
        PaintRect(&r);
        SetGWorld(saved_port, saved_device);
    };
    paint_world(RGBColor{0xFFFF, 0, 0});
    const std::uint32_t copied = world_pixel(pm, 0, 0);

    XServerHeld held(300);
    ASSERT_TRUE(held.holding());
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcCopy, nullptr);
    paint_world(RGBColor{0, 0, 0xFFFF});
    held.wait();

    EXPECT_NE(world_pixel(pm, 0, 0), copied) << "the world was drawn into";
    const std::vector<std::uint32_t> px = shown(0, 0, kWinW, kWinH);
    const long wrong = std::count_if(px.begin(), px.end(), [&](std::uint32_t v) { return v != copied; });
    EXPECT_EQ(wrong, 0) << "pixels of the window that are not the world's as it was copied";
    SetGWorld(saved_port, saved_device);
    DisposeGWorld(world);
}

/* Pixels in image memory are still the world's handle, with all its
 * behaviour: its size, RecoverHandle of the locked address, the state
 * bits; purged, LockPixels answers false and UpdateGWorld makes them anew;
 * purged or disposed of, the block goes back to the segment. */
TEST_F(CopyBitsWindow24, AWorldsPixelsInImageMemoryAreStillItsHandle)
{
    const std::size_t segment = lg_darudivo_shm_size();
    if (segment == 0)
        LORVO_SKIP_OR_FAIL("no shared memory on this display");
    x_sync();
    /* The whole segment is free: what the world takes shows. */
    void *whole = lg_darudivo_shm_alloc(segment - 4);
    ASSERT_NE(whole, nullptr);
    lg_darudivo_shm_free(whole);
    const auto segment_whole = [&] {
        x_sync();
        void *all = lg_darudivo_shm_alloc(segment - 4);
        lg_darudivo_shm_free(all);
        return all != nullptr;
    };

    const Rect r{0, 0, 20, 30};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    auto pixels = reinterpret_cast<Handle>((**pm).baseAddr);
    ASSERT_TRUE(lg_darudivo_shm_valid(*pixels)) << "the world's pixels lie in image memory";
    EXPECT_FALSE(segment_whole());
    EXPECT_EQ(GetHandleSize(pixels), 30 * 4 * 20);
    ASSERT_TRUE(LockPixels(pm));
    EXPECT_EQ(GetPixBaseAddr(pm), *pixels);
    EXPECT_EQ(RecoverHandle(GetPixBaseAddr(pm)), pixels);
    EXPECT_EQ(GetPixelsState(pm), static_cast<GWorldFlags>(0x80));
    EXPECT_EQ(HGetState(pixels), static_cast<SInt8>(0x80)) << "only the lock shows";
    UnlockPixels(pm);
    AllowPurgePixels(pm);
    EXPECT_EQ(GetPixelsState(pm), static_cast<GWorldFlags>(0x40));

    EmptyHandle(pixels);
    EXPECT_EQ(*pixels, nullptr);
    EXPECT_TRUE(segment_whole()) << "purged pixels went back to the segment";
    EXPECT_FALSE(LockPixels(pm));
    EXPECT_EQ(UpdateGWorld(&world, 32, &r, nullptr, nullptr, 0), static_cast<GWorldFlags>(0x100000));
    pm = GetGWorldPixMap(world);
    EXPECT_TRUE(LockPixels(pm));
    DisposeGWorld(world);

    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    EXPECT_FALSE(segment_whole());
    DisposeGWorld(world);
    EXPECT_TRUE(segment_whole()) << "a disposed world's pixels went back to the segment";
}

/* A one-bit image's zeros take the port's background, or, when the
 * application asked for it at start-up, the GUI's background colour of
 * the window; the port keeps its own for what it draws next. */
TEST_F(CopyBitsWindow24, TheStartUpOptionGivesCopiesTheGuisBackground)
{
    UInt8 rows[8 * 2] = {};
    rows[0] = rows[1] = 0xFF; /* the first row black, the rest zeros */
    BitMap bits{reinterpret_cast<Ptr>(rows), 2, {0, 0, 8, 16}};
    const Rect src{0, 0, 8, 16}, dst{4, 4, 12, 20};
    const RGBColor red{0xFFFF, 0, 0};
    RGBColor gui{};
    ASSERT_TRUE(lg_window_port_gui_background(window_, &gui));
    ASSERT_NE(Color2Index(&gui), Color2Index(&red));
    SetPort(window_);
    RGBBackColor(&red);
    struct Case {
        UInt8 option;
        RGBColor back;
    } cases[] = {{0, red}, {1, gui}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.option));
        paint_window(0, 0, kWinW, kWinH, white_);
        lg_darudivo_app_info.copyBitsGuiColor = c.option;
        CopyBits(&bits, window_bits(), &src, &dst, srcCopy, nullptr);
        EXPECT_EQ(shown(10, 9, 1, 1)[0], static_cast<std::uint32_t>(Color2Index(&c.back))) << "a zero bit";
        EXPECT_EQ(shown(10, 4, 1, 1)[0], static_cast<std::uint32_t>(Color2Index(&RGBBlack))) << "a one bit";
    }
    lg_darudivo_app_info.copyBitsGuiColor = 0;
    const Rect erase{20, 20, 30, 30};
    EraseRect(&erase);
    EXPECT_EQ(shown(25, 25, 1, 1)[0], static_cast<std::uint32_t>(Color2Index(&red))) << "the port's own background";
}

/* The pixels under a rectangle into a handle: a window's as the server
 * shows them, at the screen's depth; memory pixels at their own depth,
 * rows of the application's row bytes, from any first pixel. */
TEST_F(CopyBitsWindow24, BitmapToMemoryCopiesWhatIsThereIntoAHandle)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 20, 10, 7);
    const Rect src{0, 0, 10, 20}, dst{5, 7, 15, 27};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &dst, srcCopy, nullptr);
    Handle h = NewHandle(0);
    const Rect under{6, 9, 12, 24}; /* 15 x 6 of the copy */
    ASSERT_EQ(lg_darudivo_bitmap_to_memory(window_bits(), &under, h), noErr);
    ASSERT_EQ(GetHandleSize(h), 15 * 4 * 6);
    const std::vector<std::uint32_t> screen = shown(9, 6, 15, 6);
    const auto *got = reinterpret_cast<const std::uint32_t *>(*h);
    for (std::size_t i = 0; i < screen.size(); ++i)
        ASSERT_EQ(got[i] & 0xFFFFFFu, screen[i] & 0xFFFFFFu) << i;
    DisposeGWorld(w);

    /* One-bit memory from the fourth pixel on: the rows start at a byte. */
    UInt8 rows[4 * 2] = {0xF0, 0x0F, 0x12, 0x34, 0xFF, 0xFF, 0x00, 0x00};
    BitMap bits{reinterpret_cast<Ptr>(rows), 2, {0, 0, 4, 16}};
    const Rect part{0, 3, 4, 13}; /* 10 pixels wide: 2 row bytes */
    ASSERT_EQ(lg_darudivo_bitmap_to_memory(&bits, &part, h), noErr);
    ASSERT_EQ(GetHandleSize(h), 2 * 4);
    const UInt8 *b = reinterpret_cast<const UInt8 *>(*h);
    const UInt8 want[8] = {0x80, 0x40, 0x91, 0x80, 0xFF, 0xC0, 0x00, 0x00};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b[i], want[i]) << i;

    /* Eight bits: a width of 5 takes 6 row bytes. */
    GWorldPtr w8 = nullptr;
    const Rect b8{0, 0, 3, 8};
    ASSERT_EQ(NewGWorld(&w8, 8, &b8, nullptr, nullptr, 0), noErr);
    PixMapHandle p8 = GetGWorldPixMap(w8);
    ASSERT_TRUE(LockPixels(p8));
    auto *px = reinterpret_cast<UInt8 *>(GetPixBaseAddr(p8));
    const SInt32 rb = (**p8).rowBytes & 0x3FFF;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            px[y * rb + x] = static_cast<UInt8>(y * 16 + x);
    const Rect five{1, 2, 3, 7};
    ASSERT_EQ(lg_darudivo_bitmap_to_memory(reinterpret_cast<const BitMap *>(*p8), &five, h), noErr);
    ASSERT_EQ(GetHandleSize(h), 6 * 2);
    b = reinterpret_cast<const UInt8 *>(*h);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b[y * 6 + x], (y + 1) * 16 + x + 2) << x << "," << y;

    /* Refused: nothing to copy into, nothing to copy, past the pixels. */
    const Rect past{0, 4, 4, 12};
    const Rect none{2, 2, 2, 9};
    EXPECT_EQ(lg_darudivo_bitmap_to_memory(reinterpret_cast<const BitMap *>(*p8), &five, nullptr), paramErr);
    EXPECT_EQ(lg_darudivo_bitmap_to_memory(reinterpret_cast<const BitMap *>(*p8), &none, h), paramErr);
    EXPECT_EQ(lg_darudivo_bitmap_to_memory(reinterpret_cast<const BitMap *>(*p8), &past, h), paramErr);
    EXPECT_EQ(lg_darudivo_bitmap_to_memory(nullptr, &five, h), paramErr);
    EXPECT_EQ(GetHandleSize(h), 6 * 2) << "a refusal leaves the handle";
    UnlockPixels(p8);
    DisposeGWorld(w8);
    DisposeHandle(h);
}

TEST_F(CopyBitsWindow24, EmptyRectanglesAndHiddenPensDrawNothing)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 8, 8, 6);
    const Rect src{0, 0, 8, 8}, none{4, 4, 4, 12}, outside{100, 100, 108, 108};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &none, srcCopy, nullptr);
    /* A source rectangle outside the source: nothing to copy. */
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &outside, &src, srcCopy, nullptr);
    window_->pnVis = -1;
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &src, srcCopy, nullptr);
    window_->pnVis = 0;
    x_sync();
    EXPECT_EQ(x_image_calls().put_images + x_image_calls().shm_put_images + x_image_calls().get_images, 0);
    for (std::uint32_t p : shown(0, 0, kWinW, kWinH))
        ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
    DisposeGWorld(w);
}

TEST_F(CopyBitsWindow24, OneBitSourcesPaintInThePortsColours)
{
    OneBit img;
    paint_window(0, 0, 16, 8, 0x0000FF);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect r{0, 0, 8, 16};
    x_image_calls() = XImageCalls{};
    CopyBits(&img.bm, window_bits(), &r, &r, srcOr, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 0) << "a stipple, not a read-back";
    const std::vector<std::uint32_t> got = shown(0, 0, 16, 8);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(got[static_cast<std::size_t>(x)] & 0xFFFFFFu, x >= 4 && x < 8 ? 0xFF0000u : 0x0000FFu) << x;

    /* srcCopy paints the 0-bits in the background colour too. */
    CopyBits(&img.bm, window_bits(), &r, &r, srcCopy, nullptr);
    const std::vector<std::uint32_t> copied = shown(0, 0, 16, 8);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(copied[static_cast<std::size_t>(7 * 16 + x)] & 0xFFFFFFu, x >= 4 && x < 8 ? 0xFF0000u : 0xFFFFFFu)
            << x;
}

TEST_F(CopyBitsWindow24, AOneBitSourceWhoseTableStartsWithBlackDrawsInverted)
{
    OneBit img;
    const Rect r{0, 0, 8, 16};
    /* A pixel map with the table (black, white). */
    PixMap pm{};
    pm.baseAddr = img.bm.baseAddr;
    pm.rowBytes = static_cast<SInt16>(0x8000 | 2);
    pm.bounds = r;
    pm.pixelSize = 1;
    pm.cmpCount = 1;
    pm.cmpSize = 1;
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(static_cast<Size>(lg_qd_ctab_bytes(2))));
    (**table).ctSize = 1;
    (**table).ctTable[0] = {0, RGBBlack};
    (**table).ctTable[1] = {1, RGBWhite};
    pm.pmTable = table;
    CopyBits(reinterpret_cast<const BitMap *>(&pm), window_bits(), &r, &r, srcCopy, nullptr);
    const std::vector<std::uint32_t> got = shown(0, 0, 16, 1);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(got[static_cast<std::size_t>(x)] & 0xFFFFFFu, x >= 4 && x < 8 ? 0xFFFFFFu : 0x000000u) << x;
    DisposeHandle(reinterpret_cast<Handle>(table));
}

/* "" when two rows of w pixels agree, else where they first differ. */
std::string difference(const std::vector<std::uint32_t> &played, const std::vector<std::uint32_t> &drawn, int w)
{
    if (played.size() != drawn.size())
        return "sizes differ";
    for (std::size_t i = 0; i < played.size(); ++i)
        if ((played[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF)) {
            char m[96];
            std::snprintf(m, sizeof m, "at %zu,%zu: %06X played, %06X drawn", i % static_cast<std::size_t>(w),
                          i / static_cast<std::size_t>(w), played[i] & 0xFFFFFF, drawn[i] & 0xFFFFFF);
            return m;
        }
    return "";
}

/* Two arcs, painted and framed, in a frame of 24 x 32. */
void arcs(const Place &at)
{
    const RGBColor green{0, 0x8000, 0}, red{0xFFFF, 0, 0};
    RGBForeColor(&green);
    Rect r = at.r(2, 2, 22, 22);
    PaintArc(&r, 45, 120);
    RGBForeColor(&red);
    PenSize(at.k, at.k);
    r = at.r(4, 12, 20, 30);
    FrameArc(&r, 200, 90);
    PenNormal();
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

TEST_F(CopyBitsWindow24, ArcsPlayedIntoAWindowAreTheArcsDrawn)
{
    const Rect frame{0, 0, 24, 32};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    arcs(Place{});
    ClosePicture();
    for (const Place at : {Place{1, 5, 3}, Place{2, 0, 0}}) {
        paint_window(0, 0, kWinW, kWinH, white_);
        arcs(at);
        x_sync();
        const std::vector<std::uint32_t> drawn = shown(0, 0, kWinW, kWinH);
        EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) == 0x008000; }),
                  40 * at.k * at.k)
            << "the wedge is painted";
        paint_window(0, 0, kWinW, kWinH, white_);
        const Rect dst = at.r(0, 0, 24, 32);
        DrawPicture(pic, &dst);
        EXPECT_EQ(QDError(), noErr);
        x_sync();
        EXPECT_EQ(difference(shown(0, 0, kWinW, kWinH), drawn, kWinW), "") << "scale " << at.k;
    }
    KillPicture(pic);
}


/* "" when the window's black pixels are exactly those for which want(h, v)
 * holds and every other pixel is white, else the first that is not. */
template <typename F>
std::string black_where(const std::vector<std::uint32_t> &p, F want)
{
    if (p.size() != static_cast<std::size_t>(kWinW * kWinH))
        return "nothing read";
    for (int v = 0; v < kWinH; ++v)
        for (int h = 0; h < kWinW; ++h) {
            const std::uint32_t got = p[static_cast<std::size_t>(v * kWinW + h)] & 0xFFFFFFu;
            const std::uint32_t expected = want(h, v) ? 0u : 0xFFFFFFu;
            if (got != expected) {
                char m[64];
                std::snprintf(m, sizeof m, "at %d,%d: %06x", h, v, got);
                return m;
            }
        }
    return "";
}

TEST_F(CopyBitsWindow24, ShapesDrawnInAWindowAreQuickDrawsShapes)
{
    const Rect all{0, 0, kWinH, kWinW};
    struct Case {
        const char *what;
        void (*draw)();
        bool (*want)(int h, int v);
    };
    const Case cases[] = {
        {"a 20 x 20 oval touches its four sides",
         [] {
             const Rect r{4, 6, 24, 26};
             PaintOval(&r);
         },
         [](int h, int v) { return in_oval(Rect{4, 6, 24, 26}, h, v); }},
        {"an oval of odd size",
         [] {
             const Rect r{3, 5, 16, 36};
             PaintOval(&r);
         },
         [](int h, int v) { return in_oval(Rect{3, 5, 16, 36}, h, v); }},
        {"a one-pixel line from (30, 4) to (40, 14): eleven pixels",
         [] {
             MoveTo(30, 4);
             LineTo(40, 14);
         },
         [](int h, int v) { return h - 30 == v - 4 && h >= 30 && h <= 40; }},
        {"a line of a 3 x 2 pen, steep, drawn upward",
         [] {
             PenSize(3, 2);
             MoveTo(20, 40);
             LineTo(14, 3);
             PenNormal();
         },
         [](int h, int v) {
             for (const Point p : line_path(Point{40, 20}, Point{3, 14}))
                 if (h >= p.h && h < p.h + 3 && v >= p.v && v < p.v + 2)
                     return true;
             return false;
         }},
        {"the same line in exclusive-or: each pixel of its sweep inverted once",
         [] {
             PenSize(3, 2);
             PenMode(patXor);
             MoveTo(20, 40);
             LineTo(14, 3);
             PenNormal();
         },
         [](int h, int v) {
             for (const Point p : line_path(Point{40, 20}, Point{3, 14}))
                 if (h >= p.h && h < p.h + 3 && v >= p.v && v < p.v + 2)
                     return true;
             return false;
         }},
        {"a framed triangle: three edges of eleven pixels sharing their corners",
         [] {
             PolyHandle poly = OpenPoly();
             MoveTo(30, 20);
             LineTo(40, 20);
             LineTo(40, 30);
             LineTo(30, 20);
             ClosePoly();
             FramePoly(poly);
             KillPoly(poly);
         },
         [](int h, int v) {
             return (v == 20 && h >= 30 && h <= 40) || (h == 40 && v >= 20 && v <= 30) ||
                    (h - 30 == v - 20 && h >= 30 && h <= 40);
         }},
    };
    for (const Case &c : cases) {
        EraseRect(&all);
        c.draw();
        const std::vector<std::uint32_t> p = shown(0, 0, kWinW, kWinH);
        EXPECT_EQ(black_where(p, c.want), "") << c.what;
    }
    const std::vector<std::uint32_t> triangle = shown(0, 0, kWinW, kWinH);
    EXPECT_EQ(std::count_if(triangle.begin(), triangle.end(), [](std::uint32_t v) { return (v & 0xFFFFFFu) == 0; }),
              30);

    /* The round oval, the line and the triangle together, with a framed
     * oval, an arc and an image copied in, for a person to look at. */
    EraseRect(&all);
    for (const int i : {0, 2, 5})
        cases[i].draw();
    Rect r{26, 4, 44, 22};
    FrameOval(&r);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    r = Rect{26, 24, 46, 44};
    PaintArc(&r, 45, 120);
    ForeColor(blackColor);
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 16, 12, 9);
    const Rect src{0, 0, 12, 16}, dst{32, 46, 44, 62};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(window_shows(pm, 0, 0, 46, 32, 16, 12), "");
    EXPECT_EQ(shown(30, 4, 1, 1)[0] & 0xFFFFFFu, 0u) << "the line is still there";
    TempDir dir;
    const char *keep = std::getenv("LORVO_KEEP_SCREENSHOTS");
    const std::string png = keep ? std::string(keep) + "/copybits-window.png" : dir.file("copybits-window.png");
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(window_), png));
    DisposeGWorld(w);
}

} // namespace
} // namespace lorvo_test

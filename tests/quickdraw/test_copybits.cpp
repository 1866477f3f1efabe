/* CopyBits on the private X server at depth 24, into a port whose pixels
 * an X pixmap mirrors: scaled copies from the port to itself, the modes
 * that need its pixels read back, scaling, masks, drawing into an
 * offscreen world then showing it, and the write-back of pixels that X
 * mirrors; the icons. The X image calls are counted by wrapping them at
 * link time. What a real window is sent is the window suites'. */
#include "tests/quickdraw/copybits_test_support.h"
#include "tests/quickdraw/test_images.h"

namespace lorvo_test {
namespace {

// Runs QuickDraw copies, pen modes and icon calls against a depth-24 X server and against
// offscreen worlds, and compares the resulting pixels with values worked out in the tests. Tests
// that count X image calls paint a known ground, zero x_image_calls(), make the call, x_sync(),
// and check the counts before shown() or window_shows() reads the window. Worlds are read straight
// from memory with world_pixel() or lg::get_pixel(). The mirror tests register an X pixmap under a
// world's pixel address and check that neither side's drawing is lost. Icons builds on this
// fixture with a one-bit port in memory and a resource file.
class CopyBits24 : public CopyBitsTest {
protected:
    CopyBits24() : CopyBitsTest("X11", 24, 133, 2) {}
};




TEST_F(CopyBits24, WindowToWindowScaledReadsBackAndSends)
{
    paint_window(0, 0, 4, 4, 0x00FF00);
    // Rect lists top, left, bottom, right, while paint_window() and shown() take x, y, width,
    // height. The 4 by 4 source doubles to 8 by 8 at (10, 10), clear of the source, so the green
    // found there can only come from the copy.
    const Rect src{0, 0, 4, 4}, dst{10, 10, 18, 18};
    // Zeroed after the painting, so that the counts hold the traffic of the CopyBits call alone.
    x_image_calls() = XImageCalls{};
    CopyBits(window_bits(), window_bits(), &src, &dst, srcCopy, nullptr);
    x_sync();
    // A copy area request moves pixels one to one and cannot scale, so the stretch has to read the
    // source back once and send the enlarged pixels as an image.
    EXPECT_EQ(x_image_calls().copy_areas, 0);
    EXPECT_EQ(x_image_calls().get_images, 1);
    for (std::uint32_t p : shown(10, 10, 8, 8))
        EXPECT_EQ(p & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(CopyBits24, SrcXorIntoAWindowReadsItBackAndSrcCopyDoesNot)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 20, 10, 3);
    paint_window(0, 0, 20, 10, 0x0F0F0F);
    const Rect r{0, 0, 10, 20};
    x_image_calls() = XImageCalls{};
    // srcXor needs the old window pixels as an operand, which costs one image read. Over the
    // painted ground a source pixel 0x123456 must show as 0x123456 ^ 0x0F0F0F = 0x1D3B59; the
    // lambda below turns each world pixel into that expected value.
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcXor, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 1);
    EXPECT_EQ(window_shows(pm, 0, 0, 0, 0, 20, 10, [](UInt32 v) { return (v ^ 0x0F0F0F) & 0xFFFFFF; }), "");

    x_image_calls() = XImageCalls{};
    // The same copy in srcCopy overwrites whatever was there, so a read here would be a needless
    // round trip to the server. The window still holds the xor result, which makes the check below
    // prove that the old pixels have no say.
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcCopy, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 0);
    EXPECT_EQ(window_shows(pm, 0, 0, 0, 0, 20, 10), "");
    DisposeGWorld(w);
}


TEST_F(CopyBits24, ScaledCopiesTakeTheNearestPixel)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 4, 4, 5);
    // The destination is 12 wide and 8 high: three times the source across and twice down. Window
    // pixel (7, 5) must therefore be source pixel (7 / 3, 5 / 2) = (2, 2), with no blending
    // between neighbours.
    const Rect src{0, 0, 4, 4}, dst{0, 0, 8, 12};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &dst, srcCopy, nullptr);
    const std::vector<std::uint32_t> got = shown(0, 0, 12, 8);
    // Fatal on purpose: the loops index got without a bounds check, up to element 7 * 12 + 11 =
    // 95.
    ASSERT_EQ(got.size(), 96u);
    for (SInt16 y = 0; y < 8; ++y)
        for (SInt16 x = 0; x < 12; ++x)
            EXPECT_EQ(got[static_cast<std::size_t>(y * 12 + x)] & 0xFFFFFFu,
                      world_pixel(pm, static_cast<SInt16>(x / 3), static_cast<SInt16>(y / 2)))
                << x << "," << y;
    DisposeGWorld(w);
}


TEST_F(CopyBits24, TheMaskRegionAndTheClipCutTheCopy)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 20, 20, 7);
    const Rect r{0, 0, 20, 20};
    RgnHandle mask = NewRgn();
    RgnHandle b = NewRgn();
    // The mask becomes two bars, x 0 to 4 and x 15 to 19, with a gap of ten columns. A copy that
    // used just the mask's bounding box would fill the gap, so the gap is checked for the white
    // the window had before.
    SetRectRgn(mask, 0, 0, 5, 20);
    SetRectRgn(b, 15, 0, 20, 20);
    UnionRgn(mask, b, mask);
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &r, &r, srcCopy, mask);
    EXPECT_EQ(window_shows(pm, 0, 0, 0, 0, 5, 20), "");
    EXPECT_EQ(window_shows(pm, 15, 0, 15, 0, 5, 20), "");
    for (std::uint32_t p : shown(5, 0, 10, 20))
        ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "between the two parts of the mask";
    /* The clip is the port's again after the call. */
    EXPECT_EQ((**window_.clipRgn).rgnBBox.left, -32767);
    DisposeRgn(b);
    DisposeRgn(mask);
    DisposeGWorld(w);
}



TEST_F(CopyBits24, DrawingIntoAWorldThenCopyBitsShowsItInTheWindow)
{
    const Rect r{0, 0, 32, 48};
    GWorldPtr w = nullptr;
    ASSERT_EQ(NewGWorld(&w, 32, &r, nullptr, nullptr, 0), noErr);
    CGrafPtr saved_port = nullptr;
    GDHandle saved_device = nullptr;
    // The current port and device are kept before SetGWorld() replaces them, because the drawing
    // calls below act on whatever port is current. They come back before the copy, when the world
    // serves as a plain source.
    GetGWorld(&saved_port, &saved_device);
    SetGWorld(w, nullptr);
    ASSERT_TRUE(LockPixels(GetGWorldPixMap(w)));
    EraseRect(&r);
    const RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    // Rectangles are half open: this one covers x 6 to 29 and y 4 to 19. The checks below take its
    // first pixel (6, 4), its last (29, 19) and the first one past its right edge (30, 19).
    const Rect box{4, 6, 20, 30};
    PaintRect(&box);
    const RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    PenSize(2, 2);
    // With a 2 by 2 pen the frame hangs inside its rectangle: columns 2, 3 and 44, 45, rows 22, 23
    // and 28, 29. So (3, 23) is still blue, (4, 24) is the first pixel of the untouched interior,
    // and (45, 29) is the last blue corner.
    const Rect frame{22, 2, 30, 46};
    FrameRect(&frame);
    SetGWorld(saved_port, saved_device);
    CopyBits(reinterpret_cast<const BitMap *>(*GetGWorldPixMap(w)), window_bits(), &r, &r, srcCopy, nullptr);
    const std::vector<std::uint32_t> got = shown(0, 0, 48, 32);
    auto at = [&](int x, int y) { return got[static_cast<std::size_t>(y * 48 + x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(6, 4), 0x00FF00u);
    EXPECT_EQ(at(29, 19), 0x00FF00u);
    EXPECT_EQ(at(30, 19), 0xFFFFFFu);
    EXPECT_EQ(at(2, 22), 0x0000FFu);
    EXPECT_EQ(at(3, 23), 0x0000FFu);
    EXPECT_EQ(at(4, 24), 0xFFFFFFu) << "inside the frame";
    EXPECT_EQ(at(45, 29), 0x0000FFu);
    UnlockPixels(GetGWorldPixMap(w));
    DisposeGWorld(w);
}

/* A world of that depth and bounds, its pixels locked, made the current
 * port until restore(). */
struct CurrentWorld {
    GWorldPtr w = nullptr;
    PixMapHandle pm = nullptr;
    CGrafPtr saved = nullptr;
    GDHandle saved_device = nullptr;
    // Makes the world and switches to it, false when it cannot be made or locked. The port is
    // switched last, so a failed open leaves the current port alone. The pixels are locked first,
    // as row() and the software drawing need them to stay at one address.
    bool open(SInt16 depth, const Rect &r)
    {
        if (NewGWorld(&w, depth, &r, nullptr, nullptr, 0) != noErr || !w)
            return false;
        pm = GetGWorldPixMap(w);
        if (!LockPixels(pm))
            return false;
        GetGWorld(&saved, &saved_device);
        SetGWorld(w, nullptr);
        return true;
    }
    // Gives back the port and nothing more. The world lives on, so a test can restore first, read
    // pm and row() afterwards, and dispose of w itself at the end.
    void restore() { SetGWorld(saved, saved_device); }
    UInt8 *row(SInt16 y) const
    {
        // The top two bits of a pixel map's rowBytes are flags, not length, so they are masked off
        // before the value is used as a stride.
        return reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm)) + y * ((**pm).rowBytes & 0x3FFF);
    }
    /* Random pixels of the depth over wide x high, answered row by row. */
    std::vector<UInt32> fill_random(SInt16 wide, SInt16 high, SInt16 depth, unsigned seed) const
    {
        // The largest pixel value of the depth: 0xFF at 8, 0xFFFF at 16. At 32 just the low 24
        // bits count, since the top byte carries no colour component; the tests mask it off again
        // when they compare.
        const UInt32 mask = depth == 32 ? 0xFFFFFFu : (1u << depth) - 1;
        // The generator is seeded by the caller and std::mt19937 gives the same sequence
        // everywhere, so a failing pixel can be reproduced.
        std::mt19937 rng(seed);
        std::vector<UInt32> pixels(static_cast<std::size_t>(wide) * high);
        for (SInt16 y = 0; y < high; ++y)
            for (SInt16 x = 0; x < wide; ++x) {
                const UInt32 v = rng() & mask;
                pixels[static_cast<std::size_t>(y * wide + x)] = v;
                lg::put_pixel(row(y), x, depth, v);
            }
        return pixels;
    }
};

/* The pattern modes drawn in software into worlds of whole-byte pixels,
 * each pixel checked against the rule of its mode: the pattern bit at the
 * pixel's position (inverted by the not forms) picks the foreground, the
 * background, the inverted pixel or the pixel as it was. */
TEST_F(CopyBits24, PatternModesInWorldsFollowTheirRulePixelByPixel)
{
    constexpr SInt16 kWide = 40, kHigh = 20;
    const Pattern pat{{0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0x33, 0xCC}};
    const Pattern black{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    // A wide box that starts and ends off the 8-pixel grid of the pattern, a narrow one of three
    // columns, and a single row across the whole world. The row crosses the first box at y 12, so
    // x 5 to 29 there is painted twice.
    const Rect boxes[] = {{3, 5, 17, 30}, {1, 33, 9, 36}, {12, 0, 13, 40}};
    for (const SInt16 depth : {8, 16, 32}) {
        const UInt32 mask = depth == 32 ? 0xFFFFFFu : (1u << depth) - 1;
        // The eight pattern modes run from 8 to 15, which the checks lean on: the low two bits
        // name the rule (copy, or, xor, bic) and 12 upwards are the inverted forms. Mode 13, for
        // example, is rule 1 with the pattern bit turned round.
        for (SInt16 mode = patCopy; mode <= notPatBic; ++mode) {
            CurrentWorld world;
            ASSERT_TRUE(world.open(depth, Rect{0, 0, kHigh, kWide}));
            PixMapHandle pm = world.pm;
            const RGBColor red{0xFFFF, 0, 0};
            RGBForeColor(&red);
            auto row = [&](SInt16 y) {
                return reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm)) + y * ((**pm).rowBytes & 0x3FFF);
            };
            /* The two pixel values, as a solid paint and an erase leave them. */
            const Rect one{0, 0, 1, 1};
            // A solid pattern and patCopy make PaintRect() leave the bare foreground value. It is
            // read from the world rather than computed, because at depth 8 a pixel is a colour
            // table index and not the colour itself.
            PenPat(&black);
            PenMode(patCopy);
            PaintRect(&one);
            const UInt32 fore = lg::get_pixel(row(0), 0, depth);
            EraseRect(&one);
            const UInt32 back = lg::get_pixel(row(0), 0, depth);
            // If the two values were equal, the copy, or and bic rules could not be told apart and
            // the comparison would prove little.
            ASSERT_NE(fore, back) << depth;
            // Filled after the probing above, so that the probe pixel (0, 0) also gets a random
            // value, and before the pen is set to the mode under test. The copy in before is what
            // the expected values start from.
            const std::vector<UInt32> before =
                world.fill_random(kWide, kHigh, depth, static_cast<unsigned>(depth * 100 + mode));
            PenPat(&pat);
            PenMode(mode);
            for (const Rect &b : boxes)
                PaintRect(&b);
            world.restore();
            for (SInt16 y = 0; y < kHigh; ++y)
                for (SInt16 x = 0; x < kWide; ++x) {
                    UInt32 want = before[static_cast<std::size_t>(y * kWide + x)];
                    // The boxes are replayed in the order they were painted, with want carried
                    // from one to the next. Where two overlap under patXor, an on bit inverts
                    // twice and the pixel is back to its old value; starting again from before for
                    // each box would miss that.
                    for (const Rect &b : boxes) {
                        if (y < b.top || y >= b.bottom || x < b.left || x >= b.right)
                            continue;
                        // The pattern is anchored to the world's origin, not to the box, and its
                        // leftmost pixel is the high bit. At (11, 3) the row is 0x18 and the shift
                        // is 7 - 3 = 4, giving 1; at (5, 3) the shift is 2 and gives 0.
                        bool on = (pat.pat[y & 7] >> (7 - (x & 7))) & 1;
                        if (mode >= notPatCopy)
                            on = !on;
                        switch (mode & 3) {
                        case 0: want = on ? fore : back; break;
                        case 1: want = on ? fore : want; break;
                        case 2: want = on ? (want ^ mask) : want; break;
                        default: want = on ? back : want; break;
                        }
                    }
                    ASSERT_EQ(lg::get_pixel(row(y), x, depth) & mask, want)
                        << "depth " << depth << " mode " << mode << " at " << x << "," << y;
                }
            DisposeGWorld(world.w);
        }
    }
}

TEST_F(CopyBits24, FramesInWorldsInvertTheirOutlineOnceForEveryPen)
{
    /* An inverting pen over random pixels: each pixel of the outline (the
     * rectangle less the rectangle inset by the pen) changes exactly once,
     * and no other pixel changes, however the pen meets the size; a pen
     * without width or height draws nothing. */
    constexpr SInt16 kWide = 40, kHigh = 20;
    const Pattern black{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const Rect r{3, 5, 17, 30};
    // The rectangle is 25 wide and 14 high, and the pens are chosen around those sizes. Height 7
    // makes the top and bottom strips just meet, width 12 leaves the single column x 17 inside,
    // and width 13 makes the left and right strips overlap in that column.
    struct Pen {
        SInt16 h, v;
    } const pens[] = {{1, 1}, {2, 3}, {0, 2}, {3, 0}, {1, 7}, {12, 1}, {13, 2}, {0, 0}};
    for (const SInt16 depth : {8, 16, 32}) {
        const UInt32 mask = depth == 32 ? 0xFFFFFFu : (1u << depth) - 1;
        for (const Pen &pen : pens) {
            CurrentWorld world;
            ASSERT_TRUE(world.open(depth, Rect{0, 0, kHigh, kWide}));
            const std::vector<UInt32> before =
                world.fill_random(kWide, kHigh, depth, static_cast<unsigned>(depth * 100 + pen.h * 10 + pen.v));
            PenPat(&black);
            // Xor exposes double drawing: a pixel covered by two strips would be inverted twice
            // and look untouched, whereas a copying pen would hide the overlap.
            PenMode(patXor);
            PenSize(pen.h, pen.v);
            FrameRect(&r);
            world.restore();
            const bool drawn = pen.h > 0 && pen.v > 0;
            for (SInt16 y = 0; y < kHigh; ++y)
                for (SInt16 x = 0; x < kWide; ++x) {
                    const bool in = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
                    // The rectangle inset by the pen on every side. When the pen is too big the
                    // range is empty: width 13 asks for x >= 18 and x < 17, so no pixel is inner
                    // and the whole rectangle counts as outline.
                    const bool inner = y >= r.top + pen.v && y < r.bottom - pen.v && x >= r.left + pen.h &&
                                       x < r.right - pen.h;
                    UInt32 want = before[static_cast<std::size_t>(y * kWide + x)];
                    if (drawn && in && !inner)
                        want ^= mask;
                    ASSERT_EQ(lg::get_pixel(world.row(y), x, depth) & mask, want)
                        << "depth " << depth << " pen " << pen.h << "x" << pen.v << " at " << x << "," << y;
                }
            DisposeGWorld(world.w);
        }
    }
}

TEST_F(CopyBits24, ShapesXCannotDrawAreRasterisedInSoftware)
{
    /* A world: patOr of a grey pen paints only under its set bits, and an
     * inversion turns every component round. */
    const Rect r{0, 0, 8, 8};
    CurrentWorld world;
    ASSERT_TRUE(world.open(32, r));
    PixMapHandle pm = world.pm;
    EraseRect(&r);
    Pattern grey{};
    // Alternate rows 0xAA and 0x55 give a checkerboard, so each row has both set bits, which patOr
    // paints red, and clear bits, where the erased white must stay.
    for (int i = 0; i < 8; ++i)
        grey.pat[i] = i % 2 ? 0x55 : 0xAA;
    PenPat(&grey);
    PenMode(patOr);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect top{0, 0, 4, 8};
    PaintRect(&top);
    const Rect bottom{4, 0, 8, 8};
    // InvertRect() has to ignore the pen pattern and mode still set above. The lower half was
    // erased to white, so each of its pixels must become black, not a checkerboard.
    InvertRect(&bottom);
    world.restore();
    for (SInt16 y = 0; y < 4; ++y)
        for (SInt16 x = 0; x < 8; ++x)
            EXPECT_EQ(world_pixel(pm, x, y), ((grey.pat[y] >> (7 - x)) & 1) ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
    for (SInt16 y = 4; y < 8; ++y)
        for (SInt16 x = 0; x < 8; ++x)
            EXPECT_EQ(world_pixel(pm, x, y), 0x000000u) << x << "," << y;
    DisposeGWorld(world.w);

    /* A window in a mode the X server has no function for: its pixels are
     * read back, combined in memory and sent again. */
    paint_window(0, 0, kW, kH, 0x101010);
    thePort = reinterpret_cast<GrafPtr>(&window_);
    // Components are 16 bits wide and 0x2020 comes down to 0x20 in an 8-bit channel. Added to the
    // ground of 0x10 that is 0x30 in each channel, far below 0xFF, so the result does not depend
    // on how the mode treats overflow.
    const RGBColor grey20{0x2020, 0x2020, 0x2020};
    RGBForeColor(&grey20);
    PenMode(34); /* addOver */
    const Rect box{2, 3, 12, 20};
    x_image_calls() = XImageCalls{};
    PaintRect(&box);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 1);
    // The area read is larger than the box on all four sides, which also catches combined pixels
    // sent back to the wrong place or beyond the shape.
    const std::vector<std::uint32_t> got = shown(0, 0, 24, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool in = x >= 3 && x < 20 && y >= 2 && y < 12;
            ASSERT_EQ(got[static_cast<std::size_t>(y * 24 + x)] & 0xFFFFFFu, in ? 0x303030u : 0x101010u)
                << x << "," << y;
        }
    PenMode(patCopy);
}

/* A mirror of the world's pixels on the server, as the port-to-X bridge
 * makes one. */
lg_shape_drawable *mirror(PixMapHandle pm)
{
    // The pixmap takes its size from the world's bounds and is always 32 deep, so the world must
    // be too; the one-bit test below builds its own. It is registered under the pixels' base
    // address, the key that lg_qd_drawable_for_base() looks up.
    lg_shape_drawable *d = lg_shape_pixmap_drawable(static_cast<SInt16>((**pm).bounds.right - (**pm).bounds.left),
                                                    static_cast<SInt16>((**pm).bounds.bottom - (**pm).bounds.top), 32);
    if (!d)
        return nullptr;
    lg_qd_new_port_info(GetPixBaseAddr(pm), d);
    return d;
}

TEST_F(CopyBits24, MirroredPixelsComeBackBeforeSoftwareWritesThem)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 16, 16, 8);
    lg_shape_drawable *d = mirror(pm);
    ASSERT_NE(d, nullptr);
    /* X draws on the mirror; memory knows nothing of it yet. */
    x_fill(lg_shape_drawable_xid(d), 0, 0, 16, 16, 0x445566);
    /* A software write into the memory: srcXor of a white-first 1-bit
     * bar. */
    OneBit img;
    const Rect src{0, 0, 8, 16};
    // The copy covers the upper 8 of 16 rows. What X drew must reach memory before the copy
    // writes: fetched later it would turn (5, 0) back to 0x445566, and dropped unread it would
    // leave random pixels at (0, 12), which the copy does not touch.
    CopyBits(&img.bm, reinterpret_cast<const BitMap *>(*pm), &src, &src, srcCopy, nullptr);
    EXPECT_EQ(lg_qd_drawable_for_base(GetPixBaseAddr(pm)), nullptr) << "the mirror is gone";
    /* The write-back of QDDone has nothing left to undo. */
    QDDone(reinterpret_cast<GrafPtr>(w));
    EXPECT_EQ(world_pixel(pm, 5, 0), 0x000000u) << "the copy stands";
    EXPECT_EQ(world_pixel(pm, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(world_pixel(pm, 0, 12), 0x445566u) << "what X drew came back first";
    DisposeGWorld(w);
}

TEST_F(CopyBits24, QDDoneWritesBackTheMirrorAndDropsIt)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 12, 10, 9);
    lg_shape_drawable *d = mirror(pm);
    ASSERT_NE(d, nullptr);
    // The fill covers x 2 to 5 and y 3 to 7 of the mirror only. The checks after QDDone() take its
    // first and last corners, (2, 3) and (5, 7), in the world's memory.
    x_fill(lg_shape_drawable_xid(d), 2, 3, 4, 5, 0xABCDEF);
    EXPECT_TRUE(QDDone(reinterpret_cast<GrafPtr>(w)));
    EXPECT_EQ(lg_qd_drawable_for_base(GetPixBaseAddr(pm)), nullptr);
    EXPECT_EQ(world_pixel(pm, 2, 3), 0xABCDEFu);
    EXPECT_EQ(world_pixel(pm, 5, 7), 0xABCDEFu);
    DisposeGWorld(w);
}

TEST_F(CopyBits24, SetCPixelOnMirroredPixelsSurvivesTheWriteBack)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 8, 8, 10);
    ASSERT_NE(mirror(pm), nullptr);
    GrafPtr saved = thePort;
    thePort = reinterpret_cast<GrafPtr>(w);
    const RGBColor c{0x1111, 0x2222, 0x3333};
    // The pixel is set while a mirror is registered. If it went to memory alone with the mirror
    // left in place, the write-back in QDDone() would cover it with the mirror's older pixel. The
    // components 0x1111, 0x2222, 0x3333 come out as 0x112233.
    SetCPixel(3, 3, &c);
    thePort = saved;
    QDDone(reinterpret_cast<GrafPtr>(w));
    EXPECT_EQ(world_pixel(pm, 3, 3), 0x112233u);
    DisposeGWorld(w);
}

TEST_F(CopyBits24, BitMapToRegionReadsMirroredBits)
{
    /* A 1-bit world whose mirror X has painted. */
    const Rect r{0, 0, 8, 16};
    GWorldPtr w = nullptr;
    ASSERT_EQ(NewGWorld(&w, 1, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(w);
    ASSERT_TRUE(LockPixels(pm));
    // Memory is cleared so that the shape exists on the server alone: a region built from stale
    // memory would come out empty.
    std::memset(GetPixBaseAddr(pm), 0, static_cast<std::size_t>(((**pm).rowBytes & 0x3FFF) * 8));
    lg_shape_drawable *d = lg_shape_pixmap_drawable(16, 8, 1);
    ASSERT_NE(d, nullptr);
    lg_qd_new_port_info(GetPixBaseAddr(pm), d);
    // A new X pixmap has undefined contents, so the ground is cleared before the bar is drawn. The
    // bar takes x 3 to 7 and y 2 to 5, which as top, left, bottom, right is {2, 3, 6, 8}.
    x_fill(lg_shape_drawable_xid(d), 0, 0, 16, 8, 0);
    x_fill(lg_shape_drawable_xid(d), 3, 2, 5, 4, 1);
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(BitMapToRegion(rgn, reinterpret_cast<const BitMap *>(*pm)), noErr);
    const Rect want{2, 3, 6, 8};
    EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &want));
    // A rectangular region is just its header, 2 bytes of size and 8 of bounding box. Anything
    // over 10 would mean that the region has further shape data.
    EXPECT_EQ((**rgn).rgnSize, 10) << "one rectangle";
    DisposeRgn(rgn);
    DisposeGWorld(w);
}

TEST_F(CopyBits24, CopyMaskCopiesOnlyUnderTheMask)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = random_world(&w, 16, 8, 11);
    OneBit mask;
    const Rect r{0, 0, 8, 16};
    // The mask has x 4 to 7 set in its rows, as the check below expects. Source pixels pass there,
    // and the other columns must keep the white of the window.
    CopyMask(reinterpret_cast<const BitMap *>(*pm), &mask.bm, window_bits(), &r, &r, &r);
    const std::vector<std::uint32_t> got = shown(0, 0, 16, 8);
    for (SInt16 y = 0; y < 8; ++y)
        for (SInt16 x = 0; x < 16; ++x)
            EXPECT_EQ(got[static_cast<std::size_t>(y * 16 + x)] & 0xFFFFFFu,
                      x >= 4 && x < 8 ? world_pixel(pm, x, y) : 0xFFFFFFu)
                << x << "," << y;
    DisposeGWorld(w);
}

TEST_F(CopyBits24, CopyDeepMaskLetsTheSourceThroughWhereTheMaskIsNotWhite)
{
    GWorldPtr w = nullptr, m = nullptr;
    PixMapHandle pm = random_world(&w, 16, 8, 12);
    const Rect r{0, 0, 8, 16};
    ASSERT_EQ(NewGWorld(&m, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle mpm = GetGWorldPixMap(m);
    ASSERT_TRUE(LockPixels(mpm));
    // The upper three rows of the mask are mid grey, the rest white. The grey rows must show the
    // source unchanged, not half mixed with the window, and under white nothing may be drawn.
    for (SInt16 y = 0; y < 8; ++y)
        for (SInt16 x = 0; x < 16; ++x)
            lg::put_pixel(reinterpret_cast<UInt8 *>(GetPixBaseAddr(mpm)) + y * ((**mpm).rowBytes & 0x3FFF), x, 32,
                          y < 3 ? 0x808080u : 0xFFFFFFu);
    CopyDeepMask(reinterpret_cast<const BitMap *>(*pm), reinterpret_cast<const BitMap *>(*mpm), window_bits(), &r,
                 &r, &r, srcCopy, nullptr);
    EXPECT_EQ(window_shows(pm, 0, 0, 0, 0, 16, 3), "");
    for (std::uint32_t p : shown(0, 3, 16, 5))
        ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
    DisposeGWorld(m);
    DisposeGWorld(w);
}

TEST_F(CopyBits24, CopyBitsBetweenWorldsIsTheSoftwareBlit)
{
    GWorldPtr a = nullptr, b = nullptr;
    PixMapHandle apm = random_world(&a, 10, 10, 13);
    PixMapHandle bpm = random_world(&b, 10, 10, 14);
    // The destination is saved first, because the copy changes one quarter of it and the other
    // three must be shown to have kept their pixels.
    std::vector<UInt32> before;
    for (SInt16 y = 0; y < 10; ++y)
        for (SInt16 x = 0; x < 10; ++x)
            before.push_back(world_pixel(bpm, x, y));
    const Rect src{0, 0, 5, 5}, dst{5, 5, 10, 10};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*apm), reinterpret_cast<const BitMap *>(*bpm), &src, &dst, srcCopy,
             nullptr);
    // Neither world has a mirror, so the copy has no reason to involve the server, and no image
    // may be sent or fetched by any of the three routes.
    EXPECT_EQ(x_image_calls().put_images + x_image_calls().shm_put_images + x_image_calls().get_images, 0);
    for (SInt16 y = 0; y < 10; ++y)
        for (SInt16 x = 0; x < 10; ++x) {
            // The 5 by 5 block moves right and down by five: destination (7, 6) must hold source
            // (2, 1).
            const UInt32 want = x >= 5 && y >= 5 ? world_pixel(apm, static_cast<SInt16>(x - 5), static_cast<SInt16>(y - 5))
                                                 : before[static_cast<std::size_t>(y * 10 + x)];
            ASSERT_EQ(world_pixel(bpm, x, y), want) << x << "," << y;
        }
    DisposeGWorld(b);
    DisposeGWorld(a);
}

TEST_F(CopyBits24, BitsCallsAreRecordedIntoAnOpenPicture)
{
    // OpenPicture() records into the current port, so the window's port has to be current before
    // the picture is opened.
    thePort = reinterpret_cast<GrafPtr>(&window_);
    const Rect frame{0, 0, 8, 16};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    OneBit img;
    CopyBits(&img.bm, window_bits(), &frame, &frame, srcCopy, nullptr);
    ClosePicture();
    /* The picture holds a BitsRect (0x90) with the 16 rows' bytes. */
    bool found = false;
    const auto *p = reinterpret_cast<const UInt8 *>(*pic);
    const Size n = GetHandleSize(reinterpret_cast<Handle>(pic));
    // The first 10 bytes are the picture's size word and frame, so the scan starts after them. It
    // steps by two because opcodes sit on even offsets, and it compares bytes since the opcode is
    // stored high byte first. It looks for the word without parsing, so it shows presence, not
    // position.
    for (Size i = 10; i + 1 < n; i += 2)
        if (p[i] == 0x00 && p[i + 1] == 0x90) {
            found = true;
            break;
        }
    EXPECT_TRUE(found);
    KillPicture(pic);
}

/* ---- Icons --------------------------------------------------------------------- */

/* A classic one-bit port over 64 x 64 pixels of memory, all set; icons in a
 * resource file of the test's own. */
class Icons : public CopyBits24 {
protected:
    void SetUp() override
    {
        CopyBits24::SetUp();
        bits_.assign(8 * 64, 0xFF);
        // OpenPort() comes first because SetPortBits() works on the current port. portRect and
        // visRgn are then cut to the 64 by 64 bitmap, which keeps drawing within the 512 bytes
        // behind it.
        OpenPort(&port_);
        const BitMap bm{reinterpret_cast<Ptr>(bits_.data()), 8, {0, 0, 64, 64}};
        SetPortBits(&bm);
        port_.portRect = bm.bounds;
        RectRgn(port_.visRgn, &bm.bounds);
        FSSpec spec = volume_spec("Icons");
        FSpCreateResFile(&spec, 0, 0, 0);
        ref_ = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref_, 0);
    }
    void TearDown() override
    {
        CloseResFile(ref_);
        // No port is current once this one is closed, so nothing later can draw through a pointer
        // to it. The base fixture is torn down last, the reverse of SetUp().
        thePort = nullptr;
        ClosePort(&port_);
        CopyBits24::TearDown();
    }
    // Rows are 8 bytes and the leftmost pixel is the high bit: (10, 1) is byte 1 * 8 + 1 = 9,
    // shifted right by 5.
    bool bit(int x, int y) const { return (bits_[static_cast<std::size_t>(y * 8 + x / 8)] >> (7 - x % 8)) & 1; }
    static Handle data(const std::vector<UInt8> &bytes)
    {
        // The caller owns the new handle, unless it goes on to AddResource() as in add(), after
        // which it belongs to the resource file.
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    void add(ResType type, SInt16 id, const std::vector<UInt8> &bytes)
    {
        Handle h = data(bytes);
        AddResource(h, type, id, reinterpret_cast<ConstStr255Param>("\0"));
        // A fatal failure here leaves just this helper; the test that called it runs on.
        ASSERT_EQ(ResError(), noErr);
    }
    /* A one-bit icon of side n (rows of n / 8 bytes): its image a
     * checkerboard of 2-pixel squares, its mask the left half, followed by
     * the mask when withMask. */
    static std::vector<UInt8> checker(int n, int rows, bool withMask)
    {
        const int rb = n / 8;
        // Image rows come first and the mask follows as a second block of the same size. A masked
        // 32 by 32 icon is 4 * 32 * 2 = 256 bytes, a masked 16 by 12 one is 2 * 12 * 2 = 48.
        std::vector<UInt8> out(static_cast<std::size_t>(rb * rows * (withMask ? 2 : 1)), 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < n; ++x) {
                if (((x / 2) + (y / 2)) % 2 == 0)
                    out[static_cast<std::size_t>(y * rb + x / 8)] |= static_cast<UInt8>(0x80 >> (x % 8));
                if (withMask && x < n / 2)
                    out[static_cast<std::size_t>(rb * rows + y * rb + x / 8)] |= static_cast<UInt8>(0x80 >> (x % 8));
            }
        return out;
    }
    static bool checker_at(int x, int y) { return ((x / 2) + (y / 2)) % 2 == 0; }
    /* "" when the port shows the checker icon of that size at (left, top),
     * through its left-half mask, and set bits everywhere else. */
    std::string shows_checker(int left, int top, int w, int h, bool masked = true)
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int ix = x - left, iy = y - top;
                // With a width and height of 0 no pixel is ever inside, so the call then asserts
                // that the whole port is still set; tests use that to show that nothing was drawn.
                // Unmasked icons count over their full width.
                const bool in = ix >= 0 && iy >= 0 && ix < w && iy < h && (!masked || ix < w / 2);
                const bool want = in ? checker_at(ix, iy) : true;
                if (bit(x, y) != want)
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        return "";
    }

    // The port's bitmap points into this vector, so its storage must not move while the port is
    // open. Tests wipe it by assigning the same number of bytes, which needs no new storage.
    std::vector<UInt8> bits_;
    GrafPort port_{};
    SInt16 ref_ = 0;
};

TEST_F(Icons, AnICNSharpIsPlottedAt32By32AtTheTopLeftThroughItsMask)
{
    add(four_cc("ICN#"), 128, checker(32, 32, true));
    thePort = &port_;
    const Rect r{8, 4, 48, 44}; /* 40 by 40 */
    EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, 128), noErr);
    // shows_checker() takes left before top, so the rectangle's top 8 and left 4 turn into (4, 8).
    // The spare 8 pixels to the right and below must stay set, which rules out scaling or
    // centring.
    EXPECT_EQ(shows_checker(4, 8, 32, 32), "");
}

TEST_F(Icons, SmallAndMiniRectanglesTakeTheSmallAndMiniIcons)
{
    // The large icon is blank in both image and mask. If it were picked for either of the smaller
    // rectangles, nothing would be drawn and the checker comparison would fail.
    add(four_cc("ICN#"), 128, std::vector<UInt8>(256, 0));
    add(four_cc("ics#"), 128, checker(16, 16, true));
    add(four_cc("icm#"), 128, checker(16, 12, true));
    thePort = &port_;
    const Rect small{0, 0, 20, 20};
    EXPECT_EQ(PlotIconID(&small, kAlignNone, kTransformNone, 128), noErr);
    EXPECT_EQ(shows_checker(0, 0, 16, 16), "");
    bits_.assign(bits_.size(), 0xFF);
    // 20 wide but only 12 high: the height is what takes it from the small icon to the mini one,
    // whose image has 12 rows.
    const Rect mini{30, 30, 42, 50};
    EXPECT_EQ(PlotIconID(&mini, kAlignNone, kTransformNone, 128), noErr);
    EXPECT_EQ(shows_checker(30, 30, 16, 12), "");
}

TEST_F(Icons, AShortIconIsNotDrawnAndSaysSo)
{
    add(four_cc("ICN#"), 128, std::vector<UInt8>(200, 0)); /* 256 needed */
    thePort = &port_;
    const Rect r{0, 0, 32, 32};
    EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, 128), -1000);
    EXPECT_EQ(shows_checker(0, 0, 0, 0), "") << "nothing drawn";
    /* Its region cannot be had either. */
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(IconIDToRgn(rgn, &r, kAlignNone, 128), -1000);
    const Point inside{5, 5};
    EXPECT_FALSE(PtInIconID(inside, const_cast<Rect *>(&r), kAlignNone, 128));
    DisposeRgn(rgn);
    /* A missing icon: the Resource Manager's error. */
    EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, 999), resNotFound);
}

TEST_F(Icons, ICONAndSICNArePlottedAtTheirSizes)
{
    thePort = &port_;
    Handle icon = data(checker(32, 32, false));
    const Rect r{16, 16, 48, 48};
    // An 'ICON' has no mask, so its clear squares are drawn over the set ground too and the check
    // covers the full width.
    PlotIcon(&r, icon);
    EXPECT_EQ(shows_checker(16, 16, 32, 32, false), "");
    /* An 'ICON' shorter than 128 bytes draws nothing. */
    bits_.assign(bits_.size(), 0xFF);
    SetHandleSize(icon, 100);
    PlotIcon(&r, icon);
    EXPECT_EQ(shows_checker(0, 0, 0, 0), "");
    DisposeHandle(icon);

    // 12 rows of 2 bytes make 24 bytes, which are plotted as a 16 by 12 image at the rectangle's
    // top left. Cut to 20 bytes below, the same handle is refused with an error, where PlotIcon()
    // has no result to report one.
    Handle sicn = data(checker(16, 12, false));
    const Rect s{2, 3, 40, 40};
    EXPECT_EQ(PlotSICNHandle(&s, kAlignNone, kTransformNone, sicn), noErr);
    EXPECT_EQ(shows_checker(3, 2, 16, 12, false), "");
    SetHandleSize(sicn, 20);
    EXPECT_EQ(PlotSICNHandle(&s, kAlignNone, kTransformNone, sicn), -1000);
    DisposeHandle(sicn);

    add(four_cc("ICON"), 130, checker(32, 32, false));
    Handle got = GetIcon(130);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(GetHandleSize(got), 128);
    // A missing icon is reported by the null handle alone: ResError() stays noErr, unlike
    // PlotIconID(), which returns resNotFound.
    EXPECT_EQ(GetIcon(131), nullptr);
    EXPECT_EQ(ResError(), noErr);
}

TEST_F(Icons, ColourIconsComeFromTheSuiteForTheDepthAndMissingOnesAreRefused)
{
    const Rect wr{0, 0, 40, 40};
    GWorldPtr w = nullptr;
    ASSERT_EQ(NewGWorld(&w, 8, &wr, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(w);
    ASSERT_TRUE(LockPixels(pm));
    auto *base = reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm));
    const SInt32 rb = (**pm).rowBytes & 0x3FFF;
    std::memset(base, 7, static_cast<std::size_t>(rb * 40));
    Handle suite = nullptr;
    ASSERT_EQ(NewIconSuite(&suite), noErr);
    Handle icn = data(checker(32, 32, true));
    ASSERT_EQ(AddIconToSuite(icn, suite, four_cc("ICN#")), noErr);
    CGrafPtr saved = nullptr;
    GDHandle saved_device = nullptr;
    GetGWorld(&saved, &saved_device);
    // The world is made current because the plot chooses its icon type by the depth of the port it
    // draws into, here 8.
    SetGWorld(w, nullptr);
    const Rect r{4, 4, 40, 40};
    EXPECT_EQ(PlotIconSuite(&r, kAlignNone, kTransformNone, suite), -1000) << "no 'icl8' and no other tried";
    std::vector<UInt8> icl8(1024);
    // Each pixel's value names its column, 100 to 131, so a shifted or wrongly strided row shows
    // up as a wrong number.
    for (std::size_t i = 0; i < icl8.size(); ++i)
        icl8[i] = static_cast<UInt8>(i % 32 + 100);
    Handle colour = data(icl8);
    ASSERT_EQ(AddIconToSuite(colour, suite, four_cc("icl8")), noErr);
    EXPECT_EQ(PlotIconSuite(&r, kAlignNone, kTransformNone, suite), noErr);
    SetGWorld(saved, saved_device);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int ix = x - 4, iy = y - 4;
            // The mask comes from the 'ICN#' in the same suite: just its left 16 columns pass, and
            // the rest keep the 7 they were filled with. The indices must arrive unchanged.
            const UInt8 want = ix >= 0 && iy >= 0 && ix < 16 && iy < 32 ? static_cast<UInt8>(ix + 100) : 7;
            ASSERT_EQ(base[y * rb + x], want) << x << "," << y;
        }
    /* Icons that are no resources are left to their owner. */
    EXPECT_EQ(DisposeIconSuite(suite, 1), noErr);
    EXPECT_EQ(GetHandleSize(icn), 256);
    DisposeHandle(icn);
    DisposeHandle(colour);
    DisposeGWorld(w);
}

TEST_F(Icons, HitTestsFollowTheMask)
{
    add(four_cc("ICN#"), 128, checker(32, 32, true));
    Rect r{10, 20, 42, 52};
    // A Point is vertical first: this one is at y 15, x 25. The icon's left edge is 20 and its
    // mask is 16 columns wide, so x 20 to 35 hits and x 45 misses although it is inside the
    // rectangle.
    EXPECT_TRUE(PtInIconID(Point{15, 25}, &r, kAlignNone, 128));
    EXPECT_FALSE(PtInIconID(Point{15, 45}, &r, kAlignNone, 128)) << "right half: outside the mask";
    EXPECT_FALSE(PtInIconID(Point{5, 25}, &r, kAlignNone, 128));
    const Rect in{12, 22, 14, 30}, out{12, 40, 14, 50};
    EXPECT_TRUE(RectInIconID(&in, &r, kAlignNone, 128));
    EXPECT_FALSE(RectInIconID(&out, &r, kAlignNone, 128));
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(IconIDToRgn(rgn, &r, kAlignNone, 128), noErr);
    // The region is the mask's solid left half, 20 to 36 across. Had it been built from the
    // checkered image, its box would have reached to the right edge at 52.
    const Rect box{10, 20, 42, 36};
    EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &box));
    Handle suite = nullptr;
    ASSERT_EQ(GetIconSuite(&suite, 128, kSelectorAllLargeData), noErr);
    EXPECT_TRUE(PtInIconSuite(Point{15, 25}, &r, kAlignNone, suite));
    EXPECT_TRUE(RectInIconSuite(&in, &r, kAlignNone, suite));
    ASSERT_EQ(IconSuiteToRgn(rgn, &r, kAlignNone, suite), noErr);
    EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &box));
    // A null suite is a miss, not an error, since the call has no way to return one.
    EXPECT_FALSE(PtInIconSuite(Point{15, 25}, &r, kAlignNone, nullptr));
    DisposeRgn(rgn);
    /* Disposed without its data: the resources stay with their file. */
    EXPECT_EQ(DisposeIconSuite(suite, 0), noErr);
}

TEST_F(Icons, AColourIconFromItsResourceIsPlottedThroughItsMask)
{
    /* A 16 x 16 'cicn' of 4 bits: the left half red, the right half white,
     * masked to its upper eight rows; written big-endian as the resource
     * holds it. */
    std::vector<UInt8> r;
    auto u16 = [&](unsigned v) {
        r.push_back(static_cast<UInt8>(v >> 8));
        r.push_back(static_cast<UInt8>(v));
    };
    auto u32 = [&](unsigned v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    auto rect16 = [&] { u16(0), u16(0), u16(16), u16(16); };
    // The fields of a PixMap record in order, 50 bytes. The 0x8000 in rowBytes marks it as a pixel
    // map and the 8 is the stride, 16 pixels of 4 bits. The two 0x480000 are 72 in 16.16 fixed
    // point.
    u32(0), u16(0x8000 | 8), rect16(), u16(0), u16(0), u32(0), u32(0x480000), u32(0x480000), u16(0), u16(4), u16(1),
        u16(4), u32(0), u32(0), u32(0); /* the pixel map */
    u32(0), u16(2), rect16();           /* the mask */
    u32(0), u16(2), rect16();           /* the one-bit image */
    u32(0);                             /* iconData */
    for (int y = 0; y < 16; ++y)
        u16(y < 8 ? 0xFFFF : 0);
    for (int y = 0; y < 16; ++y)
        u16(0xFF00);
    // The table's size field holds the last index, not the count, so 1 means two entries. Each
    // entry is its index followed by red, green and blue.
    u32(0), u16(0), u16(1);             /* the colour table: white, red */
    u16(0), u16(0xFFFF), u16(0xFFFF), u16(0xFFFF);
    u16(1), u16(0xFFFF), u16(0), u16(0);
    for (int y = 0; y < 16; ++y)
        for (int b = 0; b < 8; ++b)
            r.push_back(b < 4 ? 0x11 : 0x00);
    add(four_cc("cicn"), 300, r);

    CIconHandle icon = GetCIcon(300);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((**icon).iconPMap.pixelSize, 4);
    EXPECT_EQ(GetCIcon(301), nullptr);
    const Rect wr{0, 0, 20, 20};
    GWorldPtr w = nullptr;
    ASSERT_EQ(NewGWorld(&w, 32, &wr, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(w);
    ASSERT_TRUE(LockPixels(pm));
    // The ground is green, a colour the icon does not have, so unmasked pixels cannot be mistaken
    // for drawn ones. The lower eight rows hold red and white in the icon's data and must still
    // come out green.
    for (SInt16 y = 0; y < 20; ++y)
        for (SInt16 x = 0; x < 20; ++x)
            lg::put_pixel(reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm)) + y * ((**pm).rowBytes & 0x3FFF), x, 32,
                          0x00FF00u);
    CGrafPtr saved = nullptr;
    GDHandle saved_device = nullptr;
    GetGWorld(&saved, &saved_device);
    SetGWorld(w, nullptr);
    const Rect at{2, 2, 18, 18};
    PlotCIcon(&at, icon);
    SetGWorld(saved, saved_device);
    for (SInt16 y = 0; y < 20; ++y)
        for (SInt16 x = 0; x < 20; ++x) {
            const int ix = x - 2, iy = y - 2;
            UInt32 want = 0x00FF00u;
            if (ix >= 0 && ix < 16 && iy >= 0 && iy < 8)
                want = ix < 8 ? 0xFF0000u : 0xFFFFFFu;
            ASSERT_EQ(world_pixel(pm, x, y), want) << x << "," << y;
        }
    DisposeCIcon(icon);
    DisposeGWorld(w);
}

OSErr count_icons(ResType type, Handle *icon, void *data)
{
    auto *seen = static_cast<std::vector<std::pair<ResType, bool>> *>(data);
    // Notes whether a handle is there as well as the type, since ForEachIconDo() also visits
    // selected types that have no icon. The third call returns 7, which must end the walk and come
    // back as its result.
    seen->push_back({type, *icon != nullptr});
    return seen->size() == 3 ? 7 : noErr;
}

Handle give_icon(ResType type, void *data)
{
    auto *asked = static_cast<std::vector<ResType> *>(data);
    asked->push_back(type);
    // Supplies just the small icon, 64 zeroed bytes for 16 rows of 2 bytes of image and as many of
    // mask. Each request is recorded, refused ones included, so a test can see which types were
    // asked for and in what order.
    return type == four_cc("ics#") ? NewHandleClear(64) : nullptr;
}

TEST_F(Icons, SuitesCachesAndLabels)
{
    add(four_cc("ICN#"), 200, checker(32, 32, true));
    add(four_cc("ics#"), 200, checker(16, 16, true));
    Handle suite = nullptr;
    ASSERT_EQ(GetIconSuite(&suite, 200, kSelectorAllLargeData), noErr);
    Handle got = nullptr;
    EXPECT_EQ(GetIconFromSuite(&got, suite, four_cc("ICN#")), noErr);
    EXPECT_NE(got, nullptr);
    // The file does have an 'ics#' 200, but the large selector left it out. An empty slot is no
    // error: the call returns noErr with a null handle, while a type that is no icon type returns
    // -50.
    EXPECT_EQ(GetIconFromSuite(&got, suite, four_cc("ics#")), noErr);
    EXPECT_EQ(got, nullptr) << "not selected";
    EXPECT_EQ(GetIconFromSuite(&got, suite, four_cc("TEXT")), -50);
    EXPECT_EQ(AddIconToSuite(got, suite, 0), -50);
    EXPECT_EQ(AddIconToSuite(got, nullptr, four_cc("ICN#")), -50);
    // Labels run from 1 to 7, so 8 and 0 are refused at either end, as GetLabel() refuses them
    // further down.
    EXPECT_EQ(SetSuiteLabel(suite, 8), -50);
    EXPECT_EQ(SetSuiteLabel(suite, 0), -50);
    EXPECT_EQ(SetSuiteLabel(suite, 3), noErr);
    EXPECT_EQ(GetSuiteLabel(suite), 3);

    std::vector<std::pair<ResType, bool>> seen;
    EXPECT_EQ(ForEachIconDo(suite, kSelectorAllAvailableData, &count_icons, &seen), 7) << "stopped at the third";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(four_cc("ICN#"), true));
    EXPECT_EQ(seen[1], std::make_pair(four_cc("icl4"), false));
    // An empty selector visits nothing. The result alone would not show that, as count_icons()
    // returns noErr on a fourth call too; the unchanged size of seen does.
    EXPECT_EQ(ForEachIconDo(suite, 0, &count_icons, &seen), noErr);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(ForEachIconDo(suite, 1, nullptr, nullptr), -50);
    EXPECT_EQ(DisposeIconSuite(suite, 0), noErr);

    std::vector<ResType> asked;
    Handle cache = nullptr;
    ASSERT_EQ(MakeIconCache(&cache, &give_icon, &asked), noErr);
    void *d = nullptr;
    EXPECT_EQ(GetIconCacheData(cache, &d), noErr);
    EXPECT_EQ(d, &asked);
    IconGetterUPP proc = nullptr;
    EXPECT_EQ(GetIconCacheProc(cache, &proc), noErr);
    EXPECT_EQ(proc, &give_icon);
    const Rect small{0, 0, 16, 16}, large{0, 0, 32, 32};
    EXPECT_EQ(LoadIconCache(&small, kAlignNone, kTransformNone, cache), noErr);
    // The large rectangle asks for 'ICN#', which give_icon() refuses, and the load fails at once.
    // The two entries in asked show that no other type was tried after the refusal.
    EXPECT_EQ(LoadIconCache(&large, kAlignNone, kTransformNone, cache), -1000);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], four_cc("ics#"));
    EXPECT_EQ(asked[1], four_cc("ICN#"));
    // A cache can be read like a suite, and the icon its getter supplied stays in it after the
    // load.
    EXPECT_EQ(GetIconFromSuite(&got, cache, four_cc("ics#")), noErr);
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(GetIconCacheData(nullptr, &d), -50);
    Handle plain = nullptr;
    ASSERT_EQ(NewIconSuite(&plain), noErr);
    EXPECT_EQ(SetIconCacheData(plain, nullptr), -50) << "a suite that is no cache";
    EXPECT_EQ(LoadIconCache(&small, kAlignNone, kTransformNone, plain), -50);
    // This is the 'ics#' handle that give_icon() made. It is no resource and the cache is disposed
    // of without its data below, so the test has to free it.
    DisposeHandle(got);
    EXPECT_EQ(DisposeIconSuite(cache, 0), noErr);
    EXPECT_EQ(DisposeIconSuite(plain, 0), noErr);

    RGBColor c{};
    Str255 name{};
    EXPECT_EQ(GetLabel(4, &c, name), noErr);
    // The name is a Pascal string: its length is in byte 0 and the characters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Folder");
    EXPECT_EQ(c.red, 0x022D);
    EXPECT_EQ(c.green, 0xAB54);
    EXPECT_EQ(c.blue, 0xEAFF);
    // Both outputs are optional, so null pointers with a valid label still succeed.
    EXPECT_EQ(GetLabel(1, nullptr, nullptr), noErr);
    EXPECT_EQ(GetLabel(8, &c, name), -50);
    EXPECT_EQ(GetLabel(0, &c, name), -50);
}

} // namespace
} // namespace lorvo_test

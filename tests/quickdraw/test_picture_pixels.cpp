/* Pictures as a person sees them: a picture recorded from a run of drawing
 * calls and played into an offscreen world gives the pixels the calls
 * give drawn straight into another, at the frame's size, moved and
 * scaled, in worlds of 32, 8 and 1 bits; recording draws nothing; a
 * version-1 picture made by hand paints its shapes. Everything below the
 * calls is real: the bottlenecks, the drawing state, the X back end, the
 * software rasteriser, regions and CopyBits. */
#include "tests/quickdraw/copybits_test_support.h"
#include "tests/quickdraw/test_images.h"

#include "toolbox/quickdraw/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lorvo_test {
namespace {

/* An image of one-bit rows for the bits calls: a diagonal band. */
struct Band {
    UInt8 rows[8][2]{};
    BitMap bm{};
    Band()
    {
        for (int y = 0; y < 8; ++y) {
            const unsigned bits = 0xF000u >> (y + 2);
            rows[y][0] = static_cast<UInt8>(bits >> 8);
            rows[y][1] = static_cast<UInt8>(bits);
        }
        bm = {reinterpret_cast<Ptr>(rows), 2, {0, 0, 8, 16}};
    }
};

/* A run of drawing calls that touches the opcodes the recorder writes
 * for drawing: colours, pens, patterns, each shape and verb, polygons,
 * regions, clipping, and bits (text, which needs the display's fonts, is
 * the picture suite's); all within a frame of kFrameH x kFrameW. */
constexpr SInt16 kFrameW = 70, kFrameH = 50;

void drawing(const Place &at)
{
    const Rect all = at.r(0, 0, kFrameH, kFrameW);
    EraseRect(&all);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, green{0, 0x8000, 0};
    RGBForeColor(&red);
    Rect r = at.r(4, 6, 20, 30);
    PaintRect(&r);
    RGBForeColor(&blue);
    PenSize(at.n(2), at.n(3));
    r = at.r(2, 34, 22, 66);
    FrameOval(&r);
    MoveTo(at.h(3), at.v(45));
    LineTo(at.h(60), at.v(26));
    PenNormal();
    if (at.k > 1)
        PenSize(at.k, at.k);
    RGBForeColor(&green);
    r = at.r(24, 4, 40, 24);
    PaintRoundRect(&r, at.n(8), at.n(6));
    r = at.r(24, 26, 48, 50);
    PaintArc(&r, 45, 120);
    FrameArc(&r, 200, 90);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    Pattern grey{};
    for (int i = 0; i < 8; ++i)
        grey.pat[i] = i % 2 ? 0x55 : 0xAA;
    r = at.r(26, 52, 34, 68);
    FillRect(&r, &grey);
    PolyHandle poly = OpenPoly();
    MoveTo(at.h(52), at.v(36));
    LineTo(at.h(68), at.v(36));
    LineTo(at.h(60), at.v(48));
    ClosePoly();
    PaintPoly(poly);
    const RGBColor grey40{0x6666, 0x6666, 0x6666};
    RGBForeColor(&grey40);
    PenSize(at.k, at.k);
    FramePoly(poly);
    PenNormal();
    RGBForeColor(&black);
    KillPoly(poly);

    /* A region that is not a rectangle: two boxes that touch at a
     * corner, put in its place as MapRgn puts it (which grows a region
     * about its box rather than scaling its rows). */
    RgnHandle rgn = NewRgn(), other = NewRgn();
    r = Rect{42, 2, 46, 10};
    RectRgn(rgn, &r);
    r = Rect{46, 10, 49, 16};
    RectRgn(other, &r);
    UnionRgn(rgn, other, rgn);
    const Rect frame{0, 0, kFrameH, kFrameW};
    MapRgn(rgn, &frame, &all);
    RGBForeColor(&red);
    PaintRgn(rgn);
    DisposeRgn(rgn);
    DisposeRgn(other);
    /* Clipped: only the top half of the oval reaches the pixels. */
    r = at.r(6, 10, 13, 28);
    ClipRect(&r);
    RGBForeColor(&blue);
    r = at.r(6, 10, 20, 28);
    PaintOval(&r);
    /* Clipped to a region that is not a rectangle: two strips across the
     * red box. */
    RgnHandle strips = NewRgn(), strip = NewRgn();
    r = Rect{6, 8, 8, 30};
    RectRgn(strips, &r);
    r = Rect{16, 8, 18, 30};
    RectRgn(strip, &r);
    UnionRgn(strips, strip, strips);
    MapRgn(strips, &frame, &all);
    SetClip(strips);
    RGBForeColor(&green);
    r = at.r(4, 6, 20, 32);
    PaintRect(&r);
    DisposeRgn(strips);
    DisposeRgn(strip);
    const Rect open{-32767, -32767, 32767, 32767};
    ClipRect(&open);
    /* One-bit bits in the port's colours, and an inversion over them. */
    RGBForeColor(&green);
    Band band;
    const Rect src{0, 0, 8, 16};
    r = at.r(40, 28, 48, 44);
    CopyBits(&band.bm, lg_qd_port_bits(thePort), &src, &r, srcCopy, nullptr);
    RGBForeColor(&black);
    r = at.r(41, 36, 47, 48);
    InvertRect(&r);
    PenNormal();
}

class PicturePixels : public CopyBitsTest {
protected:
    PicturePixels() : CopyBitsTest("X11", 24, 133, 2) {}
    void SetUp() override
    {
        CopyBitsTest::SetUp();
        if (HasFatalFailure())
            return;
        lg_qd_fill_standard_procs();
    }

    /* A world of the depth, 160 x 120, current and every pixel the
     * value `fill` has at that depth. */
    GWorldPtr world(SInt16 depth)
    {
        const Rect bounds{0, 0, kWorldH, kWorldW};
        GWorldPtr w = nullptr;
        EXPECT_EQ(NewGWorld(&w, depth, &bounds, nullptr, nullptr, 0), noErr);
        if (!w)
            return nullptr;
        EXPECT_TRUE(LockPixels(GetGWorldPixMap(w)));
        SetGWorld(w, nullptr);
        const RGBColor backdrop{0xCCCC, 0xCCCC, 0xFFFF};
        RGBForeColor(&backdrop);
        PaintRect(&bounds);
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        return w;
    }

    /* The world's pixel bytes, written back from X first. */
    std::vector<UInt8> bytes_of(GWorldPtr w)
    {
        QDDone(reinterpret_cast<GrafPtr>(w));
        PixMapHandle pm = GetGWorldPixMap(w);
        const std::size_t rb = static_cast<std::size_t>((**pm).rowBytes & 0x3FFF);
        const std::size_t used = (static_cast<std::size_t>(kWorldW) * (**pm).pixelSize + 7) / 8;
        std::vector<UInt8> out;
        const auto *base = reinterpret_cast<const UInt8 *>(GetPixBaseAddr(pm));
        for (std::size_t y = 0; y < static_cast<std::size_t>(kWorldH); ++y)
            out.insert(out.end(), base + y * rb, base + y * rb + used);
        return out;
    }

    /* "" when two worlds hold the same pixels, else where they first
     * differ. */
    std::string same_pixels(GWorldPtr a, GWorldPtr b)
    {
        const std::vector<UInt8> x = bytes_of(a), y = bytes_of(b);
        if (x.size() != y.size())
            return "sizes differ";
        const std::size_t row = x.size() / static_cast<std::size_t>(kWorldH);
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i]) {
                char m[96];
                std::snprintf(m, sizeof m, "row %zu, byte %zu: %02X played, %02X drawn", i / row, i % row, x[i], y[i]);
                return m;
            }
        return "";
    }

    /* How many pixels of a 32-bit world differ from the backdrop. */
    int painted(GWorldPtr w)
    {
        const std::vector<UInt8> b = bytes_of(w);
        const UInt32 backdrop = lg::get_pixel(b.data(), 0, 32) & 0xFFFFFFu;
        int n = 0;
        for (std::size_t y = 0; y < static_cast<std::size_t>(kWorldH); ++y)
            for (SInt16 x = 0; x < kWorldW; ++x)
                n += (lg::get_pixel(b.data() + y * static_cast<std::size_t>(kWorldW) * 4, x, 32) & 0xFFFFFFu) != backdrop;
        return n;
    }

    /* With LORVO_KEEP_SCREENSHOTS naming a directory, a PNG of a 32-bit
     * world there, for a person to look at. */
    void keep(GWorldPtr w, const char *name)
    {
        const char *dir = std::getenv("LORVO_KEEP_SCREENSHOTS");
        if (!dir)
            return;
        const std::vector<UInt8> b = bytes_of(w);
        const std::string ppm = std::string(dir) + "/" + name + ".ppm";
        FILE *f = std::fopen(ppm.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", kWorldW, kWorldH);
        for (std::size_t y = 0; y < static_cast<std::size_t>(kWorldH); ++y)
            for (SInt16 x = 0; x < kWorldW; ++x) {
                const UInt32 p = lg::get_pixel(b.data() + y * static_cast<std::size_t>(kWorldW) * 4, x, 32);
                const UInt8 rgb[3] = {static_cast<UInt8>(p >> 16), static_cast<UInt8>(p >> 8), static_cast<UInt8>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
        const std::string convert = "convert " + ppm + " " + std::string(dir) + "/" + name + ".png";
        EXPECT_EQ(std::system(convert.c_str()), 0);
    }

    void end(GWorldPtr w)
    {
        SetGWorld(reinterpret_cast<CGrafPtr>(&window_), device_);
        if (w)
            DisposeGWorld(w);
    }

    static constexpr SInt16 kWorldW = 160, kWorldH = 120;
};

PicHandle record()
{
    const Rect frame{0, 0, kFrameH, kFrameW};
    PicHandle pic = OpenPicture(&frame);
    EXPECT_NE(pic, nullptr);
    drawing(Place{});
    ClosePicture();
    return pic;
}

TEST_F(PicturePixels, RecordingDrawsNothingAndPlaybackDrawsWhatTheCallsDraw)
{
    struct Case {
        const char *what;
        Place at;
    };
    const Case cases[] = {
        {"at the frame", {1, 0, 0}},
        {"moved", {1, 37, 23}},
        {"twice the size", {2, 0, 0}},
        {"twice the size, moved", {2, 12, 9}},
    };
    for (const SInt16 depth : {32, 8, 1}) {
        GWorldPtr recorded = world(depth);
        ASSERT_NE(recorded, nullptr);
        const std::vector<UInt8> before = bytes_of(recorded);
        PicHandle pic = record();
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(bytes_of(recorded), before) << depth << " bits: recording drew nothing";
        EXPECT_EQ(thePort->pnVis, 0) << "the pen is shown again";
        end(recorded);

        for (const Case &c : cases) {
            GWorldPtr drawn = world(depth);
            ASSERT_NE(drawn, nullptr);
            drawing(c.at);
            if (depth == 32) {
                EXPECT_GT(painted(drawn), 2000) << c.what << ": the calls draw";
            }
            GWorldPtr played = world(depth);
            ASSERT_NE(played, nullptr);
            const Rect dst = c.at.r(0, 0, kFrameH, kFrameW);
            DrawPicture(pic, &dst);
            EXPECT_EQ(QDError(), noErr) << c.what;
            EXPECT_EQ(same_pixels(played, drawn), "") << depth << " bits, " << c.what;
            if (depth == 32 && c.at.k == 2 && c.at.dx != 0) {
                keep(drawn, "picture-drawn");
                keep(played, "picture-played");
            }
            end(played);
            DisposeGWorld(drawn);
        }
        KillPicture(pic);
    }
}

/* A version-1 picture as another program writes it, with the calls it
 * stands for. */
const UInt8 kVersion1[] = {
    0x11, 0x01,                                           /* version 1 */
    0x07, 0x00, 0x03, 0x00, 0x02,                         /* pen size 2 wide, 3 high */
    0x51, 0x00, 0x04, 0x00, 0x06, 0x00, 0x1C, 0x00, 0x2A, /* paint oval 4,6,28,42 */
    0x30, 0x00, 0x02, 0x00, 0x30, 0x00, 0x20, 0x00, 0x44, /* frame rect 2,48,32,68 */
    0x20, 0x00, 0x24, 0x00, 0x02, 0x00, 0x2E, 0x00, 0x40, /* line 2,36 to 64,46 */
    0x09, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, /* pen pattern grey */
    0x39,                                                 /* paint the same rect */
    0xFF,
};

void version1_calls()
{
    PenSize(2, 3);
    Rect r{4, 6, 28, 42};
    PaintOval(&r);
    r = Rect{2, 48, 32, 68};
    FrameRect(&r);
    MoveTo(2, 36);
    LineTo(64, 46);
    Pattern grey{};
    for (int i = 0; i < 8; ++i)
        grey.pat[i] = i % 2 ? 0x55 : 0xAA;
    PenPat(&grey);
    PaintRect(&r);
    PenNormal();
}

TEST_F(PicturePixels, AVersion1PictureMadeByHandPaintsItsShapes)
{
    std::vector<UInt8> b(sizeof(Picture));
    const Picture header{static_cast<SInt16>(sizeof(Picture) + sizeof kVersion1), Rect{0, 0, 50, 70}};
    std::memcpy(b.data(), &header, sizeof header);
    b.insert(b.end(), std::begin(kVersion1), std::end(kVersion1));
    Handle h = NewHandle(static_cast<Size>(b.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, b.data(), b.size());
    PicHandle pic = reinterpret_cast<PicHandle>(h);

    GWorldPtr drawn = world(32);
    ASSERT_NE(drawn, nullptr);
    version1_calls();
    EXPECT_GT(painted(drawn), 500);
    GWorldPtr played = world(32);
    ASSERT_NE(played, nullptr);
    const Rect frame{0, 0, 50, 70};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(same_pixels(played, drawn), "");
    EXPECT_EQ(thePort->pnSize.h, 1) << "the port's pen is as it was";
    end(played);
    DisposeGWorld(drawn);
    KillPicture(pic);
}

/* A version-2 picture of another program's, whose pen and fill are
 * pixel patterns: a colour one (type 2) and a pixel map of one bit (type 1).
 * They draw as their one-bit forms. */
const UInt8 kPixPats[] = {
    0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x46, 0, 0, 0x00, 0x32, 0, 0, 0, 0, 0, 0,        /* header: frame 0,0,50,70 */
    0x00, 0x13, 0x00, 0x02,                                  /* pen: an RGB pattern */
    0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0x40, 0x00, 0x80, 0x00, 0xC0, 0x00,
    0x00, 0x31, 0x00, 0x04, 0x00, 0x04, 0x00, 0x1E, 0x00, 0x28, /* paint rect 4,4,30,40 */
    0x00, 0x14, 0x00, 0x01,                                  /* fill: a pixel pattern */
    0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F,
    0x80, 0x02, 0, 0, 0, 0, 0, 8, 0, 8,                      /* a pixel map of one bit, 8 x 8 */
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1,                                  /* two colours */
    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0,
    0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0, 0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0, /* rows, two bytes each */
    0x00, 0x34, 0x00, 0x20, 0x00, 0x2A, 0x00, 0x30, 0x00, 0x44, /* fill rect 32,42,48,68 */
    0x00, 0xFF,
};

TEST_F(PicturePixels, PixelPatternsOfAnotherProgramDrawAsTheirOneBitForms)
{
    std::vector<UInt8> b(sizeof(Picture));
    const Picture header{0, Rect{0, 0, 50, 70}};
    std::memcpy(b.data(), &header, sizeof header);
    b.insert(b.end(), std::begin(kPixPats), std::end(kPixPats));
    Handle h = NewHandle(static_cast<Size>(b.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, b.data(), b.size());

    GWorldPtr drawn = world(32);
    ASSERT_NE(drawn, nullptr);
    const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const Pattern checks{{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}};
    PenPat(&grey);
    Rect r{4, 4, 30, 40};
    PaintRect(&r);
    PenNormal();
    r = Rect{32, 42, 48, 68};
    FillRect(&r, &checks);
    EXPECT_GT(painted(drawn), 400);
    GWorldPtr played = world(32);
    ASSERT_NE(played, nullptr);
    const Rect frame{0, 0, 50, 70};
    DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(same_pixels(played, drawn), "");
    end(played);
    DisposeGWorld(drawn);
    DisposeHandle(h);
}

TEST_F(PicturePixels, ACutPictureStopsAndDrawsNothingOutsideItsDestination)
{
    GWorldPtr w = world(32);
    ASSERT_NE(w, nullptr);
    PicHandle pic = record();
    ASSERT_NE(pic, nullptr);
    end(w);
    const auto *p = reinterpret_cast<const UInt8 *>(*pic);
    const std::vector<UInt8> whole(p, p + GetHandleSize(reinterpret_cast<Handle>(pic)));
    KillPicture(pic);

    /* Cut short at a few places and played into a destination inside the
     * world: each says the picture was bad, draws what it could read (the
     * first cut nothing, the others the erased frame at least), and
     * never outside the destination. */
    const Rect dst{30, 40, 30 + kFrameH, 40 + kFrameW};
    for (const std::size_t cut : {std::size_t{40}, whole.size() / 2, whole.size() - 12}) {
        Handle h = NewHandle(static_cast<Size>(cut));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, whole.data(), cut);
        GWorldPtr part = world(32);
        DrawPicture(reinterpret_cast<PicHandle>(h), &dst);
        EXPECT_EQ(QDError(), -50) << cut;
        const std::vector<UInt8> got = bytes_of(part);
        const UInt32 backdrop = lg::get_pixel(got.data(), 0, 32) & 0xFFFFFFu;
        int inside = 0, outside = 0;
        for (SInt16 y = 0; y < kWorldH; ++y)
            for (SInt16 x = 0; x < kWorldW; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * kWorldW + static_cast<std::size_t>(x)) * 4;
                if ((lg::get_pixel(got.data() + at, 0, 32) & 0xFFFFFFu) == backdrop)
                    continue;
                const bool in = y >= dst.top && y < dst.bottom && x >= dst.left && x < dst.right;
                ++(in ? inside : outside);
            }
        EXPECT_EQ(outside, 0) << cut;
        if (cut == 40) {
            EXPECT_EQ(inside, 0) << "the header and the first opcodes draw nothing";
        } else {
            EXPECT_EQ(inside, kFrameW * kFrameH) << cut;
        }
        end(part);
        DisposeHandle(h);
    }
}

} // namespace
} // namespace lorvo_test

/* Drawing on X: shapes drawn through the X back end with an ink, on pixmaps
 * of the private X servers at depth 24 and at depth 8, compared pixel by
 * pixel with the same shapes drawn with plain Xlib, and the graphics
 * context read back with XGetGCValues. */
#include "tests/common/test_support.h"
#include "tests/common/x_display_support.h"
#include "tests/core/test_memory_support.h"

#include "toolbox/quickdraw/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using lorvo_test::XRef;

constexpr int kW = 40, kH = 40;
/* X's function and fill-style numbers. */
constexpr int kGXcopy = 3, kGXxor = 6;
constexpr int kFillSolid = 0, kFillStippled = 2, kFillOpaqueStippled = 3;

/* Draws a shape and frees it, as the bottlenecks do. */
void draw(lg_shape_ink *ink, lg_shape *shape)
{
    lg_shape_draw(ink, shape);
    lg_shape_free(shape);
}

class XDrawTestBase : public lorvo_test::MemoryTest {
public:
    void open(const char *fixture)
    {
        MemoryTest::SetUp();
        ASSERT_TRUE(lorvo_test::x_display_open(fixture));
        depth_ = lorvo_test::x_display_depth();
        d_ = lg_shape_pixmap_drawable(kW, kH, static_cast<SInt16>(depth_));
        ASSERT_NE(d_, nullptr);
        xid_ = lg_shape_drawable_xid(d_);
        fore_ = depth_ == 8 ? 1 : 0x000000;
        back_ = depth_ == 8 ? 0 : 0xFFFFFF;
        hilite_ = depth_ == 8 ? 7 : 0xFFFF00;
        lorvo_test::x_fill(xid_, kW, kH, back_);
        ink_ = ink(1, 8);
    }
    void TearDown() override
    {
        if (d_)
            lg_shape_drawable_free(d_);
        lorvo_test::x_display_close();
        MemoryTest::TearDown();
    }

    /* An ink on the pixmap: black pen, white background, pen 1 by 1, no
     * scaling, clipped to the whole pixmap. */
    lg_shape_ink ink(UInt8 verb, SInt16 mode)
    {
        lg_shape_ink k{};
        k.drawable = d_;
        k.verb = verb;
        k.mode = mode;
        k.fore = fore_;
        k.back = back_;
        k.hilite = hilite_;
        std::memset(k.penPat, 0xFF, 8);
        std::memset(k.fillPat, 0xFF, 8);
        std::memset(k.backPat, 0x00, 8);
        k.penSize = Point{1, 1};
        k.hNum = k.hDen = k.vNum = k.vDen = 1;
        const Rect all{0, 0, kH, kW};
        k.clipBox = all;
        k.clipShape = lg_shape_rect(&all);
        return k;
    }
    std::vector<std::uint32_t> pixels() { return lorvo_test::x_pixels(xid_, 0, 0, kW, kH); }
    std::vector<std::uint32_t> reference(XRef what, const std::vector<int> &args)
    {
        return lorvo_test::x_reference(what, kW, kH, back_, fore_, args);
    }
    /* The picture of the pixels that are not the background. */
    std::string picture(const std::vector<std::uint32_t> &p) { return lorvo_test::x_picture(p, kW, back_, fore_, hilite_); }
    lorvo_test::XGcState gc() { return lorvo_test::x_gc_state(lg_shape_drawable_gc(d_)); }


    int depth_ = 0;
    lg_shape_drawable *d_ = nullptr;
    std::uintptr_t xid_ = 0;
    std::uint32_t fore_ = 0, back_ = 0, hilite_ = 0;
    lg_shape_ink ink_{};
};

class XDrawTest : public XDrawTestBase {
protected:
    void SetUp() override { open("X11"); }
};
class XDrawDepth8Test : public XDrawTestBase {
protected:
    void SetUp() override { open("X11_DEPTH8"); }
};

/* ---- The same checks on both servers ------------------------------------- */

template <typename T>
void frame_rect_is_four_bands(T &t)
{
    auto k = t.ink(0, 8);
    k.penSize = Point{3, 2}; /* 2 wide, 3 high */
    const Rect r{5, 6, 30, 26};
    draw(&k, lg_shape_rect(&r));
    ASSERT_EQ(lg_shape_error, 0);
    /* The reference: the four bands drawn one by one. */
    const auto want =
        lorvo_test::x_reference_rects(kW, kH, t.back_, t.fore_, {{6, 5, 20, 3}, {6, 27, 20, 3}, {6, 8, 2, 19}, {24, 8, 2, 19}});
    EXPECT_EQ(t.picture(t.pixels()), t.picture(want));
}

template <typename T>
void paint_arc_is_xfillarc(T &t)
{
    auto k = t.ink(1, 8);
    const Rect r{4, 4, 36, 36};
    draw(&k, lg_shape_arc(&r, 0, 90));
    ASSERT_EQ(lg_shape_error, 0);
    EXPECT_EQ(t.picture(t.pixels()), t.picture(t.reference(XRef::fill_arc, {4, 4, 32, 32, 5760, -5760})));
}

template <typename T>
void one_pixel_line_covers_eleven(T &t)
{
    auto k = t.ink(0, 8);
    const Point ends[2] = {{10, 10}, {20, 10}};
    draw(&k, lg_shape_poly(ends, 2));
    ASSERT_EQ(lg_shape_error, 0);
    const auto p = t.pixels();
    EXPECT_EQ(std::count(p.begin(), p.end(), t.fore_), 11);
    EXPECT_EQ(t.picture(p), t.picture(t.reference(XRef::line, {10, 10, 10, 21})));
}

TEST_F(XDrawTest, FrameRectWithA2By3PenIsFourBands)
{
    frame_rect_is_four_bands(*this);
}
TEST_F(XDrawDepth8Test, FrameRectWithA2By3PenIsFourBands)
{
    frame_rect_is_four_bands(*this);
}
TEST_F(XDrawTest, PaintArcIsTheReferenceXFillArc)
{
    paint_arc_is_xfillarc(*this);
}
TEST_F(XDrawDepth8Test, PaintArcIsTheReferenceXFillArc)
{
    paint_arc_is_xfillarc(*this);
}
TEST_F(XDrawTest, AOnePixelLineCoversElevenPixels)
{
    one_pixel_line_covers_eleven(*this);
}
TEST_F(XDrawDepth8Test, AOnePixelLineCoversElevenPixels)
{
    one_pixel_line_covers_eleven(*this);
}

/* Ovals, rounded rectangles, polygons and regions fill exactly the area
 * that their shape's region holds, and only inside the clip. */
TEST_F(XDrawTest, FilledShapesCoverTheirRegionsInsideTheClip)
{
    const Rect r{3, 5, 33, 37};
    const Point tri[4] = {{2, 2}, {2, 30}, {30, 2}, {2, 2}};
    struct Case {
        const char *what;
        lg_shape *(*make)(const Rect &, const Point *);
    } cases[] = {
        {"oval", [](const Rect &q, const Point *) { return lg_shape_oval(&q); }},
        {"round rect", [](const Rect &q, const Point *) { return lg_shape_rrect(&q, 12, 8); }},
        {"polygon", [](const Rect &, const Point *p) { return lg_shape_poly(p, 4); }},
    };
    const Rect clip{0, 0, 20, kW};
    for (const Case &c : cases) {
        lorvo_test::x_fill(xid_, kW, kH, back_);
        auto k = ink(1, 8);
        lg_shape_free(k.clipShape);
        k.clipShape = lg_shape_rect(&clip);
        draw(&k, c.make(r, tri));
        ASSERT_EQ(lg_shape_error, 0) << c.what;
        lg_shape *oracle = c.make(r, tri);
        std::vector<std::uint32_t> want(kW * kH, back_);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < kW; ++x)
                if (lg_shape_point_in_region(oracle, Point{static_cast<SInt16>(y), static_cast<SInt16>(x)}))
                    want[static_cast<std::size_t>(y * kW + x)] = fore_;
        lg_shape_free(oracle);
        EXPECT_EQ(picture(pixels()), picture(want)) << c.what;
    }
    /* A region: a ring. */
    lorvo_test::x_fill(xid_, kW, kH, back_);
    const Rect outer{4, 4, 36, 36}, inner{12, 12, 28, 28};
    lg_shape *o = lg_shape_rect(&outer), *i = lg_shape_rect(&inner);
    lg_shape *ring = lg_shape_diff(o, i);
    lg_shape_free(o);
    lg_shape_free(i);
    auto k = ink(1, 8);
    draw(&k, ring);
    const auto p = pixels();
    EXPECT_EQ(p[5 * kW + 5], fore_);
    EXPECT_EQ(p[20 * kW + 20], back_);
    EXPECT_EQ(std::count(p.begin(), p.end(), fore_), 32 * 32 - 16 * 16);
}

/* ---- The graphics context from the ink -------------------------------------- */

TEST_F(XDrawTest, TheContextFollowsTheInk)
{
    auto k = ink(1, 8); /* black patCopy */
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    auto g = gc();
    EXPECT_EQ(g.function, kGXcopy);
    EXPECT_EQ(g.fill_style, kFillSolid);
    EXPECT_EQ(g.foreground, fore_);

    std::memset(k.penPat, 0x00, 8); /* white patCopy: the background, solid */
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    g = gc();
    EXPECT_EQ(g.fill_style, kFillSolid);
    EXPECT_EQ(g.foreground, back_);

    const UInt8 grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    std::memcpy(k.penPat, grey, 8);
    k.mode = 12; /* notPatCopy: foreground and background swapped */
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    g = gc();
    EXPECT_EQ(g.foreground, back_);
    EXPECT_EQ(g.background, fore_);
    EXPECT_EQ(g.fill_style, kFillOpaqueStippled);

    const std::vector<std::uint8_t> grey_rows(grey, grey + 8), inverse_rows = [&] {
        std::vector<std::uint8_t> v;
        for (UInt8 b : grey)
            v.push_back(static_cast<std::uint8_t>(~b));
        return v;
    }();
    EXPECT_EQ(lorvo_test::x_gc_stipple(lg_shape_drawable_gc(d_)), grey_rows) << "notPatCopy keeps the stipple";

    k.mode = 13; /* notPatOr */
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    g = gc();
    EXPECT_EQ(g.foreground, fore_);
    EXPECT_EQ(g.fill_style, kFillStippled);
    EXPECT_EQ(lorvo_test::x_gc_stipple(lg_shape_drawable_gc(d_)), inverse_rows) << "notPatOr inverts it";
    /* The same bytes in patOr: the cached stipple is not reused inverted. */
    k.mode = 9;
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    EXPECT_EQ(lorvo_test::x_gc_stipple(lg_shape_drawable_gc(d_)), grey_rows) << "patOr after notPatOr";

    k.mode = 10; /* patXor */
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    EXPECT_EQ(gc().function, kGXxor);

    k.mode = 8;
    k.penSize = Point{1, 3}; /* 3 wide, 1 high */
    k.hOff = 5;
    k.vOff = 7;
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    g = gc();
    EXPECT_EQ(g.line_width, 1);
    EXPECT_EQ(g.ts_x_origin, 5);
    EXPECT_EQ(g.ts_y_origin, 7);

    /* Mode 34 (addOver): the software path draws it; the context stays. */
    const auto before = gc();
    k.mode = 34;
    k.penSize = Point{4, 4};
    EXPECT_EQ(lg_shape_push_ink(&k), 2);
    EXPECT_EQ(lg_shape_error, 2);
    const auto after = gc();
    EXPECT_EQ(after.line_width, before.line_width);
    EXPECT_EQ(after.foreground, before.foreground);
    EXPECT_EQ(after.function, before.function);
    /* A drawing in that mode leaves its shape alive for the software path. */
    const Rect r{1, 1, 5, 5};
    lg_shape *s = lg_shape_rect(&r);
    lg_shape_draw(&k, s);
    EXPECT_EQ(lg_shape_error, 2);
    lg_shape_free(s);
}

/* Erasing and filling use their own patterns; inverting xors all planes. */
TEST_F(XDrawTest, EraseFillAndInvertChooseTheirOwnContexts)
{
    auto k = ink(2, 8);
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    EXPECT_EQ(gc().fill_style, kFillSolid); /* the white bkPat: the background, solid */
    EXPECT_EQ(gc().foreground, back_);
    const UInt8 grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    std::memcpy(k.backPat, grey, 8);
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    EXPECT_EQ(gc().fill_style, kFillOpaqueStippled);
    k.verb = 3;
    ASSERT_EQ(lg_shape_push_ink(&k), 0);
    EXPECT_EQ(gc().function, kGXxor);
    EXPECT_EQ(gc().foreground, 0xFFFFFFu);
    const Rect r{0, 0, 10, 10};
    draw(&k, lg_shape_rect(&r));
    const auto p = pixels();
    EXPECT_EQ(p[0], back_ ^ 0xFFFFFFu);
    EXPECT_EQ(p[10 * kW + 10], back_);
}

/* The highlight exchanges exactly the background and highlight pixels. */
template <typename T>
void hilite_swaps(T &t)
{
    /* Stripes of background, highlight and a third colour. */
    const std::uint32_t other = t.depth_ == 8 ? 5 : 0x336699;
    auto k0 = t.ink(1, 8);
    const Rect left{0, 0, kH, 10}, middle{0, 10, kH, 20};
    k0.fore = t.hilite_;
    draw(&k0, lg_shape_rect(&left));
    auto k1 = t.ink(1, 8);
    k1.fore = other;
    draw(&k1, lg_shape_rect(&middle));
    const auto before = t.pixels();

    const Rect box{5, 5, 35, 35};
    auto k = t.ink(3, 50);
    draw(&k, lg_shape_rect(&box));
    ASSERT_EQ(lg_shape_error, 0);
    EXPECT_EQ(t.picture(t.pixels()), t.picture(lorvo_test::x_hilited(before, kW, {5, 5, 35, 35}, t.back_, t.hilite_)));
    auto again = t.ink(3, 50);
    draw(&again, lg_shape_rect(&box));
    EXPECT_EQ(t.pixels(), before);
}

TEST_F(XDrawTest, HiliteSwapsBackgroundAndHiliteBackAndForth)
{
    hilite_swaps(*this);
}
TEST_F(XDrawDepth8Test, HiliteSwapsBackgroundAndHiliteBackAndForth)
{
    hilite_swaps(*this);
}

/* A mirror the X server refuses (here a depth it has no pixmaps of): no
 * mirror, error 4, and the program goes on. */
TEST_F(XDrawTest, APixmapTheServerRefusesIsNilNotFatal)
{
    EXPECT_EQ(lg_shape_pixmap_drawable(16, 16, 7), nullptr);
    EXPECT_EQ(lg_shape_error, 4);
    EXPECT_EQ(lg_shape_pixmap_drawable(0, 10, 8), nullptr);
    EXPECT_EQ(lg_shape_error, 4);
    /* The display still works. */
    lg_shape_drawable *d = lg_shape_pixmap_drawable(4, 4, static_cast<SInt16>(depth_));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(lorvo_test::x_drawable_alive(lg_shape_drawable_xid(d)));
    lg_shape_drawable_free(d);
}

TEST_F(XDrawTest, AScreenshotOfTheShapes)
{
    auto k = ink(1, 8);
    const Rect a{2, 2, 18, 18}, b{2, 22, 18, 38}, c{22, 2, 38, 18}, e{22, 22, 38, 38};
    draw(&k, lg_shape_oval(&a));
    k = ink(0, 8);
    k.penSize = Point{2, 2};
    draw(&k, lg_shape_rrect(&b, 8, 8));
    k = ink(1, 8);
    draw(&k, lg_shape_arc(&c, 45, 270));
    k = ink(0, 8);
    k.penSize = Point{3, 2};
    draw(&k, lg_shape_rect(&e));
    lorvo_test::TempDir dir;
    const std::string png = dir.file("shapes.png");
    const char *keep = std::getenv("LORVO_XDRAW_SCREENSHOT");
    EXPECT_TRUE(lorvo_test::x_screenshot(xid_, kW, kH, keep ? keep : png));
    const auto p = pixels();
    EXPECT_EQ(p[10 * kW + 10], fore_); /* the oval's centre */
    EXPECT_EQ(p[2 * kW + 30], fore_);  /* the round rectangle's top edge */
    EXPECT_EQ(p[10 * kW + 30], back_); /* its inside */
}

} // namespace

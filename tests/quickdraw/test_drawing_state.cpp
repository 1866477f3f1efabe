/* From a port to X: the ink that the bridge derives from the current port
 * (its pixels, colours, highlight rule, patterns, clip and transform),
 * the validation of pixels, the X form of pixel patterns and the X mirrors
 * of pixels in memory; and the shapes that QuickDraw's verbs draw through
 * the bridge on the private X servers at depth 24 and 8, compared pixel by
 * pixel with the same shapes drawn with plain Xlib, into offscreen worlds
 * whose pixels X pixmaps mirror (drawing into real windows is the window
 * suite's). */
#include "tests/common/x_display_support.h"
#include "tests/quickdraw/mirrored_world.h"
#include "tests/quickdraw/port_test_support.h"
#include "tests/quickdraw/x_shape_describe.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

constexpr int kW = 40, kH = 40;

/* ---- The ink and the pixels, without a display ------------------------------ */

class BridgeRules : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        saved_screen_ = ScrnBase;
        /* The port's pixels are the screen's. */
        ScrnBase = port_.portBits.baseAddr;
        HiliteMode = 0x80;
    }
    void TearDown() override
    {
        ScrnBase = saved_screen_;
        PortTest::TearDown();
    }
    Ptr saved_screen_ = nullptr;
};

TEST_F(BridgeRules, PixelsThatCannotBeDrawnAreRefused)
{
    EXPECT_EQ(lg_qd_valid_pixmap(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    struct Case {
        SInt16 pixelSize, cmpCount, cmpSize, packType, pixelType;
        Rect bounds;
        bool valid;
    };
    const Case cases[] = {
        {32, 3, 8, 0, 16, {0, 0, 4, 4}, true}, {32, 2, 8, 0, 16, {0, 0, 4, 4}, false},
        {16, 3, 5, 0, 16, {0, 0, 4, 4}, true}, {16, 3, 8, 0, 16, {0, 0, 4, 4}, false},
        {8, 1, 8, 0, 0, {0, 0, 4, 4}, true},   {8, 1, 4, 0, 0, {0, 0, 4, 4}, false},
        {3, 1, 3, 0, 0, {0, 0, 4, 4}, false},  {8, 5, 8, 0, 0, {0, 0, 4, 4}, false},
        {8, 0, 0, 0, 0, {0, 0, 4, 4}, true},   {8, 1, 8, 5, 0, {0, 0, 4, 4}, false},
        {8, 1, 8, 4, 0, {0, 0, 4, 4}, true},   {8, 1, 8, 0, 3, {0, 0, 4, 4}, false},
        {8, 1, 8, 0, 0, {4, 0, 4, 4}, false},  {8, 1, 8, 0, 0, {0, 5, 4, 4}, false},
    };
    std::vector<UInt8> pixels(256);
    for (const Case &c : cases) {
        PixMap pm{};
        pm.baseAddr = reinterpret_cast<Ptr>(pixels.data());
        pm.rowBytes = static_cast<SInt16>(0x8000 | 16);
        pm.bounds = c.bounds;
        pm.pixelSize = c.pixelSize;
        pm.cmpCount = c.cmpCount;
        pm.cmpSize = c.cmpSize;
        pm.packType = c.packType;
        pm.pixelType = c.pixelType;
        Ptr base = nullptr;
        SInt16 row = 0, depth = 0, order = -1;
        EXPECT_EQ(lg_qd_valid_pixmap(reinterpret_cast<BitMap *>(&pm), &base, &row, nullptr, &depth, nullptr, &order) != 0,
                  c.valid)
            << c.pixelSize << " " << c.cmpCount << " " << c.cmpSize << " " << c.packType << " " << c.pixelType;
        if (c.valid) {
            EXPECT_EQ(base, reinterpret_cast<Ptr>(pixels.data()));
            EXPECT_EQ(row, 16) << "the flags are cleared";
            EXPECT_EQ(depth, c.pixelSize);
            EXPECT_EQ(order, c.pixelSize == 32 ? 1 : 0) << "32-bit pixels of order 0 report order 1";
        }
    }
    /* A classic bitmap: one bit, no table, order 0. */
    BitMap bm{reinterpret_cast<Ptr>(pixels.data()), 2, {0, 0, 8, 16}};
    SInt16 depth = 0;
    CTabHandle ctab = reinterpret_cast<CTabHandle>(1);
    const Ptr screen = ScrnBase;
    ScrnBase = nullptr;
    ASSERT_EQ(lg_qd_valid_pixmap(&bm, nullptr, nullptr, nullptr, &depth, &ctab, nullptr), 1);
    ScrnBase = screen;
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(ctab, nullptr);
}

TEST_F(BridgeRules, AShortColourTableOfAnIndexedDepthGrowsBlack)
{
    CTabHandle two = make_table({{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}});
    (**two).ctTable[1].rgb = {0x1234, 0x5678, 0x9ABC};
    std::vector<UInt8> pixels(64);
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(pixels.data());
    pm.rowBytes = static_cast<SInt16>(0x8000 | 8);
    pm.bounds = {0, 0, 8, 8};
    pm.pixelSize = 4;
    pm.cmpCount = 1;
    pm.cmpSize = 4;
    pm.pmTable = two;
    ASSERT_EQ(lg_qd_valid_pixmap(reinterpret_cast<BitMap *>(&pm), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ((**two).ctSize, 15);
    EXPECT_EQ((**two).ctTable[1].rgb.red, 0x1234) << "the old entries stay";
    for (int i = 2; i < 16; ++i) {
        EXPECT_EQ((**two).ctTable[i].rgb.red, 0);
        EXPECT_EQ((**two).ctTable[i].rgb.blue, 0);
    }
    DisposeHandle(reinterpret_cast<Handle>(two));
}

TEST_F(BridgeRules, NoInkWithoutAPortVisibleRegionBoundsOrClip)
{
    EXPECT_NE(lg_qd_state_from_port(kLgPaint), nullptr);
    thePort = nullptr;
    EXPECT_EQ(lg_qd_state_from_port(kLgPaint), nullptr);
    thePort = &port_;
    RgnHandle vis = port_.visRgn;
    port_.visRgn = nullptr;
    EXPECT_EQ(lg_qd_state_from_port(kLgPaint), nullptr);
    port_.visRgn = vis;
    const Rect bounds = port_.portBits.bounds;
    port_.portBits.bounds.right = port_.portBits.bounds.left;
    EXPECT_EQ(lg_qd_state_from_port(kLgPaint), nullptr);
    port_.portBits.bounds = bounds;
    /* A clip that misses the visible region draws nothing. */
    const Rect far{600, 900, 700, 1000};
    ClipRect(&far);
    EXPECT_EQ(lg_qd_state_from_port(kLgPaint), nullptr);
    const Rect near{0, 0, 10, 10};
    ClipRect(&near);
    lg_shape_ink *ink = lg_qd_state_from_port(kLgPaint);
    ASSERT_NE(ink, nullptr);
    EXPECT_TRUE(EqualRect(&ink->clipBox, &near));
}

TEST_F(BridgeRules, AOneBitScreenMakesWhiteTheBackgroundAndBlackTheForeground)
{
    /* No device: one bit without a colour table. */
    PenSize(3, 2);
    PenMode(patOr);
    lg_shape_ink *ink = lg_qd_state_from_port(kLgFrame);
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->back, 0u);
    EXPECT_EQ(ink->fore, 1u);
    EXPECT_EQ(ink->verb, kLgFrame);
    EXPECT_EQ(ink->mode, patOr);
    EXPECT_EQ(ink->penSize.h, 3);
    EXPECT_EQ(ink->penSize.v, 2);
    EXPECT_EQ(ink->drawable, nullptr) << "the window has none";
    /* Another classic colour is black on one bit. */
    port_.bkColor = redColor;
    ink = lg_qd_state_from_port(kLgFrame);
    EXPECT_EQ(ink->back, 1u);
    /* The highlight rule needs more than one bit. */
    HiliteMode = 0;
    EXPECT_EQ(lg_qd_state_from_port(kLgInvert)->mode, patOr);
}

TEST_F(BridgeRules, OnAnEightBitScreenTheHighlightRuleMakesMode50)
{
    make_device(131);
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    lg_shape_ink *ink = lg_qd_state_from_port(kLgPaint);
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->fore, static_cast<UInt32>(Color2Index(&black)));
    EXPECT_EQ(ink->back, static_cast<UInt32>(Color2Index(&white)));
    EXPECT_EQ(ink->hilite, static_cast<UInt32>(Color2Index(&HiliteRGB)));
    struct Case {
        UInt8 hiliteMode;
        GrafVerb verb;
        SInt16 pnMode, mode;
    };
    const Case cases[] = {
        {0x00, kLgInvert, patCopy, 50}, {0x00, kLgPaint, patXor, 50}, {0x00, kLgPaint, srcXor, 50},
        {0x00, kLgPaint, patCopy, patCopy}, {0x80, kLgInvert, patCopy, patCopy}, {0x80, kLgPaint, patXor, patXor},
    };
    for (const Case &c : cases) {
        HiliteMode = c.hiliteMode;
        port_.pnMode = c.pnMode;
        EXPECT_EQ(lg_qd_state_from_port(c.verb)->mode, c.mode) << int(c.hiliteMode) << " " << int(c.verb) << " " << c.pnMode;
    }
    /* A new highlight colour gives a new highlight pixel. */
    HiliteMode = 0;
    const RGBColor saved = HiliteRGB;
    HiliteRGB = {0xFFFF, 0, 0};
    RGBColor red{0xFFFF, 0, 0};
    EXPECT_EQ(lg_qd_state_from_port(kLgInvert)->hilite, static_cast<UInt32>(Color2Index(&red)));
    HiliteRGB = saved;
}

TEST_F(BridgeRules, PixelPatternsOfEachType)
{
    make_device(131);
    PixPatHandle pp = NewPixPat();
    ASSERT_NE(pp, nullptr);
    UInt8 pat[8];
    std::uintptr_t xpat = 99;
    UInt32 pixel = 7;
    /* An old pattern: its one-bit form, no X form. */
    (**pp).patType = 0;
    std::memset((**pp).pat1Data.pat, 0x3C, 8);
    lg_qd_get_pixel_pattern(pp, pat, &xpat, kLgPaint, 0, &pixel);
    EXPECT_EQ(xpat, 0u);
    EXPECT_EQ(pat[5], 0x3C);
    EXPECT_EQ(pixel, 7u);
    /* An RGB pattern: solid, in its colour where the verb uses it. */
    /* (Black: a colour the 8-bit table holds exactly.) */
    const RGBColor rgb{0, 0, 0};
    MakeRGBPat(pp, &rgb);
    ASSERT_EQ((**pp).patType, 2);
    struct Case {
        GrafVerb verb;
        int which;
        bool sets;
        UInt8 row;
    };
    const Case cases[] = {{kLgPaint, 0, true, 0xFF}, {kLgFrame, 0, true, 0xFF}, {kLgFill, 0, false, 0xFF},
                          {kLgErase, 1, true, 0x00}, {kLgPaint, 1, false, 0x00}, {kLgFill, 2, true, 0xFF},
                          {kLgErase, 2, false, 0xFF}};
    for (const Case &c : cases) {
        pixel = 7;
        lg_qd_get_pixel_pattern(pp, pat, &xpat, c.verb, c.which, &pixel);
        EXPECT_EQ(xpat, 0u);
        EXPECT_EQ(pat[0], c.row) << int(c.verb) << " " << c.which;
        EXPECT_EQ(pixel, c.sets ? static_cast<UInt32>(Color2Index(&rgb)) : 7u) << int(c.verb) << " " << c.which;
    }
    /* An unknown type draws as an old pattern. */
    (**pp).patType = 9;
    std::memset((**pp).pat1Data.pat, 0x81, 8);
    lg_qd_get_pixel_pattern(pp, pat, &xpat, kLgPaint, 0, &pixel);
    EXPECT_EQ(pat[0], 0x81);
    EXPECT_EQ(xpat, 0u);
    DisposePixPat(pp);
}

/* ---- Drawing through the bridge on X ------------------------------------------- */

class BridgeDrawBase : public PortTest {
public:
    void open(const char *fixture)
    {
        PortTest::SetUp();
        /* The real X application on the fixture's display, whose visual
         * the screen device takes. */
        ASSERT_EQ(start_gui_application(display_name(fixture)), "");
        ASSERT_TRUE(x_display_open(fixture));
        depth_ = x_display_depth();
        make_device(depth_ == 8 ? 131 : 133);
        if (!lg_qd_drawable_table)
            lg_qd_drawable_table = lg_ht_new("i", "i", 64);
        RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        fore_ = static_cast<std::uint32_t>(Color2Index(&black));
        back_ = static_cast<std::uint32_t>(Color2Index(&white));
        hilite_ = static_cast<std::uint32_t>(Color2Index(&HiliteRGB));
        /* The port draws into an offscreen world of the display's depth
         * (at 8 bits with the device's colours, so that its pixels are the
         * device's), whose pixels an X pixmap mirrors. */
        /* QuickDraw's own offscreen calls, not the port suites' recorder. */
        slot_of(0xAB1D) = lg_toolbox_base_traptable[0x31D];
        CTabHandle table = depth_ == 8 ? (**(**TheGDevice).gdPMap).pmTable : nullptr;
        ASSERT_TRUE(world_.make(kW, kH, static_cast<SInt16>(depth_ == 8 ? 8 : 32), table));
        d_ = world_.drawable();
        ASSERT_NE(d_, nullptr);
        xid_ = world_.xid();
        x_fill(xid_, kW, kH, back_);
        HiliteMode = 0x80;
    }
    void TearDown() override
    {
        world_.dispose();
        x_display_close();
        PortTest::TearDown();
    }

    /* The port's pixels: the mirror's while there is one, else memory's
     * (a drawing in software writes the mirror back and drops it; the next
     * one X can draw mirrors the memory again). */
    std::vector<std::uint32_t> pixels()
    {
        if (lg_shape_drawable *d = world_.drawable())
            return x_pixels(lg_shape_drawable_xid(d), 0, 0, kW, kH);
        return world_.memory_pixels(0, 0, kW, kH);
    }
    void fill(std::uint32_t pixel)
    {
        if (lg_shape_drawable *d = world_.drawable())
            x_fill(lg_shape_drawable_xid(d), kW, kH, pixel);
        else
            world_.fill_memory(pixel);
    }
    std::vector<std::uint32_t> reference(XRef what, const std::vector<int> &args)
    {
        return x_reference(what, kW, kH, back_, fore_, args);
    }
    std::string picture(const std::vector<std::uint32_t> &p) { return x_picture(p, kW, back_, fore_, hilite_); }
    /* The expected pixels: foreground where the shape's own region is and
     * the clip allows. */
    std::vector<std::uint32_t> oracle(lg_shape *shape, const Rect &clip)
    {
        std::vector<std::uint32_t> want(kW * kH, back_);
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = clip.left; x < clip.right; ++x)
                if (lg_shape_point_in_region(shape, Point{static_cast<SInt16>(y), static_cast<SInt16>(x)}))
                    want[static_cast<std::size_t>(y * kW + x)] = fore_;
        lg_shape_free(shape);
        return want;
    }

    int depth_ = 0;
    MirroredWorld world_;
    lg_shape_drawable *d_ = nullptr;
    std::uintptr_t xid_ = 0;
    std::uint32_t fore_ = 0, back_ = 0, hilite_ = 0;
};

class BridgeDraw24 : public BridgeDrawBase {
protected:
    void SetUp() override { open("X11"); }
};
class BridgeDraw8 : public BridgeDrawBase {
protected:
    void SetUp() override { open("X11_DEPTH8"); }
};

template <typename T>
void frame_rect_four_bands(T &t)
{
    PenSize(2, 3); /* 2 wide, 3 high */
    const Rect r{5, 6, 30, 26};
    FrameRect(&r);
    const auto want = x_reference_rects(kW, kH, t.back_, t.fore_, {{6, 5, 20, 3}, {6, 27, 20, 3}, {6, 8, 2, 19}, {24, 8, 2, 19}});
    EXPECT_EQ(t.picture(t.pixels()), t.picture(want));
    EXPECT_EQ(live_pool_shapes(), 0);
}

template <typename T>
void arc_line_and_filled_shapes(T &t)
{
    const Rect r{4, 4, 36, 36};
    PaintArc(&r, 0, 90);
    EXPECT_EQ(t.picture(t.pixels()), t.picture(t.reference(XRef::fill_arc, {4, 4, 32, 32, 5760, -5760})));

    t.fill(t.back_);
    MoveTo(10, 10);
    LineTo(10, 20);
    const auto line = t.pixels();
    EXPECT_EQ(std::count(line.begin(), line.end(), t.fore_), 11);
    EXPECT_EQ(t.picture(line), t.picture(t.reference(XRef::line, {10, 10, 10, 21})));

    /* Ovals, round rectangles, polygons and regions: their own areas,
     * inside the clip only. */
    const Rect shape{3, 5, 33, 37}, clip{0, 0, 20, kW};
    PolyHandle poly = OpenPoly();
    MoveTo(2, 2);
    LineTo(30, 2);
    LineTo(2, 30);
    LineTo(2, 2);
    ClosePoly();
    const Point tri[4] = {{2, 2}, {2, 30}, {30, 2}, {2, 2}};
    RgnHandle ring = NewRgn(), inner = NewRgn();
    SetRectRgn(ring, 4, 4, 36, 36);
    SetRectRgn(inner, 12, 12, 28, 28);
    DiffRgn(ring, inner, ring);
    struct Case {
        const char *what;
        void (*draw)(const Rect &, PolyHandle, RgnHandle);
        lg_shape *oracle;
    } cases[] = {
        {"oval", [](const Rect &q, PolyHandle, RgnHandle) { PaintOval(&q); }, lg_shape_oval(&shape)},
        {"round rect", [](const Rect &q, PolyHandle, RgnHandle) { PaintRoundRect(&q, 12, 8); },
         lg_shape_rrect(&shape, 12, 8)},
        {"polygon", [](const Rect &, PolyHandle p, RgnHandle) { PaintPoly(p); }, lg_shape_poly(tri, 4)},
        {"region", [](const Rect &, PolyHandle, RgnHandle g) { PaintRgn(g); }, lg_qd_rgn_shape(ring, 1)},
    };
    ClipRect(&clip);
    for (Case &c : cases) {
        t.fill(t.back_);
        c.draw(shape, poly, ring);
        EXPECT_EQ(t.picture(t.pixels()), t.picture(t.oracle(c.oracle, clip))) << c.what;
    }
    KillPoly(poly);
    DisposeRgn(ring);
    DisposeRgn(inner);
    EXPECT_EQ(live_pool_shapes(), 0);
}

template <typename T>
void hilite_swaps(T &t)
{
    /* Highlight everywhere, a foreground stripe, a background square. */
    t.fill(t.hilite_);
    const Rect stripe{0, 0, kH, 10}, square{10, 10, 30, 30};
    PaintRect(&stripe);
    EraseRect(&square);
    const auto before = t.pixels();
    const Rect box{5, 5, 35, 35};
    HiliteMode = 0;
    InvertRect(&box);
    EXPECT_EQ(HiliteMode & 0x80, 0x80);
    EXPECT_EQ(t.picture(t.pixels()), t.picture(x_hilited(before, kW, {5, 5, 35, 35}, t.back_, t.hilite_)));
    HiliteMode = 0;
    InvertRect(&box);
    EXPECT_EQ(t.pixels(), before);
}

TEST_F(BridgeDraw24, FrameRectWithA2By3PenIsFourBands)
{
    frame_rect_four_bands(*this);
}
TEST_F(BridgeDraw8, FrameRectWithA2By3PenIsFourBands)
{
    frame_rect_four_bands(*this);
}
TEST_F(BridgeDraw24, ArcsLinesAndFilledShapesEqualPlainXlib)
{
    arc_line_and_filled_shapes(*this);
}
TEST_F(BridgeDraw8, ArcsLinesAndFilledShapesEqualPlainXlib)
{
    arc_line_and_filled_shapes(*this);
}
TEST_F(BridgeDraw24, HiliteSwapsBackgroundAndHiliteBackAndForth)
{
    hilite_swaps(*this);
}
TEST_F(BridgeDraw8, HiliteSwapsBackgroundAndHiliteBackAndForth)
{
    hilite_swaps(*this);
}

TEST_F(BridgeDraw24, ThePortsOriginPlacesTheShapesAndThePatterns)
{
    /* Local (0, 0) lies at (5, 7) of the pixels. */
    SetOrigin(-5, -7);
    const Rect r{0, 0, 4, 6};
    PaintRect(&r);
    const auto p = pixels();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 7 && y < 11;
            ASSERT_EQ(p[static_cast<std::size_t>(y * kW + x)], inside ? fore_ : back_) << x << "," << y;
        }
    const XGcState g = x_gc_state(lg_shape_drawable_gc(d_));
    EXPECT_EQ(g.ts_x_origin, 5);
    EXPECT_EQ(g.ts_y_origin, 7);
}

TEST_F(BridgeDraw24, TheClipShapeIsKeptUntilTheClipChanges)
{
    const Rect a{0, 0, 20, 20}, b{0, 0, 10, 30};
    ClipRect(&a);
    lg_shape_ink *ink = lg_qd_state_from_port(kLgPaint);
    ASSERT_NE(ink, nullptr);
    EXPECT_NE(ink->clipShape, nullptr) << "a new clip";
    ASSERT_EQ(lg_shape_push_ink(ink), 0);
    EXPECT_EQ(ink->clipShape, nullptr) << "the drawable holds it";
    EXPECT_EQ(lg_shape_drawable_has_clip(d_), 1);
    ink = lg_qd_state_from_port(kLgPaint);
    EXPECT_EQ(ink->clipShape, nullptr) << "the same clip is kept";
    ClipRect(&b);
    ink = lg_qd_state_from_port(kLgPaint);
    EXPECT_NE(ink->clipShape, nullptr) << "a changed clip is made again";
    /* And drawing honours the new clip only. */
    const Rect all{0, 0, kH, kW};
    PaintRect(&all);
    const auto p = pixels();
    EXPECT_EQ(std::count(p.begin(), p.end(), fore_), 10 * 30);
}

/* The ink remembers that pixels have no mirror; a mirror made for them
 * afterwards takes the next shape, and drawing resumes in memory once the
 * mirror goes. */
TEST_F(BridgeDraw24, AMirrorMadeOrDroppedBetweenShapesTakesOrLeavesTheNextOne)
{
    GrafPtr port = world_.port();
    lg_darudivo_pixmap_changed(&port->portBits);
    ASSERT_EQ(world_.drawable(), nullptr);
    world_.fill_memory(back_);
    const Rect first{2, 2, 10, 10}, second{20, 20, 30, 30}, third{32, 2, 38, 8};
    for (int n = 0; n < 2; ++n) {
        PaintRect(&first);
        ASSERT_EQ(world_.drawable(), nullptr) << "software drawing makes no mirror";
    }
    const auto before = world_.memory_pixels(0, 0, kW, kH);
    EXPECT_EQ(picture(before), picture(x_reference_rects(kW, kH, back_, fore_, {{2, 2, 8, 8}})));

    lg_shape_drawable *mirror = lg_qd_drawable(&port->portBits, 1, 0);
    ASSERT_NE(mirror, nullptr);
    PaintRect(&second);
    ASSERT_EQ(world_.drawable(), mirror) << "the shape went to X and left the mirror in place";
    EXPECT_EQ(world_.memory_pixels(0, 0, kW, kH), before) << "memory is not drawn in while X mirrors it";
    EXPECT_EQ(picture(x_pixels(lg_shape_drawable_xid(mirror), 0, 0, kW, kH)),
              picture(x_reference_rects(kW, kH, back_, fore_, {{2, 2, 8, 8}, {20, 20, 10, 10}})));

    /* The mirror written back and dropped: memory takes the next shape. */
    lg_qd_flush_bits(&port->portBits);
    ASSERT_EQ(world_.drawable(), nullptr);
    PaintRect(&third);
    ASSERT_EQ(world_.drawable(), nullptr);
    EXPECT_EQ(picture(world_.memory_pixels(0, 0, kW, kH)),
              picture(x_reference_rects(kW, kH, back_, fore_, {{2, 2, 8, 8}, {20, 20, 10, 10}, {2, 32, 6, 6}})));
}

/* Offscreen worlds without mirrors, drawn in software, for the ink that
 * is kept from one shape to the next. */
struct PlainWorlds {
    std::vector<GWorldPtr> worlds;
    ~PlainWorlds()
    {
        for (GWorldPtr w : worlds)
            DisposeGWorld(w);
    }
    GWorldPtr make()
    {
        GWorldPtr w = nullptr;
        const Rect r{0, 0, kH, kW};
        if (NewGWorld(&w, 32, &r, nullptr, nullptr, 0) != noErr || !w)
            return nullptr;
        LockPixels(GetGWorldPixMap(w));
        worlds.push_back(w);
        return w;
    }
};

/* The pixels of the current port's pixel map, row by row, without alpha. */
std::vector<std::uint32_t> port_memory()
{
    PixMapHandle pm = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
    const int row = (**pm).rowBytes & 0x3FFF;
    const Rect b = (**pm).bounds;
    auto *base = reinterpret_cast<UInt8 *>((**pm).baseAddr);
    std::vector<std::uint32_t> out;
    for (int v = 0; v < b.bottom - b.top; ++v)
        for (int u = 0; u < b.right - b.left; ++u)
            out.push_back(lg::get_pixel(base + v * row, u, 32) & 0xFFFFFFu);
    return out;
}

constexpr Pattern kWhitePat = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kBlackPat = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

/* A world made current in a plain state and erased. */
void plain_state(GWorldPtr w)
{
    SetGWorld(w, nullptr);
    PenNormal();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    BackPat(&kWhitePat);
    const Rect all{0, 0, kH, kW};
    ClipRect(&all);
    EraseRect(&all);
    HiliteMode = 0x80;
}

/* Each change to the port that its ink comes from shows at the very next
 * shape, as in a port just made current, whose ink is made afresh: the
 * port's pixels equal that port's, and differ from those drawn without
 * the change. */
TEST_F(BridgeDraw24, EachChangeToThePortShowsAtTheNextShape)
{
    static const Pattern gray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    static const Pattern stripes = {{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}};
    static const Pattern *fill = nullptr;
    using Draw = void (*)(const Rect &);
    using Change = void (*)(GWorldPtr spare);
    const Draw paint = [](const Rect &r) { PaintRect(&r); };
    const Draw frame = [](const Rect &r) { FrameRect(&r); };
    const Draw erase = [](const Rect &r) { EraseRect(&r); };
    const Draw filled = [](const Rect &r) { FillRect(&r, fill); };
    const Draw hilite = [](const Rect &r) {
        HiliteMode = 0;
        InvertRect(&r);
    };
    struct Case {
        const char *what;
        Draw draw;
        Change change;
    };
    const Case cases[] = {
        {"pen mode", paint, [](GWorldPtr) { PenMode(patXor); }},
        {"pen size", frame, [](GWorldPtr) { PenSize(3, 2); }},
        {"pen pattern", paint, [](GWorldPtr) { PenPat(&gray); }},
        {"background pattern", erase, [](GWorldPtr) { BackPat(&stripes); }},
        {"fill pattern", filled, [](GWorldPtr) { fill = &gray; }},
        {"foreground colour", paint,
         [](GWorldPtr) {
             const RGBColor red{0xFFFF, 0, 0};
             RGBForeColor(&red);
         }},
        {"background colour", erase,
         [](GWorldPtr) {
             const RGBColor blue{0, 0, 0xFFFF};
             RGBBackColor(&blue);
         }},
        {"clip", paint,
         [](GWorldPtr) {
             const Rect small{12, 12, 22, 22};
             ClipRect(&small);
         }},
        {"visible region in place", paint,
         [](GWorldPtr) {
             const Rect small{14, 10, 24, 20};
             RectRgn(thePort->visRgn, &small);
         }},
        {"origin", paint, [](GWorldPtr) { SetOrigin(5, 3); }},
        {"highlight request", paint,
         [](GWorldPtr) {
             /* The next shape is drawn as a highlight: a paint in xor. */
             PenMode(patXor);
             HiliteMode = 0;
         }},
        {"highlight colour", hilite,
         [](GWorldPtr) {
             const RGBColor green{0, 0xFFFF, 0};
             HiliteColor(&green);
         }},
        {"pixels", paint, [](GWorldPtr spare) { SetPortPix(GetGWorldPixMap(spare)); }},
    };
    const Rect first{4, 4, 20, 20}, second{10, 10, 30, 34};
    for (const Case &c : cases) {
        PlainWorlds plain;
        GWorldPtr kept = plain.make(), fresh = plain.make(), other = plain.make(), unchanged = plain.make();
        GWorldPtr spares[2] = {plain.make(), plain.make()};
        ASSERT_TRUE(kept && fresh && other && unchanged && spares[0] && spares[1]);
        for (GWorldPtr w : plain.worlds) {
            plain_state(w);
            ASSERT_EQ(lg_qd_drawable_for_base(GetPixBaseAddr(GetGWorldPixMap(w))), nullptr);
        }
        /* Two shapes, another port's shape in between when there is one,
         * the change, and the shape after it; the port's pixels. */
        const auto run = [&](GWorldPtr w, GWorldPtr between, GWorldPtr spare) {
            fill = &kBlackPat;
            SetGWorld(w, nullptr);
            c.draw(first);
            c.draw(first);
            if (between) {
                SetGWorld(between, nullptr);
                c.draw(first);
                SetGWorld(w, nullptr);
            }
            PixMapHandle own = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
            c.change(spare);
            c.draw(second);
            const auto pixels = port_memory();
            SetPortPix(own);
            return pixels;
        };
        /* The port's ink kept from the shapes before the change, and made
         * afresh after another port's. */
        const auto got = run(kept, nullptr, spares[0]);
        const auto want = run(fresh, other, spares[1]);
        /* Without the change. */
        fill = &kBlackPat;
        SetGWorld(unchanged, nullptr);
        c.draw(first);
        c.draw(first);
        c.draw(second);
        const auto before = port_memory();
        EXPECT_EQ(x_picture(got, kW, 0xFFFFFF, 0, 1), x_picture(want, kW, 0xFFFFFF, 0, 1)) << c.what;
        EXPECT_EQ(got, want) << c.what;
        EXPECT_NE(got, before) << c.what << ": the change shows";
        SetGWorld(world_.world(), nullptr);
    }
}

/* A change made in place to the fields of a port's pixel map, or to
 * where its relocatable pixels are, between two rectangles, and its
 * undoing after the second one. */
struct PixelsChange {
    const char *what;
    void (*change)(PixMapHandle pm);
    void (*undo)(PixMapHandle pm);
    bool shows;
    /* The pixels are a relocatable handle from the first shape on. */
    bool unlocked = false;
};

PixMap g_saved_map;

void restore_map(PixMapHandle pm)
{
    const Ptr base = (**pm).baseAddr;
    const SInt16 version = (**pm).pmVersion;
    **pm = g_saved_map;
    (**pm).baseAddr = base;
    (**pm).pmVersion = version;
}

/* The second rectangle drawn after a change made in place to what the
 * port's pixels are described by shows exactly as in a port just made
 * current, whose ink and description of its pixels are made afresh:
 * pixels the description no longer accepts are not drawn, a new depth
 * draws pixels of that depth, and pixels moved with their handle are
 * drawn where they went (which shows only in that they are drawn). */
TEST_F(BridgeDraw24, AChangeInPlaceToThePortsPixelMapShowsAtTheNextRectangle)
{
    const PixelsChange cases[] = {
        {"rows too short for the bounds",
         [](PixMapHandle pm) { (**pm).rowBytes = static_cast<SInt16>(((**pm).rowBytes & 0xC000) | 8); }, restore_map, true},
        {"a packing type no pixels have", [](PixMapHandle pm) { (**pm).packType = 5; }, restore_map, true},
        {"a pixel type no pixels have", [](PixMapHandle pm) { (**pm).pixelType = 3; }, restore_map, true},
        {"one component", [](PixMapHandle pm) { (**pm).cmpCount = 1; }, restore_map, true},
        {"components of another size", [](PixMapHandle pm) { (**pm).cmpSize = 5; }, restore_map, true},
        {"a pixel size no pixel map of three components has", [](PixMapHandle pm) { (**pm).pixelSize = 24; },
         restore_map, true},
        {"pixels of 16 bits",
         [](PixMapHandle pm) {
             (**pm).pixelSize = 16;
             (**pm).cmpSize = 5;
         },
         restore_map, true},
        {"pixels moved with their handle",
         [](PixMapHandle pm) {
             /* Unlocked, the pixels are a handle that a larger size moves. */
             ASSERT_EQ((**pm).pmVersion, 2);
             auto h = reinterpret_cast<Handle>((**pm).baseAddr);
             const Ptr was = *h;
             const Size size = GetHandleSize(h);
             Handle after = NewHandle(16);
             SetHandleSize(h, size * 4);
             ASSERT_EQ(MemError(), noErr);
             DisposeHandle(after);
             ASSERT_NE(*h, was) << "the pixels did not move";
             std::memset(*h + size, 0, static_cast<std::size_t>(size * 3));
         },
         [](PixMapHandle) {}, false, true},
    };
    const Rect first{4, 4, 20, 20}, second{10, 10, 30, 34};
    for (const PixelsChange &c : cases) {
        PlainWorlds plain;
        GWorldPtr kept = plain.make(), fresh = plain.make(), other = plain.make(), unchanged = plain.make();
        ASSERT_TRUE(kept && fresh && other && unchanged);
        for (GWorldPtr w : plain.worlds)
            plain_state(w);
        /* The port draws through a pixel map of its own, not its device's,
         * so that only the port's pixel map changes. */
        const auto run = [&](GWorldPtr w, GWorldPtr between) {
            SetGWorld(w, nullptr);
            PixMapHandle world = GetGWorldPixMap(w);
            auto own = reinterpret_cast<PixMapHandle>(NewHandle(sizeof(PixMap)));
            **own = **world;
            SetPortPix(own);
            if (c.unlocked)
                UnlockPixels(own);
            PaintRect(&first);
            FrameRect(&first);
            if (between) {
                SetGWorld(between, nullptr);
                PaintRect(&first);
                SetGWorld(w, nullptr);
            }
            g_saved_map = **own;
            c.change(own);
            FrameRect(&second);
            c.undo(own);
            if (c.unlocked)
                LockPixels(own);
            const auto pixels = port_memory();
            (**world).baseAddr = (**own).baseAddr;
            SetPortPix(world);
            DisposeHandle(reinterpret_cast<Handle>(own));
            return pixels;
        };
        const auto got = run(kept, nullptr);
        const auto want = run(fresh, other);
        SetGWorld(unchanged, nullptr);
        PaintRect(&first);
        FrameRect(&first);
        FrameRect(&second);
        const auto before = port_memory();
        EXPECT_EQ(x_picture(got, kW, 0xFFFFFF, 0, 1), x_picture(want, kW, 0xFFFFFF, 0, 1)) << c.what;
        EXPECT_EQ(got, want) << c.what;
        if (c.shows)
            EXPECT_NE(got, before) << c.what << ": the change shows";
        else
            EXPECT_EQ(got, before) << c.what;
        SetGWorld(world_.world(), nullptr);
    }
}

/* A change to a port or its device made between two shapes, or its
 * undoing; no_step for none. */
using PortStep = void (*)();
void no_step() {}

/* A change between two shapes drawn with a verb, the step after the
 * second shape (its undoing, or what reads what it left), and whether it
 * shows in the pixels against the same shapes drawn without it. */
struct PortChange {
    const char *what;
    GrafVerb verb;
    PortStep change;
    PortStep after;
    bool shows;
};

/* What the shape after the change left equals what a fresh port left,
 * and differs from what the same shapes left without the change exactly
 * when the change shows. */
template <typename P>
void expect_change(const PortChange &c, const P &got, const P &want, const P &before)
{
    EXPECT_EQ(got, want) << c.what;
    if (c.shows)
        EXPECT_NE(got, before) << c.what << ": the change shows";
    else
        EXPECT_EQ(got, before) << c.what;
}

/* A rectangle goes into memory straight from its sides only while the
 * port maps one to one onto its pixels, clips to a rectangle, records no
 * frames and has no X mirror: after each change that ends one of these,
 * the rectangle draws what the general path draws for the same area (a
 * round rectangle without corners), and the change shows; a mirror takes
 * the rectangle and stays. */
TEST_F(BridgeDraw24, ARectangleDrawsAsTheGeneralPathAfterEachChangeThatSendsItThere)
{
    static RgnHandle recorded = nullptr;
    const PortChange cases[] = {
        {"clip of two rectangles", kLgPaint,
         [] {
             RgnHandle a = NewRgn(), b = NewRgn();
             SetRectRgn(a, 2, 2, 14, 14);
             SetRectRgn(b, 18, 20, 36, 30);
             UnionRgn(a, b, a);
             SetClip(a);
             DisposeRgn(a);
             DisposeRgn(b);
         },
         no_step, true},
        {"visible region of two rectangles", kLgFrame,
         [] {
             RgnHandle b = NewRgn();
             SetRectRgn(thePort->visRgn, 0, 0, 14, 40);
             SetRectRgn(b, 20, 24, 40, 40);
             UnionRgn(thePort->visRgn, b, thePort->visRgn);
             DisposeRgn(b);
         },
         no_step, true},
        {"origin", kLgInvert, [] { SetOrigin(5, 3); }, no_step, true},
        {"origin, framed", kLgFrame, [] { SetOrigin(-4, 6); }, no_step, true},
        {"frames recorded into a region", kLgFrame,
         [] {
             recorded = NewRgn();
             OpenRgn();
             ShowPen();
         },
         [] {
             CloseRgn(recorded);
             InvertRgn(recorded);
             DisposeRgn(recorded);
         }, true},
        {"a mirror of the pixels", kLgPaint,
         [] {
             PixMapHandle pm = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
             ASSERT_NE(lg_qd_drawable(reinterpret_cast<BitMap *>(*pm), 1, 0), nullptr);
         },
         [] {
             PixMapHandle pm = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
             EXPECT_NE(lg_qd_drawable_for_base(GetPixBaseAddr(pm)), nullptr) << "the mirror took the rectangle";
             lg_qd_flush_bits(reinterpret_cast<BitMap *>(*pm));
         }, false},
    };
    const auto draw = [](GrafVerb verb, bool rect, const Rect &r) {
        switch (verb) {
        case kLgFrame: rect ? FrameRect(&r) : FrameRoundRect(&r, 0, 0); break;
        case kLgPaint: rect ? PaintRect(&r) : PaintRoundRect(&r, 0, 0); break;
        case kLgErase: rect ? EraseRect(&r) : EraseRoundRect(&r, 0, 0); break;
        default: rect ? InvertRect(&r) : InvertRoundRect(&r, 0, 0); break;
        }
    };
    const Rect first{4, 4, 20, 20}, second{10, 10, 30, 34};
    for (const PortChange &c : cases) {
        PlainWorlds plain;
        GWorldPtr straight = plain.make(), general = plain.make(), unchanged = plain.make();
        ASSERT_TRUE(straight && general && unchanged);
        const auto run = [&](GWorldPtr w, bool rect, bool change) {
            plain_state(w);
            draw(c.verb, rect, first);
            if (change)
                c.change();
            draw(c.verb, rect, second);
            if (change)
                c.after();
            EXPECT_EQ(lg_qd_drawable_for_base(GetPixBaseAddr(GetGWorldPixMap(w))), nullptr) << c.what;
            return port_memory();
        };
        const auto got = run(straight, true, true);
        const auto want = run(general, false, true);
        const auto before = run(unchanged, true, false);
        EXPECT_EQ(x_picture(got, kW, 0xFFFFFF, 0, 1), x_picture(want, kW, 0xFFFFFF, 0, 1)) << c.what;
        /* A mirror changes where the pixels are drawn, not which. */
        expect_change(c, got, want, before);
        SetGWorld(world_.world(), nullptr);
    }
}

Boolean search_answers_red(RGBColor *rgb, SInt32 *position)
{
    *position = 0x00345678;
    return rgb->red == 0xFFFF && rgb->green == 0 && rgb->blue == 0;
}

/* A colour given again to a port that holds it keeps the pixel found for
 * it only while the device, its pixel map and byte order, its search
 * procedures and the port's pixel are as they were: after each change, a
 * shape in that colour has the pixel a fresh port finds for it. */
TEST_F(BridgeDraw24, AColourGivenAgainFindsItsPixelAfreshAfterEachChangeItDependsOn)
{
    static GDHandle indexed = nullptr;
    PlainWorlds plain;
    GWorldPtr eight = nullptr;
    const Rect all{0, 0, kH, kW};
    ASSERT_EQ(NewGWorld(&eight, 8, &all, nullptr, nullptr, 0), noErr);
    indexed = GetGWorldDevice(eight);
    const PortChange cases[] = {
        {"byte order of the device", kLgPaint, [] { (**(**TheGDevice).gdPMap).pmReserved = 2; }, no_step, true},
        {"another device", kLgPaint, [] { SetGDevice(indexed); }, no_step, true},
        {"a search procedure", kLgPaint, [] { AddSearch(&search_answers_red); },
         [] { DelSearch(&search_answers_red); }, true},
        {"the port's pixel set by hand", kLgPaint,
         [] { reinterpret_cast<CGrafPtr>(thePort)->fgColor = 0x00123456; }, no_step, false},
    };
    const RGBColor red{0xFFFF, 0, 0};
    const Rect first{4, 4, 20, 20}, second{10, 10, 30, 34};
    /* A point of the second shape only. */
    const std::size_t probe = static_cast<std::size_t>(25 * kW + 30);
    for (const PortChange &c : cases) {
        GWorldPtr kept = plain.make(), fresh = plain.make(), unchanged = plain.make();
        ASSERT_TRUE(kept && fresh && unchanged);
        plain_state(kept);
        RGBForeColor(&red);
        PaintRect(&first);
        c.change();
        RGBForeColor(&red);
        PaintRect(&second);
        const std::uint32_t got = port_memory()[probe];
        c.after();

        plain_state(fresh);
        c.change();
        RGBForeColor(&red);
        PaintRect(&second);
        const std::uint32_t want = port_memory()[probe];
        c.after();

        plain_state(unchanged);
        RGBForeColor(&red);
        PaintRect(&first);
        RGBForeColor(&red);
        PaintRect(&second);
        const std::uint32_t before = port_memory()[probe];

        expect_change(c, got, want, before);
        SetGWorld(world_.world(), nullptr);
    }
    /* The port's colour set by hand is given back with its pixel. */
    GWorldPtr own = plain.make();
    ASSERT_NE(own, nullptr);
    plain_state(own);
    RGBForeColor(&red);
    reinterpret_cast<CGrafPtr>(thePort)->rgbFgColor = RGBColor{0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBColor now{};
    GetForeColor(&now);
    EXPECT_TRUE(now.red == 0xFFFF && now.green == 0 && now.blue == 0) << now.red << "," << now.green << "," << now.blue;
    SetGWorld(world_.world(), nullptr);
    DisposeGWorld(eight);
}

TEST_F(BridgeDraw24, TheContextFollowsThePortsPenAndModesXCannotDrawGoToSoftware)
{
    const Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    PenPat(&grey);
    PenMode(notPatCopy);
    PenSize(3, 1);
    const Rect r{0, 0, 8, 8};
    PaintRect(&r);
    XGcState g = x_gc_state(lg_shape_drawable_gc(d_));
    EXPECT_EQ(g.foreground, back_);
    EXPECT_EQ(g.background, fore_);
    EXPECT_EQ(g.line_width, 1);
    const auto p = pixels();
    EXPECT_EQ(p[0], back_) << "the pattern's 1-bits in the background";
    EXPECT_EQ(p[1], fore_);
    /* addOver: the software rasteriser draws on the pixels written back
     * into memory (the mirror goes). The pattern's 1-bits add black to the
     * white left above, its 0-bits white to the black: all white. */
    PenMode(34); /* addOver */
    PaintRect(&r);
    const auto q = pixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(q[static_cast<std::size_t>(y * kW + x)], back_) << x << "," << y;
    EXPECT_EQ(world_.drawable(), nullptr) << "the mirror was written back and dropped";
    /* Memory holds the pixels from here on, and the next verb draws there
     * as X drew it. */
    PenMode(notPatCopy);
    PaintRect(&r);
    EXPECT_EQ(pixels(), p);
    /* A mirror made again takes the port's context at the next verb. */
    ASSERT_NE(lg_qd_drawable(reinterpret_cast<BitMap *>(*GetGWorldPixMap(world_.world())), 1, 0), nullptr);
    PaintRect(&r);
    const XGcState again = x_gc_state(lg_shape_drawable_gc(world_.drawable()));
    EXPECT_EQ(again.foreground, g.foreground);
    EXPECT_EQ(again.background, g.background);
    EXPECT_EQ(pixels(), p);
    EXPECT_EQ(live_pool_shapes(), 0);
}

/* ---- X mirrors of pixels in memory ----------------------------------------------- */

TEST_F(BridgeDraw24, AMirrorHoldsThePixelsAndIsMadeOnce)
{
    constexpr int w = 6, h = 5;
    std::vector<std::uint32_t> memory(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<std::uint32_t>(0x010203u * (i + 1)) & 0xFFFFFFu;
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(memory.data());
    pm.rowBytes = static_cast<SInt16>(0x8000 | (w * 4));
    pm.bounds = {10, 20, static_cast<SInt16>(10 + h), static_cast<SInt16>(20 + w)};
    pm.pixelSize = 32;
    pm.cmpCount = 3;
    pm.cmpSize = 8;
    auto *bits = reinterpret_cast<BitMap *>(&pm);
    EXPECT_EQ(lg_qd_drawable(bits, 0, 0), nullptr) << "nothing without create";
    lg_shape_drawable *m = lg_qd_drawable(bits, 1, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(lg_qd_drawable_for_base(memory.data()), m);
    EXPECT_EQ(x_pixels(lg_shape_drawable_xid(m), 0, 0, w, h), memory);
    EXPECT_EQ(lg_qd_drawable(bits, 1, 0), m) << "the mirror there is";
    const std::uintptr_t xid = lg_shape_drawable_xid(m);
    lg_darudivo_pixmap_changed(bits);
    EXPECT_EQ(lg_qd_drawable_for_base(memory.data()), nullptr);
    EXPECT_FALSE(x_drawable_alive(xid));
}

TEST_F(BridgeDraw24, AMirrorTheServerRefusesIsNoneAndDrawingGoesOn)
{
    /* Two-bit pixels: the server has no pixmaps of that depth. */
    std::vector<UInt8> memory(64);
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(memory.data());
    pm.rowBytes = static_cast<SInt16>(0x8000 | 4);
    pm.bounds = {0, 0, 8, 16};
    pm.pixelSize = 2;
    pm.cmpCount = 1;
    pm.cmpSize = 2;
    EXPECT_EQ(lg_qd_drawable(reinterpret_cast<BitMap *>(&pm), 1, 0), nullptr);
    EXPECT_EQ(lg_shape_error, 4);
    EXPECT_EQ(lg_qd_drawable_for_base(memory.data()), nullptr);
    /* Drawing still works. */
    const Rect r{0, 0, 2, 2};
    PaintRect(&r);
    EXPECT_EQ(pixels()[0], fore_);
}

/* ---- Full-colour pixel patterns ------------------------------------------------------ */

/* A full-colour 8 x 8 pattern of 32-bit pixels. */
PixPatHandle colour_pattern(std::vector<std::uint32_t> *words)
{
    PixPatHandle pp = NewPixPat();
    if (!pp)
        return nullptr;
    PixMap &m = **(**pp).patMap;
    m.rowBytes = static_cast<SInt16>(0x8000 | 32);
    m.bounds = {0, 0, 8, 8};
    m.pixelType = 16;
    m.pixelSize = 32;
    m.cmpCount = 3;
    m.cmpSize = 8;
    words->resize(64);
    for (int i = 0; i < 64; ++i)
        (*words)[static_cast<std::size_t>(i)] = (i % 3 == 0) ? 0xFF0000u : (i % 3 == 1) ? 0x00FF00u : 0x0000FFu;
    SetHandleSize((**pp).patData, 256);
    std::memcpy(*(**pp).patData, words->data(), 256);
    return pp;
}

/* A black-on-white patCopy paint ink on a drawable, unscaled, unclipped. */
lg_shape_ink paint_ink(lg_shape_drawable *d, std::uint32_t fore, std::uint32_t back)
{
    lg_shape_ink k{};
    k.drawable = d;
    k.verb = kLgPaint;
    k.mode = patCopy;
    k.fore = fore;
    k.back = back;
    std::memset(k.penPat, 0xFF, 8);
    k.penSize = Point{1, 1};
    k.hNum = k.hDen = k.vNum = k.vDen = 1;
    return k;
}

std::uintptr_t held_x_form(PixPatHandle pp)
{
    std::uintptr_t v = 0;
    if ((**pp).patXData && GetHandleSize((**pp).patXData) == static_cast<Size>(sizeof v))
        std::memcpy(&v, *(**pp).patXData, sizeof v);
    return v;
}

TEST_F(BridgeDraw24, APixelPatternsXFormIsItsOwnAndFreedOnce)
{
    std::vector<std::uint32_t> words;
    PixPatHandle pp = colour_pattern(&words);
    ASSERT_NE(pp, nullptr);
    UInt8 pat[8];
    std::uintptr_t xpat = 0;
    UInt32 pixel = 0;
    lg_qd_get_pixel_pattern(pp, pat, &xpat, kLgPaint, 0, &pixel);
    ASSERT_NE(xpat, 0u);
    EXPECT_EQ(held_x_form(pp), xpat) << "kept in patXData";
    EXPECT_EQ(x_pixels(xpat, 0, 0, 8, 8), words);
    /* Asked again: the same one. */
    std::uintptr_t again = 0;
    lg_qd_get_pixel_pattern(pp, pat, &again, kLgPaint, 0, &pixel);
    EXPECT_EQ(again, xpat);

    /* A copy gets none of its own until it is drawn with. */
    PixPatHandle copy = NewPixPat();
    CopyPixPat(pp, copy);
    EXPECT_EQ(held_x_form(copy), 0u);
    std::uintptr_t copied = 0;
    lg_qd_get_pixel_pattern(copy, pat, &copied, kLgPaint, 0, &pixel);
    ASSERT_NE(copied, 0u);
    EXPECT_NE(copied, xpat);
    DisposePixPat(copy);
    EXPECT_FALSE(x_drawable_alive(copied));
    EXPECT_TRUE(x_drawable_alive(xpat)) << "the original keeps its own";

    /* A stale one is made again and the old one freed. */
    (**pp).patXValid = -1;
    std::uintptr_t remade = 0;
    lg_qd_get_pixel_pattern(pp, pat, &remade, kLgPaint, 0, &pixel);
    ASSERT_NE(remade, 0u);
    EXPECT_FALSE(x_drawable_alive(xpat));
    EXPECT_EQ((**pp).patXValid, 0);

    /* Drawn as a tile, aligned to the drawable's origin. */
    lg_shape_ink k = paint_ink(d_, fore_, back_);
    k.penPixPat = remade;
    std::memset(k.penPat, 0xAA, 8);
    const Rect r{0, 0, 16, 16};
    lg_shape *s = lg_shape_rect(&r);
    lg_shape_draw(&k, s);
    lg_shape_free(s);
    const auto p = x_pixels(xid_, 0, 0, 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(p[static_cast<std::size_t>(y * 16 + x)], words[static_cast<std::size_t>((y % 8) * 8 + x % 8)])
                << x << "," << y;

    DisposePixPat(pp);
    EXPECT_FALSE(x_drawable_alive(remade));
}

/* ---- Window drawables ------------------------------------------------------------------ */

TEST_F(BridgeDraw24, AWindowsDrawableFollowsItsXWindow)
{
    /* A window not shown yet: no X window, nothing drawn, nothing fatal. */
    lg_shape_drawable *w = lg_shape_init_drawable(nullptr, static_cast<SInt16>(depth_));
    ASSERT_NE(w, nullptr);
    lg_shape_ink k = paint_ink(w, fore_, back_);
    const Rect r{2, 2, 6, 6};
    lg_shape *s = lg_shape_rect(&r);
    lg_shape_draw(&k, s);
    EXPECT_EQ(lg_shape_error, 4);
    lg_shape_free(s);
    /* Shown: it draws on its X window (here the test's pixmap, which it
     * does not own). */
    lg_shape_update_drawable(w, xid_);
    s = lg_shape_rect(&r);
    lg_shape_draw(&k, s);
    EXPECT_EQ(lg_shape_error, 0);
    lg_shape_free(s);
    const auto p = pixels();
    EXPECT_EQ(std::count(p.begin(), p.end(), fore_), 16);
    lg_shape_drawable_free(w);
    EXPECT_TRUE(x_drawable_alive(xid_));
}

TEST_F(BridgeDraw24, AScreenshotOfShapesDrawnThroughQuickDraw)
{
    const Rect a{2, 2, 18, 18}, b{2, 22, 18, 38}, c{22, 2, 38, 18}, e{22, 22, 38, 38};
    PaintOval(&a);
    PenSize(2, 2);
    FrameRoundRect(&b, 8, 8);
    PenSize(1, 1);
    PaintArc(&c, 45, 270);
    PenSize(3, 2);
    FrameRect(&e);
    TempDir dir;
    const char *keep = std::getenv("LORVO_BRIDGE_SCREENSHOT");
    /* The arc was drawn in software into memory: a mirror of it is made
     * again for the picture. */
    ASSERT_NE(lg_qd_drawable(reinterpret_cast<BitMap *>(*GetGWorldPixMap(world_.world())), 1, 0), nullptr);
    EXPECT_TRUE(x_screenshot(lg_shape_drawable_xid(world_.drawable()), kW, kH, keep ? keep : dir.file("bridge.png")));
    const auto p = pixels();
    EXPECT_EQ(p[10 * kW + 10], fore_);
    EXPECT_EQ(p[2 * kW + 30], fore_);
    EXPECT_EQ(p[10 * kW + 30], back_);
    /* The arc from 45 to 315 degrees, drawn in software: its wedge below
     * the centre (10, 30), and nothing in the mouth above it. */
    EXPECT_EQ(p[34 * kW + 10], fore_);
    EXPECT_EQ(p[30 * kW + 4], fore_);
    EXPECT_EQ(p[24 * kW + 10], back_);
}

} // namespace
} // namespace lorvo_test

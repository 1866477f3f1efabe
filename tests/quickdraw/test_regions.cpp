/* QuickDraw regions through their entry points (so through the Toolbox
 * table), over the real Memory Manager and Xlib's client-side regions (no
 * display). Areas are checked pixel by pixel against a bitmap oracle, both
 * through PtInRgn and through the region's own scan-line data, decoded here
 * independently of the code under test. */
#include "tests/core/test_memory_support.h"
#include "tests/quickdraw/image_memory_spy.h"
#include "tests/quickdraw/test_images.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::slot_of;

// True when the declared type of an entry point is exactly that of its handler. Calls reach the
// handler through an untyped table slot, so a differing parameter or result would go unnoticed
// there; with the assertions below it stops the build instead.
template <auto Entry, auto Handler>
constexpr bool same_signature = std::is_same_v<std::remove_cv_t<decltype(Entry)>, decltype(Handler)>;

static_assert(same_signature<NewRgn, &lg_qd_newrgn>);
static_assert(same_signature<DisposeRgn, &lg_qd_disposergn>);
static_assert(same_signature<OpenRgn, &lg_qd_openrgn>);
static_assert(same_signature<CloseRgn, &lg_qd_closergn>);
static_assert(same_signature<CopyRgn, &lg_qd_copyrgn>);
static_assert(same_signature<SetEmptyRgn, &lg_qd_setemptyrgn>);
static_assert(same_signature<SetRectRgn, &lg_qd_setrectrgn>);
static_assert(same_signature<RectRgn, &lg_qd_rectrgn>);
static_assert(same_signature<OffsetRgn, &lg_qd_offsetrgn>);
static_assert(same_signature<InsetRgn, &lg_qd_insetrgn>);
static_assert(same_signature<EmptyRgn, &lg_qd_emptyrgn>);
static_assert(same_signature<EqualRgn, &lg_qd_equalrgn>);
static_assert(same_signature<SectRgn, &lg_qd_sectrgn>);
static_assert(same_signature<UnionRgn, &lg_qd_unionrgn>);
static_assert(same_signature<DiffRgn, &lg_qd_diffrgn>);
static_assert(same_signature<XorRgn, &lg_qd_xorrgn>);
static_assert(same_signature<PtInRgn, &lg_qd_ptinrgn>);
static_assert(same_signature<RectInRgn, &lg_qd_rectinrgn>);
static_assert(same_signature<MapRgn, &lg_qd_maprgn>);
static_assert(same_signature<BitMapToRegion, &lg_qd_bitmaptoregion>);


/* The oracle: a set of pixels in a window of coordinates [kLo, kHi). */
constexpr int kLo = -16, kHi = 80, kSide = kHi - kLo;
using Area = std::bitset<kSide * kSide>;

// Row by row, 96 pixels to a row: (-16, -16) is bit 0 and (79, 79) is bit 9215. Both coordinates
// must lie in the window, since h = 80 would land on the first pixel of the next row.
std::size_t index_of(int h, int v)
{
    return static_cast<std::size_t>((v - kLo) * kSide + (h - kLo));
}

// Right and bottom are outside, as in QuickDraw. Whatever lies beyond the window is cut off, and
// an empty or inverted rectangle sets no bits because the loops do not run.
Area rect_area(const Rect &r)
{
    Area a;
    for (int v = std::max<int>(r.top, kLo); v < std::min<int>(r.bottom, kHi); ++v)
        for (int h = std::max<int>(r.left, kLo); h < std::min<int>(r.right, kHi); ++h)
            a.set(index_of(h, v));
    return a;
}

// Pixels pushed out of the window are dropped and do not return on a later shift back, so callers
// keep their area far enough from the edge.
Area shifted(const Area &a, int dh, int dv)
{
    Area out;
    for (int v = kLo; v < kHi; ++v)
        for (int h = kLo; h < kHi; ++h)
            if (a.test(index_of(h, v)) && h + dh >= kLo && h + dh < kHi && v + dv >= kLo && v + dv < kHi)
                out.set(index_of(h + dh, v + dv));
    return out;
}

// The smallest rectangle around the set pixels. It starts from impossible extremes that the first
// pixel replaces, and adds 1 on the right and bottom because those edges are exclusive. No pixels
// give four zeros, which is how QuickDraw stores the box of an empty region.
Rect bounds_of(const Area &a)
{
    Rect r{32767, 32767, -32768, -32768};
    bool any = false;
    for (int v = kLo; v < kHi; ++v)
        for (int h = kLo; h < kHi; ++h)
            if (a.test(index_of(h, v))) {
                any = true;
                r.top = std::min<SInt16>(r.top, static_cast<SInt16>(v));
                r.bottom = std::max<SInt16>(r.bottom, static_cast<SInt16>(v + 1));
                r.left = std::min<SInt16>(r.left, static_cast<SInt16>(h));
                r.right = std::max<SInt16>(r.right, static_cast<SInt16>(h + 1));
            }
    return any ? r : Rect{0, 0, 0, 0};
}

/* An independent reading of scan-line data: each line toggles its columns
 * from its row downward. Empty on malformed data. */
Area decode_scanlines(const std::vector<SInt16> &w)
{
    Area a;
    // The columns that are on at the current row. It carries over from line to line, as each line
    // lists only the changes.
    std::vector<int> on(kSide, 0);
    std::size_t i = 0;
    int y_prev = kLo;
    while (i < w.size() && w[i] != 0x7FFF) {
        // The rows between the previous line and this one still have the old columns, so they are
        // painted before this line's points are applied.
        const int y = w[i++];
        for (int v = y_prev; v < y; ++v)
            for (int h = kLo; h < kHi; ++h)
                if (v >= kLo && v < kHi && on[static_cast<std::size_t>(h - kLo)])
                    a.set(index_of(h, v));
        int parity = 0;
        // One slot more than there are columns: a point at or beyond the right edge is clamped to
        // kHi and lands there without touching a column. Points left of the window are clamped to
        // its first column, which keeps the parity right.
        std::vector<int> toggles(kSide + 1, 0);
        while (i < w.size() && w[i] != 0x7FFF)
            toggles[static_cast<std::size_t>(std::clamp<int>(w[i++], kLo, kHi) - kLo)] ^= 1;
        // Steps over the mark that ends the line. A second 0x7FFF straight after it then ends the
        // outer loop.
        ++i;
        // The running parity turns points into spans. Points 10 and 30 make it 1 for columns 10 to
        // 29, and those columns change state.
        for (int h = kLo; h < kHi; ++h) {
            parity ^= toggles[static_cast<std::size_t>(h - kLo)];
            on[static_cast<std::size_t>(h - kLo)] ^= parity;
        }
        y_prev = y;
    }
    return a;
}

// The area as text, one labelled line for each row that has pixels. Two areas give the same text
// only when they are equal, so comparing pictures compares the areas and a failure prints the
// difference in readable form.
std::string picture(const Area &a)
{
    std::string s;
    for (int v = kLo; v < kHi; ++v) {
        std::string row;
        for (int h = kLo; h < kHi; ++h)
            row += a.test(index_of(h, v)) ? '#' : '.';
        if (row.find('#') != std::string::npos)
            s += std::to_string(v) + " " + row + "\n";
    }
    return s;
}

// Holds the helpers that build regions in a chosen form and compare them with the oracle. Regions
// made through rgn() are recorded in made_ and disposed of after the test.
class RegionTest : public lorvo_test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        // Most tests run without a current port, so that no port is involved in region calls; the
        // one that records shapes installs its own. The error word is cleared because tests expect
        // 0 when nothing has gone wrong.
        saved_port_ = thePort;
        thePort = nullptr;
        lg_qd_err = 0;
    }
    void TearDown() override
    {
        // The regions go before the base fixture is taken down, as they live in its Memory Manager
        // heap.
        for (RgnHandle r : made_)
            DisposeRgn(r);
        thePort = saved_port_;
        MemoryTest::TearDown();
    }

    // TearDown disposes of the handle returned. A test that disposes of one itself must first take
    // it out of made_, or it would be freed twice.
    RgnHandle rgn(const Rect &r = Rect{0, 0, 0, 0})
    {
        RgnHandle h = NewRgn();
        EXPECT_NE(h, nullptr);
        RectRgn(h, &r);
        made_.push_back(h);
        return h;
    }
    /* A region handle holding scan-line words as given. */
    RgnHandle scanline_rgn(const Rect &box, const std::vector<SInt16> &words)
    {
        RgnHandle h = rgn();
        // 10 bytes of header, 2 for rgnSize and 8 for the box, followed by 2 bytes for each word.
        // Neither the box nor the words are checked here, which is what lets tests build malformed
        // regions.
        const std::size_t bytes = 10 + 2 * words.size();
        SetHandleSize(reinterpret_cast<Handle>(h), static_cast<Size>(bytes));
        EXPECT_EQ(MemError(), noErr);
        (**h).rgnSize = static_cast<UInt16>(bytes);
        (**h).rgnBBox = box;
        // The block is looked up again through the handle, because SetHandleSize may have moved
        // it.
        std::memcpy(reinterpret_cast<char *>(*h) + 10, words.data(), 2 * words.size());
        return h;
    }

    static std::vector<SInt16> words_of(RgnHandle h)
    {
        // The words after the header. This makes sense for the scan-line form only: a rectangle
        // gives an empty list, and a native region has to be flushed first because its rgnSize is
        // a marker and not a length.
        const std::size_t n = ((**h).rgnSize - 10u) / 2;
        std::vector<SInt16> w(n);
        std::memcpy(w.data(), reinterpret_cast<char *>(*h) + 10, 2 * n);
        return w;
    }

    /* The area as PtInRgn answers it. */
    static Area by_points(RgnHandle h)
    {
        // Asks about each of the 96 x 96 pixels. The first question turns a scan-line region into
        // the native form, so h may change its form here though not its area.
        Area a;
        for (int v = kLo; v < kHi; ++v)
            for (int h2 = kLo; h2 < kHi; ++h2)
                if (PtInRgn(Point{static_cast<SInt16>(v), static_cast<SInt16>(h2)}, h))
                    a.set(index_of(h2, v));
        return a;
    }
    /* The area as the region's own scan-line data gives it (a copy is
     * flushed, so that h keeps its form). */
    Area by_scanlines(RgnHandle h)
    {
        RgnHandle c = rgn();
        CopyRgn(h, c);
        EXPECT_EQ(lg_flush_region(c), noErr);
        // Flushing a region of a single box gives the 10-byte rectangle form, which has no words
        // to decode; its box is the whole area.
        if ((**c).rgnSize == 10)
            return rect_area((**c).rgnBBox);
        return decode_scanlines(words_of(c));
    }
    void expect_area(RgnHandle h, const Area &want, const std::string &what)
    {
        // Two readings must agree with the oracle: the answers of PtInRgn, and the data written by
        // a flush. An error in one conversion thus cannot hide behind the other.
        EXPECT_EQ(picture(by_points(h)), picture(want)) << what << " (PtInRgn)";
        EXPECT_EQ(picture(by_scanlines(h)), picture(want)) << what << " (scan lines)";
        // The stored box has to be the tightest one, not merely large enough. The area must lie
        // wholly inside the oracle's window, or this comparison would fail for a correct region.
        const Rect b = bounds_of(want);
        EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &b)) << what << " box " << (**h).rgnBBox.top << ","
                                                   << (**h).rgnBBox.left << "," << (**h).rgnBBox.bottom << ","
                                                   << (**h).rgnBBox.right;
        EXPECT_EQ(EmptyRgn(h), want.none()) << what;
    }

    std::vector<RgnHandle> made_;
    GrafPtr saved_port_ = nullptr;
};

TEST_F(RegionTest, TheToolboxTableHoldsTheHandlers)
{
    // The 20 handlers whose types were asserted above, each with its slot. The types alone would
    // not notice two handlers of the same signature in swapped slots, such as SectRgn and
    // UnionRgn.
    const struct {
        UInt16 slot;
        UniversalProcPtr handler;
    } slots[] = {
        {0x0D7, as_proc(&lg_qd_bitmaptoregion)}, {0x0D8, as_proc(&lg_qd_newrgn)},   {0x0D9, as_proc(&lg_qd_disposergn)},
        {0x0DA, as_proc(&lg_qd_openrgn)},        {0x0DB, as_proc(&lg_qd_closergn)}, {0x0DC, as_proc(&lg_qd_copyrgn)},
        {0x0DD, as_proc(&lg_qd_setemptyrgn)},    {0x0DE, as_proc(&lg_qd_setrectrgn)}, {0x0DF, as_proc(&lg_qd_rectrgn)},
        {0x0E0, as_proc(&lg_qd_offsetrgn)},      {0x0E1, as_proc(&lg_qd_insetrgn)}, {0x0E2, as_proc(&lg_qd_emptyrgn)},
        {0x0E3, as_proc(&lg_qd_equalrgn)},       {0x0E4, as_proc(&lg_qd_sectrgn)},  {0x0E5, as_proc(&lg_qd_unionrgn)},
        {0x0E6, as_proc(&lg_qd_diffrgn)},        {0x0E7, as_proc(&lg_qd_xorrgn)},   {0x0E8, as_proc(&lg_qd_ptinrgn)},
        {0x0E9, as_proc(&lg_qd_rectinrgn)},      {0x0FB, as_proc(&lg_qd_maprgn)},
    };
    for (const auto &s : slots)
        EXPECT_EQ(GetToolTrapAddress(s.slot), s.handler) << std::hex << s.slot;
}

TEST_F(RegionTest, NewRegionsAreEmptyRectanglesAndRectRgnStoresTheBox)
{
    RgnHandle h = rgn();
    EXPECT_EQ((**h).rgnSize, 10);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(h)), 10);
    EXPECT_TRUE(EmptyRgn(h));
    // The arguments are left, top, right, bottom, while a Rect lists top, left, bottom, right.
    // That is why 5, 6, 20, 30 is expected as {6, 5, 30, 20}.
    SetRectRgn(h, 5, 6, 20, 30);
    const Rect want{6, 5, 30, 20};
    EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &want));
    SetRectRgn(h, 20, 6, 5, 30); /* inverted: empty, stored as zeros */
    const Rect zero{0, 0, 0, 0};
    EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &zero));
    EXPECT_TRUE(EmptyRgn(nullptr));
}

/* The rectangle fast paths keep the rectangle form. */
TEST_F(RegionTest, SetOperationsOnRectanglesFollowTheirFastPaths)
{
    // Two squares that overlap in the square from 10 to 20; their intersection is again a
    // rectangle and needs no more than the 10-byte form.
    RgnHandle a = rgn({0, 0, 20, 20}), b = rgn({10, 10, 30, 30}), d = rgn();
    SectRgn(a, b, d);
    EXPECT_EQ((**d).rgnSize, 10);
    const Rect sect{10, 10, 20, 20};
    EXPECT_TRUE(EqualRect(&(**d).rgnBBox, &sect));

    // It begins at column 20, where a ends. As right edges are exclusive, the two share an edge
    // but no pixel.
    RgnHandle touching = rgn({20, 0, 40, 20});
    SectRgn(a, touching, d);
    EXPECT_TRUE(EmptyRgn(d));
    EXPECT_EQ((**d).rgnSize, 10);

    // One rectangle contains the other, so the union is the larger one and remains a rectangle.
    RgnHandle inner = rgn({5, 5, 8, 8});
    UnionRgn(a, inner, d);
    EXPECT_EQ((**d).rgnSize, 10);
    EXPECT_TRUE(EqualRect(&(**d).rgnBBox, &(**a).rgnBBox));

    // Neither contains the other, and the result has corners cut out. It has to be held in the
    // native form, in a handle of 24 bytes whose rgnSize is the native marker.
    UnionRgn(a, b, d);
    EXPECT_EQ((**d).rgnSize, kLgNativeRegionSize);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(d)), 24);
    const Rect both{0, 0, 30, 30};
    EXPECT_TRUE(EqualRect(&(**d).rgnBBox, &both));
    expect_area(d, rect_area({0, 0, 20, 20}) | rect_area({10, 10, 30, 30}), "union");

    // The same region is both sources and the destination, so the operation must have its result
    // ready before it overwrites d.
    DiffRgn(d, d, d);
    EXPECT_TRUE(EmptyRgn(d));
    DiffRgn(a, touching, d); /* boxes that do not meet: a copy of a */
    EXPECT_TRUE(EqualRgn(a, d));
}

TEST_F(RegionTest, NilArgumentsEmptyTheDestinationOrDoNothing)
{
    RgnHandle a = rgn({0, 0, 20, 20}), d = rgn({1, 1, 2, 2});
    for (auto op : {SectRgn, UnionRgn, DiffRgn, XorRgn}) {
        // Refills d before each operation, so that the empty result is the work of this one and
        // not of the one before. Even a union with nil is empty, though a itself is not.
        RectRgn(d, &(**a).rgnBBox);
        op(a, nullptr, d);
        EXPECT_TRUE(EmptyRgn(d));
        op(a, a, nullptr);
    }
    EXPECT_FALSE(EqualRgn(a, nullptr));
    EXPECT_FALSE(PtInRgn(Point{1, 1}, nullptr));
    const Rect r{0, 0, 5, 5};
    EXPECT_FALSE(RectInRgn(&r, nullptr));
    // A nil source must leave the destination as it was, which the last line of the test confirms.
    CopyRgn(nullptr, a);
    OffsetRgn(nullptr, 1, 1);
    InsetRgn(nullptr, 1, 1);
    DisposeRgn(nullptr);
    EXPECT_FALSE(EmptyRgn(a));
}

/* Random unions, intersections, differences, exclusive-ors and offsets of
 * rectangles, each result checked pixel by pixel. */
TEST_F(RegionTest, RandomOperationsMatchTheBitmapOracle)
{
    // A fixed seed gives the same sequence of numbers in each run, so a failing round and step can
    // be found again.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> coord(-10, 70), op_pick(0, 4), off(-6, 6);
    for (int round = 0; round < 40; ++round) {
        RgnHandle acc = rgn();
        Area want;
        for (int step = 0; step < 12; ++step) {
            // Coordinates from -10 to 70 keep every new rectangle at least 6 pixels inside the
            // window of -16 to 80. Equal values are allowed and give empty rectangles.
            int l = coord(rng), r = coord(rng), t = coord(rng), b = coord(rng);
            if (l > r)
                std::swap(l, r);
            if (t > b)
                std::swap(t, b);
            const Rect rr{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(b),
                          static_cast<SInt16>(r)};
            RgnHandle piece = rgn(rr);
            const Area pa = rect_area(rr);
            const int op = op_pick(rng);
            std::string what = "round " + std::to_string(round) + " step " + std::to_string(step) + " op " +
                               std::to_string(op);
            switch (op) {
            // The accumulator is both source and destination, here as the first source and in the
            // next case as the second. An operation that wrote its result too early would spoil
            // its own input.
            case 0: UnionRgn(acc, piece, acc); want |= pa; break;
            case 1: SectRgn(piece, acc, acc); want &= pa; break;
            case 2: DiffRgn(acc, piece, acc); want &= ~pa; break;
            case 3: XorRgn(acc, piece, acc); want ^= pa; break;
            default: {
                // At most 6 pixels either way. After the cut below the area lies within -10 to 74,
                // so the next offset can reach -16 and 80 at the furthest and the oracle loses no
                // pixel.
                const int dh = off(rng), dv = off(rng);
                OffsetRgn(acc, static_cast<SInt16>(dh), static_cast<SInt16>(dv));
                want = shifted(want, dh, dv);
                /* Keep the area inside the oracle's window. */
                const Rect window{kLo + 6, kLo + 6, kHi - 6, kHi - 6};
                RgnHandle w = rgn(window);
                SectRgn(acc, w, acc);
                want &= rect_area(window);
            }
            }
            expect_area(acc, want, what);
            // The accumulator is carried into the next step, so after one wrong result the rest
            // would fail as well and bury the first message.
            if (HasFailure())
                return;
        }
    }
}

// The words read as toggles: row 10 switches columns 10-30 on, row 20 switches 15-30 off and
// leaves 10-15, and row 40 switches those off. The last 0x7FFF ends the data.
TEST_F(RegionTest, ScanLineDataDecodesToTheSameSet)
{
    /* An L: rows 10-20 columns 10-30, rows 20-40 columns 10-15. */
    const std::vector<SInt16> l{10, 10, 30, 0x7FFF, 20, 15, 30, 0x7FFF, 40, 10, 15, 0x7FFF, 0x7FFF};
    RgnHandle h = scanline_rgn({10, 10, 40, 30}, l);
    const Area want = rect_area({10, 10, 20, 30}) | rect_area({20, 10, 40, 15});
    // Checks the test's own decoder against the expected area before it is used to judge the
    // region.
    EXPECT_EQ(picture(decode_scanlines(l)), picture(want));
    expect_area(h, want, "L");
    EXPECT_EQ((**h).rgnSize, kLgNativeRegionSize); /* an area test made it native */

    /* Back to scan-line data: the same words. */
    EXPECT_EQ(lg_flush_region(h), noErr);
    // Word for word the same, so the flush writes only changes and merges rows that are alike.
    EXPECT_EQ(words_of(h), l);
}

/* Two boxes one above the other with rows between them: the band above is
 * closed at its bottom, so that the gap stays empty. */
TEST_F(RegionTest, AGapBetweenBandsStaysEmptyInScanLines)
{
    RgnHandle a = rgn({0, 0, 10, 10}), b = rgn({20, 5, 30, 15}), d = rgn();
    UnionRgn(a, b, d);
    ASSERT_EQ(lg_flush_region(d), noErr);
    // Row 10 repeats points 0 and 10, which switches the first band off. Row 20 opens columns 5 to
    // 15 and row 30 closes them.
    const std::vector<SInt16> want{0, 0, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 20, 5, 15, 0x7FFF, 30, 5, 15, 0x7FFF, 0x7FFF};
    EXPECT_EQ(words_of(d), want);
    expect_area(d, rect_area({0, 0, 10, 10}) | rect_area({20, 5, 30, 15}), "gap");
}

TEST_F(RegionTest, TheThreeFormsConvertBothWays)
{
    RgnHandle rect = rgn({3, 4, 9, 12});
    /* rectangle -> native */
    lg_qd_rgn_install_shape(rect, lg_qd_rgn_shape(rect, true));
    EXPECT_EQ((**rect).rgnSize, kLgNativeRegionSize);
    expect_area(rect, rect_area({3, 4, 9, 12}), "native rectangle");
    /* native of one box -> the rectangle form */
    EXPECT_EQ(lg_flush_region(rect), noErr);
    // A native region that turns out to be one box goes back to the short rectangle form, not to
    // scan lines.
    EXPECT_EQ((**rect).rgnSize, 10);
    const Rect box{3, 4, 9, 12};
    EXPECT_TRUE(EqualRect(&(**rect).rgnBBox, &box));

    /* native of several boxes -> scan lines -> native, same area */
    RgnHandle ring = rgn({0, 0, 30, 30}), hole = rgn({10, 10, 20, 20});
    DiffRgn(ring, hole, ring);
    const Area want = rect_area({0, 0, 30, 30}) & ~rect_area({10, 10, 20, 20});
    // A ring cannot be a rectangle, so the flush has to write scan lines. The two size checks rule
    // out the other two forms.
    EXPECT_EQ(lg_flush_region(ring), noErr);
    EXPECT_NE((**ring).rgnSize, 10);
    EXPECT_NE((**ring).rgnSize, kLgNativeRegionSize);
    EXPECT_EQ(picture(decode_scanlines(words_of(ring))), picture(want));
    // The point tests inside expect_area need the shape again, which is why the region is native
    // afterwards.
    expect_area(ring, want, "ring");
    EXPECT_EQ((**ring).rgnSize, kLgNativeRegionSize);
}

/* Region data comes from files and the scrap: malformed data is an empty
 * region and QDError -50, never a crash. */
TEST_F(RegionTest, MalformedScanLineDataIsAnEmptyRegionAndParamErr)
{
    const struct {
        const char *what;
        std::vector<SInt16> words;
    } cases[] = {
        {"no terminator", {10, 10, 30, 0x7FFF, 20, 10, 30}},
        {"only a row", {10}},
        {"rows out of order", {20, 10, 30, 0x7FFF, 10, 10, 30, 0x7FFF, 0x7FFF}},
        {"points descending", {10, 30, 10, 0x7FFF, 20, 30, 10, 0x7FFF, 0x7FFF}},
        {"odd points", {10, 10, 20, 30, 0x7FFF, 20, 10, 20, 30, 0x7FFF, 0x7FFF}},
        {"left open", {10, 10, 30, 0x7FFF, 0x7FFF}},
    };
    for (const auto &c : cases) {
        // The error word keeps its value until something sets it, so it is cleared for each case;
        // otherwise one bad case would let the next ones pass.
        lg_qd_err = 0;
        // The box contains the point (12, 12), so PtInRgn cannot refuse by the box alone and has
        // to read the words.
        RgnHandle h = scanline_rgn({10, 10, 20, 30}, c.words);
        EXPECT_FALSE(PtInRgn(Point{12, 12}, h)) << c.what;
        EXPECT_EQ(lg_qd_err, paramErr) << c.what;
        EXPECT_TRUE(EmptyRgn(h)) << c.what;
        // The bad data is not kept: the region itself is replaced by an empty rectangle of 10
        // bytes.
        EXPECT_EQ((**h).rgnSize, 10) << c.what;
    }
    /* An rgnSize beyond the handle reads no further than the handle. */
    RgnHandle h = scanline_rgn({10, 10, 20, 30}, {10, 10, 30});
    (**h).rgnSize = 4000;
    // The handle has 10 + 3 * 2 = 16 bytes while rgnSize claims 4,000. The reader has to go by the
    // handle, find no end mark and report the error. The destination, a full square before, ends
    // up empty.
    lg_qd_err = 0;
    RgnHandle d = rgn({0, 0, 50, 50});
    SectRgn(h, d, d);
    EXPECT_EQ(lg_qd_err, paramErr);
    EXPECT_TRUE(EmptyRgn(d));
}

/* More than 1,024 inversion points on one line: the lists grow. */
TEST_F(RegionTest, ManyPointsOnALineAreRead)
{
    std::vector<SInt16> words{0};
    // 1,200 columns, each one pixel wide with a gap of two: x gives the points 3x and 3x + 1. That
    // is 2,400 points on a single line.
    for (SInt16 x = 0; x < 1200; ++x) {
        words.push_back(static_cast<SInt16>(3 * x));
        words.push_back(static_cast<SInt16>(3 * x + 1));
    }
    words.push_back(0x7FFF);
    words.push_back(2);
    words.insert(words.end(), words.begin() + 1, words.begin() + 2401);
    words.push_back(0x7FFF);
    words.push_back(0x7FFF);
    RgnHandle h = scanline_rgn({0, 0, 2, 3600}, words);
    // Column 3300 is the start of a stripe far past the first 1,024 points, and 3301 is the gap
    // right after it. Dropped or shifted points would change one of the answers.
    EXPECT_TRUE(PtInRgn(Point{1, 3 * 1100}, h));
    EXPECT_FALSE(PtInRgn(Point{1, 3 * 1100 + 1}, h));
    EXPECT_EQ(lg_qd_err, 0);
    EXPECT_EQ(lg_flush_region(h), noErr);
    EXPECT_EQ(words_of(h), words);
}

TEST_F(RegionTest, EqualRgnComparesAreasWhateverTheForm)
{
    RgnHandle a = rgn({0, 0, 10, 10}), b = rgn({0, 0, 10, 10}), c = rgn({0, 0, 10, 11});
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_FALSE(EqualRgn(a, c));
    // The region now has another form but the same pixels. Equality is tried in both orders, as
    // either side may be the one that needs converting.
    lg_qd_rgn_install_shape(b, lg_qd_rgn_shape(b, true)); /* native, one box */
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_TRUE(EqualRgn(b, a));
    // The words cover columns 0 to 5 only, although the box passed in is 10 wide. Being equal to a
    // 5-wide rectangle must therefore come from the area and not from the box.
    RgnHandle s = scanline_rgn({0, 0, 10, 10}, {0, 0, 5, 0x7FFF, 10, 0, 5, 0x7FFF, 0x7FFF});
    RgnHandle n = rgn({0, 0, 10, 5});
    EXPECT_TRUE(EqualRgn(s, n));
    // The quick test takes handles as they are: a region equals itself and nothing equals nil.
    EXPECT_TRUE(lg_qd_equalrgn_quick(a, a));
    EXPECT_FALSE(lg_qd_equalrgn_quick(a, nullptr));
}

TEST_F(RegionTest, PointAndRectangleTests)
{
    RgnHandle ring = rgn({0, 0, 30, 30}), hole = rgn({10, 10, 20, 20});
    DiffRgn(ring, hole, ring);
    EXPECT_TRUE(PtInRgn(Point{5, 5}, ring));
    EXPECT_FALSE(PtInRgn(Point{15, 15}, ring));
    EXPECT_FALSE(PtInRgn(Point{30, 5}, ring)); /* bottom edge is outside */
    // The hole's rectangle lies inside the ring's box and yet touches no pixel, so a box test
    // would give the wrong answer. The second one starts at column 5 and meets the ring in columns
    // 5 to 9.
    const Rect inside_hole{12, 12, 18, 18}, across{12, 5, 18, 18}, away{40, 40, 50, 50};
    EXPECT_FALSE(RectInRgn(&inside_hole, ring));
    EXPECT_TRUE(RectInRgn(&across, ring));
    EXPECT_FALSE(RectInRgn(&away, ring));
    RgnHandle r = rgn({0, 0, 10, 10});
    EXPECT_TRUE(RectInRgn(&across, ring));
    // Shares a single pixel with r, the one at (9, 9), and that is enough.
    const Rect corner{9, 9, 20, 20};
    EXPECT_TRUE(RectInRgn(&corner, r));
}

TEST_F(RegionTest, CopyRgnGivesTheCopyItsOwnShape)
{
    RgnHandle a = rgn({0, 0, 20, 20}), b = rgn({10, 10, 30, 30}), src = rgn(), dst = rgn({1, 2, 3, 4});
    UnionRgn(a, b, src);
    CopyRgn(src, dst);
    EXPECT_TRUE(EqualRgn(src, dst));
    // The copy needs a shape of its own. If both handles held the same one, disposing of either
    // would leave the other with a freed shape.
    EXPECT_NE(lg_qd_rgn_shape(src, false), lg_qd_rgn_shape(dst, false));
    const Area want = rect_area({0, 0, 20, 20}) | rect_area({10, 10, 30, 30});
    // The test disposes of src itself, so it is taken off the list that TearDown works through.
    made_.erase(std::find(made_.begin(), made_.end(), src));
    DisposeRgn(src);
    expect_area(dst, want, "copy after its source is gone");
    // The destination held a native shape, which has to be released; the handle shrinks from the
    // native size to the 10 bytes of a rectangle.
    CopyRgn(a, dst); /* native target back to a rectangle */
    EXPECT_EQ((**dst).rgnSize, 10);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(dst)), 10);
}

TEST_F(RegionTest, OffsetRgnMovesScanLineDataInPlace)
{
    RgnHandle h = scanline_rgn({10, 10, 40, 30}, {10, 10, 30, 0x7FFF, 20, 15, 30, 0x7FFF, 40, 10, 15, 0x7FFF, 0x7FFF});
    // Adds 3 to the columns and -2 to the rows: 10, 10, 30 becomes 8, 13, 33. The 0x7FFF marks are
    // not coordinates and must stay as they are.
    OffsetRgn(h, 3, -2);
    EXPECT_EQ(words_of(h),
              (std::vector<SInt16>{8, 13, 33, 0x7FFF, 18, 18, 33, 0x7FFF, 38, 13, 18, 0x7FFF, 0x7FFF}));
    const Rect box{8, 13, 38, 33};
    EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &box));
    // Still scan lines: moving a region is no reason to convert it.
    EXPECT_NE((**h).rgnSize, kLgNativeRegionSize);
}

TEST_F(RegionTest, InsetRgnGrowsNativeRegionsAndShrinksThemThroughAnImage)
{
    RgnHandle a = rgn({10, 10, 30, 30}), b = rgn({20, 20, 40, 40}), h = rgn(), g = rgn();
    UnionRgn(a, b, h);
    CopyRgn(h, g);
    // Negative insets grow the region: the box from 10 to 40 becomes 8 to 42 on both axes.
    InsetRgn(g, -2, -2);
    const Rect grown{8, 8, 42, 42};
    EXPECT_TRUE(EqualRect(&(**g).rgnBBox, &grown));
    EXPECT_TRUE(PtInRgn(Point{8, 8}, g));
    EXPECT_TRUE(PtInRgn(Point{41, 41}, g));
    // The corner at the top right lies in the step between the two squares. Growing by 2 must not
    // fill it, which a grown box would do.
    EXPECT_FALSE(PtInRgn(Point{8, 41}, g));

    // Two pixels come off each side, so the box from 10 to 40 becomes 12 to 38, and the step at
    // the top right stays open.
    InsetRgn(h, 2, 2);
    const Rect shrunk{12, 12, 38, 38};
    EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &shrunk));
    EXPECT_TRUE(PtInRgn(Point{12, 12}, h));
    EXPECT_TRUE(PtInRgn(Point{37, 37}, h));
    EXPECT_FALSE(PtInRgn(Point{13, 36}, h));
    EXPECT_EQ(lorvo_test::image_memory_spy().images.size(), 0u); /* the scaled image was freed */

    RgnHandle r = rgn({0, 0, 10, 10});
    // dh is 2 and dv is 3, so the columns become 2 to 8 and the rows 3 to 7.
    InsetRgn(r, 2, 3);
    const Rect in{3, 2, 7, 8};
    EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &in));
    // Taking 5 off each side of something 6 wide and 4 high turns it inside out, which counts as
    // empty.
    InsetRgn(r, 5, 5);
    EXPECT_TRUE(EmptyRgn(r));
}

TEST_F(RegionTest, MapRgnScalesAndLeavesTheWideOpenRegion)
{
    RgnHandle wide = rgn({-32767, -32767, 32767, 32767});
    const Rect src{0, 0, 10, 10}, dst{0, 0, 20, 20};
    // The source to destination scale is 2, but the wide-open region must not be scaled: its edges
    // would leave the 16-bit range, and a port's open clip would no longer be open.
    MapRgn(wide, &src, &dst);
    const Rect open{-32767, -32767, 32767, 32767};
    EXPECT_TRUE(EqualRect(&(**wide).rgnBBox, &open));

    RgnHandle r = rgn({2, 2, 4, 6});
    // Each edge is doubled: {2, 2, 4, 6} becomes {4, 4, 8, 12}.
    MapRgn(r, &src, &dst);
    const Rect mapped{4, 4, 8, 12};
    EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &mapped));

    /* A native region moved without shrinking: a scale and offset. */
    RgnHandle a = rgn({0, 0, 4, 4}), b = rgn({4, 4, 8, 8}), h = rgn();
    UnionRgn(a, b, h);
    // The same 10 x 10 size as src, so the mapping is a plain move by 10 and the two squares keep
    // their shape.
    const Rect moved{10, 10, 20, 20};
    MapRgn(h, &src, &moved);
    expect_area(h, rect_area({10, 10, 14, 14}) | rect_area({14, 14, 18, 18}), "moved");

    /* Shrunk to half: redrawn through an image. */
    RgnHandle a2 = rgn({0, 0, 4, 4}), b2 = rgn({4, 4, 8, 8}), s = rgn();
    UnionRgn(a2, b2, s);
    // Each edge is halved: the squares 0-4 and 4-8 become 0-2 and 2-4, still touching at one
    // corner only.
    const Rect half{0, 0, 5, 5};
    MapRgn(s, &src, &half);
    expect_area(s, rect_area({0, 0, 2, 2}) | rect_area({2, 2, 4, 4}), "halved");

    // A destination without area leaves nothing to map onto.
    const Rect empty{0, 0, 0, 0};
    MapRgn(r, &src, &empty);
    EXPECT_TRUE(EmptyRgn(r));
}

TEST_F(RegionTest, BitMapToRegionFollowsTheSetBits)
{
    std::array<UInt8, 4 * 20> bits{};
    // 20 rows of 4 bytes, or 32 pixels. The bounds start at row 5 and column 7, so the first bit
    // of the image is the pixel at v 5, h 7. The region begins non-empty, to show that an image
    // with no bits set clears it.
    BitMap bm{reinterpret_cast<Ptr>(bits.data()), 4, {5, 7, 25, 39}};
    RgnHandle h = rgn({1, 1, 2, 2});
    EXPECT_EQ(BitMapToRegion(h, &bm), noErr);
    EXPECT_TRUE(EmptyRgn(h));

    /* One filled rectangle: columns 3-10, rows 2-6. */
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 10; ++x)
            bits[static_cast<std::size_t>(y * 4 + x / 8)] |= static_cast<UInt8>(0x80 >> (x % 8));
    // The leftmost pixel is the highest bit of its byte. One solid block comes back in the
    // rectangle form, moved by the bounds: rows 2-6 become 7-11 and columns 3-10 become 10-17.
    EXPECT_EQ(BitMapToRegion(h, &bm), noErr);
    EXPECT_EQ((**h).rgnSize, 10);
    const Rect one{7, 10, 11, 17};
    EXPECT_TRUE(EqualRect(&(**h).rgnBBox, &one));

    /* A random image. */
    std::mt19937 rng(7);
    Area want;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x) {
            // About one pixel in three. Bits are cleared as well as set, so nothing of the earlier
            // rectangle is left for the oracle to miss.
            const bool on = rng() % 3 == 0;
            auto &byte = bits[static_cast<std::size_t>(y * 4 + x / 8)];
            byte = static_cast<UInt8>(on ? byte | (0x80 >> (x % 8)) : byte & ~(0x80 >> (x % 8)));
            if (on)
                want.set(index_of(7 + x, 5 + y));
        }
    EXPECT_EQ(BitMapToRegion(h, &bm), noErr);
    expect_area(h, want, "random bits");

    /* Refusals. */
    EXPECT_EQ(BitMapToRegion(nullptr, &bm), -155);
    std::array<UInt8, 64> deep{};
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(deep.data());
    // The top bit of rowBytes says that the record is a PixMap and not a BitMap. With 2 bits per
    // pixel it is refused, since a region follows single bits.
    pm.rowBytes = static_cast<SInt16>(0x8000 | 4);
    pm.bounds = {0, 0, 8, 16};
    pm.pixelSize = 2;
    EXPECT_EQ(BitMapToRegion(h, reinterpret_cast<const BitMap *>(&pm)), -148);
    Ptr saved = ScrnBase;
    // Makes the bit map look like the screen for one call; those bits are refused. The real
    // address goes back right after it.
    ScrnBase = bm.baseAddr;
    EXPECT_EQ(BitMapToRegion(h, &bm), -155);
    ScrnBase = saved;
    // The bits are still set, but the bounds have no height or width. That is no error, just an
    // empty region.
    BitMap none{reinterpret_cast<Ptr>(bits.data()), 4, {5, 5, 5, 5}};
    EXPECT_EQ(BitMapToRegion(h, &none), noErr);
    EXPECT_TRUE(EmptyRgn(h));
}

TEST_F(RegionTest, RecordingCollectsFramedShapes)
{
    GrafPort port{};
    thePort = &port;
    // Starts the recording: the pen is hidden and rgnSave holds the region that collects the
    // shapes. CloseRgn undoes both.
    OpenRgn();
    EXPECT_EQ(port.pnVis, -1);
    auto rec = reinterpret_cast<RgnHandle>(port.rgnSave);
    ASSERT_NE(rec, nullptr);
    /* Two framed rectangles, xor-ed, then a closed triangle of lines. */
    const Rect r1{0, 0, 20, 20}, r2{10, 10, 30, 30};
    // The squares overlap from 10 to 20. As shapes are combined by exclusive-or, that overlap
    // becomes a hole, which is why (15, 15) is outside and (5, 5) and (25, 25) are inside.
    std::vector<lg_shape *> framed{lg_shape_rect(&r1), lg_shape_rect(&r2)};
    const Point tri[][2] = {{{40, 40}, {40, 60}}, {{40, 60}, {60, 40}}, {{60, 40}, {40, 40}}};
    for (const auto &line : tri)
        framed.push_back(lg_shape_poly(line, 2));
    for (lg_shape *s : framed) {
        // Appending does not take the shape over, so the caller frees it straight afterwards.
        lg_qd_rgn_append_shape(port.rgnSave, s);
        lg_shape_free(s);
    }
    RgnHandle d = rgn();
    CloseRgn(d);
    EXPECT_EQ(port.pnVis, 0);
    EXPECT_EQ(port.rgnSave, nullptr);
    EXPECT_TRUE(PtInRgn(Point{5, 5}, d));
    EXPECT_FALSE(PtInRgn(Point{15, 15}, d));
    EXPECT_TRUE(PtInRgn(Point{25, 25}, d));
    // The three separate lines were joined into a filled triangle with corners (40, 40), (40, 60)
    // and (60, 40). (42, 42) is near the right angle, and (58, 58) lies beyond the slanted side
    // though inside the box.
    EXPECT_TRUE(PtInRgn(Point{42, 42}, d));
    EXPECT_FALSE(PtInRgn(Point{58, 58}, d));
    const Rect box{0, 0, 60, 60};
    EXPECT_TRUE(EqualRect(&(**d).rgnBBox, &box));

    // The port is a local of this test, so thePort must not go on pointing at it. With no
    // recording to collect, CloseRgn empties its destination.
    thePort = nullptr;
    OpenRgn(); /* no port: nothing */
    RgnHandle e = rgn({0, 0, 5, 5});
    CloseRgn(e);
    EXPECT_TRUE(EmptyRgn(e));
}

TEST_F(RegionTest, HugeCoordinatesDoNotCrash)
{
    // The first region fills nearly the whole coordinate plane and b lies inside it at the far
    // right. The exclusive-or therefore cuts b out, so (0, 32100) is outside and the origin
    // inside.
    RgnHandle a = rgn({-32768, -32768, 32767, 32767}), b = rgn({-5, 32000, 5, 32767}), d = rgn();
    XorRgn(a, b, d);
    EXPECT_FALSE(PtInRgn(Point{0, 32100}, d));
    EXPECT_TRUE(PtInRgn(Point{0, 0}, d));
    // Sums such as 32767 + 32767 do not fit in 16 bits. No exact result is asked for here, only
    // boxes whose edges are still in order after each step.
    OffsetRgn(d, 32767, 32767);
    EXPECT_LE((**d).rgnBBox.top, (**d).rgnBBox.bottom);
    EXPECT_LE((**d).rgnBBox.left, (**d).rgnBBox.right);
    InsetRgn(d, -30000, -30000);
    EXPECT_LE((**d).rgnBBox.top, (**d).rgnBBox.bottom);
    MapRgn(d, &(**a).rgnBBox, &(**b).rgnBBox);
    EXPECT_LE((**d).rgnBBox.left, (**d).rgnBBox.right);
}

/* The boxes the software rasteriser fills: frames of the pen's size,
 * clipped; a framed line is its pen sweep. */
TEST_F(RegionTest, ShapesBecomeTheBoxesOfTheirInkedArea)
{
    lg_shape_ink ink{};
    ink.penSize = Point{3, 2}; /* 2 wide, 3 high */
    const Rect clip{0, 0, 100, 100};
    ink.clipShape = lg_shape_rect(&clip);
    // The union of the boxes, whatever their number or order. Corners come as x and y and are put
    // into a Rect's top, left, bottom, right.
    auto area_of = [](SInt32 n, const lg_shape_box *b) {
        Area a;
        for (SInt32 i = 0; i < n; ++i)
            a |= rect_area(Rect{b[i].y1, b[i].x1, b[i].y2, b[i].x2});
        return a;
    };
    const Rect r{5, 6, 30, 26};
    lg_shape *s = lg_shape_rect(&r);
    SInt32 n = -1;
    const lg_shape_box *boxes = nullptr;
    // A verb of 0 frames. The pen takes 3 rows off the top and bottom and 2 columns off the sides:
    // 5 + 3 = 8, 6 + 2 = 8, 30 - 3 = 27 and 26 - 2 = 24 give the hole.
    lg_shape_to_rectangles(&ink, s, &n, &boxes);
    EXPECT_EQ(picture(area_of(n, boxes)), picture(rect_area(r) & ~rect_area({8, 8, 27, 24})));
    lg_shape_free(s);

    /* Paint, clipped to the clip's box. */
    ink.verb = 1;
    // The ink does not free its clip shape, so the old one is released before a new one takes its
    // place.
    lg_shape_free(ink.clipShape);
    const Rect half{0, 0, 100, 15};
    ink.clipShape = lg_shape_rect(&half);
    s = lg_shape_rect(&r);
    lg_shape_to_rectangles(&ink, s, &n, &boxes);
    // The rectangle runs to column 26 but the clip ends at 15, so only columns 6 to 15 are filled.
    EXPECT_EQ(picture(area_of(n, boxes)), picture(rect_area({5, 6, 30, 15})));
    lg_shape_free(s);

    /* A framed vertical line: a rectangle pen wide and its length plus the
     * pen high; the verb becomes paint. */
    ink.verb = 0;
    lg_shape_free(ink.clipShape);
    ink.clipShape = lg_shape_rect(&clip);
    const Point ends[2] = {{10, 10}, {20, 10}};
    s = lg_shape_poly(ends, 2);
    lg_shape_to_rectangles(&ink, s, &n, &boxes);
    EXPECT_EQ(ink.verb, 1);
    // The line runs down column 10 from row 10 to 20. The pen hangs below and to the right of its
    // path: 20 + 3 = 23 is the bottom and 10 + 2 = 12 the right.
    EXPECT_EQ(picture(area_of(n, boxes)), picture(rect_area({10, 10, 23, 12})));
    lg_shape_free(s);

    /* An arc: its wedge of the oval, here the quarter from 12 to 3
     * o'clock (the centre is at 16, 17.5). */
    s = lg_shape_arc(&r, 0, 90);
    // The verb is still 1, as the framed line left it, so the wedge is filled and not outlined.
    lg_shape_to_rectangles(&ink, s, &n, &boxes);
    Area quarter;
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if (lorvo_test::in_oval(r, h, v) && h >= 16 && v <= 16)
                quarter.set(index_of(h, v));
    // Guards the comparison that follows: with an empty expected area, a rasteriser that drew
    // nothing would pass.
    EXPECT_GT(quarter.count(), 80u) << "a quarter of an oval of about 390 pixels";
    EXPECT_EQ(picture(area_of(n, boxes)), picture(quarter));
    lg_shape_free(s);

    /* A framed oval: the oval less the oval inside the pen, on all four
     * sides. */
    ink.verb = 0;
    s = lg_shape_oval(&r);
    lg_shape_to_rectangles(&ink, s, &n, &boxes);
    Area ring;
    // The rectangle inset by the pen, the same hole as in the framed rectangle above, now bounding
    // the inner oval.
    const Rect inner{8, 8, 27, 24};
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if (lorvo_test::in_oval(r, h, v) && !lorvo_test::in_oval(inner, h, v))
                ring.set(index_of(h, v));
    // Checks the expected ring itself at its left, right, top and bottom ends, so that it is known
    // to have ink on all four sides before the boxes are compared with it.
    EXPECT_TRUE(ring.test(index_of(6, 17)) && ring.test(index_of(25, 17)) && ring.test(index_of(16, 5)) &&
                ring.test(index_of(16, 29)));
    EXPECT_EQ(picture(area_of(n, boxes)), picture(ring));
    lg_shape_free(s);
    lg_shape_free(ink.clipShape);
}

TEST_F(RegionTest, FramesOfRectanglesAreTheRectangleLessItsInsetForEveryPen)
{
    struct Case {
        Rect r;
        Point pen; /* v high, h wide */
    } const cases[] = {
        {{5, 6, 30, 26}, {1, 1}},  {{5, 6, 30, 26}, {2, 0}},  {{5, 6, 30, 26}, {0, 3}},
        {{5, 6, 30, 26}, {0, 0}},  {{5, 6, 30, 26}, {12, 1}}, {{5, 6, 30, 26}, {1, 10}},
        {{0, 0, 1, 1}, {1, 1}},    {{-8, -8, 70, 3}, {4, 2}}, {{10, 10, 13, 60}, {1, 1}},
    };
    // A clip as large as the oracle's window, so that clipping plays no part in the results.
    const Rect all{kLo, kLo, kHi, kHi};
    for (const Case &c : cases) {
        lg_shape_ink ink{};
        // The pens cover the limits. One of no size leaves nothing, and one with only a height or
        // a width leaves two bars. 12 high on 25 rows leaves a hole of one row, row 17 (5 + 12 to
        // 30 - 12), while 10 wide on 20 columns leaves no hole.
        ink.penSize = c.pen;
        ink.clipShape = lg_shape_rect(&all);
        lg_shape *s = lg_shape_rect(&c.r);
        SInt32 n = -1;
        const lg_shape_box *boxes = nullptr;
        lg_shape_to_rectangles(&ink, s, &n, &boxes);
        Area got;
        for (SInt32 i = 0; i < n; ++i)
            got |= rect_area(Rect{boxes[i].y1, boxes[i].x1, boxes[i].y2, boxes[i].x2});
        Area want;
        for (int v = c.r.top; v < c.r.bottom; ++v)
            for (int h = c.r.left; h < c.r.right; ++h) {
                // A pixel belongs to the hole when it is at least a pen away from all four edges.
                // When the pen is too large no pixel satisfies this, and the whole rectangle is
                // expected.
                const bool inside = v >= c.r.top + c.pen.v && v < c.r.bottom - c.pen.v && h >= c.r.left + c.pen.h &&
                                    h < c.r.right - c.pen.h;
                if (!inside)
                    want.set(index_of(h, v));
            }
        EXPECT_EQ(picture(got), picture(want))
            << "frame of (" << c.r.left << "," << c.r.top << ")-(" << c.r.right << "," << c.r.bottom << ") pen "
            << c.pen.h << "x" << c.pen.v;
        lg_shape_free(s);
        lg_shape_free(ink.clipShape);
    }
}

using RegionDeathTest = RegionTest;

TEST_F(RegionDeathTest, UsingAFreedShapeIsFatal)
{
    const Rect r{0, 0, 5, 5};
    lg_shape *s = lg_shape_rect(&r);
    lg_shape_free(s);
    // The second free runs in a child process, which must exit with status 1 and this exact
    // message. The parent freed the shape once and goes on.
    EXPECT_EXIT(lg_shape_free(s), ::testing::ExitedWithCode(1), "^Fatal Error: Attempt to free dead shape\n$");
}

TEST_F(RegionDeathTest, FramingAPolygonForTheRasteriserIsFatal)
{
    lg_shape_ink ink{};
    ink.penSize = Point{1, 1};
    // Three points make a true polygon. A shape of two points is a line, which the rasteriser can
    // frame as a pen sweep, so it would not reach this error.
    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    lg_shape *s = lg_shape_poly(tri, 3);
    SInt32 n = 0;
    const lg_shape_box *boxes = nullptr;
    EXPECT_EXIT(lg_shape_to_rectangles(&ink, s, &n, &boxes), ::testing::ExitedWithCode(1),
                "^Fatal Error: Attempt to frame Polygon\n$");
    // The fatal exit happened in the child, so the shape is still alive here and has to be freed.
    lg_shape_free(s);
}

} // namespace

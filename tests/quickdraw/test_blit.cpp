/* Software blits into pixel memory, checked pixel by pixel against a naive
 * reference written here from the rules: the boolean modes on the pixel
 * bits, the not forms and the arithmetic modes through RGB and the nearest
 * colour the destination holds, at every depth from 1 to 32. */
#include "tests/quickdraw/colour_test_support.h"

#include "toolbox/quickdraw/blit.h"

#include <algorithm>
#include <cstdlib>

namespace lorvo_test {
namespace {

/* ---- the reference ------------------------------------------------------ */

UInt32 ref_get(const std::vector<UInt8> &mem, SInt32 rowBytes, int x, int y, int depth)
{
    // Rows are rowBytes apart, which is more than the pixels need, so a row must be found by
    // rowBytes and not by width times depth.
    const UInt8 *row = mem.data() + y * rowBytes;
    // Below 8 bits the leftmost pixel sits in the highest bits of its byte. At depth 2, x 5 is
    // byte 1, slot 1: shift by 8 - 2 * 2 = 4, then mask with 3.
    if (depth < 8) {
        const int per_byte = 8 / depth;
        const UInt8 byte = row[x / per_byte];
        const int slot = x % per_byte;
        return (byte >> (8 - depth * (slot + 1))) & ((1u << depth) - 1);
    }
    UInt32 v = 0;
    // Copying bytes avoids an unaligned read. The bytes land in the low end of v, already zeroed,
    // so an 8 or 16 bit pixel comes out as its plain value on a little-endian host.
    std::memcpy(&v, row + x * (depth / 8), static_cast<std::size_t>(depth / 8));
    return v;
}

// An image that owns its bytes, with px.base pointing into mem. A copy gets its own mem but keeps
// the old px.base, so it serves as a snapshot through at(), which reads mem; before a blit uses
// the copy, px.base must be set to the copy's own data.
struct RefImage {
    std::vector<UInt8> mem;
    lg_qd_pixels px{};
    UInt32 at(int x, int y) const { return ref_get(mem, px.rowBytes, x, y, px.depth); }
};

// Spreads 5 bits over 16 by repeating them, so that 0 stays 0 and 31 becomes exactly 0xFFFF; 16
// becomes 0x8421.
UInt16 widen5(UInt32 v)
{
    return static_cast<UInt16>(v << 11 | v << 6 | v << 1 | v >> 4);
}

RGBColor ref_rgb(const lg_qd_pixels &px, UInt32 v)
{
    // Multiplying by 257 repeats the byte in both halves: 255 gives 65535 and 0x12 gives 0x1212.
    if (px.depth == 32)
        return {static_cast<UInt16>(((v >> 16) & 255) * 257), static_cast<UInt16>(((v >> 8) & 255) * 257),
                static_cast<UInt16>((v & 255) * 257)};
    if (px.depth == 16)
        return {widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31)};
    // An indexed pixel is looked up directly, so v must not exceed the table's ctSize.
    return (**px.ctab).ctTable[v].rgb;
}

// The way back from ref_rgb: direct depths keep the top 8 or 5 bits of each component, without
// rounding, and indexed depths search the table for the nearest entry.
UInt32 ref_pixel(const lg_qd_pixels &px, const RGBColor &c)
{
    if (px.depth == 32)
        return static_cast<UInt32>(c.red >> 8) << 16 | static_cast<UInt32>(c.green >> 8) << 8 | (c.blue >> 8);
    if (px.depth == 16)
        return static_cast<UInt32>(c.red >> 11) << 10 | static_cast<UInt32>(c.green >> 11) << 5 | (c.blue >> 11);
    const ColorTable &t = **px.ctab;
    int best = 0;
    // Larger than the greatest possible difference, 65535, so the first entry is always taken as a
    // start.
    int best_d = 1 << 20;
    for (int i = 0; i <= t.ctSize; ++i) {
        const RGBColor &e = t.ctTable[i].rgb;
        // The distance is the largest of the three component differences, not their sum: an entry
        // off by 10, 200 and 5 is at 200. The UInt16 operands are promoted to int, so a negative
        // difference is not wrapped.
        const int d = std::max({std::abs(e.red - c.red), std::abs(e.green - c.green), std::abs(e.blue - c.blue)});
        // With <= a tie goes to the later entry: if entries 3 and 9 are equally near, the answer
        // is 9. The code under test has to break ties the same way to match.
        if (d <= best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<UInt32>(best);
}

// Depth 32 has its own case because shifting a 32-bit 1 by 32 is undefined. Depth 4 gives 15.
UInt32 mask_of(int depth)
{
    return depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
}

// Tells which end of the pixel range is white, which decides how Or and Bic combine bits. Direct
// pixels answer false, since their white is the highest value and black is 0.
bool white_first(const lg_qd_pixels &px)
{
    if (px.depth >= 16)
        return false;
    const RGBColor &c = (**px.ctab).ctTable[0].rgb;
    return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
}

/* The expected destination pixel for source value s over destination
 * value d, both images of the same depth, no colourising. */
UInt32 expected(int mode, const lg_qd_pixels &src, const lg_qd_pixels &dst, UInt32 s, UInt32 d, const RGBColor &op)
{
    const UInt32 m = mask_of(dst.depth);
    // On a 1-bit destination modes 32 to 35 are expected to act as a plain copy.
    if (dst.depth == 1 && mode >= 32 && mode <= 35)
        mode = 0;
    // This must come before the test for mode >= 32, or 64 would be taken for an arithmetic mode.
    if (mode == 64)
        mode = 0;
    if (mode >= 32) {
        const RGBColor S = ref_rgb(src, s), D = ref_rgb(dst, d);
        // Works on one component at a time: a from the source, b from the destination, o from the
        // same component of the op colour.
        auto each = [&](UInt16 a, UInt16 b, UInt16 o) -> UInt16 {
            switch (mode) {
            case 32: {
                // A weighted mean, where o is the source's share and adding 0.5 rounds to nearest:
                // a 65535, b 0 and o 0x8000 give 32768.
                const double w = o / 65535.0;
                return static_cast<UInt16>(static_cast<SInt32>(a * w + b * (1.0 - w) + 0.5));
            }
            // The sum is formed in int, so it can't wrap before it is compared, and o is the
            // ceiling: 0x7000 + 0x2000 against 0x8000 gives 0x8000.
            case 33: return a + b < o ? static_cast<UInt16>(a + b) : o;
            // Here the sum does wrap at 16 bits: 0xC000 + 0x8000 gives 0x4000.
            case 34: return static_cast<UInt16>(a + b);
            // The signed difference is held up by the floor o: 0x5000 - 0x2000 against 0x4000
            // gives 0x4000, and a negative difference gives o as well.
            default: return static_cast<SInt32>(b) - a > o ? static_cast<UInt16>(b - a) : o;
            }
        };
        return ref_pixel(dst, {each(S.red, D.red, op.red), each(S.green, D.green, op.green),
                               each(S.blue, D.blue, op.blue)});
    }
    UInt32 sv = s;
    // Modes 4 and 12 invert the colour, not the pixel bits. In a table of random colours the
    // complement of an index is an unrelated colour, so the inverted RGB has to be matched to the
    // table again.
    if ((mode & 7) >= 4) {
        const RGBColor S = ref_rgb(src, s);
        sv = ref_pixel(dst, {static_cast<UInt16>(0xFFFF - S.red), static_cast<UInt16>(0xFFFF - S.green),
                             static_cast<UInt16>(0xFFFF - S.blue)});
    }
    // The low two bits choose the operation, so 8 to 11 give the same results as 0 to 3 when
    // nothing is colourised.
    switch (mode & 3) {
    case 0: return sv;
    // Black source pixels must turn the destination black. With white first, black is all ones and
    // OR does that; otherwise black is 0 and AND does it.
    case 1: return (white_first(dst) ? (d | sv) : (d & sv)) & m;
    case 2: return (d ^ sv) & m;
    // Black source pixels must turn the destination white, again by whichever operation suits the
    // table. The mask drops the high bits that ~sv sets above the depth.
    default: return (white_first(dst) ? (d & ~sv) : (d | ~sv)) & m;
    }
}

/* ---- the fixture -------------------------------------------------------- */

class BlitTest : public ColourTest {
protected:
    void SetUp() override
    {
        ColourTest::SetUp();
        // Five bits each for red, green and blue from bit 10 downwards, the layout that ref_rgb
        // and ref_pixel assume at depth 16.
        lg_qd_direct16_masks = {0x7C00, 0x03E0, 0x001F};
    }

    /* A table of 2^depth colours, white first and black last unless
     * blackFirst, the others random. */
    CTabHandle table(int depth, bool blackFirst = false)
    {
        std::vector<RGBColor> colours;
        const int n = 1 << depth;
        for (int i = 0; i < n; ++i)
            colours.push_back(random_colour());
        // The ends are set after the random fill so that they replace what was drawn there. At
        // depth 1 these two entries are the whole table.
        colours.front() = blackFirst ? RGBBlack : RGBWhite;
        colours.back() = blackFirst ? RGBWhite : RGBBlack;
        return make_table(colours);
    }

    // Builds an image of random pixels whose bounds start at (left, top). Noise in the destination
    // makes a pixel wrongly written, or wrongly left alone, show up.
    RefImage image(int w, int h, int depth, CTabHandle ctab, SInt16 left = 0, SInt16 top = 0)
    {
        RefImage img;
        // Rows are rounded up to 32-bit words and given 4 spare bytes: 45 pixels at depth 1 take
        // two words, so 12 bytes. The spare bytes hold noise too and reveal writes past the row's
        // end.
        img.px.rowBytes = ((w * depth + 31) / 32) * 4 + 4;
        img.mem.resize(static_cast<std::size_t>(img.px.rowBytes) * static_cast<std::size_t>(h));
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto &b : img.mem)
            b = static_cast<UInt8>(byte(rng_));
        // ref_pixel yields 0 in the unused bits, so they start as 0 here and in the 16-bit case
        // below; otherwise copied and computed pixels would differ in bits that carry no colour.
        if (depth == 32)
            for (std::size_t i = 0; i < img.mem.size(); i += 4)
                img.mem[i + 3] = 0; /* host-order words: the unused top byte */
        if (depth == 16)
            for (std::size_t i = 0; i + 1 < img.mem.size(); i += 2)
                img.mem[i + 1] &= 0x7F;
        // Taken only after the resize, which may move the storage. Returning img keeps the pointer
        // valid, since a moved vector keeps its buffer.
        img.px.base = img.mem.data();
        img.px.bounds = {top, left, static_cast<SInt16>(top + h), static_cast<SInt16>(left + w)};
        img.px.depth = static_cast<SInt16>(depth);
        img.px.ctab = ctab;
        img.px.order = 0;
        return img;
    }

    static lg_qd_blit_colours plain()
    {
        lg_qd_blit_colours c{};
        c.fore = RGBBlack;
        c.back = RGBWhite;
        // Three different components, so that an arithmetic mode using the wrong component of op
        // gives a wrong pixel.
        c.op = {0x8000, 0x4000, 0xC000};
        c.hilite = {0xFFFF, 0xFFFF, 0};
        return c;
    }
};

struct ModeCase {
    int depth;
    int mode;
    bool blackFirst;
};

class BlitModes : public BlitTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BlitModes, EveryPixelAsTheReferenceSays)
{
    const ModeCase k = GetParam();
    CTabHandle ctab = k.depth <= 8 ? table(k.depth, k.blackFirst) : nullptr;
    // The bounds start at (-3, 2), so the coordinates in sr are not pixel positions in memory, and
    // a blit that ignores the source's bounds fails.
    RefImage src = image(45, 9, k.depth, ctab, -3, 2);
    RefImage dst = image(53, 11, k.depth, ctab, 0, 0);
    // The modes combine with the old destination, so its pixels must be kept before the blit
    // overwrites them.
    const RefImage before = dst;
    const Rect sr = {3, 0, 10, 37};  /* 7 rows, 37 columns, from x 0 of src */
    // Source column 3 goes to column 13, which at depth 1 means bit 3 to bit 5 of a byte, so the
    // rows must be shifted and not just copied.
    const Rect dr = {2, 13, 9, 50};
    const lg_qd_blit_colours c = plain();
    ASSERT_TRUE(lg_qd_mem_blit(src.px, sr, dst.px, dr, static_cast<SInt16>(k.mode), nullptr, 0, c));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 53; ++x) {
            const bool inside = y >= dr.top && y < dr.bottom && x >= dr.left && x < dr.right;
            UInt32 want = before.at(x, y);
            if (inside) {
                // From destination to source rectangle, then to a position in memory: x 13 gives
                // 13 - 13 + 0 + 3 = 3, and y 2 gives row 1.
                const int sx = x - dr.left + sr.left - src.px.bounds.left;
                const int sy = y - dr.top + sr.top - src.px.bounds.top;
                want = expected(k.mode, src.px, dst.px, src.at(sx, sy), before.at(x, y), c.op);
            }
            ASSERT_EQ(dst.at(x, y), want) << "x " << x << " y " << y;
        }
    /* Bytes beyond each row's pixels are never touched. */
    for (int y = 0; y < 11; ++y) {
        // A partly used last byte counts as used: 53 pixels at depth 2 are 106 bits, so 14 bytes.
        const std::size_t used = static_cast<std::size_t>((53 * k.depth + 7) / 8);
        for (std::size_t b = used + (k.depth < 8 ? 1 : 0); b < static_cast<std::size_t>(dst.px.rowBytes); ++b)
            ASSERT_EQ(dst.mem[y * dst.px.rowBytes + b], before.mem[y * dst.px.rowBytes + b]);
    }
}

std::vector<ModeCase> mode_cases()
{
    std::vector<ModeCase> out;
    for (int depth : {1, 2, 4, 8, 16, 32})
        for (int mode : {0, 8, 64, 1, 9, 2, 10, 3, 11, 4, 12, 32, 33, 34, 35}) {
            out.push_back({depth, mode, false});
            // Only Or and Bic depend on which end of the table is white, and only indexed depths
            // have a table, so the reversed table is added just for them.
            if (depth <= 8 && (mode == 1 || mode == 3))
                out.push_back({depth, mode, true});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(BlitDepths, BlitModes, ::testing::ValuesIn(mode_cases()),
                         [](const ::testing::TestParamInfo<ModeCase> &i) {
                             // Test names must be unique within the suite; the suffix separates
                             // the two cases that share a depth and mode.
                             return "depth" + std::to_string(i.param.depth) + "_mode" + std::to_string(i.param.mode) +
                                    (i.param.blackFirst ? "_blackFirst" : "");
                         });

TEST_F(BlitTest, OneBitSourceOrIntoEightBitsChangesOnlyUnderSetBits)
{
    // White is 0 and black is 1 here, while the 8-bit table has black at 255. A set bit must
    // therefore widen to 255, and a clear bit, white, leaves the old index.
    CTabHandle one = make_table({RGBWhite, RGBBlack});
    RefImage src = image(20, 6, 1, one);
    RefImage dst = image(20, 6, 8, table(8));
    const RefImage before = dst;
    const Rect r = {0, 0, 6, 20};
    ASSERT_TRUE(lg_qd_mem_blit(src.px, r, dst.px, r, 1, nullptr, 0, plain()));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(dst.at(x, y), src.at(x, y) ? 255u : before.at(x, y));
}

TEST_F(BlitTest, TwoDisjointClipRectanglesBlitExactlyThoseAreas)
{
    RefImage src = image(30, 20, 8, table(8));
    RefImage dst = image(30, 20, 8, table(8));
    const RefImage before = dst;
    const Rect r = {0, 0, 20, 30};
    // Given as top, left, bottom, right, with the last two exclusive: the second covers rows 10 to
    // 17 and columns 20 to 28.
    const Rect clips[2] = {{1, 1, 5, 7}, {10, 20, 18, 29}};
    ASSERT_TRUE(lg_qd_mem_blit(src.px, r, dst.px, r, 0, clips, 2, plain()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // The source index itself is expected although the two images have separately made
            // tables: a copy between equal depths does not match colours.
            const bool in = (y >= 1 && y < 5 && x >= 1 && x < 7) || (y >= 10 && y < 18 && x >= 20 && x < 29);
            EXPECT_EQ(dst.at(x, y), in ? src.at(x, y) : before.at(x, y)) << x << "," << y;
        }
}

TEST_F(BlitTest, OverlappingCopyInOnePixmapMatchesACopyThroughASeparateBuffer)
{
    for (int depth : {1, 4, 8, 32}) {
        RefImage img = image(40, 30, depth, depth <= 8 ? table(depth) : nullptr);
        // Both copies are taken before the blit and pointed at their own bytes, so the second blit
        // reads a source that nothing writes to.
        RefImage separate = img;
        separate.px.base = separate.mem.data();
        RefImage copy_of_source = img;
        copy_of_source.px.base = copy_of_source.mem.data();
        const Rect sr = {2, 3, 22, 33};
        // Three down and three right of the source. Copying from the top down would overwrite row
        // 5 with row 2 before row 5 had been read.
        const Rect dr = {5, 6, 25, 36};
        ASSERT_TRUE(lg_qd_mem_blit(img.px, sr, img.px, dr, 0, nullptr, 0, plain()));
        ASSERT_TRUE(lg_qd_mem_blit(copy_of_source.px, sr, separate.px, dr, 0, nullptr, 0, plain()));
        // Compares whole buffers, so the spare bytes at the row ends must match as well.
        EXPECT_EQ(img.mem, separate.mem) << "depth " << depth;
    }
}

TEST_F(BlitTest, RectanglesAreCutToBothImagesAndAnEmptyOneDrawsNothing)
{
    RefImage src = image(10, 10, 8, table(8));
    RefImage dst = image(10, 10, 8, table(8));
    const RefImage before = dst;
    /* Far beyond both images, and empty. */
    ASSERT_TRUE(lg_qd_mem_blit(src.px, {-50, -50, 60, 60}, dst.px, {-45, -45, 65, 65}, 0, nullptr, 0, plain()));
    // The rectangles differ by 5 both ways, so source (0, 0) lands on (5, 5), and cutting either
    // rectangle must move the other with it.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(dst.at(x, y), (x >= 5 && y >= 5) ? src.at(x - 5, y - 5) : before.at(x, y))
                << "only pixels with a source are written";
    // Restores the pixels; the assignment also copies px.base, so it is set again to be certain
    // that it points at dst's own bytes.
    dst = before;
    dst.px.base = dst.mem.data();
    ASSERT_TRUE(lg_qd_mem_blit(src.px, {0, 0, 0, 0}, dst.px, {0, 0, 0, 0}, 0, nullptr, 0, plain()));
    EXPECT_EQ(dst.mem, before.mem);
}

TEST_F(BlitTest, ColourisingPaintsOneBitsInTheForegroundAndZeroBitsInTheBackground)
{
    CTabHandle one = make_table({RGBWhite, RGBBlack});
    RefImage src = image(16, 4, 1, one);
    RefImage dst = image(16, 4, 32, nullptr);
    lg_qd_blit_colours c = plain();
    c.colourise = true;
    c.fore = {0xFFFF, 0, 0};
    c.back = {0, 0, 0xFFFF};
    const Rect r = {0, 0, 4, 16};
    ASSERT_TRUE(lg_qd_mem_blit(src.px, r, dst.px, r, 0, nullptr, 0, c));
    // Set bits take fore, red, and clear bits take back, blue, both written as 32-bit pixels with
    // red in bits 16 to 23.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(dst.at(x, y), src.at(x, y) ? 0xFF0000u : 0x0000FFu);
}

TEST_F(BlitTest, TransparentModeLeavesTheDestinationUnderBackgroundPixels)
{
    CTabHandle one = make_table({RGBWhite, RGBBlack});
    RefImage src = image(16, 4, 1, one);
    RefImage dst = image(16, 4, 32, nullptr);
    const RefImage before = dst;
    const Rect r = {0, 0, 4, 16};
    // The source's 0 bits are white, the same as the back colour from plain(), so they leave the
    // destination alone; the 1 bits are black, which is 0 at depth 32.
    ASSERT_TRUE(lg_qd_mem_blit(src.px, r, dst.px, r, 36, nullptr, 0, plain()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(dst.at(x, y), src.at(x, y) ? 0u : before.at(x, y));
}

TEST_F(BlitTest, FillWritesOneValueInsideTheImageOnly)
{
    for (int depth : {1, 2, 4, 8, 16, 32}) {
        RefImage dst = image(20, 8, depth, nullptr);
        const RefImage before = dst;
        // The value is a raw pixel, so no table is needed, but it must fit the depth: depth 4 gets
        // 8 and depth 8 gets 0x78.
        const UInt32 v = 0x12345678u & mask_of(depth);
        // Reaches past the top and right edges, so only rows 0 to 4 and columns 3 to 19 may
        // change.
        lg_qd_mem_fill(dst.px, {-4, 3, 5, 40}, v);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(dst.at(x, y), (y < 5 && x >= 3) ? v : before.at(x, y)) << depth;
    }
}

/* Every width from one pixel to past two words, from every start within a
 * word, with values whose bytes are all alike and values whose are not:
 * each row gets the value over exactly its span. */
TEST_F(BlitTest, FillOfEveryWidthAndStartWritesTheSpanExactly)
{
    struct Case {
        int depth;
        UInt32 value;
    };
    const Case cases[] = {{8, 0x00}, {8, 0xA5}, {16, 0x0000}, {16, 0x7FFF}, {16, 0x7C00}, {16, 0x0101},
                          {32, 0x00000000}, {32, 0x00FFFFFF}, {32, 0x00FF0000}, {32, 0x00010203}};
    /* Heights of one to six rows: a column is written some rows at a
     * time, and the rows of a span may be copies of its first. */
    for (const Case &c : cases)
        for (int rows = 1; rows <= 6; ++rows)
            for (int left = 0; left < 4; ++left)
                for (int width = 1; width <= 19; ++width) {
                    // The widest span ends at column 22 of 28, and there is a spare row above and
                    // below, so an overrun on any side but the left of a span starting at 0 hits a
                    // checked pixel.
                    RefImage dst = image(28, rows + 2, c.depth, nullptr);
                    const RefImage before = dst;
                    const Rect r{1, static_cast<SInt16>(left), static_cast<SInt16>(1 + rows),
                                 static_cast<SInt16>(left + width)};
                    lg_qd_mem_fill(dst.px, r, c.value);
                    for (int y = 0; y < rows + 2; ++y)
                        for (int x = 0; x < 28; ++x) {
                            const bool inside = y >= 1 && y <= rows && x >= left && x < left + width;
                            ASSERT_EQ(dst.at(x, y), inside ? c.value : before.at(x, y))
                                << "depth " << c.depth << " value " << c.value << " rows " << rows << " left " << left
                                << " width " << width << " at " << x << "," << y;
                        }
                }
}

/* Boxes one pixel wide (a frame's sides) of every height and one row high
 * (its top and bottom) of every width, at 32 bits with values whose bytes
 * are alike and not: each fills exactly the pixels of its box. */
TEST_F(BlitTest, AFillOfThinBoxesWritesEachBoxExactly)
{
    for (UInt32 value : {0x00000000u, 0x00FFFFFFu, 0x00010203u})
        for (int length = 1; length <= 21; ++length)
            for (int across = 0; across < 2; ++across) {
                RefImage dst = image(26, 26, 32, nullptr);
                const RefImage before = dst;
                // The box lists x1, x2, y1, y2, unlike a Rect, which lists top, left, bottom,
                // right.
                const lg_shape_box box = across ? lg_shape_box{3, static_cast<SInt16>(3 + length), 2, 3}
                                                : lg_shape_box{2, 3, 3, static_cast<SInt16>(3 + length)};
                lg_qd_mem_fill_boxes(dst.px, &box, 1, 0, 0, value);
                for (int y = 0; y < 26; ++y)
                    for (int x = 0; x < 26; ++x) {
                        const bool inside = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
                        ASSERT_EQ(dst.at(x, y), inside ? value : before.at(x, y))
                            << "value " << value << " length " << length << " across " << across << " at " << x
                            << "," << y;
                    }
            }
}

/* Rows of every width up to 70 pixels at 16 and 32 bits, from each of four
 * first columns, one row and three: every pixel of the box takes the
 * value, every other keeps its own. Values whose bytes differ and are
 * alike both. */
TEST_F(BlitTest, AFillOfRowsOfAnyWidthWritesEachPixelOfThemExactly)
{
    struct Case {
        int depth;
        UInt32 value;
    };
    for (const Case c : {Case{16, 0x1234u}, Case{16, 0x2525u}, Case{32, 0x00ABCDEFu}, Case{32, 0x00010203u}})
        for (int width = 1; width <= 70; ++width)
            for (int left = 0; left < 4; ++left)
                for (int rows : {1, 3}) {
                    // The furthest box ends at column 73 of 80 and row 3 of 6, which leaves
                    // untouched pixels to check to the right and below.
                    RefImage dst = image(80, 6, c.depth, nullptr);
                    const RefImage before = dst;
                    const lg_shape_box box{static_cast<SInt16>(left), static_cast<SInt16>(left + width), 1,
                                           static_cast<SInt16>(1 + rows)};
                    lg_qd_mem_fill_boxes(dst.px, &box, 1, 0, 0, c.value);
                    for (int y = 0; y < 6; ++y)
                        for (int x = 0; x < 80; ++x) {
                            const bool inside = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
                            ASSERT_EQ(dst.at(x, y), inside ? c.value : before.at(x, y))
                                << "depth " << c.depth << " value " << c.value << " width " << width << " left "
                                << left << " rows " << rows << " at " << x << "," << y;
                        }
                }
}

/* Boxes in device coordinates, the image's (0, 0) at device (x0, y0),
 * fill what each box as a rectangle of the image fills, those partly or
 * wholly outside the image cut to it. */
TEST_F(BlitTest, AFillOfBoxesFillsEachBoxMovedIntoTheImage)
{
    // The last box lies outside the 24 columns at every origin used. The third is below the image
    // at two origins, but at (3, 5) it lands on row 7 and is cut at the right edge.
    const lg_shape_box boxes[] = {{13, 16, 8, 9}, {5, 6, 9, 14}, {10, 40, 12, 13}, {-4, 7, 4, 6}, {30, 50, 2, 4}};
    const struct {
        SInt32 x0, y0;
    } origins[] = {{0, 0}, {3, 5}, {-2, 1}};
    for (int depth : {8, 16, 32})
        for (const auto &o : origins) {
            RefImage got = image(24, 10, depth, nullptr);
            RefImage want = got;
            want.px.base = want.mem.data(); /* its own copy of the pixels */
            const UInt32 value = depth == 8 ? 0x5A : depth == 16 ? 0x1234 : 0x00ABCDEF;
            lg_qd_mem_fill_boxes(got.px, boxes, static_cast<SInt32>(std::size(boxes)), o.x0, o.y0, value);
            for (const lg_shape_box &b : boxes) {
                // Subtracting the origin turns device into image coordinates; cutting to the image
                // is left to lg_qd_mem_fill.
                const Rect r{static_cast<SInt16>(b.y1 - o.y0), static_cast<SInt16>(b.x1 - o.x0),
                             static_cast<SInt16>(b.y2 - o.y0), static_cast<SInt16>(b.x2 - o.x0)};
                lg_qd_mem_fill(want.px, r, value);
            }
            /* The first box's corner, at device (13, 8). */
            ASSERT_EQ(got.at(13 - o.x0, 8 - o.y0), value) << "depth " << depth;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 24; ++x)
                    ASSERT_EQ(got.at(x, y), want.at(x, y))
                        << "depth " << depth << " origin " << o.x0 << "," << o.y0 << " at " << x << "," << y;
        }
}

} // namespace
} // namespace lorvo_test

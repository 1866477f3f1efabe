/* Pixel conversions: byte order and depth, dithering to one bit, RGB
 * patterns and image scaling. */
#include "tests/quickdraw/colour_test_support.h"
#include "tests/quickdraw/image_memory_spy.h"

#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Quickdraw.h>

#include <cstring>
#include <set>

namespace lorvo_test {
namespace {

using ColourPixels = ColourTest;

/* ---- Byte order ------------------------------------------------------------ */

UInt32 in_order(UInt8 r, UInt8 g, UInt8 b, UInt8 x, int order)
{
    // The order number says where x, r, g and b lie from the high byte down: x b g r for 2, r g b
    // x for 3, b g r x for 4, and x r g b for the rest, so 0 and 1 build the same value. The casts
    // come before the shifts because a byte of 128 or more shifted by 24 would overflow a signed
    // int.
    switch (order) {
    case 2: return static_cast<UInt32>(x) << 24 | static_cast<UInt32>(b) << 16 | static_cast<UInt32>(g) << 8 | r;
    case 3: return static_cast<UInt32>(r) << 24 | static_cast<UInt32>(g) << 16 | static_cast<UInt32>(b) << 8 | x;
    case 4: return static_cast<UInt32>(b) << 24 | static_cast<UInt32>(g) << 16 | static_cast<UInt32>(r) << 8 | x;
    default: return static_cast<UInt32>(x) << 24 | static_cast<UInt32>(r) << 16 | static_cast<UInt32>(g) << 8 | b;
    }
}

TEST_F(ColourPixels, ByteOrdersConvertBothWaysInPlaceAndIntoNewImages)
{
    const int width = 5, height = 3;
    // Orders 0 and 1 describe the same layout, so going between them leaves the bits as they are.
    // They still count as different orders in the way back below, which expects a new image for
    // them.
    for (int from = 0; from <= 4; ++from)
        for (int to = 0; to <= 4; ++to) {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            std::vector<UInt32> pixels(width * height);
            // The factors 7 and 13 give the channels different values from pixel 1 on, so a
            // swapped pair shows; the largest, 14 * 13 = 182, still fits in a byte. The fixed 0x5A
            // checks that the spare byte travels along too.
            for (int i = 0; i < width * height; ++i)
                pixels[i] = in_order(static_cast<UInt8>(i), static_cast<UInt8>(i * 7), static_cast<UInt8>(i * 13),
                                     0x5A, from);
            const std::vector<UInt32> original = pixels;
            Ptr base = reinterpret_cast<Ptr>(pixels.data());
            SInt16 row = width * 4;
            Rect r = {0, 0, height, width};
            // With false as the last argument the conversion rewrites the pixels where they are,
            // so the results are read from the vector itself.
            lg_qd_convert_byte_order(&base, &row, &r, 32, static_cast<SInt16>(from), 32, static_cast<SInt16>(to), false);
            for (int i = 0; i < width * height; ++i)
                ASSERT_EQ(pixels[i], (from == to) ? original[i]
                                                   : in_order(static_cast<UInt8>(i), static_cast<UInt8>(i * 7),
                                                              static_cast<UInt8>(i * 13), 0x5A, to));
            // With true the result goes into a new image and base is redirected to it. The vector
            // keeps its converted pixels, and the new image must equal the original ones.
            lg_qd_convert_byte_order(&base, &row, &r, 32, static_cast<SInt16>(to), 32, static_cast<SInt16>(from), true);
            if (from != to) {
                // This has to be an assertion that stops: if base still pointed into the vector,
                // the free below would be handed memory it does not own. Equal orders make no new
                // image, hence nothing to free.
                ASSERT_NE(base, reinterpret_cast<Ptr>(pixels.data()));
                EXPECT_EQ(row, width * 4);
                EXPECT_EQ(std::memcmp(base, original.data(), original.size() * 4), 0);
                lg_shape_imagem_free(base);
            }
        }
}

TEST_F(ColourPixels, OrderOneToFourReversesTheBytes)
{
    UInt32 p = 0x11223344;
    Ptr base = reinterpret_cast<Ptr>(&p);
    SInt16 row = 4;
    Rect r = {0, 0, 1, 1};
    // In order 1 the value reads x=11, r=22, g=33, b=44, and order 4 writes b g r x, which is
    // 0x44332211. The second call starts from that result and again reads it as order 1: x=44,
    // r=33, g=22, b=11 becomes r g b x, 0x33221144.
    lg_qd_convert_byte_order(&base, &row, &r, 32, 1, 32, 4, false);
    EXPECT_EQ(p, 0x44332211u);
    lg_qd_convert_byte_order(&base, &row, &r, 32, 1, 32, 3, false);
    EXPECT_EQ(p, 0x33221144u);
}

TEST_F(ColourPixels, ByteOrderActsOnlyOnEqualDeepDepths)
{
    UInt32 p = 0x11223344;
    Ptr base = reinterpret_cast<Ptr>(&p);
    SInt16 row = 4;
    Rect r = {0, 0, 1, 1};
    // Three calls that must change nothing: a depth of 16, two unequal depths, and an order
    // outside 0 to 4.
    lg_qd_convert_byte_order(&base, &row, &r, 16, 1, 16, 4, false);
    lg_qd_convert_byte_order(&base, &row, &r, 32, 1, 24, 4, false);
    lg_qd_convert_byte_order(&base, &row, &r, 32, 5, 32, 4, false);
    EXPECT_EQ(p, 0x11223344u);
    // Now the arguments are valid but the new image cannot be allocated. The error is cleared
    // first so that memFullErr can be traced to this call, and base must go on pointing at the
    // caller's pixel.
    image_memory_spy().fail_images = 1;
    lg_qd_err = 0;
    lg_qd_convert_byte_order(&base, &row, &r, 32, 1, 32, 4, true);
    EXPECT_EQ(QDError(), memFullErr);
    EXPECT_EQ(base, reinterpret_cast<Ptr>(&p));
}

/* ---- Depth ------------------------------------------------------------------- */

TEST_F(ColourPixels, AnEightBitImageOfTheSameSeedStaysAsItIs)
{
    make_device(131);
    std::vector<UInt8> pixels(16, 3);
    CTabHandle t = GetCTable(8);
    Ptr base = reinterpret_cast<Ptr>(pixels.data());
    SInt16 row = 4, depth = 8;
    Rect r = {0, 0, 4, 4};
    CTabHandle ctab = t;
    // Source and target use the same table, so the indexes already mean the right colours. The
    // call succeeds without making an image, and a caller has to compare base before it frees
    // anything.
    EXPECT_TRUE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 8, t));
    EXPECT_EQ(base, reinterpret_cast<Ptr>(pixels.data()));
    DisposeCTable(t);
}

TEST_F(ColourPixels, AOneBitImageBecomesTheTwoDeviceValuesOfItsColours)
{
    // The visual is chosen before the device is made, because the device takes its kind from it;
    // kind 2 is direct colour, which the 32-bit result needs.
    set_visual(2, 1);
    make_device(133);
    CTabHandle two = make_table({{0xFFFF, 0, 0}, {0, 0, 0xFFFF}});
    // Rows are 4 bytes apart but 16 one-bit pixels fill just the first two; the zeros after them
    // are padding.
    std::vector<UInt8> bits = {0xA5, 0x0F, 0, 0, 0x3C, 0xF0, 0, 0};
    Ptr base = reinterpret_cast<Ptr>(bits.data());
    SInt16 row = 4, depth = 1;
    Rect r = {0, 0, 2, 16};
    CTabHandle ctab = two;
    ASSERT_TRUE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 32, nullptr));
    ASSERT_NE(base, reinterpret_cast<Ptr>(bits.data()));
    EXPECT_EQ(depth, 32);
    // 16 pixels of 4 bytes each make 64, whatever the row length of the source was.
    EXPECT_EQ(row, 64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) {
            const UInt32 p = lg::get_pixel(reinterpret_cast<UInt8 *>(base) + y * 64, x, 32);
            // Bits run from the high end of the byte. For y=0, x=2 the byte is 0xA5 and bit 5 of
            // it is set, so the pixel takes table entry 1, blue; a clear bit takes entry 0, red.
            const bool set = (bits[static_cast<std::size_t>(y * 4 + x / 8)] >> (7 - x % 8)) & 1;
            EXPECT_EQ(p, set ? 0x0000FFu : 0xFF0000u) << x << "," << y;
        }
    lg_shape_imagem_free(base);
    DisposeCTable(two);
}

TEST_F(ColourPixels, OneBitToEightBitGoesThroughTheTwoIndexes)
{
    make_device(131);
    CTabHandle bw = GetCTable(1);
    // Entry 0 is grey instead of white, which makes this table differ from the target's and forces
    // a real conversion. In 0x81 the pixels 0 and 7 are set and become black, index 255, and the
    // six between become grey.
    CTabHandle grey = make_table({{0x8000, 0x8000, 0x8000}, {0, 0, 0}});
    std::vector<UInt8> bits = {0x81, 0, 0, 0};
    Ptr base = reinterpret_cast<Ptr>(bits.data());
    SInt16 row = 4, depth = 1;
    Rect r = {0, 0, 1, 8};
    CTabHandle ctab = grey;
    ASSERT_TRUE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 8, bw));
    const RGBColor half = {0x8000, 0x8000, 0x8000};
    // The grey's index is asked of the current device, so the test does not depend on where the
    // table holds its nearest grey.
    const UInt8 grey_index = static_cast<UInt8>(Color2Index(&half));
    const auto *p = reinterpret_cast<UInt8 *>(base);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], grey_index);
    EXPECT_EQ(p[7], 255);
    lg_shape_imagem_free(base);
    /* Both tables starting with white: nothing to convert. */
    base = reinterpret_cast<Ptr>(bits.data());
    // base, depth and the table are both input and output, so what the first conversion left in
    // them has to be put back before the next call.
    depth = 1;
    ctab = bw;
    ASSERT_TRUE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 8, bw));
    EXPECT_EQ(base, reinterpret_cast<Ptr>(bits.data()));
    DisposeCTable(bw);
    DisposeCTable(grey);
}

TEST_F(ColourPixels, DeepPixelsAreMatchedOnTheCurrentDevice)
{
    make_device(131);
    CTabHandle dst = GetCTable(8);
    std::vector<UInt32> pixels = {0x00FFFFFF, 0x00000000, 0x00FF0000, 0x0000FF00};
    Ptr base = reinterpret_cast<Ptr>(pixels.data());
    SInt16 row = 16, depth = 32;
    Rect r = {0, 0, 1, 4};
    CTabHandle ctab = nullptr;
    // Deep pixels carry their own colours, so the source table may be nil. Afterwards ctab names
    // the target table, which now explains the indexes.
    ASSERT_TRUE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 8, dst));
    const auto *p = reinterpret_cast<UInt8 *>(base);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    // With six levels per channel numbered 0 to 5, an index in the cube is 36*(5-r) + 6*(5-g) +
    // (5-b). Red is 0 + 30 + 5 = 35, and green is 180 + 0 + 5 = 185.
    EXPECT_EQ(p[2], 35);  /* red in the cube */
    EXPECT_EQ(p[3], 185); /* green */
    EXPECT_EQ(ctab, dst);
    lg_shape_imagem_free(base);
    // The same conversion without memory must return false, set the error and leave depth at 32,
    // so that the caller's description still fits its pixels.
    image_memory_spy().fail_images = 1;
    base = reinterpret_cast<Ptr>(pixels.data());
    depth = 32;
    EXPECT_FALSE(lg_qd_convert_depth(&base, &row, &r, &depth, &ctab, 0, &r, 8, dst));
    EXPECT_EQ(QDError(), memFullErr);
    EXPECT_EQ(depth, 32);
    DisposeCTable(dst);
}

/* ---- Dithering ------------------------------------------------------------------ */

struct DeepMap {
    // pm.baseAddr points into this vector, so the map is valid just as long as its DeepMap lives,
    // and a copied DeepMap would still point at the pixels of the first.
    std::vector<UInt32> pixels;
    PixMap pm{};
    DeepMap(int w, int h, UInt32 value) : pixels(static_cast<std::size_t>(w * h), value)
    {
        pm.baseAddr = reinterpret_cast<Ptr>(pixels.data());
        // The top bit of rowBytes tells a pixel map from a plain bitmap, and readers mask with
        // 0x3FFF to get the length. For 40 pixels the field is 160 | 0x8000. The masked part must
        // hold w * 4, which limits w to 4095.
        pm.rowBytes = static_cast<SInt16>((w * 4) | 0x8000);
        pm.bounds = {0, 0, static_cast<SInt16>(h), static_cast<SInt16>(w)};
        pm.pixelType = 16;
        pm.pixelSize = 32;
        pm.cmpCount = 3;
        pm.cmpSize = 8;
    }
};

int set_bits(const BitMap *b)
{
    // The dithered result is typed as a BitMap but is a pixel map underneath, so its bounds and
    // base are read through this cast. A one-bit pixel reads as 0 or 1, and adding them up counts
    // the set ones.
    const auto *pm = reinterpret_cast<const PixMap *>(b);
    const int w = pm->bounds.right - pm->bounds.left, h = pm->bounds.bottom - pm->bounds.top;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += static_cast<int>(lg::get_pixel(reinterpret_cast<UInt8 *>(pm->baseAddr) + y * (pm->rowBytes & 0x3FFF), x, 1));
    return n;
}

TEST_F(ColourPixels, DitheringToOneBitFollowsTheIntensity)
{
    make_device(131);
    struct Case {
        UInt32 pixel;
        int low, high; /* per cent of set bits */
    };
    // A set bit is black, so the share of set bits falls as the pixel brightens: 0x40 is about a
    // quarter of full intensity and should set about 75 per cent, and 0x80 about half.
    const Case cases[] = {{0x00808080, 45, 55}, {0x00FFFFFF, 0, 0}, {0x00000000, 100, 100}, {0x00404040, 70, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixel);
        DeepMap m(40, 30, c.pixel);
        BitMap *out = lg_qd_dither(reinterpret_cast<BitMap *>(&m.pm), 1);
        ASSERT_NE(out, nullptr);
        // A result equal to the input would mean that no dithering took place.
        ASSERT_NE(out, reinterpret_cast<BitMap *>(&m.pm));
        const auto *pm = reinterpret_cast<const PixMap *>(out);
        EXPECT_EQ(pm->pixelSize, 1);
        // 40 one-bit pixels need 5 bytes, and the row is rounded up to the even length 6.
        EXPECT_EQ(pm->rowBytes & 0x3FFF, 6);
        EXPECT_EQ(pm->bounds.right, 40);
        // The division truncates. Of 1200 pixels, 540 set ones are 45 per cent, and black reaches
        // 100 with nothing less than all 1200.
        const int percent = set_bits(out) * 100 / (40 * 30);
        EXPECT_GE(percent, c.low);
        EXPECT_LE(percent, c.high);
    }
}

TEST_F(ColourPixels, DitheringLeavesBitmapsAndOtherDepthsAlone)
{
    DeepMap m(8, 8, 0x00808080);
    // Asking for 8 bits returns the very pointer passed in, so callers can tell by comparison
    // whether a new map was made.
    EXPECT_EQ(lg_qd_dither(reinterpret_cast<BitMap *>(&m.pm), 8), reinterpret_cast<BitMap *>(&m.pm));
    BitMap plain{};
    std::vector<UInt8> bits(8);
    plain.baseAddr = reinterpret_cast<Ptr>(bits.data());
    // Without the top bit in rowBytes this is a plain bitmap, one bit deep already, and it comes
    // back as it is.
    plain.rowBytes = 1;
    plain.bounds = {0, 0, 8, 8};
    EXPECT_EQ(lg_qd_dither(&plain, 1), &plain);
}

TEST_F(ColourPixels, AColourPortsPixelMapIsDitheredThroughItsHandle)
{
    make_device(131);
    DeepMap m(16, 4, 0);
    // The handle gets a copy of the record but shares baseAddr with m. The pixels belong to m, so
    // disposing of the handle is all the cleanup it needs.
    auto h = reinterpret_cast<PixMapHandle>(NewHandle(sizeof(PixMap)));
    **h = m.pm;
    CGrafPort port{};
    port.portPixMap = h;
    // Seen as a BitMap from portPixMap on, the port has its handle in the place of baseAddr and
    // portVersion in the place of rowBytes. The two top bits of 0xC000 say that the base is a
    // pixel map handle, which has to be followed before any pixel is read.
    port.portVersion = static_cast<SInt16>(0xC000);
    BitMap *out = lg_qd_dither(reinterpret_cast<BitMap *>(&port.portPixMap), 1);
    ASSERT_NE(out, nullptr);
    // Black sets the whole area, 16 * 4 = 64 bits.
    EXPECT_EQ(set_bits(out), 64);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

/* ---- RGB patterns ------------------------------------------------------------------ */

TEST_F(ColourPixels, AGreyTheDeviceShowsBecomesAnRGBPattern)
{
    make_device(131);
    PixPatHandle pp = NewPixPat();
    // 0x8888 is a step of the 8-bit table's grey ramp, so the device can show it without mixing
    // indexes.
    const RGBColor grey = {0x8888, 0x8888, 0x8888};
    MakeRGBPat(pp, &grey);
    // Type 2 carries a colour in place of pixels: the map has no base address, and the requested
    // colour is found in entry 4 of its table.
    EXPECT_EQ((**pp).patType, 2);
    CTabHandle t = (**(**pp).patMap).pmTable;
    // ctSize is the index of the last entry, so five entries mean ctSize 4. The handle must be
    // exactly that long.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(t)), static_cast<Size>(lg_qd_ctab_bytes(5)));
    EXPECT_EQ((**t).ctSize, 4);
    EXPECT_EQ((**t).ctTable[4].value, 4);
    EXPECT_EQ((**t).ctTable[4].rgb.red, 0x8888);
    EXPECT_EQ((**(**pp).patMap).baseAddr, nullptr);
    DisposePixPat(pp);
}

TEST_F(ColourPixels, PureRedOnAnEightBitDeviceIsDitheredAndOnADeepOneIsRGB)
{
    /* Each device on the X application of its own visual. */
    in_child([this] {
        make_device(131);
        PixPatHandle pp = NewPixPat();
        const RGBColor red = {0xFFFF, 0, 0};
        MakeRGBPat(pp, &red);
        // Type 1 is a pattern with real pixels, here 16 by 16 at 8 bits, which makes rows of 16
        // bytes and 256 bytes of data.
        EXPECT_EQ((**pp).patType, 1);
        const PixMap &m = **(**pp).patMap;
        EXPECT_EQ(m.pixelSize, 8);
        EXPECT_EQ(m.rowBytes, static_cast<SInt16>(16 | 0x8000));
        EXPECT_EQ(m.bounds.right, 16);
        ASSERT_EQ(GetHandleSize((**pp).patData), 256);
        const ColorTable &t = **m.pmTable;
        EXPECT_EQ(t.ctSize, 255);
        /* Pure red is a corner of the cube: every pixel takes index 4, whose
         * colour is red. */
        const auto *pixels = reinterpret_cast<const UInt8 *>(*(**pp).patData);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(pixels[i], 4);
        EXPECT_EQ(t.ctTable[4].value, 0);
        EXPECT_EQ(t.ctTable[4].rgb.red, 0xFF00);
        EXPECT_EQ(static_cast<UInt16>(t.ctTable[5].value), 0xFFFF);

        /* An orange between levels mixes two reds. */
        const RGBColor orange = {0xFFFF, 0x6000, 0};
        // Green 0x6000 lies between the cube's levels 0x3333 and 0x6666, so no single index fits.
        // The comparison of whole sets fails on a third index as well as on a missing one.
        MakeRGBPat(pp, &orange);
        // The pattern was rebuilt in the same handle, and its data may have moved or been resized,
        // so the pointer is fetched again.
        pixels = reinterpret_cast<const UInt8 *>(*(**pp).patData);
        std::set<int> used(pixels, pixels + 256);
        EXPECT_EQ(used, (std::set<int>{4 + 5, 4 + 10}));

        DisposePixPat(pp);
    });
    in_child([this] {
        PixPatHandle pp = NewPixPat();
        const RGBColor red = {0xFFFF, 0, 0};
        // A direct device shows pure red as it is, so the same call that dithered above must now
        // give type 2.
        set_visual(2, 1);
        make_device(133);
        MakeRGBPat(pp, &red);
        EXPECT_EQ((**pp).patType, 2);
        DisposePixPat(pp);
    });
}

TEST_F(ColourPixels, RectanglesAndColoursOfTheXBackEnd)
{
    const Rect r = {10, 20, 30, 50};
    lg_ps_rect ps{};
    // A Mac rectangle runs top, left, bottom, right, so {10, 20, 30, 50} becomes x 20, y 10, width
    // 50 - 20 = 30 and height 30 - 10 = 20.
    lg_qd_mac_to_ps_rect(&r, &ps);
    EXPECT_EQ(ps.x, 20);
    EXPECT_EQ(ps.y, 10);
    EXPECT_EQ(ps.width, 30);
    EXPECT_EQ(ps.height, 20);
    Rect back{};
    lg_qd_ps_to_mac_rect(&ps, &back);
    EXPECT_EQ(back.top, 10);
    EXPECT_EQ(back.right, 50);
    const RGBColor c = {0xFFFF, 0x8000, 0};
    float f[3];
    lg_qd_mac_to_ps_rgb(&c, f);
    // 0xFFFF maps to exactly 1.0, so the scale is 65535. The green 0x8000 has no exact float; the
    // way back has to round to the same 16-bit value.
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[2], 0.0f);
    RGBColor again{};
    lg_qd_ps_to_mac_rgb(f, &again);
    EXPECT_EQ(again.red, 0xFFFF);
    EXPECT_EQ(again.green, 0x8000);
}

/* ---- Scaling ---------------------------------------------------------------------- */

TEST_F(ColourPixels, ScalingTenToFiveTakesTheOddColumns)
{
    make_device(131);
    // Depth 8 is left out because its reduction treats dark pixels differently, as the thin line
    // test further down shows.
    for (int depth : {1, 2, 4, 16, 32}) {
        SCOPED_TRACE(depth);
        const int row = lg::row_bytes_for(10, depth);
        std::vector<UInt8> image(static_cast<std::size_t>(row) * 2, 0);
        // A mask of the bits that a pixel can hold. Shifting by 32 would be undefined, so 32-bit
        // pixels use 31 bits, ample for values up to 28.
        const UInt32 top = (1u << std::min(depth, 31)) - 1;
        // The value tells where a pixel came from: 3 per column plus 1 for the second row, cut to
        // the depth.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x)
                lg::put_pixel(image.data() + y * row, x, depth, static_cast<UInt32>(x * 3 + y) & top);
        Ptr base = reinterpret_cast<Ptr>(image.data());
        SInt16 rb = static_cast<SInt16>(row), t = 0, l = 0, b = 2, r = 10;
        // The image base, row length and bounds are updated in place. Halving both sides takes
        // source column 2x + 1 and row 1: for x=2 that is column 5 and the value 5 * 3 + 1 = 16,
        // which a 4-bit pixel holds as 0.
        lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, static_cast<SInt16>(depth), 5, 1);
        ASSERT_NE(base, reinterpret_cast<Ptr>(image.data()));
        EXPECT_EQ(r, 5);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(rb, lg::row_bytes_for(5, depth));
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(lg::get_pixel(reinterpret_cast<UInt8 *>(base), x, depth),
                      static_cast<UInt32>((2 * x + 1) * 3 + 1) & top)
                << x;
        lg_shape_imagem_free(base);
    }
}

TEST_F(ColourPixels, GrowingRepeatsPixels)
{
    make_device(131);
    // Two rows of two pixels, doubled both ways, so a source pixel fills a block of 2 by 2.
    std::vector<UInt8> image = {1, 2, 3, 4};
    Ptr base = reinterpret_cast<Ptr>(image.data());
    SInt16 rb = 2, t = 0, l = 0, b = 2, r = 2;
    lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, 8, 4, 4);
    const auto *p = reinterpret_cast<UInt8 *>(base);
    const UInt8 want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p[y * 4 + x], want[y][x]);
    lg_shape_imagem_free(base);
}

TEST_F(ColourPixels, AThinBlackLineSurvivesAnEightBitReduction)
{
    make_device(131);
    const int w = 20, h = 6;
    std::vector<UInt8> image(static_cast<std::size_t>(w * h), 0); /* white */
    // The line stands in an even column on purpose. Plain sampling of columns 2x + 1 would read
    // column 7 for x=3 and lose the line in column 6.
    for (int y = 0; y < h; ++y)
        image[static_cast<std::size_t>(y * w + 6)] = 255; /* black */
    Ptr base = reinterpret_cast<Ptr>(image.data());
    SInt16 rb = w, t = 0, l = 0, b = h, r = w;
    // The width is halved and the height stays, so any loss comes from merging columns.
    lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, 8, w / 2, h);
    const auto *p = reinterpret_cast<UInt8 *>(base);
    for (int y = 0; y < h; ++y) {
        // Output column 3 covers source columns 6 and 7 and must keep the black one; column 4
        // covers 8 and 9 and must stay white, so the line does not spread. rb is the new row
        // length set by the call.
        EXPECT_EQ(p[y * rb + 3], 255) << y;
        EXPECT_EQ(p[y * rb + 4], 0) << y;
    }
    lg_shape_imagem_free(base);
}

TEST_F(ColourPixels, OddDepthsEqualSizesAndFailuresLeaveTheImage)
{
    make_device(131);
    std::vector<UInt8> image(64, 7);
    Ptr base = reinterpret_cast<Ptr>(image.data());
    SInt16 rb = 8, t = 0, l = 0, b = 8, r = 8;
    // An unsupported depth of 3 and, after it, a target equal to the present size both leave base
    // and bounds alone.
    lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, 3, 4, 4);
    EXPECT_EQ(base, reinterpret_cast<Ptr>(image.data()));
    EXPECT_EQ(r, 8);
    lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, 8, 8, 8);
    EXPECT_EQ(base, reinterpret_cast<Ptr>(image.data()));
    // When the new image cannot be allocated, the caller keeps the old one. The failure is
    // reported both through QDError and MemErr, and the spy must hold no image afterwards.
    image_memory_spy().fail_images = 1;
    lg_qd_err = 0;
    lg_qd_scale_image(&base, &rb, &t, &l, &b, &r, 8, 4, 4);
    EXPECT_EQ(base, reinterpret_cast<Ptr>(image.data()));
    EXPECT_EQ(QDError(), memFullErr);
    EXPECT_EQ(MemErr, memFullErr);
    EXPECT_TRUE(image_memory_spy().images.empty());
}

} // namespace
} // namespace lorvo_test

/* CopyBits on the private X server at depth 8 (PseudoColor): indexed
 * memory pixels to a window and back, exact; a one-bit source painted in
 * the port's colours as pixels of the device's table. */
#include "tests/quickdraw/copybits_test_support.h"

namespace lorvo_test {
namespace {

class CopyBits8 : public CopyBitsTest {
protected:
    CopyBits8() : CopyBitsTest("X11_DEPTH8", 8, 131, 0) {}

    /* An 8-bit world of the device's own table, random indexes, locked. */
    PixMapHandle indexed_world(GWorldPtr *w, SInt16 width, SInt16 height, unsigned seed)
    {
        const Rect r{0, 0, height, width};
        EXPECT_EQ(NewGWorld(w, 8, &r, (**(**device_).gdPMap).pmTable, nullptr, 0), noErr);
        PixMapHandle pm = GetGWorldPixMap(*w);
        EXPECT_TRUE(LockPixels(pm));
        std::mt19937 rng(seed);
        for (SInt16 y = 0; y < height; ++y)
            for (SInt16 x = 0; x < width; ++x)
                index(pm, x, y) = static_cast<UInt8>(rng());
        return pm;
    }
    static UInt8 &index(PixMapHandle pm, SInt16 x, SInt16 y)
    {
        return reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm))[y * ((**pm).rowBytes & 0x3FFF) + x];
    }
};

/* Off until the fixture's port is a real window again: this checks what
 * a window's X drawable is sent, which an offscreen mirror is not. */
TEST_F(CopyBits8, DISABLED_IndexedMemoryToWindowAndBackIsExact)
{
    GWorldPtr w = nullptr;
    PixMapHandle pm = indexed_world(&w, 40, 30, 21);
    const Rect src{0, 0, 30, 40}, dst{4, 6, 34, 46};
    x_image_calls() = XImageCalls{};
    CopyBits(reinterpret_cast<const BitMap *>(*pm), window_bits(), &src, &dst, srcCopy, nullptr);
    x_sync();
    EXPECT_EQ(x_image_calls().get_images, 0);
    EXPECT_EQ(x_image_calls().put_images + x_image_calls().shm_put_images, 1);
    const std::vector<std::uint32_t> got = shown(6, 4, 40, 30);
    ASSERT_EQ(got.size(), 1200u);
    for (SInt16 y = 0; y < 30; ++y)
        for (SInt16 x = 0; x < 40; ++x)
            ASSERT_EQ(got[static_cast<std::size_t>(y * 40 + x)], index(pm, x, y)) << x << "," << y;

    GWorldPtr back = nullptr;
    PixMapHandle bpm = indexed_world(&back, 40, 30, 22);
    x_image_calls() = XImageCalls{};
    CopyBits(window_bits(), reinterpret_cast<const BitMap *>(*bpm), &dst, &src, srcCopy, nullptr);
    EXPECT_EQ(x_image_calls().get_images, 1);
    for (SInt16 y = 0; y < 30; ++y)
        for (SInt16 x = 0; x < 40; ++x)
            ASSERT_EQ(index(bpm, x, y), index(pm, x, y)) << x << "," << y;
    DisposeGWorld(back);
    DisposeGWorld(w);
}

TEST_F(CopyBits8, OneBitSourcesTakeTheDevicesBlackAndWhite)
{
    std::vector<UInt8> rows(16, 0);
    for (int y = 0; y < 8; ++y)
        rows[static_cast<std::size_t>(y * 2 + 1)] = 0xF0; /* columns 8-11 */
    const BitMap bm{reinterpret_cast<Ptr>(rows.data()), 2, {0, 0, 8, 16}};
    paint_window(0, 0, 16, 8, 5);
    const Rect r{0, 0, 8, 16};
    CopyBits(&bm, window_bits(), &r, &r, srcCopy, nullptr);
    const UInt32 black = static_cast<UInt32>(Color2Index(&RGBBlack));
    const UInt32 white = static_cast<UInt32>(Color2Index(&RGBWhite));
    ASSERT_NE(black, white);
    const std::vector<std::uint32_t> got = shown(0, 0, 16, 8);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(got[static_cast<std::size_t>(3 * 16 + x)], x >= 8 && x < 12 ? black : white) << x;
}

} // namespace
} // namespace lorvo_test

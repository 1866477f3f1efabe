/* CopyBits on a real window of the Window Manager on the private X server
 * at depth 8 (PseudoColor, the application's own colormap): indexed memory
 * pixels to the window and back, exact, the window's X pixels being the
 * device's indexes. */
#include "tests/quickdraw/copybits_window_support.h"

namespace lorvo_test {
namespace {

class CopyBitsWindow8 : public CopyBitsWindowTest {
protected:
    CopyBitsWindow8() : CopyBitsWindowTest("X11_DEPTH8") {}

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

TEST_F(CopyBitsWindow8, IndexedMemoryToWindowAndBackIsExact)
{
    ASSERT_EQ((**(**device_).gdPMap).pixelSize, 8);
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
    /* Around the copy the window is still white. */
    for (std::uint32_t p : shown(0, 0, kWinW, 4))
        ASSERT_EQ(p, white_);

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

} // namespace
} // namespace lorvo_test

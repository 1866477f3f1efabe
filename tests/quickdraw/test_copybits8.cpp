/* CopyBits on the private X server at depth 8 (PseudoColor): a one-bit
 * source painted in the port's colours as pixels of the device's table,
 * into a port whose pixels an X pixmap mirrors. */
#include "tests/quickdraw/copybits_test_support.h"

namespace lorvo_test {
namespace {

class CopyBits8 : public CopyBitsTest {
protected:
    CopyBits8() : CopyBitsTest("X11_DEPTH8", 8, 131, 0) {}
};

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

/* Offscreen worlds of random pixels for the CopyBits suites, and their
 * pixels read straight from memory. */
#ifndef LORVO_TESTS_QUICKDRAW_RANDOM_WORLD_H
#define LORVO_TESTS_QUICKDRAW_RANDOM_WORLD_H

#include "toolbox/quickdraw/pixel_access.h"

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace lorvo_test {

/* A 32-bit world of random pixels, locked; its pixel map. */
inline PixMapHandle random_world(GWorldPtr *w, SInt16 width, SInt16 height, unsigned seed)
{
    const Rect r{0, 0, height, width};
    EXPECT_EQ(NewGWorld(w, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(*w);
    EXPECT_TRUE(LockPixels(pm));
    std::mt19937 rng(seed);
    for (SInt16 y = 0; y < height; ++y) {
        UInt8 *row = reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm)) + y * ((**pm).rowBytes & 0x3FFF);
        for (SInt16 x = 0; x < width; ++x)
            lg::put_pixel(row, x, 32, rng() & 0xFFFFFFu);
    }
    return pm;
}

/* The RGB of a pixel of a 32-bit world. */
inline UInt32 world_pixel(PixMapHandle pm, SInt16 x, SInt16 y)
{
    const UInt8 *row = reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm)) + y * ((**pm).rowBytes & 0x3FFF);
    return lg::get_pixel(row, x, 32) & 0xFFFFFFu;
}

/* "" when the pixels read from (dx, dy, w, h) of a window hold the
 * world's pixels from (sx, sy), each through f, else where they first
 * differ. */
template <typename F>
std::string shows_world(const std::vector<std::uint32_t> &got, PixMapHandle pm, SInt16 sx, SInt16 sy, SInt16 dx,
                        SInt16 dy, SInt16 w, SInt16 h, F f)
{
    if (got.size() != static_cast<std::size_t>(w * h))
        return "nothing read";
    for (SInt16 y = 0; y < h; ++y)
        for (SInt16 x = 0; x < w; ++x) {
            const UInt32 want = f(world_pixel(pm, static_cast<SInt16>(sx + x), static_cast<SInt16>(sy + y)));
            const UInt32 have = got[static_cast<std::size_t>(y * w + x)] & 0xFFFFFFu;
            if (want != have) {
                char b[96];
                std::snprintf(b, sizeof b, "at %d,%d: %06x, want %06x", dx + x, dy + y, have, want);
                return b;
            }
        }
    return "";
}

} // namespace lorvo_test

#endif

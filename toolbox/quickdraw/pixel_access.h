/* Reading and writing one pixel of a row of pixel memory at depths 1, 2, 4,
 * 8, 16 and 32, leftmost pixel in the most significant bits of a byte;
 * 16- and 32-bit pixels are host-order words. */
#ifndef LORVO_QUICKDRAW_PIXEL_ACCESS_H
#define LORVO_QUICKDRAW_PIXEL_ACCESS_H

#include <mac/MacTypes.h>

#include <cstdint>
#include <cstring>

namespace lg {

inline UInt32 get_pixel(const UInt8 *row, std::int32_t x, int depth)
{
    switch (depth) {
    case 1:
    case 2:
    case 4: {
        const std::int32_t bit = x * depth;
        const int shift = 8 - depth - static_cast<int>(bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
    case 8:
        return row[x];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

inline void put_pixel(UInt8 *row, std::int32_t x, int depth, UInt32 value)
{
    switch (depth) {
    case 1:
    case 2:
    case 4: {
        const std::int32_t bit = x * depth;
        const int shift = 8 - depth - static_cast<int>(bit & 7);
        const auto mask = static_cast<UInt8>(((1u << depth) - 1) << shift);
        row[bit >> 3] = static_cast<UInt8>((row[bit >> 3] & ~mask) | ((value << shift) & mask));
        break;
    }
    case 8:
        row[x] = static_cast<UInt8>(value);
        break;
    case 16: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(row + 2 * x, &v, 2);
        break;
    }
    default:
        std::memcpy(row + 4 * x, &value, 4);
        break;
    }
}

/* Row bytes of an image of that width and depth, rounded to 32 bits. */
inline std::int32_t row_bytes_for(std::int32_t width, int depth)
{
    return ((width * depth + 31) >> 5) * 4;
}

} // namespace lg

#endif

/* A Mac cursor against the one the X server shows (XFixes, through
 * menubar_x_side.h): the 'CURS' resource's bits, the pixels that differ,
 * and a picture of what was seen for a failure's message. */
#ifndef LORVO_TESTS_SHELL_CURSOR_SEEN_H
#define LORVO_TESTS_SHELL_CURSOR_SEEN_H

#include "tests/shell/menubar_x_side.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorvo_test {

/* A 'CURS' as the resource holds it, big-endian: 16 rows of image, 16 of
 * mask, then the hot spot's v and h. */
struct Curs {
    std::uint16_t data[16], mask[16];
    int v = 0, h = 0;
};
inline Curs curs_of(CursHandle c)
{
    const auto *b = reinterpret_cast<const UInt8 *>(*c);
    auto be16 = [b](int at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); };
    Curs out;
    for (int y = 0; y < 16; ++y) {
        out.data[y] = be16(2 * y);
        out.mask[y] = be16(32 + 2 * y);
    }
    out.v = static_cast<std::int16_t>(be16(64));
    out.h = static_cast<std::int16_t>(be16(66));
    return out;
}

/* What the server shows against a 'CURS': black where the image has a
 * bit, white where only the mask has one, and nothing elsewhere. The
 * mismatching pixels (all of them for a cursor of another size). */
inline int mismatches(const XCursorSeen &seen, const Curs &c)
{
    if (seen.width != 16 || seen.height != 16)
        return 256;
    int bad = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool black = (c.data[y] >> (15 - x)) & 1;
            const bool opaque = black || ((c.mask[y] >> (15 - x)) & 1);
            const std::uint32_t want = !opaque ? 0 : black ? 0xFF000000u : 0xFFFFFFFFu;
            bad += seen.pixels[static_cast<std::size_t>(y * 16 + x)] != want;
        }
    return bad;
}

/* The cursor seen, as rows of '#' (black), '.' (white) and ' ' (none). */
inline std::string picture(const XCursorSeen &seen)
{
    std::string out = "\n";
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const std::uint32_t p = seen.pixels[static_cast<std::size_t>(y * seen.width + x)];
            out += (p >> 24) == 0 ? ' ' : (p & 0xFFFFFF) == 0 ? '#' : '.';
        }
        out += "\n";
    }
    return out;
}
} // namespace lorvo_test

#endif

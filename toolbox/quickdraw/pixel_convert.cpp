/* Bringing a source image into the byte order of direct pixels and into the
 * destination's depth and colour table before it is copied. Each call
 * leaves the image as it is or hands back new image memory of the X back
 * end, which the caller frees. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/pixel_access.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <array>

namespace {

/* Where red, green, blue and the spare byte sit (bit shifts) in a 32-bit
 * pixel of each order. */
struct Places {
    int red, green, blue, spare;
};

// Order 2 exchanges red and blue against the default, and orders 4 and 3 are the byte reversals of
// the default and of order 2. Orders 0 and 1 have no case of their own and so read as the default
// layout, 0x00RRGGBB.
Places places_of(SInt16 order)
{
    switch (order) {
    case 2: return {0, 8, 16, 24};
    case 3: return {24, 16, 8, 0};
    case 4: return {8, 16, 24, 0};
    default: return {16, 8, 0, 24};
    }
}

// The spare byte travels with the colour, so converting back with the two layouts exchanged
// restores the pixel exactly. From order 1 to order 4, 0x00112233 becomes 0x33221100.
UInt32 reorder(UInt32 p, const Places &from, const Places &to)
{
    auto take = [p](int at) { return (p >> at) & 0xFF; };
    return take(from.red) << to.red | take(from.green) << to.green | take(from.blue) << to.blue |
           take(from.spare) << to.spare;
}

// Sets both error words, so a caller may look at either one. It does not end the conversion: the
// callers return by themselves, with the image untouched.
void out_of_memory(const char *who)
{
    MemErr = memFullErr;
    lg_qd_err = memFullErr;
    lg_warning("%s: out of memory", who);
}

} // namespace

// With newImage false the pixels are rewritten where they lie and the caller's variables stay as
// they are. With it true the result goes to new memory, and base, rowBytes and rect are replaced;
// the old memory is not freed here. The rectangle gives just the size, since reading starts at
// *base, which must therefore point to its top left pixel.
void lg_qd_convert_byte_order(Ptr *base, SInt16 *rowBytes, Rect *rect, SInt16 srcDepth, SInt16 srcOrder,
                              SInt16 dstDepth, SInt16 dstOrder, Boolean newImage)
{
    if (!base || !*base || !rowBytes || !rect)
        return;
    if (srcDepth != dstDepth || srcDepth < 24 || srcOrder == dstOrder || srcOrder > 4 || srcOrder < 0)
        return;
    const std::int32_t width = rect->right - rect->left;
    const std::int32_t height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        return;
    const Places from = places_of(srcOrder);
    const Places to = places_of(dstOrder);
    // The top two bits of a QuickDraw row bytes word are flags, not length: 0x8100 means rows of
    // 256 bytes.
    const std::int32_t src_row = *rowBytes & 0x3FFF;
    UInt8 *out = reinterpret_cast<UInt8 *>(*base);
    std::int32_t out_row = src_row;
    if (newImage) {
        out_row = width * 4;
        out = static_cast<UInt8 *>(lg_shape_imagem_alloc(static_cast<std::size_t>(out_row) * height));
        if (!out) {
            out_of_memory("lg_qd_convert_byte_order");
            return;
        }
    }
    const auto *in = reinterpret_cast<const UInt8 *>(*base);
    for (std::int32_t y = 0; y < height; ++y) {
        const UInt8 *s = in + static_cast<std::size_t>(y) * src_row;
        UInt8 *d = out + static_cast<std::size_t>(y) * out_row;
        // When converting in place, s and d are the same row. That works because a pixel is read
        // whole before it is written back to the same spot.
        for (std::int32_t x = 0; x < width; ++x)
            lg::put_pixel(d, x, 32, reorder(lg::get_pixel(s, x, 32), from, to));
    }
    if (newImage) {
        *base = reinterpret_cast<Ptr>(out);
        *rowBytes = static_cast<SInt16>(out_row);
        *rect = {0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    }
}

// A clear bit becomes table[0] and a set bit table[1]. Pixel 10 is in byte 1, shifted right by 5.
// Bytes of a destination row beyond width are not written.
void lg_qd_convert_depth_1_to_8(const UInt8 *src, SInt32 srcRowBytes, UInt8 *dst, SInt32 dstRowBytes,
                                SInt32 width, SInt32 height, const UInt8 table[2])
{
    for (SInt32 y = 0; y < height; ++y) {
        const UInt8 *s = src + static_cast<std::size_t>(y) * srcRowBytes;
        UInt8 *d = dst + static_cast<std::size_t>(y) * dstRowBytes;
        for (SInt32 x = 0; x < width; ++x)
            d[x] = table[(s[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

namespace {

// ctSize is the number of entries less one, so 0 still means a table with one colour.
bool starts_with_white(CTabHandle t)
{
    return t && *t && (**t).ctSize >= 0 && (**t).ctTable[0].rgb.red == 0xFFFF &&
           (**t).ctTable[0].rgb.green == 0xFFFF && (**t).ctTable[0].rgb.blue == 0xFFFF;
}

// The test for a negative ctSize has to come first, because the cast below would turn it into a
// huge limit. A value past the end takes entry 0: with ctSize 3, value 9 gives the first colour.
RGBColor table_colour(CTabHandle t, UInt32 value)
{
    if (!t || !*t || (**t).ctSize < 0)
        return RGBBlack;
    const ColorTable &c = **t;
    return c.ctTable[value <= static_cast<UInt32>(c.ctSize) ? value : 0].rgb;
}

} // namespace

// False means that memory ran out; true also covers an image left as it was, which the caller can
// tell by an unchanged *base. dstCtab is compared and handed back but not searched: the new pixels
// come from lg_qd_color2index, which is given the colour alone.
Boolean lg_qd_convert_depth(Ptr *base, SInt16 *rowBytes, Rect *rect, SInt16 *depth, CTabHandle *ctab,
                            SInt16 srcOrder, const Rect *, SInt16 dstDepth, CTabHandle dstCtab)
{
    if (!base || !*base || !rowBytes || !rect || !depth || !ctab)
        return true;
    const SInt16 src_depth = *depth;
    CTabHandle src_ctab = *ctab;
    // Direct pixels have no table to compare, so equal depth is enough for them. Indexed ones also
    // need equal seeds, the mark of equal tables.
    if (src_depth == dstDepth &&
        (src_depth > 15 || (src_ctab && dstCtab && *src_ctab && *dstCtab && (**src_ctab).ctSeed == (**dstCtab).ctSeed)))
        return true;
    // Such an image stays at depth 1 whatever dstDepth asks, so the caller must go by *depth
    // afterwards.
    if (src_depth == 1 && starts_with_white(dstCtab) &&
        (starts_with_white(src_ctab) || (src_ctab && *src_ctab && (**src_ctab).ctSize == 0)))
        return true;
    // get_pixel and put_pixel take any depth they do not know for 32 bits, so others, such as 24,
    // must be turned away here.
    const bool known_src = src_depth == 1 || src_depth == 2 || src_depth == 4 || src_depth == 8 ||
                           src_depth == 16 || src_depth == 32;
    const bool known_dst = dstDepth == 1 || dstDepth == 2 || dstDepth == 4 || dstDepth == 8 || dstDepth == 16 ||
                           dstDepth == 32;
    const std::int32_t width = rect->right - rect->left;
    const std::int32_t height = rect->bottom - rect->top;
    if (!known_src || !known_dst || width <= 0 || height <= 0)
        return true;

    // Ten pixels at depth 4 are 40 bits, which round up to two 32-bit units, a row of 8 bytes.
    const std::int32_t out_row = lg::row_bytes_for(width, dstDepth);
    auto *out = static_cast<UInt8 *>(lg_shape_imagem_alloc(static_cast<std::size_t>(out_row) * height));
    if (!out) {
        out_of_memory("lg_qd_convert_depth");
        return false;
    }
    const std::int32_t src_row = *rowBytes & 0x3FFF;
    const auto *in = reinterpret_cast<const UInt8 *>(*base);

    // Two lookups serve the whole image here. One-bit images that fail the test get the same
    // pixels from the general loop below.
    if (src_depth == 1 && src_row >= 4 && (dstDepth == 8 || dstDepth == 32)) {
        std::array<UInt32, 2> two{};
        for (UInt32 v = 0; v < 2; ++v) {
            const RGBColor c = table_colour(src_ctab, v);
            two[v] = static_cast<UInt32>(lg_qd_color2index(&c));
        }
        if (dstDepth == 8) {
            const UInt8 table[2] = {static_cast<UInt8>(two[0]), static_cast<UInt8>(two[1])};
            lg_qd_convert_depth_1_to_8(in, src_row, out, out_row, width, height, table);
        } else {
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x)
                    lg::put_pixel(out + static_cast<std::size_t>(y) * out_row, x, 32,
                                  two[lg::get_pixel(in + static_cast<std::size_t>(y) * src_row, x, 1)]);
        }
    } else {
        // One slot for each value a pixel of up to 8 bits can have, so a colour is looked up once
        // and not for each pixel. All ones marks an empty slot; a lookup that really gives that
        // value is merely repeated.
        std::array<UInt32, 256> cache;
        cache.fill(0xFFFFFFFFu);
        for (std::int32_t y = 0; y < height; ++y) {
            const UInt8 *s = in + static_cast<std::size_t>(y) * src_row;
            UInt8 *d = out + static_cast<std::size_t>(y) * out_row;
            for (std::int32_t x = 0; x < width; ++x) {
                const UInt32 p = lg::get_pixel(s, x, src_depth);
                UInt32 v;
                // This test must stay ahead of the cache, since a 16- or 32-bit pixel would index
                // far beyond its 256 slots.
                if (src_depth > 8) {
                    const RGBColor c = lg_qd_direct_rgb(p, src_depth, srcOrder);
                    v = static_cast<UInt32>(lg_qd_color2index(&c));
                } else if (cache[p] != 0xFFFFFFFFu) {
                    v = cache[p];
                } else {
                    const RGBColor c = table_colour(src_ctab, p);
                    v = cache[p] = static_cast<UInt32>(lg_qd_color2index(&c));
                }
                lg::put_pixel(d, x, dstDepth, v);
            }
        }
    }
    *base = reinterpret_cast<Ptr>(out);
    *rowBytes = static_cast<SInt16>(out_row);
    *rect = {0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    *depth = dstDepth;
    *ctab = dstCtab;
    return true;
}

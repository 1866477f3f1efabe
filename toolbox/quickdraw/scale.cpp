/* Image scaling by nearest neighbour, one scaler per depth, into new image
 * memory of the X back end. An 8-bit image shrunk on a 256-colour device
 * keeps the darkest source pixel of each destination pixel instead, so that
 * thin dark lines survive a reduction. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/pixel_access.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <cstring>
#include <vector>

namespace {

/* A column table of n entries over a range of m: entry x is the integer
 * part of (x + 0.5) / n * m. Kept between calls, rebuilt when (n, m)
 * changes. */
struct ColumnTable {
    std::int32_t n = -1;
    std::int32_t m = -1;
    std::vector<std::int32_t> at;

    const std::vector<std::int32_t> &get(std::int32_t entries, std::int32_t range)
    {
        if (entries != n || range != m) {
            n = entries;
            m = range;
            at.resize(static_cast<std::size_t>(entries));
            for (std::int32_t x = 0; x < entries; ++x)
                at[static_cast<std::size_t>(x)] = static_cast<std::int32_t>((x + 0.5) / entries * range);
        }
        return at;
    }
};

ColumnTable nearest_columns;
ColumnTable shrink_columns;

std::int32_t nearest_row(std::int32_t y, std::int32_t newHeight, std::int32_t oldHeight)
{
    return static_cast<std::int32_t>((y + 0.5) / newHeight * oldHeight);
}

/* The image a scaler reads: rows of row bytes from base, pixels counted
 * from the left one. */
struct Image {
    const UInt8 *base;
    std::int32_t rowBytes;
    std::int32_t left;
    std::int32_t width;
    std::int32_t height;
};

struct Target {
    UInt8 *base;
    std::int32_t rowBytes;
    std::int32_t width;
    std::int32_t height;
};

template <int Depth>
void fastzoom(const Image &src, const Target &dst)
{
    const std::vector<std::int32_t> &cols = nearest_columns.get(dst.width, src.width);
    for (std::int32_t y = 0; y < dst.height; ++y) {
        const UInt8 *s = src.base + static_cast<std::size_t>(nearest_row(y, dst.height, src.height)) * src.rowBytes;
        UInt8 *d = dst.base + static_cast<std::size_t>(y) * dst.rowBytes;
        for (std::int32_t x = 0; x < dst.width; ++x)
            lg::put_pixel(d, x, Depth, lg::get_pixel(s, src.left + cols[static_cast<std::size_t>(x)], Depth));
    }
}

/* The colour key of an 8-bit pixel: smaller is darker. */
UInt32 colour_key(const ColorTable &t, UInt32 p)
{
    if (p > static_cast<UInt32>(t.ctSize))
        return 0xFFFFFFFFu;
    const RGBColor &c = t.ctTable[p].rgb;
    return (static_cast<UInt32>(c.red & 0xFF00) << 8) | (c.green & 0xFF00u) | ((c.blue & 0xFF00u) >> 8);
}

/* 8 bits on a 256-colour device, shrinking in at least one direction: every
 * source pixel of a shrinking direction is visited and the darker one
 * stays. */
void darkest_zoom8(const Image &src, const Target &dst, const ColorTable &t)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> rows; /* source row, destination row */
    if (src.height > dst.height) {
        for (std::int32_t y = 0; y < src.height; ++y)
            rows.emplace_back(y, nearest_row(y, src.height, dst.height));
    } else {
        for (std::int32_t y = 0; y < dst.height; ++y)
            rows.emplace_back(nearest_row(y, dst.height, src.height), y);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> cols;
    if (src.width > dst.width) {
        const std::vector<std::int32_t> &to = shrink_columns.get(src.width, dst.width);
        for (std::int32_t x = 0; x < src.width; ++x)
            cols.emplace_back(x, to[static_cast<std::size_t>(x)]);
    } else {
        const std::vector<std::int32_t> &from = nearest_columns.get(dst.width, src.width);
        for (std::int32_t x = 0; x < dst.width; ++x)
            cols.emplace_back(from[static_cast<std::size_t>(x)], x);
    }
    for (const auto &[sy, dy] : rows) {
        const UInt8 *s = src.base + static_cast<std::size_t>(sy) * src.rowBytes + src.left;
        UInt8 *d = dst.base + static_cast<std::size_t>(dy) * dst.rowBytes;
        for (const auto &[sx, dx] : cols) {
            if (colour_key(t, s[sx]) < colour_key(t, d[dx]))
                d[dx] = s[sx];
        }
    }
}

} // namespace

void lg_qd_scale_image(Ptr *base, SInt16 *rowBytes, SInt16 *top, SInt16 *left, SInt16 *bottom, SInt16 *right,
                       SInt16 depth, SInt16 newWidth, SInt16 newHeight)
{
    if (!base || !*base || !rowBytes || !top || !left || !bottom || !right)
        return;
    const std::int32_t width = *right - *left;
    const std::int32_t height = *bottom - *top;
    if (width == newWidth && height == newHeight)
        return;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 32)
        return;
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0)
        return;
    const std::int32_t out_row = lg::row_bytes_for(newWidth, depth);
    const std::size_t bytes = static_cast<std::size_t>(out_row) * static_cast<std::size_t>(newHeight);
    auto *out = static_cast<UInt8 *>(lg_shape_imagem_alloc(bytes));
    if (!out) {
        MemErr = memFullErr;
        lg_qd_err = memFullErr;
        lg_warning("lg_qd_scale_image: out of memory");
        return;
    }
    CTabHandle table = lg_qd_device_ctab(TheGDevice);
    const bool white_first = !table || !*table || ((**table).ctSize >= 0 && (**table).ctTable[0].rgb.red == 0xFFFF &&
                                                   (**table).ctTable[0].rgb.green == 0xFFFF &&
                                                   (**table).ctTable[0].rgb.blue == 0xFFFF);
    if (depth < 8)
        std::memset(out, 0, bytes);
    else if (depth == 8)
        std::memset(out, white_first ? 0 : 0xFF, bytes);

    const Image src{reinterpret_cast<const UInt8 *>(*base), *rowBytes & 0x3FFF, *left - *left, width, height};
    const Target dst{out, out_row, newWidth, newHeight};
    switch (depth) {
    case 1: fastzoom<1>(src, dst); break;
    case 2: fastzoom<2>(src, dst); break;
    case 4: fastzoom<4>(src, dst); break;
    case 8:
        if (table && *table && (**table).ctSize == 255 && (width > newWidth || height > newHeight))
            darkest_zoom8(src, dst, **table);
        else
            fastzoom<8>(src, dst);
        break;
    case 16: fastzoom<16>(src, dst); break;
    default: fastzoom<32>(src, dst); break;
    }
    *base = reinterpret_cast<Ptr>(out);
    *rowBytes = static_cast<SInt16>(out_row);
    *top = 0;
    *left = 0;
    *bottom = newHeight;
    *right = newWidth;
}

#include "toolbox/quickdraw/blit.h"

#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/pixel_access.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

UInt32 depth_mask(int depth)
{
    return depth >= 32 ? 0xFFFFFFFFu : depth == 24 ? 0xFFFFFFu : (1u << depth) - 1;
}

bool direct(int depth)
{
    return depth == 16 || depth == 24 || depth == 32;
}

bool same_rgb(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

/* An indexed image whose table starts with white (or has none) keeps
 * white in the 0 bits, so "or" paints; elsewhere white is all ones and
 * "and" does. */
bool white_is_zero(const lg_qd_pixels &img)
{
    if (direct(img.depth))
        return false;
    if (img.ctab == nullptr || *img.ctab == nullptr || (**img.ctab).ctSize < 0)
        return true;
    return same_rgb((**img.ctab).ctTable[0].rgb, RGBWhite);
}

bool intersect(const Rect &a, const Rect &b, Rect *out)
{
    out->top = std::max(a.top, b.top);
    out->left = std::max(a.left, b.left);
    out->bottom = std::min(a.bottom, b.bottom);
    out->right = std::min(a.right, b.right);
    return out->top < out->bottom && out->left < out->right;
}

UInt8 *row_of(const lg_qd_pixels &img, SInt32 y)
{
    return img.base + static_cast<std::ptrdiff_t>(y - img.bounds.top) * img.rowBytes;
}

UInt16 clamp16(SInt32 v)
{
    return static_cast<UInt16>(std::clamp<SInt32>(v, 0, 65535));
}

/* The boolean operations on pixel bits. */
enum class Op { Copy, Or, And, Bic, OrNot, Xor };

UInt32 apply(Op op, UInt32 s, UInt32 d)
{
    switch (op) {
    case Op::Copy: return s;
    case Op::Or: return d | s;
    case Op::And: return d & s;
    case Op::Bic: return d & ~s;
    case Op::OrNot: return d | ~s;
    case Op::Xor: return d ^ s;
    }
    return s;
}

/* One row span of pixel values, source and destination of one depth. */
void bits_row(Op op, const UInt8 *srow, SInt32 sx, UInt8 *drow, SInt32 dx, SInt32 w, int depth)
{
    if (depth >= 8) {
        const std::size_t bpp = static_cast<std::size_t>(depth / 8);
        const UInt8 *s = srow + sx * bpp;
        UInt8 *d = drow + dx * bpp;
        const std::size_t n = static_cast<std::size_t>(w) * bpp;
        if (op == Op::Copy) {
            std::memmove(d, s, n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            d[i] = static_cast<UInt8>(apply(op, s[i], d[i]));
        return;
    }
    const UInt32 mask = depth_mask(depth);
    for (SInt32 i = 0; i < w; ++i) {
        const UInt32 s = lg::get_pixel(srow, sx + i, depth);
        const UInt32 d = lg::get_pixel(drow, dx + i, depth);
        lg::put_pixel(drow, dx + i, depth, apply(op, s, d) & mask);
    }
}

UInt16 blend(UInt16 s, UInt16 d, UInt16 o)
{
    const double w = o / 65535.0;
    return clamp16(static_cast<SInt32>(s * w + d * (1.0 - w) + 0.5));
}

UInt16 add_pin(UInt16 s, UInt16 d, UInt16 o)
{
    const SInt32 v = s + d;
    return v < o ? static_cast<UInt16>(v) : o;
}

UInt16 sub_pin(UInt16 s, UInt16 d, UInt16 o)
{
    const SInt32 v = static_cast<SInt32>(d) - s;
    return v > o ? static_cast<UInt16>(v) : o;
}

template <typename F>
RGBColor per_component(const RGBColor &s, const RGBColor &d, F f)
{
    return {f(s.red, d.red), f(s.green, d.green), f(s.blue, d.blue)};
}

RGBColor colourised(const RGBColor &s, const lg_qd_blit_colours &c)
{
    auto mix = [](UInt16 v, UInt16 fg, UInt16 bg) {
        return static_cast<UInt16>((static_cast<UInt32>(v) * bg + static_cast<UInt32>(65535 - v) * fg) / 65535);
    };
    return {mix(s.red, c.fore.red, c.back.red), mix(s.green, c.fore.green, c.back.green),
            mix(s.blue, c.fore.blue, c.back.blue)};
}

/* The plain boolean operation of modes 0-3 (pattern and not forms
 * reduced to them) on that destination. */
Op plain_op(int base, const lg_qd_pixels &dst)
{
    const bool wz = white_is_zero(dst);
    switch (base & 3) {
    case 1: return wz ? Op::Or : Op::And;
    case 2: return Op::Xor;
    case 3: return wz ? Op::Bic : Op::OrNot;
    default: return Op::Copy;
    }
}

/* The mode a 1-bit destination uses for the arithmetic modes: transparent
 * paints like srcOr, the others copy. */
int one_bit_mode(int mode)
{
    return mode == 36 ? 1 : 0;
}

struct PixelJob {
    const lg_qd_pixels &src;
    const lg_qd_pixels &dst;
    int mode;
    const lg_qd_blit_colours &c;
};

UInt32 combine(const PixelJob &j, UInt32 sv, UInt32 dv)
{
    const lg_qd_pixels &dst = j.dst;
    int mode = j.mode;
    if (dst.depth == 1 && mode >= 32 && mode <= 39)
        mode = one_bit_mode(mode);
    RGBColor s = lg_qd_pixel_rgb(j.src, sv);
    const RGBColor d = lg_qd_pixel_rgb(dst, dv);
    if (mode >= 32 && mode <= 39) {
        const RGBColor &o = j.c.op;
        RGBColor r = d;
        switch (mode) {
        case 32: r = {blend(s.red, d.red, o.red), blend(s.green, d.green, o.green), blend(s.blue, d.blue, o.blue)}; break;
        case 33: r = {add_pin(s.red, d.red, o.red), add_pin(s.green, d.green, o.green), add_pin(s.blue, d.blue, o.blue)}; break;
        case 34: r = per_component(s, d, [](UInt16 a, UInt16 b) { return static_cast<UInt16>(a + b); }); break;
        case 35: r = {sub_pin(s.red, d.red, o.red), sub_pin(s.green, d.green, o.green), sub_pin(s.blue, d.blue, o.blue)}; break;
        case 36: r = same_rgb(s, j.c.back) ? d : s; break;
        case 37: r = per_component(s, d, [](UInt16 a, UInt16 b) { return std::max(a, b); }); break;
        case 38: r = per_component(s, d, [](UInt16 a, UInt16 b) { return static_cast<UInt16>(b - a); }); break;
        case 39: r = per_component(s, d, [](UInt16 a, UInt16 b) { return std::min(a, b); }); break;
        default: break;
        }
        return lg_qd_rgb_pixel(dst, r);
    }
    if (mode == 50) {
        /* Background and highlight colours change places under the source's
         * foreground pixels. */
        if (same_rgb(s, RGBWhite) && !j.c.colourise)
            return dv;
        if (same_rgb(d, j.c.back))
            return lg_qd_rgb_pixel(dst, j.c.hilite);
        if (same_rgb(d, j.c.hilite))
            return lg_qd_rgb_pixel(dst, j.c.back);
        return dv;
    }
    const int base = mode & 7;
    if (base >= 4)
        s = {static_cast<UInt16>(~s.red), static_cast<UInt16>(~s.green), static_cast<UInt16>(~s.blue)};
    if (j.c.colourise)
        s = colourised(s, j.c);
    const UInt32 sp = lg_qd_rgb_pixel(dst, s);
    return apply(plain_op(base, dst), sp, dv) & depth_mask(dst.depth);
}

void pixel_rect(const PixelJob &j, const Rect &dr, SInt32 sdx, SInt32 sdy)
{
    for (SInt32 y = dr.top; y < dr.bottom; ++y) {
        const UInt8 *srow = row_of(j.src, y + sdy);
        UInt8 *drow = row_of(j.dst, y);
        for (SInt32 x = dr.left; x < dr.right; ++x) {
            const SInt32 sx = x + sdx - j.src.bounds.left;
            const SInt32 dx = x - j.dst.bounds.left;
            const UInt32 sv = lg::get_pixel(srow, sx, j.src.depth);
            const UInt32 dv = lg::get_pixel(drow, dx, j.dst.depth);
            lg::put_pixel(drow, dx, j.dst.depth, combine(j, sv, dv));
        }
    }
}

} // namespace

RGBColor lg_qd_pixel_rgb(const lg_qd_pixels &img, UInt32 value)
{
    if (direct(img.depth))
        return lg_qd_direct_rgb(value, img.depth == 16 ? 16 : 32, img.order);
    if (img.ctab == nullptr || *img.ctab == nullptr) {
        /* No table: 1-bit pixels are white 0 and black 1. */
        return value == 0 ? RGBWhite : RGBBlack;
    }
    const ColorTable &t = **img.ctab;
    if (static_cast<SInt32>(value) > t.ctSize)
        return RGBBlack;
    return t.ctTable[value].rgb;
}

UInt32 lg_qd_rgb_pixel(const lg_qd_pixels &img, const RGBColor &rgb)
{
    if (direct(img.depth))
        return lg_qd_direct_pixel(rgb, img.depth == 16 ? 16 : 32, img.order);
    if (img.ctab == nullptr || *img.ctab == nullptr) {
        const UInt32 sum = static_cast<UInt32>(rgb.red) + rgb.green + rgb.blue;
        return sum >= 3u * 32768u ? 0 : 1;
    }
    const ColorTable &t = **img.ctab;
    const SInt32 limit = std::min<SInt32>(t.ctSize, static_cast<SInt32>(depth_mask(img.depth)));
    UInt32 best = 0;
    UInt32 best_d = 0xFFFFFFFFu;
    for (SInt32 i = 0; i <= limit; ++i) {
        const RGBColor &e = t.ctTable[i].rgb;
        const UInt32 d = static_cast<UInt32>(std::max({std::abs(e.red - rgb.red), std::abs(e.green - rgb.green),
                                                       std::abs(e.blue - rgb.blue)}));
        if (d <= best_d) {
            best_d = d;
            best = static_cast<UInt32>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

namespace {

/* A column of one pixel of type T, one row every rowBytes bytes. */
template <typename T>
inline void fill_column(UInt8 *p, std::ptrdiff_t rowBytes, SInt32 rows, T value)
{
    /* A column, as a frame's sides are: four rows a turn. */
    SInt32 y = 0;
    for (; y + 4 <= rows; y += 4, p += 4 * rowBytes) {
        *reinterpret_cast<T *>(p) = value;
        *reinterpret_cast<T *>(p + rowBytes) = value;
        *reinterpret_cast<T *>(p + 2 * rowBytes) = value;
        *reinterpret_cast<T *>(p + 3 * rowBytes) = value;
    }
    for (; y < rows; ++y, p += rowBytes)
        *reinterpret_cast<T *>(p) = value;
}

/* One row of bytes from a word of the pixel repeated (bytes a multiple of
 * the pixel's size): stores of 16 bytes, two a turn, and the last ones
 * ending where the row ends, over what the ones before wrote. The pixel
 * repeats at every multiple of its size, so a store that starts at one
 * writes the same pixels again; a row is so a few stores without a tail
 * of words and bytes. */
inline void fill_span(UInt8 *p, std::size_t bytes, std::uint64_t word)
{
    const std::uint64_t two[2] = {word, word};
    UInt8 *const end = p + bytes;
    if (bytes >= 32) {
        for (; p + 32 < end; p += 32) {
            std::memcpy(p, two, 16);
            std::memcpy(p + 16, two, 16);
        }
        std::memcpy(end - 32, two, 16);
        std::memcpy(end - 16, two, 16);
    } else if (bytes >= 16) {
        std::memcpy(p, two, 16);
        std::memcpy(end - 16, two, 16);
    } else if (bytes >= 8) {
        std::memcpy(p, &word, 8);
        std::memcpy(end - 8, &word, 8);
    } else if (bytes >= 4) {
        std::memcpy(p, &word, 4);
        std::memcpy(end - 4, &word, 4);
    } else if (bytes > 0) {
        std::memcpy(p, &word, bytes);
    }
}

/* Rows of whole pixels of type T from the first pixel p on, n pixels wide,
 * one row every rowBytes bytes. A shape's boxes are mostly thin (frames,
 * the rows of an oval), so a row of one pixel is one store. A value whose
 * bytes are all alike (black and white at most depths) is a memset; any
 * other fills the first row from a word of the pixel repeated, and the
 * rows below are copies of it. */
template <typename T>
void fill_rows(UInt8 *p, SInt32 rowBytes, SInt32 rows, SInt32 n, T value)
{
    if (n == 1) {
        fill_column<T>(p, rowBytes, rows, value);
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    const auto low = static_cast<UInt8>(value);
    bool alike = true;
    for (std::size_t k = 1; k < sizeof(T); ++k)
        alike = alike && static_cast<UInt8>(value >> (8 * k)) == low;
    if (alike) {
        for (SInt32 y = 0; y < rows; ++y, p += rowBytes)
            std::memset(p, low, bytes);
        return;
    }
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < sizeof word / sizeof(T); ++k)
        word |= static_cast<std::uint64_t>(value) << (8 * sizeof(T) * k);
    if (rows <= 0)
        return;
    fill_span(p, bytes, word);
    /* The rows below are copies of the first. */
    for (SInt32 y = 1; y < rows; ++y)
        std::memcpy(p + static_cast<std::ptrdiff_t>(y) * rowBytes, p, bytes);
}

} // namespace

namespace {

/* The fill of one rectangle, inlined into the fill of many. */
inline void fill_rect(const lg_qd_pixels &dst, const Rect &rect, UInt32 value)
{
    Rect r;
    if (!intersect(rect, dst.bounds, &r))
        return;
    const SInt32 x0 = r.left - dst.bounds.left, n = r.right - r.left, rows = r.bottom - r.top;
    UInt8 *first = row_of(dst, r.top);
    /* Whole pixels of a byte or more are filled as runs, every row at once
     * when each of them starts aligned for its pixels. */
    if (dst.depth == 8) {
        for (SInt32 y = 0; y < rows; ++y)
            std::memset(first + static_cast<std::ptrdiff_t>(y) * dst.rowBytes + x0, static_cast<int>(value & 0xFF),
                        static_cast<std::size_t>(n));
        return;
    }
    const auto aligned = [&](std::size_t size) {
        return reinterpret_cast<std::uintptr_t>(first + size * static_cast<std::size_t>(x0)) % size == 0 &&
               dst.rowBytes % static_cast<SInt32>(size) == 0;
    };
    if (dst.depth == 32 && aligned(sizeof(UInt32))) {
        fill_rows<UInt32>(first + 4 * x0, dst.rowBytes, rows, n, value);
        return;
    }
    if (dst.depth == 16 && aligned(sizeof(UInt16))) {
        fill_rows<UInt16>(first + 2 * x0, dst.rowBytes, rows, n, static_cast<UInt16>(value));
        return;
    }
    for (SInt32 y = r.top; y < r.bottom; ++y) {
        UInt8 *row = row_of(dst, y);
        if (dst.depth == 32 && reinterpret_cast<std::uintptr_t>(row + 4 * x0) % alignof(UInt32) == 0) {
            std::fill_n(reinterpret_cast<UInt32 *>(row + 4 * x0), n, value);
            continue;
        }
        if (dst.depth == 16 && reinterpret_cast<std::uintptr_t>(row + 2 * x0) % alignof(UInt16) == 0) {
            std::fill_n(reinterpret_cast<UInt16 *>(row + 2 * x0), n, static_cast<UInt16>(value));
            continue;
        }
        for (SInt32 x = 0; x < n; ++x)
            lg::put_pixel(row, x0 + x, dst.depth, value);
    }
}

} // namespace

void lg_qd_mem_fill(const lg_qd_pixels &dst, const Rect &rect, UInt32 value)
{
    fill_rect(dst, rect, value);
}

void lg_qd_mem_fill_boxes(const lg_qd_pixels &dst, const lg_shape_box *boxes, SInt32 count, SInt32 x0, SInt32 y0,
                          UInt32 value)
{
    if (dst.depth == 32 && dst.rowBytes % static_cast<SInt32>(sizeof(UInt32)) == 0 &&
        reinterpret_cast<std::uintptr_t>(dst.base) % alignof(UInt32) == 0) {
        /* Every pixel of these is aligned: each box, cut to the pixels, is
         * straight runs of words, without the checks a single rectangle
         * of any depth goes through. */
        /* Held apart from dst: the stores below could otherwise be taken
         * to change it. */
        UInt8 *const base = dst.base;
        const std::ptrdiff_t rowBytes = dst.rowBytes;
        const SInt32 top = dst.bounds.top, left = dst.bounds.left;
        const SInt32 bottom = dst.bounds.bottom, right = dst.bounds.right;
        const std::uint64_t pair = (static_cast<std::uint64_t>(value) << 32) | value;
        for (SInt32 i = 0; i < count; ++i) {
            const lg_shape_box &b = boxes[i];
            const SInt32 y1 = std::max<SInt32>(static_cast<SInt16>(b.y1 - y0), top);
            const SInt32 x1 = std::max<SInt32>(static_cast<SInt16>(b.x1 - x0), left);
            const SInt32 y2 = std::min<SInt32>(static_cast<SInt16>(b.y2 - y0), bottom);
            const SInt32 x2 = std::min<SInt32>(static_cast<SInt16>(b.x2 - x0), right);
            if (y1 >= y2 || x1 >= x2)
                continue;
            UInt8 *p = base + (y1 - top) * rowBytes + static_cast<std::ptrdiff_t>(x1 - left) * 4;
            /* A frame's sides and its top and bottom, the boxes nearly all
             * shapes drawn here are, are written in place: a call for each
             * would cost more than the few stores they are. */
            if (x2 - x1 == 1) {
                fill_column<UInt32>(p, rowBytes, y2 - y1, value);
            } else if (y2 - y1 == 1) {
                fill_span(p, static_cast<std::size_t>(x2 - x1) * 4, pair);
            } else {
                fill_rows<UInt32>(p, static_cast<SInt32>(rowBytes), y2 - y1, x2 - x1, value);
            }
        }
        return;
    }
    for (SInt32 i = 0; i < count; ++i) {
        const lg_shape_box &b = boxes[i];
        fill_rect(dst,
                  Rect{static_cast<SInt16>(b.y1 - y0), static_cast<SInt16>(b.x1 - x0), static_cast<SInt16>(b.y2 - y0),
                       static_cast<SInt16>(b.x2 - x0)},
                  value);
    }
}

bool lg_qd_mem_fill_frame(const lg_qd_pixels &dst, const Rect &rect, SInt32 pw, SInt32 ph, UInt32 value)
{
    const SInt32 w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dst.depth != 32 || dst.rowBytes % static_cast<SInt32>(sizeof(UInt32)) != 0 ||
        reinterpret_cast<std::uintptr_t>(dst.base) % alignof(UInt32) != 0 || pw < 1 || ph < 1 || 2 * pw >= w ||
        2 * ph >= h || rect.left < dst.bounds.left || rect.top < dst.bounds.top || rect.right > dst.bounds.right ||
        rect.bottom > dst.bounds.bottom)
        return false;
    UInt8 *const base = dst.base;
    const std::ptrdiff_t rowBytes = dst.rowBytes;
    const std::uint64_t pair = (static_cast<std::uint64_t>(value) << 32) | value;
    UInt8 *p = base + (rect.top - dst.bounds.top) * rowBytes + static_cast<std::ptrdiff_t>(rect.left - dst.bounds.left) * 4;
    const std::size_t across = static_cast<std::size_t>(w) * 4;
    for (SInt32 y = 0; y < ph; ++y, p += rowBytes)
        fill_span(p, across, pair);
    /* The sides, row by row: a pen one pixel wide, as nearly every frame's
     * is, is a store at each end, two rows a turn. */
    const std::size_t side = static_cast<std::size_t>(pw) * 4;
    const std::size_t right = across - side;
    if (pw == 1) {
        SInt32 y = 2 * ph;
        for (; y + 2 <= h; y += 2, p += 2 * rowBytes) {
            *reinterpret_cast<UInt32 *>(p) = value;
            *reinterpret_cast<UInt32 *>(p + right) = value;
            *reinterpret_cast<UInt32 *>(p + rowBytes) = value;
            *reinterpret_cast<UInt32 *>(p + rowBytes + right) = value;
        }
        if (y < h) {
            *reinterpret_cast<UInt32 *>(p) = value;
            *reinterpret_cast<UInt32 *>(p + right) = value;
            p += rowBytes;
        }
    } else {
        for (SInt32 y = 2 * ph; y < h; ++y, p += rowBytes) {
            fill_span(p, side, pair);
            fill_span(p + right, side, pair);
        }
    }
    for (SInt32 y = 0; y < ph; ++y, p += rowBytes)
        fill_span(p, across, pair);
    return true;
}

bool lg_qd_mem_blit(const lg_qd_pixels &src, const Rect &srcRect, const lg_qd_pixels &dst, const Rect &dstRect,
                    SInt16 mode, const Rect *clips, std::size_t clipCount, const lg_qd_blit_colours &colours)
{
    lg_qd_err = 0;
    /* Not into pixels the server may still read from a put sent in place. */
    lg_darudivo_shm_await_read(dst.base);
    mode &= 0x7F;
    /* The destination area that has source pixels and lies in both images. */
    const SInt32 sdx = srcRect.left - dstRect.left;
    const SInt32 sdy = srcRect.top - dstRect.top;
    Rect area;
    const Rect src_in_dst = {static_cast<SInt16>(src.bounds.top - sdy), static_cast<SInt16>(src.bounds.left - sdx),
                             static_cast<SInt16>(src.bounds.bottom - sdy), static_cast<SInt16>(src.bounds.right - sdx)};
    const Rect src_rect_in_dst = {static_cast<SInt16>(srcRect.top - sdy), static_cast<SInt16>(srcRect.left - sdx),
                                  static_cast<SInt16>(srcRect.bottom - sdy), static_cast<SInt16>(srcRect.right - sdx)};
    if (!intersect(dstRect, dst.bounds, &area) || !intersect(area, src_in_dst, &area) ||
        !intersect(area, src_rect_in_dst, &area))
        return true;

    /* A source that shares memory with the destination is read from a copy
     * of its rows, so that what is written never feeds what is read. */
    lg_qd_pixels from = src;
    std::vector<UInt8> copy;
    const std::size_t src_bytes = static_cast<std::size_t>(src.bounds.bottom - src.bounds.top) * src.rowBytes;
    const std::size_t dst_bytes = static_cast<std::size_t>(dst.bounds.bottom - dst.bounds.top) * dst.rowBytes;
    if (src.base < dst.base + dst_bytes && dst.base < src.base + src_bytes) {
        try {
            copy.assign(src.base, src.base + src_bytes);
        } catch (const std::bad_alloc &) {
            lg_qd_err = memFullErr;
            return false;
        }
        from.base = copy.data();
    }

    const int base_mode = mode & 7;
    const bool boolean_mode = (mode < 16 && (base_mode <= 3)) || mode == 64;
    const bool bits_path = boolean_mode && !colours.colourise && from.depth == dst.depth;
    const Op op = plain_op(mode == 64 ? 0 : base_mode, dst);
    const PixelJob job{from, dst, mode == 64 ? 0 : mode, colours};

    const Rect whole = area;
    const std::size_t n = clips == nullptr ? 1 : clipCount;
    for (std::size_t k = 0; k < n; ++k) {
        Rect r;
        if (clips == nullptr)
            r = whole;
        else if (!intersect(whole, clips[k], &r))
            continue;
        if (bits_path) {
            for (SInt32 y = r.top; y < r.bottom; ++y)
                bits_row(op, row_of(from, y + sdy), r.left + sdx - from.bounds.left, row_of(dst, y),
                         r.left - dst.bounds.left, r.right - r.left, dst.depth);
        } else {
            pixel_rect(job, r, sdx, sdy);
        }
    }
    return true;
}

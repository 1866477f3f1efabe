/* The software rasteriser of shapes: a shape's area under the ink, filled
 * with an 8 x 8 one-bit pattern, straight into the port's pixel memory or
 * into the read-back pixels of a window that X cannot draw in that mode.
 * Memory that X mirrors is written back before it is written, so that the
 * mirror can never later overwrite what is drawn here. */
#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include "toolbox/core/lowmem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const std::array<UInt8, 8> kBlack = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/* Every row of the pattern is b: its eight bytes read as one word. */
bool all(const UInt8 *pat, UInt8 b)
{
    std::uint64_t rows = 0;
    std::memcpy(&rows, pat, sizeof rows);
    return rows == 0x0101010101010101ull * b;
}

UInt32 depth_mask(int depth)
{
    return depth >= 24 ? 0xFFFFFFu : (1u << depth) - 1;
}

/* Pixel memory whose (0, 0) is device (x0, y0). */
struct Target {
    lg_qd_pixels px;
    SInt32 x0 = 0, y0 = 0;
};

/* One row of a box in a boolean pattern mode or the highlight exchange, at
 * a depth of whole bytes per pixel: the row's 8 pattern bits decide each
 * pixel (on(x) is bit 7 - ((x + shift) & 7) of bits), and every pixel of the
 * span is written masked, those the pattern leaves included. A copy writes
 * the first period of pixels and doubles it along the row. */
template <typename T>
void tile_row(UInt8 *row, SInt32 x1, SInt32 x2, UInt8 bits, SInt32 shift, SInt16 m, const lg_shape_ink &ink,
              UInt32 mask)
{
    T *p = reinterpret_cast<T *>(row) + x1;
    const SInt32 n = x2 - x1;
    /* on[k] for the pixel at x1 + k, k < 8. */
    bool on[8];
    for (SInt32 k = 0; k < 8; ++k)
        on[k] = (bits >> (7 - (static_cast<UInt32>(x1 + k + shift) & 7))) & 1;
    const int op = m == 50 ? 50 : (m & 3);
    if (op == 0) {
        const T fore = static_cast<T>(ink.fore & mask), back = static_cast<T>(ink.back & mask);
        if (bits == 0x00 || bits == 0xFF) {
            std::fill_n(p, n, bits ? fore : back);
            return;
        }
        const SInt32 first = std::min<SInt32>(n, 8);
        for (SInt32 k = 0; k < first; ++k)
            p[k] = on[k] ? fore : back;
        for (SInt32 done = first; done < n;) {
            const SInt32 more = std::min(done, n - done);
            std::memcpy(p + done, p, static_cast<std::size_t>(more) * sizeof(T));
            done += more;
        }
        return;
    }
    const T tmask = static_cast<T>(mask);
    const T fore = static_cast<T>(ink.fore & mask), back = static_cast<T>(ink.back & mask);
    const T hilite = static_cast<T>(ink.hilite & mask);
    for (SInt32 k = 0; k < n; ++k) {
        const T d = static_cast<T>(p[k] & tmask);
        if (!on[k & 7]) {
            p[k] = d;
            continue;
        }
        switch (op) {
        case 1: p[k] = fore; break;
        case 2: p[k] = static_cast<T>(d ^ tmask); break;
        case 3: p[k] = back; break;
        default: p[k] = d == back ? hilite : d == hilite ? back : d; break;
        }
    }
}

/* One box of the pattern in the boolean modes, the highlight exchange,
 * and through the colour blitter for every other mode. */
void tile_box(const Target &t, const lg_shape_box &b, const UInt8 *pat, SInt16 mode, const lg_shape_ink &ink,
              SInt32 phaseX, SInt32 phaseY, const lg_qd_blit_colours &colours)
{
    const lg_qd_pixels &px = t.px;
    const Rect r{static_cast<SInt16>(b.y1 - t.y0), static_cast<SInt16>(b.x1 - t.x0), static_cast<SInt16>(b.y2 - t.y0),
                 static_cast<SInt16>(b.x2 - t.x0)};
    const SInt16 m = mode & 0x7F;
    if ((m >= 8 && m <= 15) || m == 50) {
        const bool invert_pat = m >= 12 && m <= 15;
        const UInt32 mask = depth_mask(px.depth);
        const SInt32 xl = std::max<SInt32>(r.left, 0), xr = std::min<SInt32>(r.right, px.bounds.right);
        const bool whole_bytes = px.depth == 8 || px.depth == 16 || px.depth == 32;
        for (SInt32 y = std::max<SInt32>(r.top, 0); y < std::min<SInt32>(r.bottom, px.bounds.bottom); ++y) {
            UInt8 *row = px.base + static_cast<std::ptrdiff_t>(y) * px.rowBytes;
            const UInt8 bits = pat[static_cast<UInt32>(y + t.y0 - phaseY) & 7];
            if (whole_bytes && xl < xr &&
                reinterpret_cast<std::uintptr_t>(row) % static_cast<std::uintptr_t>(px.depth / 8) == 0) {
                const UInt8 b = invert_pat ? static_cast<UInt8>(~bits) : bits;
                const SInt32 shift = t.x0 - phaseX;
                if (px.depth == 8)
                    tile_row<UInt8>(row, xl, xr, b, shift, m, ink, mask);
                else if (px.depth == 16)
                    tile_row<UInt16>(row, xl, xr, b, shift, m, ink, mask);
                else
                    tile_row<UInt32>(row, xl, xr, b, shift, m, ink, mask);
                continue;
            }
            for (SInt32 x = std::max<SInt32>(r.left, 0); x < std::min<SInt32>(r.right, px.bounds.right); ++x) {
                bool on = (bits >> (7 - (static_cast<UInt32>(x + t.x0 - phaseX) & 7))) & 1;
                if (invert_pat)
                    on = !on;
                const UInt32 d = lg::get_pixel(row, x, px.depth);
                UInt32 v = d;
                switch (m == 50 ? 50 : (m & 3)) {
                case 0: v = on ? ink.fore : ink.back; break;
                case 1: v = on ? ink.fore : d; break;
                case 2: v = on ? (d ^ mask) : d; break;
                case 3: v = on ? ink.back : d; break;
                default:
                    if (on)
                        v = (d & mask) == (ink.back & mask) ? ink.hilite : (d & mask) == (ink.hilite & mask) ? ink.back : d;
                    break;
                }
                lg::put_pixel(row, x, px.depth, v & mask);
            }
        }
        return;
    }
    /* Arithmetic and other modes: the pattern as an image of the box in
     * the ink's two pixels, combined with the destination by the colour
     * blitter. */
    const SInt16 w = static_cast<SInt16>(r.right - r.left), h = static_cast<SInt16>(r.bottom - r.top);
    if (w <= 0 || h <= 0)
        return;
    const SInt32 rb = lg::row_bytes_for(w, px.depth);
    std::vector<UInt8> pixels(static_cast<std::size_t>(rb) * h, 0);
    for (SInt16 y = 0; y < h; ++y)
        for (SInt16 x = 0; x < w; ++x) {
            const UInt8 row = pat[static_cast<UInt32>(r.top + y + t.y0 - phaseY) & 7];
            const bool on = (row >> (7 - (static_cast<UInt32>(r.left + x + t.x0 - phaseX) & 7))) & 1;
            lg::put_pixel(pixels.data() + static_cast<std::ptrdiff_t>(y) * rb, x, px.depth, on ? ink.fore : ink.back);
        }
    const lg_qd_pixels src{pixels.data(), rb, Rect{0, 0, h, w}, px.depth, px.ctab, px.order};
    lg_qd_blit_colours plain = colours;
    plain.colourise = false;
    lg_qd_mem_blit(src, src.bounds, px, r, m, nullptr, 0, plain);
}

/* The boxes that lie in the clip box, cut to it, into out (which may be
 * boxes itself); their count. */
SInt32 cut_boxes(const lg_shape_box *boxes, SInt32 count, const Rect &clipBox, lg_shape_box *out)
{
    SInt32 kept = 0;
    for (SInt32 i = 0; i < count; ++i) {
        const lg_shape_box &b = boxes[i];
        const lg_shape_box c{std::max(b.x1, clipBox.left), std::min(b.x2, clipBox.right), std::max(b.y1, clipBox.top),
                             std::min(b.y2, clipBox.bottom)};
        if (c.x1 < c.x2 && c.y1 < c.y2)
            out[kept++] = c;
    }
    return kept;
}

/* The ink maps the port's coordinates one to one onto its pixels. */
bool unit_scale(const lg_shape_ink &ink)
{
    return ink.hNum == ink.hDen && ink.vNum == ink.vDen && ink.hOff == 0 && ink.vOff == 0;
}

/* The ink's clip is one rectangle. */
bool rect_clip(const lg_shape_ink &ink)
{
    const auto clipRgn = reinterpret_cast<RgnHandle>(ink.clipRgn);
    return clipRgn && *clipRgn && (**clipRgn).rgnSize == kLgRectRegionSize;
}

/* The pattern and mode the ink's verb draws with. */
struct Paint {
    const UInt8 *pat;
    SInt16 mode;
};

Paint paint_of(const lg_shape_ink &ink)
{
    switch (ink.verb) {
    case 2: return {ink.backPat, 8};
    case 3: return {kBlack.data(), static_cast<SInt16>(ink.mode == 50 ? 50 : 10)};
    case 4: return {ink.fillPat, 8};
    default:
        /* The pen draws with its pattern forms. */
        return {ink.penPat, static_cast<SInt16>(ink.mode >= 0 && ink.mode < 8 ? ink.mode + 8 : ink.mode)};
    }
}

/* A plain copy of an all-black or all-white pattern fills with one pixel
 * value: true with it in *value. */
bool solid_paint(const lg_shape_ink &ink, const Paint &paint, UInt32 *value)
{
    const bool black = all(paint.pat, 0xFF);
    if ((paint.mode & 0x7F) != 8 || !(black || all(paint.pat, 0x00)))
        return false;
    *value = black ? ink.fore : ink.back;
    return true;
}

/* A frame in one pixel value, drawn straight into described pixels in
 * memory: false when it takes the boxes of its sides, which then find the
 * pixels already brought back from their mirror. */
bool tile_frame(const lg_shape_ink &ink, const Rect &r, const lg_qd_pixels &known)
{
    UInt32 value = 0;
    if (!solid_paint(ink, paint_of(ink), &value))
        return false;
    lg_qd_flush_pixels(known);
    /* Device (0, 0) is the first pixel of the memory, as for the boxes. */
    lg_qd_pixels px = known;
    px.bounds = {0, 0, static_cast<SInt16>(px.bounds.bottom - px.bounds.top),
                 static_cast<SInt16>(px.bounds.right - px.bounds.left)};
    return lg_qd_mem_fill_frame(px, r, ink.penSize.h, ink.penSize.v, value);
}

/* Draws the boxes (device coordinates, inside the clip) with the ink's
 * verb and pattern into the port's pixels; known, when given, is what
 * lg_qd_bits_pixels answers for them (pixels in memory). */
void tile_boxes(const lg_shape_ink *ink, const lg_shape_box *boxes, SInt32 count, const lg_qd_pixels *known = nullptr)
{
    const bool screen = !known && lg_qd_port_base(thePort) == ScrnBase;
    Target t;
    void *read = nullptr;
    /* The box around them all: what is read back from a window. */
    SInt16 bx1 = boxes[0].x1, by1 = boxes[0].y1, bx2 = boxes[0].x2, by2 = boxes[0].y2;
    if (screen) {
        for (SInt32 i = 1; i < count; ++i) {
            bx1 = std::min(bx1, boxes[i].x1);
            by1 = std::min(by1, boxes[i].y1);
            bx2 = std::max(bx2, boxes[i].x2);
            by2 = std::max(by2, boxes[i].y2);
        }
        if (!ink->drawable)
            return;
        std::int32_t rb = 0;
        read = lg_shape_get_bits_from_drawable(lg_shape_drawable_xid(ink->drawable), bx1, by1, bx2 - bx1, by2 - by1,
                                               &rb);
        if (!read)
            return;
        const SInt16 xdepth = lg_shape_drawable_depth(ink->drawable);
        GDHandle gd = TheGDevice ? TheGDevice : MainDevice;
        t.px = {static_cast<UInt8 *>(read), rb, Rect{0, 0, static_cast<SInt16>(by2 - by1), static_cast<SInt16>(bx2 - bx1)},
                static_cast<SInt16>(xdepth > 16 ? 32 : xdepth),
                gd && *gd && (**gd).gdPMap ? (**(**gd).gdPMap).pmTable : nullptr, lg_darudivo_pixel_byte_order()};
        t.x0 = bx1;
        t.y0 = by1;
    } else {
        /* Software writes to memory that X mirrors: the mirror's pixels
         * come back first and the mirror goes, so that it can never
         * overwrite this drawing later. */
        lg_qd_pixels px;
        if (known)
            px = *known;
        else if (!lg_qd_bits_pixels(lg_qd_port_bits(thePort), &px))
            return;
        lg_qd_flush_pixels(px);
        /* Device (0, 0) is the first pixel of the memory. */
        px.bounds = {0, 0, static_cast<SInt16>(px.bounds.bottom - px.bounds.top),
                     static_cast<SInt16>(px.bounds.right - px.bounds.left)};
        t.px = px;
    }

    const Paint paint = paint_of(*ink);
    const UInt8 *pat = paint.pat;
    const SInt16 mode = paint.mode;
    const SInt16 m = mode & 0x7F;
    /* The colours only the colour blitter's modes use. */
    lg_qd_blit_colours colours{};
    if (!((m >= 8 && m <= 15) || m == 50)) {
        colours.fore = lg_qd_pixel_rgb(t.px, ink->fore);
        colours.back = lg_qd_pixel_rgb(t.px, ink->back);
        colours.hilite = {ink->hiliteRGB[0], ink->hiliteRGB[1], ink->hiliteRGB[2]};
        colours.op = RGBWhite;
        if (lg_qd_is_colour_port(thePort)) {
            auto *cp = reinterpret_cast<CGrafPtr>(thePort);
            if (cp->grafVars && *cp->grafVars)
                colours.op = reinterpret_cast<const GrafVars *>(*cp->grafVars)->rgbOpColor;
        }
        colours.colourise = false;
    }
    UInt32 solid_value = 0;
    const bool solid = solid_paint(*ink, paint, &solid_value);
    if (solid)
        lg_qd_mem_fill_boxes(t.px, boxes, count, t.x0, t.y0, solid_value);
    else
        for (SInt32 i = 0; i < count; ++i)
            tile_box(t, boxes[i], pat, mode, *ink, ink->hOff, ink->vOff, colours);

    if (screen) {
        lg_shape_ink back = *ink;
        back.mode = 0;
        back.clipShape = nullptr;
        const lg_shape_xrect dst{bx1, by1, static_cast<SInt16>(bx2 - bx1), static_cast<SInt16>(by2 - by1)};
        lg_shape_copy_bits_to_drawable(&back, t.px.base, t.px.rowBytes, t.px.depth, dst.width, dst.height,
                                       &t.px.bounds, &dst, 0);
        lg_shape_free_bits_from_drawable(read);
    }
}

} // namespace

void lg_qd_tile_bits(lg_shape_ink *ink, lg_shape *shape)
{
    if (!ink || !shape || !thePort)
        return;
    lg_shape_ink work = *ink;
    work.clipShape = nullptr;
    const lg_shape_xform xf{static_cast<SInt16>(ink->hNum), static_cast<SInt16>(ink->hDen),
                            static_cast<SInt16>(ink->vNum), static_cast<SInt16>(ink->vDen),
                            static_cast<SInt16>(ink->hOff), static_cast<SInt16>(ink->vOff)};
    lg_shape *clip = nullptr;
    /* A rectangular clip at unit scale, the usual case of a window's
     * update, cuts the boxes directly: the same pixels as intersecting
     * regions, without making a shape and a region of the clip for every
     * shape drawn. */
    const bool unit = unit_scale(*ink);
    const auto clipRgn = reinterpret_cast<RgnHandle>(ink->clipRgn);
    const bool rectClip = unit && rect_clip(*ink);
    const Rect clipBox = rectClip ? (**clipRgn).rgnBBox : Rect{};
    if (clipRgn && !rectClip) {
        clip = lg_qd_rgn_shape(clipRgn, 1);
        if (!clip)
            return;
        lg_shape_transform(clip, &xf);
        work.clipShape = clip;
    }
    if (!unit)
        lg_shape_transform(shape, &xf);
    SInt32 count = 0;
    const lg_shape_box *boxes = nullptr;
    lg_shape_to_rectangles(&work, shape, &count, &boxes);
    if (clip)
        lg_shape_free(clip);
    if (count <= 0 || !boxes)
        return;
    /* The cut boxes: a frame's four, or a few more, stay on the stack. */
    std::array<lg_shape_box, 16> few;
    std::vector<lg_shape_box> many;
    if (rectClip) {
        lg_shape_box *cut = few.data();
        if (count > static_cast<SInt32>(few.size())) {
            many.resize(static_cast<std::size_t>(count));
            cut = many.data();
        }
        const SInt32 kept = cut_boxes(boxes, count, clipBox, cut);
        if (kept == 0)
            return;
        boxes = cut;
        count = kept;
    }
    tile_boxes(ink, boxes, count);
}

bool lg_qd_tile_rect(lg_shape_ink *ink, const Rect &r, const lg_qd_pixels *pixels)
{
    if (!ink || !thePort || !unit_scale(*ink) || (ink->clipRgn && !rect_clip(*ink)) || ink->penSize.h < 0 ||
        ink->penSize.v < 0)
        return false;
    /* The boxes the general path would have from the rectangle's shape. */
    bool inside = true;
    if (ink->clipRgn) {
        const Rect &clip = (**reinterpret_cast<RgnHandle>(ink->clipRgn)).rgnBBox;
        inside = r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom;
    }
    /* A frame inside the clip, in pixels already described, goes straight
     * in without its boxes. */
    if (ink->verb == kLgFrame && inside && pixels && tile_frame(*ink, r, *pixels))
        return true;
    lg_shape_box boxes[4];
    SInt32 count = 0;
    if (ink->verb == kLgFrame)
        count = lg_shape_plain_frame_boxes(r, ink->penSize.h, ink->penSize.v, boxes);
    else if (r.left < r.right && r.top < r.bottom)
        boxes[count++] = lg_shape_box{r.left, r.right, r.top, r.bottom};
    /* A rectangle inside the clip keeps its boxes as they are. */
    if (!inside)
        count = cut_boxes(boxes, count, (**reinterpret_cast<RgnHandle>(ink->clipRgn)).rgnBBox, boxes);
    if (count > 0)
        tile_boxes(ink, boxes, count, pixels);
    return true;
}

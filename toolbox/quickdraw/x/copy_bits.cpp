/* The X side of CopyBits: memory pixels sent to a drawable as an X image
 * (a one-bit source painted through a stipple with the ink's colours), and
 * a copy between two drawables on the server. Each answers 0 when X cannot
 * do the transfer, and the caller then draws in software. */
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/x/drawable_x.h"

#include <algorithm>
#include <cstring>

using namespace lg_x;

namespace {

bool copy_mode(int mode)
{
    return mode == 0 || mode == 8 || mode == 64;
}

/* The modes a one-bit source can paint through a stipple: the copies,
 * srcOr and srcBic and the notSrcCopy forms. The exclusive-or modes are
 * left to the software path, which reads the destination back. */
bool stipple_mode(int mode)
{
    switch (mode) {
    case 0: case 1: case 3: case 4: case 8: case 9: case 11: case 12: case 64: return true;
    default: return false;
    }
}

/* Loads the drawable's context for a transfer: the ink's colours and mode
 * without a pattern (the X back end's own verb 15), ditherCopy as a
 * copy. */
int push_transfer(lg_shape_ink *ink)
{
    const UInt8 verb = ink->verb;
    const SInt16 mode = ink->mode;
    ink->verb = 15;
    if ((ink->mode & 0x7F) == 64)
        ink->mode = 0;
    const int err = lg_shape_push_ink(ink);
    ink->verb = verb;
    ink->mode = mode;
    return err;
}

/* Fills the destination through a one-bit stipple whose origin lies at
 * (ox, oy): 1-bits in the foreground and, for the opaque modes, 0-bits in
 * the background (the fill style the ink's mode chose). */
void fill_through_stipple(lg_shape_drawable *d, Pixmap stipple, int ox, int oy, const lg_shape_xrect &dst, bool opaque)
{
    XGCValues v{};
    v.stipple = stipple;
    v.ts_x_origin = ox;
    v.ts_y_origin = oy;
    v.fill_style = opaque ? FillOpaqueStippled : FillStippled;
    XChangeGC(display, d->gc, GCStipple | GCTileStipXOrigin | GCTileStipYOrigin | GCFillStyle, &v);
    XFillRectangle(display, d->xd, d->gc, dst.x, dst.y, static_cast<unsigned>(dst.width),
                   static_cast<unsigned>(dst.height));
    /* The context goes back to what its cache says. */
    unsigned long mask = GCTileStipXOrigin | GCTileStipYOrigin | GCFillStyle;
    XGCValues back = d->cache;
    if (back.stipple != None)
        mask |= GCStipple;
    XChangeGC(display, d->gc, mask, &back);
}

bool opaque_mode(int mode)
{
    return mode == 0 || mode == 4 || mode == 8 || mode == 12 || mode == 64;
}

} // namespace

int lg_shape_copy_bits_to_drawable(lg_shape_ink *ink, const void *base, SInt32 rowBytes, SInt16 depth,
                                   SInt16 imageWidth, SInt16 imageHeight, const Rect *src, const lg_shape_xrect *dst,
                                   Boolean colourise)
{
    lg_shape_error = 0;
    if (!ink || !ink->drawable || !base || !src || !dst || !ensure_display())
        return 0;
    lg_shape_drawable *d = ink->drawable;
    check_drawable(d);
    const int mode = ink->mode & 0x7F;
    const int w = src->right - src->left, h = src->bottom - src->top;
    if (w != dst->width || h != dst->height)
        return 0;
    if (w <= 0 || h <= 0)
        return 1;
    /* The rectangle must lie inside the image. */
    if (src->left < 0 || src->top < 0 || src->right > imageWidth || src->bottom > imageHeight)
        return 0;
    const int x_depth = depth == 32 ? 24 : depth;
    const int d_depth = d->depth == 32 ? 24 : d->depth;
    const bool stipple = depth == 1 && d_depth > 1;
    if (x_depth != d_depth && !stipple)
        return 0;
    if (stipple ? !stipple_mode(mode) : (!copy_mode(mode) || colourise))
        return 0;
    if (push_transfer(ink))
        return 0;

    if (!stipple) {
        /* Only the pixels inside the drawable's clip can show: the image
         * sent is cut to the clip's box, so that a strip uncovered by a
         * scroll does not send the whole window. */
        int x1 = dst->x, y1 = dst->y, x2 = dst->x + w, y2 = dst->y + h;
        if (d->clip && d->clip->region) {
            XRectangle box{};
            XClipBox(d->clip->region, &box);
            x1 = std::max<int>(x1, box.x);
            y1 = std::max<int>(y1, box.y);
            x2 = std::min<int>(x2, box.x + box.width);
            y2 = std::min<int>(y2, box.y + box.height);
            if (x1 >= x2 || y1 >= y2)
                return 1;
        }
        const int sx = src->left + (x1 - dst->x), sy = src->top + (y1 - dst->y);
        const std::int16_t r[4] = {static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                                   static_cast<std::int16_t>(sx + (x2 - x1)), static_cast<std::int16_t>(sy + (y2 - y1))};
        return lg_shape_put_bits(d->xd, reinterpret_cast<std::uintptr_t>(d->gc), d->depth, base, rowBytes, depth, r, x1,
                                 y1);
    }

    /* A one-bit source: its bits become a stipple of the source's size. */
    const Pixmap bits = XCreatePixmap(display, d->xd, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
    if (!bits) {
        lg_shape_error = 4;
        return 0;
    }
    if (!stipple_gc)
        stipple_gc = XCreateGC(display, bits, 0, nullptr);
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    XImage *img = XCreateImage(display, visual, 1, ZPixmap, 0,
                               const_cast<char *>(static_cast<const char *>(base)), static_cast<unsigned>(imageWidth),
                               static_cast<unsigned>(src->bottom), 8, rowBytes);
    if (!img) {
        XFreePixmap(display, bits);
        lg_shape_error = 4;
        return 0;
    }
    img->byte_order = MSBFirst;
    img->bitmap_bit_order = MSBFirst;
    XPutImage(display, bits, stipple_gc, img, src->left, src->top, 0, 0, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    img->data = nullptr;
    XDestroyImage(img);
    fill_through_stipple(d, bits, dst->x, dst->y, *dst, opaque_mode(mode));
    XFreePixmap(display, bits);
    return 1;
}

int lg_shape_copy_drawable_to_drawable(lg_shape_ink *ink, lg_shape_drawable *from, const lg_shape_xrect *src,
                                       const Rect *dst, Boolean colourise)
{
    lg_shape_error = 0;
    if (!ink || !ink->drawable || !from || !src || !dst || !ensure_display())
        return 0;
    lg_shape_drawable *d = ink->drawable;
    check_drawable(d);
    check_drawable(from);
    const int mode = ink->mode & 0x7F;
    if (src->width != dst->right - dst->left || src->height != dst->bottom - dst->top)
        return 0;
    if (src->width <= 0 || src->height <= 0)
        return 1;
    const int from_depth = from->depth == 32 ? 24 : from->depth;
    const int d_depth = d->depth == 32 ? 24 : d->depth;
    if (from_depth == 1 && d_depth > 1) {
        if (!stipple_mode(mode) || push_transfer(ink))
            return 0;
        fill_through_stipple(d, from->xd, dst->left - src->x, dst->top - src->y,
                             lg_shape_xrect{dst->left, dst->top, src->width, src->height}, opaque_mode(mode));
        return 1;
    }
    if (colourise || from_depth != d_depth || !copy_mode(mode))
        return 0;
    if (push_transfer(ink))
        return 0;
    XCopyArea(display, from->xd, d->xd, d->gc, src->x, src->y, static_cast<unsigned>(src->width),
              static_cast<unsigned>(src->height), dst->left, dst->top);
    return 1;
}

SInt16 lg_shape_drawable_depth(lg_shape_drawable *d)
{
    check_drawable(d);
    return static_cast<SInt16>(d->depth);
}

void lg_shape_read_drawable(lg_shape_drawable *d, void *base, SInt32 rowBytes, SInt16 depth, SInt16 width,
                            SInt16 height)
{
    check_drawable(d);
    if (!base || width <= 0 || height <= 0 || !ensure_display())
        return;
    const int w = std::min<int>(width, d->width ? d->width : width);
    const int h = std::min<int>(height, d->height ? d->height : height);
    XImage *img = XGetImage(display, d->xd, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                            ZPixmap);
    if (!img)
        return;
    auto *out = static_cast<std::uint8_t *>(base);
    const int bpp = depth >= 8 ? depth / 8 : 0;
    for (int y = 0; y < h; ++y) {
        std::uint8_t *row = out + static_cast<std::ptrdiff_t>(y) * rowBytes;
        if (bpp && img->bits_per_pixel == depth && img->byte_order == LSBFirst) {
            std::memcpy(row, img->data + static_cast<std::ptrdiff_t>(y) * img->bytes_per_line,
                        static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const unsigned long v = XGetPixel(img, x, y);
            switch (depth) {
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            case 16: {
                const auto p = static_cast<std::uint16_t>(v);
                std::memcpy(row + 2 * x, &p, 2);
                break;
            }
            case 32: {
                const auto p = static_cast<std::uint32_t>(v);
                std::memcpy(row + 4 * x, &p, 4);
                break;
            }
            default: {
                const int bit = x * depth;
                const int shift = 8 - depth - (bit & 7);
                const auto mask = static_cast<std::uint8_t>(((1u << depth) - 1) << shift);
                row[bit >> 3] = static_cast<std::uint8_t>((row[bit >> 3] & ~mask) | ((v << shift) & mask));
                break;
            }
            }
        }
    }
    XDestroyImage(img);
}

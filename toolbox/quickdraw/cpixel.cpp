/* GetCPixel and SetCPixel: one pixel of the current port. Pixels in memory
 * are read and written here (memory that X mirrors is brought back from
 * the mirror first, so that the mirror never undoes a write); a port drawn
 * by X (its pixels at ScrnBase) goes through the X drawable that shows
 * it. */
#include "toolbox/quickdraw/cpixel.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

namespace {

/* The current port's pixels, written back from their mirror. */
bool port_pixels(lg_qd_pixels *out)
{
    GrafPtr port = thePort;
    if (!port)
        return false;
    const BitMap *bits = lg_qd_port_bits(port);
    lg_qd_flush_bits(bits);
    return lg_qd_bits_pixels(bits, out);
}

bool inside(const lg_qd_pixels &px, SInt16 h, SInt16 v)
{
    return v >= px.bounds.top && v < px.bounds.bottom && h >= px.bounds.left && h < px.bounds.right;
}

UInt8 *row_of(const lg_qd_pixels &px, SInt16 v)
{
    return px.base + static_cast<std::ptrdiff_t>(v - px.bounds.top) * px.rowBytes;
}

/* Where (h, v) of the port lies on the window's drawable. */
lg_shape_ink *screen_pixel(SInt16 h, SInt16 v, SInt16 *x, SInt16 *y)
{
    lg_shape_ink *ink = lg_qd_state_from_port(kLgPaint);
    if (!ink || !ink->drawable)
        return nullptr;
    *x = static_cast<SInt16>(h * ink->hNum / (ink->hDen ? ink->hDen : 1) + ink->hOff);
    *y = static_cast<SInt16>(v * ink->vNum / (ink->vDen ? ink->vDen : 1) + ink->vOff);
    return ink;
}

} // namespace

void lg_qd_getcpixel(SInt16 h, SInt16 v, RGBColor *rgb)
{
    lg_qd_pixels px;
    if (!rgb || !port_pixels(&px) || !inside(px, h, v))
        return;
    if (reinterpret_cast<Ptr>(px.base) == ScrnBase) {
        SInt16 x = 0, y = 0;
        lg_shape_ink *ink = screen_pixel(h, v, &x, &y);
        if (!ink)
            return;
        std::int32_t rb = 0;
        void *data = lg_shape_get_bits_from_drawable(lg_shape_drawable_xid(ink->drawable), x, y, 1, 1, &rb);
        if (!data)
            return;
        const SInt16 xdepth = lg_shape_drawable_depth(ink->drawable);
        const lg_qd_pixels one{static_cast<UInt8 *>(data), rb, Rect{0, 0, 1, 1},
                               static_cast<SInt16>(xdepth > 16 ? 32 : xdepth), px.ctab, px.order};
        *rgb = lg_qd_pixel_rgb(one, lg::get_pixel(one.base, 0, one.depth));
        lg_shape_free_bits_from_drawable(data);
        return;
    }
    *rgb = lg_qd_pixel_rgb(px, lg::get_pixel(row_of(px, v), h - px.bounds.left, px.depth));
}

void lg_qd_setcpixel(SInt16 h, SInt16 v, const RGBColor *rgb)
{
    lg_qd_pixels px;
    if (!rgb || !port_pixels(&px) || !inside(px, h, v))
        return;
    if (reinterpret_cast<Ptr>(px.base) == ScrnBase) {
        SInt16 x = 0, y = 0;
        lg_shape_ink *ink = screen_pixel(h, v, &x, &y);
        if (!ink)
            return;
        const SInt16 xdepth = lg_shape_drawable_depth(ink->drawable);
        const SInt16 depth = xdepth > 16 ? 32 : xdepth;
        UInt32 word = 0;
        const lg_qd_pixels one{reinterpret_cast<UInt8 *>(&word), 4, Rect{0, 0, 1, 1}, depth, px.ctab, px.order};
        lg::put_pixel(one.base, 0, depth, lg_qd_rgb_pixel(one, *rgb));
        const SInt16 saved = ink->mode;
        ink->mode = 0;
        const Rect src{0, 0, 1, 1};
        const lg_shape_xrect dst{x, y, 1, 1};
        lg_shape_copy_bits_to_drawable(ink, &word, 4, depth, 1, 1, &src, &dst, 0);
        ink->mode = saved;
        return;
    }
    lg_darudivo_shm_await_read(px.base);
    lg::put_pixel(row_of(px, v), h - px.bounds.left, px.depth, lg_qd_rgb_pixel(px, *rgb));
}

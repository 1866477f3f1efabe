/* GetCPixel and SetCPixel: one pixel of the current port. Pixels in memory
 * are read and written here; a port drawn by X (its pixels at ScrnBase)
 * goes through the X drawable that shows it. */
#include "toolbox/quickdraw/cpixel.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

namespace {

/* The current port's pixels when they are in memory and (h, v) lies in
 * them; false otherwise. */
bool port_pixel(SInt16 h, SInt16 v, lg_qd_pixels *out)
{
    GrafPtr port = thePort;
    if (!port)
        return false;
    lg_qd_pixels px{};
    if ((static_cast<UInt16>(port->portBits.rowBytes) & 0xC000) == 0xC000) {
        PixMapHandle pm = reinterpret_cast<CGrafPtr>(port)->portPixMap;
        if (!pm || !*pm)
            return false;
        const PixMap &p = **pm;
        /* Unlocked offscreen pixels: the block of the handle (none when
         * purged). */
        if (p.pmVersion == 2) {
            auto hd = reinterpret_cast<Handle>(p.baseAddr);
            px.base = reinterpret_cast<UInt8 *>(hd ? *hd : nullptr);
        } else {
            px.base = reinterpret_cast<UInt8 *>(p.baseAddr);
        }
        px.rowBytes = p.rowBytes & 0x3FFF;
        px.bounds = p.bounds;
        px.depth = p.pixelSize;
        px.ctab = p.pmTable;
        px.order = p.pmReserved;
    } else {
        px.base = reinterpret_cast<UInt8 *>(port->portBits.baseAddr);
        px.rowBytes = port->portBits.rowBytes & 0x3FFF;
        px.bounds = port->portBits.bounds;
        px.depth = 1;
    }
    if (!px.base)
        return false;
    if (reinterpret_cast<Ptr>(px.base) == ScrnBase) {
        /* Pixels on the screen are the X drawable's. */
        lg_qd_drawable(&port->portBits, 0, 0);
        return false;
    }
    if (v < px.bounds.top || v >= px.bounds.bottom || h < px.bounds.left || h >= px.bounds.right)
        return false;
    *out = px;
    return true;
}

UInt8 *row_of(const lg_qd_pixels &px, SInt16 v)
{
    return px.base + static_cast<std::ptrdiff_t>(v - px.bounds.top) * px.rowBytes;
}

} // namespace

void lg_qd_getcpixel(SInt16 h, SInt16 v, RGBColor *rgb)
{
    if (!rgb)
        return;
    lg_qd_pixels px;
    if (!port_pixel(h, v, &px))
        return;
    *rgb = lg_qd_pixel_rgb(px, lg::get_pixel(row_of(px, v), h - px.bounds.left, px.depth));
}

void lg_qd_setcpixel(SInt16 h, SInt16 v, const RGBColor *rgb)
{
    if (!rgb)
        return;
    lg_qd_pixels px;
    if (!port_pixel(h, v, &px))
        return;
    lg::put_pixel(row_of(px, v), h - px.bounds.left, px.depth, lg_qd_rgb_pixel(px, *rgb));
}

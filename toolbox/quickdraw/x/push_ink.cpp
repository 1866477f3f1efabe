/* The graphics context of a drawable loaded from the ink: the transfer
 * mode as a function and fill style, the pattern as a stipple or tile, the
 * colours, pen width, pattern origin and clip. Apart from the drawing of
 * shapes, so that the image transfer can load a context without it. */
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/x/drawable_x.h"
#include "toolbox/quickdraw/x/shape_x.h"

#include "toolbox/core/base.h"

#include <algorithm>
#include <cstring>

using namespace lg_x;

// The scale and offset narrowed to 16 bits for lg_shape_transform, which scales first and then
// adds the offset: h becomes h * hNum / hDen + hOff.
lg_shape_xform lg_x::xform_of(const lg_shape_ink *ink)
{
    return {static_cast<SInt16>(ink->hNum), static_cast<SInt16>(ink->hDen), static_cast<SInt16>(ink->vNum),
            static_cast<SInt16>(ink->vDen), static_cast<SInt16>(ink->hOff), static_cast<SInt16>(ink->vOff)};
}

namespace {


// Loads the drawable's 8 by 8 stipple, creating it on first use. The context and the two images
// are shared by all drawables.
void write_stipple(lg_shape_drawable *d, const UInt8 *pat, bool inverted)
{
    // Pattern and sense are recorded together, since lg_shape_push_ink compares both to decide
    // whether the stipple is still current.
    std::memcpy(d->pat, pat, 8);
    d->pat_inverted = inverted;
    if (!d->stipple)
        d->stipple = XCreatePixmap(display, d->xd, 8, 8, 1);
    if (!stipple_gc)
        stipple_gc = XCreateGC(display, d->stipple, 0, nullptr);
    if (!xy_image) {
        Visual *visual = DefaultVisual(display, DefaultScreen(display));
        xy_image = XCreateImage(display, visual, 1, XYBitmap, 0, stipple_bits, 8, 8, 8, 1);
        z_image = XCreateImage(display, visual, 1, ZPixmap, 0, stipple_bits, 8, 8, 8, 1);
        // The high bit is the leftmost pixel: a row of 0x80 marks only the pixel at the left edge.
        for (XImage *im : {xy_image, z_image}) {
            im->byte_order = MSBFirst;
            im->bitmap_bit_order = MSBFirst;
        }
    }
    // Both images point at this buffer, so one copy serves either sense without rebuilding them.
    std::memcpy(stipple_bits, pat, 8);
    /* The default stipple context draws an XYBitmap's 1-bits in 0 and its
     * 0-bits in 1: the stipple is then the inverted pattern. */
    XPutImage(display, d->stipple, stipple_gc, inverted ? xy_image : z_image, 0, 0, 0, 0, 8, 8);
}

bool all_bytes(const UInt8 *p, UInt8 b)
{
    return std::all_of(p, p + 8, [b](UInt8 x) { return x == b; });
}

} // namespace

// Returns 0 or the error code. The clip shape passes to the drawable or is freed once reached; the
// earlier error returns leave it with the ink. Without a clip shape the drawable's previous clip
// stays in force.
int lg_shape_push_ink(lg_shape_ink *ink)
{
    lg_shape_drawable *d = ink->drawable;
    check_drawable(d);
    lg_shape_error = 0;
    if (!d->gc) {
        lg_shape_error = 4;
        return 4;
    }
    d->inverted = false;
    unsigned long fg = ink->fore, bg = ink->back;
    int function = GXcopy, fill = FillSolid;
    const UInt8 *pattern = nullptr;
    std::uintptr_t tile = 0;
    const UInt8 verb = ink->verb;
    const bool by_mode = verb == 0 || verb == 1 || verb == 15 || verb == 16;
    if (verb == 2 || verb == 4) {
        tile = verb == 2 ? ink->backPixPat : ink->fillPixPat;
        pattern = verb == 2 ? ink->backPat : ink->fillPat;
        fill = FillOpaqueStippled;
    } else if (verb == 3) {
        // Foreground with every plane set, so that the exclusive-or flips each bit of the pixel;
        // no pattern is chosen and the fill stays solid.
        function = ink->mode == 50 ? GXcopy : GXxor;
        fg = all_planes;
    } else if (!by_mode) {
        lg_error("Unknown verb passed to lg_shape_push_ink");
    }
    if (by_mode) {
        if (verb <= 1) {
            tile = ink->penPixPat;
            pattern = ink->penPat;
        }
        // Modes 8 to 15 act as 0 to 7. FillStippled leaves pixels under clear bits alone,
        // FillOpaqueStippled paints them in the background. Mode 3 so paints the back colour where
        // the pattern is set, and mode 7, through the inverted stipple, where it is clear.
        switch (const int mode = ink->mode) {
        case 0: case 8: fill = FillOpaqueStippled; break;
        case 1: case 9: case 36: fill = FillStippled; break;
        case 2: case 10: function = GXxor; fg = 0xFFFFFF; fill = FillStippled; break;
        case 3: case 11: fg = bg; fill = FillStippled; break;
        case 4: case 12: std::swap(fg, bg); fill = FillOpaqueStippled; break;
        case 5: case 13: fill = FillStippled; d->inverted = true; break;
        case 6: case 14: function = GXxor; fg = 0xFFFFFF; fill = FillStippled; d->inverted = true; break;
        case 7: case 15: fg = bg; fill = FillStippled; d->inverted = true; break;
        case 50: fill = FillSolid; pattern = nullptr; tile = 0; break;
        case 32: case 33: case 34: case 35: case 37: case 38: case 39: case 44: case 64:
            lg_shape_error = 2;
            return 2;
        default:
            lg_warning("lg_shape_push_ink: transfer mode %d drawn as a copy", mode);
            fill = FillOpaqueStippled;
            break;
        }
        if (verb == 15 || verb == 16)
            pattern = nullptr, tile = 0;
    }
    if (verb == 16)
        fill = FillSolid;

    // Changes gather in a copy of the cached values, and only fields that differ enter the mask.
    XGCValues v = d->cache;
    unsigned long mask = 0;
    /* A tile serves only drawables of its own depth (an offscreen mirror
     * may differ from the screen the pattern was made for): the pattern's
     * one-bit form draws elsewhere. */
    if (tile && pixpat_depth(tile) != d->depth)
        tile = 0;
    if (tile && fill != FillSolid) {
        fill = FillTiled;
        if (v.tile != static_cast<Pixmap>(tile)) {
            v.tile = static_cast<Pixmap>(tile);
            mask |= GCTile;
        }
    } else if (pattern && fill != FillSolid) {
        // Uniform patterns need no stipple when opaque: all ones is plain foreground, all zeros
        // plain background. After mode 4's swap, all ones gives the ink's back colour.
        if (fill == FillOpaqueStippled && all_bytes(pattern, 0xFF)) {
            fill = FillSolid;
        } else if (fill == FillOpaqueStippled && all_bytes(pattern, 0x00)) {
            fill = FillSolid;
            fg = bg;
        } else if (!(d->stipple && std::memcmp(d->pat, pattern, 8) == 0 && d->pat_inverted == d->inverted)) {
            write_stipple(d, pattern, d->inverted);
            v.stipple = d->stipple;
            // Set again although the pixmap is the same: X does not promise that a context notices
            // later drawing into its stipple.
            mask |= GCStipple;
        }
    }
    // Line width goes through here as the smaller pen side: a 3 by 1 pen gives 1.
    auto set = [&](auto &field, auto value, unsigned long bit) {
        if (field != value) {
            field = value;
            mask |= bit;
        }
    };
    set(v.foreground, fg, GCForeground);
    set(v.background, bg, GCBackground);
    set(v.function, function, GCFunction);
    set(v.fill_style, fill, GCFillStyle);
    set(v.line_width, std::min<int>(ink->penSize.h, ink->penSize.v), GCLineWidth);
    set(v.ts_x_origin, static_cast<int>(ink->hOff), GCTileStipXOrigin);
    set(v.ts_y_origin, static_cast<int>(ink->vOff), GCTileStipYOrigin);

    if (lg_shape *clip = ink->clipShape) {
        if (clip->marker != kLgShapeLive)
            lg_error("Attempt to clip on dead shape");
        // Detached first, so that the ink no longer refers to a shape that is freed or kept below.
        ink->clipShape = nullptr;
        const lg_shape_xform t = xform_of(ink);
        lg_shape_transform(clip, &t);
        if (lg_shape_to_native_region(clip, nullptr)) {
            lg_shape_free(clip);
            return lg_shape_error;
        }
        // An equal region spares the request; otherwise the new shape is kept for the next
        // comparison.
        if (d->clip && XEqualRegion(d->clip->region, clip->region)) {
            lg_shape_free(clip);
        } else {
            if (d->clip)
                lg_shape_free(d->clip);
            d->clip = clip;
            XSetRegion(display, d->gc, clip->region);
        }
    }
    if (mask) {
        XChangeGC(display, d->gc, mask, &v);
        d->cache = v;
    }
    return 0;
}

/* Drawing on X: the graphics context loaded from the ink (transfer modes,
 * patterns as stipples or tiles, pen width, pattern origin, clip), and each
 * kind of shape filled or framed, with the highlight exchange of mode 50.
 * The caller frees the shape it draws. */
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/x/drawable_x.h"
#include "toolbox/quickdraw/x/shape_x.h"

#include "toolbox/core/base.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>


using namespace lg_x;

namespace {

/* The ink's transform as a shape transform. */
lg_shape_xform xform_of(const lg_shape_ink *ink)
{
    return {static_cast<SInt16>(ink->hNum), static_cast<SInt16>(ink->hDen), static_cast<SInt16>(ink->vNum),
            static_cast<SInt16>(ink->vDen), static_cast<SInt16>(ink->hOff), static_cast<SInt16>(ink->vOff)};
}

void write_stipple(lg_shape_drawable *d, const UInt8 *pat, bool inverted)
{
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
        for (XImage *im : {xy_image, z_image}) {
            im->byte_order = MSBFirst;
            im->bitmap_bit_order = MSBFirst;
        }
    }
    std::memcpy(stipple_bits, pat, 8);
    /* The default stipple context draws an XYBitmap's 1-bits in 0 and its
     * 0-bits in 1: the stipple is then the inverted pattern. */
    XPutImage(display, d->stipple, stipple_gc, inverted ? xy_image : z_image, 0, 0, 0, 0, 8, 8);
}

bool all_bytes(const UInt8 *p, UInt8 b)
{
    return std::all_of(p, p + 8, [b](UInt8 x) { return x == b; });
}

/* The pen sweep of a line: the area the pen rectangle covers from one end
 * to the other. */
lg_xregion line_region(const SInt16 *pts, int pw, int ph)
{
    int x1 = pts[0], y1 = pts[1], x2 = pts[2], y2 = pts[3];
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 || dy == 0) {
        lg_xregion r = XCreateRegion();
        XRectangle rect{};
        if (dx == 0)
            rect = {static_cast<short>(x1), static_cast<short>(std::min(y1, y2)), static_cast<unsigned short>(pw),
                    static_cast<unsigned short>(std::abs(dy) + ph)};
        else
            rect = {static_cast<short>(x1), static_cast<short>(y1), static_cast<unsigned short>(dx + pw),
                    static_cast<unsigned short>(ph)};
        if (r && rect.width && rect.height)
            XUnionRectWithRegion(&rect, r, r);
        return r;
    }
    std::array<XPoint, 6> p{};
    if (dy > 0)
        p = {XPoint{short(x1), short(y1)}, {short(x1 + pw), short(y1)}, {short(x1 + pw + dx), short(y1 + dy)},
             {short(x1 + pw + dx), short(y1 + dy + ph)}, {short(x1 + dx), short(y1 + dy + ph)},
             {short(x1), short(y1 + ph)}};
    else
        p = {XPoint{short(x2), short(y2)}, {short(x2 + pw), short(y2)}, {short(x2 + pw), short(y2 + ph)},
             {short(x2 + pw - dx), short(y2 + ph - dy)}, {short(x2 - dx), short(y2 + ph - dy)},
             {short(x2 - dx), short(y2 - dy)}};
    return XPolygonRegion(p.data(), 6, EvenOddRule);
}

/* Exchanges the background and highlight pixels inside the context's
 * clip, reading back at most 128 rows at a time. */
int hilite_badmatch = 0;
int (*hilite_previous)(Display *, XErrorEvent *) = nullptr;
int hilite_error_handler(Display *dpy, XErrorEvent *e)
{
    if (e->error_code == BadMatch) {
        hilite_badmatch = 1;
        return 0;
    }
    return hilite_previous ? hilite_previous(dpy, e) : 0;
}

void do_hilite(lg_shape_drawable *d, XRectangle box, unsigned long hilite, unsigned long back)
{
    int x = box.x, y = box.y, w = box.width, h = box.height;
    if (d->kind == 1) {
        w = std::min(w, d->width - x);
        h = std::min(h, d->height - y);
    }
    if (w <= 0 || h <= 0)
        return;
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    table[back & 0xFF] = static_cast<unsigned char>(hilite);
    table[hilite & 0xFF] = static_cast<unsigned char>(back);
    for (int top = y; top < y + h; top += 128) {
        const int rows = std::min(128, y + h - top);
        XSync(display, False);
        hilite_badmatch = 0;
        hilite_previous = XSetErrorHandler(hilite_error_handler);
        XImage *im = XGetImage(display, d->xd, x, top, static_cast<unsigned>(w), static_cast<unsigned>(rows),
                               AllPlanes, ZPixmap);
        XSync(display, False);
        XSetErrorHandler(hilite_previous);
        if (hilite_badmatch || !im) {
            if (im)
                XDestroyImage(im);
            lg_warning("do_hilite: BadMatch for XGetImage");
            return;
        }
        if (d->depth != 24) {
            auto *bytes = reinterpret_cast<unsigned char *>(im->data);
            const std::size_t n = static_cast<std::size_t>(im->bytes_per_line) * static_cast<std::size_t>(rows);
            if (im->bits_per_pixel == 8)
                for (std::size_t i = 0; i < n; ++i)
                    bytes[i] = table[bytes[i]];
            else
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < w; ++c) {
                        const unsigned long p = XGetPixel(im, c, r);
                        XPutPixel(im, c, r, p == back ? hilite : p == hilite ? back : p);
                    }
        } else {
            auto *words = reinterpret_cast<std::uint32_t *>(im->data);
            const std::uint32_t t = words[0] & 0xFF000000u;
            const std::size_t n = static_cast<std::size_t>(im->bytes_per_line) / 4 * static_cast<std::size_t>(rows);
            for (std::size_t i = 0; i < n; ++i) {
                if (words[i] == (back | t))
                    words[i] = static_cast<std::uint32_t>(hilite | t);
                else if (words[i] == (hilite | t))
                    words[i] = static_cast<std::uint32_t>(back | t);
            }
        }
        XPutImage(display, d->xd, d->gc, im, 0, 0, x, top, static_cast<unsigned>(w), static_cast<unsigned>(rows));
        XDestroyImage(im);
    }
}

void frame_rect(lg_shape_ink *ink, lg_shape *s)
{
    lg_shape_drawable *d = ink->drawable;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    const Rect &r = s->rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    XRectangle bands[4];
    int n = 0;
    auto band = [&](int x, int y, int bw, int bh) {
        bands[n++] = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(std::max(bw, 0)),
                      static_cast<unsigned short>(std::max(bh, 0))};
    };
    band(r.left, r.top, w, ph);
    if (r.top < r.bottom - ph)
        band(r.left, r.bottom - ph, w, ph);
    band(r.left, r.top + ph, pw, h - 2 * ph);
    if (r.left < r.right - pw)
        band(r.right - pw, r.top + ph, pw, h - 2 * ph);
    XFillRectangles(display, d->xd, d->gc, bands, n);
}

void frame_poly(lg_shape_ink *ink, lg_shape *s)
{
    lg_shape_drawable *d = ink->drawable;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    for (SInt32 i = 0; i + 1 < s->npoints; ++i) {
        int x1 = s->points[2 * i], y1 = s->points[2 * i + 1], x2 = s->points[2 * i + 2], y2 = s->points[2 * i + 3];
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dx = x2 - x1, dy = y2 - y1;
        if (pw == 1 && ph == 1) {
            x2 = std::min(x2, 16000);
            y2 = std::min(y2, 16000);
            if (dx == 0)
                (y2 > y1 ? y2 : y1) += 1;
            else if (dy == 0)
                x2 += 1;
            XDrawLine(display, d->xd, d->gc, x1, y1, x2, y2);
        } else if (dx == 0) {
            XFillRectangle(display, d->xd, d->gc, x1, std::min(y1, y2), static_cast<unsigned>(pw),
                           static_cast<unsigned>(std::abs(dy) + ph));
        } else if (dy == 0) {
            XFillRectangle(display, d->xd, d->gc, x1, y1, static_cast<unsigned>(dx + pw), static_cast<unsigned>(ph));
        } else {
            std::array<XPoint, 6> p{};
            if (dy > 0)
                p = {XPoint{short(x1), short(y1)}, {short(pw), 0}, {short(dx), short(dy)}, {0, short(ph)},
                     {short(-pw), 0}, {short(-dx), short(-dy)}};
            else
                p = {XPoint{short(x2), short(y2)}, {short(pw), 0}, {0, short(ph)}, {short(-dx), short(-dy)},
                     {short(-pw), 0}, {0, short(-ph)}};
            XFillPolygon(display, d->xd, d->gc, p.data(), 6, Convex, CoordModePrevious);
        }
    }
}

/* Fills an X region through the context's clip, then puts the drawable's
 * clip back. */
void fill_area(lg_shape_ink *ink, lg_xregion area)
{
    lg_shape_drawable *d = ink->drawable;
    XRectangle box{};
    XClipBox(area, &box);
    XSetRegion(display, d->gc, area);
    if (box.width && box.height) {
        if (ink->mode == 50)
            do_hilite(d, box, ink->hilite, ink->back);
        else
            XFillRectangle(display, d->xd, d->gc, box.x, box.y, box.width, box.height);
    }
    XSetRegion(display, d->gc, d->clip->region);
}

lg_xregion shrunk_copy(lg_xregion r, int dx, int dy)
{
    lg_xregion c = XCreateRegion();
    XUnionRegion(r, c, c);
    XShrinkRegion(c, dx, dy);
    return c;
}

} // namespace

/* ---- The context from the ink ---------------------------------------------- */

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
        if (fill == FillOpaqueStippled && all_bytes(pattern, 0xFF)) {
            fill = FillSolid;
        } else if (fill == FillOpaqueStippled && all_bytes(pattern, 0x00)) {
            fill = FillSolid;
            fg = bg;
        } else if (!(d->stipple && std::memcmp(d->pat, pattern, 8) == 0 && d->pat_inverted == d->inverted)) {
            write_stipple(d, pattern, d->inverted);
            v.stipple = d->stipple;
            mask |= GCStipple;
        }
    }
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
        ink->clipShape = nullptr;
        const lg_shape_xform t = xform_of(ink);
        lg_shape_transform(clip, &t);
        if (lg_shape_to_native_region(clip, nullptr)) {
            lg_shape_free(clip);
            return lg_shape_error;
        }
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

/* ---- Drawing shapes ---------------------------------------------------------- */

void lg_shape_draw(lg_shape_ink *ink, lg_shape *s)
{
    lg_shape_error = 0;
    lg_shape_check(s);
    if (!ink)
        return;
    if (lg_shape_push_ink(ink))
        return;
    lg_shape_drawable *d = ink->drawable;
    const lg_shape_xform t = xform_of(ink);
    lg_shape_transform(s, &t);
    const bool frame = ink->verb == 0;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    if (ink->mode == 50 && !s->region) {
        if (s->npoints == 2) {
            s->region = line_region(s->points, pw, ph);
            std::free(s->points);
            s->points = nullptr;
            s->npoints = 0;
            ink->verb = 1;
        } else if (lg_shape_to_native_region(s, nullptr)) {
            return;
        }
    }
    if (s->npoints) {
        if (!frame) {
            std::vector<XPoint> p(static_cast<std::size_t>(s->npoints));
            for (SInt32 i = 0; i < s->npoints; ++i)
                p[static_cast<std::size_t>(i)] = {s->points[2 * i], s->points[2 * i + 1]};
            XFillPolygon(display, d->xd, d->gc, p.data(), s->npoints, Complex, CoordModeOrigin);
        } else {
            frame_poly(ink, s);
        }
        return;
    }
    const SInt16 w = static_cast<SInt16>(s->rect.right - s->rect.left);
    const SInt16 h = static_cast<SInt16>(s->rect.bottom - s->rect.top);
    const bool oval = s->ovalWidth == w && s->ovalHeight == h && w && h;
    if (oval && !s->region) {
        Rect clip = ink->clipBox;
        clip.top = static_cast<SInt16>(clip.top * ink->vNum / (ink->vDen ? ink->vDen : 1) + ink->vOff);
        clip.bottom = static_cast<SInt16>(clip.bottom * ink->vNum / (ink->vDen ? ink->vDen : 1) + ink->vOff);
        if (lg_shape_to_native_region(s, &clip))
            return;
        s->rounded = true;
    } else if (s->ovalWidth && s->ovalHeight) {
        if (!s->region && lg_shape_to_native_region(s, nullptr))
            return;
        s->rounded = true;
    }
    if ((s->startAngle || s->arcAngle) && !s->region) {
        const int start = (90 - s->startAngle) * 64, extent = -s->arcAngle * 64;
        if (frame)
            XDrawArc(display, d->xd, d->gc, s->rect.left, s->rect.top, static_cast<unsigned>(std::max<int>(w, 0)),
                     static_cast<unsigned>(std::max<int>(h, 0)), start, extent);
        else
            XFillArc(display, d->xd, d->gc, s->rect.left, s->rect.top, static_cast<unsigned>(std::max<int>(w, 0)),
                     static_cast<unsigned>(std::max<int>(h, 0)), start, extent);
        return;
    }
    if (s->region) {
        if (d->clip) {
            lg_xregion area = XCreateRegion();
            Rect inset = s->rect;
            inset.left = static_cast<SInt16>(inset.left + pw);
            inset.right = static_cast<SInt16>(inset.right - pw);
            inset.top = static_cast<SInt16>(inset.top + ph);
            inset.bottom = static_cast<SInt16>(inset.bottom - ph);
            if (!frame) {
                XIntersectRegion(s->region, d->clip->region, area);
            } else if (s->rounded && inset.left < inset.right && inset.top < inset.bottom) {
                lg_shape *inner = nullptr;
                if (oval || s->ovalWidth <= pw || s->ovalHeight <= ph)
                    inner = lg_shape_oval(&inset);
                else
                    inner = lg_shape_rrect(&inset, static_cast<SInt16>(s->ovalWidth - pw),
                                           static_cast<SInt16>(s->ovalHeight - ph));
                if (inner && lg_shape_to_native_region(inner, nullptr) == 0) {
                    XSubtractRegion(s->region, inner->region, area);
                    XIntersectRegion(area, d->clip->region, area);
                }
                if (inner)
                    lg_shape_free(inner);
            } else {
                lg_xregion in = shrunk_copy(s->region, pw, ph);
                XSubtractRegion(s->region, in, area);
                XDestroyRegion(in);
                XIntersectRegion(area, d->clip->region, area);
            }
            fill_area(ink, area);
            XDestroyRegion(area);
        }
        return;
    }
    if (!frame) {
        Rect r = s->rect;
        if (d->clip) {
            const Rect c = d->clip->rect;
            r.left = std::max(r.left, c.left);
            r.top = std::max(r.top, c.top);
            r.right = std::min(r.right, c.right);
            r.bottom = std::min(r.bottom, c.bottom);
        }
        if (r.left < r.right && r.top < r.bottom)
            XFillRectangle(display, d->xd, d->gc, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                           static_cast<unsigned>(r.bottom - r.top));
    } else {
        frame_rect(ink, s);
    }
}

Boolean lg_shape_ink_has_drawable(const lg_shape_ink *ink)
{
    return ink && ink->drawable ? 1 : 0;
}

void lg_shape_to_rectangles(lg_shape_ink *ink, lg_shape *s, SInt32 *count, const lg_shape_box **boxes)
{
    lg_shape_error = 0;
    lg_shape_check(s);
    lg_shape *clip = ink->clipShape;
    if (clip && clip->marker != kLgShapeLive)
        lg_error("Attempt to clip on dead shape");
    if (clip && !clip->region && lg_shape_to_native_region(clip, nullptr))
        return;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    if (s->npoints) {
        if (ink->verb == 0) {
            if (s->npoints != 2)
                lg_error("Attempt to frame Polygon");
            if (s->region)
                XDestroyRegion(s->region);
            s->region = line_region(s->points, pw, ph);
            ink->verb = 1;
        } else if (!s->region && lg_shape_to_native_region(s, nullptr)) {
            return;
        }
    } else if (s->ovalWidth && s->ovalHeight) {
        if (!s->region && lg_shape_to_native_region(s, nullptr))
            return;
        s->rounded = true;
    }
    if (s->startAngle || s->arcAngle)
        return;
    if (!s->region && lg_shape_to_native_region(s, nullptr))
        return;
    lg_xregion area = XCreateRegion();
    if (!area) {
        lg_shape_error = 4;
        return;
    }
    if (ink->verb == 0) {
        Rect inset = s->rect;
        inset.left = static_cast<SInt16>(inset.left + pw);
        inset.right = static_cast<SInt16>(inset.right - pw);
        inset.top = static_cast<SInt16>(inset.top + ph);
        inset.bottom = static_cast<SInt16>(inset.bottom - ph);
        lg_shape *inner = nullptr;
        if (s->rounded && inset.left < inset.right && inset.top < inset.bottom &&
            (inner = lg_shape_oval(&inset)) && lg_shape_to_native_region(inner, nullptr) == 0) {
            XSubtractRegion(s->region, inner->region, area);
        } else {
            lg_xregion in = shrunk_copy(s->region, pw, ph);
            XSubtractRegion(s->region, in, area);
            XDestroyRegion(in);
        }
        if (inner)
            lg_shape_free(inner);
    } else {
        XUnionRegion(s->region, area, area);
    }
    if (clip)
        XIntersectRegion(area, clip->region, area);
    XDestroyRegion(s->region);
    s->region = area;
    *boxes = lg_shape_region_boxes(area, count);
}

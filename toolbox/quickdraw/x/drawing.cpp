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

/* Exchanges the background and highlight pixels inside the context's
 * clip, reading back at most 128 rows at a time. */
int hilite_badmatch = 0;
int (*hilite_previous)(Display *, XErrorEvent *) = nullptr;
// BadMatch is what the server answers when XGetImage asks for pixels it cannot read back. Xlib's
// default handler would end the program, so the error becomes a flag that do_hilite tests after
// its read; other errors go on to the handler that was set before.
int hilite_error_handler(Display *dpy, XErrorEvent *e)
{
    if (e->error_code == BadMatch) {
        hilite_badmatch = 1;
        return 0;
    }
    return hilite_previous ? hilite_previous(dpy, e) : 0;
}

// Works on the whole of box and leaves it to the context's clip to protect pixels outside the
// shape, so fill_area must have set that clip to the shape's region before the call.
void do_hilite(lg_shape_drawable *d, XRectangle box, unsigned long hilite, unsigned long back)
{
    int x = box.x, y = box.y, w = box.width, h = box.height;
    // An XGetImage reaching past a pixmap's edge is a BadMatch. With a pixmap 100 wide, x 90 and w
    // 20, w becomes 10; a cut to zero or less ends at the test below.
    if (d->kind == 1) {
        w = std::min(w, d->width - x);
        h = std::min(h, d->height - y);
    }
    if (w <= 0 || h <= 0)
        return;
    // An identity table with two entries swapped: with back 0 and hilite 5, byte 0 becomes 5, byte
    // 5 becomes 0 and other bytes stay as they are.
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    table[back & 0xFF] = static_cast<unsigned char>(hilite);
    table[hilite & 0xFF] = static_cast<unsigned char>(back);
    // A box 300 rows high is done in strips of 128, 128 and 44 rows.
    for (int top = y; top < y + h; top += 128) {
        const int rows = std::min(128, y + h - top);
        // Flushes out errors of earlier requests while the old handler is still in place, so that
        // the flag can only speak of the read below.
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
        // At 8 bits a pixel the table runs over whole rows, padding included, which is harmless
        // because padding is not sent back. Other sizes go pixel by pixel, comparing full values.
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
            // The top byte of a 32-bit word holds no colour at depth 24, and the server may fill
            // it. It is taken from the first pixel and added to both colours before comparing: if
            // it is 0xFF, a back of 0x00FFFFFF is looked for as 0xFFFFFFFF.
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

// Paints the frame as four bands inside the rectangle. The side bands start below the top band and
// are two pen heights shorter, so corners are not painted twice: a 10 by 8 rectangle at (0, 0)
// with a 1 by 1 pen gives rows 0 and 7 in full, then columns 0 and 9 over rows 1 to 6.
void frame_rect(lg_shape_ink *ink, lg_shape *s)
{
    lg_shape_drawable *d = ink->drawable;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    const Rect &r = s->rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    XRectangle bands[4];
    int n = 0;
    // Sizes are clamped at 0 because XRectangle holds them unsigned: a height of -1 would turn
    // into 65535.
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

/* Each edge of an open polygon (count - 1 edges) as the pen's sweep, the
 * same pixels the software rasteriser gives a line: the pixels of the X
 * server's thin lines are its own to choose (with or without the last
 * point), and its wide lines are not a pen hanging below and to the
 * right. The sweep's boxes are apart, so that an exclusive-or mode inverts
 * each pixel of an edge once. */
void frame_poly(lg_shape_ink *ink, lg_shape *s)
{
    lg_shape_drawable *d = ink->drawable;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    for (SInt32 i = 0; i + 1 < s->npoints; ++i) {
        // The points lie flat, two numbers each, so edge 1 starts at points[2] and ends with the
        // pair at points[4].
        lg_xregion sweep = lg_shape_line_region(s->points + 2 * i, pw, ph);
        if (!sweep) {
            lg_shape_error = 4;
            return;
        }
        SInt32 count = 0;
        const lg_shape_box *boxes = lg_shape_region_boxes(sweep, &count);
        std::vector<XRectangle> rects(static_cast<std::size_t>(count));
        for (SInt32 k = 0; k < count; ++k) {
            const lg_shape_box &b = boxes[k];
            rects[static_cast<std::size_t>(k)] = {b.x1, b.y1, static_cast<unsigned short>(b.x2 - b.x1),
                                                 static_cast<unsigned short>(b.y2 - b.y1)};
        }
        if (count)
            XFillRectangles(display, d->xd, d->gc, rects.data(), count);
        XDestroyRegion(sweep);
    }
}

/* Fills an X region through the context's clip, then puts the drawable's
 * clip back. */
void fill_area(lg_shape_ink *ink, lg_xregion area)
{
    lg_shape_drawable *d = ink->drawable;
    XRectangle box{};
    XClipBox(area, &box);
    // XSetRegion replaces the clip and does not add to it, so area must already be cut to the
    // drawable's clip. One rectangle over the bounding box then paints just the region.
    XSetRegion(display, d->gc, area);
    if (box.width && box.height) {
        if (ink->mode == 50)
            do_hilite(d, box, ink->hilite, ink->back);
        else
            XFillRectangle(display, d->xd, d->gc, box.x, box.y, box.width, box.height);
    }
    // Needs a drawable with a clip; lg_shape_draw calls here only when d->clip is set.
    XSetRegion(display, d->gc, d->clip->region);
}

} // namespace

/* ---- The context from the ink ---------------------------------------------- */

/* ---- Drawing shapes ---------------------------------------------------------- */

void lg_shape_draw(lg_shape_ink *ink, lg_shape *s)
{
    // Loads the context, moves the shape to drawable coordinates in place, then takes the first
    // form that fits: points, arc, region or plain rectangle. Ovals and round corners become
    // regions on the way. The shape is changed by this and should not be drawn again as if it were
    // still in the ink's coordinates.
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
    // The highlight exchange is reached only through fill_area, which wants a region, so the shape
    // is turned into one first. A two-point line encloses nothing and takes the sweep of the pen
    // instead.
    if (ink->mode == 50 && !s->region) {
        if (s->npoints == 2) {
            s->region = lg_shape_line_region(s->points, pw, ph);
            if (!s->region) {
                lg_shape_error = 4;
                return;
            }
            // With the points gone the shape no longer counts as a polygon below, and its region
            // is used.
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
    // Corners as wide and high as the rectangle itself make a full oval: 40 by 20 corners on a 40
    // by 20 rectangle, where 10 by 10 would only round it.
    const bool oval = s->ovalWidth == w && s->ovalHeight == h && w && h;
    if (oval && !s->region) {
        Rect clip = ink->clipBox;
        // The clip's rows get the ink's scale and offset: top 100 with vNum 1, vDen 2 and vOff 10
        // becomes 60. A zero vDen counts as 1.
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
        // QuickDraw counts degrees clockwise from twelve o'clock, X counts 64ths of a degree
        // anticlockwise from three o'clock. Start 0 with arc 90 becomes start 5760 and extent
        // -5760, the upper right quarter.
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
            // A fresh region takes the result, so the shape's own region is left whole; area is
            // destroyed here after the fill.
            lg_xregion area = frame ? lg_shape_frame_region(s, pw, ph) : XCreateRegion();
            if (!area) {
                lg_shape_error = 4;
                return;
            }
            if (frame)
                XIntersectRegion(area, d->clip->region, area);
            else
                XIntersectRegion(s->region, d->clip->region, area);
            fill_area(ink, area);
            XDestroyRegion(area);
        }
        return;
    }
    if (!frame) {
        Rect r = s->rect;
        // Cuts the rectangle to the clip's box. Sides 0 to 500 against a clip of 600 to 700 give
        // left 600 and right 500, and the test below then draws nothing; it also keeps a negative
        // width from being cast to unsigned.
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

// Answers with boxes that belong to the shape, held in its plain array or got from its region, so
// the caller must finish with them before freeing the shape. An early return on failure leaves
// count and boxes unwritten. The ink must not be null.
void lg_shape_to_rectangles(lg_shape_ink *ink, lg_shape *s, SInt32 *count, const lg_shape_box **boxes)
{
    lg_shape_error = 0;
    lg_shape_check(s);
    lg_shape *clip = ink->clipShape;
    if (clip && clip->marker != kLgShapeLive)
        lg_error("Attempt to clip on dead shape");
    // The clip shape is converted in place, because the intersection at the end reads its region.
    if (clip && !clip->region && lg_shape_to_native_region(clip, nullptr))
        return;
    const int pw = ink->penSize.h, ph = ink->penSize.v;
    lg_xregion area = nullptr;
    if (s->npoints) {
        if (ink->verb == 0) {
            if (s->npoints != 2)
                lg_error("Attempt to frame Polygon");
            area = lg_shape_line_region(s->points, pw, ph);
            // The sweep is already the area to paint, so the ink is switched from framing to
            // filling, and stays so after the return.
            ink->verb = 1;
        } else {
            if (!s->region && lg_shape_to_native_region(s, nullptr))
                return;
            // Union with an empty region makes a copy; the shape's old region is destroyed at the
            // end and cannot serve as the result itself.
            area = XCreateRegion();
            if (area)
                XUnionRegion(s->region, area, area);
        }
    } else if (s->startAngle || s->arcAngle) {
        /* An arc: its wedge of the oval, or of the oval's frame. */
        area = lg_shape_arc_region(s, pw, ph, ink->verb == 0);
    } else if (!clip && !s->region && !(s->ovalWidth && s->ovalHeight) && pw >= 0 && ph >= 0) {
        /* A plain rectangle, unclipped: its boxes straight from its sides,
         * already banded as the regions below would give them, kept in the
         * shape itself; no X region is made for the commonest shape a
         * window draws, and the shape stays the rectangle it was. */
        s->rounded = false;
        const Rect &r = s->rect;
        // An empty rectangle to be filled leaves the count at 0. Box sides go in as left, right,
        // top, bottom, so these differ from the order in Rect.
        int n = 0;
        if (ink->verb == 0)
            n = lg_shape_plain_frame_boxes(r, pw, ph, s->plain);
        else if (r.left < r.right && r.top < r.bottom)
            s->plain[n++] = lg_shape_box{r.left, r.right, r.top, r.bottom};
        *count = n;
        *boxes = s->plain;
        return;
    } else {
        if (!s->region && lg_shape_to_native_region(s, nullptr))
            return;
        s->rounded = s->ovalWidth && s->ovalHeight;
        if (ink->verb == 0) {
            area = lg_shape_frame_region(s, pw, ph);
        } else {
            area = XCreateRegion();
            if (area)
                XUnionRegion(s->region, area, area);
        }
    }
    if (!area) {
        lg_shape_error = 4;
        return;
    }
    if (clip)
        XIntersectRegion(area, clip->region, area);
    // The old region can go only now, since area may have been built from it. The shape then owns
    // area in its place.
    if (s->region)
        XDestroyRegion(s->region);
    s->region = area;
    *boxes = lg_shape_region_boxes(area, count);
}

/* Device-space shapes over X regions: the pool of rectangle records, the
 * constructors, the X region of each kind of shape, set operations,
 * equality, transforms and the outline that region recording accumulates.
 * Xlib's regions live in the client, so none of this needs a display. */
#include "toolbox/quickdraw/x/shape_x.h"

#include "toolbox/core/base.h"

#include <X11/Xregion.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(BOX) == sizeof(lg_shape_box) && offsetof(BOX, x2) == offsetof(lg_shape_box, x2) &&
                  offsetof(BOX, y1) == offsetof(lg_shape_box, y1) && offsetof(BOX, y2) == offsetof(lg_shape_box, y2),
              "Xlib's boxes are handed out as lg_shape_box");

namespace {

constexpr int kPoolSize = 10;
lg_shape pool[kPoolSize];

bool in_pool(const lg_shape *s)
{
    return s >= pool && s < pool + kPoolSize;
}

SInt16 clamp16(long v)
{
    return static_cast<SInt16>(std::clamp<long>(v, -32768, 32767));
}

lg_shape *new_record()
{
    auto *s = static_cast<lg_shape *>(std::calloc(1, sizeof(lg_shape)));
    if (!s) {
        lg_shape_error = 4;
        return nullptr;
    }
    s->marker = kLgShapeLive;
    return s;
}

/* A new region shape around an X region it takes over; the rect is the
 * region's clip box. Nil (and the region destroyed) when out of memory. */
lg_shape *region_shape(lg_xregion region)
{
    if (!region) {
        lg_shape_error = 4;
        return nullptr;
    }
    lg_shape *s = new_record();
    if (!s) {
        XDestroyRegion(region);
        return nullptr;
    }
    s->region = region;
    s->rect = lg_shape_region_rect(region);
    return s;
}

/* The even-odd region of a polygon of (x, y) pairs. */
lg_xregion polygon_region(const SInt16 *xy, SInt32 n)
{
    std::vector<XPoint> pts(static_cast<std::size_t>(n));
    for (SInt32 i = 0; i < n; ++i)
        pts[static_cast<std::size_t>(i)] = {xy[2 * i], xy[2 * i + 1]};
    return XPolygonRegion(pts.data(), n, EvenOddRule);
}

void add_rect(lg_xregion region, long x, long y, long w, long h)
{
    if (w <= 0 || h <= 0)
        return;
    XRectangle r{clamp16(x), clamp16(y), static_cast<unsigned short>(std::min(w, 65535L)),
                 static_cast<unsigned short>(std::min(h, 65535L))};
    XUnionRectWithRegion(&r, region, region);
}

/* The rectangles, ovals and rounded rectangles, row by row: a pixel belongs
 * to the shape when its centre lies inside the rectangle with its corners
 * cut by the quarters of the corner ellipse (semi-axes half the oval width
 * and height), on the ellipse counting as inside. An oval so touches all
 * four sides of its rectangle and is symmetric both ways at every size,
 * odd or even; a plain rectangle is its own one row. Rows outside the clip
 * box's rows (ovals drawn on the screen) are left out, so that a large
 * oval of which little is visible costs little. */
lg_xregion rounded_rect_region(const Rect &r, SInt16 ovalW, SInt16 ovalH, const Rect *clip)
{
    const long w = static_cast<long>(r.right) - r.left, h = static_cast<long>(r.bottom) - r.top;
    std::vector<lg_shape_box> rows;
    if (w <= 0 || h <= 0)
        return lg_shape_banded_region(rows);
    long first = 0, last = h;
    if (clip) {
        first = std::max(first, static_cast<long>(clip->top) - r.top);
        last = std::min(last, static_cast<long>(clip->bottom) - r.top);
    }
    const double a = std::clamp<long>(ovalW, 0, w) / 2.0, b = std::clamp<long>(ovalH, 0, h) / 2.0;
    const bool rounded = a > 0 && b > 0;
    auto box = [&](long x1, long y1, long x2, long y2) {
        const lg_shape_box b{clamp16(x1), clamp16(x2), clamp16(y1), clamp16(y2)};
        if (b.x1 < b.x2 && b.y1 < b.y2)
            rows.push_back(b);
    };
    if (!rounded) {
        if (first < last)
            box(r.left, r.top + first, r.right, r.top + last);
        return lg_shape_banded_region(rows);
    }
    for (long y = first; y < last; ++y) {
        /* The row's centre from the nearer corner ellipse's centre, when
         * the row crosses a corner. */
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < b)
            dy = b - centre;
        else if (centre > h - b)
            dy = centre - (h - b);
        long inset = 0;
        if (dy > 0) {
            const double q = dy / b;
            const double cut = a - a * std::sqrt(std::max(0.0, 1.0 - q * q));
            /* The first pixel whose centre is at least `cut` in. */
            inset = static_cast<long>(std::ceil(cut - 0.5 - 1e-9));
            inset = std::max(inset, 0L);
        }
        if (2 * inset < w)
            box(r.left + inset, r.top + y, r.right - inset, r.top + y + 1);
    }
    return lg_shape_banded_region(rows);
}

long scale(long v, long num, long den)
{
    return den ? static_cast<long>(static_cast<std::int32_t>(v * num) / den) : v;
}

long floor_div(long n, long d)
{
    const long q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

/* Whether the centre of pixel (x, y) lies in the wedge of an arc of the
 * rectangle: angles from 12 o'clock clockwise, 45 degrees through the
 * rectangle's top-right corner whatever its proportions. */
struct Wedge {
    double cx, cy, hw, hh, start, extent;
    bool all;
    Wedge(const Rect &r, SInt16 startAngle, SInt16 arcAngle)
    {
        cx = (r.left + r.right) / 2.0;
        cy = (r.top + r.bottom) / 2.0;
        hw = std::max(1, r.right - r.left) / 2.0;
        hh = std::max(1, r.bottom - r.top) / 2.0;
        long from = startAngle, ext = arcAngle;
        if (ext < 0) {
            from += ext;
            ext = -ext;
        }
        all = ext >= 360;
        start = static_cast<double>(((from % 360) + 360) % 360);
        extent = static_cast<double>(ext);
    }
    bool holds(long x, long y) const
    {
        if (all)
            return true;
        const double u = (x + 0.5 - cx) / hw, v = (y + 0.5 - cy) / hh;
        double theta = std::atan2(u, -v) * (180.0 / 3.14159265358979323846);
        if (theta < 0)
            theta += 360.0;
        return std::fmod(theta - start + 720.0, 360.0) < extent;
    }
};

} // namespace

lg_xregion lg_shape_line_region(const SInt16 *pts, int pw, int ph)
{
    long x1 = pts[0], y1 = pts[1], x2 = pts[2], y2 = pts[3];
    std::vector<lg_shape_box> rows;
    if (pw <= 0 || ph <= 0)
        return lg_shape_banded_region(rows);
    const bool x_major = std::labs(x2 - x1) >= std::labs(y2 - y1);
    /* The same pixels whichever end the line starts from: the left end
     * first along x, the upper one along y. */
    if (x_major ? x2 < x1 : y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long top = std::min(y1, y2), bottom = std::max(y1, y2) + ph;
    std::vector<long> lo(static_cast<std::size_t>(bottom - top), LONG_MAX), hi(lo.size(), LONG_MIN);
    const long major = x_major ? x2 - x1 : y2 - y1, minor = x_major ? y2 - y1 : x2 - x1;
    for (long i = 0; i <= major; ++i) {
        /* The other coordinate rounded to nearest, halves downward or
         * rightward. */
        const long off = major ? floor_div(2 * i * minor + major, 2 * major) : 0;
        const long x = x_major ? x1 + i : x1 + off, y = x_major ? y1 + off : y1 + i;
        for (long row = y; row < y + ph; ++row) {
            const auto k = static_cast<std::size_t>(row - top);
            lo[k] = std::min(lo[k], x);
            hi[k] = std::max(hi[k], x + pw);
        }
    }
    rows.reserve(lo.size());
    for (std::size_t k = 0; k < lo.size(); ++k)
        if (lo[k] < hi[k])
            rows.push_back(lg_shape_box{clamp16(lo[k]), clamp16(hi[k]), clamp16(top + static_cast<long>(k)),
                                        clamp16(top + static_cast<long>(k) + 1)});
    return lg_shape_banded_region(rows);
}

int lg_shape_plain_frame_boxes(const Rect &r, int pw, int ph, lg_shape_box out[4])
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return 0;
    if (2 * pw >= w || 2 * ph >= h) {
        out[0] = lg_shape_box{r.left, r.right, r.top, r.bottom};
        return 1;
    }
    const SInt16 t2 = static_cast<SInt16>(r.top + ph), b2 = static_cast<SInt16>(r.bottom - ph);
    const SInt16 l2 = static_cast<SInt16>(r.left + pw), r2 = static_cast<SInt16>(r.right - pw);
    int n = 0;
    if (ph > 0)
        out[n++] = lg_shape_box{r.left, r.right, r.top, t2};
    if (pw > 0) {
        out[n++] = lg_shape_box{r.left, l2, t2, b2};
        out[n++] = lg_shape_box{r2, r.right, t2, b2};
    }
    if (ph > 0)
        out[n++] = lg_shape_box{r.left, r.right, b2, r.bottom};
    return n;
}

lg_xregion lg_shape_frame_region(lg_shape *s, int pw, int ph)
{
    lg_shape_check(s);
    if (!s->region && lg_shape_to_native_region(s, nullptr))
        return nullptr;
    const Rect &r = s->rect;
    const SInt16 w = static_cast<SInt16>(r.right - r.left), h = static_cast<SInt16>(r.bottom - r.top);
    const bool rounded = s->ovalWidth && s->ovalHeight;
    if (!rounded && s->region->numRects == 1 && s->region->rects[0].x1 == r.left && s->region->rects[0].x2 == r.right &&
        s->region->rects[0].y1 == r.top && s->region->rects[0].y2 == r.bottom && pw >= 0 && ph >= 0) {
        /* The commonest shape drawn: its bands laid out at once rather
         * than found through regions. */
        lg_shape_box bands[4];
        return lg_shape_boxes_region(bands, static_cast<std::size_t>(lg_shape_plain_frame_boxes(r, pw, ph, bands)));
    }
    lg_xregion area = XCreateRegion();
    if (!area)
        return nullptr;
    Rect inset{static_cast<SInt16>(r.top + ph), static_cast<SInt16>(r.left + pw), static_cast<SInt16>(r.bottom - ph),
               static_cast<SInt16>(r.right - pw)};
    lg_xregion inner = nullptr;
    if (rounded && inset.left < inset.right && inset.top < inset.bottom) {
        /* The inside of an oval is the oval of the inset rectangle; of a
         * rounded rectangle, the rounded rectangle whose corners are
         * smaller by the pen, or that oval when the pen is the wider. */
        const bool oval = s->ovalWidth == w && s->ovalHeight == h;
        if (oval || s->ovalWidth <= pw || s->ovalHeight <= ph)
            inner = rounded_rect_region(inset, static_cast<SInt16>(inset.right - inset.left),
                                        static_cast<SInt16>(inset.bottom - inset.top), nullptr);
        else
            inner = rounded_rect_region(inset, static_cast<SInt16>(s->ovalWidth - pw),
                                        static_cast<SInt16>(s->ovalHeight - ph), nullptr);
    } else if ((inner = XCreateRegion())) {
        XUnionRegion(s->region, inner, inner);
        XShrinkRegion(inner, pw, ph);
    }
    if (!inner) {
        XDestroyRegion(area);
        return nullptr;
    }
    XSubtractRegion(s->region, inner, area);
    XDestroyRegion(inner);
    return area;
}

lg_xregion lg_shape_arc_region(lg_shape *s, int pw, int ph, bool frame)
{
    lg_shape_check(s);
    /* The oval of the arc's rectangle, or its frame, cut to the wedge. */
    lg_shape *oval = lg_shape_oval(&s->rect);
    if (!oval)
        return nullptr;
    lg_xregion base = nullptr;
    if (lg_shape_to_native_region(oval, nullptr) == 0) {
        if (frame) {
            base = lg_shape_frame_region(oval, pw, ph);
        } else {
            base = oval->region;
            oval->region = nullptr;
        }
    }
    lg_shape_free(oval);
    if (!base)
        return nullptr;
    const Wedge wedge(s->rect, s->startAngle, s->arcAngle);
    std::vector<lg_shape_box> rows;
    for (long i = 0; i < base->numRects; ++i) {
        /* Each band's boxes, one row at a time, each box split where the
         * wedge begins and ends. */
        const BOX &b = base->rects[i];
        long j = i;
        while (j < base->numRects && base->rects[j].y1 == b.y1)
            ++j;
        for (long y = b.y1; y < b.y2; ++y)
            for (long k = i; k < j; ++k) {
                const BOX &c = base->rects[k];
                long run = -1;
                for (long x = c.x1; x <= c.x2; ++x) {
                    const bool in = x < c.x2 && wedge.holds(x, y);
                    if (in && run < 0)
                        run = x;
                    else if (!in && run >= 0) {
                        rows.push_back(lg_shape_box{clamp16(run), clamp16(x), clamp16(y), clamp16(y + 1)});
                        run = -1;
                    }
                }
            }
        i = j - 1;
    }
    XDestroyRegion(base);
    return lg_shape_banded_region(rows);
}

SInt32 lg_shape_live_pool_records()
{
    return static_cast<SInt32>(std::count_if(std::begin(pool), std::end(pool),
                                             [](const lg_shape &p) { return p.marker == kLgShapeLive; }));
}

void lg_shape_check(const lg_shape *shape)
{
    if (!shape || shape->marker != kLgShapeLive)
        lg_error("Attempt to operate on dead shape");
}

const lg_shape_box *lg_shape_region_boxes(lg_xregion region, SInt32 *count)
{
    *count = region ? static_cast<SInt32>(region->numRects) : 0;
    return region ? reinterpret_cast<const lg_shape_box *>(region->rects) : nullptr;
}

Rect lg_shape_region_rect(lg_xregion region)
{
    XRectangle box{};
    XClipBox(region, &box);
    Rect r;
    r.top = box.y;
    r.left = box.x;
    r.bottom = clamp16(box.y + box.height);
    r.right = clamp16(box.x + box.width);
    return r;
}

/* ---- Constructors ---------------------------------------------------------- */

lg_shape *lg_shape_rect(const Rect *r)
{
    lg_shape_error = 0;
    lg_shape *s = nullptr;
    for (lg_shape &p : pool)
        if (p.marker == 0) {
            s = &p;
            break;
        }
    if (s)
        *s = lg_shape{};
    else if (!(s = static_cast<lg_shape *>(std::calloc(1, sizeof(lg_shape))))) {
        lg_shape_error = 4;
        return nullptr;
    }
    s->marker = kLgShapeLive;
    s->rect = *r;
    return s;
}

namespace {

/* A rectangle shape with a pair of its 16-bit fields set. */
lg_shape *rect_with(const Rect *r, SInt16 lg_shape::*f1, SInt16 v1, SInt16 lg_shape::*f2, SInt16 v2)
{
    lg_shape *s = lg_shape_rect(r);
    if (s) {
        s->*f1 = v1;
        s->*f2 = v2;
    }
    return s;
}

} // namespace

lg_shape *lg_shape_oval(const Rect *r)
{
    return rect_with(r, &lg_shape::ovalWidth, static_cast<SInt16>(r->right - r->left), &lg_shape::ovalHeight,
                     static_cast<SInt16>(r->bottom - r->top));
}

lg_shape *lg_shape_rrect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight)
{
    return rect_with(r, &lg_shape::ovalWidth, ovalWidth, &lg_shape::ovalHeight, ovalHeight);
}

lg_shape *lg_shape_arc(const Rect *r, SInt16 startAngle, SInt16 arcAngle)
{
    return rect_with(r, &lg_shape::startAngle, startAngle, &lg_shape::arcAngle, arcAngle);
}

lg_shape *lg_shape_poly(const Point *points, SInt32 count)
{
    lg_shape_error = 0;
    lg_shape *s = new_record();
    if (!s)
        return nullptr;
    if (count > 0) {
        s->points = static_cast<SInt16 *>(std::malloc(sizeof(SInt16) * 2 * static_cast<std::size_t>(count)));
        if (!s->points) {
            std::free(s);
            lg_shape_error = 4;
            return nullptr;
        }
        for (SInt32 i = 0; i < count; ++i) {
            s->points[2 * i] = points[i].h;
            s->points[2 * i + 1] = points[i].v;
        }
        s->npoints = count;
    }
    return s;
}

lg_shape *lg_shape_from_boxes(const lg_shape_box *boxes, SInt32 count)
{
    lg_shape_error = 0;
    lg_xregion region = XCreateRegion();
    for (SInt32 i = 0; region && i < count; ++i)
        add_rect(region, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    return region_shape(region);
}

lg_shape *lg_shape_copy(lg_shape *shape)
{
    lg_shape_error = 0;
    lg_shape_check(shape);
    lg_shape *s = new_record();
    if (!s)
        return nullptr;
    *s = *shape;
    s->region = nullptr;
    s->points = nullptr;
    if (shape->region) {
        s->region = XCreateRegion();
        if (s->region)
            XUnionRegion(shape->region, s->region, s->region);
    }
    if (shape->npoints) {
        s->points = static_cast<SInt16 *>(std::malloc(sizeof(SInt16) * 2 * static_cast<std::size_t>(shape->npoints)));
        if (s->points)
            std::memcpy(s->points, shape->points, sizeof(SInt16) * 2 * static_cast<std::size_t>(shape->npoints));
    }
    if ((shape->region && !s->region) || (shape->npoints && !s->points)) {
        if (s->region)
            XDestroyRegion(s->region);
        std::free(s->points);
        std::free(s);
        lg_shape_error = 4;
        return nullptr;
    }
    return s;
}

void lg_shape_free(lg_shape *shape)
{
    if (!shape || shape->marker != kLgShapeLive)
        lg_error("Attempt to free dead shape");
    if (shape->region)
        XDestroyRegion(shape->region);
    std::free(shape->points);
    shape->region = nullptr;
    shape->points = nullptr;
    shape->npoints = 0;
    shape->marker = 0;
    if (!in_pool(shape))
        std::free(shape);
}

/* ---- Questions -------------------------------------------------------------- */

Boolean lg_shape_equal(lg_shape *a, lg_shape *b)
{
    lg_shape_check(a);
    lg_shape_check(b);
    if (a == b)
        return 1;
    if (std::memcmp(&a->rect, &b->rect, sizeof(Rect)) != 0 || a->ovalWidth != b->ovalWidth ||
        a->ovalHeight != b->ovalHeight || a->startAngle != b->startAngle || a->arcAngle != b->arcAngle ||
        a->npoints != b->npoints || !a->region != !b->region)
        return 0;
    if (a->npoints &&
        std::memcmp(a->points, b->points, sizeof(SInt16) * 2 * static_cast<std::size_t>(a->npoints)) != 0)
        return 0;
    if (a->region == b->region)
        return 1;
    return XEqualRegion(a->region, b->region) ? 1 : 0;
}

void lg_shape_bbox(lg_shape *shape, Rect *r)
{
    lg_shape_check(shape);
    *r = shape->rect;
}

Boolean lg_shape_point_in_region(lg_shape *shape, Point pt)
{
    if (!shape)
        return 0;
    lg_shape_check(shape);
    if (!shape->region && lg_shape_to_native_region(shape, nullptr) != 0)
        return 0;
    return XPointInRegion(shape->region, pt.h, pt.v) ? 1 : 0;
}

void lg_shape_rgn_to_rectangles(lg_shape *shape, SInt32 *count, const lg_shape_box **boxes)
{
    lg_shape_check(shape);
    *count = 0;
    *boxes = nullptr;
    if (!shape->region && lg_shape_to_native_region(shape, nullptr) != 0)
        return;
    *boxes = lg_shape_region_boxes(shape->region, count);
}

/* ---- Changes ------------------------------------------------------------------ */

void lg_shape_transform(lg_shape *shape, const lg_shape_xform *t)
{
    lg_shape_check(shape);
    if (t->hNum == t->hDen && t->vNum == t->vDen && t->hOff == 0 && t->vOff == 0)
        return;
    auto mx = [&](long x) { return scale(x, t->hNum, t->hDen) + t->hOff; };
    auto my = [&](long y) { return scale(y, t->vNum, t->vDen) + t->vOff; };
    if (shape->region) {
        /* The region is not rescaled row by row: it grows or shrinks by half
         * the change of its box on each side and moves to the box's new
         * place. */
        XRectangle box{};
        XClipBox(shape->region, &box);
        const long dw = box.width - scale(box.width, t->hNum, t->hDen);
        const long dh = (box.height - scale(box.height, t->vNum, t->vDen)) / 2;
        if (dw / 2 || dh)
            XShrinkRegion(shape->region, static_cast<int>(dw / 2), static_cast<int>(dh));
        const long ox = mx(box.x) - box.x - dw / 2, oy = my(box.y) - box.y - dh;
        if (ox || oy)
            XOffsetRegion(shape->region, static_cast<int>(ox), static_cast<int>(oy));
    }
    for (SInt32 i = 0; i < shape->npoints; ++i) {
        shape->points[2 * i] = clamp16(mx(shape->points[2 * i]));
        shape->points[2 * i + 1] = clamp16(my(shape->points[2 * i + 1]));
    }
    shape->ovalWidth = clamp16(scale(shape->ovalWidth, t->hNum, t->hDen));
    shape->ovalHeight = clamp16(scale(shape->ovalHeight, t->vNum, t->vDen));
    shape->rect.top = clamp16(my(shape->rect.top));
    shape->rect.bottom = clamp16(my(shape->rect.bottom));
    shape->rect.left = clamp16(mx(shape->rect.left));
    shape->rect.right = clamp16(mx(shape->rect.right));
}

int lg_shape_to_native_region(lg_shape *shape, const Rect *clipBox)
{
    lg_shape_check(shape);
    lg_shape_error = 0;
    if (shape->region)
        return 0;
    lg_xregion region = nullptr;
    if (shape->npoints) {
        region = polygon_region(shape->points, shape->npoints);
    } else {
        region = shape->startAngle == 0 && shape->arcAngle == 0
                     ? rounded_rect_region(shape->rect, shape->ovalWidth, shape->ovalHeight, clipBox)
                     : XCreateRegion();
    }
    if (!region) {
        lg_shape_error = 4;
        return 4;
    }
    shape->region = region;
    return 0;
}

/* ---- Set operations ------------------------------------------------------------ */

namespace {

lg_shape *set_operation(lg_shape *a, lg_shape *b, int (*op)(lg_xregion, lg_xregion, lg_xregion))
{
    lg_shape_check(a);
    lg_shape_check(b);
    if ((!a->region && lg_shape_to_native_region(a, nullptr)) ||
        (!b->region && lg_shape_to_native_region(b, nullptr)))
        return nullptr;
    lg_shape_error = 0;
    lg_xregion result = XCreateRegion();
    if (result)
        op(a->region, b->region, result);
    return region_shape(result);
}

/* Appends a point to the accumulated outline; a point equal to the first
 * closes the polygon, whose area is xor-ed into the outline's region. */
void add_point(lg_shape *acc, SInt16 x, SInt16 y)
{
    auto *grown = static_cast<SInt16 *>(
        std::realloc(acc->points, sizeof(SInt16) * 2 * (static_cast<std::size_t>(acc->npoints) + 1)));
    if (!grown) {
        lg_shape_error = 4;
        return;
    }
    acc->points = grown;
    acc->points[2 * acc->npoints] = x;
    acc->points[2 * acc->npoints + 1] = y;
    ++acc->npoints;
    if (acc->npoints < 2 || x != acc->points[0] || y != acc->points[1])
        return;
    lg_xregion poly = polygon_region(acc->points, acc->npoints);
    if (!poly) {
        lg_shape_error = 4;
        return;
    }
    if (acc->region) {
        XXorRegion(acc->region, poly, acc->region);
        XDestroyRegion(poly);
    } else {
        acc->region = poly;
    }
    std::free(acc->points);
    acc->points = nullptr;
    acc->npoints = 0;
    acc->rect = lg_shape_region_rect(acc->region);
}

} // namespace

lg_shape *lg_shape_sect(lg_shape *a, lg_shape *b)
{
    return set_operation(a, b, XIntersectRegion);
}

lg_shape *lg_shape_diff(lg_shape *a, lg_shape *b)
{
    return set_operation(a, b, XSubtractRegion);
}

lg_shape *lg_shape_union(lg_shape *a, lg_shape *b)
{
    return set_operation(a, b, XUnionRegion);
}

lg_shape *lg_shape_xor(lg_shape *a, lg_shape *b)
{
    return set_operation(a, b, XXorRegion);
}

void lg_shape_append_shape(lg_shape **acc, lg_shape *shape)
{
    lg_shape_check(*acc);
    lg_shape_check(shape);
    lg_shape *a = *acc;
    if (shape->npoints == 2) {
        if (a->npoints) {
            add_point(a, shape->points[2], shape->points[3]);
        } else {
            add_point(a, shape->points[0], shape->points[1]);
            add_point(a, shape->points[2], shape->points[3]);
        }
        return;
    }
    if (a->npoints)
        add_point(a, a->points[0], a->points[1]);
    /* The outline so far is a region without points (or an empty one). */
    if (a->npoints) {
        std::free(a->points);
        a->points = nullptr;
        a->npoints = 0;
    }
    lg_shape *combined = lg_shape_xor(a, shape);
    if (!combined)
        return;
    lg_shape_free(a);
    *acc = combined;
}

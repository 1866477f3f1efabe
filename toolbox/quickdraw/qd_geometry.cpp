/* QuickDraw's rectangle and point arithmetic, and Random. */
#include "toolbox/quickdraw/qd_geometry.h"

#include "toolbox/core/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Computes on QuickDraw points, rectangles and polygons in 64-bit or int arithmetic and brings
// results back to 16-bit coordinates, mostly by pinning rather than wrapping. The mapping calls
// share one rounding routine, so a polygon's box and its points move alike from a source rectangle
// to a destination. Polygons are edited in place inside their handle, with the point count limited
// by the handle's real size. The only state kept between calls is the random seed, which each draw
// replaces.
SInt32 randSeed = 1000;

namespace {

// Takes 64 bits so that callers can add or multiply first and pin afterwards; a 16-bit sum would
// already have wrapped.
SInt16 pin16(std::int64_t v)
{
    return static_cast<SInt16>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// Inverted rectangles count as empty too, so a rectangle that passes has a width and height of at
// least 1 and can be divided by.
bool rect_is_empty(const Rect &r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

/* One coordinate mapped from the source span onto the destination span:
 * ((c - srcStart) * dstSize + s) / srcSize + dstStart, s being half the
 * source size with the sign of the product, so the quotient rounds half away
 * from zero. srcSize is above 0. */
SInt16 map_coordinate(SInt16 c, SInt16 srcStart, std::int64_t srcSize, SInt16 dstStart, std::int64_t dstSize)
{
    // Widened because two 16-bit spans can multiply to more than 32 bits. Mapping 5 from a span of
    // 10 to one of 5, both starting at 0, gives (25 + 5) / 10 = 3; -5 gives (-25 - 5) / 10 = -3.
    const std::int64_t product = (static_cast<std::int64_t>(c) - srcStart) * dstSize;
    const std::int64_t half = product < 0 ? -(srcSize / 2) : srcSize / 2;
    return pin16((product + half) / srcSize + dstStart);
}

// Holds references, so both rectangles must outlive it and stay unchanged while it maps. The
// source must not be empty, since its spans become divisors.
struct Mapping {
    const Rect &src;
    const Rect &dst;

    SInt16 h(SInt16 c) const { return map_coordinate(c, src.left, width(src), dst.left, width(dst)); }
    SInt16 v(SInt16 c) const { return map_coordinate(c, src.top, height(src), dst.top, height(dst)); }

    static std::int64_t width(const Rect &r) { return static_cast<std::int64_t>(r.right) - r.left; }
    static std::int64_t height(const Rect &r) { return static_cast<std::int64_t>(r.bottom) - r.top; }
};

/* A polygon in its handle: polySize (10 plus 4 per point), the bounding
 * box, then the points, with no padding (every field is 2-byte aligned).
 * QuickDraw owns the record; these offsets are all that mapping needs. */
constexpr std::size_t kPolySizeAt = 0;
constexpr std::size_t kPolyBBoxAt = 2;
constexpr std::size_t kPolyPointsAt = 10;

/* The polygon's bytes and how many of its points its handle really holds:
 * a polySize beyond the handle is not trusted. Nil when there is nothing. */
unsigned char *poly_data(PolyHandle poly, std::size_t *points)
{
    // On a nil return the point count is left unwritten. The returned pointer is into the handle's
    // current block, so it must not be kept across anything that moves or resizes that block.
    if (!poly || !*poly)
        return nullptr;
    const Size size = lg_memory_inlinegethandlesize(reinterpret_cast<Handle>(poly));
    if (size < static_cast<Size>(kPolyPointsAt))
        return nullptr;
    auto *data = reinterpret_cast<unsigned char *>(*poly);
    SInt16 poly_size;
    std::memcpy(&poly_size, data + kPolySizeAt, sizeof poly_size);
    // A polySize of 22 declares (22 - 10) / 4 = 3 points; in an 18-byte handle only 2 are held, so
    // 2 are used. The test against 10 keeps a small or negative polySize from becoming a huge
    // unsigned count.
    const std::size_t declared = poly_size > 10 ? (static_cast<std::size_t>(poly_size) - 10) / 4 : 0;
    const std::size_t held = (static_cast<std::size_t>(size) - kPolyPointsAt) / sizeof(Point);
    *points = std::min(declared, held);
    return data;
}

// Hands f a copy of each point by reference and writes it back, so f edits the polygon by changing
// its argument.
template <typename F>
void each_poly_point(unsigned char *data, std::size_t points, F f)
{
    for (std::size_t i = 0; i < points; ++i) {
        unsigned char *at = data + kPolyPointsAt + i * sizeof(Point);
        Point p;
        std::memcpy(&p, at, sizeof p);
        f(p);
        std::memcpy(at, &p, sizeof p);
    }
}

/* The angle clockwise from straight up of the vector (dh, dv), v growing
 * downwards, truncated to whole degrees in 0..359. */
SInt16 plain_angle(int dh, int dv)
{
    // The swapped arguments and negated dv put zero at straight up and make angles grow clockwise:
    // (1, 1), right and down, comes to about 135.
    double a = std::atan2(static_cast<double>(dh), static_cast<double>(-dv)) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    return static_cast<SInt16>(static_cast<int>(a) % 360);
}

} // namespace

void lg_qd_setpt(Point *pt, SInt16 h, SInt16 v)
{
    pt->h = h;
    pt->v = v;
}

Boolean lg_qd_equalpt(Point pt1, Point pt2)
{
    return pt1.v == pt2.v && pt1.h == pt2.h;
}

void lg_qd_addpt(Point src, Point *dst)
{
    dst->v = pin16(static_cast<std::int64_t>(dst->v) + src.v);
    dst->h = pin16(static_cast<std::int64_t>(dst->h) + src.h);
}

void lg_qd_subpt(Point src, Point *dst)
{
    dst->v = pin16(static_cast<std::int64_t>(dst->v) - src.v);
    dst->h = pin16(static_cast<std::int64_t>(dst->h) - src.h);
}

SInt32 lg_qd_deltapoint(Point a, Point b)
{
    // The differences wrap instead of pinning. Cutting each to 16 unsigned bits keeps a negative
    // dh from spilling into the v half: dv 2 and dh -1 pack as 0x0002FFFF.
    const UInt32 dv = static_cast<UInt16>(a.v - b.v);
    const UInt32 dh = static_cast<UInt16>(a.h - b.h);
    return static_cast<SInt32>((dv << 16) | dh);
}

void lg_qd_setrect(Rect *r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

Boolean lg_qd_emptyrect(const Rect *r)
{
    return rect_is_empty(*r) ? 1 : 0;
}

Boolean lg_qd_equalrect(const Rect *rect1, const Rect *rect2)
{
    return rect1->top == rect2->top && rect1->left == rect2->left && rect1->bottom == rect2->bottom &&
           rect1->right == rect2->right;
}

// Each edge is pinned by itself, so a rectangle pushed against the limit gets narrower:
// 32700..32760 moved by 50 becomes 32750..32767.
void lg_qd_offsetrect(Rect *r, SInt16 dh, SInt16 dv)
{
    r->left = pin16(static_cast<std::int64_t>(r->left) + dh);
    r->right = pin16(static_cast<std::int64_t>(r->right) + dh);
    r->top = pin16(static_cast<std::int64_t>(r->top) + dv);
    r->bottom = pin16(static_cast<std::int64_t>(r->bottom) + dv);
}

// Negative amounts grow the rectangle. One that shrinks to nothing becomes all zeros: 0..10 inset
// by 5 leaves 5..5, which is empty.
void lg_qd_insetrect(Rect *r, SInt16 dh, SInt16 dv)
{
    Rect out;
    out.left = pin16(static_cast<std::int64_t>(r->left) + dh);
    out.right = pin16(static_cast<std::int64_t>(r->right) - dh);
    out.top = pin16(static_cast<std::int64_t>(r->top) + dv);
    out.bottom = pin16(static_cast<std::int64_t>(r->bottom) - dv);
    *r = rect_is_empty(out) ? Rect{0, 0, 0, 0} : out;
}

Boolean lg_qd_sectrect(const Rect *src1, const Rect *src2, Rect *dst)
{
    // Built in a local so that dst may be one of the sources. Rectangles that merely share an edge
    // do not intersect.
    Rect out;
    out.top = std::max(src1->top, src2->top);
    out.left = std::max(src1->left, src2->left);
    out.bottom = std::min(src1->bottom, src2->bottom);
    out.right = std::min(src1->right, src2->right);
    if (rect_is_empty(out)) {
        *dst = Rect{0, 0, 0, 0};
        return 0;
    }
    *dst = out;
    return 1;
}

// Empty sources are not skipped: an all-zero rectangle joined with 10..20 both ways gives 0..20.
void lg_qd_unionrect(const Rect *src1, const Rect *src2, Rect *dst)
{
    Rect out;
    out.top = std::min(src1->top, src2->top);
    out.left = std::min(src1->left, src2->left);
    out.bottom = std::max(src1->bottom, src2->bottom);
    out.right = std::max(src1->right, src2->right);
    *dst = out;
}

void lg_qd_pt2rect(Point pt1, Point pt2, Rect *dst)
{
    dst->top = std::min(pt1.v, pt2.v);
    dst->left = std::min(pt1.h, pt2.h);
    dst->bottom = std::max(pt1.v, pt2.v);
    dst->right = std::max(pt1.h, pt2.h);
}

// The right and bottom edges are outside, so an empty rectangle contains no point.
Boolean lg_qd_ptinrect(Point pt, const Rect *r)
{
    return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

void lg_qd_pttoangle(const Rect *r, Point pt, SInt16 *angle)
{
    const int left = r->left, top = r->top, right = r->right, bottom = r->bottom;
    const int ch = left + (right - left) / 2;
    const int cv = top + (bottom - top) / 2;
    const int dh = pt.h - ch;
    const int dv = pt.v - cv;
    // Settling the vertical and horizontal rays first keeps both divisions below, by dh and by the
    // slope, away from zero. The centre itself answers 0.
    if (dh == 0) {
        *angle = dv > 0 ? 180 : 0;
        return;
    }
    if (dv == 0) {
        *angle = dh > 0 ? 90 : 270;
        return;
    }
    // An empty rectangle has no usable sides to measure along, so the true angle is used.
    if (right <= left || bottom <= top) {
        *angle = plain_angle(dh, dv);
        return;
    }
    /* Follow the ray from the centre through the point to the rectangle's
     * edge; where it meets the edge sets the angle, each side spanning 90
     * degrees between its corners. */
    const double m = static_cast<double>(dv) / dh;
    const double width = right - left;
    const double height = bottom - top;
    const double side = dh > 0 ? right : left;
    const double row = cv + m * (side - ch);
    double a;
    // Within the rectangle's height the ray leaves by a side, otherwise by the top or bottom. In a
    // 100 by 50 rectangle at 0, 0, the corner (100, 0) gives row 0 and so 45, though its true
    // angle is about 63.
    if (row >= top && row <= bottom) {
        const double t = (row - top) / height;
        a = dh > 0 ? 45.0 + 90.0 * t : 225.0 + 90.0 * (1.0 - t);
    } else {
        const double edge = dv < 0 ? top : bottom;
        const double column = ch + (edge - cv) / m;
        const double t = (column - left) / width;
        // The top side runs from 315 through 0 to 45, hence the fmod: (60, 0) in that rectangle
        // has t = 0.6, and 315 + 54 = 369 becomes 9.
        a = dv < 0 ? std::fmod(315.0 + 90.0 * t, 360.0) : 135.0 + 90.0 * (1.0 - t);
    }
    *angle = static_cast<SInt16>(static_cast<int>(a) % 360);
}

void lg_qd_scalept(Point *pt, const Rect *srcRect, const Rect *dstRect)
{
    // Scales a size, not a position, so the rectangles' origins play no part. A positive size
    // never drops below 1: 1 scaled from 100 to 10 rounds to 0 and is raised to 1.
    auto scale = [](SInt16 c, std::int64_t src, std::int64_t dst) -> SInt16 {
        if (c <= 0 || src <= 0)
            return 0;
        const std::int64_t s = (static_cast<std::int64_t>(c) * dst + src / 2) / src;
        return pin16(std::max<std::int64_t>(s, 1));
    };
    pt->h = scale(pt->h, Mapping::width(*srcRect), Mapping::width(*dstRect));
    pt->v = scale(pt->v, Mapping::height(*srcRect), Mapping::height(*dstRect));
}

void lg_qd_mappt(Point *pt, const Rect *srcRect, const Rect *dstRect)
{
    if (rect_is_empty(*srcRect) || rect_is_empty(*dstRect)) {
        pt->h = 0;
        pt->v = 0;
        return;
    }
    const Mapping map{*srcRect, *dstRect};
    const Point in = *pt;
    pt->h = map.h(in.h);
    pt->v = map.v(in.v);
}

void lg_qd_maprect(Rect *r, const Rect *srcRect, const Rect *dstRect)
{
    if (rect_is_empty(*srcRect) || rect_is_empty(*dstRect)) {
        *r = Rect{0, 0, 0, 0};
        return;
    }
    /* Spans of the same size map by an offset alone (the rounded quotient
     * is then exact): a window's drawing maps every object so. */
    if (Mapping::width(*srcRect) == Mapping::width(*dstRect) && Mapping::height(*srcRect) == Mapping::height(*dstRect)) {
        // Rect's fields run top, left, bottom, right, so dv belongs to the first and third values
        // below.
        const std::int64_t dh = static_cast<std::int64_t>(dstRect->left) - srcRect->left;
        const std::int64_t dv = static_cast<std::int64_t>(dstRect->top) - srcRect->top;
        *r = Rect{pin16(r->top + dv), pin16(r->left + dh), pin16(r->bottom + dv), pin16(r->right + dh)};
        return;
    }
    const Mapping map{*srcRect, *dstRect};
    const Rect in = *r;
    r->top = map.v(in.top);
    r->left = map.h(in.left);
    r->bottom = map.v(in.bottom);
    r->right = map.h(in.right);
}

void lg_qd_mappoly(PolyHandle poly, const Rect *srcRect, const Rect *dstRect)
{
    // With an empty rectangle the polygon stays as it was, unlike a point or rectangle, which is
    // zeroed.
    if (rect_is_empty(*srcRect) || rect_is_empty(*dstRect))
        return;
    std::size_t points = 0;
    unsigned char *data = poly_data(poly, &points);
    if (!data)
        return;
    Rect box;
    std::memcpy(&box, data + kPolyBBoxAt, sizeof box);
    lg_qd_maprect(&box, srcRect, dstRect);
    std::memcpy(data + kPolyBBoxAt, &box, sizeof box);
    each_poly_point(data, points, [&](Point &p) { lg_qd_mappt(&p, srcRect, dstRect); });
}

void lg_qd_offsetpoly(PolyHandle poly, SInt16 dh, SInt16 dv)
{
    std::size_t points = 0;
    unsigned char *data = poly_data(poly, &points);
    if (!data)
        return;
    Rect box;
    std::memcpy(&box, data + kPolyBBoxAt, sizeof box);
    lg_qd_offsetrect(&box, dh, dv);
    std::memcpy(data + kPolyBBoxAt, &box, sizeof box);
    // Point stores v before h, hence the order of the initialiser.
    const Point delta{dv, dh};
    each_poly_point(data, points, [&](Point &p) { lg_qd_addpt(delta, &p); });
}

SInt16 lg_qd_random()
{
    const std::int64_t seed = randSeed;
    // Multiplies the seed by 16807 modulo 0x7FFFFFFF, splitting it so that the products stay
    // small; a result below 1 is brought back by adding the modulus. Seeds from 1 to 0x7FFFFFFE
    // stay in that range, and randSeed should be set within it. From 1000 the next seed is
    // 16807000, whose low 16 bits return 29784.
    std::int64_t next = 16807 * (seed % 127773) - 2836 * (seed / 127773);
    if (next < 1)
        next += 0x7FFFFFFF;
    randSeed = static_cast<SInt32>(next);
    return static_cast<SInt16>(static_cast<UInt32>(randSeed) & 0xFFFF);
}

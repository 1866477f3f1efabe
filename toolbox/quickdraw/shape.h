/* The device-space shapes of the X drawing back end, as QuickDraw sees them:
 * an opaque record that holds a rectangle, an oval, a rounded rectangle, an
 * arc, a polygon or a region, and the X region of its area once one is
 * needed. Every region computation of QuickDraw passes through these calls;
 * no X type appears here.
 *
 * A shape is alive from its constructor (or a copy or a set operation) until
 * lg_shape_free; any use of a freed shape stops the program. The error word
 * lg_shape_error is cleared on entry to the calls that can fail softly: 2 a
 * transfer mode X cannot draw, 4 an allocation failed. */
#ifndef LORVO_QUICKDRAW_SHAPE_H
#define LORVO_QUICKDRAW_SHAPE_H

#include <mac/MacTypes.h>

#include <cstdint>
#include <vector>

struct lg_shape;

extern SInt16 lg_shape_error;

/* One box of a shape's area: x1 <= x < x2, y1 <= y < y2, in the band order
 * of the X region (by rows, then left to right). */
struct lg_shape_box {
    SInt16 x1, x2, y1, y2;
};

/* The boxes of a plain rectangle's frame with a pw x ph pen (at most
 * four), for X and the software rasteriser alike: the rectangle less the
 * rectangle inset by the pen on every side; their count. */
int lg_shape_plain_frame_boxes(const Rect &r, int pw, int ph, lg_shape_box out[4]);

/* Scale and offset, as the ink carries them: x' = x * hNum / hDen + hOff,
 * y' = y * vNum / vDen + vOff (32-bit products, truncated toward zero). */
struct lg_shape_xform {
    SInt16 hNum, hDen, vNum, vDen, hOff, vOff;
};

/* ---- Constructors: QuickDraw rectangles (top, left, bottom, right) --------- */

/* Rectangle-based shapes come from a pool of ten records and are allocated
 * only when all ten are alive. */
lg_shape *lg_shape_rect(const Rect *r);
lg_shape *lg_shape_oval(const Rect *r);
lg_shape *lg_shape_rrect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
lg_shape *lg_shape_arc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
/* A polygon of QuickDraw points (v, h); its rect stays zero. */
lg_shape *lg_shape_poly(const Point *points, SInt32 count);
/* A region shape made of boxes (y-x banded, as lg_shape_box says). */
lg_shape *lg_shape_from_boxes(const lg_shape_box *boxes, SInt32 count);

lg_shape *lg_shape_copy(lg_shape *shape);
void lg_shape_free(lg_shape *shape);

/* ---- Questions ------------------------------------------------------------ */

Boolean lg_shape_equal(lg_shape *a, lg_shape *b);
void lg_shape_bbox(lg_shape *shape, Rect *r);
/* 1 when (h, v) lies in the shape's area; a nil shape gives 0. */
Boolean lg_shape_point_in_region(lg_shape *shape, Point pt);
/* The area's boxes (made when missing); valid until the shape changes. */
void lg_shape_rgn_to_rectangles(lg_shape *shape, SInt32 *count, const lg_shape_box **boxes);

/* ---- Changes -------------------------------------------------------------- */

void lg_shape_transform(lg_shape *shape, const lg_shape_xform *xform);
/* Gives the shape its X region when it has none; clipBox (device coordinates) stops the row
 * walk of an oval at the visible rows. 0, or 4 when it cannot allocate. */
int lg_shape_to_native_region(lg_shape *shape, const Rect *clipBox);

/* ---- Set operations: a new region shape, or nil with lg_shape_error 4 ------ */

lg_shape *lg_shape_sect(lg_shape *a, lg_shape *b);
lg_shape *lg_shape_diff(lg_shape *a, lg_shape *b);
lg_shape *lg_shape_union(lg_shape *a, lg_shape *b);
lg_shape *lg_shape_xor(lg_shape *a, lg_shape *b);

/* Adds a framed shape's outline to the outline being recorded into a
 * region: lines collect points until they close a polygon, other shapes
 * are combined by exclusive-or. *acc may be replaced. */
void lg_shape_append_shape(lg_shape **acc, lg_shape *shape);

/* ---- Apple scan-line data --------------------------------------------------
 * The words that follow rgnBBox in a region handle: lines of y, ascending
 * inversion points and 0x7FFF, then a last 0x7FFF. */

/* A region shape of the area of `count` words of scan-line data; nil with
 * *err -50 when the data is malformed (reading past its end, lines out of
 * order, points not ascending, an odd count of points open in a band), or
 * -108 when memory ran out. */
lg_shape *lg_shape_from_apple_region(const SInt16 *words, std::size_t count, OSErr *err);
/* The scan-line words of a shape's area and its box. A shape of at most one
 * box gives no words (the rectangle form). 0, or -108. */
OSErr lg_shape_to_apple_region(lg_shape *shape, std::vector<SInt16> *words, Rect *box);

#endif

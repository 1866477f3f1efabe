/* The shape record of the X drawing back end, with its X types. Only the
 * back end includes this header; QuickDraw sees shapes through shape.h.
 *
 * Xlib's utility header names its region type Region, as the Toolbox names
 * its own region record: here the X one is lg_xregion. */
#ifndef LORVO_QUICKDRAW_X_SHAPE_X_H
#define LORVO_QUICKDRAW_X_SHAPE_X_H

#include "toolbox/quickdraw/shape.h"

#include <X11/Xlib.h>
#define Region lg_xregion
#include <X11/Xutil.h>
#undef Region

#include <cstdint>

constexpr std::uint32_t kLgShapeLive = 0x98765432;

struct lg_shape {
    std::uint32_t marker;  /* kLgShapeLive while alive, 0 once freed */
    lg_xregion region;     /* the area, made on demand */
    Rect rect;             /* for a region or an outline, its bounding box */
    SInt16 ovalWidth, ovalHeight;
    SInt16 startAngle, arcAngle;
    SInt16 *points;        /* (x, y) pairs, device order */
    SInt32 npoints;
    bool rounded;          /* its region is an oval's or a rounded rectangle's */
    lg_shape_box plain[4]; /* a plain rectangle's boxes for the rasteriser */
};

/* How many of the ten pool records are alive (for the tests' leak
 * checks). */
SInt32 lg_shape_live_pool_records();
/* Stops the program unless the shape is alive. */
void lg_shape_check(const lg_shape *shape);
/* The shape's box list: Xlib's own boxes, which have the layout of
 * lg_shape_box. */
const lg_shape_box *lg_shape_region_boxes(lg_xregion region, SInt32 *count);
/* The clip box of an X region as a QuickDraw rectangle. */
Rect lg_shape_region_rect(lg_xregion region);

/* The new regions below are the caller's to destroy; nil when memory ran
 * out. */
/* The region of y-x banded boxes: bands by rows from the top, boxes in a
 * band from the left, none empty or touching in a band. Bands that meet
 * with the same columns are merged (in the vector too), as Xlib's own
 * regions are, so that equal areas give equal regions. */
lg_xregion lg_shape_banded_region(std::vector<lg_shape_box> &boxes);
/* The region of boxes already in that form, merged as it must be. */
lg_xregion lg_shape_boxes_region(const lg_shape_box *boxes, std::size_t count);
/* The pen sweep of a line between the (x, y) pairs pts[0..1] and pts[2..3]:
 * the pen's rectangle, pw x ph hanging below and to the right of its
 * point, at every point of the line, one for each step along the longer
 * axis with the other coordinate rounded to the nearest. A 1 x 1 pen from
 * (0, 0) to (10, 10) covers 11 pixels. */
lg_xregion lg_shape_line_region(const SInt16 *pts, int pw, int ph);
/* The frame of a rectangle, oval or rounded rectangle drawn with a pen of
 * pw x ph: its region (made when missing) less its inside. */
lg_xregion lg_shape_frame_region(lg_shape *shape, int pw, int ph);
/* The area of an arc: the oval of its rectangle, or that oval's frame,
 * where the pixels' centres lie between its angles. */
lg_xregion lg_shape_arc_region(lg_shape *shape, int pw, int ph, bool frame);

#endif

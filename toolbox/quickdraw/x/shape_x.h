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

#endif

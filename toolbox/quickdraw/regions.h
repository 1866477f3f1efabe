/* QuickDraw regions: the handlers of the region traps and the calls through
 * which the rest of QuickDraw reaches a region's area.
 *
 * A region handle is in one of three forms, converted on demand: a
 * rectangle (rgnSize 10), Apple scan-line data, or the native form that
 * points to the X back end's shape of its area. The native form keeps
 * rgnSize 20 as its marker; its handle is 24 bytes so that the pointer
 * fits. Every entry point that needs the area of scan-line data converts it
 * to the native form and the handle stays native; lg_flush_region turns it
 * back for code that reads region bytes. */
#ifndef LORVO_QUICKDRAW_REGIONS_H
#define LORVO_QUICKDRAW_REGIONS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/quickdraw/shape.h"

#include <cstddef>

constexpr UInt16 kLgRectRegionSize = 10;
constexpr UInt16 kLgNativeRegionSize = 20;
constexpr UInt32 kLgNativeRegionMagic = 0xFEEDFACE;

struct lg_qd_native_region {
    UInt16 rgnSize; /* kLgNativeRegionSize */
    Rect rgnBBox;
    UInt16 zero;
    UInt32 magic;   /* kLgNativeRegionMagic */
    lg_shape *shape;
};
static_assert(offsetof(lg_qd_native_region, zero) == 10 && offsetof(lg_qd_native_region, magic) == 12 &&
                  offsetof(lg_qd_native_region, shape) == 16 && sizeof(lg_qd_native_region) == 24,
              "the native region form");

/* ---- Trap handlers --------------------------------------------------------- */

RgnHandle lg_qd_newrgn();
void lg_qd_disposergn(RgnHandle rgn);
void lg_qd_openrgn();
void lg_qd_closergn(RgnHandle dst);
void lg_qd_copyrgn(RgnHandle src, RgnHandle dst);
void lg_qd_setemptyrgn(RgnHandle rgn);
void lg_qd_setrectrgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void lg_qd_rectrgn(RgnHandle rgn, const Rect *r);
void lg_qd_offsetrgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void lg_qd_insetrgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
Boolean lg_qd_emptyrgn(RgnHandle rgn);
Boolean lg_qd_equalrgn(RgnHandle a, RgnHandle b);
void lg_qd_sectrgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void lg_qd_unionrgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void lg_qd_diffrgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void lg_qd_xorrgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean lg_qd_ptinrgn(Point pt, RgnHandle rgn);
Boolean lg_qd_rectinrgn(const Rect *r, RgnHandle rgn);
void lg_qd_maprgn(RgnHandle rgn, const Rect *srcRect, const Rect *dstRect);
OSErr lg_qd_bitmaptoregion(RgnHandle rgn, const BitMap *bitmap);

/* ---- For the rest of QuickDraw ---------------------------------------------- */

/* Nil for a rectangle region; else the native shape, scan-line data being
 * converted and installed first (malformed data: the region becomes empty,
 * QDError -50, nil). */
lg_shape *lg_qd_rgn_native_shape(RgnHandle rgn);
/* copy set: a new shape the caller frees (a copy of the native shape, or a
 * rectangle shape of the box). copy clear: the native shape, or nil. */
lg_shape *lg_qd_rgn_shape(RgnHandle rgn, Boolean copy);
/* Makes the handle native with that shape, which it then owns. */
void lg_qd_rgn_install_shape(RgnHandle rgn, lg_shape *shape);
/* Adds a framed shape's outline to the region being recorded. */
void lg_qd_rgn_append_shape(Handle rgn, lg_shape *shape);
/* Turns a native handle back into scan-line data (or a rectangle). 0, or
 * -108 / the Memory Manager's error with the handle as it was. */
OSErr lg_flush_region(RgnHandle rgn);

#endif

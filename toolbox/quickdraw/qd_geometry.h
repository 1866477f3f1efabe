/* QuickDraw's rectangle and point arithmetic and its random numbers: pure
 * functions on (v, h) points and (top, left, bottom, right) rectangles of
 * 16-bit coordinates, the handlers of their Toolbox traps.
 *
 * Coordinates that a sum or a mapping would carry outside the 16-bit range
 * are pinned to -32768 and 32767 rather than wrapped. */
#ifndef LORVO_QUICKDRAW_QD_GEOMETRY_H
#define LORVO_QUICKDRAW_QD_GEOMETRY_H

#include <mac/MacTypes.h>

struct Polygon;
typedef Polygon *PolyPtr;
typedef PolyPtr *PolyHandle;

/* QuickDraw's random seed. QuickDraw keeps it among its globals; it lives
 * here with Random until those globals exist. InitGraf sets it to 1000. */
extern SInt32 randSeed;

void lg_qd_setpt(Point *pt, SInt16 h, SInt16 v);
Boolean lg_qd_equalpt(Point pt1, Point pt2);
void lg_qd_addpt(Point src, Point *dst);
void lg_qd_subpt(Point src, Point *dst);
/* (a.v - b.v) in the high half, (a.h - b.h) in the low half. */
SInt32 lg_qd_deltapoint(Point a, Point b);

void lg_qd_setrect(Rect *r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
/* left >= right or top >= bottom. */
Boolean lg_qd_emptyrect(const Rect *r);
Boolean lg_qd_equalrect(const Rect *rect1, const Rect *rect2);
void lg_qd_offsetrect(Rect *r, SInt16 dh, SInt16 dv);
/* An empty result becomes all zeros. */
void lg_qd_insetrect(Rect *r, SInt16 dh, SInt16 dv);
/* 1 and the intersection; an empty one is stored as all zeros and gives 0.
 * dst may be src1 or src2. */
Boolean lg_qd_sectrect(const Rect *src1, const Rect *src2, Rect *dst);
/* The enclosing rectangle, empty sources included. */
void lg_qd_unionrect(const Rect *src1, const Rect *src2, Rect *dst);
void lg_qd_pt2rect(Point pt1, Point pt2, Rect *dst);
/* left <= h < right and top <= v < bottom. */
Boolean lg_qd_ptinrect(Point pt, const Rect *r);

/* The angle of pt about the rectangle's centre, in degrees clockwise from
 * straight up, scaled so that the corners lie at 45, 135, 225 and 315. An
 * empty rectangle has no corners to scale by: the plain angle is answered. */
void lg_qd_pttoangle(const Rect *r, Point pt, SInt16 *angle);
/* Scales a distance: each coordinate above 0 becomes at least 1, the others
 * 0; a source rectangle of no width (height) makes h (v) 0. */
void lg_qd_scalept(Point *pt, const Rect *srcRect, const Rect *dstRect);
/* Proportional mapping, rounded half away from zero; an empty source or
 * destination gives (0, 0). */
void lg_qd_mappt(Point *pt, const Rect *srcRect, const Rect *dstRect);
/* The four sides mapped like points; an empty source or destination gives
 * all zeros. */
void lg_qd_maprect(Rect *r, const Rect *srcRect, const Rect *dstRect);
/* The bounding box and every point; nothing for a nil or empty handle or an
 * empty rectangle. Only the points that the handle's size holds are read. */
void lg_qd_mappoly(PolyHandle poly, const Rect *srcRect, const Rect *dstRect);
void lg_qd_offsetpoly(PolyHandle poly, SInt16 dh, SInt16 dv);

/* Park and Miller's generator by Schrage's method on randSeed; the new
 * seed's low 16 bits, signed. */
SInt16 lg_qd_random();

#endif

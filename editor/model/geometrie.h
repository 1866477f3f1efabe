/* Plane geometry on integer points: the foot of a perpendicular, closeness
 * to a line, the border point of a circle, the back corners of an arrow
 * head, a point along a segment, and a point's position relative to a
 * segment and back. Arithmetic is in double precision; a result coordinate
 * is the value plus 0.5, truncated toward zero, unless said otherwise. */
#ifndef LORVO_EDITOR_MODEL_GEOMETRIE_H
#define LORVO_EDITOR_MODEL_GEOMETRIE_H

#include <mac/MacTypes.h>

/* Where a point lies along a segment (OpGetRelative). */
enum : UInt32 {
    kOpAvant = 1,       /* before p1: position is the distance before it */
    kOpSur = 2,         /* along the segment: position in 1024ths from p1 */
    kOpApres = 3,       /* beyond p2: position is the distance past it */
};

void OpGetPointDroite(Point *out, const Point *p1, const Point *p2, const Point *p);
/* 1 when p is closer than the tolerance to the line p1 p2. */
SInt16 OpDistanceCorrect(const Point *p1, const Point *p2, const Point *p, SInt16 tolerance);
/* The point of the circle of r (radius half its width) toward p. */
void OpGetBordureCercle(Point *out, const Rect *r, const Point *p);
/* The two back corners of an arrow head whose tip is p2. */
void OpGetFleche(Point *out1, Point *out2, const Point *p1, const Point *p2, SInt16 longueur, SInt16 largeur);
/* The point at distance d from p2 toward p1. */
void OpGetDistH(Point *out, const Point *p1, const Point *p2, SInt16 d);
/* The distance is signed: positive on the right-hand side of the direction
 * p1 to p2, v growing downward. */
void OpGetRelative(UInt32 *where, UInt16 *position, SInt16 *distance, const Point *p1, const Point *p2,
                   const Point *p);
void OpGetFromRelatif(Point *out, const Point *p1, const Point *p2, UInt32 where, SInt16 position, SInt16 distance);
void OpInit();

#endif

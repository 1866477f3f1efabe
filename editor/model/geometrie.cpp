/* Plane geometry of arcs, labels and arc ends. */
#include "editor/model/geometrie.h"

#include "editor/model/console.h"

#include <mac/Quickdraw.h>

#include <algorithm>
#include <cmath>

namespace {

SInt16 arrondi(double x)
{
    return static_cast<SInt16>(std::trunc(x + 0.5));
}

SInt16 tronque(double x)
{
    return static_cast<SInt16>(std::trunc(x));
}

// Zero counts as positive, so a product of signs is never zero.
double sgn(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

// Rise in v per unit of h. Callers must deal with p1->h == p2->h first, since that divides by
// zero.
double pente(const Point *p1, const Point *p2)
{
    return static_cast<double>(p2->v - p1->v) / static_cast<double>(p2->h - p1->h);
}

double longueur(const Point &a, const Point &b)
{
    double dv = b.v - a.v, dh = b.h - a.h;
    return std::sqrt(dv * dv + dh * dh);
}

} // namespace

// Projects onto the infinite line, so the foot may lie beyond p1 or p2. Coincident points take the
// first branch and act as a vertical line.
void OpGetPointDroite(Point *out, const Point *p1, const Point *p2, const Point *p)
{
    if (p2->h == p1->h) {
        *out = {p->v, p1->h};
        return;
    }
    if (p2->v == p1->v) {
        *out = {p1->v, p->h};
        return;
    }
    double m = pente(p1, p2), m2 = m * m;
    out->h = arrondi((m2 * p1->h + m * (p->v - p1->v) + p->h) / (m2 + 1));
    out->v = arrondi((m2 * p->v + m * (p->h - p1->h) + p1->v) / (m2 + 1));
}

SInt16 OpDistanceCorrect(const Point *p1, const Point *p2, const Point *p, SInt16 tolerance)
{
    if (p2->h == p1->h)
        return std::abs(p->h - p1->h) < tolerance ? 1 : 0;
    if (p2->v == p1->v)
        return std::abs(p->v - p1->v) < tolerance ? 1 : 0;
    double m = pente(p1, p2);
    // e is the gap measured along v; dividing its square by m * m + 1 gives the squared
    // perpendicular distance without a root. With m = 0.75 and e = 5 that is 16, a distance of 4:
    // tolerance 5 accepts it, tolerance 4 does not.
    double e = (p->v - p1->v) - m * (p->h - p1->h);
    return e * e / (m * m + 1) < static_cast<double>(tolerance * tolerance) ? 1 : 0;
}

void OpGetBordureCercle(Point *out, const Rect *r, const Point *p)
{
    double cv = r->top + (r->bottom - r->top) / 2.0;
    double rayon = (r->right - r->left) / 2.0;
    double ch = r->left + rayon;
    // Also catches p at the centre itself, which yields the right edge.
    if (p->v == cv) {
        *out = {p->v, p->h >= r->right - rayon ? r->right : r->left};
        return;
    }
    if (p->h == ch) {
        *out = {p->v >= r->bottom - rayon ? r->bottom : r->top, p->h};
        return;
    }
    // (1, k) / q is the unit direction from the centre, and signe turns it to p's side. For a
    // square from 0 to 10 and p at v 13, h 11, k is 4/3 and the result is v 9, h 8.
    double k = (p->v - cv) / (p->h - ch);
    double q = std::sqrt(k * k + 1);
    double signe = p->h > ch ? 1.0 : -1.0;
    *out = {arrondi(cv + signe * rayon * k / q), arrondi(ch + signe * rayon / q)};
}

// Steps back from the tip by longueur, then half of largeur to each side. OpGetFromRelatif relies
// on the corner order: out1 has the smaller h, or the smaller v when the line is horizontal.
void OpGetFleche(Point *out1, Point *out2, const Point *p1, const Point *p2, SInt16 longueur, SInt16 largeur)
{
    double demi = largeur / 2.0;
    if (p2->h == p1->h) {
        SInt16 v = static_cast<SInt16>(p2->v > p1->v ? p2->v - longueur : p2->v + longueur);
        *out1 = {v, arrondi(p2->h - demi)};
        *out2 = {v, arrondi(p2->h + demi)};
        return;
    }
    if (p2->v == p1->v) {
        SInt16 h = static_cast<SInt16>(p2->h > p1->h ? p2->h - longueur : p2->h + longueur);
        *out1 = {arrondi(p2->v - demi), h};
        *out2 = {arrondi(p2->v + demi), h};
        return;
    }
    double m = pente(p1, p2);
    double s = std::sqrt(m * m + 1);
    // The product is the sign of p1->h - p2->h, so the step along h goes from the tip back toward
    // p1.
    double k = sgn(m) * sgn(p1->v - p2->v);
    double bh = p2->h + k * longueur / s;
    double bv = p2->v + k * m * longueur / s;
    double e = largeur / (2 * s);
    *out1 = {arrondi(bv + sgn(m) * e), arrondi(bh - std::fabs(m) * e)};
    *out2 = {arrondi(bv - sgn(m) * e), arrondi(bh + std::fabs(m) * e)};
}

void OpGetDistH(Point *out, const Point *p1, const Point *p2, SInt16 d)
{
    if (p2->h == p1->h) {
        *out = {static_cast<SInt16>(p2->v + sgn(p1->v - p2->v) * d), p1->h};
        return;
    }
    if (p2->v == p1->v) {
        *out = {p1->v, static_cast<SInt16>(p2->h + sgn(p1->h - p2->h) * d)};
        return;
    }
    double m = pente(p1, p2);
    double s = std::sqrt(m * m + 1);
    double k = sgn(m) * sgn(p1->v - p2->v);
    *out = {arrondi(p2->v + k * m * d / s), arrondi(p2->h + k * d / s)};
}

void OpGetRelative(UInt32 *where, UInt16 *position, SInt16 *distance, const Point *p1, const Point *p2,
                   const Point *p)
{
    Point f;
    OpGetPointDroite(&f, p1, p2, p);
    double d1 = longueur(*p1, f), d2 = longueur(*p1, *p2);
    // Coincident ends give ratio 0, hence kOpSur at position 0.
    double ratio = d2 != 0 ? d1 / d2 * 1024 : 0;
    UInt32 w = ratio > 1024 ? kOpApres : kOpSur;
    // The ratio has no sign, so a foot far before p1 also exceeds 1024; comparing coordinates
    // corrects kOpApres to kOpAvant.
    if (ratio != 0) {
        bool avant;
        if (p1->h < p2->h)
            avant = f.h < p1->h;
        else if (p1->h > p2->h)
            avant = f.h > p1->h;
        else
            avant = (p1->v >= p2->v && f.v > p1->v) || (p1->v < p2->v && f.v < p1->v);
        if (avant)
            w = kOpAvant;
    }
    double pos = w == kOpSur ? ratio : w == kOpApres ? d1 - d2 : d1;
    SInt16 dist;
    if (p2->h == p1->h) {
        dist = static_cast<SInt16>(p1->v < p2->v ? p1->h - p->h : p->h - p1->h);
    } else if (p2->v == p1->v) {
        dist = static_cast<SInt16>(p1->h > p2->h ? p1->v - p->v : p->v - p1->v);
    } else {
        double m = pente(p1, p2);
        dist = tronque(std::fabs((p->v - p1->v) - m * (p->h - p1->h)) / std::sqrt(m * m + 1));
        if (dist != 0) {
            // PtToAngle scales angles to the rectangle, so its corners fall at 45, 135, 225 and
            // 315 whatever its shape. The segment is one of its diagonals, and each case below
            // tests the half turn to the right of the direction of travel.
            Rect r = {std::min(p1->v, p2->v), std::min(p1->h, p2->h), std::max(p1->v, p2->v),
                      std::max(p1->h, p2->h)};
            SInt16 a = 0;
            PtToAngle(&r, *p, &a);
            bool positif;
            if (p1->h <= p2->h && p1->v > p2->v)
                positif = a >= 45 && a <= 225;
            else if (p1->h <= p2->h)
                positif = a >= 135 && a <= 315;
            else if (p1->v > p2->v)
                positif = !(a >= 136 && a <= 314);
            else
                positif = !(a >= 46 && a <= 224);
            if (!positif)
                dist = static_cast<SInt16>(-dist);
        }
    }
    if (where)
        *where = w;
    if (position)
        *position = static_cast<UInt16>(static_cast<SInt32>(std::trunc(pos)));
    if (distance)
        *distance = dist;
}

// Inverse of OpGetRelative for kOpSur only; the other two positions silently give (0, 0).
void OpGetFromRelatif(Point *out, const Point *p1, const Point *p2, UInt32 where, SInt16 position, SInt16 distance)
{
    *out = {0, 0};
    if (where == kOpAvant || where == kOpApres)
        return;
    if (where != kOpSur) {
        TxPutErrorMessage("Op GetRelative:where unknown where");
        return;
    }
    double l = longueur(*p1, *p2);
    // Distance back from p2: length 100 and position 256 give 75.
    SInt16 recul = arrondi(l * (1024 - position) / 1024);
    Point o1, o2;
    // An arrow head twice the distance wide puts its corners at the wanted distance on either side
    // of the line.
    OpGetFleche(&o1, &o2, p1, p2, recul, static_cast<SInt16>(2 * std::abs(distance)));
    // Chooses the corner on the side given by the sign. From h 0 to h 100 at v 0, position 256 and
    // distance 5 select o2, at v 5, h 25.
    bool premier;
    if (distance == 0)
        premier = false;
    else if (distance > 0)
        premier = !(p1->v > p2->v || (p1->v == p2->v && p1->h <= p2->h));
    else
        premier = !(p1->v < p2->v || (p1->v == p2->v && p1->h >= p2->h));
    *out = premier ? o1 : o2;
}

void OpInit()
{
}

/* The node forms: what each form number draws in an object's rectangle,
 * and the overrides of ports, boxes and bend points; filed with the
 * esthetics at start-up together with the arc ends. */
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/objet.h"
#include "editor/protocol/definition.h"
#include "editor/shell/forms.h"
#include "editor/shell/widgets.h"

#include <mac/Icons.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>

namespace {

constexpr Pattern kNoir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kBlanc = {{0, 0, 0, 0, 0, 0, 0, 0}};
// Used by motifBoiteOuverte alone, for a box whose sub-page is in front.
constexpr Pattern kGrisFonce = {{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}};
// Serves two cases: an open box whose window is merely visible, and a port of style 3 whose
// resource is 128.
constexpr Pattern kGrisClair = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

// While CfGetAction returns this value, the forms that ask contour() draw less: a bare frame for
// some, the body without its outside arrows for others.
constexpr SInt16 kActionContour = 5;
constexpr SInt16 kNoMaskFound = -1000;

/* The arc type of the decoration arrows: a black line. */
TypeObjet *g_typeFleche = nullptr;

// Quickdraw coordinates are 16 bits wide while the forms compute in int. The value must already
// lie in -32768..32767, for nothing is clamped here.
SInt16 s(int v)
{
    return static_cast<SInt16>(v);
}

/* The rectangle with its last row and column as coordinates, and the
 * measures the forms are laid out by. */
struct Geo {
    // The members are initialised in this order, and w, h, cx and cy are computed from rp and bp,
    // so those two must stay declared before them.
    SInt16 t, l, b, r, rp, bp, w, h, cx, cy;
    // For top 10, left 20, bottom 51, right 81: rp = 80, bp = 50, w = 60, h = 40, cx = 50, cy =
    // 30. A pen of one pixel drawn to rp and bp stays inside the rectangle, where r and b would
    // fall just outside.
    explicit Geo(const Rect *x)
        : t(x->top), l(x->left), b(x->bottom), r(x->right), rp(s(x->right - 1)), bp(s(x->bottom - 1)),
          w(s(rp - l)), h(s(bp - t)), cx(s((l + rp) / 2)), cy(s((t + bp) / 2))
    {
    }
};

// The action is read from the model at each call, as the drawing procedures receive no parameter
// for it.
bool contour()
{
    return CfGetAction() == kActionContour;
}

// Asked by the icon and picture forms alone, which answer by blanking their rectangle instead of
// drawing.
bool efface()
{
    const SInt16 a = CfGetAction();
    return a == 2 || a == 3 || a == 8 || a == 10;
}

// Arguments go (h, v), the order of MoveTo, whereas a Point is written {v, h}.
void ligne(int h1, int v1, int h2, int v2)
{
    MoveTo(s(h1), s(v1));
    LineTo(s(h2), s(v2));
}

/* A polyline through (h, v) pairs. */
void trace(std::initializer_list<int> coords)
{
    // Needs an even number of values, two at least: they are read in pairs without a check on the
    // second of each. The figure is not closed, so a caller that wants a closed outline repeats
    // its first point at the end.
    auto it = coords.begin();
    const int h0 = *it++;
    const int v0 = *it++;
    MoveTo(s(h0), s(v0));
    while (it != coords.end()) {
        const int h = *it++;
        const int v = *it++;
        LineTo(s(h), s(v));
    }
}

// Returns void so that a form can write "return cadre(x)" as its fallback when the rectangle is
// too small for its figure.
void cadre(const Rect *r)
{
    FrameRect(r);
}

// Same order as the fields of Rect: top, left, bottom, right.
Rect rect(int t, int l, int b, int r)
{
    return Rect{s(t), s(l), s(b), s(r)};
}

/* A decoration arrow with its tip at (th, tv), coming from (fh, fv). */
void fleche(int fh, int fv, int th, int tv, bool barbelee)
{
    // The coordinates are swapped because Point holds v first. The tip is the second point and the
    // call passes 1 for aLaFin. A barbed head is 8 long with a setback of 2, a plain one 6 long
    // with none. g_typeFleche must exist by then, which FoInstalle sees to.
    Point segment[2] = {{s(fv), s(fh)}, {s(tv), s(th)}};
    DessineBout(g_typeFleche, segment, nullptr, 1, barbelee ? 8 : 6, 7, barbelee ? 2 : 0);
}

/* The fill of an open box: dark when its sub-page is in front, light when
 * its window is only visible; null otherwise. */
const Pattern *motifBoiteOuverte()
{
    // The answer depends on the object being drawn, not on the type, so it is read from ObCourant.
    // No object, an object of another class or a closed box all give null, and the caller keeps
    // its own fill.
    Objet o = ObCourant();
    if (!o || ObGetClasse(o) != kCfBoite || !ObOpen(o))
        return nullptr;
    // Tested before visibility: a page in front wins the dark fill whatever ObHasVisibleWindow
    // says.
    if (ObFeFront(o))
        return &kGrisFonce;
    if (ObHasVisibleWindow(o))
        return &kGrisClair;
    return nullptr;
}

// Paints from back to front: shadow, white ground of the double frame, fill, then frames. A later
// step covers an earlier one, so the order cannot change. Returns the fill used, or null when only
// frames were drawn.
const Pattern *dessineRect(TypeObjet *type, const Rect *rect0, Fenetre *vue, bool double_)
{
    Rect r = *rect0;
    const bool ombre = CfAOmbre(type);
    if (ombre) {
        // The shadow is 5 % of the view's scale, in whole pixels: 5 at a scale of 100, 2 at 50
        // (250 / 100 truncated), 0 below 20. Without a view it is 2.
        const SInt16 o = vue ? s(FnGetEchelle(vue) * 5 / 100) : 2;
        Rect d = r;
        // The shadow is moved outside the rectangle, down and to the right, so a shadowed node
        // paints beyond its own bounds.
        OffsetRect(&d, o, o);
        FillRect(&d, &kNoir);
    }
    const Pattern *motif = nullptr;
    // 2 fills black and 4 white. 3 is reported and, like the remaining values, leaves motif null:
    // the frame is then drawn without a fill.
    switch (CfGetInterieur(type)) {
    case 2:
        motif = &kNoir;
        break;
    case 4:
        motif = &kBlanc;
        break;
    case 3:
        TxPutErrorMessage("Dessine Rect:INTERIEUR_Pattern");
        break;
    default:
        break;
    }
    // The open-box fill replaces the type's interior, but just for types that have a shadow.
    if (ombre)
        if (const Pattern *boite = motifBoiteOuverte())
            motif = boite;
    // The whole rectangle is whitened first, so the gap between the two frames is white whatever
    // the interior. A 20 by 30 rectangle gets its inner frame, and its fill, on 2..18 by 2..28.
    if (double_) {
        FillRect(&r, &kBlanc);
        InsetRect(&r, 2, 2);
    }
    if (motif)
        FillRect(&r, motif);
    FrameRect(&r);
    if (double_) {
        // Undoes the inset above, which brings r back to the rectangle received for the outer
        // frame.
        InsetRect(&r, -2, -2);
        FrameRect(&r);
    }
    return motif;
}

// Interior 2 alone is filled. With another value just the outline is drawn, and what lies behind
// stays visible.
void ovale(TypeObjet *type, const Rect *r)
{
    if (CfGetInterieur(type) == 2)
        FillOval(r, &kNoir);
    FrameOval(r);
}

/* ---- The forms --------------------------------------------------------------- */

void DessineIcone(TypeObjet *type, const Rect *r, UInt8 selectionne, Fenetre *)
{
    // Erasing comes before the outline test and before the icon is looked up, so a type without an
    // icon is erased too. ValidRect takes the area out of the update region, so that the erasure
    // does not itself bring a redraw.
    if (efface()) {
        EraseRect(r);
        ValidRect(r);
        return;
    }
    if (contour()) {
        cadre(r);
        return;
    }
    const SInt16 icone = CfGetIcon(type);
    if (icone == 0)
        return;
    // Starting value, kept unless the object is an open box.
    IconTransformType transform = selectionne ? 0x4000 : 0;
    Objet o = ObCourant();
    if (o && ObGetClasse(o) == kCfBoite && ObOpen(o)) {
        // For an open box the window state decides: in front gives 0x4003, the 0x4000 of selection
        // combined with 3, even when selectionne is 0; merely visible gives 3, even when it is
        // set. An open box with no visible window keeps the selection value.
        if (ObFeFront(o))
            transform = 0x4003;
        else if (ObHasVisibleWindow(o))
            transform = 3;
    }
    const OSErr err = PlotIconID(r, kAlignAbsoluteCenter, transform, icone);
    // A missing mask gets its own message with the icon number, since the error code alone would
    // not tell which icon to look for. Nothing is drawn in the icon's place.
    if (err == kNoMaskFound)
        AfficheNb("PlotIconID noMaskFoundErr for icon ", icone);
    else if (err != noErr)
        AfficheNb("PlotIconID err = ", err);
}

void DessinePict(TypeObjet *type, const Rect *r, UInt8 selectionne, Fenetre *)
{
    if (efface()) {
        EraseRect(r);
        ValidRect(r);
        return;
    }
    if (contour()) {
        cadre(r);
        return;
    }
    // The picture is stretched to the rectangle. A type without one draws nothing here, though a
    // selected object still gets its frame below.
    if (PicHandle p = CfGetPict(type))
        DrawPicture(p, r);
    if (selectionne)
        cadre(r);
}

// Shared by forms 3 and 12 and by the rectangular box override. The form number read from the type
// decides the double frame.
void DessineRect(TypeObjet *type, const Rect *r, UInt8, Fenetre *vue)
{
    (void)dessineRect(type, r, vue, CfGetForme(type) == 12);
}

void DessineOvale(TypeObjet *type, const Rect *r, UInt8, Fenetre *)
{
    ovale(type, r);
}

void DessineRectArrondi(TypeObjet *, const Rect *r, UInt8, Fenetre *)
{
    // The corner diameter is the shorter side, so that side becomes a half circle: a 40 by 20
    // rectangle gets corners of 20, and a square comes out as a circle.
    const SInt16 d = std::min(s(r->bottom - r->top), s(r->right - r->left));
    FrameRoundRect(r, d, d);
}

void DessineRectEncoche(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    // The notch goes a quarter of the width into the left side. Under 4 pixels q is 0 and the
    // figure would collapse into a rectangle, hence the plain frame.
    const int q = g.w / 4;
    if (q == 0)
        return cadre(x);
    trace({g.l, g.t, g.rp, g.t, g.rp, g.bp, g.l, g.bp, g.l + q, g.cy, g.l, g.t});
}

// The point is on the right, at mid height, a quarter of the width deep. With encoche the left
// side is notched by the same depth, which makes a chevron: for w = 80 both are 20 deep.
void pentagone(const Geo &g, const Rect *x, bool encoche)
{
    const int q = g.w / 4;
    if (q == 0)
        return cadre(x);
    if (encoche)
        trace({g.l, g.t, g.rp - q, g.t, g.rp, g.cy, g.rp - q, g.bp, g.l, g.bp, g.l + q, g.cy, g.l, g.t});
    else
        trace({g.l, g.t, g.rp - q, g.t, g.rp, g.cy, g.rp - q, g.bp, g.l, g.bp, g.l, g.t});
}

void DessinePentagoneDroite(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    pentagone(Geo(x), x, false);
}

void DessineChevronDroite(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    pentagone(Geo(x), x, true);
}

// The diameter is a third of the width, the circle is centred and ends 2 above the bottom so that
// it clears the frame. For left 20, bottom 51 and w = 60 it covers 40..60 across and 29..49 down.
// A width under 3 gives an empty circle.
void cercleBas(const Geo &g)
{
    const int d = g.w / 3;
    const int gauche = g.l + (g.w - d) / 2;
    const Rect c = rect(g.b - 2 - d, gauche, g.b - 2, gauche + d);
    FrameOval(&c);
}

void DessineRectCercleBas(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    cadre(x);
    cercleBas(Geo(x));
}

// In a very narrow rectangle pentagone falls back to the frame, and the circle is still attempted
// after it.
void DessinePentagoneCercleBas(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    pentagone(g, x, false);
    cercleBas(g);
}

// The type's interior fills the inner oval; the ring between the two outlines is left unpainted.
void DessineDoubleOvale(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    FrameOval(x);
    Rect r = *x;
    InsetRect(&r, 2, 2);
    ovale(type, &r);
}

// The arrow leaves the rectangle by a full width. For left 10 and right 30 it runs from 30 to 50
// on the right, or from 10 to -10 on the left. It has a head at each end, and the outline action
// skips it.
void ovaleDoubleFleche(TypeObjet *type, const Rect *x, bool droite)
{
    ovale(type, x);
    if (contour())
        return;
    const int cy = (x->top + x->bottom) / 2;
    const int depart = droite ? x->right : x->left;
    const int fin = droite ? 2 * x->right - x->left : 2 * x->left - x->right;
    ligne(depart, cy, fin, cy);
    fleche(depart, cy, fin, cy, true);
    fleche(fin, cy, depart, cy, true);
}

void DessineOvaleDoubleFlecheDroite(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleDoubleFleche(type, x, true);
}

void DessineOvaleDoubleFlecheGauche(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleDoubleFleche(type, x, false);
}

// Where the vertical part of the bent arrows stands: for left 10 and right 40, at 20.
int tiers(const Rect *x)
{
    return x->left + (x->right - x->left) / 3;
}

void flecheEntrantHaut(const Rect *x)
{
    const int x1 = tiers(x);
    // Starts above the left edge, runs right 12 above the object, then drops onto its top, where
    // the head is set.
    trace({x->left, x->top - 12, x1, x->top - 12, x1, x->top});
    fleche(x1, x->top - 12, x1, x->top, true);
}

void flecheSortantBas(const Rect *x, bool double_)
{
    const int x1 = tiers(x);
    // The mirror of the entering arrow: down 12 from the bottom edge, then left to the object's
    // left side.
    trace({x1, x->bottom, x1, x->bottom + 12, x->left, x->bottom + 12});
    fleche(x1, x->bottom + 12, x->left, x->bottom + 12, true);
    if (double_) {
        // FoGetBaseFleche answers for the last head drawn, so it must be read right after the call
        // above and before another head. The second head then has its tip at the inner vertex of
        // the first, and the two line up.
        const Point base = FoGetBaseFleche();
        fleche(x1, x->bottom + 12, base.h, base.v, true);
    }
}

/* Forms 15 to 19: the rectangle, then arrows in at the top, out at the
 * bottom, the bottom one doubled. */
void rectFleches(TypeObjet *type, const Rect *x, Fenetre *vue, bool haut, bool bas, bool double_)
{
    (void)dessineRect(type, x, vue, false);
    // The arrows lie outside the rectangle, so the outline action stops at the body.
    if (contour())
        return;
    if (haut)
        flecheEntrantHaut(x);
    if (bas)
        flecheSortantBas(x, double_);
}

void DessineRectFlecheEntrantHaut(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    rectFleches(type, x, vue, true, false, false);
}
void DessineRectFlecheSortantBas(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    rectFleches(type, x, vue, false, true, false);
}
void DessineRectFlechesHautBas(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    rectFleches(type, x, vue, true, true, false);
}
void DessineRectFlecheSortantBasDouble(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    rectFleches(type, x, vue, false, true, true);
}
void DessineRectFlechesHautBasDouble(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    rectFleches(type, x, vue, true, true, true);
}

/* The shadowed oval of boxes and form 20. */
void ovaleOmbre(TypeObjet *type, const Rect *x)
{
    // Shadow and body both fit inside the rectangle, each 2 pixels smaller than it. This differs
    // from dessineRect, whose shadow falls outside.
    const Rect ombre = rect(x->top + 2, x->left + 2, x->bottom, x->right);
    FillOval(&ombre, &kNoir);
    const Rect corps = rect(x->top, x->left, x->bottom - 2, x->right - 2);
    // The body always has a fill, white by default, because it must hide the part of the shadow
    // beneath it.
    const Pattern *motif = CfGetInterieur(type) == 2 ? &kNoir : &kBlanc;
    if (const Pattern *boite = motifBoiteOuverte())
        motif = boite;
    FillOval(&corps, motif);
    FrameOval(&corps);
}

void DessineOvaleOmbre(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleOmbre(type, x);
}

void DessineOvaleOmbreAiguilles(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleOmbre(type, x);
    if (contour())
        return;
    // The body oval is 2 narrower than the rectangle. Starting 2 further left makes l + W / 2 fall
    // on its centre: for left 10 and right 50, l = 8 and W = 42 give 29, the middle of 10..48.
    const int l = x->left - 2, t = x->top;
    const int W = x->right - l, H = x->bottom - 2 - t;
    // Two hands joined at the centre, one up to the left, the other, shorter in height, up to the
    // right.
    trace({l + W / 4, t + H / 4, l + W / 2, t + H / 2, x->right - W / 3, t + H / 3});
}

void DessineContourOnglet(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    // The tab takes the middle third of the width and the upper half of the height; one outline is
    // traced round tab and body.
    const int k = g.h / 2, sx = g.w / 3;
    if (k == 0 || sx == 0)
        return cadre(x);
    trace({g.l, g.t + k, g.l + sx, g.t + k, g.l + sx, g.t, g.rp - sx, g.t, g.rp - sx, g.t + k, g.rp, g.t + k, g.rp,
           g.bp, g.l, g.bp, g.l, g.t + k});
}

void DessineRectHachures(TypeObjet *type, const Rect *x, UInt8, Fenetre *vue)
{
    (void)dessineRect(type, x, vue, false);
    if (contour())
        return;
    const Geo g(x);
    // For h = 40 the odd strokes keep 10 clear at each end and measure 20, the even ones keep 5
    // and measure 30.
    const int q = g.h / 4, e = g.h / 8;
    if (q == 0)
        return;
    for (int i = 1; i <= 5; ++i) {
        const int h = g.l + g.w * i / 6;
        const int marge = i % 2 ? q : e;
        ligne(h, g.t + marge, h, g.bp - marge);
    }
}

void DessineRectOnglet(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    const int q = g.h / 4, sx = g.w / 3;
    if (q == 0 || sx == 0)
        return cadre(x);
    const Rect corps = rect(g.t + q, g.l, g.bp, g.rp);
    // The tab's last row is t + q, the first row of the body, so the two frames share that line
    // instead of doubling it.
    const Rect onglet = rect(g.t, g.l + sx, g.t + q + 1, g.rp - sx);
    FrameRect(&corps);
    FrameRect(&onglet);
}

void DessineMaison(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    // The roof takes the upper third; the walls stand a sixth of the width in from each side,
    // which leaves the eaves overhanging.
    const int k = g.h / 3, sx = g.w / 6;
    if (k == 0 || sx == 0)
        return cadre(x);
    trace({g.l, g.t + k, (g.l + g.rp) / 2, g.t, g.rp, g.t + k, g.rp - sx, g.t + k, g.rp - sx, g.bp, g.l + sx, g.bp,
           g.l + sx, g.t + k, g.l, g.t + k});
}

void triangle(int h1, int v1, int h2, int v2, int h3, int v3, const Pattern *motif)
{
    // Between OpenPoly and ClosePoly the pen records instead of drawing, so trace puts nothing on
    // the screen. The polygon is then filled, framed, and released with KillPoly.
    PolyHandle p = OpenPoly();
    trace({h1, v1, h2, v2, h3, v3, h1, v1});
    ClosePoly();
    if (!p)
        return;
    FillPoly(p, motif);
    FramePoly(p);
    KillPoly(p);
}

// Forms 25 to 29 share this procedure and differ by the number read from the type. With t = 0 and
// h = 60: sv = 10, the cap ends at 15, the triangles span 20..40 and meet at 30, and the arrow
// runs at 50.
void DessineDoubleTriangle(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    const int sv = g.h / 6;
    if (contour() || sv == 0 || g.w / 2 == 0)
        return cadre(x);
    const UInt32 forme = CfGetForme(type);
    const int chapeau = g.t + sv + sv / 2;
    // Forms 25 to 27 carry a stem from the centre up to a cap: a half disc for 25, a box for 26
    // and 27.
    if (forme >= 25 && forme <= 27) {
        ligne(g.cx, chapeau, g.cx, g.cy);
        if (forme == 25) {
            ligne(g.l, chapeau, g.rp, chapeau);
            // The arc's rectangle is twice as high as the cap, so its centre lies on the base
            // line. From -90, sweeping 180 degrees, it is the upper half that is drawn.
            const Rect arc = rect(g.t, g.l, 2 * chapeau - g.t, g.rp);
            FrameArc(&arc, -90, 180);
        } else {
            const Rect boite = rect(g.t, g.l, chapeau, g.rp);
            FrameRect(&boite);
        }
    }
    // 25 and 27 get black triangles, 26 and 28 white ones. 29 has no triangles but an open line:
    // left side, one diagonal, right side.
    if (forme <= 28) {
        const Pattern *motif = forme == 26 || forme == 28 ? &kBlanc : &kNoir;
        triangle(g.l, g.t + 2 * sv, g.cx, g.cy, g.l, g.bp - 2 * sv, motif);
        triangle(g.rp, g.t + 2 * sv, g.cx, g.cy, g.rp, g.bp - 2 * sv, motif);
    } else {
        trace({g.l, g.bp - 2 * sv, g.l, g.t + 2 * sv, g.rp, g.bp - 2 * sv, g.rp, g.t + 2 * sv});
    }
    ligne(g.rp, g.bp - sv, g.l, g.bp - sv);
    // The second point is the right end, so the head points right; its length and width both
    // follow the height through sv.
    Point segment[2] = {{s(g.bp - sv), s(g.l)}, {s(g.bp - sv), g.rp}};
    DessineBout(g_typeFleche, segment, nullptr, 1, s(sv), s(sv), 0);
}

void DessineTriangleRectOvale(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    const int k = g.h / 3, e = g.h / 8;
    trace({g.cx, g.cy, g.rp, g.bp, g.l, g.bp, g.cx, g.cy});
    Rect boite = rect(g.t, g.cx, g.t + k, g.rp);
    FrameRect(&boite);
    // The oval is painted white over the triangle's upper part and the box. The order matters: the
    // box's inside is whitened again afterwards, which removes the oval's line from it.
    const Rect o = rect(g.t, g.l, g.bp - e, g.rp - e);
    FillOval(&o, &kBlanc);
    FrameOval(&o);
    InsetRect(&boite, 1, 1);
    FillRect(&boite, &kBlanc);
}

void DessineRectOuvertHaut(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    if (contour())
        return cadre(x);
    const Geo g(x);
    // Left side, bottom and right side, with the top left open; the line at mid height is drawn
    // separately.
    trace({g.l, g.t, g.l, g.bp, g.rp, g.bp, g.rp, g.t});
    ligne(g.l, g.cy, g.rp, g.cy);
}

void DessinePointInterrogation(TypeObjet *, const Rect *x, UInt8 selectionne, Fenetre *)
{
    if (contour())
        return cadre(x);
    const Geo g(x);
    /* A size of 0 would be the port's default size, far larger than the
     * object: nothing fits, nothing is drawn. */
    if (g.bp - g.t <= 0)
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    // Font, size, face and mode belong to the port and are shared by later drawing, so they are
    // read before the first change and put back after the character.
    const SInt16 police = port->txFont, taille = port->txSize, style = port->txFace, mode = port->txMode;
    TextFont(DiGetSmallFontID());
    TextSize(s(g.bp - g.t));
    TextFace(selectionne ? 1 : 0); /* bold */
    TextMode(srcOr);
    MoveTo(s(g.l + 2), s(g.b - 3));
    DrawChar('?');
    TextFont(police);
    TextSize(taille);
    TextFace(style);
    TextMode(mode);
}

void DessineTriangleDroite(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    trace({x->left, x->top, x->right, (x->top + x->bottom) / 2, x->left, x->bottom, x->left, x->top});
}

void DessineRectBandeNoire(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    const Geo g(x);
    // The bar along the longer side is black and painted first, the crossing one white and on top,
    // so black shows at the two ends. With w = 80 and h = 40, q = 10: the black bar is inset 10
    // above and below, the white one 10 at left and right.
    const int q = std::min(g.h, g.w) / 4;
    const Rect large = rect(g.t + q, g.l, g.bp - q, g.rp);
    const Rect haut = rect(g.t, g.l + q, g.bp, g.rp - q);
    const Rect &noir = g.h < g.w ? large : haut;
    const Rect &blanc = g.h < g.w ? haut : large;
    FillRect(&noir, &kNoir);
    FrameRect(&noir);
    FillRect(&blanc, &kBlanc);
    FrameRect(&blanc);
}

/* Forms 35 to 40: the oval, and a plain arrow on one side. */
enum Cote { kEntreGauche, kSortDroite, kSortHaut, kSortBas, kEntreDroite };

// Each arrow lies outside the oval and is half the rectangle long in its direction. For left 10
// and right 50, an arrow entering from the left goes from -10 to 10 and one leaving on the right
// from 50 to 70.
void ovaleFleche(TypeObjet *type, const Rect *x, std::initializer_list<Cote> cotes)
{
    ovale(type, x);
    if (contour())
        return;
    const int cy = (x->top + x->bottom) / 2, cx = (x->left + x->right) / 2;
    const int dh = (x->right - x->left) / 2, dv = (x->bottom - x->top) / 2;
    for (Cote c : cotes) {
        // f is the tail and t the tip, so an entering arrow has its tip on the oval and a leaving
        // one has its tail there.
        int fh = 0, fv = 0, th = 0, tv = 0;
        switch (c) {
        case kEntreGauche:
            fh = x->left - dh, fv = cy, th = x->left, tv = cy;
            break;
        case kSortDroite:
            fh = x->right, fv = cy, th = x->right + dh, tv = cy;
            break;
        case kSortHaut:
            fh = cx, fv = x->top, th = cx, tv = x->top - dv;
            break;
        case kSortBas:
            fh = cx, fv = x->bottom, th = cx, tv = x->bottom + dv;
            break;
        case kEntreDroite:
            fh = x->right + dh, fv = cy, th = x->right, tv = cy;
            break;
        }
        ligne(fh, fv, th, tv);
        fleche(fh, fv, th, tv, false);
    }
}

void DessineOvaleFlecheEntrantGauche(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kEntreGauche});
}
void DessineOvaleFlecheSortantDroite(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kSortDroite});
}
void DessineOvaleFlecheSortantHaut(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kSortHaut});
}
void DessineOvaleFlecheSortantBas(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kSortBas});
}
void DessineOvaleFlecheEntrantDroite(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kEntreDroite});
}
void DessineOvaleFlecheTraversante(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    ovaleFleche(type, x, {kEntreGauche, kSortDroite});
}

/* ---- Class overrides ----------------------------------------------------------- */

template <bool Rond, int Style> void dessinePort(TypeObjet *type, const Rect *x, UInt8, Fenetre *)
{
    // Style is fixed at compile time: 2 is black, 4 white. 3 is light grey if the type's resource
    // is 128, and otherwise, like 1, just an outline.
    const Pattern *motif = Style == 2 ? &kNoir : Style == 4 ? &kBlanc : nullptr;
    if (Style == 3 && CfGetRessource(type) == 128)
        motif = &kGrisClair;
    if (motif) {
        if (Rond)
            FillOval(x, motif);
        else
            FillRect(x, motif);
    }
    if (Rond)
        FrameOval(x);
    else
        FrameRect(x);
}

void DessinePI(TypeObjet *, const Rect *x, UInt8, Fenetre *)
{
    FrameRect(x);
}

} // namespace

void FoInstalle()
{
    // Made once and kept, so calling again does not create a second type. It has to exist before a
    // form with arrows is drawn.
    if (!g_typeFleche)
        g_typeFleche = CfCreerTypeObjetCO(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The position in the table is the form number, with an unused entry at 0. A new form needs
    // its place here and a larger kEsFormeMax; a place left without an initialiser would be null.
    const CfDessinProc formes[kEsFormeMax + 1] = {
        nullptr,
        DessineIcone,
        DessinePict,
        DessineRect,
        DessineOvale,
        DessineRectArrondi,
        DessineRectEncoche,
        DessinePentagoneDroite,
        DessineChevronDroite,
        DessineRectCercleBas,
        DessinePentagoneCercleBas,
        DessineDoubleOvale,
        DessineRect,
        DessineOvaleDoubleFlecheDroite,
        DessineOvaleDoubleFlecheGauche,
        DessineRectFlecheEntrantHaut,
        DessineRectFlecheSortantBas,
        DessineRectFlechesHautBas,
        DessineRectFlecheSortantBasDouble,
        DessineRectFlechesHautBasDouble,
        DessineOvaleOmbreAiguilles,
        DessineContourOnglet,
        DessineRectHachures,
        DessineRectOnglet,
        DessineMaison,
        DessineDoubleTriangle,
        DessineDoubleTriangle,
        DessineDoubleTriangle,
        DessineDoubleTriangle,
        DessineDoubleTriangle,
        DessineTriangleRectOvale,
        DessineRectOuvertHaut,
        DessinePointInterrogation,
        DessineTriangleDroite,
        DessineRectBandeNoire,
        DessineOvaleFlecheEntrantGauche,
        DessineOvaleFlecheSortantDroite,
        DessineOvaleFlecheSortantHaut,
        DessineOvaleFlecheSortantBas,
        DessineOvaleFlecheEntrantDroite,
        DessineOvaleFlecheTraversante,
    };
    for (SInt16 i = 1; i <= kEsFormeMax; ++i)
        EsSetProcDessin(i, formes[i]);
    // Ports are filed by base number plus style less one: offsets 0 to 3 hold styles 1 to 4, first
    // round, then rectangular.
    EsSetProcDessin(kEsPortRond + 0, dessinePort<true, 1>);
    EsSetProcDessin(kEsPortRond + 1, dessinePort<true, 2>);
    EsSetProcDessin(kEsPortRond + 2, dessinePort<true, 3>);
    EsSetProcDessin(kEsPortRond + 3, dessinePort<true, 4>);
    EsSetProcDessin(kEsPortRect + 0, dessinePort<false, 1>);
    EsSetProcDessin(kEsPortRect + 1, dessinePort<false, 2>);
    EsSetProcDessin(kEsPortRect + 2, dessinePort<false, 3>);
    EsSetProcDessin(kEsPortRect + 3, dessinePort<false, 4>);
    EsSetProcDessin(kEsBoiteOvale, DessineOvaleOmbre);
    EsSetProcDessin(kEsBoiteRect, DessineRect);
    EsSetProcDessin(kEsPointIntermediaire, DessinePI);
    // Codes 1 and 5 are not filed here.
    EsSetProcBout(2, DessineBout);
    EsSetProcBout(3, DessineBoutInhib);
    EsSetProcBout(4, DessineBoutDouble);
    EsSetProcBout(6, DessineBoutLosange);
    EsSetProcBout(7, DessineBoutbarre);
}

/* The body of an arc: a polyline through its points whose corners at
 * rounded bend points become curves (subdivided on the screen, smoothed by
 * a PostScript printer from their control polygon), and the drawing
 * parameters selections are highlighted with. */
#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/geometrie.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr SInt16 kPolyBegin = 160, kPolyEnd = 161, kPolyIgnore = 163, kPolySmooth = 164;
constexpr SInt16 kActionLignes = 6;
constexpr Pattern kNoir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

MiseValeur *g_miseEnValeur = nullptr;
Handle g_lissage = nullptr;

/* A point of the arc in 16.16 fixed point; a flagged point is the control
 * point of a curve between its neighbours. */
struct PointDr {
    SInt32 h, v;
    bool controle;
};

SInt32 fixe(SInt16 x)
{
    return static_cast<SInt32>(static_cast<UInt32>(static_cast<SInt32>(x)) << 16);
}

SInt16 entier(SInt32 x)
{
    return static_cast<SInt16>((x + 0x8000) >> 16);
}

void ajoute(std::vector<PointDr> &points, Point p, bool controle)
{
    if (controle && !points.empty() && points.back().controle) {
        /* Two curves in a row meet on a straight joint halfway. */
        const PointDr &a = points.back();
        points.push_back({a.h + (fixe(p.h) - a.h) / 2, a.v + (fixe(p.v) - a.v) / 2, false});
    }
    points.push_back({fixe(p.h), fixe(p.v), controle});
}

bool estPI(Handle ptc)
{
    Objet o = ArPtGetObjetApp(ptc);
    return o && ObGetClasse(o) == kCfPI;
}

SInt16 arrondiDe(Handle ptc)
{
    return estPI(ptc) ? ObPIGetArrondi(ArPtGetObjetApp(ptc)) : 0;
}

Point placeDe(Handle ptc, SInt16 action, Fenetre *vue)
{
    Point p;
    ArPtGetPosFen(&p, ptc);
    if (action != kActionLignes && vue)
        FnMapPointReel(vue, &p);
    return p;
}

Rect carre(Point c, SInt16 demi)
{
    return Rect{static_cast<SInt16>(c.v - demi), static_cast<SInt16>(c.h - demi), static_cast<SInt16>(c.v + demi),
                static_cast<SInt16>(c.h + demi)};
}

std::vector<PointDr> construitPoints(Objet arc, SInt16 action, Fenetre *vue)
{
    std::vector<PointDr> points;
    const std::vector<Handle> chaine = ListeCopieDe<Handle>(reinterpret_cast<Arc *>(*arc)->chaine);
    /* A bend point has two points in the chain, where the segment before
     * it ends and where the next one starts: the walk goes segment by
     * segment, from each starting point to the point that follows it. */
    for (std::size_t i = 0; i + 1 < chaine.size(); ++i) {
        if (!ArPtGetSortie(chaine[i]))
            continue;
        Handle p = chaine[i], n = chaine[i + 1];
        const SInt16 rP = arrondiDe(p), rN = arrondiDe(n);
        Point courant = placeDe(p, action, vue);
        const Point suivant = placeDe(n, action, vue);
        const bool nPI = estPI(n);
        if (points.empty())
            ajoute(points, courant, false);
        const int d = std::abs(courant.v - suivant.v) + std::abs(courant.h - suivant.h);
        if (d > rP + rN + 4) {
            if (estPI(p)) {
                const Rect c = carre(courant, rP);
                OpGetBordureCercle(&courant, &c, &suivant);
                ajoute(points, courant, false);
            }
            if (nPI) {
                const Rect c = carre(suivant, rN);
                Point x;
                OpGetBordureCercle(&x, &c, &courant);
                ajoute(points, x, false);
            }
        }
        ajoute(points, suivant, nPI);
    }
    return points;
}

/* A quadratic curve by halving: each level splits it at its middle. */
void courbe(SInt32 h0, SInt32 v0, SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2, int profondeur)
{
    if (profondeur == 0) {
        LineTo(entier(h2), entier(v2));
        return;
    }
    const SInt32 ah = h0 + (h1 - h0) / 2, av = v0 + (v1 - v0) / 2;
    const SInt32 bh = h1 + (h2 - h1) / 2, bv = v1 + (v2 - v1) / 2;
    const SInt32 mh = ah + (bh - ah) / 2, mv = av + (bv - av) / 2;
    courbe(h0, v0, ah, av, mh, mv, profondeur - 1);
    courbe(mh, mv, bh, bv, h2, v2, profondeur - 1);
}

void dessinePoints(const std::vector<PointDr> &points, bool imprimante)
{
    std::size_t i = 0;
    while (i + 1 < points.size()) {
        const PointDr &a = points[i];
        MoveTo(entier(a.h), entier(a.v));
        if (points[i + 1].controle && i + 2 < points.size()) {
            const PointDr &c = points[i + 1], &b = points[i + 2];
            if (imprimante) {
                LineTo(entier(c.h), entier(c.v));
                LineTo(entier(b.h), entier(b.v));
            } else {
                courbe(a.h, a.v, c.h, c.v, b.h, b.v, 3);
            }
            i += 2;
        } else {
            LineTo(entier(points[i + 1].h), entier(points[i + 1].v));
            i += 1;
        }
    }
}

} // namespace

void DrInit()
{
    if (!g_miseEnValeur) {
        g_miseEnValeur = CfCreerMiseValeur();
        if (g_miseEnValeur) {
            const RGBColor noir = {0, 0, 0};
            CfSetPattern(g_miseEnValeur, &kNoir);
            CfSetRGBForeColor(g_miseEnValeur, &noir);
        }
    }
    if (!g_lissage) {
        g_lissage = NewHandle(1);
        if (g_lissage)
            **g_lissage = 1;
    }
    FoInstalle();
    DrInitPressePapiers();
}

MiseValeur *DrGetMiseEnValeur()
{
    return g_miseEnValeur;
}

void DrDessineSegments(Objet arc, SInt16 action, Fenetre *vue)
{
    if (!arc || !*arc)
        return;
    if (action == kActionLignes) {
        /* Only the comments and the hidden polygon reach a picture being
         * recorded: the lines are drawn again below. */
        RgnHandle clip = NewRgn();
        if (clip)
            GetClip(clip);
        PicComment(kPolyBegin, 0, nullptr);
        const Rect vide = {0, 0, 0, 0};
        ClipRect(&vide);
        PicComment(kPolySmooth, 1, g_lissage);
        const std::vector<PointDr> points = construitPoints(arc, action, vue);
        PriCommentLineWidth();
        dessinePoints(points, true);
        if (clip) {
            SetClip(clip);
            DisposeRgn(clip);
        }
        PicComment(kPolyIgnore, 0, nullptr);
    }
    if (WiInPrinting()) {
        PicComment(kPolyBegin, 0, nullptr);
        PicComment(kPolySmooth, 1, g_lissage);
        const std::vector<PointDr> points = construitPoints(arc, action, vue);
        if (action == kActionLignes)
            PriCommentLineWidth();
        dessinePoints(points, true);
        PicComment(kPolyEnd, 0, nullptr);
        return;
    }
    PicComment(kPolyBegin, 0, nullptr);
    dessinePoints(construitPoints(arc, action, vue), false);
    PicComment(kPolyEnd, 0, nullptr);
}

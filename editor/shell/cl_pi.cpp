/* The bend-point tool: a press on an arc, a drag that bends the segment
 * under it, a new bend point where the button is released. */
#include "editor/shell/cl_interne.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/geometrie.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

#include <mac/Events.h>
#include <mac/Quickdraw.h>

#include <cstdlib>

namespace {

// Goes to FnGetObjectUnder in ClCreerPI as the filter of the objects a press may find; what comes
// back is then used as an arc.
constexpr UInt16 kMasqueArc = 16;
constexpr SInt16 kToleranceSegment = 3;

void lignes(Point a, Point b, Point m)
{
    MoveTo(a.h, a.v);
    LineTo(m.h, m.v);
    MoveTo(b.h, b.v);
    LineTo(m.h, m.v);
}

/* Follows the mouse with two XOR lines from the segment's ends until the
 * button is released; the release point, in model coordinates. */
Point ClTracePI(Point p1, Point p2)
{
    // In XOR mode, drawing the same two lines a second time removes them, so lignes is called with
    // the old point before courant changes and once more at the end.
    Fenetre *vue = ClEtat().vue;
    PenState stylo;
    GetPenState(&stylo);
    PenNormal();
    PenMode(patXor);
    auto pixels = [vue](Point p) {
        FnMapPointReel(vue, &p);
        return p;
    };
    Point a = pixels(p1), b = pixels(p2);
    Point courant = ClEtat().clic;
    lignes(a, b, courant);
    while (StillDown()) {
        SystemTask();
        Point m;
        GetMouse(&m);
        // Going to model coordinates and back gives the pixel of a model point, so mouse positions
        // that share a model point do not cause a redraw.
        FnMapPointLogi(&m, vue);
        FnMapPointReel(vue, &m);
        if (m.h != courant.h || m.v != courant.v) {
            lignes(a, b, courant);
            courant = m;
            lignes(a, b, courant);
        }
        Point s = m;
        if (FnTestAndDoScroll(vue, &s, 0)) {
            // The ends are kept in model coordinates; a scroll changes their pixels, which must be
            // worked out again before drawing.
            a = pixels(p1);
            b = pixels(p2);
            lignes(a, b, courant);
        }
    }
    lignes(a, b, courant);
    SetPenState(&stylo);
    FnMapPointLogi(&courant, vue);
    return courant;
}

SInt16 aligne(SInt16 x, SInt16 debut, SInt16 fin, SInt16 pas)
{
    // The second test runs on the result of the first, so the far end wins when both are near:
    // with 100, 104 and a step of 5, 102 becomes 100, then 104.
    if (std::abs(x - debut) <= pas)
        x = debut;
    if (std::abs(x - fin) <= pas)
        x = fin;
    return x;
}

} // namespace

Objet ClCreerPI()
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    Objet arc = feuille ? FnGetObjectUnder(vue, &e.clic, kMasqueArc, nullptr) : nullptr;
    if (!arc) {
        SqSysBeep(2);
        return nullptr;
    }
    FnViderSelection(vue);
    Point sonde = e.clic;
    FnMapPointLogi(&sonde, vue);
    Point p1, p2;
    Handle ptc = nullptr;
    ArGetArete(&p1, &p2, &ptc, arc, sonde);
    // The arc was hit, but without a handle from ArGetArete there is no place in it to insert a
    // point.
    if (!ptc) {
        TxPutErrorMessage("aucune arete ?");
        return nullptr;
    }
    Point p = ClTracePI(p1, p2);
    // A release that passes this test against the segment, with a tolerance of 3, bends nothing
    // and creates no object.
    if (OpDistanceCorrect(&p1, &p2, &p, kToleranceSegment))
        return nullptr;
    // Without a grid the step stays 1, so the point snaps to an end's row or column only from one
    // unit away.
    SInt16 pasV = 1, pasH = 1;
    if (FeGetGrid(feuille))
        FeGetGridValues(&pasV, &pasH, feuille);
    p.h = aligne(p.h, p1.h, p2.h, pasH);
    p.v = aligne(p.v, p1.v, p2.v, pasV);
    Objet pi = CreerObjetPI(e.type, p, 1, -1);
    if (!pi)
        return nullptr;
    /* Centred on the point, given in model coordinates. */
    Point centre;
    ObGetCentre(&centre, pi);
    NoSetPos(pi, Point{SInt16(p.v - centre.v), SInt16(p.h - centre.h)});
    FnRapprochePIProche(vue, pi);
    // Until the insertion succeeds the new object belongs to no arc, so a failure has to destroy
    // it here.
    if (!ArInserePI(feuille, pi, arc, ptc, 1)) {
        ObDetruireObjet(pi);
        return nullptr;
    }
    FnPasseObjet(vue, pi, 1);
    ClSon();
    Rt1Routage(arc);
    return pi;
}

/* The selector tool: selecting by click, shift-click and rubber band,
 * opening on double-click, moving the selection with its followers (by
 * dragging or with the arrow keys), duplicating on option, resizing one
 * node or box from its bottom-right corner. */
#include "editor/shell/cl_interne.h"
#include "editor/shell/tools.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/hierarchie.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

#include <mac/Appearance.h>
#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr UInt16 kMasqueClic = 127;
constexpr UInt16 kMasqueDoubleClic = 10;
// DragGrayRgn returns this value when the button is released outside the slop rectangle;
// ClDeplacer then leaves the displacement at zero.
constexpr SInt32 kGlisseAnnule = SInt32(0x80008000u);
// The largest value of a 16-bit coordinate. It is held in 32 bits so that sums can be compared
// with it before they are narrowed.
constexpr SInt32 kCoordMax = 32767;
constexpr ThemeDragSoundKind kSonGlisse = 0x646E6462; /* 'dndb' */
// Alternate rows of 10101010 and 01010101 make a checkerboard; with patXor it inverts one pixel in
// two, and a second drawing restores them.
constexpr Pattern kGris = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

Liste *liste(int n)
{
    return ClEtat().listes[n];
}

// Both steps come out at least 1, with no sheet, no grid or a grid value of zero or less: callers
// divide by them.
void pasGrille(Feuille *feuille, SInt16 *pasV, SInt16 *pasH)
{
    *pasV = 1;
    *pasH = 1;
    if (feuille && FeGetGrid(feuille))
        FeGetGridValues(pasV, pasH, feuille);
    if (*pasV <= 0)
        *pasV = 1;
    if (*pasH <= 0)
        *pasH = 1;
}

// The trip through model coordinates gives the pixel of a model point, so feedback stays on
// positions the model can hold.
Point quantifie(Point p)
{
    FnMapPointLogi(&p, ClEtat().vue);
    FnMapPointReel(ClEtat().vue, &p);
    return p;
}

// GetMouse answers in the local coordinates of the current port. Since the result is quantified,
// two readings on the same model point compare equal, and the loops take that as no movement.
Point souris()
{
    Point p;
    GetMouse(&p);
    return quantifie(p);
}

// A tick is about a sixtieth of a second. SystemTask is called meanwhile so that the system keeps
// getting time.
void attend(UInt32 ticks)
{
    const UInt32 fin = TickCount() + ticks;
    while (TickCount() < fin)
        SystemTask();
}

/* The pen of the selector's feedback: its selected look, 1×1, XOR gray. */
void styloRetour()
{
    // This changes the pen of the current port, so elastique and ClRedimensionner save the pen
    // state before the call and restore it after their last XOR drawing.
    EtatOutils &e = ClEtat();
    if (e.type) {
        MiseValeur *mv = CfGetMiseValeur(e.type, 1);
        CfChangePour(mv, mv);
    }
    PenSize(1, 1);
    PenMode(patXor);
    PenPat(&kGris);
}

Point pixelsDe(Point modele)
{
    FnMapPointReel(ClEtat().vue, &modele);
    return modele;
}

Point modeleDe(Point pixels)
{
    FnMapPointLogi(&pixels, ClEtat().vue);
    return pixels;
}

// Shifts p so that p + c falls on a multiple of pas, rounding towards zero. With p = 23, c = 8 and
// a step of 10, the sum 31 goes back to 30 and the result is 22. The step must not be zero.
SInt16 cale(SInt16 p, SInt16 c, SInt16 pas)
{
    const SInt32 x = SInt32(p) + c;
    return SInt16(p + (x / pas) * pas - x);
}

/* ---- Rubber band ------------------------------------------------------------- */

void elastique(Feuille *feuille)
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    SInt16 pasV, pasH;
    pasGrille(feuille, &pasV, &pasH);
    // The fixed corner is remembered in model coordinates, because its pixel changes when the
    // window scrolls during the drag.
    Point modele = modeleDe(e.clic);
    // The button is already up: no band is drawn and no object is selected, the place of the click
    // is just reported.
    if (!StillDown()) {
        Point p = e.clic;
        p.h = SInt16(p.h / pasH * pasH);
        p.v = SInt16(p.v / pasV * pasV);
        DrClicPos(modeleDe(p));
        return;
    }
    PenState stylo;
    GetPenState(&stylo);
    styloRetour();
    Point ancre = e.clic, courant = e.clic;
    Rect cadre;
    Pt2Rect(ancre, courant, &cadre);
    FrameRect(&cadre);
    while (StillDown()) {
        SystemTask();
        const Point m = souris();
        if (m.h != courant.h || m.v != courant.v) {
            // The frame must be erased with the very rectangle it was drawn with, hence before
            // cadre is recomputed.
            FrameRect(&cadre);
            courant = m;
            Pt2Rect(ancre, courant, &cadre);
            FrameRect(&cadre);
        }
        // FnTestAndDoScroll gets a copy, so that whatever it does to the point leaves m as it was
        // read.
        Point s = m;
        if (FnTestAndDoScroll(vue, &s, 0)) {
            ancre = pixelsDe(modele);
            Pt2Rect(ancre, courant, &cadre);
            FrameRect(&cadre);
        }
    }
    FrameRect(&cadre);
    SetPenState(&stylo);
    // A band without width or height counts as a click and reports its starting point, rounded
    // down to the grid in model coordinates.
    if (EmptyRect(&cadre)) {
        Point p = modele;
        p.h = SInt16(p.h / pasH * pasH);
        p.v = SInt16(p.v / pasV * pasV);
        DrClicPos(p);
    }
    FeInverseSelectionRealRect(feuille, vue, &cadre);
    if (!FePasDeSelection(feuille))
        ClSon();
}

/* ---- Moving ------------------------------------------------------------------ */

/* The smallest top and left, and the largest bottom and right, of what
 * moves, in model coordinates. */
struct Etendue {
    // The bounds start reversed so that the first rectangle replaces them: a top of 40 gives
    // min(32767, 40) = 40, a bottom of 90 gives max(-32767, 90) = 90. While vide is true they mean
    // nothing.
    SInt32 haut = kCoordMax, gauche = kCoordMax, bas = -kCoordMax, droite = -kCoordMax;
    bool vide = true;
};

// Arcs have no part in the extent: they are routed again from what they join and are not displaced
// themselves.
void etend(Etendue &x, Objet o)
{
    if (ObIsArc(o))
        return;
    Rect r;
    ObGetRect(&r, o);
    x.haut = std::min<SInt32>(x.haut, r.top);
    x.gauche = std::min<SInt32>(x.gauche, r.left);
    x.bas = std::max<SInt32>(x.bas, r.bottom);
    x.droite = std::max<SInt32>(x.droite, r.right);
    x.vide = false;
}

/* Adds the labels of an arc to the labels re-placed after the move. */
void textesArc(Objet arc)
{
    for (Objet t : ListeCopieDe<Objet>(ArGetListText(arc)))
        (void)AjoutUFinListe(liste(kClListeTextesArcs), t);
}

/* The bend point next to the end of the arc on the moved object follows it
 * when their segment is nearly level (it then moves vertically only) or
 * nearly upright (horizontally only); asked by two ends, it moves freely. */
void piSuiveur(Objet arc, Objet bout, const SInt16 tolerances[2])
{
    // The value 1 sends the bend point to the list that moves vertically, another non-zero value
    // to the one that moves horizontally; 0 means it does not follow.
    UInt16 aligne = 0;
    Objet pi = ArGetPIAligned(arc, bout, &aligne, tolerances);
    if (!pi || aligne == 0)
        return;
    Liste *libre = liste(kClListeLibre);
    // A bend point that is already free moves both ways, and a place in a second list would
    // displace it twice.
    if (ChercheElement(libre, pi))
        return;
    Liste *meme = liste(aligne == 1 ? kClListeSuiviV : kClListeSuiviH);
    Liste *autre = liste(aligne == 1 ? kClListeSuiviH : kClListeSuiviV);
    // One end asked for vertical and another for horizontal movement. The point leaves the first
    // list before it joins the free one, so that it is moved once, and its constraint becomes 3,
    // both directions.
    if (ChercheElement(autre, pi)) {
        EnleveElement(autre, pi);
        (void)AjoutUListe(libre, pi);
        NoSetContrainteTemp(pi, 3);
    } else if (!ChercheElement(meme, pi)) {
        (void)AjoutUListe(meme, pi);
        NoSetContrainteTemp(pi, aligne == 1 ? 1 : 2);
    }
    textesArc(arc);
}

/* Adds a node's labels to its list, its arcs to the arcs routed again and
 * their labels to the labels re-placed; in the free list, the bend points
 * lined up with it follow. */
void suiveurs(Objet o, Liste *l, const SInt16 tolerances[2])
{
    if (ObIsArc(o) || ObTexte(o))
        return;
    if (ObPI(o)) {
        textesArc(ObPIGetArc(o));
        return;
    }
    // Arcs may be attached to the ports of an openable object as well as to the object itself, so
    // the ports are examined in the same way.
    std::vector<Objet> bouts = {o};
    if (ObOpenable(o))
        for (Objet p : ListeCopieDe<Objet>(ObGetListPort(o)))
            bouts.push_back(p);
    for (Objet b : bouts) {
        for (Objet t : ListeCopieDe<Objet>(ObGetListText(b)))
            (void)AjoutUFinListe(l, t);
        // The arcs are gathered first and handled after the walk, so the lists are not changed
        // from inside the callback. The vector's address travels as the integer argument.
        std::vector<Objet> arcs;
        auto collecte = [](void *arc, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
            if (arc)
                reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(arc));
            return 0;
        };
        (void)ObParcoursArc(collecte, b, reinterpret_cast<std::intptr_t>(&arcs));
        for (Objet a : arcs) {
            (void)AjoutUListe(liste(kClListeReroute), a);
            textesArc(a);
            // A resize passes another list and no tolerances, so it collects arcs and labels
            // without making bend points follow.
            if (l == liste(kClListeLibre) && tolerances)
                piSuiveur(a, b, tolerances);
        }
    }
}

} // namespace

// Moves one object in model coordinates and draws nothing; ClDeplacer does the drawing before and
// after. A port with a box is skipped because the box carries its ports along below, and would
// otherwise move them twice. The cale flag says that the displacement was already fitted to the
// grid.
void ClDeplaceUn(Objet o, SInt16 dh, SInt16 dv, bool cale)
{
    if (ObIsArc(o))
        return;
    if (ObPort(o) && ObGetBoite(o))
        return;
    Point p;
    ObGetPos(&p, o);
    p.h = SInt16(p.h + dh);
    p.v = SInt16(p.v + dv);
    if (ObTexte(o)) {
        NoSetPos(o, p);
        if (!TtIsCentered(o))
            return;
        /* A label over its node's centre goes back onto it: its node
         * moved before it, as it comes first in the move's lists. */
        Objet noeud = ObTEGetObjet(o);
        // The displacement is dropped here and the place computed from the node. With the node at
        // 100, its centre at 20 and a label 12 high, the top becomes 100 + 20 - 6 = 114. The width
        // is taken 2 units smaller before it is halved.
        Point pn, c;
        ObGetPos(&pn, noeud);
        ObGetCentre(&c, noeud);
        Rect r;
        ObGetRect(&r, o);
        p.v = SInt16(pn.v + c.v - (r.bottom - r.top) / 2);
        p.h = SInt16(pn.h + c.h - (r.right - r.left - 2) / 2);
        NoSetPos(o, p);
        return;
    }
    if (ObPI(o)) {
        /* Lined up again with its neighbours when it comes within a grid
         * step of one; the second neighbour has the last word. */
        SInt16 pasV = 1, pasH = 1;
        pasGrille(FnGetFeuille(ClEtat().vue), &pasV, &pasH);
        Point c;
        ObGetCentre(&c, o);
        Point voisins[2] = {{0, 0}, {0, 0}};
        ArGetPtEntourant(&voisins[0], &voisins[1], o);
        for (const Point &n : voisins) {
            // The comparison is on centres and strict: with a step of 10, a centre at 103 joins a
            // neighbour at 100, one at 110 stays. With a step of 1 nothing changes.
            if (std::abs(p.v + c.v - n.v) < pasV)
                p.v = SInt16(n.v - c.v);
            if (std::abs(p.h + c.h - n.h) < pasH)
                p.h = SInt16(n.h - c.h);
        }
    }
    NoSetPos(o, p);
    // Ports hold their own positions on the sheet, so they take the same displacement as their
    // box.
    if (ObOpenable(o))
        for (Objet port : ListeCopieDe<Objet>(ObGetListPort(o))) {
            Point q;
            ObGetPos(&q, port);
            NoSetPos(port, Point{SInt16(q.v + dv), SInt16(q.h + dh)});
        }
    // When a node has already fixed the displacement on the grid, pulling the bend point towards
    // another one would break its distance to what moves with it.
    if (ObPI(o) && !cale)
        FnRapprochePIProche(ClEtat().vue, o);
}

namespace {

/* Called while DragGrayRgn follows the mouse: the window scrolls when the
 * mouse nears its edges. */
void retourGlisse()
{
    EtatOutils &e = ClEtat();
    Point m;
    GetMouse(&m);
    if (FnTestToDoScroll(e.vue, &m))
        (void)FnTestAndDoScroll(e.vue, &m, 0);
}

// LocalToGlobal works with the current port, which must still be the window's when this is called.
void globalRect(Rect *r)
{
    Point a = {r->top, r->left}, b = {r->bottom, r->right};
    LocalToGlobal(&a);
    LocalToGlobal(&b);
    *r = {a.v, a.h, b.v, b.h};
}

// The lists live in the shared tool state and outlast the call. The temporary constraints are
// reset first, since once the lists are empty nothing here tells which objects carry one. Arcs and
// labels are passed over because ClDeplacer gives them none.
void viderListes()
{
    for (int n : {kClListeLibre, kClListeSuiviV, kClListeSuiviH})
        for (Objet o : ListeCopieDe<Objet>(liste(n)))
            if (!ObIsArc(o) && !ObTexte(o))
                NoSetContrainteTemp(o, 0);
    for (int n : {kClListeCaoutchouc, kClListeReroute, kClListeLibre, kClListeSuiviV, kClListeSuiviH,
                  kClListeTextesArcs})
        ViderListe(liste(n));
}

} // namespace

// A displacement of (0, 0) means a drag with the mouse; another one is a step from the keyboard.
// The followers are collected into the shared lists, the displacement is found, then it is applied
// or used for a copy. The answer is true when something was moved or duplication was attempted.
// The early returns come before the lists are filled; past that point control must reach
// viderListes.
Boolean ClDeplacer(Objet objet, SInt16 dh, SInt16 dv)
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille || !objet)
        return false;
    const bool glisse = dh == 0 && dv == 0;
    if (glisse && SqEnvAppearanceVersion() >= 0x110)
        (void)PlayThemeSound(0x64726167); /* 'drag' */
    SInt16 pasV, pasH;
    pasGrille(feuille, &pasV, &pasH);
    if (glisse && ObTexte(objet) && FeUnSeulSelect(feuille)) {
        // For a single label, its owner is shown inverted until the mouse moves or the button is
        // released; the second call undoes the first.
        Objet proprietaire = ObTEGetObjet(objet);
        const Point depart = souris();
        FnInverseImmediat(vue, proprietaire);
        for (;;) {
            if (!StillDown())
                break;
            const Point m = souris();
            if (m.h != depart.h || m.v != depart.v)
                break;
            SystemTask();
        }
        FnInverseImmediat(vue, proprietaire);
    }
    if (ObIsArc(objet)) {
        ClClicArc(objet);
        return false;
    }
    // With shift, the first movement picks the axis of the drag: 3 pixels across and 7 down give
    // 2, vertical only; equal distances give 1, horizontal only. A release without movement is a
    // plain shift-click and toggles the object's selection.
    SInt16 axe = 0;
    if (glisse && e.majuscule) {
        const Point depart = souris();
        for (;;) {
            if (!StillDown()) {
                FnInverseSelection(vue, objet);
                return false;
            }
            const Point m = souris();
            if (m.h != depart.h || m.v != depart.v) {
                axe = std::abs(m.h - depart.h) < std::abs(m.v - depart.v) ? 2 : 1;
                break;
            }
            SystemTask();
        }
    }
    // A label drawn inside its object takes the object along. The owner is selected just for the
    // move, so that it enters the lists below, and is unselected at the end.
    Objet temporaire = nullptr;
    if (ObTexte(objet)) {
        Objet proprietaire = ObTEGetObjet(objet);
        AttributT *a = ObTEGetAttribT(objet);
        if (proprietaire && a && AtGetInObject(a) && !ObGetSel(proprietaire)) {
            FnSelectObject(vue, proprietaire);
            temporaire = proprietaire;
        }
    }
    Liste *libre = liste(kClListeLibre);
    Liste *suiviV = liste(kClListeSuiviV);
    Liste *suiviH = liste(kClListeSuiviH);
    Liste *reroute = liste(kClListeReroute);
    // Labels go to the end of the list, after their nodes, because ClDeplaceUn computes a centred
    // label's place from the node's new position.
    for (Objet o : ListeCopieDe<Objet>(feuille->selection)) {
        if (ObPort(o) && ObGetBoite(o))
            continue;
        if (ObTexte(o))
            (void)AjoutUFinListe(libre, o);
        else
            (void)AjoutUListe(libre, o);
    }
    // The arc of a bend point joins the free list to be redrawn, routed or duplicated with it;
    // ClDeplaceUn ignores it.
    for (Objet o : ListeCopieDe<Objet>(libre))
        if (ObPI(o))
            (void)AjoutUListe(libre, ObPIGetArc(o));
    // Holding command leaves out the followers that constraints would add; bend points lined up
    // with a node still follow.
    if (!e.commande) {
        FeSetFeuilleCourante(feuille);
        CtToutesContrainteSel(suiviV, suiviH, libre, axe);
    }
    // The vertical step comes first; the order must match what ArGetPIAligned receives through
    // piSuiveur.
    const SInt16 tolerances[2] = {pasV, pasH};
    // The free list has to come first: suiveurs adds bend points to the other two while it is
    // handled, and they are then visited in their turn. The values 3, 1 and 2 stand for both
    // directions, vertical and horizontal.
    const std::pair<Liste *, UInt8> trois[] = {{libre, 3}, {suiviV, 1}, {suiviH, 2}};
    for (const auto &[l, valeur] : trois)
        for (Objet o : ListeCopieDe<Objet>(l)) {
            if (ObIsArc(o) || ObTexte(o))
                continue;
            NoSetContrainteTemp(o, valeur);
            suiveurs(o, l, tolerances);
        }
    /* An arc of the selection whose two ends move is moved as a whole. */
    for (Objet a : ListeCopieDe<Objet>(reroute))
        if (ObGetSel(a) && ObGetContrainte(ArGetObjDepart(a)) == 3 && ObGetContrainte(ArGetObjArrivee(a)) == 3)
            EnleveElement(reroute, a);
    Etendue x;
    for (Liste *l : {libre, suiviV, suiviH})
        for (Objet o : ListeCopieDe<Objet>(l))
            etend(x, o);
    Point clic, courant;
    if (glisse) {
        clic = modeleDe(e.clic);
        courant = clic;
        RgnHandle contour = NewRgn();
        // While a region is open, FrameRect adds to its outline instead of drawing. The drag thus
        // shows the frames of the free objects, but not of those that follow along one axis.
        OpenRgn();
        for (Objet o : ListeCopieDe<Objet>(libre)) {
            if (ObIsArc(o))
                continue;
            Rect r;
            ObGetRect(&r, o);
            FnMapRectReel(&r, vue);
            FrameRect(&r);
        }
        CloseRgn(contour);
        Rect zone;
        FnGetRectReel(&zone, vue);
        Rect logi;
        FnGetRectLogi(&logi, vue);
        if (logi.top > 0)
            zone.top = SInt16(zone.top + 5);
        if (logi.left > 0)
            zone.left = SInt16(zone.left + 5);
        Rect limite = zone;
        if (!x.vide) {
            /* The mouse may not take the smallest position below 0. */
            const Point zero = pixelsDe(Point{0, 0});
            const Point coin = pixelsDe(Point{SInt16(x.haut), SInt16(x.gauche)});
            // Example: with the press at 200 and the topmost object 60 pixels below the sheet's
            // origin, the mouse may rise to 140 and no further, which brings that object exactly
            // to 0.
            limite.top = SInt16(std::max<SInt32>(limite.top, e.clic.v - (coin.v - zero.v)));
            limite.left = SInt16(std::max<SInt32>(limite.left, e.clic.h - (coin.h - zero.h)));
        }
        if (SqEnvAppearanceVersion() > 0x10F)
            (void)BeginThemeDragSound(kSonGlisse);
        /* The drag follows the mouse on the screen: its points and
         * rectangles are global. */
        Point ancre = e.clic;
        LocalToGlobal(&ancre);
        globalRect(&limite);
        globalRect(&zone);
        const SInt32 r = DragGrayRgn(contour, ancre, &limite, &zone, axe, &retourGlisse);
        if (SqEnvAppearanceVersion() > 0x10F)
            (void)EndThemeDragSound();
        DisposeRgn(contour);
        if (r != kGlisseAnnule) {
            // The vertical distance is in the high word and the horizontal one in the low word,
            // both signed: 0x0005FFFD is 5 down and 3 to the left.
            const SInt16 rdv = SInt16(r >> 16), rdh = SInt16(r & 0xFFFF);
            courant = modeleDe(Point{SInt16(e.clic.v + rdv), SInt16(e.clic.h + rdh)});
        }
    } else {
        ObGetPos(&clic, objet);
        /* Both edges of the model's coordinates bound the step. */
        if (x.vide || x.gauche + dh < 0 || x.haut + dv < 0 || x.droite + dh > kCoordMax ||
            x.bas + dv > kCoordMax) {
            SqSysBeep(2);
            // Equal points give a zero displacement, so nothing moves, yet the lists are still
            // emptied below.
            courant = clic;
        } else {
            courant = Point{SInt16(clic.v + dv), SInt16(clic.h + dh)};
        }
    }
    // The first node of the selection sets the grid. Both points are fitted with the same centre,
    // so their difference is a multiple of the step: with a step of 10 and a centre of 5, 23 and
    // 41 become 15 and 35, a move of 20 instead of 18. A short drag may come to 0.
    bool cale_grille = false;
    for (Objet o : ListeCopieDe<Objet>(feuille->selection))
        if (ObNode(o)) {
            Point c;
            ObGetCentre(&c, o);
            clic = Point{cale(clic.v, c.v, pasV), cale(clic.h, c.h, pasH)};
            courant = Point{cale(courant.v, c.v, pasV), cale(courant.h, c.h, pasH)};
            cale_grille = true;
            break;
        }
    Boolean bouge = false;
    const SInt16 ddh = SInt16(courant.h - clic.h), ddv = SInt16(courant.v - clic.v);
    if (ddh != 0 || ddv != 0) {
        DrClicMove(ddh, ddv);
        bouge = true;
        if (e.option) {
            FnViderSelection(vue);
            // The arcs to be routed again join the list so that they are handed to the duplication
            // with the objects they touch. The originals keep their places.
            for (Objet a : ListeCopieDe<Objet>(reroute))
                (void)AjoutUFinListe(libre, a);
            MContext contexte;
            McInitMContextFull(&contexte, vue);
            Point decalage = {ddv, ddh};
            if (DuDuplicateList(libre, &contexte, &decalage) != noErr)
                SqSysBeep(2);
            else
                ClSon();
        } else {
            // This pass has to cover all the lists before the first position changes; its
            // counterpart with 4 runs once the moves and the routing are done.
            Liste *textesArcs = liste(kClListeTextesArcs);
            for (Liste *l : {reroute, libre, suiviV, suiviH, textesArcs})
                for (Objet o : ListeCopieDe<Objet>(l))
                    FnPasseObjet(vue, o, 2);
            // The relative places of the arc labels are computed while the arcs are still where
            // they were; ClActionMoveText comes after the objects have moved.
            for (Objet t : ListeCopieDe<Objet>(textesArcs))
                ArCalculateRelativeTextPostion(t);
            for (Objet o : ListeCopieDe<Objet>(libre))
                ClDeplaceUn(o, ddh, ddv, cale_grille);
            for (Objet o : ListeCopieDe<Objet>(suiviV))
                ClDeplaceUn(o, 0, ddv, cale_grille);
            for (Objet o : ListeCopieDe<Objet>(suiviH))
                ClDeplaceUn(o, ddh, 0, cale_grille);
            for (Objet t : ListeCopieDe<Objet>(textesArcs))
                ClActionMoveText(t);
            // An arc is routed before it is passed on for display, so that it is shown with its
            // new path.
            for (Liste *l : {textesArcs, libre, suiviV, suiviH, reroute})
                for (Objet o : ListeCopieDe<Objet>(l)) {
                    if (ObIsArc(o))
                        Rt1Routage(o);
                    else if (ObPI(o))
                        Rt1Routage(ObPIGetArc(o));
                    FnPasseObjet(vue, o, 4);
                }
        }
    }
    viderListes();
    if (temporaire)
        FnUnselectObject(vue, temporaire);
    return bouge;
}

// Follows the mouse with a frame in pixels, then applies the result in model coordinates. The
// answer is true only if the rectangle changed, and the caller marks the window on that basis.
Boolean ClRedimensionner(Objet objet)
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    ClSon();
    Rect r;
    ObGetRect(&r, objet);
    const bool carre = r.right - r.left == r.bottom - r.top;
    PenState stylo;
    GetPenState(&stylo);
    styloRetour();
    Rect cadre = r;
    FnMapRectReel(&cadre, vue);
    FrameRect(&cadre);
    Point avant = souris();
    while (StillDown()) {
        SystemTask();
        const Point m = souris();
        Rect nouveau = cadre;
        // A square stays square by growing or shrinking one pixel on each side per turn of the
        // loop, even with the mouse still: it grows while the mouse is outside, shrinks while it
        // is well inside, and rests when the mouse is on the border.
        if (carre) {
            if (!PtInRect(m, &cadre)) {
                InsetRect(&nouveau, -1, -1);
            } else {
                Rect petit = cadre;
                InsetRect(&petit, 1, 1);
                if (PtInRect(m, &petit) && petit.right - petit.left > 2)
                    nouveau = petit;
            }
        } else if (m.h != avant.h || m.v != avant.v) {
            // Opposite sides move by opposite amounts, so the centre stays in place: a frame from
            // 100 to 140 with a movement of 5 becomes 95 to 145.
            const SInt16 dh = SInt16(m.h - avant.h), dv = SInt16(m.v - avant.v);
            nouveau.right = SInt16(nouveau.right + dh);
            nouveau.bottom = SInt16(nouveau.bottom + dv);
            nouveau.left = SInt16(nouveau.left - dh);
            nouveau.top = SInt16(nouveau.top - dv);
            avant = m;
        }
        if (!EqualRect(&nouveau, &cadre)) {
            FrameRect(&cadre);
            cadre = nouveau;
            FrameRect(&cadre);
        }
    }
    FrameRect(&cadre);
    SetPenState(&stylo);
    Point hautGauche = modeleDe(Point{cadre.top, cadre.left});
    Point basDroite = modeleDe(Point{cadre.bottom, cadre.right});
    Rect n = {hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
    // Dragging the sides past each other leaves an empty rectangle, which is dropped without
    // touching the object.
    if (EmptyRect(&n))
        return false;
    // Sizes are made even, 31 becoming 32, so that half of them is a whole number.
    if ((n.bottom - n.top) % 2)
        n.bottom = SInt16(n.bottom + 1);
    if ((n.right - n.left) % 2)
        n.right = SInt16(n.right + 1);
    if (EqualRect(&n, &r))
        return false;
    Liste *arcs = liste(kClListeReroute);
    // Fills the list of arcs to route again. It must run before the first pass below, which goes
    // through those arcs while the object still has its old rectangle.
    suiveurs(objet, liste(kClListeTextesArcs), nullptr);
    FnPasseObjet(vue, objet, 2);
    for (Objet a : ListeCopieDe<Objet>(arcs))
        FnPasseObjet(vue, a, 2);
    ObSetRect(objet, &n);
    for (Objet a : ListeCopieDe<Objet>(arcs)) {
        Rt1Routage(a);
        FnPasseObjet(vue, a, 4);
    }
    FnPasseObjet(vue, objet, 4);
    ViderListe(arcs);
    ViderListe(liste(kClListeTextesArcs));
    return true;
}

// Order matters here: double-click first, then shift on an unselected object, then selection and
// dragging. Shift on a selected object goes on to ClDeplacer, which decides between toggling it
// off and a drag along one axis.
void ClClicObjet(Objet objet)
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    if (e.doubleClic) {
        bool montre = false;
        if (ObOpenable(objet)) {
            /* Opened when its page exists afterwards, read or made. */
            for (Objet o : ListeCopieDe<Objet>(feuille->selection))
                if (ObOpenable(o)) {
                    (void)HiOpenObject(o, 1);
                    if (ObGetFeuille(o))
                        montre = true;
                }
        } else if (ObPort(objet)) {
            montre = HiGoToPort(objet) != 0;
        } else if (ObNoeud(objet)) {
            montre = NoGoToObject(objet) != 0;
        } else {
            TxPutErrorMessage("Do not double-click on this object");
            SqSysBeep(2);
        }
        if (montre)
            FnModifEsthe(vue);
        return;
    }
    if (e.majuscule && !ObGetSel(objet)) {
        FnInverseSelection(vue, objet);
        return;
    }
    // The arc that owns the bend point flashes for 8 ticks before anything else happens; the
    // second inversion restores it.
    if (ObPI(objet)) {
        Objet arc = ObPIGetArc(objet);
        FnInverseImmediat(vue, arc);
        attend(8);
        FnInverseImmediat(vue, arc);
    }
    // An unselected object becomes the whole selection before the drag, so what was selected
    // earlier does not move with it.
    if (!ObGetSel(objet)) {
        FnViderSelection(vue);
        FnSelectObject(vue, objet);
        if (ClDeplacer(objet, 0, 0))
            FnModifEsthe(vue);
        return;
    }
    Boolean change = false;
    if (ObNode(objet) && FeUnSeulSelect(feuille)) {
        Rect r;
        ObGetRect(&r, objet);
        Point coin = pixelsDe(Point{r.bottom, r.right});
        // The two distances are added: 2 and 2 pixels from the corner make 4 and start a resize, 3
        // and 2 make 5 and start a move.
        if (std::abs(e.clic.h - coin.h) + std::abs(e.clic.v - coin.v) < 5) {
            if (ObHasAutomaticSize(objet)) {
                TxPutErrorMessage("You cannot resize this node because its size depends of its labels.");
                SqSysBeep(2);
                return;
            }
            if (ClRedimensionner(objet))
                FnModifEsthe(vue);
            return;
        }
    }
    change = ClDeplacer(objet, 0, 0);
    if (change)
        FnModifEsthe(vue);
}

void ClSelection()
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille)
        return;
    if (e.doubleClic) {
        Objet o = FnGetObjectUnder(vue, &e.clic, kMasqueDoubleClic, nullptr);
        if (!o) {
            SqSysBeep(2);
            return;
        }
        // ClClicObjet opens the openable objects of the selection, not its argument, so the object
        // must be selected first.
        if (!ObGetSel(o))
            FnSelectObject(vue, o);
        ClClicObjet(o);
        return;
    }
    Objet o = FnGetObjectUnder(vue, &e.clic, kMasqueClic, nullptr);
    if (o) {
        ClClicObjet(o);
        return;
    }
    // With shift the selection is kept, and the band then inverts what it encloses.
    if (!e.majuscule)
        FnViderSelection(vue);
    elastique(feuille);
}

// Sets the modifiers and the window in the shared state as a press would. The point of the last
// press is left alone, since ClDeplacer reads it only for a drag. Option with an arrow therefore
// duplicates too.
void ClMove(SInt16 caractere, Fenetre *vue, Boolean commande, Boolean option, Boolean majuscule,
            Boolean verrouillage)
{
    EtatOutils &e = ClEtat();
    e.vue = vue;
    e.commande = commande;
    e.option = option;
    e.majuscule = majuscule;
    e.verrouillage = verrouillage;
    e.doubleClic = false;
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille)
        return;
    e.type = MFGetTypeCourant(FeGetFormalism(feuille));
    // Characters 28 to 31 are the left, right, up and down arrows. Command with up goes up one
    // level in the hierarchy.
    if (commande && caractere == 30) {
        if (HiRemonte(vue))
            FnModifEsthe(vue);
        else
            SqSysBeep(2);
        return;
    }
    if (commande && caractere == 31) {
        for (Objet o : ListeCopieDe<Objet>(feuille->selection))
            if (ObOpenable(o)) {
                // Opening goes through the double-click branch of ClClicObjet. The flag is lowered
                // again at once because the state is shared.
                e.doubleClic = true;
                ClClicObjet(o);
                e.doubleClic = false;
                return;
            }
        SqSysBeep(2);
        return;
    }
    // This object gives the step its size with shift and serves as the reference of the move; the
    // whole selection moves, not just this one.
    Objet premier = nullptr;
    for (Objet o : ListeCopieDe<Objet>(feuille->selection))
        if (ObNode(o) || ObPI(o) || ObTexte(o)) {
            premier = o;
            break;
        }
    if (!premier) {
        SqSysBeep(2);
        return;
    }
    SInt16 pasV, pasH;
    pasGrille(feuille, &pasV, &pasH);
    if (majuscule) {
        Rect r;
        ObGetRect(&r, premier);
        // Shift moves by the object's own width or height. The minimum of 1 matters: a step of 0
        // would give (0, 0), which ClDeplacer takes for a drag with the mouse.
        pasH = SInt16(std::max(1, r.right - r.left));
        pasV = SInt16(std::max(1, r.bottom - r.top));
    }
    SInt16 dh = 0, dv = 0;
    switch (caractere) {
    case 28:
        dh = SInt16(-pasH);
        break;
    case 29:
        dh = pasH;
        break;
    case 30:
        dv = SInt16(-pasV);
        break;
    case 31:
        dv = pasV;
        break;
    default:
        TxPutErrorMessage("Cl Move unknown character");
        return;
    }
    if (ClDeplacer(premier, dh, dv))
        FnModifEsthe(vue);
}

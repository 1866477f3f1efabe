/* The arc tool: a press on the object where the arc starts, a rubber line
 * dragged to the object where it ends, the formalism deciding which starts
 * and ends it allows. The tracking loop also places new labels. */
#include "editor/shell/cl_interne.h"
#include "editor/shell/tools.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/routing.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"

#include <mac/Appearance.h>
#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>

namespace {

// The two masks differ only in bit 32, so the hit-test for a start can return one kind of object
// that the hit-test for an end does not ask for.
constexpr UInt16 kMasqueDepart = 126;
constexpr UInt16 kMasqueArrivee = 94;
constexpr UInt16 kImportanceSyntaxe = 2;
constexpr SInt16 kAlerteListe = 2;
constexpr SInt16 kAlerteTitre = 26;
constexpr SInt16 kAlerteTexte = 20;
constexpr UInt16 kLigneChoisie = 2;
// Negative, because 0 already means that the label has no line to choose; ClCreerArc gives up on a
// negative line but goes on with 0.
constexpr SInt16 kLigneAnnulee = -1;
constexpr ThemeDragSoundKind kSonGlisse = 0x646E6462; /* 'dndb' */
constexpr ThemeSoundKind kSonCible = 0x64686C74;      /* 'dhlt' */

// The hit-tests of ClCreerArc and ClTraceArc both fill this one list of the shared state, and each
// empties it once it has picked its object.
Liste *brouillon()
{
    return ClEtat().listes[kClListeBrouillon];
}

/* The type and attribute an authorisation is asked about: a label stands
 * for its object's type with its own attribute. */
void typeEtAttribut(Objet objet, TypeObjet **type, AttributT **attribut)
{
    if (ObTexte(objet)) {
        *type = ObGetTypeObjet(ObTEGetObjet(objet));
        *attribut = ObTEGetAttribT(objet);
    } else {
        *type = ObGetTypeObjet(objet);
        *attribut = nullptr;
    }
}

Formalism *formalismeDe(Fenetre *vue)
{
    Feuille *f = FnGetFeuille(vue);
    return f ? FeGetFormalism(f) : nullptr;
}

/* The end test of an arc of the current type from the start. */
bool arriveeOk(Objet depart, Objet candidat)
{
    // A port is accepted as an end, and a node as the end of an arc from a port, without asking
    // the formalism; every other pair goes through MFArriveeOk.
    if (ObPort(candidat))
        return true;
    if (ObPort(depart) && ObNoeud(candidat))
        return true;
    TypeObjet *td = nullptr, *ta = nullptr;
    AttributT *ad = nullptr, *aa = nullptr;
    typeEtAttribut(depart, &td, &ad);
    typeEtAttribut(candidat, &ta, &aa);
    return MFArriveeOk(formalismeDe(ClEtat().vue), ClEtat().type, td, ad, ta, aa) != 0;
}

/* Beeps the first two failures in a row, then explains with the alert. */
void echec(UInt16 &compteur)
{
    // The caller's counter is read before it grows: 0 and 1 beep, 2 and above show the alert. The
    // caller sets it back to 0 on a success.
    if (compteur > 1)
        SqResAlert(kAlerteListe, kAlerteTitre, kAlerteTexte);
    else
        SqSysBeep(2);
    // The counter stops at 0xFFFF; wrapping to 0 would bring the beeps back in place of the alert.
    if (compteur < 0xFFFF)
        ++compteur;
}

// Draws with whatever pen is set. Under the patXor mode of ClTraceArc, a second call with the same
// two points erases the line, so the points must not change between the two calls.
void trait(Point a, Point b)
{
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
}

/* The pixel point, quantised on a whole model unit. */
Point quantifie(Point p)
{
    // Going to model units and back gives the same rounding that ClMouseDown applies to the press,
    // so later mouse positions can be compared with each other and with the recorded click.
    FnMapPointLogi(&p, ClEtat().vue);
    FnMapPointReel(ClEtat().vue, &p);
    return p;
}

Point sourisQuantifiee()
{
    Point p;
    GetMouse(&p);
    return quantifie(p);
}

/* The marker of a label line: a small triangle at the object's left edge,
 * in model coordinates converted to pixels. */
void marque(SInt16 gauche, SInt16 haut, SInt16 hauteur, SInt16 ligne, bool montre)
{
    Fenetre *vue = ClEtat().vue;
    // Middle of the line, counted from 1: with haut 100, hauteur 12 and ligne 3, y is 100 + 24 + 6
    // = 130. With gauche 50 the tip is then at h 49 and the other two corners at h 43, v 127 and
    // 133.
    const SInt16 y = SInt16(haut + (ligne - 1) * hauteur + hauteur / 2);
    Point pointe = {y, SInt16(gauche - 1)};
    Point a = {SInt16(y - hauteur / 4), SInt16(gauche - (hauteur / 2 + 1))};
    Point b = {SInt16(y + hauteur / 4), a.h};
    FnMapPointReel(vue, &pointe);
    FnMapPointReel(vue, &a);
    FnMapPointReel(vue, &b);
    PolyHandle poly = OpenPoly();
    MoveTo(pointe.h, pointe.v);
    LineTo(a.h, a.v);
    LineTo(b.h, b.v);
    LineTo(pointe.h, pointe.v);
    ClosePoly();
    PenState etat;
    GetPenState(&etat);
    // PaintPoly uses the current pen pattern and mode, so the pen is made normal for the drawing
    // and the caller's state is put back afterwards.
    PenNormal();
    if (montre)
        PaintPoly(poly);
    else
        ErasePoly(poly);
    SetPenState(&etat);
    KillPoly(poly);
}

/* The pixel point lies in the view's area and no other window covers it. */
bool dansLaVue(Point m, const Rect &zone)
{
    if (!PtInRect(m, &zone))
        return false;
    // FindWindow wants global coordinates, so a copy is converted; LocalToGlobal works from the
    // current port, which must therefore be the view's window.
    Point g = m;
    LocalToGlobal(&g);
    WindowPtr w = nullptr;
    (void)FindWindow(g, &w);
    return w == FnGetWindow(ClEtat().vue);
}

// Blocks the caller for that many ticks, a tick being about a sixtieth of a second, while
// SystemTask still gives the system its time.
void attend(UInt32 ticks)
{
    const UInt32 fin = TickCount() + ticks;
    while (TickCount() < fin)
        SystemTask();
}

} // namespace

SInt16 ClLigneSous(const Rect &zone, SInt16 hauteur, Point p)
{
    if (p.v < zone.top - 5 || p.v > zone.bottom + 5 || p.h < zone.left - 5 || p.h > zone.right + 5)
        return 0;
    /* A font without height still has its one line. */
    if (hauteur <= 0)
        hauteur = SInt16(std::max(1, zone.bottom - zone.top));
    // Also takes the 5 units of margin above the area, which count as the first line.
    if (p.v < zone.top + hauteur)
        return 1;
    const SInt16 derniere = SInt16(std::max(1, (zone.bottom - zone.top) / hauteur));
    if (p.v >= zone.bottom)
        return derniere;
    // The -1 leaves the boundary with the line above: with top 100 and height 12, v = 112 gives 11
    // / 12 + 1 = 1 and v = 113 gives 12 / 12 + 1 = 2. At v = 138 the quotient gives 4, which is
    // cut to 3.
    return SInt16(std::min<SInt32>(derniere, (p.v - zone.top - 1) / hauteur + 1));
}

// Tracks the held mouse over the label and marks the line under it. Moving off the area confirms
// the marked line and lets the arc start from it; releasing the button while still on the area
// cancels.
SInt16 ClChoixLigne(Objet label, Point *point)
{
    AttributT *attribut = ObTEGetAttribT(label);
    if (!attribut || !AtGetInObject(attribut))
        return 0;
    Fenetre *vue = ClEtat().vue;
    Rect objet, texte;
    ObGetRect(&objet, ObTEGetObjet(label));
    ObGetRect(&texte, label);
    // The label gives the height and its object the width, so a line can be chosen across the
    // whole object; the marker stands at the left edge and the arc starts from the right one.
    const Rect zone = {texte.top, objet.left, texte.bottom, objet.right};
    SInt16 police = 0, taille = 0, style = 0, hauteur = 0;
    AtGetFontInfo(&police, &taille, &style, &hauteur, attribut);
    if (hauteur <= 0)
        hauteur = SInt16(std::max(1, zone.bottom - zone.top));
    // The area is in model coordinates while the mouse is in pixels, so each position is
    // converted, on a copy, before the line is looked up.
    auto ligneA = [&](Point pixels) {
        FnMapPointLogi(&pixels, vue);
        return ClLigneSous(zone, hauteur, pixels);
    };
    SInt16 ligne = ligneA(*point);
    if (ligne <= 0 || !StillDown())
        return kLigneAnnulee;
    marque(zone.left, zone.top, hauteur, ligne, true);
    SInt16 montree = ligne;
    // The first deadline counts from the press itself, not from the moment this loop begins.
    UInt32 echeance = ClEtat().ticks + 32;
    for (;;) {
        if (!StillDown()) {
            marque(zone.left, zone.top, hauteur, montree, false);
            return kLigneAnnulee;
        }
        Point a, b;
        GetMouse(&a);
        EventRecord ev;
        (void)WaitNextEvent(0, &ev, 2, nullptr);
        GetMouse(&b);
        // The mouse is read before and after a wait of up to 2 ticks, and a line is taken only
        // when both readings agree, so a fast sweep over the lines does not change the choice.
        if (a.h == b.h && a.v == b.v) {
            const SInt16 sous = ligneA(b);
            if (sous <= 0)
                break;
            ligne = sous;
        }
        // The marker moves at most once every 32 ticks, about half a second, which avoids flicker;
        // until then ligne may be ahead of montree.
        if (TickCount() >= echeance) {
            if (ligne != montree) {
                marque(zone.left, zone.top, hauteur, montree, false);
                marque(zone.left, zone.top, hauteur, ligne, true);
                montree = ligne;
            }
            echeance = TickCount() + 32;
        }
    }
    Point depart = {SInt16(zone.top + (montree - 1) * hauteur + hauteur / 2), zone.right};
    FnMapPointReel(vue, &depart);
    *point = depart;
    /* The caller erases the marker of the line it got. */
    ClEtat().ligneMarquee = {zone.left, zone.top, hauteur, montree};
    return montree;
}

Objet ClTraceArc(Objet depart, Point *ptDepart, Objet *arrivee, Point *ptFin, ClTestFin test)
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    PenState stylo;
    GetPenState(&stylo);
    GetClip(e.regions[0]);
    PenMode(patXor);
    Point debut = *ptDepart;
    // From here the caller's start is in model coordinates and debut keeps its pixels; ClCreerArc
    // passes the converted point straight to ArCreerArc.
    FnMapPointLogi(ptDepart, vue);
    Point courant = debut;
    // Even this line of no length has to be drawn: the first move and the end of the tracking both
    // begin by undoing the last line drawn.
    trait(debut, courant);
    const bool sons = SqEnvAppearanceVersion() > 0x10F;
    if (sons)
        (void)BeginThemeDragSound(kSonGlisse);
    Objet candidat = nullptr;
    Rect zone;
    FnGetRectReel(&zone, vue);
    while (StillDown()) {
        SystemTask();
        Point m = sourisQuantifiee();
        // Positions are quantised, so a movement smaller than a model unit neither redraws the
        // line nor searches for an end again.
        if (m.h != courant.h || m.v != courant.v) {
            trait(debut, courant);
            Objet trouve = nullptr;
            /* Over another window or the view's bars, nothing is an end. */
            if (test && dansLaVue(m, zone)) {
                Liste *l = brouillon();
                (void)FnGetObjectUnder(vue, &m, kMasqueArrivee, l);
                // The first object of the list that passes the test wins, and the rest are not
                // tried.
                for (Objet o : ListeCopieDe<Objet>(l))
                    if (test(depart, o)) {
                        trouve = o;
                        break;
                    }
                ViderListe(l);
            }
            if (test) {
                // Inverting works as a toggle, so an object is inverted once on becoming the
                // candidate and once on ceasing to be it; doing it at each move would make it
                // blink.
                if (trouve != candidat) {
                    if (candidat)
                        FnInverseImmediat(vue, candidat);
                    if (trouve) {
                        FnInverseImmediat(vue, trouve);
                        if (sons)
                            (void)PlayThemeSound(kSonCible);
                    }
                    candidat = trouve;
                }
            }
            courant = m;
            trait(debut, courant);
        }
        Point s = m;
        if (FnTestAndDoScroll(vue, &s, 0)) {
            GetClip(e.regions[0]);
            DiffRgn(e.regions[0], e.regions[1], e.regions[2]);
            SetClip(e.regions[2]);
            // Scrolling shifts the sheet under the window, so the pixel start is worked out again
            // from the model start, which has not moved.
            debut = *ptDepart;
            FnMapPointReel(vue, &debut);
        }
    }
    if (sons)
        (void)EndThemeDragSound();
    trait(debut, courant);
    *ptFin = courant;
    *arrivee = nullptr;
    // Without a test there is no candidate to expect, so a missing end counts as a failure only
    // when a test was given.
    if (test && !candidat) {
        echec(e.echecsArrivee);
    } else if (candidat) {
        e.echecsArrivee = 0;
        FnInverseImmediat(vue, candidat);
        *arrivee = candidat;
    }
    SetPenState(&stylo);
    SetClip(e.regions[0]);
    return *arrivee;
}

void ClClicArc(Objet arc)
{
    EtatOutils &e = ClEtat();
    Feuille *feuille = FnGetFeuille(e.vue);
    // With a single object selected, the arc's intermediate points are shown inverted while the
    // button is held still, and a drag creates a new one. In other cases the press only matters
    // with the shift key.
    if (feuille && FeUnSeulSelect(feuille)) {
        auto inverse = [](void *pi, std::intptr_t vue, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
            FnInverseImmediat(reinterpret_cast<Fenetre *>(vue), static_cast<Objet>(pi));
            return 0;
        };
        (void)ArParcoursPI(arc, inverse, reinterpret_cast<std::intptr_t>(e.vue));
        const Point depart = sourisQuantifiee();
        bool bouge = false;
        while (StillDown() && !bouge) {
            SystemTask();
            const Point m = sourisQuantifiee();
            bouge = m.h != depart.h || m.v != depart.v;
        }
        (void)ArParcoursPI(arc, inverse, reinterpret_cast<std::intptr_t>(e.vue));
        // The second StillDown matters: when the button went up together with the movement there
        // is no drag left to follow, and the press is handled as a plain click.
        if (bouge && StillDown()) {
            TypeObjet *pi = CfGetTypeObjetPI(MFGetListeTypeObjet(FeGetFormalism(feuille)));
            if (pi) {
                // ClCreerPI works from the shared state, so the current type is replaced first;
                // ClMouseDown reads it again from the formalism at the next press.
                e.type = pi;
                (void)ClCreerPI();
            }
            return;
        }
    }
    if (e.majuscule)
        FnInverseSelection(e.vue, arc);
}

Objet ClCreerArc()
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille || !e.type)
        return nullptr;
    Formalism *formalisme = FeGetFormalism(feuille);
    Liste *l = brouillon();
    (void)FnGetObjectUnder(vue, &e.clic, kMasqueDepart, l);
    Objet depart = nullptr;
    Autorisation *autorisation = nullptr;
    for (Objet o : ListeCopieDe<Objet>(l)) {
        // An arc or an intermediate point ends the search without an authorisation, because the
        // press is then handed to ClClicArc or ClClicObjet instead of starting an arc.
        if (ObIsArc(o) || ObPI(o)) {
            depart = o;
            break;
        }
        TypeObjet *t = nullptr;
        AttributT *a = nullptr;
        typeEtAttribut(o, &t, &a);
        if ((autorisation = MFDepartOk(formalisme, e.type, t, a)) != nullptr) {
            depart = o;
            break;
        }
    }
    ViderListe(l);
    if (!depart) {
        echec(e.echecsDepart);
        return nullptr;
    }
    e.echecsDepart = 0;
    if (ObIsArc(depart)) {
        ClClicArc(depart);
        return nullptr;
    }
    if (ObPI(depart)) {
        ClClicObjet(depart);
        return nullptr;
    }
    // Asked before the selection is emptied, so a refusal leaves the sheet as it was.
    if ((CfGetImportance(e.type) & kImportanceSyntaxe) && ClRefuseEcriture(vue))
        return nullptr;
    FnViderSelection(vue);
    // Two inversions 8 ticks apart make the start object flash and leave it as it was.
    FnInverseImmediat(vue, depart);
    attend(8);
    FnInverseImmediat(vue, depart);
    MiseValeur *mv = CfGetMiseValeur(e.type, 1);
    CfChangePour(mv, mv);
    PenSize(1, 1);
    Point ptDepart = e.clic;
    SInt16 ligne = 0;
    e.ligneMarquee = {};
    if (ObTexte(depart) && autorisation && MFGetFromLineDep(autorisation) == kLigneChoisie) {
        ligne = ClChoixLigne(depart, &ptDepart);
        if (ligne < 0) {
            SqSysBeep(2);
            return nullptr;
        }
    }
    Objet arrivee = nullptr;
    Point ptFin;
    (void)ClTraceArc(depart, &ptDepart, &arrivee, &ptFin, arriveeOk);
    // The marker stays visible during the whole drag and is erased here from the geometry that
    // ClChoixLigne recorded, whether or not an end was found.
    if (ligne > 0 && e.ligneMarquee.ligne > 0) {
        const LigneMarquee &m = e.ligneMarquee;
        marque(m.gauche, m.haut, m.hauteur, m.ligne, false);
    }
    e.ligneMarquee = {};
    if (!arrivee)
        return nullptr;
    // ClTraceArc has already converted the start, but the release point is still in pixels.
    FnMapPointLogi(&ptFin, vue);
    Objet arc = ArCreerArc(e.type, ObGetNextIdent(feuille, e.type), depart, arrivee, &ptDepart, &ptFin,
                           ligne > 0 ? ligne : 0, 0);
    if (!arc)
        return nullptr;
    Str255 nom;
    ObGetNomExterneType(nom, arc);
    FnPutMessage(vue, nom);
    FnPasseObjet(vue, arc, 1);
    ClSon();
    if (depart == arrivee) {
        Rect r;
        ObGetRect(&r, depart);
        // An arc back to its own object gets two points beyond the top right corner, so that the
        // loop stands clear of it. For an object with right 140, top 50, width 40 and height 20,
        // demi is 20 and the points are (160, 50) and (140, 30), horizontal first.
        const SInt16 demi = SInt16(std::max(r.right - r.left, r.bottom - r.top) / 2);
        TypeObjet *pi = CfGetTypeObjetPI(MFGetListeTypeObjet(formalisme));
        if (pi) {
            PIAjoutePI(feuille, arc, SInt16(r.right + demi), r.top, 0, -1);
            PIAjoutePI(feuille, arc, r.right, SInt16(r.top - demi), 0, -1);
        }
    } else {
        Rt1Routage(arc);
    }
    // Comes last, so that the arc is announced to the platform with its points or its route
    // already in place.
    ClSuiteImportance(arc);
    return arc;
}

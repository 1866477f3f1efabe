/* Scrolling a graph window: the content size and the scroll bars, moving
 * the pixels with ScrollRect and redrawing only the band uncovered (and
 * what floating windows hid), the arrows and pages of the bars, auto-scroll
 * while the mouse tools drag, and the scale. */
#include "editor/shell/graphwin_internal.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "editor/shell/winref.h"

#include <mac/Controls.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cstdint>

namespace {

/* The step state of the arrows, the pages and auto-scroll. */
struct Pas {
    UInt16 compteur = 0;
    SInt16 part = 0;
    SInt16 axe = 0; /* kWiBarreV or kWiBarreH */
    WiWindowRec *rec = nullptr;
};
Pas g_pas;

/* An origin kept within the sheet on one axis: not below 0, not past the
 * extent less the content. */
SInt16 borne(std::int32_t origine, SInt16 etendue, SInt16 taille)
{
    if (origine < 0)
        origine = 0;
    const std::int32_t max = static_cast<std::int32_t>(etendue) - taille;
    if (origine > max)
        origine = max;
    if (origine < 0)
        origine = 0;
    return static_cast<SInt16>(origine);
}

/* One step of the remembered part on the remembered axis; true when the
 * origin moved. */
bool unPas(SInt16 diviseur)
{
    WiWindowRec *rec = g_pas.rec;
    if (!rec || rec->echelle <= 0 || diviseur <= 0)
        return false;
    const bool horizontal = g_pas.axe == kWiBarreH;
    const SInt16 taille = horizontal ? rec->largeur : rec->hauteur;
    std::int32_t pixels = 0;
    if (g_pas.part == kWiFlecheHaut || g_pas.part == kWiFlecheBas)
        pixels = taille / diviseur;
    else if (g_pas.part == kWiPageHaut || g_pas.part == kWiPageBas)
        pixels = taille;
    else
        return false;
    const std::int32_t pas = pixels * 100 / rec->echelle;
    const std::int32_t signe = (g_pas.part == kWiFlecheHaut || g_pas.part == kWiPageHaut) ? -1 : 1;
    const Point etendue = WiTailleFeuille(rec);
    Point nouvelle{rec->origineV, rec->origineH};
    if (horizontal)
        nouvelle.h = borne(rec->origineH + signe * pas, etendue.h, rec->largeur);
    else
        nouvelle.v = borne(rec->origineV + signe * pas, etendue.v, rec->hauteur);
    if (nouvelle.h == rec->origineH && nouvelle.v == rec->origineV)
        return false;
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(rec->window);
    const Rect c{0, 0, rec->hauteur, rec->largeur};
    ClipRect(&c);
    WiDefileVers(rec, nouvelle);
    ClipRect(&rec->window->portRect);
    DrawControls(rec->window);
    SetPort(avant);
    return true;
}

void WiScrollAction(ControlHandle barre, SInt16 part)
{
    (void)barre;
    g_pas.compteur++;
    const SInt16 diviseur = g_pas.compteur <= 5 ? 10 : 5;
    if (part == g_pas.part)
        (void)unPas(diviseur);
    else
        g_pas.compteur = 0;
}

/* The floating windows' share of a scroll: what the shift carried out
 * from under each of them joins the region the scroll draws. */
void sousFlottante(WindowPtr flottante, std::intptr_t zone, std::intptr_t destination, std::intptr_t decalage)
{
    auto *aDessiner = reinterpret_cast<WiBandes *>(zone);
    const Rect *d = reinterpret_cast<const Rect *>(destination);
    const Point *dp = reinterpret_cast<const Point *>(decalage);
    RgnHandle structure = GetStructureRegion(flottante);
    if (!structure || !*structure)
        return;
    Rect inter;
    if (!SectRect(&(**structure).rgnBBox, d, &inter))
        return;
    Point hautGauche{inter.top, inter.left}, basDroite{inter.bottom, inter.right};
    GlobalToLocal(&hautGauche);
    GlobalToLocal(&basDroite);
    Rect b{hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
    OffsetRect(&b, dp->h, dp->v);
    const SInt16 dv = dp->v, dh = dp->h;
    /* On each axis it moved on (its low and high sides), the band of
     * that side of it. */
    auto bande = [&](SInt16 d, SInt16 Rect::*bas, SInt16 Rect::*haut) {
        if (!d)
            return;
        Rect e = b;
        if (d > 0)
            e.*bas = static_cast<SInt16>(e.*haut - d);
        else
            e.*haut = static_cast<SInt16>(e.*bas - d);
        e.top = std::max<SInt16>(e.top, 0);
        e.left = std::max<SInt16>(e.left, 0);
        if (!EmptyRect(&e))
            aDessiner->ajoute(e);
    };
    bande(dv, &Rect::top, &Rect::bottom);
    bande(dh, &Rect::left, &Rect::right);
}

} // namespace

void WiFixeTaille(WiWindowRec *rec, SInt16 hauteur, SInt16 largeur)
{
    rec->hauteur = static_cast<SInt16>(hauteur - 18);
    rec->largeur = static_cast<SInt16>(largeur - 18);
    const Point etendue = WiTailleFeuille(rec);
    Point nouvelle{rec->origineV, rec->origineH};
    if (rec->origineH + rec->largeur > etendue.h)
        nouvelle.h = static_cast<SInt16>(std::max(0, etendue.h - rec->largeur));
    if (rec->origineV + rec->hauteur > etendue.v)
        nouvelle.v = static_cast<SInt16>(std::max(0, etendue.v - rec->hauteur));
    if (nouvelle.h != rec->origineH || nouvelle.v != rec->origineV)
        WiDefileVers(rec, nouvelle);
}

void WiFixeBarres(WiWindowRec *rec)
{
    if (!rec) {
        TxPutErrorMessage("Wi SetScroll:CG==NULL");
        return;
    }
    if (!rec->barreH || !rec->barreV)
        return;
    const Point etendue = WiTailleFeuille(rec);
    const ControlPartCode h = WiCourant() == rec ? 0 : 255;
    /* Each setting redraws its bar: one that holds already is left, so
     * that a scroll step redraws the bar that moved and not the other. */
    auto fixe = [](ControlHandle barre, SInt16 (*lit)(ControlHandle), void (*ecrit)(ControlHandle, SInt16),
                   SInt16 valeur) {
        if (lit(barre) != valeur)
            ecrit(barre, valeur);
    };
    fixe(rec->barreH, GetControlMinimum, SetControlMinimum, 0);
    fixe(rec->barreH, GetControlMaximum, SetControlMaximum, static_cast<SInt16>(std::max(0, etendue.h - rec->largeur)));
    fixe(rec->barreH, GetControlValue, SetControlValue, rec->origineH);
    fixe(rec->barreV, GetControlMinimum, SetControlMinimum, 0);
    fixe(rec->barreV, GetControlMaximum, SetControlMaximum, static_cast<SInt16>(std::max(0, etendue.v - rec->hauteur)));
    fixe(rec->barreV, GetControlValue, SetControlValue, rec->origineV);
    HiliteControl(rec->barreH, h);
    HiliteControl(rec->barreV, h);
}

void WiDefileVers(WiWindowRec *rec, Point nouvelle)
{
    const Point ancienne{rec->origineV, rec->origineH};
    rec->origineV = nouvelle.v;
    rec->origineH = nouvelle.h;
    if (!rec->window || rec->texte)
        return;
    const SInt16 dh = WiPixels(static_cast<std::int32_t>(ancienne.h) - nouvelle.h, rec->echelle);
    const SInt16 dv = WiPixels(static_cast<std::int32_t>(ancienne.v) - nouvelle.v, rec->echelle);
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(rec->window);
    const Rect c{0, 0, rec->hauteur, rec->largeur};
    Rect d = c;
    if (dv > 0)
        d.top = static_cast<SInt16>(d.top + dv);
    else if (dv < 0)
        d.bottom = static_cast<SInt16>(d.bottom + dv);
    if (dh > 0)
        d.left = static_cast<SInt16>(d.left + dh);
    else if (dh < 0)
        d.right = static_cast<SInt16>(d.right + dh);
    Point dg1{d.top, d.left}, dg2{d.bottom, d.right};
    LocalToGlobal(&dg1);
    LocalToGlobal(&dg2);
    const Rect dGlobal{dg1.v, dg1.h, dg2.v, dg2.h};
    RgnHandle decouverte = NewRgn();
    ScrollRect(&c, dh, dv, decouverte);
    DisposeRgn(decouverte);
    if (dv || dh) {
        /* What the shift uncovered: a band along the side the content
         * left on each axis it moved on (an L when it moved on both), and
         * what came out from under the floating windows, drawn together:
         * one walk over the sheet's objects. */
        WiBandes aDessiner;
        /* Along one axis (its low and high sides), the band a shift of d
         * uncovered: the low side's when the content moved forward. */
        auto bande = [&](SInt16 d, SInt16 Rect::*bas, SInt16 Rect::*haut) {
            if (!d)
                return;
            Rect e = c;
            if (d > 0)
                e.*haut = std::min<SInt16>(d, c.*haut);
            else
                e.*bas = std::max<SInt16>(static_cast<SInt16>(c.*haut + d), 0);
            if (!EmptyRect(&e))
                aDessiner.ajoute(e);
        };
        bande(dv, &Rect::top, &Rect::bottom);
        bande(dh, &Rect::left, &Rect::right);
        const Point decalage{dv, dh};
        SqParcoursFloating(sousFlottante, reinterpret_cast<std::intptr_t>(&aDessiner),
                           reinterpret_cast<std::intptr_t>(&dGlobal), reinterpret_cast<std::intptr_t>(&decalage));
        WiDessineBandes(rec, aDessiner);
    }
    WiFixeBarres(rec);
    SetPort(avant);
}

void WiClicBarre(WiWindowRec *rec, ControlHandle barre, SInt16 part, Point point)
{
    ClDesactivText(FnGetFenetreCourante());
    const bool horizontal = GetControlReference(barre) == 4;
    g_pas.part = part;
    g_pas.axe = horizontal ? kWiBarreH : kWiBarreV;
    g_pas.rec = rec;
    ClipRect(&rec->window->portRect);
    if (part == kWiPouce) {
        if (TrackControl(barre, point, nullptr) == kWiPouce) {
            const SInt16 valeur = GetControlValue(barre);
            Point nouvelle{rec->origineV, rec->origineH};
            if (horizontal)
                nouvelle.h = valeur;
            else
                nouvelle.v = valeur;
            if (nouvelle.h != rec->origineH || nouvelle.v != rec->origineV) {
                const Rect c{0, 0, rec->hauteur, rec->largeur};
                ClipRect(&c);
                WiDefileVers(rec, nouvelle);
                ClipRect(&rec->window->portRect);
            }
        }
        return;
    }
    g_pas.compteur = 0;
    (void)TrackControl(barre, point, WiScrollAction);
    g_pas.compteur = 0;
}

void WiSetScroll(WindowPtr fenetre)
{
    WiFixeBarres(WiParFenetre(fenetre));
}

/* ---- Auto-scroll --------------------------------------------------------------- */

namespace {

/* The zone a point lies in: the axis and the part of a step; false when
 * it lies in none. */
bool zone(const WiWindowRec *rec, Point point, SInt16 *axe, SInt16 *part)
{
    Rect r;
    WiGetRect(&r, rec, kWiBarreV);
    if (PtInRect(point, &r)) {
        *axe = kWiBarreH;
        *part = kWiFlecheBas;
        return true;
    }
    const Rect gauche{static_cast<SInt16>(r.top - 1), -12, static_cast<SInt16>(r.bottom - 17), 4};
    if (PtInRect(point, &gauche)) {
        *axe = kWiBarreH;
        *part = kWiFlecheHaut;
        return true;
    }
    WiGetRect(&r, rec, kWiBarreH);
    r.left = 0;
    if (PtInRect(point, &r)) {
        *axe = kWiBarreV;
        *part = kWiFlecheBas;
        return true;
    }
    const Rect haut{-15, 0, 1, static_cast<SInt16>(r.right - 17)};
    if (PtInRect(point, &haut)) {
        *axe = kWiBarreV;
        *part = kWiFlecheHaut;
        return true;
    }
    return false;
}

} // namespace

Boolean WiTestToDoScroll(WindowPtr fenetre, Point point)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    SInt16 axe = 0, part = 0;
    return rec && zone(rec, point, &axe, &part);
}

Boolean WiTestAndDoScroll(WindowPtr fenetre, Point point, SInt16)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec)
        return false;
    const UInt16 c = ++g_pas.compteur;
    const SInt16 diviseur = c < 6 ? 20 : c < 11 ? 10 : c < 16 ? 5 : 2;
    SInt16 axe = 0, part = 0;
    if (!zone(rec, point, &axe, &part)) {
        g_pas.compteur = 0;
        return false;
    }
    g_pas.rec = rec;
    g_pas.axe = axe;
    g_pas.part = part;
    if (!unPas(diviseur)) {
        g_pas.compteur = 0;
        return false;
    }
    return true;
}

/* ---- The scale -------------------------------------------------------------------- */

namespace {

void effaceContenu(WiWindowRec *rec)
{
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(rec->window);
    const Rect c{0, 0, rec->hauteur, rec->largeur};
    ClipRect(&c);
    EraseRect(&c);
    InvalRect(&c);
    WiDessineIcones(rec);
    SetPort(avant);
}

} // namespace

void WiSetEchelle(WindowPtr fenetre, SInt16 echelle)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("Wi SetEchelle:CG==NULL");
        return;
    }
    rec->echelle = echelle;
    if (!rec->texte)
        effaceContenu(rec);
}

void WiSetEchelleAndScroll(WindowPtr fenetre, SInt16 echelle)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("Wi SetEchelleAndScroll:CG==NULL");
        return;
    }
    if (echelle == 0) {
        TxPutErrorMessage("Wi SetEchelleAndScroll:null scale !!!");
        return;
    }
    if (echelle < 3 || echelle > 3200 || rec->echelle <= 0)
        return;
    const std::int32_t demiH = rec->largeur / 2, demiV = rec->hauteur / 2;
    const std::int32_t centreH = rec->origineH + demiH * 100 / rec->echelle;
    const std::int32_t centreV = rec->origineV + demiV * 100 / rec->echelle;
    const Point etendue = WiTailleFeuille(rec);
    const SInt16 h = borne(centreH - demiH * 100 / echelle, etendue.h, rec->largeur);
    const SInt16 v = borne(centreV - demiV * 100 / echelle, etendue.v, rec->hauteur);
    const bool bouge = h != rec->origineH || v != rec->origineV;
    rec->origineH = h;
    rec->origineV = v;
    rec->echelle = echelle;
    effaceContenu(rec);
    FnModifEsthe(rec->vue);
    if (bouge) {
        GrafPtr avant = nullptr;
        GetPort(&avant);
        SetPort(rec->window);
        ClipRect(&rec->window->portRect);
        WiFixeBarres(rec);
        SetPort(avant);
    }
}

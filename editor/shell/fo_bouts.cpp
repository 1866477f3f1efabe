/* Arc ends: arrowheads, the double head, the inhibitor circle, the diamond
 * and the bar, drawn on the first or last segment of an arc. */
#include "editor/model/console.h"
#include "editor/model/geometrie.h"
#include "editor/shell/forms.h"
#include "editor/shell/graphwin.h"

#include <mac/Quickdraw.h>

namespace {

constexpr Pattern kNoir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kBlanc = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr SInt16 kPolyBegin = 160, kPolyEnd = 161, kPolyClose = 165;

Point g_baseFleche = {0, 0};

/* The tip, the far point, and where a head of that length and width has
 * its base corners and base centre. False for a segment of no length,
 * which gives no direction to draw a head in. */
struct Tete {
    Point tip{}, loin{}, gauche{}, droite{}, centre{};
};

bool tete(const Point *segment, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, Tete *t)
{
    t->tip = aLaFin ? segment[1] : segment[0];
    t->loin = aLaFin ? segment[0] : segment[1];
    if (t->tip.h == t->loin.h && t->tip.v == t->loin.v)
        return false;
    OpGetFleche(&t->gauche, &t->droite, &t->loin, &t->tip, longueur, largeur);
    t->centre = Point{static_cast<SInt16>((t->gauche.v + t->droite.v) / 2),
                      static_cast<SInt16>((t->gauche.h + t->droite.h) / 2)};
    return true;
}

/* The point of the head's axis at that distance from the tip. */
Point surLaLigne(const Tete &t, SInt16 distance)
{
    Point p;
    OpGetDistH(&p, &t.loin, &t.tip, distance);
    return p;
}

bool estArc(TypeObjet *type, const char *nul, const char *nonArc)
{
    if (!type) {
        TxPutErrorMessage(nul);
        return false;
    }
    if (CfGetClasse(type) != kCfArc) {
        TxPutErrorMessage(nonArc);
        return false;
    }
    return true;
}

/* Filled white and framed on a white line, filled black otherwise. */
void remplir(PolyHandle poly, TypeObjet *type)
{
    if (CfGetMotif(type) == 2) {
        FillPoly(poly, &kBlanc);
        FramePoly(poly);
    } else {
        FillPoly(poly, &kNoir);
    }
}

void polygone(TypeObjet *type, const Point *sommets, int n)
{
    const bool imprime = WiInPrinting();
    if (imprime) {
        PicComment(kPolyBegin, 0, nullptr);
        PicComment(kPolyClose, 0, nullptr);
    }
    PolyHandle poly = OpenPoly();
    MoveTo(sommets[0].h, sommets[0].v);
    for (int i = 1; i < n; ++i)
        LineTo(sommets[i].h, sommets[i].v);
    LineTo(sommets[0].h, sommets[0].v);
    ClosePoly();
    if (poly) {
        remplir(poly, type);
        KillPoly(poly);
    }
    if (imprime)
        PicComment(kPolyEnd, 0, nullptr);
}

} // namespace

Point FoGetBaseFleche()
{
    return g_baseFleche;
}

void DessineBout(TypeObjet *type, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                 SInt16 retrait)
{
    if (!estArc(type, "DessineBout:pTypeObjet==NULL", "DessineBout:Objet non connecteur") || !segment)
        return;
    Tete t;
    if (!tete(segment, aLaFin, longueur, largeur, &t)) {
        /* A segment of no length has no direction: no head, and the next
         * head of a double end starts from the tip. */
        g_baseFleche = aLaFin ? segment[1] : segment[0];
        return;
    }
    Point sommets[4];
    int n = 0;
    sommets[n++] = t.tip;
    sommets[n++] = t.gauche;
    if (retrait != 0) {
        g_baseFleche = surLaLigne(t, static_cast<SInt16>(longueur - retrait));
        sommets[n++] = g_baseFleche;
    } else {
        g_baseFleche = t.centre;
    }
    sommets[n++] = t.droite;
    polygone(type, sommets, n);
}

void DessineBoutDouble(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                       SInt16 retrait)
{
    if (!segment)
        return;
    DessineBout(type, segment, arc, aLaFin, longueur, largeur, retrait);
    Point second[2] = {segment[0], segment[1]};
    second[aLaFin ? 1 : 0] = g_baseFleche;
    DessineBout(type, second, arc, aLaFin, longueur, largeur, retrait);
}

void DessineBoutLosange(TypeObjet *type, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                        SInt16 retrait)
{
    if (!estArc(type, "Dessine BoutLosange:pTypeObjet==NULL", "objet non connecteur") || !segment)
        return;
    if (retrait != 0)
        TxPutErrorMessage("DessineBoutLosange:z is not treated");
    Tete t;
    if (!tete(segment, aLaFin, static_cast<SInt16>(longueur / 2), largeur, &t))
        return;
    const Point sommets[4] = {t.tip, t.gauche, surLaLigne(t, longueur), t.droite};
    polygone(type, sommets, 4);
}

void DessineBoutInhib(TypeObjet *type, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                      SInt16 retrait)
{
    if (!estArc(type, "Dessine BoutInhib:pTypeObjet==NULL", "Dessine BoutInhib:objet non connecteur") || !segment)
        return;
    if (!aLaFin)
        TxPutErrorMessage("Dessine BoutInhib:this direction is not treated");
    if (retrait != 0)
        TxPutErrorMessage("Dessine BoutInhib:z is not treated");
    /* The circle is as wide as the end is long, whatever width the end is
     * given: the width only places the base corners that find the circle's
     * centre on the arc's axis, so an end of unequal sides is drawn whole
     * and has nothing to report. */
    Tete t;
    if (!tete(segment, 1, static_cast<SInt16>(longueur - 1), largeur, &t))
        return;
    const Point c = {static_cast<SInt16>((t.centre.v + t.tip.v) / 2), static_cast<SInt16>((t.centre.h + t.tip.h) / 2)};
    const SInt16 demi = static_cast<SInt16>(longueur / 2);
    const Rect cercle = {static_cast<SInt16>(c.v - demi), static_cast<SInt16>(c.h - demi),
                         static_cast<SInt16>(c.v + demi), static_cast<SInt16>(c.h + demi)};
    if (CfGetMotif(type) == 2) {
        FillOval(&cercle, &kBlanc);
        FrameOval(&cercle);
    } else {
        FillOval(&cercle, &kNoir);
    }
}

void DessineBoutbarre(TypeObjet *type, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                      SInt16 retrait)
{
    if (!estArc(type, "pTypeObjet==NULL", "objet non connecteur") || !segment)
        return;
    if (retrait != 0)
        TxPutErrorMessage("DessineBoutbarre:z is not treated");
    Tete t;
    if (!tete(segment, aLaFin, longueur, largeur, &t))
        return;
    MoveTo(t.gauche.h, t.gauche.v);
    LineTo(t.droite.h, t.droite.v);
}

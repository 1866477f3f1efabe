/* Pass 2 of routing: the ends of the arcs that reach a node are sorted onto
 * its four faces by the direction they come from, then placed on each
 * face by the node type's route code for it: spread along the face, at
 * its middle, at a corner, or where they cross the circle inscribed in the
 * face's square. Positions of arc ends are relative to the node's top-left
 * corner, (vertical, horizontal). */
#include "editor/shell/rt_interne.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/geometrie.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"

#include <mac/Quickdraw.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

/* The faces, in the order they are handled. */
enum : SInt16 { kHaut = 1, kBas = 2, kDroite = 4, kGauche = 8 };
constexpr std::array<SInt16, 4> kFaces = {kHaut, kBas, kDroite, kGauche};

constexpr UInt32 kFormeRectangleArrondi = 5;

struct Bout {
    Handle ptc;
    Objet arc;
};

SInt16 s16(std::int32_t v)
{
    return static_cast<SInt16>(std::clamp<std::int32_t>(v, -32768, 32767));
}

Point positionFen(Handle ptc)
{
    Point p = {0, 0};
    ArPtGetPosFen(&p, ptc);
    return p;
}

/* The point of the arc next to this end. */
Point voisin(Handle ptc)
{
    Handle autre = ArPtGetPtOppose(ptc);
    return autre ? positionFen(autre) : positionFen(ptc);
}

Point centreDe(Objet objet)
{
    Rect r;
    Point c;
    ObGetRect(&r, objet);
    ObGetCentre(&c, objet);
    return {s16(r.top + c.v), s16(r.left + c.h)};
}

std::intptr_t noterPI(void *pi, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(pi));
    return 0;
}

/* Sets an end's position, relative to its object, with the screen updates.
 * With suivre, the bend points of its arc that stood straight in line with
 * the end's old place follow it on that axis. */
void placer(Handle ptc, Point nouveau, bool suivre)
{
    Point ancien;
    ArPtGetPositionPtc(ptc, &ancien);
    if (ancien.v == nouveau.v && ancien.h == nouveau.h)
        return;
    Objet arc = ArGetArc(ptc);
    const Point avant = positionFen(ptc);
    RtAvantChangement(arc);
    ArPtSetPositionPtc(ptc, &nouveau);
    if (suivre) {
        const Point apres = positionFen(ptc);
        const SInt16 dv = s16(apres.v - avant.v), dh = s16(apres.h - avant.h);
        std::vector<Objet> pis;
        ArParcoursPI(arc, noterPI, reinterpret_cast<std::intptr_t>(&pis));
        for (Objet pi : pis) {
            const Point c = centreDe(pi);
            Point pos;
            ObGetPos(&pos, pi);
            Point dest = pos;
            if (dh && c.h == avant.h)
                dest.h = s16(pos.h + dh);
            if (dv && c.v == avant.v)
                dest.v = s16(pos.v + dv);
            if (dest.v != pos.v || dest.h != pos.h)
                NoSetPos(pi, dest);
        }
    }
    ArCalculRectComplet(arc);
    RtApresChangement(arc);
}

/* Step 1 of both re-organisations: the object leaves the queue; false when
 * it was to be deleted, which is done. */
bool sortirDeLaFile(Objet objet)
{
    ObResetRout(objet);
    if (!RtFileEnleve(RtEtat().file2, objet)) {
        TxPutErrorMessage("RT2TestAndResetObject:g_listeDesNoeuds ne contient pas :");
        ObTrace(objet);
    }
    if (ObASupprimer(objet)) {
        ObSupprime(objet);
        return false;
    }
    return true;
}

std::vector<Bout> boutsDe(Objet objet)
{
    std::vector<Bout> bouts;
    for (void *p : ListeCopieDe<void *>(ObGetListePtc(objet))) {
        Handle ptc = static_cast<Handle>(p);
        bouts.push_back({ptc, ArGetArc(ptc)});
    }
    return bouts;
}

/* A label drawn inside its node: the arcs that leave from it start on the
 * node's border, level with their line of the label. */
void organiserLabel(Objet label)
{
    AttributT *at = ObTEGetAttribT(label);
    Objet proprietaire = ObTEGetObjet(label);
    if (!at || !AtGetInObject(at) || !ObNode(proprietaire)) {
        TxPutErrorMessage("text not inside a node !");
        return;
    }
    Rect rl, rn;
    ObGetRect(&rl, label);
    ObGetRect(&rn, proprietaire);
    SInt16 police = 0, taille = 0, style = 0, hauteurLigne = 0;
    AtGetFontInfo(&police, &taille, &style, &hauteurLigne, at);
    for (const Bout &b : boutsDe(label)) {
        if (b.ptc != ArGetPtcDepart(b.arc)) {
            AfficheC("An edge arrives to a label (done later)");
            continue;
        }
        const UInt16 ligne = ArGetLigneDep(b.arc);
        Point p;
        if (ligne == 0) {
            p = {s16(rn.bottom - rl.top), s16((rl.right - rl.left) / 2)};
        } else {
            const SInt16 milieu = s16(rn.left + (rn.right - rn.left) / 2);
            const SInt16 bord = voisin(b.ptc).h >= milieu ? rn.right : rn.left;
            p = {s16((ligne - 1) * hauteurLigne + hauteurLigne / 2), s16(bord - rl.left)};
        }
        placer(b.ptc, p, false);
    }
}

bool partDUneLigne(const Bout &b)
{
    return b.ptc == ArGetPtcArrivee(b.arc) && ObTexte(ArGetObjDepart(b.arc)) && ArGetLigneDep(b.arc) != 0;
}

SInt16 faceDe(SInt16 angle)
{
    if (angle >= 45 && angle <= 135)
        return kDroite;
    if (angle >= 136 && angle <= 225)
        return kBas;
    if (angle >= 226 && angle <= 315)
        return kGauche;
    return kHaut;
}

int indexDe(SInt16 face)
{
    switch (face) {
    case kHaut:
        return 0;
    case kBas:
        return 1;
    case kDroite:
        return 2;
    default:
        return 3;
    }
}

/* One node being re-organised: its rectangle and measures. */
struct Contour {
    Rect r;
    SInt16 W, H;
    bool horizontale(SInt16 face) const { return face == kHaut || face == kBas; }
    /* The position along the face of a relative point, and its length. */
    SInt16 le(SInt16 face, Point p) const { return horizontale(face) ? p.h : p.v; }
    SInt16 longueur(SInt16 face) const { return horizontale(face) ? W : H; }
    /* The face's line across it. */
    SInt16 ligne(SInt16 face) const
    {
        switch (face) {
        case kBas:
            return H;
        case kDroite:
            return W;
        default:
            return 0;
        }
    }
};

void regleFace(const Contour &n, SInt16 face, UInt32 code, Handle ptc)
{
    const SInt16 W = n.W, H = n.H;
    Point p;
    switch (code) {
    case 1:
        return;
    case 4: {
        const Point milieux[4] = {{0, s16(W / 2)}, {H, s16(W / 2)}, {s16(H / 2), W}, {s16(H / 2), 0}};
        p = milieux[indexDe(face)];
        break;
    }
    case 5: {
        const Point coins[4] = {{0, 0}, {H, W}, {0, W}, {H, 0}};
        p = coins[indexDe(face)];
        break;
    }
    case 6: {
        const Point coins[4] = {{0, W}, {H, 0}, {H, W}, {0, 0}};
        p = coins[indexDe(face)];
        break;
    }
    case 3: {
        const SInt16 c = std::min(W, H);
        const SInt16 cv = s16(n.r.top + (H - c) / 2), ch = s16(n.r.left + (W - c) / 2);
        Rect carre;
        switch (face) {
        case kHaut:
            carre = {n.r.top, ch, s16(n.r.top + c), s16(ch + c)};
            break;
        case kBas:
            carre = {s16(n.r.bottom - c), ch, n.r.bottom, s16(ch + c)};
            break;
        case kDroite:
            carre = {cv, s16(n.r.right - c), s16(cv + c), n.r.right};
            break;
        default:
            carre = {cv, n.r.left, s16(cv + c), s16(n.r.left + c)};
            break;
        }
        const Point vers = voisin(ptc);
        Point bord;
        OpGetBordureCercle(&bord, &carre, &vers);
        p = {s16(bord.v - n.r.top), s16(bord.h - n.r.left)};
        break;
    }
    default: {
        const std::string m = "RT2 ReOrganiseFace: Unknown *pRoute = " + std::to_string(code);
        TxPutErrorMessage(m.c_str());
        return;
    }
    }
    placer(ptc, p, false);
}

/* The key that orders the ends of a face: left to right on the top and
 * bottom, top to bottom on the sides. */
int cleDe(SInt16 face, SInt16 a)
{
    switch (face) {
    case kHaut:
        return (a + 90) % 180;
    case kBas:
        return 180 - ((a - 90) % 180);
    case kDroite:
        return a % 180;
    default:
        return 180 - (a % 180);
    }
}

bool memesObjets(const std::vector<Bout> &bouts)
{
    if (bouts.empty())
        return true;
    const Objet a = ArGetObjDepart(bouts[0].arc), b = ArGetObjArrivee(bouts[0].arc);
    for (const Bout &x : bouts) {
        const Objet c = ArGetObjDepart(x.arc), d = ArGetObjArrivee(x.arc);
        if (!((c == a && d == b) || (c == b && d == a)))
            return false;
    }
    return true;
}

/* Spreads the ends over a portion of the face that starts at debut (along
 * it) and is longueur long. */
void repartir(const Contour &n, SInt16 face, const std::vector<Bout> &bouts, std::int32_t debut,
              std::int32_t longueur)
{
    const std::int32_t nb = static_cast<std::int32_t>(bouts.size());
    if (nb == 0)
        return;
    const bool auMilieu = nb > 1 && longueur / nb <= 3 && memesObjets(bouts);
    for (std::int32_t i = 1; i <= nb; ++i) {
        const Bout &b = bouts[static_cast<std::size_t>(i - 1)];
        Point p;
        ArPtGetPositionPtc(b.ptc, &p);
        const SInt16 le = s16(auMilieu ? debut + longueur / 2 : debut + longueur * i / (nb + 1));
        if (n.horizontale(face)) {
            p.h = le;
            if (auMilieu)
                p.v = n.ligne(face);
        } else {
            p.v = le;
            if (auMilieu)
                p.h = n.ligne(face);
        }
        placer(b.ptc, p, true);
    }
}

bool fixe(const Bout &b)
{
    ArSetPriorityAutomatic(b.arc, 0);
    if (ArGetPriority(b.arc))
        return true;
    const Objet d = ArGetObjDepart(b.arc), f = ArGetObjArrivee(b.arc);
    if (ArHasPI(b.arc) || !d || !f || d == f)
        return false;
    const Point cd = centreDe(d), cf = centreDe(f);
    if (cd.v != cf.v && cd.h != cf.h)
        return false;
    ArSetPriorityAutomatic(b.arc, 1);
    return true;
}

void distribuer(const Contour &n, SInt16 face, std::vector<Bout> bouts)
{
    /* Sorted by the direction seen from the square of the node's larger
     * side, centred on it. */
    const SInt16 cote = std::max(n.W, n.H);
    const SInt16 top = s16(n.r.top + n.H / 2 - cote / 2), left = s16(n.r.left + n.W / 2 - cote / 2);
    const Rect carre = {top, left, s16(top + cote), s16(left + cote)};
    std::vector<std::pair<Bout, int>> cles;
    for (const Bout &b : bouts) {
        SInt16 a = 0;
        PtToAngle(&carre, voisin(b.ptc), &a);
        cles.emplace_back(b, cleDe(face, a));
    }
    std::vector<Bout> tries;
    while (!cles.empty()) {
        std::size_t meilleur = 0;
        int cle = 32767;
        for (std::size_t i = 0; i < cles.size(); ++i)
            if (cles[i].second < cle) {
                cle = cles[i].second;
                meilleur = i;
            }
        tries.push_back(cles[meilleur].first);
        cles.erase(cles.begin() + static_cast<std::ptrdiff_t>(meilleur));
    }
    std::vector<bool> estFixe;
    std::vector<Bout> fixes;
    for (const Bout &b : tries) {
        estFixe.push_back(fixe(b));
        if (estFixe.back())
            fixes.push_back(b);
    }
    repartir(n, face, fixes, 0, n.longueur(face));
    /* The others, in groups between fixed ends: each group shares the part
     * of the face between the fixed ends around it. The start of the part
     * is taken relative to the node once for the whole group. */
    std::int32_t debut = 0;
    std::vector<Bout> groupe;
    for (std::size_t i = 0; i < tries.size(); ++i) {
        if (!estFixe[i]) {
            groupe.push_back(tries[i]);
            continue;
        }
        Point p;
        ArPtGetPositionPtc(tries[i].ptc, &p);
        const std::int32_t fin = n.le(face, p);
        repartir(n, face, groupe, debut, fin - debut);
        groupe.clear();
        debut = fin;
    }
    repartir(n, face, groupe, debut, n.longueur(face) - debut);
}

} // namespace

void RT2ReOrganise(Objet objet)
{
    if (!ObVerifie(objet, 0, "RT2ReOrganise") || !sortirDeLaFile(objet))
        return;
    if (ObTexte(objet)) {
        organiserLabel(objet);
        return;
    }
    Contour n;
    ObGetRect(&n.r, objet);
    n.W = s16(n.r.right - n.r.left);
    n.H = s16(n.r.bottom - n.r.top);
    std::array<std::vector<Bout>, 4> faces;
    for (const Bout &b : boutsDe(objet)) {
        if (partDUneLigne(b)) {
            const SInt16 milieu = s16(n.r.left + n.W / 2);
            placer(b.ptc, Point{7, voisin(b.ptc).h < milieu ? SInt16{0} : n.W}, false);
            continue;
        }
        if (b.ptc != ArGetPtcDepart(b.arc) && b.ptc != ArGetPtcArrivee(b.arc)) {
            TxPutErrorMessage("Fabrique ListeNSEO:l'objet n'est pas au bout de l'arc");
            continue;
        }
        SInt16 angle = 0;
        PtToAngle(&n.r, voisin(b.ptc), &angle);
        auto &liste = faces[static_cast<std::size_t>(indexDe(faceDe(angle)))];
        liste.insert(liste.begin(), b);
    }
    TypeObjet *type = ObGetTypeObjet(objet);
    std::array<UInt32, 4> codes;
    for (SInt16 face : kFaces)
        codes[static_cast<std::size_t>(indexDe(face))] = CfGetRoute(type, face);
    const bool tous3 = std::all_of(codes.begin(), codes.end(), [](UInt32 c) { return c == 3; });
    if (n.H != n.W && tous3)
        codes.fill(4);
    if (CfGetForme(type) == kFormeRectangleArrondi && n.H > n.W) {
        const std::array<UInt32, 4> c = codes;
        codes = {c[indexDe(kDroite)], c[indexDe(kGauche)], c[indexDe(kBas)], c[indexDe(kHaut)]};
    }
    for (SInt16 face : kFaces) {
        const std::size_t i = static_cast<std::size_t>(indexDe(face));
        if (codes[i] == 2) {
            distribuer(n, face, faces[i]);
            continue;
        }
        for (const Bout &b : faces[i])
            regleFace(n, face, codes[i], b.ptc);
    }
}

void RT2ReOrganiseMini(Objet objet)
{
    if (ObVerifie(objet, 0, "RT2ReOrganiseMini"))
        (void)sortirDeLaFile(objet);
}

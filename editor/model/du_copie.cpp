/* The copy of one object for Duplicate: a node shifted with its labels, an
 * arc between the copies of its ends with its bend points and labels. The
 * identifier map of the command gives every copied object a fresh
 * identifier of the sheet and lets an arc find the copies of its ends. */
#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/voisins.h"

#include <mac/Memory.h>

#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void duDupliqueObjet(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                            Point *tolerances);

namespace {

/* The copy's identifier of an old one, or 0 when it has none yet. */
UInt32 identCopie(UInt32 ancien)
{
    // Without a map no object counts as copied, so the answer is the same 0 as for an identifier
    // that is not in it.
    Liste *map = DuGetMapIdent();
    if (!map)
        return 0;
    for (ListeCellule *c = map->tete.next; c != &map->tete; c = c->next) {
        if (c->supprime)
            continue;
        Handle h = static_cast<Handle>(c->donnee);
        // The pointer into the relocatable block is used at once; a call that may move memory must
        // not come between this line and the reads of p.
        const DuPaireIdent *p = reinterpret_cast<const DuPaireIdent *>(*h);
        if (p->ancien == ancien)
            return p->nouveau;
    }
    return 0;
}

// Gives one new identifier per old one: if the map already holds {12, 40}, asking again for 12
// answers 40 and takes nothing from the sheet. 0 means failure, and the callers then give up the
// copy.
UInt32 nouvelIdent(UInt32 ancien, Feuille *feuille)
{
    if (UInt32 n = identCopie(ancien))
        return n;
    Liste *map = DuGetMapIdent();
    Handle h = NewHandle(sizeof(DuPaireIdent));
    if (!map || !h) {
        TxPutErrorMessage("Du DupliqueObjet:NewHandle==NULL");
        // The handle is allocated before the map is tested, so a missing map can leave a block to
        // free.
        if (h)
            DisposeHandle(h);
        return 0;
    }
    const UInt32 nouveau = FeGetNextIdent(feuille);
    FeActualiseIdent(feuille, nouveau);
    *reinterpret_cast<DuPaireIdent *>(*h) = DuPaireIdent{ancien, nouveau};
    // Once added, the pair belongs to the map, where identCopie reads it; only a failed addition
    // leaves the handle to be released here.
    if (!AjoutListe(map, h)) {
        DisposeHandle(h);
        return 0;
    }
    return nouveau;
}

/* The copy of an end object when it was copied, else the object. */
Objet copieDe(Objet objet, Feuille *feuille, bool *copiee)
{
    *copiee = false;
    if (!objet)
        return nullptr;
    // Both lookups must succeed. An identifier reserved for a copy that the sheet does not hold
    // falls back to the original object, with copiee left false.
    if (UInt32 n = identCopie(ObGetIdent(objet)))
        if (Objet c = FeGetObjet(feuille, n)) {
            *copiee = true;
            return c;
        }
    return objet;
}

// The sums are computed as int, and the casts are needed because braces refuse a narrowing
// conversion. A point at v 100, h 50 shifted by v 10, h 20 gives v 110, h 70.
Point decale(Point p, const Point *d)
{
    return Point{static_cast<SInt16>(p.v + d->v), static_cast<SInt16>(p.h + d->h)};
}

// Gathers what the walk visits before the caller acts on it, so that no copy is made during the
// walk. The address of the local vector travels as the first extra argument and is good only until
// this function returns.
std::vector<Objet> collecte(std::intptr_t (*parcours)(ListeProc, Objet, std::intptr_t, std::intptr_t, std::intptr_t,
                                                      std::intptr_t, std::intptr_t, std::intptr_t),
                            Objet objet)
{
    std::vector<Objet> v;
    parcours(
        [](void *o, std::intptr_t vec, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(vec)->push_back(static_cast<Objet>(o));
            return 0;
        },
        objet, reinterpret_cast<std::intptr_t>(&v), 0, 0, 0, 0, 0);
    return v;
}

// Same gathering as collecte, apart because ArParcoursPI takes the arc first and a single extra
// argument. The points keep the order of the walk.
std::vector<Objet> pointsDe(Objet arc)
{
    std::vector<Objet> v;
    ArParcoursPI(
        arc,
        [](void *o, std::intptr_t vec, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(vec)->push_back(static_cast<Objet>(o));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&v));
    return v;
}

// The centre is relative to the object's position, hence the sum: position v 100, h 200 with
// centre v 15, h 30 gives v 115, h 230.
Point ancrage(Objet objet)
{
    Point p, centre;
    ObGetPos(&p, objet);
    ObGetCentre(&centre, objet);
    return Point{static_cast<SInt16>(p.v + centre.v), static_cast<SInt16>(p.h + centre.h)};
}

void copierLabels(Objet ancien, Objet nouveau, MContext *contexte, Fenetre *vue, Point *decalage)
{
    for (Objet l : collecte(ObParcoursText, ancien))
        DuActionCopieTexte(l, contexte, vue, nouveau, decalage);
}

void copierNoeud(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage)
{
    // This also records the old and new identifiers in the map, which is how a later copierArc
    // finds this node's copy.
    const UInt32 id = nouvelIdent(ObGetIdent(objet), feuille);
    if (!id)
        return;
    Point pos;
    ObGetPos(&pos, objet);
    Rect r;
    ObGetRect(&r, objet);
    Objet copie = NoCreerObjet(ObGetTypeObjet(objet), id, decale(pos, decalage));
    if (!copie) {
        TxPutErrorMessage("Du DupliqueObjet:NoCreerObjet==NULL");
        return;
    }
    // The rectangle takes the same shift as the position passed to NoCreerObjet. OffsetRect wants
    // the horizontal amount first, the reverse of the field order in Point.
    OffsetRect(&r, decalage->h, decalage->v);
    NoSetRect(copie, &r);
    FnPasseObjet(vue, copie, kFeInsere);
    DiPasse(contexte, copie, 1);
    copierLabels(objet, copie, contexte, vue, decalage);
}

// Nodes must be duplicated before the arcs that join them: an end whose copy is not found yet is
// taken as not copied, and the new arc is tied to the original object.
void copierArc(Objet arc, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage, Point *tolerances)
{
    const UInt32 id = nouvelIdent(ObGetIdent(arc), feuille);
    if (!id)
        return;
    bool departCopie = false, arriveeCopie = false;
    Objet depart = copieDe(ArGetObjDepart(arc), feuille, &departCopie);
    Objet arrivee = copieDe(ArGetObjArrivee(arc), feuille, &arriveeCopie);
    if (!depart || !arrivee) {
        TxPutErrorMessage("Du DupliqueObjet:arc without its ends");
        return;
    }
    // The anchors come from the ends really used, so a copied end already brings its shift and
    // decalage must not be added again.
    const Point p1 = ancrage(depart), p2 = ancrage(arrivee);
    Objet copie = ArCreerArc(ObGetTypeObjet(arc), id, depart, arrivee, &p1, &p2, ArGetLigneDep(arc), ArGetLigneArr(arc));
    if (!copie) {
        TxPutErrorMessage("Du DupliqueObjet:ArCreerArc==NULL");
        return;
    }
    FnPasseObjet(vue, copie, kFeInsere);
    DiPasse(contexte, copie, 1);
    for (Objet pi : pointsDe(arc))
        DuDupliquePI(pi, arc, copie, feuille, decalage, tolerances, departCopie, arriveeCopie);
    copierLabels(arc, copie, contexte, vue, decalage);
    // Called last, when the copy has its bend points and labels.
    Rt1Routage(copie);
}

} // namespace

static void duDupliqueObjet(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                            Point *tolerances)
{
    if (!objet || !vue || !feuille || !decalage) {
        TxPutErrorMessage("Du DupliqueObjet:param NULL");
        return;
    }
    // An object that neither test accepts is skipped without a message.
    if (ObNoeud(objet))
        copierNoeud(objet, contexte, vue, feuille, decalage);
    else if (ObIsArc(objet))
        copierArc(objet, contexte, vue, feuille, decalage, tolerances);
}

void DuDupliquePI(Objet pi, Objet ancienArc, Objet nouvelArc, Feuille *feuille, Point *decalage,
                  Point *tolerances, Boolean departCopie, Boolean arriveeCopie)
{
    if (!pi || !ancienArc || !nouvelArc || !decalage) {
        TxPutErrorMessage("Du DupliquePI:param NULL");
        return;
    }
    Point pos;
    ObGetPos(&pos, pi);
    // Null tolerances are accepted and count as 1 in each direction; the order is v, then h.
    const SInt16 tol[2] = {tolerances ? tolerances->v : SInt16(1), tolerances ? tolerances->h : SInt16(1)};
    /* A bend point in line with a copied end follows it across the line, so
     * that the segment keeps its direction. */
    const Objet bouts[2] = {departCopie ? ArGetObjDepart(ancienArc) : nullptr,
                            arriveeCopie ? ArGetObjArrivee(ancienArc) : nullptr};
    for (Objet bout : bouts) {
        if (!bout)
            continue;
        UInt16 aligne = 0;
        // Only the bend point that ArGetPIAligned answers for this end is shifted on its account;
        // the search runs on the old arc, whose ends have not moved.
        if (ArGetPIAligned(ancienArc, bout, &aligne, tol) != pi)
            continue;
        // Only one coordinate follows the end: with aligne 1 and a shift of v 10, h 20, a point at
        // v 100, h 300 goes to v 110, h 300. With no match the point keeps its place.
        if (aligne == 1)
            pos.v = static_cast<SInt16>(pos.v + decalage->v);
        else if (aligne == 2)
            pos.h = static_cast<SInt16>(pos.h + decalage->h);
    }
    const UInt8 drapeau = (*reinterpret_cast<ObjetPI **>(pi))->flag;
    // Here h comes before v, unlike in Point.
    PIAjoutePI(feuille, nouvelArc, pos.h, pos.v, drapeau, ObPIGetRealArrondi(pi));
}

// Sets this module's one entry and leaves the rest of the table as it was.
void DuCopieFillHooks(ModelHooks &h)
{
    h.DuDupliqueObjet = duDupliqueObjet;
}

/* Arcs and connection points: creation, bend points, tear-down, queries
 * and walks over the chain, and the geometry of border points, approach
 * rectangles, hit tests and end shapes. */
#include "editor/model/arc.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/geometrie.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/shell/drawing.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Builds, edits, measures and draws arcs. An arc's chain is a row of connection points in pairs,
// an exit point and then an entry point for each segment; a bend point owns two neighbouring
// points, the entry of one segment and the exit of the next. A point stores its owner, its arc and
// an offset from the owner's top-left corner, so its position follows the owner, while the
// rectangles kept in exit points and in the arc must be recomputed after a move. Points are listed
// both in the chain and by their owner, and creation and removal keep the two in step.
constexpr Rect kRectNul = {0, 0, 0, 0};
/* Half the side of the square around each point of an arc's rectangle. */
constexpr SInt16 kDemiCarre = 6;
/* Within this of a segment's line, a point hits the arc. */
constexpr SInt16 kTolerance = 3;

// The pointer leads into a relocatable block, so it is taken afresh after calls that may allocate
// instead of being kept across them.
Arc *arc(Objet a)
{
    return reinterpret_cast<Arc *>(*a);
}

Ptc *ptc(Handle p)
{
    return reinterpret_cast<Ptc *>(*p);
}

bool estArc(Objet a, const char *nom)
{
    return ObVerifie(a, kObTagArc, nom);
}

bool estPtc(Handle p, const char *nom)
{
    return ObVerifie(p, kObTagPtc, nom);
}

// Looks at the class of the object's type and not at its tag. The object must already be known to
// be live, since the handle is followed without a check.
bool estClasseArc(Objet a)
{
    TypeObjet *type = reinterpret_cast<ObjetHeader *>(*a)->type;
    return type && type->classe == kCfArc;
}

/* A copy of the chain, so that nothing of the shared scan cursor is relied
 * on while the points are looked at. */
std::vector<Handle> points(Objet a)
{
    return ListeCopieDe<Handle>(arc(a)->chaine);
}

// Gives (0, 0) when the point or its owner is no longer live.
Point positionDe(Handle p)
{
    Point pos;
    ArPtGetPosFen(&pos, p);
    return pos;
}

/* The top-left corner of an object's rectangle: the origin of offsets. */
Point origine(Objet objet)
{
    Rect r;
    ObGetRect(&r, objet);
    return {r.top, r.left};
}

Point decale(Point origine, Point decalage)
{
    return {static_cast<SInt16>(origine.v + decalage.v), static_cast<SInt16>(origine.h + decalage.h)};
}

/* The approach rectangle of a segment: at least 6 wide and high. */
Rect rectSegment(Point a, Point b)
{
    Rect r = {std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
    // A level or upright segment would have an empty rectangle that no probe can fall in. From
    // (10, 50) to (12, 20) the height is 2, so top and bottom become 7 and 15.
    if (r.bottom - r.top < 6) {
        r.top = static_cast<SInt16>(r.top - 3);
        r.bottom = static_cast<SInt16>(r.bottom + 3);
    }
    if (r.right - r.left < 6) {
        r.left = static_cast<SInt16>(r.left - 3);
        r.right = static_cast<SInt16>(r.right + 3);
    }
    if (r.bottom - r.top < 1)
        TxPutErrorMessage("ArPtCalculRectApproche rectangle vide");
    return r;
}

/* The square around one point of an arc, and the union that makes the
 * arc's rectangle from its points' squares. */
Rect carre(Point p)
{
    // The point (100, 40) gives 94 to 106 down and 34 to 46 across.
    return {static_cast<SInt16>(p.v - kDemiCarre), static_cast<SInt16>(p.h - kDemiCarre),
            static_cast<SInt16>(p.v + kDemiCarre), static_cast<SInt16>(p.h + kDemiCarre)};
}

// An empty rectangle gets no special treatment: starting from kRectNul would pull the window's
// origin into the union, so callers start from the square of a real point.
void agrandir(Rect &r, const Rect &s)
{
    r.top = std::min(r.top, s.top);
    r.left = std::min(r.left, s.left);
    r.bottom = std::max(r.bottom, s.bottom);
    r.right = std::max(r.right, s.right);
}

// The new point is registered but belongs to no list yet. The caller joins it to the chain and to
// its owner, or releases it.
Handle nouveauPtc(Objet proprietaire, Objet a, UInt8 sortie, const Rect &rect, Point decalage)
{
    Handle h = NewHandleClear(sizeof(Ptc));
    if (!h) {
        TxPutErrorMessage("Ar:hPtc==NULL");
        return nullptr;
    }
    *ptc(h) = {kObTagPtc, proprietaire, a, sortie, rect, decalage};
    ObEnregistre(h);
    return h;
}

// Releases the point alone; taking it out of the chain and out of its owner's list is the caller's
// part.
void detruirePtc(Handle p)
{
    if (!estPtc(p, "ArDetruirePtc"))
        return;
    ObRelease(p);
}

/* The segment whose approach rectangle holds the probe: the index of its
 * exit point, or -1. */
long segmentSous(const std::vector<Handle> &pts, Point sonde)
{
    // The bound ensures that a segment has its end point at i + 1. Entry points are passed over
    // because they carry no segment rectangle, and where rectangles overlap the first segment
    // wins.
    for (std::size_t i = 0; i + 1 < pts.size(); i++)
        if (ptc(pts[i])->sortie && PtInRect(sonde, &ptc(pts[i])->rect))
            return static_cast<long>(i);
    return -1;
}

Rect segment(Point a, Point b)
{
    return {a.v, a.h, b.v, b.h};
}

/* Inserts the two points before the cell of the end point, as the chain is
 * walked. */
struct Insertion {
    Handle fin;
    Handle entree;
    Handle sortie;
};

std::intptr_t insererAvant(void *d, std::intptr_t ins, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t)
{
    const Insertion *i = reinterpret_cast<const Insertion *>(ins);
    if (d != i->fin)
        return 0;
    // Both go before the same cell, so the order of the calls is the order in the chain: entry,
    // exit, then the end point. Returning 1 then stops the walk.
    ParcoursInsereAvant(i->entree);
    ParcoursInsereAvant(i->sortie);
    return 1;
}

std::intptr_t libererPos(void *d, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t)
{
    // Taken out of the list being walked before it is deleted.
    EnleveElementCourant();
    return ObTEDeletePosText(d, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The position picks the segment and the end of it to draw at: 2 is the start of the first
// segment, 1 the end of the last one, 3 the middle segment.
void dessineBout(bool premier, TypeObjet *type, SInt16 position, const Rect *debut, const Rect *milieu,
                 const Rect *fin, Objet a, SInt16 taille1, SInt16 taille2, SInt16 taille3)
{
    Point seg[2];
    UInt8 aLaFin;
    switch (position) {
    case 2:
        seg[0] = {debut->top, debut->left};
        seg[1] = {debut->bottom, debut->right};
        aLaFin = 0;
        break;
    case 1:
        seg[0] = {fin->top, fin->left};
        seg[1] = {fin->bottom, fin->right};
        aLaFin = 1;
        break;
    case 3: {
        /* A shape of that length drawn at p2' is centred on the middle. */
        Point p1 = {milieu->top, milieu->left}, p2 = {milieu->bottom, milieu->right}, d;
        OpGetDistH(&d, &p1, &p2, taille1);
        seg[0] = p1;
        // With p1 at h 0, p2 at h 100 and d at h 90, the end moves to 100 + (0 - 90) / 2 = 55. A
        // shape 10 long ending there covers 45 to 55, around the middle at 50.
        seg[1] = {static_cast<SInt16>(p2.v + (p1.v - d.v) / 2), static_cast<SInt16>(p2.h + (p1.h - d.h) / 2)};
        aLaFin = 1;
        break;
    }
    default:
        // An unknown position is reported and nothing is drawn for that end.
        AfficheNb(premier ? "# ERROR: ArDessineBout unknown posF1 = " : "# ERROR: ArDessineBout unknown posF2 = ",
                  position);
        return;
    }
    if (premier)
        CfDessineBout1(type, seg, a, aLaFin, taille1, taille2, taille3);
    else
        CfDessineBout2(type, seg, a, aLaFin, taille1, taille2, taille3);
}

/* The border point of a rectangle's side that faces another point, from
 * the rectangle's top-left corner. */
Point bordureDe(const Rect &r, Point propre, Point autre);

/* The border point of an end that is an arc, or whose type finds its
 * border points by a procedure of its own; false for any other end, whose
 * border is its rectangle's. */
bool bordParticulier(Point *decalage, Objet objet, Point propre, Point autre)
{
    // The arc test comes first, so an arc used as an end takes a point on its own line even if its
    // type has a border procedure.
    if (estClasseArc(objet)) {
        ArGetPointSurArc(decalage, objet, &propre);
        return true;
    }
    if (CfBordureProc proc = CfGetProcBordure(reinterpret_cast<ObjetHeader *>(*objet)->type)) {
        // The procedure gets the addresses of local copies, so whatever it writes there does not
        // reach the caller's points.
        proc(decalage, objet, &propre, &autre);
        return true;
    }
    return false;
}

/* Where a new arc meets one of its ends, already checked: the border point
 * and the origin it is counted from, the end's rectangle's top-left corner.
 * The rectangle is read once for both. */
struct Bord {
    Point decalage;
    Point origine;
};

Bord bordVerifie(Objet objet, Point propre, Point autre, const Rect *lu)
{
    Bord b = {{0, 0}, {0, 0}};
    // A rectangle supplied by the caller is not used on this path; the origin is read from the
    // object.
    if (bordParticulier(&b.decalage, objet, propre, autre)) {
        b.origine = origine(objet);
        return b;
    }
    Rect r;
    if (lu)
        r = *lu;
    else
        ObGetRect(&r, objet);
    // Offset and origin must come from the same rectangle, otherwise their sum would not be the
    // border point.
    b.decalage = bordureDe(r, propre, autre);
    b.origine = {r.top, r.left};
    return b;
}

/* An arc between two ends found live, their rectangles given when already
 * read (else read here). */
Objet creerArc(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
               const Point *ptArrivee, const Rect *rectDepart, const Rect *rectArrivee, SInt32 ligneDep,
               SInt32 ligneArr);

} // namespace

/* ---- Creation and tear-down ------------------------------------------------ */

Objet ArCreerArc(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
                 const Point *ptArrivee, SInt32 ligneDep, SInt32 ligneArr)
{
    if (!ptDepart || !ptArrivee)
        return nullptr;
    /* An arc joins two live objects: checked once here, so that the arc is
     * never half-joined to a released one. */
    if (!ObVerifie(depart, 0, "ArCreerArc") || !ObVerifie(arrivee, 0, "ArCreerArc"))
        return nullptr;
    return creerArc(type, ident, depart, arrivee, ptDepart, ptArrivee, nullptr, nullptr, ligneDep, ligneArr);
}

Objet ArCreerArcEntre(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
                      const Point *ptArrivee, const Rect *rectDepart, const Rect *rectArrivee, SInt32 ligneDep,
                      SInt32 ligneArr)
{
    if (!ptDepart || !ptArrivee || !rectDepart || !rectArrivee)
        return nullptr;
    // The ends are not checked here: the caller must have found both live, and the rectangles must
    // be their present ones, since offsets and positions are derived from them.
    return creerArc(type, ident, depart, arrivee, ptDepart, ptArrivee, rectDepart, rectArrivee, ligneDep, ligneArr);
}

namespace {

Objet creerArc(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
               const Point *ptArrivee, const Rect *rectDepart, const Rect *rectArrivee, SInt32 ligneDep,
               SInt32 ligneArr)
{
    /* The ends' lists of points, and their last cells, where the arc's points
     * go at the end: in a large model they lie anywhere in memory, and are
     * asked for now so that they arrive while the arc is made. An end joined
     * for the first time has its list made here, before anything of the arc
     * is, so that no half-made arc is left when it cannot be. */
    Liste *ptcsDep = ListeAuBesoin(&reinterpret_cast<ObjetHeader *>(*depart)->ptcs);
    Liste *ptcsArr = ptcsDep ? ListeAuBesoin(&reinterpret_cast<ObjetHeader *>(*arrivee)->ptcs) : nullptr;
    if (!ptcsArr) {
        TxPutErrorMessage("Ar:hArc==NULL");
        return nullptr;
    }
    __builtin_prefetch(ptcsDep);
    __builtin_prefetch(ptcsArr);
    Objet a = NewHandleClear(sizeof(Arc));
    if (!a) {
        TxPutErrorMessage("Ar:hArc==NULL");
        return nullptr;
    }
    // Nothing has been set up in the block yet, so it is simply disposed of. Failures after
    // ObCompleteMini go through ObRelease instead.
    if (!SqIsEmergencyMemory()) {
        DisposeHandle(a);
        SqIsMemoryAvailable();
        return nullptr;
    }
    ObCompleteMini(a, type, ident);
    /* Written, not read, by the appends. */
    __builtin_prefetch(ptcsDep->tete.prev, 1);
    __builtin_prefetch(ptcsArr->tete.prev, 1);
    // Made before the arc's block is dereferenced, as the allocation may move it. A null list is
    // only dealt with further down, together with a failure of the points.
    Liste *chaine = CreerListe();
    Arc *r = arc(a);
    r->h.tag = kObTagArc;
    r->chaine = chaine;
    /* Its labels and the places of deleted labels: made when first asked
     * for (ArGetListText, ArGetListPosText). */
    r->textes = nullptr;
    r->posTextes = nullptr;
    r->rect = kRectNul;
    r->priorite = 0;
    // Kept on 16 bits: 65537 would be stored as 1.
    r->ligneDep = static_cast<UInt16>(ligneDep);
    r->ligneArr = static_cast<UInt16>(ligneArr);

    // Each end is given its own point first and the opposite one second, which is what turns its
    // border towards the other end.
    const Bord bDep = bordVerifie(depart, *ptDepart, *ptArrivee, rectDepart),
               bArr = bordVerifie(arrivee, *ptArrivee, *ptDepart, rectArrivee);
    const Point bordDep = bDep.decalage, bordArr = bArr.decalage;
    /* The two ends, where the points will stand: the segment's and the
     * arc's rectangles are made from them here rather than read back from
     * the points. */
    const Point finDep = decale(bDep.origine, bordDep), finArr = decale(bArr.origine, bordArr);
    const Rect rect = rectSegment(finDep, finArr);
    // The departure point is the exit and carries the segment's rectangle; the arrival point is an
    // entry and gets the null one.
    Handle pDep = nouveauPtc(depart, a, 1, rect, bordDep);
    Handle pArr = pDep ? nouveauPtc(arrivee, a, 0, kRectNul, bordArr) : nullptr;
    if (!chaine || !pArr) {
        /* No half-made arc: nothing of it is left anywhere. */
        if (pDep)
            ObRelease(pDep);
        // The points have not been appended yet, so the list is destroyed while still empty.
        if (chaine)
            DetruireListe(chaine);
        r = arc(a);
        // Cleared before the release so that the arc no longer refers to the destroyed list.
        r->chaine = r->textes = r->posTextes = nullptr;
        ObRelease(a);
        return nullptr;
    }
    /* Both ends and the arc were checked above and the points were just
     * made: they are joined directly. */
    AjoutFinListe(ptcsDep, pDep);
    AjoutFinListe(ptcsArr, pArr);
    // Departure before arrival: the queries take the first cell as the departure and the last as
    // the arrival.
    AjoutFinListe(arc(a)->chaine, pDep);
    AjoutFinListe(arc(a)->chaine, pArr);
    Rect tout = carre(finDep);
    agrandir(tout, carre(finArr));
    arc(a)->rect = tout;
    return a;
}

} // namespace

// Splits the segment that ends at fin. A chain D, A becomes D, entry, exit, A, with both new
// points at the centre of the bend point. Answers 1 when done, 0 when the arc was left as it was.
SInt16 ArInserePI(Feuille *feuille, Objet pi, Objet a, Handle fin, UInt8 notifier)
{
    if (!estArc(a, "ArInserePI") || !ObVerifie(pi, kObTagPI, "ArInserePI") || !estPtc(fin, "ArInserePI"))
        return 0;
    std::vector<Handle> pts = points(a);
    auto it = std::find(pts.begin(), pts.end(), fin);
    // The first point of a chain ends no segment, so there is nothing to split in front of it.
    if (it == pts.end() || it == pts.begin()) {
        TxPutErrorMessage("ptc non retrouve'");
        return 0;
    }
    Handle e = *(it - 1);
    Point centre;
    ObGetCentre(&centre, pi);
    /* Both points first: a failure leaves the arc as it was. */
    Handle entree = nouveauPtc(pi, a, 0, kRectNul, centre);
    Handle sortie = entree ? nouveauPtc(pi, a, 1, kRectNul, centre) : nullptr;
    if (!sortie) {
        if (entree)
            ObRelease(entree);
        return 0;
    }
    // Decided once, so that the passes before and after the change stay paired whatever happens to
    // the lock in between.
    bool avertir = notifier && !FeGetLock(feuille);
    if (avertir)
        FePasseObjet(a, feuille, 2);

    Rect r;
    // Copied out because a pointer to it is passed on, and the point's own block is relocatable.
    Point decE = ptc(e)->decalage;
    // The segment that led to fin now stops at the bend point, so the rectangle of its exit point
    // is replaced; the new exit point takes the second half.
    ArPtCalculRectApproche(&r, ptc(e)->objet, &decE, pi, &centre);
    if (ptc(e)->sortie)
        ptc(e)->rect = r;
    else
        TxPutErrorMessage("setPt:hPtc non sortie");
    Point decFin = ptc(fin)->decalage;
    ArPtCalculRectApproche(&r, pi, &centre, ptc(fin)->objet, &decFin);
    ptc(sortie)->rect = r;
    ObAddPtc(pi, entree);
    ObAddPtc(pi, sortie);
    Insertion ins = {fin, entree, sortie};
    ParcoursListe(arc(a)->chaine, insererAvant, reinterpret_cast<std::intptr_t>(&ins));
    // Comes after the insertion, since it walks the chain. The segment rectangles were already set
    // above.
    ArCalculRectApproche(a);
    if (avertir)
        FePasseObjet(a, feuille, 4);
    return 1;
}

// Takes both points of the bend out of the chain and out of its list, so that its two neighbours
// form one segment again. The rectangles are not recomputed here: a caller that keeps the arc
// follows with ArCalculRectComplet.
void ArSupprimePI(Objet pi)
{
    if (!ObVerifie(pi, kObTagPI, "ArSupprimePI"))
        return;
    Liste *liste = ObGetListePtc(pi);
    Handle premier = static_cast<Handle>(ListePremier(liste));
    Handle dernier = static_cast<Handle>(ListeDernier(liste));
    // A bend point needs two distinct live points. With none it is released below; with one, or
    // with dead ones, it is only reported and stays.
    if (!premier || !dernier || premier == dernier || !ObIsLive(premier) || !ObIsLive(dernier)) {
        AfficheC("ArSupprimePI:Point Interme'diare sans Ptc ?");
        /* In no arc at all: nothing else would ever release it. */
        if (NbElementListe(liste) == 0)
            ObDetruirePI(pi);
        return;
    }
    // Read now, because the point that holds it is released in the loop.
    Objet a = ptc(premier)->arc;
    for (Handle p : {premier, dernier}) {
        if (ObIsLive(a))
            EnleveElementSiExiste(arc(a)->chaine, p);
        ObEnlevePtc(pi, p);
        detruirePtc(p);
    }
    ObDetruirePI(pi);
}

// Detaches an arc from its two ends and releases their points. The arc stays alive with an empty
// chain, ready for ArDetruire.
SInt16 ArExtract(Objet a)
{
    if (!estArc(a, "ArExtract"))
        return 0;
    std::vector<Handle> pts = points(a);
    if (pts.empty()) {
        AfficheC("ArExtract:Pas de segments ?");
        return 0;
    }
    // Bend points have to be removed beforehand; an arc that still has one is left untouched.
    if (pts.size() != 2) {
        AfficheC("ArExtract:Il n'y a pas qu'un segment");
        return 0;
    }
    for (Handle p : pts) {
        EnleveElement(arc(a)->chaine, p);
        if (estPtc(p, "ArDetruirePtc")) {
            // The owner is read from the point, so this must come before the point is released.
            ObEnlevePtc(ptc(p)->objet, p);
            detruirePtc(p);
        }
    }
    return 1;
}

// The arc survives when ArExtract refuses, for instance while it still has a bend point.
void ArSupprime(Objet a)
{
    if (ArExtract(a))
        ArDetruire(a);
}

// Takes an arc with a chain of any length, unlike ArSupprime, and cuts its points loose itself.
void ArDetruire(Objet a)
{
    if (!estArc(a, "ArDetruire"))
        return;
    // These are points that other arcs have on this one. They are reported, and the arc is
    // released all the same.
    if (NbElementListeAuBesoin(arc(a)->h.ptcs) > 0)
        AfficheC("ArDetruire: il reste encore des Ptc");
    if (Liste *posTextes = arc(a)->posTextes) {
        ParcoursListe(posTextes, libererPos);
        DetruireListe(posTextes);
    }
    /* Points still in the chain leave their owners with it, so that no
     * object keeps a point of a released arc. */
    for (Handle p : points(a)) {
        // Only a live point is read for its owner.
        if (ObIsLive(p))
            ObEnlevePtc(ptc(p)->objet, p);
        detruirePtc(p);
    }
    // Taken here and not earlier, since the calls above may have moved the block. The lists are
    // saved and the fields cleared before the lists are destroyed, so the arc holds no stale list
    // on its way to ObRelease.
    Arc *r = arc(a);
    Liste *chaine = r->chaine, *textes = r->textes;
    r->chaine = r->textes = r->posTextes = nullptr;
    ViderListe(chaine);
    DetruireListe(chaine);
    DetruireListe(textes);
    ObRelease(a);
}

void ArInit()
{
    OpInit();
    DrInit();
}

/* ---- Queries --------------------------------------------------------------- */

void ArAddPtc(Objet a, Handle p)
{
    // Appends to the chain alone; the owner's list is the caller's business. Calls have to keep
    // the order of exit then entry that the segment walks count on.
    if (estArc(a, "ArAddPtc") && estPtc(p, "ArAddPtc"))
        AjoutFinListe(arc(a)->chaine, p);
}

Objet ArGetArc(Handle p)
{
    return estPtc(p, "ArGetArc") ? ptc(p)->arc : nullptr;
}

Objet ArPtGetObjetApp(Handle p)
{
    return estPtc(p, "ArPtGetObjetApp") ? ptc(p)->objet : nullptr;
}

void ArPtGetPositionPtc(Handle p, Point *decalage)
{
    // On failure the output is left as it was, whereas ArPtGetPosFen sets it to zero.
    if (decalage && estPtc(p, "ArPtGetPositionPtc"))
        *decalage = ptc(p)->decalage;
}

void ArPtSetPositionPtc(Handle p, const Point *decalage)
{
    // The rectangles of the segment and the arc keep their old values until ArCalculRectComplet.
    if (decalage && estPtc(p, "ArPtSetPositionPtc"))
        ptc(p)->decalage = *decalage;
}

SInt16 ArPtGetSortie(Handle p)
{
    return estPtc(p, "ArPtGetObjetApp") ? ptc(p)->sortie : 0;
}

void ArPtGetPosFen(Point *pos, Handle p)
{
    if (!pos)
        return;
    *pos = {0, 0};
    if (!estPtc(p, "Ar PtGetPosFen"))
        return;
    Objet proprietaire = ptc(p)->objet;
    // A point may outlive its owner, whose handle must then not be followed.
    if (!ObIsLive(proprietaire)) {
        TxPutErrorMessage("ArPtGetObjetApp incorrect object");
        return;
    }
    // The position is worked out on each call: an owner with its corner at (100, 200) and an
    // offset of (20, 0) gives (120, 200).
    Point o = origine(proprietaire);
    Point d = ptc(p)->decalage;
    *pos = {static_cast<SInt16>(o.v + d.v), static_cast<SInt16>(o.h + d.h)};
}

Handle ArGetPtcDepart(Objet a)
{
    return estArc(a, "ArGetPtcDepart") ? static_cast<Handle>(ListePremier(arc(a)->chaine)) : nullptr;
}

Handle ArGetPtcArrivee(Objet a)
{
    return estArc(a, "ArGetPtcArrivee") ? static_cast<Handle>(ListeDernier(arc(a)->chaine)) : nullptr;
}

Objet ArGetObjDepart(Objet a)
{
    if (!estArc(a, "ArGetObjDepart"))
        return nullptr;
    Handle p = static_cast<Handle>(ListePremier(arc(a)->chaine));
    return estPtc(p, "ArPtGetObjetApp") ? ptc(p)->objet : nullptr;
}

Objet ArGetObjArrivee(Objet a)
{
    if (!estArc(a, "ArGetObjArrivee"))
        return nullptr;
    Handle p = static_cast<Handle>(ListeDernier(arc(a)->chaine));
    return estPtc(p, "ArPtGetObjetApp") ? ptc(p)->objet : nullptr;
}

SInt16 ArHasPI(Objet a)
{
    // Two points are the bare ends, and each bend adds two more.
    return estArc(a, "ArHasPI") && NbElementListe(arc(a)->chaine) > 2 ? 1 : 0;
}

SInt16 ArGetNbSegments(Objet a)
{
    // Two points to a segment: a chain of six has three.
    return estArc(a, "ArGetNbSegments") ? static_cast<SInt16>(NbElementListe(arc(a)->chaine) / 2) : 0;
}

SInt16 ArGetPriority(Objet a)
{
    return estArc(a, "ArGetPriority") && arc(a)->priorite ? 1 : 0;
}

void ArSetPriority(Objet a, SInt32 valeur)
{
    // Only the low byte counts, so 0x100 stores 0.
    if (estArc(a, "ArSetPriority"))
        arc(a)->priorite = static_cast<UInt16>(valeur & 0xFF);
}

void ArSetPriorityAutomatic(Objet a, SInt32 drapeau)
{
    if (!estArc(a, "ArSetPriorityAutomatic"))
        return;
    UInt16 &p = arc(a)->priorite;
    // Switching on adds bit 2 and keeps the others, so 1 becomes 3. Switching off keeps bit 1
    // alone, so 3 goes back to 1.
    p = static_cast<UInt16>((drapeau & 0xFF) ? p | 2 : p & 1);
}

UInt16 ArGetLigneDep(Objet a)
{
    return estArc(a, "ArGetLigneDep") ? arc(a)->ligneDep : 0;
}

UInt16 ArGetLigneArr(Objet a)
{
    return estArc(a, "ArGetLigneArr") ? arc(a)->ligneArr : 0;
}

Liste *ArGetListText(Objet a)
{
    // Asking makes the list when the arc has none, so this query can allocate.
    return estArc(a, "ArGetListText") ? ListeAuBesoin(&arc(a)->textes) : nullptr;
}

Liste *ArGetListPosText(Objet a)
{
    return estArc(a, "ArGetListPosText") ? ListeAuBesoin(&arc(a)->posTextes) : nullptr;
}

void ArGetRectApproche(Rect *rect, Objet a)
{
    // The stored rectangle, as of its last calculation.
    if (rect && estArc(a, "ArGetRectApproche"))
        *rect = arc(a)->rect;
}

std::intptr_t ArParcoursSegment(Objet a, ListeProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                                std::intptr_t a4, std::intptr_t a5, std::intptr_t a6, std::intptr_t a7)
{
    if (!proc || !estArc(a, "Ar ParcoursSegment"))
        return 0;
    for (Handle p : points(a)) {
        // The walk runs over a copy of the chain, so a callback may have released a point that is
        // still to come.
        if (!ObIsLive(p) || !ptc(p)->sortie)
            continue;
        // The callback gets a copy that lasts for the call; changing it does not alter the
        // segment. A non-zero answer ends the walk and is returned.
        Rect copie = ptc(p)->rect;
        if (std::intptr_t r = proc(&copie, a1, a2, a3, a4, a5, a6, a7, 0))
            return r;
    }
    return 0;
}

std::intptr_t ArParcoursPI(Objet a, ListeProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                           std::intptr_t a4, std::intptr_t a5, std::intptr_t a6, std::intptr_t a7)
{
    if (!proc || !estArc(a, "ArParcoursPI"))
        return 0;
    std::vector<Handle> pts = points(a);
    if (pts.empty()) {
        TxPutErrorMessage("liste des segments vide");
        return 0;
    }
    for (Handle p : pts) {
        // A bend point has two points in the chain. Looking at exits alone visits it once, and the
        // tag test below drops the departure object.
        if (!ObIsLive(p) || !ptc(p)->sortie)
            continue;
        Objet proprietaire = ptc(p)->objet;
        if (!ObIsLive(proprietaire) || reinterpret_cast<ObjetHeader *>(*proprietaire)->tag != kObTagPI)
            continue;
        if (std::intptr_t r = proc(proprietaire, a1, a2, a3, a4, a5, a6, a7, 0))
            return r;
    }
    return 0;
}

// A caller tells success by suivant, which is null when no segment holds the probe; p1 and p2 are
// then left as they were.
void ArGetArete(Point *p1, Point *p2, Handle *suivant, Objet a, Point sonde)
{
    if (suivant)
        *suivant = nullptr;
    if (!estArc(a, "ArGetArete"))
        return;
    std::vector<Handle> pts = points(a);
    long i = segmentSous(pts, sonde);
    if (i < 0)
        return;
    Handle s = pts[static_cast<std::size_t>(i) + 1];
    if (p1)
        *p1 = positionDe(pts[static_cast<std::size_t>(i)]);
    if (p2)
        *p2 = positionDe(s);
    if (suivant)
        *suivant = s;
}

void ArGetPtEntourant(Point *avant, Point *apres, Objet pi)
{
    if (!ObVerifie(pi, 0, "ArGetPtEntourant"))
        return;
    Handle premier = static_cast<Handle>(ListePremier(ObGetListePtc(pi)));
    if (!ObIsLive(premier)) {
        TxPutErrorMessage("ArGetPtEntourant:Point Interme'diare sans Ptc ?");
        return;
    }
    Objet a = ptc(premier)->arc;
    if (!estArc(a, "ArGetPtEntourant"))
        return;
    std::vector<Handle> pts = points(a);
    for (std::size_t i = 0; i < pts.size(); i++) {
        // The first match is the bend point's entry point, at i, with its exit at i + 1. The
        // neighbours are thus i - 1 and i + 2: in a chain D, entry, exit, A they are D and A.
        if (ptc(pts[i])->objet != pi)
            continue;
        if (i == 0) {
            TxPutErrorMessage("ActionCherchePoints:Ptc sans pre'ce'dent");
        } else if (avant) {
            *avant = positionDe(pts[i - 1]);
        }
        if (i + 2 >= pts.size()) {
            TxPutErrorMessage("ActionCherchePoints:Ptc sans suivant");
            return;
        }
        if (apres)
            *apres = positionDe(pts[i + 2]);
        return;
    }
    TxPutErrorMessage("ArGetPtEntourant:Je ne retourve pas le Ptc");
}

Handle ArPtGetPtOppose(Handle p)
{
    if (!estPtc(p, "ArPtGetPtOppose"))
        return nullptr;
    Objet a = ptc(p)->arc;
    if (!estArc(a, "ArPtGetPtOppose"))
        return nullptr;
    std::vector<Handle> pts = points(a);
    auto it = std::find(pts.begin(), pts.end(), p);
    if (it == pts.end())
        return nullptr;
    // The opposite is the point before, or for the first point the one after. For an entry point
    // that is the exit of its segment. Before a bend's exit stands the bend's own entry, which is
    // reported but still returned.
    if (it != pts.begin()) {
        Handle x = *(it - 1);
        if (!ptc(x)->sortie)
            TxPutErrorMessage("ActionChercheOppose:sortie false:incorrecte");
        return x;
    }
    if (!ptc(p)->sortie)
        TxPutErrorMessage("ActionChercheOppose:sortie true:incorrecte");
    return it + 1 != pts.end() ? *(it + 1) : nullptr;
}

Objet ArGetPIAligned(Objet a, Objet objet, UInt16 *resultat, const SInt16 tolerances[2])
{
    if (resultat)
        *resultat = 0;
    if (!objet) {
        TxPutErrorMessage("ObGetListeC param NULL");
        return nullptr;
    }
    if (!NoFamille(objet)) {
        TxPutErrorMessage("ObGetListeC incorrect object");
        return nullptr;
    }
    if (!estArc(a, "ArParcoursPI"))
        return nullptr;
    std::vector<Handle> pts = points(a);
    if (pts.size() < 2)
        return nullptr;
    Handle l, n;
    // An object that is not the departure is taken for the arrival without further check. An
    // object at both ends is treated as the departure.
    if (ptc(pts.front())->objet != objet) {
        l = pts.back();
        n = pts[pts.size() - 2];
    } else {
        l = pts.front();
        n = pts[1];
    }
    Objet pi = ptc(n)->objet;
    // On an arc without bends the neighbour is the other end, so there is no bend point to give.
    if (!ObIsLive(pi) || reinterpret_cast<ObjetHeader *>(*pi)->tag != kObTagPI)
        return nullptr;
    Point pl = positionDe(l), pn = positionDe(n);
    if (resultat && tolerances) {
        // The comparison is strict: a tolerance of 5 accepts a difference of 4 and not 5. When
        // both coordinates are close, the second test overwrites the first and the result is 2.
        if (std::abs(pl.v - pn.v) < tolerances[0])
            *resultat = 1;
        if (std::abs(pl.h - pn.h) < tolerances[1])
            *resultat = 2;
    }
    return pi;
}

// Joins the two ends of the arc directly, whatever bends lie between. The rectangle is used as a
// pair of points with the end at objet second, so its top may be greater than its bottom.
void ArGetLastSegmentReel(Rect *rect, Objet a, Objet objet, Fenetre *vue)
{
    if (!rect || !estArc(a, "ArGetLastSegmentReel"))
        return;
    std::vector<Handle> pts = points(a);
    if (pts.size() < 2)
        return;
    Point premier = positionDe(pts.front()), dernier = positionDe(pts.back());
    FnMapPointReel(vue, &premier);
    FnMapPointReel(vue, &dernier);
    if (objet == ptc(pts.back())->objet)
        *rect = segment(premier, dernier);
    else
        *rect = segment(dernier, premier);
}

/* ---- Geometry -------------------------------------------------------------- */

void ArCalculBordObjet(Point *decalage, Objet objet, const Point *propre, const Point *autre)
{
    if (!decalage)
        return;
    *decalage = {0, 0};
    if (!ObVerifie(objet, 0, "ArCalculBordObjet") || !propre || !autre)
        return;
    // Copied because ArGetBordureRect takes pointers it could write through, and the caller's
    // points are const.
    Point p = *propre, q = *autre;
    if (!bordParticulier(decalage, objet, p, q))
        ArGetBordureRect(decalage, objet, &p, &q);
}

void ArGetBordureRect(Point *decalage, Objet objet, Point *propre, Point *autre)
{
    if (!decalage || !propre || !autre)
        return;
    Rect r;
    ObGetRect(&r, objet);
    *decalage = bordureDe(r, *propre, *autre);
}

namespace {

Point bordureDe(const Rect &r, Point propre, Point autre)
{
    SInt16 angle = 0;
    // PtToAngle counts clockwise from the top and scales with the rectangle, so its top right
    // corner is at 45 whatever its proportions. The bounds below therefore pick sides: right,
    // bottom, left, and the top for the rest.
    PtToAngle(&r, autre, &angle);
    // Only the coordinate across the chosen side is replaced; the one along it stays. For a
    // rectangle of (100, 200, 140, 300) and an own point at (120, 250), a point at angle 90 gives
    // (20, 100).
    Point p = {static_cast<SInt16>(propre.v - r.top), static_cast<SInt16>(propre.h - r.left)};
    SInt16 hauteur = static_cast<SInt16>(r.bottom - r.top), largeur = static_cast<SInt16>(r.right - r.left);
    bool vertical;
    if (angle >= 46 && angle <= 135) {
        p.h = largeur;
        vertical = true;
    } else if (angle >= 136 && angle <= 225) {
        p.v = hauteur;
        vertical = false;
    } else if (angle >= 226 && angle <= 315) {
        p.h = 0;
        vertical = true;
    } else {
        p.v = 0;
        vertical = false;
    }
    /* Off the corners. */
    if (vertical) {
        // On a side 40 high, 0 becomes 1 and 40 becomes 39, so the point belongs clearly to one
        // side.
        if (p.v == 0)
            p.v = 1;
        else if (p.v == hauteur)
            p.v = static_cast<SInt16>(hauteur - 1);
    } else {
        if (p.h == 0)
            p.h = 1;
        else if (p.h == largeur)
            p.h = static_cast<SInt16>(largeur - 1);
    }
    return p;
}

} // namespace

void ArGetBordureCercleRect(Point *decalage, const Rect *rect, const Point *autre)
{
    if (!decalage || !rect || !autre)
        return;
    Point q;
    OpGetBordureCercle(&q, rect, autre);
    *decalage = {static_cast<SInt16>(q.v - rect->top), static_cast<SInt16>(q.h - rect->left)};
}

// The object's own point plays no part; only the opposite one decides.
void ArGetBordureCercle(Point *decalage, Objet objet, Point *, Point *autre)
{
    Rect r;
    ObGetRect(&r, objet);
    ArGetBordureCercleRect(decalage, &r, autre);
}

void ArGetBordureText(Point *decalage, Objet label, Point *, Point *autre)
{
    if (!decalage || !autre)
        return;
    Point pos, taille;
    ObGetPos(&pos, label);
    // The arc meets the label's left edge, at the top or the bottom, depending on which side of
    // its middle the other point lies. For a label at v 100 and 20 high, 105 gives offset 0 while
    // 110 gives 20.
    ObTEGetTaille(&taille, label);
    *decalage = autre->v < pos.v + taille.v / 2 ? Point{0, 0} : Point{taille.v, 0};
}

void ArGetPointSurArc(Point *decalage, Objet a, const Point *sonde)
{
    if (!decalage)
        return;
    /* Defined whatever happens below. */
    *decalage = {0, 0};
    if (!estArc(a, "Ar GetPointSurArc") || !sonde)
        return;
    if (!estClasseArc(a)) {
        TxPutErrorMessage("hArc n'est pas un arc");
        return;
    }
    std::vector<Handle> pts = points(a);
    long i = segmentSous(pts, *sonde);
    // The probe must lie in the approach rectangle of a segment. Otherwise the offset stays (0,
    // 0), the corner of the arc's rectangle.
    if (i < 0) {
        TxPutErrorMessage("ArGetPointSurArc hPtcDepart==NULL");
        return;
    }
    Point p1 = positionDe(pts[static_cast<std::size_t>(i)]);
    Point p2 = positionDe(pts[static_cast<std::size_t>(i) + 1]);
    Point q;
    OpGetPointDroite(&q, &p1, &p2, sonde);
    // Counted from the arc's own corner like the offset on any other owner, so that ArPtGetPosFen
    // can add it back.
    Point o = origine(a);
    *decalage = {static_cast<SInt16>(q.v - o.v), static_cast<SInt16>(q.h - o.h)};
}

// Goes by owners and offsets and not by points, so that ArInserePI can measure segments before its
// new points are in the chain. The objects are not checked for life here.
void ArPtCalculRectApproche(Rect *rect, Objet objet1, const Point *decalage1, Objet objet2, const Point *decalage2)
{
    if (!rect || !decalage1 || !decalage2)
        return;
    *rect = rectSegment(decale(origine(objet1), *decalage1), decale(origine(objet2), *decalage2));
}

// Refreshes the rectangle of the whole arc from where its points stand now; the segments'
// rectangles are left to ArCalculRectComplet.
void ArCalculRectApproche(Objet a)
{
    if (!estArc(a, "ArCalculRectApproche"))
        return;
    ListeCopieEnPlace<Handle> pts(arc(a)->chaine);
    if (pts.empty()) {
        TxPutErrorMessage("arc sans segment ?");
        return;
    }
    Point p = positionDe(pts.front());
    Rect r = carre(p);
    for (std::size_t i = 1; i < pts.size(); i++)
        agrandir(r, carre(positionDe(pts[i])));
    arc(a)->rect = r;
}

void ArCalculRectComplet(Objet a)
{
    if (!estArc(a, "ArCalculRectComplet"))
        return;
    std::vector<Handle> pts = points(a);
    // In steps of two, so that i is the exit and i + 1 the entry of each segment. A last point
    // without a partner is reported, and the arc's rectangle is still refreshed.
    for (std::size_t i = 0; i < pts.size(); i += 2) {
        Handle p = pts[i];
        if (i + 1 >= pts.size()) {
            TxPutErrorMessage("ActionRectComplet:hPtcSucc==NULL");
            break;
        }
        if (!ptc(p)->sortie) {
            TxPutErrorMessage("getPt:hPtc non sortie");
            TxPutErrorMessage("setPt:hPtc non sortie");
            continue;
        }
        Handle s = pts[i + 1];
        Point d1 = ptc(p)->decalage, d2 = ptc(s)->decalage;
        Rect r;
        ArPtCalculRectApproche(&r, ptc(p)->objet, &d1, ptc(s)->objet, &d2);
        if (!EqualRect(&r, &ptc(p)->rect))
            ptc(p)->rect = r;
    }
    ArCalculRectApproche(a);
}

// Sets the two outer offsets anew, each turned towards its neighbour in the chain, which is the
// nearest bend if there is one. The rectangles are not refreshed here.
void ArRecalculBord(Objet a)
{
    if (!estArc(a, "ArRecalculBord"))
        return;
    std::vector<Handle> pts = points(a);
    if (pts.empty()) {
        TxPutErrorMessage("liste des segments vide");
        return;
    }
    if (pts.size() < 2)
        return;
    struct Bout {
        Handle point;
        Handle voisin;
    } bouts[] = {{pts.front(), pts[1]}, {pts.back(), pts[pts.size() - 2]}};
    for (const Bout &b : bouts) {
        Objet proprietaire = ptc(b.point)->objet;
        // Ends that sit on an arc or on a label keep the offset they have.
        if (!ObIsLive(proprietaire) || estClasseArc(proprietaire) ||
            reinterpret_cast<ObjetHeader *>(*proprietaire)->tag == kObTagTE)
            continue;
        // Read inside the loop: on an arc without bends, the arrival is turned towards the
        // departure's new border point.
        Point propre = positionDe(b.point), autre = positionDe(b.voisin), d;
        ArCalculBordObjet(&d, proprietaire, &propre, &autre);
        ptc(b.point)->decalage = d;
    }
}

SInt16 ArDistanceCorrect(Objet a, const Point *sonde)
{
    if (!estArc(a, "ArCalculRectApproche") || !sonde)
        return 0;
    if (!estClasseArc(a)) {
        TxPutErrorMessage("hArc n'est pas un arc");
        return 0;
    }
    std::vector<Handle> pts = points(a);
    // Two stages: the approach rectangle picks one segment, then the distance to its line decides.
    // A probe in the rectangle but far from a slanting line is no hit.
    long i = segmentSous(pts, *sonde);
    if (i < 0)
        return 0;
    Point p1 = positionDe(pts[static_cast<std::size_t>(i)]);
    Point p2 = positionDe(pts[static_cast<std::size_t>(i) + 1]);
    return OpDistanceCorrect(&p1, &p2, sonde, kTolerance);
}

// Serves two kinds of search. Without a list the object itself is the answer, which ends a walk at
// the first hit; with a list the hit is appended and 0 lets the walk go on.
std::intptr_t ActionObjetSous(Objet objet, const Point *sonde, Liste *liste)
{
    if (!sonde || !ObGetVis(objet))
        return 0;
    Rect r;
    ObGetRect(&r, objet);
    SInt16 largeur = static_cast<SInt16>(r.right - r.left), hauteur = static_cast<SInt16>(r.bottom - r.top);
    // Thin objects are widened on both sides so that they can be hit: left 10 and right 12 become
    // 7 and 15.
    if (largeur < 5) {
        r.left = static_cast<SInt16>(r.left - (5 - largeur));
        r.right = static_cast<SInt16>(r.right + (5 - largeur));
    }
    if (hauteur < 5) {
        r.top = static_cast<SInt16>(r.top - (5 - hauteur));
        r.bottom = static_cast<SInt16>(r.bottom + (5 - hauteur));
    }
    if (!PtInRect(*sonde, &r))
        return 0;
    // The rectangle of a slanting arc is mostly empty, so the probe must be near the line too.
    if (estClasseArc(objet) && !ArDistanceCorrect(objet, sonde))
        return 0;
    if (!liste)
        return reinterpret_cast<std::intptr_t>(objet);
    AjoutFinListe(liste, objet);
    return 0;
}

/* ---- Drawing --------------------------------------------------------------- */

void ArDessine(Objet a, SInt16 mode, Fenetre *vue)
{
    if (!estArc(a, "ArDessine"))
        return;
    if (NbElementListe(arc(a)->chaine) == 0) {
        TxPutErrorMessage("liste des segments vide");
        return;
    }
    DrDessineSegments(a, mode, vue);
}

void ArDessineFleche(Objet a, SInt16 mode, Fenetre *vue)
{
    if (!estArc(a, "ArDessineFleche") || !estClasseArc(a))
        return;
    std::vector<Handle> pts = points(a);
    if (pts.size() < 2) {
        TxPutErrorMessage("liste des segments vide");
        return;
    }
    // Finds the middle segment, which starts at point 2k. Two points give k = 0, the only segment;
    // six give k = 1, the second of three; four give k = 1 as well, the second of two.
    std::size_t k = pts.size() / 4;
    Point p[6] = {positionDe(pts[0]),     positionDe(pts[1]),
                  positionDe(pts[2 * k]), positionDe(pts[2 * k + 1]),
                  positionDe(pts[pts.size() - 2]), positionDe(pts.back())};
    SInt16 echelle = 100;
    // In mode 7 the points stay in their own coordinates and the sizes at 100 percent; otherwise
    // points and sizes both follow the view, so that the shapes match the drawn line.
    if (mode != 7) {
        for (Point &q : p)
            FnMapPointReel(vue, &q);
        echelle = FnGetEchelle(vue);
    }
    Rect premier = segment(p[0], p[1]), milieu = segment(p[2], p[3]), dernier = segment(p[4], p[5]);
    ArDessineBout(reinterpret_cast<ObjetHeader *>(*a)->type, &premier, &milieu, &dernier, a, echelle);
}

void ArDessineBout(TypeObjet *type, const Rect *premier, const Rect *milieu, const Rect *dernier, Objet a,
                   SInt16 echelle)
{
    SInt16 t1 = 0, pos1 = 0, l1 = 0, w1 = 0, r1 = 0, t2 = 0, pos2 = 0, l2 = 0, w2 = 0, r2 = 0;
    CfGetInfoCO(type, &t1, &pos1, &l1, &w1, &r1, &t2, &pos2, &l2, &w2, &r2);
    // Sizes are percentages rounded down: 15 at a scale of 50 becomes 7. The types and positions
    // are not sizes and stay out of the loop.
    if (echelle != 100)
        for (SInt16 *taille : {&l1, &w1, &r1, &l2, &w2, &r2})
            *taille = static_cast<SInt16>(*taille * echelle / 100);
    if (t1 == 0 && t2 == 0)
        return;
    dessineBout(true, type, pos1, premier, milieu, dernier, a, l1, w1, r1);
    if (t2 != 0)
        dessineBout(false, type, pos2, premier, milieu, dernier, a, l2, w2, r2);
}

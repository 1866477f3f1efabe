/* Align and distribute, on nodes or on bend points, never on a mixture. */
#include "editor/model/aligne.h"

#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/shell/sq.h"

#include <algorithm>
#include <vector>

namespace {

// Aligns or evenly spaces the selected objects of a view. Both commands go through parcoursCommun,
// which works on the selected nodes, or on bend points when no node is selected, and takes the
// axis from the wider spread of their centres. It first gathers what will change in g_modifies,
// passes that to the view, moves the objects, then reroutes arcs and redraws the rest. The two
// lists are shared by the whole sequence and emptied at its end, so a run must not start inside
// another.
enum : UInt16 { kAligner = 1, kRepartir = 2 };

// Handed to SuPropage to be filled, then walked once before and once after the moves. The early
// returns of parcoursCommun come before anything is added, so they leave nothing to empty.
Liste *g_modifies = nullptr;    /* every object whose drawing changes */
Liste *g_tries = nullptr;       /* the objects to dispatch, by centre */

// ObGetCentre gives an offset from the object's position, so the two are added: position (10, 20)
// with offset (5, 15) gives the centre (15, 35).
Point centreDe(Objet objet)
{
    Point p, c;
    ObGetPos(&p, objet);
    ObGetCentre(&c, objet);
    return Point{static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
}

/* Along the axis: h for a horizontal line, v for a vertical one. */
SInt16 le_long(Point p, UInt16 axe)
{
    return axe == 1 ? p.h : p.v;
}

// The second argument carries the address of the caller's vector. Working from that copy lets
// objects be moved after the walk and not during it.
std::intptr_t collecte(void *donnee, std::intptr_t vecteur, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(vecteur)->push_back(static_cast<Objet>(donnee));
    return 0;
}

/* Moves the node and its labels by the change of position. */
void deplacer(Objet objet, Point nouvelle)
{
    Point ancienne;
    // Read before NoSetPos overwrites it, since the labels need the difference.
    ObGetPos(&ancienne, objet);
    NoSetPos(objet, nouvelle);
    // A bend point is finished here; the label step is for nodes.
    if (!ObNode(objet))
        return;
    const SInt16 dv = static_cast<SInt16>(nouvelle.v - ancienne.v);
    const SInt16 dh = static_cast<SInt16>(nouvelle.h - ancienne.h);
    if (!dv && !dh)
        return;
    std::vector<Objet> textes;
    ObParcoursText(collecte, objet, reinterpret_cast<std::intptr_t>(&textes));
    // Each label gets the same shift as its node, so its place relative to the node is kept.
    for (Objet t : textes) {
        Point p;
        ObGetPos(&p, t);
        NoSetPos(t, Point{static_cast<SInt16>(p.v + dv), static_cast<SInt16>(p.h + dh)});
    }
}

// Must run before the first deplacer, while the objects still stand at their old places. A bend
// point brings its arc along, because the arc's line passes through it.
void avantChangement(Fenetre *vue)
{
    // The list is a ring closed by its own head cell. Cells marked supprime are still linked in
    // it, so a walk by hand has to skip them.
    for (ListeCellule *c = g_modifies->tete.next; c != &g_modifies->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet objet = static_cast<Objet>(c->donnee);
        if (!objet) {
            TxPutErrorMessage("Aligner:Al ActionEfface:hObjet==NULL");
            continue;
        }
        FnPasseObjet(vue, objet, kFeAvant);
        if (NoFamille(objet) && ObPI(objet))
            if (Objet arc = ObPIGetArc(objet))
                FnPasseObjet(vue, arc, kFeAvant);
    }
}

// Runs once the moves are done: arcs are rerouted, a bend point has its arc rerouted, and other
// objects of the node family are passed to the view.
void apresChangement(Fenetre *vue)
{
    for (ListeCellule *c = g_modifies->tete.next; c != &g_modifies->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet objet = static_cast<Objet>(c->donnee);
        if (!objet) {
            TxPutErrorMessage("Aligner:Al DessineOuRout:hObjet==NULL");
            continue;
        }
        if (!NoFamille(objet)) {
            if (ObIsArc(objet))
                Rt1Routage(objet);
        } else if (ObPI(objet)) {
            if (Objet arc = ObPIGetArc(objet))
                Rt1Routage(arc);
        } else {
            FnPasseObjet(vue, objet, kFeApres);
        }
    }
}

/* Moves a coordinate so that the centre c lies on the grid step g. */
SInt16 surGrille(SInt16 c, SInt16 g)
{
    // Keeps a zero or negative step from reaching the division.
    if (g <= 0)
        return 0;
    // Integer division drops towards zero, so the shift does too: c = 47 with g = 10 gives -7, and
    // c = -47 gives 7.
    return static_cast<SInt16>((c / g) * g - c);
}

void parcoursCommun(Fenetre *vue, UInt16 mode)
{
    if (!g_modifies || !g_tries)
        AlInit();
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille) {
        TxPutErrorMessage("AlAligner:pFeuille==NULL");
        return;
    }
    std::vector<Objet> selection;
    FeParcoursSelect(feuille, collecte, reinterpret_cast<std::intptr_t>(&selection));

    /* The reference: the first selected node, else the first bend point. */
    auto estNoeud = [](Objet o) { return NoFamille(o) && ObNode(o); };
    auto estPI = [](Objet o) { return NoFamille(o) && ObPI(o); };
    // One node anywhere in the selection is enough to leave the bend points out.
    auto premier = std::find_if(selection.begin(), selection.end(), estNoeud);
    const bool noeuds = premier != selection.end();
    if (!noeuds)
        premier = std::find_if(selection.begin(), selection.end(), estPI);
    if (premier == selection.end()) {
        TxPutErrorMessage(mode == kAligner ? "Sorry, Lorvo is not able to align these objects."
                                           : "Sorry, Lorvo is not able to dispatch these objects.");
        SqSysBeep(2);
        return;
    }
    const Objet reference = *premier;
    std::vector<Objet> concernes;
    for (Objet o : selection)
        if (noeuds ? estNoeud(o) : estPI(o))
            concernes.push_back(o);

    const Point ref = centreDe(reference);
    SInt16 minV = ref.v, maxV = ref.v, minH = ref.h, maxH = ref.h;
    for (Objet o : concernes) {
        Point c = centreDe(o);
        minV = std::min(minV, c.v);
        maxV = std::max(maxV, c.v);
        minH = std::min(minH, c.h);
        maxH = std::max(maxH, c.h);
    }
    // All centres coincide, as they do with a single object, so no axis can be chosen.
    if (minV == maxV && minH == maxH) {
        TxPutErrorMessage(mode == kAligner ? "AlAligner:no alignement" : "AlAligner:no dispatch");
        return;
    }
    // The wider spread wins: 80 across and 30 down gives 1, a horizontal line. Equal spreads give
    // 1 as well.
    const UInt16 axe = (maxV - minV) > (maxH - minH) ? 2 : 1;

    std::vector<Objet> tries;
    if (mode == kRepartir) {
        tries = concernes;
        // Stable, so objects with equal centres keep their order in the selection.
        std::stable_sort(tries.begin(), tries.end(), [axe](Objet a, Objet b) {
            return le_long(centreDe(a), axe) < le_long(centreDe(b), axe);
        });
        for (Objet o : tries)
            AjoutFinListe(g_tries, o);
    }

    for (Objet o : concernes) {
        if (mode == kAligner && o == reference)
            continue;
        // The outermost two define the span and stay where they are.
        if (mode == kRepartir && (o == tries.front() || o == tries.back()))
            continue;
        SuPropage(o, g_modifies);
        if (mode == kAligner && noeuds)
            CtContraint2Objets(reference, o, static_cast<SInt16>(axe));
    }
    avantChangement(vue);

    if (mode == kAligner) {
        for (Objet o : concernes) {
            if (o == reference)
                continue;
            Point c = centreDe(o), p, decalage;
            ObGetPos(&p, o);
            ObGetCentre(&decalage, o);
            // Only the coordinate across the line changes. With the reference centre at v 100 and
            // an offset of 15, the position becomes 85.
            if (axe == 1 && c.v != ref.v)
                p.v = static_cast<SInt16>(ref.v - decalage.v);
            else if (axe == 2 && c.h != ref.h)
                p.h = static_cast<SInt16>(ref.h - decalage.h);
            else
                continue;
            deplacer(o, p);
        }
    } else if (tries.size() > 2) {
        const SInt32 n = static_cast<SInt32>(tries.size());
        // At least three objects here, so the divisor is not zero. The remainder goes to the last
        // gap: centres 0 and 100 with four objects give a step of 33, thus 33 and 66, then a gap
        // of 34.
        const SInt32 pas = (le_long(centreDe(tries.back()), axe) - le_long(centreDe(tries.front()), axe)) / (n - 1);
        // A step of 1 makes surGrille answer 0, so without a grid nothing is shifted.
        SInt16 g1 = 1, g2 = 1;
        if (FeGetGrid(feuille))
            FeGetGridValues(&g1, &g2, feuille);
        SInt32 courant = le_long(centreDe(tries.front()), axe);
        for (SInt32 i = 1; i < n - 1; i++) {
            Objet o = tries[static_cast<std::size_t>(i)];
            // Advanced before the test below, so an object already in place still counts. The grid
            // shift is not added in, so rounding does not build up from one object to the next.
            courant += pas;
            Point c = centreDe(o);
            if (le_long(c, axe) == courant)
                continue;
            Point p, decalage;
            ObGetPos(&p, o);
            ObGetCentre(&decalage, o);
            if (axe == 1)
                p.h = static_cast<SInt16>(courant - decalage.h);
            else
                p.v = static_cast<SInt16>(courant - decalage.v);
            /* The new centre onto the grid, on both axes; the labels follow
             * the whole change, the grid's part too. */
            const SInt16 cv = static_cast<SInt16>(p.v + decalage.v), ch = static_cast<SInt16>(p.h + decalage.h);
            p.v = static_cast<SInt16>(p.v + surGrille(cv, g1));
            p.h = static_cast<SInt16>(p.h + surGrille(ch, g2));
            deplacer(o, p);
        }
    }

    apresChangement(vue);
    ViderListe(g_tries);
    ViderListe(g_modifies);
}

} // namespace

// May be called again: a list that already exists is kept.
void AlInit()
{
    CtInit();
    if (!g_modifies)
        g_modifies = CreerListe();
    if (!g_tries)
        g_tries = CreerListe();
}

void AlAligner(Fenetre *vue)
{
    parcoursCommun(vue, kAligner);
}

void AlRepartir(Fenetre *vue)
{
    parcoursCommun(vue, kRepartir);
}

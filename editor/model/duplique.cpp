/* Duplicate and balance. The copy of each object is the clipboard's
 * duplicator's; this module collects what is to be copied, refuses what
 * may not be, and keeps the identifier map of one command. */
#include "editor/model/duplique.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"

#include <mac/Memory.h>

#include <vector>

namespace {

Liste *g_duplique = nullptr;    /* the objects to copy, in copy order */
Liste *g_mapIdent = nullptr;    /* handles of DuPaireIdent */

constexpr OSErr kRefus = paramErr;

// An object without a type counts as unprotected. The answer concerns the type alone; juger and
// DuDuplicate combine it with the window's write-disable procedure.
bool importanceProtegee(Objet objet)
{
    TypeObjet *type = ObGetTypeObjet(objet);
    return type && (CfGetImportance(type) & 2);
}

/* The statement object is skipped, a box refused, and while the model is
 * write-protected so is a node or arc whose type has importance bit 2. */
enum class Verdict { Prendre, Sauter, Refuser };

// The order of the tests matters: a statement object is skipped before it can be refused as a box.
// A null ecritureInterdite means the model may be written, and the importance is then not looked
// at.
Verdict juger(Objet objet, FiWriteDisableProc ecritureInterdite)
{
    if (ObEnonce(objet))
        return Verdict::Sauter;
    if (ObOpenable(objet))
        return Verdict::Refuser;
    if (ecritureInterdite && (ObNode(objet) || ObIsArc(objet)) && importanceProtegee(objet))
        return Verdict::Refuser;
    return Verdict::Prendre;
}

// Adapter from the nine-argument walk callback to DuActionAjoutArc, whose result of 0 lets
// ObParcoursArc go on to the next arc.
std::intptr_t ajoutArc(void *arc, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t)
{
    return DuActionAjoutArc(static_cast<Objet>(arc));
}

// The write-disable procedure travels through the walk as an integer and is cast back here, before
// DuCollecteArcs judges the object.
std::intptr_t collecte(void *objet, std::intptr_t proc, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t)
{
    return DuCollecteArcs(static_cast<Objet>(objet), reinterpret_cast<FiWriteDisableProc>(proc));
}

// Frees the pair handles before the cells that point to them, passing over cells marked as
// deleted. The list itself stays allocated for the next command.
void viderMapIdent()
{
    if (!g_mapIdent)
        return;
    for (ListeCellule *c = g_mapIdent->tete.next; c != &g_mapIdent->tete; c = c->next)
        if (!c->supprime)
            DisposeHandle(static_cast<Handle>(c->donnee));
    ViderListe(g_mapIdent);
}

/* The grid steps when the grid is shown, else (1, 1). */
Point pasDe(Feuille *feuille)
{
    SInt16 v = 1, h = 1;
    if (feuille && FeGetGrid(feuille))
        FeGetGridValues(&v, &h, feuille);
    return Point{v, h};
}

void copier(Liste *liste, MContext *contexte, Fenetre *vue, Feuille *feuille, Point decalage, Point pas)
{
    // The objects are gathered before the first copy is made, so the loop does not depend on the
    // list's cells while DuDupliqueObjet works. That function gets pointers to the local shift and
    // steps, not to the caller's.
    std::vector<Objet> objets;
    for (ListeCellule *c = liste->tete.next; c != &liste->tete; c = c->next)
        if (!c->supprime)
            objets.push_back(static_cast<Objet>(c->donnee));
    for (Objet o : objets)
        DuDupliqueObjet(o, contexte, vue, feuille, &decalage, &pas);
}

struct Somme {
    SInt32 v = 0;
    SInt32 h = 0;
    SInt32 nombre = 0;
};

// Adds the position of the arc's far end to the running Somme. For an arc from the node to itself
// the first test matches and the far end is the node, so its own position enters the mean.
std::intptr_t actionSomme(void *arc, std::intptr_t noeud, std::intptr_t somme, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet a = static_cast<Objet>(arc), n = reinterpret_cast<Objet>(noeud);
    Objet loin = nullptr;
    if (ArGetObjDepart(a) == n)
        loin = ArGetObjArrivee(a);
    else if (ArGetObjArrivee(a) == n)
        loin = ArGetObjDepart(a);
    if (!loin) {
        TxPutErrorMessage("EqActionSomme: Object is not at the beginning nor at the end");
        return 0;
    }
    Point p;
    ObGetPos(&p, loin);
    Somme *s = reinterpret_cast<Somme *>(somme);
    /* Signed sums: positions left of or above the origin count as such. */
    s->v += p.v;
    s->h += p.h;
    s->nombre++;
    return 0;
}

std::intptr_t collecteObjets(void *objet, std::intptr_t vecteur, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(vecteur)->push_back(static_cast<Objet>(objet));
    return 0;
}

} // namespace

// May be called again at no cost: a list that exists is kept with its contents. Both copying
// commands call it when g_duplique is still null.
void DuInit()
{
    if (!g_duplique)
        g_duplique = CreerListe();
    if (!g_mapIdent)
        g_mapIdent = CreerListe();
}

Liste *DuGetMapIdent()
{
    return g_mapIdent;
}

std::intptr_t DuActionAjoutArc(Objet arc)
{
    AjoutUFinListe(g_duplique, arc);
    return 0;
}

// An arc joining two selected nodes is met from each of them, and once more if it is selected
// itself. All these paths go through DuActionAjoutArc, which lists it once.
std::intptr_t DuCollecteArcs(Objet objet, FiWriteDisableProc ecritureInterdite)
{
    switch (juger(objet, ecritureInterdite)) {
    case Verdict::Sauter:
        return 0;
    case Verdict::Refuser:
        // The non-zero result ends the walk over the selection and tells DuDuplicate which object
        // was refused.
        return reinterpret_cast<std::intptr_t>(objet);
    case Verdict::Prendre:
        break;
    }
    if (ObIsArc(objet)) {
        Objet depart = ArGetObjDepart(objet), arrivee = ArGetObjArrivee(objet);
        // A selected arc with neither end selected is passed over without refusing the command. If
        // nothing else is selected, the list stays empty and DuDuplicate returns kRefus.
        if ((depart && ObGetSel(depart)) || (arrivee && ObGetSel(arrivee)))
            DuActionAjoutArc(objet);
        return 0;
    }
    AjoutListe(g_duplique, objet);
    ObParcoursArc(ajoutArc, objet);
    return 0;
}

std::intptr_t DuActionCopieTexte(Objet label, MContext *contexte, Fenetre *vue, Objet proprietaire, Point *decalage)
{
    Point p;
    ObGetPos(&p, label);
    p.v = static_cast<SInt16>(p.v + decalage->v);
    p.h = static_cast<SInt16>(p.h + decalage->h);
    Objet copie = TtCreateText(vue, proprietaire, p, ObGetTypeObjet(label), ObTEGetAttribT(label), ObTEGetLib(label));
    // A label that cannot be created gives the same 0 as a copied one, so the result does not tell
    // the caller which happened.
    if (!copie)
        return 0;
    ObTESetToBeRouted(copie, 0);
    DiPasse(contexte, copie, 1);
    return 0;
}

OSErr DuDuplicate(MContext *contexte)
{
    if (!g_duplique)
        DuInit();
    Fenetre *vue = McGetFenetre(contexte);
    Feuille *feuille = McGetFeuille(contexte);
    // The context's own sheet comes first; the window's sheet is the fallback when the context has
    // none.
    if (!feuille && vue)
        feuille = FnGetFeuille(vue);
    if (!vue || !feuille) {
        TxPutErrorMessage("DuDuplicate:no destination window !");
        return kRefus;
    }
    const Point pas = pasDe(feuille);
    FiWriteDisableProc interdit = FnGetWriteDisable(vue);
    Objet refuse = reinterpret_cast<Objet>(
        FeParcoursSelect(feuille, collecte, reinterpret_cast<std::intptr_t>(interdit)));
    if (refuse) {
        // The window's procedure is called only if the refused object's type has importance bit 2.
        // A box without that bit is refused without the call.
        if (interdit && importanceProtegee(refuse))
            interdit(1);
        // Objects collected before the refusal must go, or the next command would copy them too.
        ViderListe(g_duplique);
        return kRefus;
    }
    if (NbElementListe(g_duplique) == 0)
        return kRefus;
    // Clearing the selection has to wait until the collection is over, because DuCollecteArcs
    // reads the selection state of the arcs' ends.
    FnViderSelection(vue);
    SInt16 g1 = 0, g2 = 0;
    // The shift takes the sheet's grid values whether or not the grid is shown, while pas falls
    // back to (1, 1) when it is hidden.
    FeGetGridValues(&g1, &g2, feuille);
    copier(g_duplique, contexte, vue, feuille, Point{g1, g2}, pas);
    ViderListe(g_duplique);
    viderMapIdent();
    FnModifEsthe(vue);
    FnModifSyntax(vue);
    return 0;
}

OSErr DuDuplicateList(Liste *liste, MContext *contexte, Point *decalage)
{
    if (!g_duplique)
        DuInit();
    Fenetre *vue = McGetFenetre(contexte);
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!liste || !decalage || !feuille) {
        TxPutErrorMessage("DuDuplicateList:param NULL");
        return kRefus;
    }
    const Point pas = pasDe(feuille);
    FiWriteDisableProc interdit = FnGetWriteDisable(vue);
    // The whole list is judged before anything is copied. Unlike DuDuplicate, a statement object
    // here refuses the command, since any verdict but Prendre does.
    for (ListeCellule *c = liste->tete.next; c != &liste->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet o = static_cast<Objet>(c->donnee);
        if (!ObIsLive(o) || juger(o, interdit) != Verdict::Prendre)
            return kRefus;
    }
    /* The given list is the duplicate list while it is copied. */
    Liste *propre = g_duplique;
    g_duplique = liste;
    copier(liste, contexte, vue, feuille, *decalage, pas);
    // The module's own list is put back; the caller's list is not emptied here and remains the
    // caller's.
    g_duplique = propre;
    viderMapIdent();
    FnModifEsthe(vue);
    FnModifSyntax(vue);
    return 0;
}

void EqEquilibrer(Fenetre *vue)
{
    Feuille *feuille = FnGetFeuille(vue);
    Objet objet = feuille ? static_cast<Objet>(ListePremier(feuille->selection)) : nullptr;
    if (!objet) {
        TxPutErrorMessage("EqEquilibrer: no object selected");
        return;
    }
    EqEquilibrerObjet(objet, vue);
}

void EqEquilibrerObjet(Objet objet, Fenetre *vue)
{
    // Objects that fail either test are left alone without a message.
    if (!NoFamille(objet) || !ObNode(objet))
        return;
    std::vector<Objet> arcs;
    ObParcoursArc(collecteObjets, objet, reinterpret_cast<std::intptr_t>(&arcs));
    /* An arc from the node to itself meets it twice: it counts once. */
    for (std::size_t i = 0; i < arcs.size(); i++)
        for (std::size_t j = i + 1; j < arcs.size();)
            arcs[j] == arcs[i] ? (void)arcs.erase(arcs.begin() + static_cast<std::ptrdiff_t>(j)) : (void)j++;
    FnPasseObjet(vue, objet, kFeAvant);
    for (Objet arc : arcs)
        FnPasseObjet(vue, arc, kFeAvant);
    Somme somme;
    for (Objet arc : arcs)
        actionSomme(arc, reinterpret_cast<std::intptr_t>(objet), reinterpret_cast<std::intptr_t>(&somme), 0, 0, 0,
                    0, 0, 0);
    // With fewer than two far ends the node stays put. Far ends at (10, 20) and (30, 60) sum to
    // (40, 80), so the node goes to (20, 40); the division drops any fraction.
    if (somme.nombre >= 2) {
        Point ancienne;
        ObGetPos(&ancienne, objet);
        const Point nouvelle = {static_cast<SInt16>(somme.v / somme.nombre),
                                static_cast<SInt16>(somme.h / somme.nombre)};
        NoSetPos(objet, nouvelle);
        // The labels follow by the node's own displacement, which keeps their place relative to
        // it. From (5, 50) to (20, 40) each label moves by (15, -10).
        const SInt16 dv = static_cast<SInt16>(nouvelle.v - ancienne.v);
        const SInt16 dh = static_cast<SInt16>(nouvelle.h - ancienne.h);
        std::vector<Objet> textes;
        ObParcoursText(collecteObjets, objet, reinterpret_cast<std::intptr_t>(&textes));
        for (Objet t : textes) {
            FnPasseObjet(vue, t, 10);
            Point p;
            ObGetPos(&p, t);
            NoSetPos(t, Point{static_cast<SInt16>(p.v + dv), static_cast<SInt16>(p.h + dh)});
            FnPasseObjet(vue, t, 11);
        }
        // Routing comes after the node and its labels have their new positions, since the arcs end
        // at the moved node.
        for (Objet arc : arcs)
            Rt1Routage(arc);
    }
    FnPasseObjet(vue, objet, kFeApres);
}

namespace {

/* The copy of one object has no other entry than its slot: the duplication
 * brings it into every program that duplicates. */
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) { DuCopieFillHooks(h); });

} // namespace

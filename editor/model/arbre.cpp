/* Trees: nodes are Memory Manager handles, children are lists. */
#include "editor/model/arbre.h"

#include "editor/model/console.h"

#include <mac/Memory.h>

namespace {

// Grows, searches and empties trees whose nodes hold one data word and a list of children.
// ParcoursArbre and AbVideArbre recurse through ParcoursListe, with small adapters that turn a
// list cell back into a child node. Two file-wide cursors tell callbacks where a walk stands; they
// are overwritten by nested walks and cleared when the node they refer to is released.
Arbre g_arbreCourant = nullptr;
Liste *g_listeFils = nullptr;

// The callback travels through the list walk as an integer. A non-null result from one child ends
// the walk of its siblings and climbs back to the first caller.
std::intptr_t visiterFils(void *donnee, std::intptr_t f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return reinterpret_cast<std::intptr_t>(
        ParcoursArbre(static_cast<Arbre>(donnee), reinterpret_cast<ArbreProc>(f), a1, a2, a3));
}

std::intptr_t visiterEnfantDirect(void *donnee, std::intptr_t f, std::intptr_t a1, std::intptr_t a2,
                                  std::intptr_t a3, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Arbre fils = static_cast<Arbre>(donnee);
    // Published before the call so that the callback can reach the grandchildren.
    g_listeFils = (*fils)->fils;
    return reinterpret_cast<ArbreFilsProc>(f)((*fils)->donnee, a1, a2, a3);
}

std::intptr_t viderFils(void *donnee, std::intptr_t racine, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    /* Detached first (only marked: its list is being walked), then
     * emptied and released. */
    EnleveElementCourant();
    AbVideArbre(static_cast<Arbre>(donnee), reinterpret_cast<Arbre>(racine));
    return 0;
}

} // namespace

Arbre CreerArbre()
{
    Arbre a = reinterpret_cast<Arbre>(NewHandle(sizeof(ArbreRec)));
    if (!a) {
        TxPutErrorMessage("CreerArbre");
        return nullptr;
    }
    // The list is made before the block is dereferenced, since an allocation may move it.
    // NewHandle does not clear memory, hence both fields are written below.
    Liste *fils = CreerListe();
    if (!fils) {
        DisposeHandle(reinterpret_cast<Handle>(a));
        TxPutErrorMessage("CreerArbre");
        return nullptr;
    }
    (*a)->fils = fils;
    (*a)->donnee = nullptr;
    return a;
}

Liste *AbGetListeFils(Arbre a)
{
    return a ? (*a)->fils : nullptr;
}

void *AbGetDonnee(Arbre a)
{
    return a ? (*a)->donnee : nullptr;
}

void AbSetDonnee(Arbre a, void *donnee)
{
    if (!a)
        return;
    // Data already held is not overwritten even by null; a walk clears it with kArbreEfface.
    if ((*a)->donnee) {
        TxPutErrorMessage("CreerRacine:hDonneeOld!=NULL");
        return;
    }
    (*a)->donnee = donnee;
}

void *ParcoursArbre(Arbre a, ArbreProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3)
{
    if (!a) {
        TxPutErrorMessage("ParcoursArbre:racineArbre==NULL");
        return nullptr;
    }
    if (!(*a)->donnee) {
        TxPutErrorMessage("ParcoursArbre:hDonnee==NULL arbre mal configure'");
        return nullptr;
    }
    if (!f) {
        TxPutErrorMessage("ParcoursArbre:pProc==NULL");
        return nullptr;
    }
    // Set before the callback, which may ask for it.
    g_arbreCourant = a;
    void *out = nullptr;
    /* The callback may allocate: the block is read again after it. */
    SInt32 drapeaux = f((*a)->donnee, &out, a1, a2, a3);
    // The flags are applied in a fixed order. With kArbreCreeFils as well, the new child therefore
    // holds this node as its data.
    if (drapeaux & kArbreNoeudCourant)
        out = a;
    if (drapeaux & kArbreCreeFils) {
        // Added before the children are walked: without kArbreRetourne the same walk goes on into
        // the new child.
        if (Arbre fils = CreerArbre()) {
            AbSetDonnee(fils, out);
            if (drapeaux & kArbreEnFin)
                AjoutFinListe((*a)->fils, fils);
            else
                AjoutListe((*a)->fils, fils);
        }
    }
    if (drapeaux & kArbreEfface)
        (*a)->donnee = nullptr;
    // An out word that is still null ends only this branch, since the parent's list walk takes
    // zero as a sign to go on.
    if (drapeaux & kArbreRetourne)
        return out;
    return reinterpret_cast<void *>(
        ParcoursListe((*a)->fils, visiterFils, reinterpret_cast<std::intptr_t>(f), a1, a2, a3));
}

std::intptr_t ParcoursFils(Arbre a, ArbreFilsProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3)
{
    if (!a) {
        TxPutErrorMessage("ParcoursFils:racineArbre==NULL");
        return 0;
    }
    if (!f) {
        TxPutErrorMessage("ParcoursFils:pProc==NULL");
        return 0;
    }
    return ParcoursListe((*a)->fils, visiterEnfantDirect, reinterpret_cast<std::intptr_t>(f), a1, a2, a3);
}

Arbre AbParcoursGetArbreCourant()
{
    return g_arbreCourant;
}

Liste *AbParcoursGetListeFils()
{
    return g_listeFils;
}

// A root that still holds data stops the whole operation, whereas a descendant in that state is
// reported and released.
void ViderArbre(Arbre racine)
{
    if (!racine) {
        TxPutErrorMessage("AbVideArbre:racineArbre==NULL");
        return;
    }
    if ((*racine)->donnee) {
        TxPutErrorMessage("AbVideArbre:hDonnee!=NULL arbre mal vide'");
        return;
    }
    ParcoursListe((*racine)->fils, viderFils, reinterpret_cast<std::intptr_t>(racine));
}

void AbVideArbre(Arbre noeud, Arbre racine)
{
    if (!noeud) {
        TxPutErrorMessage("AbVideArbre:racineArbre==NULL");
        return;
    }
    /* A node that still holds data is reported, and released all the same:
     * it is already out of its parent's list, and keeping it would only
     * lose it. */
    if ((*noeud)->donnee)
        TxPutErrorMessage("AbVideArbre:hDonnee!=NULL arbre mal vide'");
    Liste *fils = (*noeud)->fils;
    // Children go first, because releasing this node also destroys the list that leads to them.
    ParcoursListe(fils, viderFils, reinterpret_cast<std::intptr_t>(racine));
    if (noeud == racine)
        return;
    // Neither cursor may outlive the node or list it refers to.
    if (g_arbreCourant == noeud)
        g_arbreCourant = nullptr;
    if (g_listeFils == fils)
        g_listeFils = nullptr;
    DetruireListe(fils);
    DisposeHandle(reinterpret_cast<Handle>(noeud));
}

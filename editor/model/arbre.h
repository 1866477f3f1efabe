/* Trees of untyped data words built on lists, grown and searched by one
 * depth-first walk whose callback answers with flags. */
#ifndef LORVO_EDITOR_MODEL_ARBRE_H
#define LORVO_EDITOR_MODEL_ARBRE_H

#include "editor/model/liste.h"

#include <mac/MacTypes.h>

#include <cstdint>

/* A node: a relocatable handle whose block holds its child list (the child
 * nodes' handles, in order) and its data word (null: no data). */
struct ArbreRec {
    Liste *fils;
    void *donnee;
};
typedef ArbreRec **Arbre;

/* Flags of a ParcoursArbre callback's answer. */
enum : SInt32 {
    kArbreRetourne = 1,    /* the walk stops here and returns the out word */
    kArbreCreeFils = 2,    /* a new child holding the out word is added ... */
    kArbreEnFin = 4,       /* ... at the end of the children (else at the front) */
    kArbreNoeudCourant = 8,/* the out word becomes this node */
    kArbreEfface = 16,     /* this node's data is cleared */
};

/* ParcoursArbre's callback: the node's data, the walk's out word (null at
 * the start, the callback may write it) and the walk's three arguments. */
typedef SInt32 (*ArbreProc)(void *donnee, void **out, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3);
/* ParcoursFils's callback: a child's data and the three arguments; non-zero
 * stops the walk and becomes its result. */
typedef std::intptr_t (*ArbreFilsProc)(void *donnee, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3);

Arbre CreerArbre();
Liste *AbGetListeFils(Arbre a);
void *AbGetDonnee(Arbre a);
/* Refuses to replace data already held. */
void AbSetDonnee(Arbre a, void *donnee);
void *ParcoursArbre(Arbre a, ArbreProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3);
std::intptr_t ParcoursFils(Arbre a, ArbreFilsProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3);
/* Valid inside the callbacks: the node being visited by ParcoursArbre, and
 * the child list of the child being visited by ParcoursFils. */
Arbre AbParcoursGetArbreCourant();
Liste *AbParcoursGetListeFils();
/* Removes and releases every descendant of the root; the root stays. Every
 * node is expected to hold no data any more. */
void ViderArbre(Arbre racine);
void AbVideArbre(Arbre noeud, Arbre racine);

#endif

/* Deletion with propagation: deleting an object deletes what cannot exist
 * without it (its labels, the arcs connected to it and their bend points),
 * in an order where bend points come first and every object comes after
 * what depends on it. */
#ifndef LORVO_EDITOR_MODEL_SUPPRESSION_H
#define LORVO_EDITOR_MODEL_SUPPRESSION_H

#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

typedef Handle Objet;
struct Fenetre;

/* String list of the deletion's warnings, and its items. */
enum : SInt16 {
    kSuStrListe = 2,
    kSuStrAttribut = 18,        /* "One attribute cannot be deleted." */
    kSuStrObjet = 19,           /* "One object cannot be deleted." */
};

void SuInit();
/* Adds the object and everything that depends on it to the list; 0. */
std::intptr_t SuPropage(Objet objet, Liste *liste);
/* Deletes the selection of the view's sheet. */
void SuKey(Fenetre *vue);
/* Deletes the object and what depends on it, and clears the variable; from
 * inside a deletion only adds to it. */
void SuSupprime(Objet *objet, Fenetre *vue);
/* Removes one object from its sheet and destroys it; 0. */
std::intptr_t SuEnleve(Objet objet, Fenetre *vue);
/* Takes every bend point off one arc of the context's sheet, or off all
 * of its arcs, and queues the arcs for routing; only page 1 of a single
 * page is handled. 1 when done, 0 when refused. */
SInt16 CcSI(MContext *contexte, UInt8 toutesPages, SInt16 page, UInt8 tousArcs, UInt32 ident);
/* The deletion list, empty between deletions. */
Liste *SuGetListe();


#endif

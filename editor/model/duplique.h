/* Duplicate and balance: the Edit menu's "Duplicate" copies the selected
 * objects of a view with the arcs that join them, one grid step down and to
 * the right, under fresh identifiers (the same engine copies a list for the
 * paste); "Balance" moves a node to the mean position of the objects its
 * arcs lead to. */
#ifndef LORVO_EDITOR_MODEL_DUPLIQUE_H
#define LORVO_EDITOR_MODEL_DUPLIQUE_H

#include "editor/model/fenetre.h"
#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

#include <cstdint>

typedef Handle Objet;
struct Fenetre;

/* One pair of the identifier map, in a small handle. */
struct DuPaireIdent {
    UInt32 ancien;
    UInt32 nouveau;
};

void DuInit();
/* Copies the selection of the context's sheet; 0, or -50 when refused or
 * when there is nothing to copy. */
OSErr DuDuplicate(MContext *contexte);
/* Copies the listed objects shifted by the amount; 0, or -50 when one of
 * them is refused (nothing is copied then). */
OSErr DuDuplicateList(Liste *liste, MContext *contexte, Point *decalage);
/* The map of (old, new) identifiers of the command in progress, whose
 * entries are handles holding a DuPaireIdent. */
Liste *DuGetMapIdent();

/* The collection callback over the selection: 0 to go on (the statement
 * object is skipped), the object itself when it is refused. */
std::intptr_t DuCollecteArcs(Objet objet, FiWriteDisableProc ecritureInterdite);
/* Appends an arc to the duplicate list unless it is there. */
std::intptr_t DuActionAjoutArc(Objet arc);
/* Copies a label onto its new owner, at its position plus the shift. */
std::intptr_t DuActionCopieTexte(Objet label, MContext *contexte, Fenetre *vue, Objet proprietaire, Point *decalage);

/* Balances the first selected object of the view's sheet. */
void EqEquilibrer(Fenetre *vue);
void EqEquilibrerObjet(Objet objet, Fenetre *vue);

/* The copy's slot of the model's hooks (editor/model/hooks.h), filled with
 * the copy of one object. */
struct ModelHooks;
void DuCopieFillHooks(ModelHooks &h);
/* Copies one object of the duplicate list shifted by the amount: a node
 * with its labels, or an arc between the copies of its ends (or the ends
 * themselves when they were not copied) with its bend points and labels,
 * queued for routing. The tolerances (vertical, horizontal) tell when a
 * bend point is in line with an end. */
void DuDupliqueObjet(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                     Point *tolerances);
/* Adds to the new arc a bend point of the old one at its place, moved
 * across by the amount when it is in line with an end that was copied;
 * its rounding is kept. */
void DuDupliquePI(Objet pi, Objet ancienArc, Objet nouvelArc, Feuille *feuille, Point *decalage,
                  Point *tolerances, Boolean departCopie, Boolean arriveeCopie);

#endif

/* Alignment constraints: groups of objects tied on one horizontal line
 * (kind 1) or one vertical line (kind 2). A group is one list shared by all
 * its members, held in each member's constraint list of that kind; it always
 * has at least two members. Before the move tool drags the selection, the
 * unselected members that must follow it are collected and marked. */
#ifndef LORVO_EDITOR_MODEL_CONTRAINTE_H
#define LORVO_EDITOR_MODEL_CONTRAINTE_H

#include "editor/model/liste.h"

#include <mac/MacTypes.h>

typedef Handle Objet;

enum : SInt16 {
    kCtHorizontale = 1,     /* one horizontal line: vertical moves propagate */
    kCtVerticale = 2,       /* one vertical line: horizontal moves propagate */
};

void CtInit();
/* Tie the selection of the current sheet into one group of kind 1 / 2. */
void CtHorizontale();
void CtVertitale();
/* Tie two objects into one group of the kind. */
SInt16 CtContraint2Objets(Objet objet1, Objet objet2, SInt16 genre);
/* Take the selected objects of the current sheet out of their groups. */
void CtCouperHorizontale();
void CtCouperVerticale();
/* Take the object out of both its groups. */
void CtEnleveContraintes(Objet objet);
/* The unselected objects that must move with the selection of the current
 * sheet: along kind 1 only, kind 2 only, and both; axis 0 is a free move,
 * 1 a move constrained to follow the kind-2 groups only, 2 the kind-1 ones. */
void CtToutesContrainteSel(Liste *liste1, Liste *liste2, Liste *listeDeux, SInt16 axe);
/* Clears the marks of the listed objects and empties the list. */
void CtViderListe(Liste *liste);

#endif

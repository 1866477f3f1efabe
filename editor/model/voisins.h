/* What the sheets and the deletion ask of the modules that follow an
 * object elsewhere: alignment constraints, named views, balancing, the
 * document's results and the platform session. Each takes the object out
 * of its own records before the object leaves its sheet. */
#ifndef LORVO_EDITOR_MODEL_VOISINS_H
#define LORVO_EDITOR_MODEL_VOISINS_H

#include <mac/MacTypes.h>

typedef Handle Objet;
struct Fichier;
struct Liste;

void CtEnleveContraintes(Objet objet);
void VuEnleveVue(Liste *vues, Objet objet);
/* The named views of a sheet come into, or leave, the menus. */
void VuActive(Liste *vues);
void VuDesactive(Liste *vues);
/* A named view made of the current sheet's selection, under a name asked
 * of the user. */
void VuCreate(Liste *vues);
/* Selects every object of the named view that is not selected. */
void VuItem(Liste *vues, ConstStr255Param nom);
/* The shown and modified flags of the named view; 0 when there is none. */
SInt16 VuIsEnable(Liste *vues, ConstStr255Param nom);
SInt16 VuIsModified(Liste *vues, ConstStr255Param nom);
/* The sheet goes: its named views leave the menus and are freed. */
void VuDisposeVues(Liste *vues);
void DiEnleveEquilibre(Objet objet);
void ReEnleveResultat(Fichier *fichier, Objet objet);
struct MContext;
/* The object hook of the platform's result session: 1 for an object
 * created by a command or a copy. */
void DiPasse(MContext *contexte, Objet objet, SInt16 mode);
/* Reports the deletion of an object to the platform in an interactive
 * result session. */
void ItDelete(Objet objet);
/* Non-zero while an interactive result session is on. */
SInt16 ReSessionInteractive();

#endif

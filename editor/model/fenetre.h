/* Views of sheets: what the command language asks of them. */
#ifndef LORVO_EDITOR_MODEL_FENETRE_H
#define LORVO_EDITOR_MODEL_FENETRE_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

/* The view that received command lines apply to, or null. */
Fenetre *FnGetFenetreDestination();
/* Hands a line as plain text to the context's view. */
void FnPasseText(MContext *contexte, const char *texte, SInt32 longueur);
/* The view's sheet. */
Feuille *FnGetFeuille(Fenetre *fenetre);

#endif

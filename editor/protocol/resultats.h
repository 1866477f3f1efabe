/* What the model's command lines ask of the results protocol and of the
 * interactive emission of object changes. */
#ifndef LORVO_EDITOR_PROTOCOL_RESULTATS_H
#define LORVO_EDITOR_PROTOCOL_RESULTATS_H

#include "editor/model/voisins.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

typedef Handle Objet;

/* DiPasse, which sees every object added (1) or deleted (3) while lines
 * are received: editor/model/voisins.h. */
struct ObLu;
/* The addition (1) of an object just made by the caller, live, of the
 * type and class in lu: it is not read again. */
void DiPasseNouveau(MContext *contexte, Objet objet, const ObLu &lu);
/* Stores the line in the result set being recorded; true when it took it. */
Boolean ReSaveVEKO(MContext *contexte, const char *texte, SInt32 longueur);
/* Set while a result set is being undone. */
extern UInt8 g_ReverseApply;
/* True while an interactive creation is being sent. */
Boolean ItInteractiveMode();

#endif

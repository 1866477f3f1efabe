/* Interactive emission of the user's changes to the platform. ItDelete is
 * declared with the model's neighbours, which call it; ItInteractiveMode
 * with what the writers ask of the results protocol. */
#ifndef LORVO_EDITOR_PROTOCOL_INTERACTIF_H
#define LORVO_EDITOR_PROTOCOL_INTERACTIF_H

#include <mac/MacTypes.h>

typedef Handle Objet;

/* Sends the creation lines of an object the user has just made; nothing for
 * a change that came from the platform. */
void ItCreate(Objet objet);
struct ObLu;
/* The same for an object just made by the caller, live, of the type and
 * class in lu: it is not read again. */
void ItCreateNouveau(Objet objet, const ObLu &lu);

#endif

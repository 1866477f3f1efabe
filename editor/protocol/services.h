/* The service list as the reception chain hands its lines over: each
 * handler answers 1 when it took the line, else 0. */
#ifndef LORVO_EDITOR_PROTOCOL_SERVICES_H
#define LORVO_EDITOR_PROTOCOL_SERVICES_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

/* "TL" begins the list, "FL" ends it. */
SInt16 CcTL(MContext *contexte);
SInt16 CcFL(MContext *contexte);
/* "VI": a service's name, its optional comment and two numbers. */
SInt16 CcVI(MContext *contexte, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire,
            SInt16 valeur1, SInt16 valeur2);

/* Start-up of the platform-driven dialogs' modules. */
void MDInit();

#endif

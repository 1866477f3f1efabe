/* The platform connection as the command lines and the reception chain
 * use it: its send state, its banner and the handlers of its keywords
 * (each answers 1 when it took the line, else 0). */
#ifndef LORVO_EDITOR_PROTOCOL_CONNEXION_H
#define LORVO_EDITOR_PROTOCOL_CONNEXION_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

/* Ends an open connection: orderly close and release of a TCP stream, then
 * the connection is marked terminated, of no kind and not open. */
void RmClose();
/* True while a send is in progress on the link. */
Boolean RmPlein();
/* Prints the program's banner. */
void UtInit();
/* Writes the version line through the writer. */
void UtTransVersion(MContext *contexte, McWriterProc ecrivain);
/* At quit: queues "FC()" when connected. */
void UtFin();

/* "OC": the platform opened the session. */
SInt16 CcOC(MContext *contexte, SInt32 valeur1, SInt32 valeur2);
/* "SC": the login line. */
SInt16 CcSC(MContext *contexte, const char *texte, SInt32 longueur);
/* "VE": the platform's version. */
SInt16 CcVE(MContext *contexte, const char *texte, SInt32 longueur);

/* Start-up of the connection's state (not connected), and of the Platform
 * menu, built by mode (2: with the TCP hosts' menu). */
void RmInit();
void MAInitUI(SInt16 mode);
/* Detailed results, read by MAInitUI from the preferences. */
extern Boolean resultatsDetailles;
/* Start-up of the Platform menu's state: there is none to set. */
void MAInit();

#endif

/* The platform connection as the command lines and the reception chain
 * use it: its send state, its banner and the handlers of its keywords
 * (each answers 1 when it took the line, else 0). */
#ifndef LORVO_EDITOR_PROTOCOL_CONNEXION_H
#define LORVO_EDITOR_PROTOCOL_CONNEXION_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct EventRecord;

/* RmClose and RmPlein: editor/model/hooks.h. */
/* True once the connection has ended (or was never opened). */
Boolean RmIsTerminated();
/* Ends an open connection at once, without the orderly close. */
void RmAbort();
/* Connects to the IPv4 address (most significant byte first); with the
 * option flag the platform kind flips first. True when connected. */
Boolean RmOpen(UInt32 adresse, Boolean option);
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
struct MenuInfo;
/* Fills the hosts' menu from 'TCP ' 0 and keeps their addresses (at most
 * 10); choosing item n connects to the address of host n, the option key
 * flipping the platform kind. */
void MAAddTcpHosts(MenuInfo **menu);
void MADoMenuTcp(SInt16 item, EventRecord *event);
/* The address of host item n, 0 when there is none. */
UInt32 MAGetTcpHost(SInt16 item);
/* Start-up of the Platform menu's state: there is none to set. */
void MAInit();

struct GrafPort;
/* The navigation arrows of a result window's bottom line, drawn in the
 * port's foreground colour: each solid where there is somewhere to go
 * (a previous set, a next one, sub-sets, a parent), else hollow. */
void RmDrawStatus(GrafPort *fenetre, Boolean precedent, Boolean suivant, Boolean descendre, Boolean monter);

#endif

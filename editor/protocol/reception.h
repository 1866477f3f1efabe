/* The reception chain: the one entry of every received command line,
 * whatever its source (the platform, a model or formalism file, a paste,
 * results, the debug command window), and the links it passes the line
 * down, each taking its own keywords and handing the rest on.
 *
 * Results: 0 handled; -50 a syntax error or an unknown or failed command;
 * -108 memory full; -4 stop reading the current file; other non-zero codes
 * come from handlers. */
#ifndef LORVO_EDITOR_PROTOCOL_RECEPTION_H
#define LORVO_EDITOR_PROTOCOL_RECEPTION_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

/* Interprets one line (text and length, not terminated). Without a context
 * it builds one from the destination view. The current line of the
 * readers is the caller's again when it returns, so that a handler may
 * interpret lines of its own. */
OSErr DaReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);

/* A reader of many lines (a model file's) announces each line this many
 * lines before it hands it to DaReceptionMessage: the lines handed are
 * exactly those they would be without it. */
enum : int { kDaLignesAnnoncees = 3 };
/* A line that will be handed a few lines from now: only a hint for the
 * caches (the objects an arc's line names are asked for ahead); it reads
 * nothing of the line to keep, changes nothing and prints nothing, whatever
 * the line holds. */
void DaAnnonceLigne(MContext *contexte, const char *texte, SInt32 longueur);

/* Clears text-only mode, prints the banner, starts the comment attributes. */
void DaInit();
/* End of reading a file: clears text-only mode. */
void DaFinLecture();
/* While the file value is non-zero, every line is refused. */
void DaSetExternalFile(SInt32 tag, SInt32 fichier, SInt32 valeur);
/* Prints whether text-only mode is on. */
void DaTrace();
SInt16 DaProcRecepTransSimul(SInt16 x);

/* The links, in the order of the chain. Each takes the line back from the
 * current line of the readers. */
OSErr PrReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);
/* The first link's part of DaAnnonceLigne. */
void PrAnnonceLigne(MContext *contexte, const char *texte, SInt32 longueur);
OSErr EsReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);
OSErr DaReceptMessage(MContext *contexte, const char *texte, SInt32 longueur);
OSErr CrReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);
OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);
/* WiReceptionMessage: editor/model/hooks.h. */
OSErr PfReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);

/* The service-choice answer, queued in this order: "DI()", then
 * "CI(" counted name "," number ")" per service, then "FI()". */
void CoDI();
void CoCI(ConstStr255Param nom, SInt16 numero);
void CoFI();

#endif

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
#include "editor/protocol/definition.h"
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

/* The handlers of the command language's keywords, the chain's first link,
 * its text-only reader and the links' initialisations, as the chain
 * reaches them: the handlers keep their names and stay callable as they
 * are, and the chain calls each through its slot, which holds the handler
 * from the start. A test's spy takes a slot's place and passes each call
 * on to what the slot held. */
struct CommandHandlers {
    OSErr (*PrReceptionMessage)(MContext *contexte, const char *texte, SInt32 longueur);
    void (*FnPasseText)(MContext *contexte, const char *texte, SInt32 longueur);
    void (*UtInit)();
    void (*GaInit)();
    SInt16 (*CcAS)(MContext *contexte, const char *texte1, SInt32 longueur1, const char *texte2, SInt32 longueur2);
    SInt16 (*CcFS)(MContext *contexte);
    SInt16 (*CcKO)(MContext *contexte, SInt32 valeur1, const char *texte, SInt32 longueur, SInt32 valeur2);
    SInt16 (*CcOS)(MContext *contexte, const char *texte, SInt32 longueur);
    SInt16 (*CcRS)(MContext *contexte, const char *texte, SInt32 longueur);
    SInt16 (*CcSS)(MContext *contexte);
    SInt16 (*CcOC)(MContext *contexte, SInt32 valeur1, SInt32 valeur2);
    SInt16 (*CcSC)(MContext *contexte, const char *texte, SInt32 longueur);
    SInt16 (*CcVE)(MContext *contexte, const char *texte, SInt32 longueur);
    SInt16 (*CcAT)(MContext *contexte, const char **curseur);
    SInt16 (*CcET)(MContext *contexte, const char **curseur);
    SInt16 (*CcOB)(MContext *contexte, const char **curseur);
    SInt16 (*CcSO)(MContext *contexte, CaChaine nom, CaChaine definition);
    SInt16 (*CcAU)(MContext *contexte, SInt32 connecteur, SInt32 depart, SInt32 arrivee);
    SInt16 (*CcAU2)(MContext *contexte, CaChaine connecteur, CaChaine depart, CaChaine attDepart, SInt32 modeDepart,
                    CaChaine arrivee, CaChaine attArrivee, SInt32 modeArrivee);
    SInt16 (*CcEY)(MContext *contexte, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8]);
    SInt16 (*CcFA)(MContext *contexte);
    SInt16 (*CcTL)(MContext *contexte);
    SInt16 (*CcFL)(MContext *contexte);
    SInt16 (*CcVI)(MContext *contexte, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire,
                   SInt16 valeur1, SInt16 valeur2);
    SInt16 (*CcDO)(Formalism *formalism, const char *nomInterne, UInt16 lgInterne, const char *nomExterne,
                   UInt16 lgExterne, UInt32 drapeaux);
    SInt16 (*CcVM)(Formalism *formalism, UInt16 majeur, UInt16 mineur, UInt16 correctif);
    /* The date line of a graph window's lines. */
    Boolean (*CcDA)(UInt32 date);
};
extern constinit CommandHandlers gCommandHandlers;

/* The service-choice answer, queued in this order: "DI()", then
 * "CI(" counted name "," number ")" per service, then "FI()". */
void CoDI();
void CoCI(ConstStr255Param nom, SInt16 numero);
void CoFI();

#endif

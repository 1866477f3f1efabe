/* Projects and platform sessions: a model document and the documents the
 * platform derived from it, each with a model entry that carries its
 * session state and its question trees. One model at a time is connected,
 * one is active (the front document's).
 *
 * The handlers of the platform's session lines answer 1 when they handled
 * the line, else 0. A counted string is its text (not terminated) and its
 * length. */
#ifndef LORVO_EDITOR_MODEL_PROJET_H
#define LORVO_EDITOR_MODEL_PROJET_H

#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Menus.h>

#include <cstdint>

struct Fichier;

/* The session states of a model entry. */
enum : UInt32 {
    kPjNonConnecte = 1,
    kPjOuvertureDemandee = 2,
    kPjOuvert = 3,
    kPjSuspensionDemandee = 4,
    kPjSuspendu = 5,
    kPjFermetureDemandee = 6,
    kPjFermeEnFermeture = 7,
};

struct Projet;
struct Modele;

void PjInit();
OSErr PjNewProject(Projet **projet, Fichier *fichier);
OSErr PjAddInProject(Projet *projet, Fichier *fichier);
/* The procedure that tells the user why the model may not change, held as
 * a pointer-sized value: zero while it may. */
std::uintptr_t PjGetWriteDisable(Projet *projet);
void PjSetWriteDisable(Projet *projet, std::uintptr_t valeur);

/* The entry's session state, 0 when the document has no entry. */
UInt32 PjGetEtat(Projet *projet, Fichier *fichier);
/* The entry's question list, null when the document has no entry. */
Liste *PjGetQuestions(Projet *projet, Fichier *fichier);
/* The connected and the active models' documents, null when none. */
Fichier *PjGetConnectedFichier();
Fichier *PjGetActiveFichier();

Boolean PjSessionOpened(Projet *projet, Fichier *fichier);
Boolean PjSessionOpenedOrSuspended(Projet *projet, Fichier *fichier);
Handle PjIsQuestionBeingProcessed(Projet *projet, Fichier *fichier);
void PjCleanQuestion(Projet *projet, Fichier *fichier);
void PjModifSyntax(Projet *projet, Fichier *fichier);
void PjDesactiveQuestions(Projet *projet, Fichier *fichier);
void PjActiveQuestions(Projet *projet, Fichier *fichier);
void PjForceClose(MContext *contexte, Projet *projet, Fichier *fichier);
Fichier *PjFindFromConfArbreQues(Projet *projet, Fichier *fichier, Handle arbre);
Liste *PjGetCurrentTeteQuestion();
void PjActiveProject(Projet *projet, Fichier *fichier);
void PjCloseModel(Projet *projet, Fichier *fichier);
void PjDisconnect(Projet *projet, Fichier *fichier);
SInt16 PjSaveAsAllowed(Projet *projet, Fichier *fichier);
void PjSendQQ(Projet *projet, Fichier *fichier);
void PjChangeDate(Projet *projet, Fichier *fichier, UInt32 date);

/* The Platform menu's session items: 5 connect (or resume), 6 disconnect. */
void PjCalculMenuPlatform(MenuHandle menu);
SInt16 PjDoMenuPlatform(SInt16 item);

SInt16 CcAS(MContext *contexte, const char *texte1, SInt32 longueur1, const char *texte2, SInt32 longueur2);
SInt16 CcFS(MContext *contexte);
SInt16 CcKO(MContext *contexte, SInt32 valeur1, const char *texte, SInt32 longueur, SInt32 valeur2);
SInt16 CcOS(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcRS(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcSS(MContext *contexte);
/* The platform confirmed the login: the connection is open. */
void PjOC();
/* The connection closed. */
Boolean PjConnectionOpen();

#endif

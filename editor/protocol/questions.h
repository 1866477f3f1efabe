/* The question trees (service requests) of a model and its results, as the
 * documents and the projects drive them. */
#ifndef LORVO_EDITOR_PROTOCOL_QUESTIONS_H
#define LORVO_EDITOR_PROTOCOL_QUESTIONS_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Fenetre;
struct Liste;

/* The question in progress among the trees of the list, null when none. */
Handle QuGetQuestionEnCours(Liste *questions);
/* QuFree and QuResetQuestions: editor/model/hooks.h. */
/* The trees leave / come back to the menus. */
void QuDesactive(Liste *questions);
void QuActive(Liste *questions);
/* Fails the question in progress. */
void QuErrorQuestionEnCours(MContext *contexte, Liste *questions);
/* The session ended: the question windows and menus close. */
void QuDisconnect(Liste *questions);
/* The model made the root view of a new document: a question that waits
 * for the document of its results' domain takes that view as its result
 * window. */
void QuSetFenetreDomaine(Fenetre *vue);
/* Forgets a view that goes away wherever a question keeps it. */
void QuOublieFenetre(Fenetre *vue);
/* A question is in progress while the session of the named model closes:
 * true when the user stops the process, false when it carries on. */
Boolean MuDemandePoursuite(ConstStr255Param nom);

/* ReDisposeResultFromFichier and DiUrgentQuit: editor/model/hooks.h. */

/* The handlers of the question and result commands that the dialogs' link
 * reads (1 taken, 0 failed); strings come as text and length, an absent
 * one as null and 0. */
SInt16 CcAQ(MContext *contexte, const char *service, SInt32 lgService, const char *question, SInt32 lgQuestion,
            SInt32 n1, SInt32 n2, SInt32 n3, SInt32 n4, SInt32 n5, const char *texte, SInt32 lgTexte, SInt32 n6);
SInt16 CcCQ(MContext *contexte, const char *nom, SInt32 lgNom, SInt32 n1, SInt32 n2);
SInt16 CcCR(MContext *contexte, SInt32 genre);
SInt16 CcDB(MContext *contexte);
SInt16 CcDE(MContext *contexte, const char *nom, SInt32 lgNom, SInt32 n);
SInt16 CcDQ(MContext *contexte);
SInt16 CcDR(MContext *contexte);
SInt16 CcEQ(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcFB(MContext *contexte);
SInt16 CcFE(MContext *contexte);
SInt16 CcFQ(MContext *contexte);
SInt16 CcFR(MContext *contexte, SInt32 type);
SInt16 CcHQ(MContext *contexte, const char *s1, SInt32 l1, const char *s2, SInt32 l2);
SInt16 CcMT(MContext *contexte, SInt32 n, const char *texte, SInt32 longueur, SInt32 n2, SInt32 n3);
SInt16 CcME(MContext *contexte, SInt32 n, SInt32 n2, SInt32 n3, SInt32 n4);
SInt16 CcRM(MContext *contexte, SInt32 n);
SInt16 CcRO(MContext *contexte, SInt32 n, SInt32 n2, SInt32 n3);
SInt16 CcRQ(MContext *contexte, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32 n);
SInt16 CcRT(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcSQ(MContext *contexte, const char *texte, SInt32 longueur);
/* TQ: the state of a question of a service, with an optional message. */
SInt16 CcTQ(MContext *contexte, const char *service, SInt32 lgService, const char *question, SInt32 lgQuestion,
            SInt32 etat, const char *message, SInt32 lgMessage);
SInt16 CcTR(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcVQ(MContext *contexte, const char *texte, SInt32 longueur);
/* QQ: the platform's qualifier state of the model. */
SInt16 CcQQ(MContext *contexte, SInt32 q);

#endif

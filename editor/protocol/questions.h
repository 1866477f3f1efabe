/* The question trees (service requests) of a model and its results, as the
 * documents and the projects drive them. */
#ifndef LORVO_EDITOR_PROTOCOL_QUESTIONS_H
#define LORVO_EDITOR_PROTOCOL_QUESTIONS_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Liste;

/* The question in progress among the trees of the list, null when none. */
Handle QuGetQuestionEnCours(Liste *questions);
/* Frees every tree of the list. */
void QuFree(Liste *questions);
/* The model's syntax changed: every question is to be asked again. */
void QuResetQuestions(Liste *questions);
/* The trees leave / come back to the menus. */
void QuDesactive(Liste *questions);
void QuActive(Liste *questions);
/* Fails the question in progress. */
void QuErrorQuestionEnCours(MContext *contexte, Liste *questions);
/* The session ended: the question windows and menus close. */
void QuDisconnect(Liste *questions);
/* A question is in progress while the session of the named model closes:
 * true when the user stops the process, false when it carries on. */
Boolean MuDemandePoursuite(ConstStr255Param nom);

/* Discards the document's results (all of them when tous is 0, else those
 * that the syntax change made stale). */
void ReDisposeResultFromFichier(MContext *contexte, Fichier *fichier, SInt16 tous);
/* The platform dialogs in progress end at once (the program quits). */
void DiUrgentQuit();

#endif

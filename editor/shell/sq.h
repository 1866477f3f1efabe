/* Services of the editor's shell that the model and the command language
 * call: alerts, the memory check made before a record is created, and the
 * background tasks. */
#ifndef LORVO_EDITOR_SHELL_SQ_H
#define LORVO_EDITOR_SHELL_SQ_H

#include <mac/MacTypes.h>

/* Shows the text in the shell's stop alert and waits for the user. */
void SqAlert(const char *texte);
/* Non-zero when there is memory enough to create a record; callers create
 * nothing otherwise. */
SInt16 SqIsMemoryAvailable();

/* A background task run on every pass of the main loop: 1 when it did
 * work, 0 when idle. */
typedef SInt16 (*SqTacheProc)();
/* Registers a background task with its start priority and its name. */
void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom);

#endif

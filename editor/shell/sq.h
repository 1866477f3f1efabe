/* Services of the editor's shell that the model and the command language
 * call: alerts, the memory check made before a record is created, and the
 * background tasks. */
#ifndef LORVO_EDITOR_SHELL_SQ_H
#define LORVO_EDITOR_SHELL_SQ_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct EventRecord;

/* One non-blocking event poll for long waits; true when the user asked to
 * abort (command-period). */
Boolean SqMiniLoop();
/* True when the program runs in the emulated Macintosh environment probed
 * at start-up. */
Boolean SqEnvMAE_1_0_Present();
/* One WaitNextEvent pass; the event is copied to evenement when given; true
 * when it is not a null event. */
Boolean WNE(SInt16 masque, EventRecord *evenement, UInt32 sommeil);

/* Sounds the beep for the duration. */
void SqSysBeep(SInt16 duree);
/* Shows the text in the shell's alert and waits for the user. */
void SqAlert(ConstStr255Param texte);
/* Non-zero when there is memory enough to create a record; callers create
 * nothing otherwise. */
SInt16 SqIsMemoryAvailable();

/* A background task run on every pass of the main loop: 1 when it did
 * work, 0 when idle (only the low byte counts). */
typedef SInt16 (*SqTacheProc)();
/* Registers a background task with its start priority and its name. */
void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom);
/* Non-zero while the emergency memory reserve is intact; creators of graph
 * objects build nothing otherwise. */
SInt16 SqIsEmergencyMemory();

/* SqEnvAppearanceVersion: editor/model/hooks.h. */
/* The largest window rectangle, the screen area windows may grow to. */
void SqEnvGetGrowRect(Rect *rect);
/* SqRecalculMenu: editor/model/hooks.h. */
/* Starts the quit sequence. */
void MnQuitter();
/* The folder that holds the formalism files. */
void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID);
/* A new print record with the default settings: 0, or an error. */
OSErr PriCreer(Handle *hPrint);
/* Set by the shell at start-up: the program's name, its version text and
 * the user's name. */
extern Str255 g_lorvo;
extern Str255 g_versionLorvo;
extern Str255 g_nomUtilisateur;

#endif

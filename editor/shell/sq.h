/* Services of the editor's shell that the model and the command language
 * call: alerts, the memory check made before a record is created, and the
 * background tasks. */
#ifndef LORVO_EDITOR_SHELL_SQ_H
#define LORVO_EDITOR_SHELL_SQ_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct EventRecord;

/* SqMiniLoop, WNE and SqAddBackground2: editor/model/hooks.h. */
/* True when the program runs in the emulated Macintosh environment probed
 * at start-up. */
Boolean SqEnvMAE_1_0_Present();

/* Sounds the beep for the duration. */
void SqSysBeep(SInt16 duree);
/* Shows the text in the shell's alert and waits for the user. */
void SqAlert(ConstStr255Param texte);
/* Non-zero when there is memory enough to create a record; callers create
 * nothing otherwise. */
SInt16 SqIsMemoryAvailable();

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

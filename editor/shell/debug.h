/* The Debug menu's switches that other modules read. */
#ifndef LORVO_EDITOR_SHELL_DEBUG_H
#define LORVO_EDITOR_SHELL_DEBUG_H

#include "editor/protocol/mcontext.h"

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>

/* Non-zero: every incoming (outgoing) command line is echoed on the console. */
extern UInt8 gTraceVEKO_IN;
extern UInt8 gTraceVEKO_OUT;
/* Non-zero: the formalism definition lines print their traces. */
extern UInt8 gDebugFormalism;
/* Non-zero: drawing may go through an offscreen buffer. */
extern UInt8 g_OffScreenAvailable;
/* Non-zero: the quit sequence waits 10 seconds before the loop ends. */
extern UInt8 g_attenteAvantDeQuitter;
extern UInt32 g_temp_NbCalculTaille;

/* Hands every line of the console's selection, or its current line, to the
 * procedure with a fresh message context. */
typedef void (*MnLigneProc)(MContext *contexte, const char *texte, SInt32 longueur);
void EmissionCommande(MnLigneProc traitement);
/* The Debug menu's procedures, and the console's key procedure. */
void MnAdjustDebug(MenuHandle menu, EventRecord *event);
void MnDoDebug(SInt16 item, EventRecord *event);
void MnConsoleKey(SInt16 caractere, SInt16 codeTouche, EventRecord *evenement);

#endif

/* The dialogs the platform describes itself: declared by CE, filled by DS,
 * shown by AD, hidden by HD, written into by RI, their windows removed by
 * DG. The user's answer goes back between "DP()" and "FP()". */
#ifndef LORVO_EDITOR_PROTOCOL_DIALOGUES_H
#define LORVO_EDITOR_PROTOCOL_DIALOGUES_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/Lists.h>
#include <mac/MacTypes.h>
#include <mac/Windows.h>

/* The handlers of the lines: 1 when they took the line, else 0. Strings
 * come as text and length. */
SInt16 CcCE(SInt32 numero, SInt32 genre, SInt32 troisieme, const char *titre, SInt32 lgTitre, const char *texte,
            SInt32 lgTexte, const char *invite, SInt32 lgInvite, SInt32 champs, SInt32 fenetre,
            const char *defaut, SInt32 lgDefaut);
SInt16 CcDS(SInt32 numero, const char *texte, SInt32 longueur);
SInt16 CcAD(SInt32 numero);
SInt16 CcHD(SInt32 numero);
SInt16 CcDG(SInt32 numero);
SInt16 CcRI(SInt32 numero, SInt32 style, const char *texte, SInt32 longueur);

/* Start-up of the module: an empty dialog list. */
void DiDialoguesInit();
/* Every dialog is closed and its description freed, with a line on the
 * console for each. */
void DiDeleteDialogs();
/* Hides a shown dialog and ends its dialog mode. */
struct DiDialogue;
void DiCloseDialog(DiDialogue *dialogue);
/* DiDoMenuEdit: editor/model/hooks.h. */
/* The window of a declared dialog, null when it has none (or the number is
 * not declared). */
WindowPtr DiGetWindow(SInt32 numero);
/* The List Manager list of a declared dialog's window, null when none. */
ListHandle DiGetListe(SInt32 numero);

#endif

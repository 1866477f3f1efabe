/* The clipboard and paste module of the editor, as the model calls it. */
#ifndef LORVO_EDITOR_SHELL_CLIPBOARD_H
#define LORVO_EDITOR_SHELL_CLIPBOARD_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct AttributT;
struct WaitStyle;

/* Keeps a pending style of a paste in the paste's list for that attribute
 * type; the paste frees them when it ends. */
void DrAddTranscodeStyle(AttributT *attribut, WaitStyle *attente);

/* Forgets where the user asked to paste and the step of the pastes. */
void DrResetPos();
/* The point where the user asked to paste (sheet coordinates): the next
 * paste is centred on it. */
void DrClicPos(Point p);
/* Adds a movement to the step and the offset of the pastes. */
void DrClicMove(SInt16 dh, SInt16 dv);
/* The module's state, from the drawing's start-up. */
void DrInitPressePapiers();

struct Feuille;
/* While pasting, a fresh identifier of the sheet for a pasted one (the same
 * each time); otherwise the identifier itself. */
UInt32 DrGetIdent(UInt32 ident, Feuille *feuille);
/* Records that a pasted identifier stands for that sheet identifier. */
void DrSetIdent(UInt32 colle, UInt32 ident);
/* While pasting, shifts a received point by the paste offset. */
void DrGetNewPos(SInt32 *h, SInt32 *v);
/* DrMallocTranscodeText: editor/model/hooks.h. */
/* "RC": the rectangle of the pasted objects, from which the paste offset comes. */
SInt16 CcRC(SInt16 haut, SInt16 gauche, SInt16 bas, SInt16 droite);

struct Fenetre;
struct EventRecord;
/* The Edit menu's Cut, Copy and Paste on a view. Copy answers 0, 128 when
 * nothing is selected (after a beep), -108 without memory, or the scrap's
 * error; Cut answers the copy's result and deletes the selection after a
 * successful copy. With the option key the text goes as 'TEXT' only. */
OSErr DrCouper(Fenetre *vue, EventRecord *event);
OSErr DrCopier(Fenetre *vue, EventRecord *event);
void DrColler(Fenetre *vue, EventRecord *event);

#endif

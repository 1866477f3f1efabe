/* The clipboard and paste module of the editor, as the model calls it. */
#ifndef LORVO_EDITOR_SHELL_CLIPBOARD_H
#define LORVO_EDITOR_SHELL_CLIPBOARD_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct AttributT;
struct WaitStyle;

/* Keeps a pending style of a paste in the paste's list for that attribute
 * type; the paste frees them when it ends. */
void DrAddTranscodeStyle(AttributT *attribut, WaitStyle *attente);

/* Forgets where the user asked to paste. */
void DrResetPos();
/* Where the user asked to paste, in model coordinates. */
void DrClicPos(Point point);
/* The objects moved: the paste position moves with them. */
void DrClicMove(SInt16 dh, SInt16 dv);

struct Feuille;
/* While pasting, a fresh identifier of the sheet for a pasted one (the same
 * each time); otherwise the identifier itself. */
UInt32 DrGetIdent(UInt32 ident, Feuille *feuille);
/* Records that a pasted identifier stands for that sheet identifier. */
void DrSetIdent(UInt32 colle, UInt32 ident);
/* While pasting, shifts a received point by the paste offset. */
void DrGetNewPos(SInt32 *h, SInt32 *v);
/* A terminated copy of the text (malloc), its style references renumbered
 * while pasting; null when memory ran out. */
char *DrMallocTranscodeText(AttributT *attribut, const char *texte, SInt32 longueur);
/* "RC": the rectangle of the pasted objects, from which the paste offset comes. */
SInt16 CcRC(SInt16 haut, SInt16 gauche, SInt16 bas, SInt16 droite);

struct Fenetre;
struct EventRecord;
/* The Edit menu's Cut, Copy and Paste on a view. */
void DrCouper(Fenetre *vue, EventRecord *event);
void DrCopier(Fenetre *vue, EventRecord *event);
void DrColler(Fenetre *vue, EventRecord *event);

#endif

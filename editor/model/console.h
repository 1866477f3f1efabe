/* The console of messages and the text windows it is built from.
 *
 * Every diagnostic, trace and service answer of the editor goes to one
 * console window, never to the terminal; while there is no console the
 * messages are discarded. A text window is a window filled by one scrolling
 * text field of the shell (a styled TextEdit record). The console never
 * holds more than 32000 characters: a text that would pass the cap first
 * drops the oldest characters, at least 5000, and says so.
 *
 * The model's misuse convention: every function that receives a record
 * tests it first; a null argument is reported with TxPutErrorMessage (the
 * module prefix, the function, a colon, the argument and "==NULL") and the
 * function returns its neutral result, changing nothing. */
#ifndef LORVO_EDITOR_MODEL_CONSOLE_H
#define LORVO_EDITOR_MODEL_CONSOLE_H

#include "editor/shell/dite.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>
#include <mac/Drag.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Menus.h>

#include <cstdint>

struct EventRecord;

/* Called with (character, key code, event) before the field sees a key; a
 * result whose low byte is 0 swallows the key. */
typedef SInt32 (*TxKeyHookProc)(SInt16 caractere, SInt16 codeTouche, EventRecord *evenement);
/* Called with the same arguments after the field has handled the key. */
typedef void (*TxKeyProc)(SInt16 caractere, SInt16 codeTouche, EventRecord *evenement);
/* Called with (active flag, 0) after activation or deactivation. */
typedef void (*TxActivateProc)(SInt16 actif, SInt32 zero);
/* Called with the resize flag after an update. */
typedef void (*TxUpdateProc)(SInt16 redimensionne);

/* One text window (the block of a handle). */
struct TextStructRec {
    WindowPtr fenetre;
    DiTE champ;
    TxKeyHookProc crochetTouche;
    TxKeyProc procTouche;
    UInt8 filtre;
    UInt8 drapeauTouche;        /* 1 initially; TxSetKey/TxGetKey */
    TxActivateProc crochetActivation;
    TxUpdateProc crochetMiseAJour;
    UInt32 dernierDessin;       /* tick the field was last drawn as text came in */
};
typedef TextStructRec *TextStructPtr;
typedef TextStructPtr *TextStruct;

/* Message levels, each printed in its colour. */
enum : SInt16 {
    kTxNiveauNormal = 0,        /* kBlack */
    kTxNiveauWarning = 1,       /* kWarningColor */
    kTxNiveauError = 2,         /* kErrorColor */
    kTxNiveauService = 3,       /* kBlue */
};

enum : SInt32 {
    kTxCapacite = 32000,        /* characters a text window holds at most */
    kTxAutoflush = 5000,        /* characters dropped at least when it is full */
    kTxLigneMax = 256,          /* bytes of a formatted message line, NUL included */
};

/* The colour a message of that level is printed in. */
RGBColor TxGetCouleurNiveau(SInt16 niveau);

/* ---- Messages ------------------------------------------------------------ */

/* "### message" and a new line, in the error colour. */
void TxPutErrorMessage(const char *message);
/* The same with an item of a 'STR#' resource. */
void TxPutResErrorMessage(SInt16 liste, SInt16 index);
/* The message and a new line, in the warning colour. */
void TxPutWarningMessage(const char *message);
/* The message (at most 255 characters) and a new line, in the service colour. */
void TxPutServiceMessage(const char *message);
/* The message and a new line, built as a Pascal string: a message of 255
 * characters is printed without its new line, a longer one is refused and
 * only the new line printed (each with a beep). */
void AfficheC(const char *message);
void AfficheP(ConstStr255Param message);
void AfficheNb(const char *libelle, SInt32 nombre);
void AffichePt(const char *libelle, Point pt);
void AfficheRect(const char *libelle, const Rect *r);
/* The text unchanged. */
void TxDisplayText(const char *texte, SInt32 longueur);

/* A formatted line longer than kTxLigneMax - 1 characters is cut to that
 * length and still ends with its new line. */

/* ---- Text windows ------------------------------------------------------ */

/* Appends a text to a text window in the colour of the current level; LF
 * characters go in as CR (the caller's text is not changed). Nothing for a
 * null window: messages issued before the console exists are discarded. */
void TxPutText(TextStruct ts, const char *texte, SInt32 longueur);

/* A text window record over a window and the field that fills it: hooks
 * null, key flag 1; it becomes the current text window and joins the list
 * of text windows. Null on allocation failure. */
TextStruct TxNewTextStruct(WindowPtr fenetre, DiTE champ);
/* The text window record of a window; null when it is none's. */
TextStruct TxTrouve(WindowPtr fenetre);
/* Takes a text window record out of the list and releases it; the console
 * or the current text window it was stops being one. */
void TxDisposeTextStruct(TextStruct ts);
/* The console, where every message goes (null: messages are discarded). */
void TxSetConsole(TextStruct ts);
TextStruct TxGetConsole();
/* The console window's title (nothing without a console). */
void TxSetWiTitle(ConstStr255Param titre);
TextStruct TxGetCurrent();
/* Makes a text window the one the operations act on. */
void TxSetCurrent(TextStruct ts);
/* Level of the next insertions. */
SInt16 TxGetNiveau();
void TxSetNiveau(SInt16 niveau);

/* Hooks of a text window; null: the current one (nothing when none). */
void TxSetTKey(TextStruct ts, TxKeyHookProc crochet);
void TxSetActivate(TextStruct ts, TxActivateProc crochet);
void TxSetUpdate(TextStruct ts, TxUpdateProc crochet);
/* 1 when the window is a text window's. */
SInt16 TxIsIt(WindowPtr fenetre);

/* The current text window's selection: its length (0 without one). */
SInt16 TxSelectIsThere();
/* Copies the selected bytes as they are, at most taille; answers how many. */
SInt32 TxCopySelect(char *tampon, SInt32 taille);
/* 1 and the line (up to, not including, its CR) holding the selection start,
 * at most taille bytes; 0 when the text or that line is empty. */
SInt16 TxGetLigneCourante(char *tampon, SInt32 taille, SInt32 *longueur);
/* Successive lines of the selection: start with *position 0 (position and
 * end are then set from the selection); each call gives the next line up to
 * its CR or the end of the selection (at most taille bytes, the rest of a
 * longer line skipped) and answers 1; 0 when the selection is used up. */
SInt16 TxGetLigneSelect(SInt32 *position, SInt32 *fin, char *tampon, SInt32 taille, SInt32 *longueur);
/* TextEdit's line count, plus 1 when the text is empty or ends with CR. */
SInt16 TxGetNLine(TextStruct ts);
/* 1 and line numero (from 1), without its CR and at most 255 characters;
 * 0 beyond the line count. */
SInt16 TxGetLigneNb(StringPtr ligne, TextStruct ts, SInt16 numero);
/* Inserts at the selection unless the text would pass kTxCapacite
 * characters: 0, paramErr for a null record, memFullErr when too long. */
OSErr TxInsertTE(TEHandle te, const char *texte, SInt32 longueur);

/* ---- The windows ------------------------------------------------------- */

/* Start-up of the console window titled "historic": the Text menus loaded,
 * its bounds set once from the screen, the window made and shown. */
void TxInit();
/* Makes a window a text window: registered with the shell with the text
 * window procedures (close and dispose procedures as given), filled by a
 * styled field with two scroll bars. Null when the field cannot be made. */
struct EventRecord;
TextStruct TxNewWindow(WindowPtr fenetre, void (*fermer)(EventModifiers), void (*liberer)());
/* Takes a text window apart: its drop handler, its registration, its
 * record, its field and its window. */
void TxDisposeWindow(TextStruct ts);
/* Installs the Font, Size and Style menus and the Text menu that holds them. */
void TxAddMenuText();
/* The key procedure, filter and key flag of the current text window. */
void TxSetKey(TxKeyProc proc, UInt8 filtre, UInt8 drapeau);
void TxGetKey(TxKeyProc *proc, UInt8 *filtre, UInt8 *drapeau);
/* 1 when a dialog in front or the front text window took the Edit item. */
SInt16 TxDoMenuEdit(SInt16 item);
/* The console's bounds the next time it is made; fitted to the screen. */
void TxSetDefaultBoundsRect(const Rect *r);
/* The console window's present bounds; a beep when there is no console. */
void TxGetDefaultBoundsRect(Rect *r);
/* Whether the point lies in the current window's port less its scroll bar. */
Boolean TxPtInText(Point pt);
/* Inserts a file's data fork under the rule of TxInsertTE: its errors, the
 * File and Memory Managers' errors, or paramErr for data that is no text. */
OSErr TxInsertFile(TEHandle te, const FSSpec *fichier);
/* Drag and drop of text. */
SInt16 TxDragItemsAreAcceptable(DragReference drag);
OSErr TxDragReceive(DragReference drag, TEHandle te);
OSErr TxFillDrag(DragReference drag, TEHandle te);
RgnHandle TxDragGetReceiveRegion(TEHandle te);
RgnHandle TxDragGetSendRegion(DragReference drag, TEHandle te);
/* The window procedures of a text window. */
void TxUpdate(UInt8 redimensionne);
void TxMouse(Point *pt, UInt32 quand, EventModifiers modifiers);
void TxKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand);
void TxIdle();
void TxActivate(WindowPtr fenetre, Boolean actif);
/* The Text menus' check and do procedures. */
void TxCalculMenuFont(MenuHandle menu, EventRecord *evenement);
void TxCalculMenuSize(MenuHandle menu, EventRecord *evenement);
void TxCalculMenuStyle(MenuHandle menu, EventRecord *evenement);
void TxDoMenuFont(SInt16 item, EventRecord *evenement);
void TxDoMenuSize(SInt16 item, EventRecord *evenement);
void TxDoMenuStyle(SInt16 item, EventRecord *evenement);
/* Start-up of the views' list and of their menus. */
void VuInit();

#endif

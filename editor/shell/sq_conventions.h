/* The conventions every dialog of the editor follows: a nesting counter
 * that takes the menus away while a dialog is up, one standard key filter
 * with a short flash of the button it presses, and small helpers that get
 * and set dialog items by number. */
#ifndef LORVO_EDITOR_SHELL_SQ_CONVENTIONS_H
#define LORVO_EDITOR_SHELL_SQ_CONVENTIONS_H

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>

#include <cstdint>

/* Dialogs begun and not yet ended. */
extern SInt16 g_countBeginDialog;
/* Set while the menus are adjusted for a dialog. */
extern UInt8 g_DialogIsOn;

/* Called with true when the outermost dialog (of kind 2 or 4) begins and
 * with false when the last one ends. */
typedef Boolean (*SqDialogMenuHook)(Boolean on);
void SqSetAdjustMenuForDialog(SqDialogMenuHook hook);
void SqBeginDialog(SInt16 kind);
void SqEndDialog();
/* The editor's hook: the Apple menu disabled while a dialog is up. */
Boolean MnAdjustMenuForDialog(Boolean on);

/* The filter of ModalDialog: Return and Enter press item 1, Escape and
 * Command-period item 2; true when it chose the item. */
Boolean SdStandardFilter(DialogPtr dialog, EventRecord *event, SInt16 *itemHit);
/* The editor's default modal hook, given in its start-up block: the
 * library's modal dialogs pass it the events they do not take. An update
 * of one of the editor's windows is drawn at once; false always. */
Boolean SqDefaultModalHook(DialogPtr dialog, EventRecord *event, SInt16 *itemHit);
/* Flashes an enabled push button; false for anything else. */
Boolean SqTempHiliteItem(DialogPtr dialog, SInt16 item);
Boolean SqIsDialogue(WindowPtr window);

SInt16 SqGetDCtl(DialogPtr d, SInt16 i);
void SqSetDCtl(DialogPtr d, SInt16 i, SInt16 value);
void SqGetDIText(DialogPtr d, SInt16 i, StringPtr text);
void SqSetDIText(DialogPtr d, SInt16 i, ConstStr255Param text);
void SqGetDControlTitle(DialogPtr d, SInt16 i, StringPtr title);
void SqSetDControlTitle(DialogPtr d, SInt16 i, ConstStr255Param title);
std::intptr_t SqGetDContrlRfCon(DialogPtr d, SInt16 i);
void SqSetDContrlRfCon(DialogPtr d, SInt16 i, std::intptr_t value);
typedef void (*SqUserItemProc)(DialogPtr dialog, SInt16 item);
void SqSetDProc(DialogPtr d, SInt16 i, SqUserItemProc proc);
void SqDDisableItem(DialogPtr d, SInt16 i);
void SqDEnableItem(DialogPtr d, SInt16 i);
/* The default ring round an item. */
void SqEntoureItem(DialogPtr d, SInt16 i);

/* Edit-menu commands in the front dialog; true when the item was handled
 * to the end. */
Boolean SqDlDoMenuEdit(SInt16 item);
/* A pop-up menu in a dialog: the chosen item, or current. */
SInt16 SqPopUp(EventRecord *event, MenuHandle menu, DialogPtr dialog, SInt16 popUpItem, SInt16 labelItem,
               SInt16 current);
/* The text cut to the width in the current port's font, with the ellipsis
 * when cut (the ellipsis alone when even one character does not fit). */
void SqAjustePopUp(Str255 texte, SInt16 largeur);
/* Draws the closed pop-up box showing the item's text. */
void SqGetDrawPopUp(MenuHandle menu, SInt16 item, const Rect *r);

/* The text with its "%s" replaced by the name, the name cut so that the
 * whole stays within a Str255 (without "%s", the text alone). */
void SqRemplaceNom(Str255 sortie, ConstStr255Param modele, ConstStr255Param nom);

/* Value number index (from 1) of the 'NBR#' resource id; 0 beyond its count
 * or without the resource. */
void GetIndShort(SInt16 *out, SInt16 id, SInt16 index);

#endif

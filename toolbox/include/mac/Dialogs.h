/* Dialog Manager: dialogs and alerts built from 'DLOG', 'ALRT' and 'DITL'
 * resources, their items, the modal loop and the standard filter, and the
 * glue that works on a dialog's record or item list without a trap. */
#ifndef LORVO_MAC_DIALOGS_H
#define LORVO_MAC_DIALOGS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "toolbox/traps/trap_frame.h"

/* A dialog is a window: a dialog pointer addresses its port. The record is
 * the Dialog Manager's. */
typedef WindowPtr DialogPtr;
typedef DialogPtr DialogRef;
struct DialogRecord;
typedef DialogRecord *DialogPeek;

/* A dialog: its window first, so that a DialogPtr is also the window and
 * its port. items is the item list in the emulation's native form (the
 * 'DITL' resource is converted when it becomes a dialog's list); textH is
 * the dialog's one TextEdit record, which holds the active edit item's
 * text; editField counts from 0, -1 when no edit item is active. */
struct DialogRecord {
    WindowRecord window;
    Handle items;
    struct TERec **textH;
    SInt16 editField;
    SInt16 cancelItem; /* 0 for none */
    SInt16 aDefItem;
};

/* Bits of the window's spareFlag that the standard filter reads. */
enum : UInt8 { kDialogTracksCursor = 0x08, kDialogHasCancelItem = 0x10, kDialogHasDefaultItem = 0x20 };

/* A 'DLOG' resource in native layout. */
struct DialogTemplate {
    Rect boundsRect;
    SInt16 procID;
    Boolean visible;
    Boolean filler1;
    Boolean goAwayFlag;
    Boolean filler2;
    SRefCon refCon;
    SInt16 itemsID;
    Str255 title;
};
typedef DialogTemplate *DialogTPtr;
typedef DialogTPtr *DialogTHndl;

/* Item types; itemDisable may be added to any of them. */
enum : SInt16 {
    userItem = 0,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128,
};

/* The standard items of alerts and the usual first two items of a dialog. */
enum : SInt16 { ok = 1, cancel = 2 };

/* How AppendDITL places the new items. */
typedef SInt16 DITLMethod;
enum : DITLMethod { overlayDITL = 0, appendDITLRight = 1, appendDITLBottom = 2 };

/* A modal filter sees every event first; true means it set *itemHit and
 * the event is handled. */
typedef Boolean (*ModalFilterProcPtr)(DialogPtr theDialog, EventRecord *theEvent, SInt16 *itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

/* The sound procedure of alerts, given the alert stage's sound number. */
typedef void (*SoundProcPtr)(SInt16 soundNumber);
typedef SoundProcPtr SoundUPP;

#include <mac/entries/Dialogs.def>

/* ---- Glue (no trap word of its own) ----------------------------------- */

/* ACount: the stage of the next alert, 16 bits, sign-extended. */
SInt16 GetAlertStage();
/* Stores 0 into ACount. */
void ResetAlertStage();
/* Stores fontNum into DlgFont, the font of dialogs made from now on. */
void SetDialogFont(SInt16 fontNum);

/* The edit-field clipboard calls: when theDialog is not nil and has an
 * active edit-text item, TECut, TECopy, TEPaste or TEDelete on its TextEdit
 * record; otherwise nothing. */
void DialogCut(DialogPtr theDialog);
void DialogCopy(DialogPtr theDialog);
void DialogPaste(DialogPtr theDialog);
void DialogDelete(DialogPtr theDialog);

/* Item-list calls of the Dialog Manager. */
void AppendDITL(DialogPtr theDialog, Handle theHandle, DITLMethod method);
SInt16 CountDITL(DialogPtr theDialog);
void ShortenDITL(DialogPtr theDialog, SInt16 numberItems);

/* Runs the standard filter procedure that GetStdFilterProc gives and
 * answers its result; false when the procedure cannot be obtained. */
Boolean StdFilterProc(DialogPtr theDialog, EventRecord *event, SInt16 *itemHit);

/* ---- Appearance stub ----------------------------------------------------- */

typedef SInt16 AlertType;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

/* What StandardAlert would show besides its texts. */
struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    ModalFilterUPP filterProc;
    ConstStringPtr defaultText;
    ConstStringPtr cancelText;
    ConstStringPtr otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
};
typedef AlertStdAlertParamRec *AlertStdAlertParamPtr;

/* Shows nothing: stores no trap word, leaves *outItemHit as the caller set
 * it and answers noErr. */
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec *inAlertParam, SInt16 *outItemHit);

#endif

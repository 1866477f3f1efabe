/* The Dialog Manager and the alerts: the handlers of their traps and
 * dispatcher selectors, the item-list calls that the interface glue
 * (AppendDITL, CountDITL, ShortenDITL) reaches directly rather than through
 * a trap, and the library's own dialog calls. */
#ifndef LORVO_UI_DIALOG_H
#define LORVO_UI_DIALOG_H

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* ---- Trap handlers ------------------------------------------------------- */

void lg_dialog_initdialogs(void *resumeProc);
DialogPtr lg_dialog_newdialog(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                              SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon, Handle items);
DialogPtr lg_dialog_newcolordialog(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                                   SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon,
                                   Handle items);
DialogPtr lg_dialog_getnewdialog(SInt16 id, void *storage, WindowPtr behind);
void lg_dialog_closedialog(DialogPtr dlg);
void lg_dialog_disposedialog(DialogPtr dlg);
void lg_dialog_drawdialog(DialogPtr dlg);
void lg_dialog_updatedialog(DialogPtr dlg, RgnHandle rgn);
Boolean lg_dialog_isdialogevent(const EventRecord *event);
Boolean lg_dialog_dialogselect(const EventRecord *event, DialogPtr *dlg, SInt16 *itemHit);
void lg_dialog_modaldialog(ModalFilterUPP filter, SInt16 *itemHit);
SInt16 lg_dialog_finddialogitem(DialogPtr dlg, Point pt);
void lg_dialog_getdialogitem(DialogPtr dlg, SInt16 n, SInt16 *type, Handle *item, Rect *box);
void lg_dialog_setdialogitem(DialogPtr dlg, SInt16 n, SInt16 type, Handle item, const Rect *box);
void lg_dialog_getdialogitemtext(Handle item, StringPtr text);
void lg_dialog_setdialogitemtext(Handle item, ConstStr255Param text);
void lg_dialog_selectdialogitemtext(DialogPtr dlg, SInt16 n, SInt16 start, SInt16 end);
void lg_dialog_hidedialogitem(DialogPtr dlg, SInt16 n);
void lg_dialog_showdialogitem(DialogPtr dlg, SInt16 n);
void lg_dialog_paramtext(ConstStr255Param s0, ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3);
void lg_dialog_errorsound(SoundUPP proc);
SInt16 lg_dialog_alert(SInt16 id, ModalFilterUPP filter);
SInt16 lg_dialog_stopalert(SInt16 id, ModalFilterUPP filter);
SInt16 lg_dialog_notealert(SInt16 id, ModalFilterUPP filter);
SInt16 lg_dialog_cautionalert(SInt16 id, ModalFilterUPP filter);
/* CouldDialog, FreeDialog, CouldAlert, FreeAlert: nothing to do. */
void lg_dialog_coulddialog(SInt16 id);
void lg_dialog_freedialog(SInt16 id);
void lg_dialog_couldalert(SInt16 id);
void lg_dialog_freealert(SInt16 id);

/* _DialogDispatch. */
OSErr lg_dialog_getstdfilterproc(ModalFilterUPP *proc);
OSErr lg_dialog_setdialogdefaultitem(DialogPtr dlg, SInt16 item);
OSErr lg_dialog_setdialogcancelitem(DialogPtr dlg, SInt16 item);
OSErr lg_dialog_setdialogtrackscursor(DialogPtr dlg, Boolean on);

/* ---- The library's dialog calls ------------------------------------------ */

/* The standard filter that also drags the dialog and keeps the other
 * registered dialogs alive; 0. */
OSErr lg_dialog_get_sfp_with_drag(ModalFilterUPP *proc);
/* Calls the application's default modal hook with the event, when one is
 * set; the hook is set at start-up. */
void lg_dialog_call_default_modal_hook(EventRecord *event);
void lg_dialog_set_default_modal_hook(ModalFilterUPP hook);
/* The global top-left that centres the dialog on the window (nil: the
 * screen). */
void lg_dialog_center_dialog(DialogPtr dlg, Point *pt, WindowPtr window);
/* The resource ID of a resource control, icon or picture item, else -1. */
SInt16 lg_dialog_get_item_id(DialogPtr dlg, SInt16 n);
/* Sounds the GUI beep n times. */
void lg_dialog_dabeeper(SInt16 n);
/* Removes the dialog's entry from the filter stack when it has one. */
void lg_dialog_deregister_if_registered(DialogPtr dialog);
/* ModalDialog that also says whether it ran: false when the front window
 * is not a dialog (itemHit is then 0). */
bool lg_dialog_modal_ran(ModalFilterUPP filter, SInt16 *itemHit);

/* Adds the items of the 'DITL'-format list theHandle to the dialog, placed
 * as method says. */
void lg_dialog_appendditl(DialogPtr theDialog, Handle theHandle, SInt16 method);
/* The number of items of the dialog. */
SInt32 lg_dialog_countditl(DialogPtr theDialog);
/* Removes the last numberItems items of the dialog. */
void lg_dialog_shortenditl(DialogPtr theDialog, SInt16 numberItems);

/* The filter stack of the library's own dialogs: a modal dialog keeps the
 * other registered dialogs alive (updates, drags) while it runs. */
void lg_dialog_register_filter_proc(DialogPtr dialog, ModalFilterUPP filter);
void lg_dialog_deregister_filter_proc(DialogPtr dialog);

/* The dialog item whose handle is the control becomes the dialog's default
 * item (SetDialogDefaultItem), the items searched from the first. */
void lg_dialog_default_item_from_control(DialogPtr dialog, ControlHandle control);

/* Whether the emulation shows alerts with the window system's own boxes
 * (and their icons); shortcuts answers whether their keyboard shortcuts
 * are on. */
Boolean lg_darudivo_using_native_alerts(Boolean *shortcuts);
/* Turns native alerts and their keyboard shortcuts on or off. */
void lg_darudivo_use_native_alerts(Boolean on, Boolean shortcuts);

/* The colour picker: asks for a colour at where (global; (0, 0) centres
 * the dialog), starting from in; true with out set when the user chose
 * one, false when cancelled. */
Boolean lg_colorpicker_getcolor(Point where, ConstStr255Param prompt, const RGBColor *in, RGBColor *out);

#endif

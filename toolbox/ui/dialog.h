/* Dialog Manager internals called from outside the manager: the item-list
 * calls, which the interface glue (AppendDITL, CountDITL, ShortenDITL)
 * reaches directly rather than through a trap. */
#ifndef LORVO_UI_DIALOG_H
#define LORVO_UI_DIALOG_H

#include <mac/Dialogs.h>
#include <mac/MacTypes.h>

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

/* Whether the emulation shows alerts with the window system's own boxes
 * (and their icons); shortcuts answers whether their keyboard shortcuts
 * are on. */
Boolean lg_darudivo_using_native_alerts(Boolean *shortcuts);
/* Sets whether alerts use the window system's boxes, and their shortcuts. */
void lg_darudivo_use_native_alerts(Boolean on, Boolean shortcuts);

#endif

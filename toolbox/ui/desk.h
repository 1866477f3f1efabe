/* What the built-in desk accessories share. Each one is a driver whose
 * open entry runs its whole dialog and returns when the dialog closes, so
 * OpenDeskAcc comes back only then. While it shows, the dialog is the
 * accessory's window (dCtlWindow of its entry) and the modal loop routes
 * every event to it; the accessory reads its dialogs, alerts and pictures
 * from the System file. */
#ifndef LORVO_UI_DESK_H
#define LORVO_UI_DESK_H

#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* The open entries of the built-in desk accessories, which the Device
 * Manager registers as drivers: each runs its dialog to the end. */
void lg_da_about_open(ParamBlockRec *pb, DCtlPtr dce);
void lg_da_filesystems_open(ParamBlockRec *pb, DCtlPtr dce);
void lg_da_copyfiles_open(ParamBlockRec *pb, DCtlPtr dce);
void lg_da_keyboard_open(ParamBlockRec *pb, DCtlPtr dce);

/* The GUI kind flags of a movable dialog with a title and a close box. */
inline constexpr UInt32 kLgDeskCloseBox = 0x50;

/* A desk accessory's dialog and what it saved around itself. */
struct LgDeskDialog {
    DialogPtr dialog = nullptr;
    DCtlPtr entry = nullptr;
    GrafPtr savedPort = nullptr;
    SInt16 savedResFile = 0;
    Ptr savedWindow = nullptr; /* the entry's window before this dialog */
};

/* Saves the port and the current resource file, makes the System file
 * current, sets the arrow and creates dialog id (hidden) in front of every
 * window with the one-shot window options of the library's own dialogs.
 * The dialog becomes the entry's window (a dialog the accessory opens over
 * its own takes its place until it closes). Non-zero kind flags replace
 * the GUI kind flags of the dialog's procID (kLgDeskCloseBox for a movable
 * dialog whose close box the window system shows). False, with the port and the
 * resource file restored, when the System file has no such dialog. */
bool lg_desk_new_dialog(LgDeskDialog *desk, DCtlPtr entry, SInt16 id, UInt32 kindFlags = 0);
/* Puts the caller's resource file back while the dialog shows. */
void lg_desk_restore_res_file(const LgDeskDialog *desk);
/* Centres the dialog on the main screen, shows and selects it and makes
 * it the port. */
void lg_desk_show_dialog(const LgDeskDialog *desk);
/* One pass of the accessory's modal loop: the item ModalDialog answers
 * through the filter. When the dialog is no longer the front window the
 * loop cannot reach it, and the answer is the close box's -100, so that
 * the accessory ends as if cancelled instead of waiting for ever. */
SInt16 lg_desk_modal(const LgDeskDialog *desk, ModalFilterUPP filter);
/* The dialog's text colour, when its window has a colour table, becomes
 * the port's foreground colour. */
void lg_desk_text_colour(DialogPtr dialog);
/* Disposes of the dialog, gives the entry back the window it had and
 * restores the port and the resource file saved by lg_desk_new_dialog. */
void lg_desk_dispose_dialog(LgDeskDialog *desk);

/* The About accessory's filter: a key, or a click released inside the
 * dialog or in its close box, answers item 1; a drag of its frame moves
 * it; otherwise the item is -1. */
Boolean lg_device_aboutmodalfilter(DialogPtr dialog, EventRecord *event, SInt16 *item);
/* The Keyboard Preferences accessory's user items: the wrapped text of
 * its heading and the two etched rules. */
void lg_device_keyusritem(DialogPtr dialog, SInt16 item);

#endif

/* The File Manager's own dialogs, built on Standard File and the Dialog
 * Manager: the choice of an application (or of a document to open or print
 * with one), and the dialogs of a diskette that holds no volume (format
 * it, under which name, and the progress while it is made). */
#include "toolbox/files/file_hooks.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/ui/dialog.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/StandardFile.h>
#include <mac/TextEdit.h>
#include <mac/ToolUtils.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>

namespace {

/* The alert that offers to format a diskette without a volume, the
 * warning before erasing it, the name dialog and the progress dialog. */
constexpr SInt16 kNoVolumeAlert = -16081;
constexpr SInt16 kEraseAlert = -16084;
constexpr SInt16 kVolumeNameDialog = -16082;
constexpr SInt16 kProgressDialog = -16093;
constexpr int kVolumeNameMax = 27;
constexpr SInt16 kWatchCursor = 4;

enum : SInt16 { kEject = 1, kIgnore = 2, kFormat = 3 };
enum : SInt16 { kErase = 1 };

} // namespace

SInt16 lg_file_appfiledlghook(SInt16 item, void *dialog)
{
    /* The prompt of the choice sits across the top of the dialog, below
     * the path field that heads every Standard File dialog (which moved
     * the template's items down by its 26 pixels). */
    if (item == -1 && dialog) {
        DialogPtr d = static_cast<DialogPtr>(dialog);
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 10, &type, &h, &r);
        constexpr SInt16 kBelowPath = 26;
        r = Rect{10 + kBelowPath, 10, 30 + kBelowPath, static_cast<SInt16>(d->portRect.right - d->portRect.left - 10)};
        SetDialogItem(d, 10, type, h, &r);
    }
    return item;
}

namespace {

SInt16 app_hook(SInt16 item, DialogPtr dialog)
{
    return lg_file_appfiledlghook(item, dialog);
}

} // namespace

bool lg_file_app_dialog(ConstStr255Param prompt, FSSpec *chosen)
{
    SFReply reply{};
    SFGetFile(Point{100, 100}, prompt, &lg_file_appfilefilter, -1, nullptr, &app_hook, &reply);
    if (!reply.good)
        return false;
    if (chosen) {
        *chosen = FSSpec{};
        chosen->vRefNum = static_cast<SInt16>(-SFSaveDisk);
        chosen->parID = CurDirStore;
        std::memcpy(chosen->name, reply.fName, static_cast<std::size_t>(reply.fName[0]) + 1);
    }
    return true;
}

/* ---- A diskette without a volume -------------------------------------------------- */

namespace {

/* The name dialog's filter: the standard filter first (the one that also
 * drags, the dialog being movable); ':' and a key that would make the name
 * longer than a volume name may be are refused. */
Boolean lg_file_filenewvolumemodalfilter(DialogPtr dialog, EventRecord *event, SInt16 *item)
{
    ModalFilterUPP standard = nullptr;
    lg_dialog_get_sfp_with_drag(&standard);
    if (standard && standard(dialog, event, item))
        return true;
    if (event->what != keyDown && event->what != autoKey)
        return false;
    const unsigned char c = static_cast<unsigned char>(event->message & 0xFF);
    TEHandle te = reinterpret_cast<DialogPeek>(dialog)->textH;
    const bool selection = te && (**te).selStart != (**te).selEnd;
    const bool full = te && (**te).teLength >= kVolumeNameMax;
    if (c == ':' || (c != 8 && full && !selection)) {
        SysBeep(10);
        *item = 3;
        return true;
    }
    return false;
}

} // namespace

Boolean lg_file_get_new_volume_name(StringPtr name)
{
    DialogPtr d = GetNewDialog(kVolumeNameDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d)
        return false;
    SetDialogDefaultItem(d, 1);
    SetDialogTracksCursor(d, true);
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, 3, &type, &h, &r);
    SetDialogItemText(h, name);
    SelectDialogItemText(d, 3, 0, 32767);
    ShowWindow(d);
    SelectWindow(d);
    Str255 text{};
    for (;;) {
        SInt16 item = 0;
        ModalDialog(&lg_file_filenewvolumemodalfilter, &item);
        if (item != 1)
            continue;
        GetDialogItemText(h, text);
        if (text[0] > 0)
            break;
        SysBeep(10);
    }
    std::memcpy(name, text, static_cast<std::size_t>(text[0]) + 1);
    DisposeDialog(d);
    return true;
}

/* The File Manager's dialogs are these, in every program that links this
 * layer: the build makes each take this object (lg_ui_file_dialogs_installed). */
extern const bool lg_ui_file_dialogs_installed;
const bool lg_ui_file_dialogs_installed =
    (lg_file_app_dialog_hook = lg_file_app_dialog, lg_file_badmount_dialog_hook = lg_file_badmount_dialog, true);

OSErr lg_file_badmount_dialog(SInt16 drive_number, OSErr)
{
    char floppy[kLgPathMax];
    floppy[0] = 0;
    lg_floppy_status(floppy, 0);
    Str255 where{};
    const std::size_t n = std::min<std::size_t>(std::strlen(floppy), 255);
    where[0] = static_cast<unsigned char>(n);
    std::memcpy(where + 1, floppy, n);
    const unsigned char *none = reinterpret_cast<const unsigned char *>("");
    /* The alerts drag, and keep the windows under them drawn. */
    ModalFilterUPP filter = nullptr;
    lg_dialog_get_sfp_with_drag(&filter);
    for (;;) {
        ParamText(where, none, none, none);
        const SInt16 choice = StopAlert(kNoVolumeAlert, filter);
        if (choice == kEject) {
            ParamBlockRec pb;
            std::memset(static_cast<void *>(&pb), 0, sizeof pb);
            pb.volumeParam.ioVRefNum = drive_number;
            PBEject(&pb);
            return 1;
        }
        if (choice != kFormat)
            return 1;
        if (StopAlert(kEraseAlert, filter) == kErase)
            break;
    }
    Str255 name{};
    static const unsigned char kUntitled[] = {8, 'U', 'n', 't', 'i', 't', 'l', 'e', 'd'};
    std::memcpy(name, kUntitled, sizeof kUntitled);
    if (!lg_file_get_new_volume_name(name))
        return 1;

    ParamText(name, none, none, none);
    DialogPtr progress = GetNewDialog(kProgressDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (progress) {
        Point at{};
        lg_dialog_center_dialog(progress, &at, nullptr);
        MoveWindow(progress, at.h, at.v, false);
        ShowWindow(progress);
        SetPort(progress);
        DrawDialog(progress);
    }
    if (CursHandle watch = GetCursor(kWatchCursor))
        SetCursor(*watch);
    OSErr err = lg_file_format_drive(drive_number);
    /* A disk image that is there already needs no new medium: zeroing
     * writes the empty volume into it. */
    if (err == dupFNErr)
        err = noErr;
    if (err == noErr)
        err = lg_file_zero_drive(drive_number, name);
    if (err == noErr) {
        ParamBlockRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        pb.volumeParam.ioVRefNum = drive_number;
        err = PBMountVol(&pb);
    }
    if (progress)
        DisposeDialog(progress);
    InitCursor();
    return err;
}

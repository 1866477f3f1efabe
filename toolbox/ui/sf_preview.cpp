/* The Open dialogs with a preview pane: the ordinary Open dialogs run with
 * a larger template and a hook of the package's own, which shows or hides
 * the pane with "Show Thumbnail" and draws the chosen file's picture into
 * it, scaled to fit. */
#include "toolbox/ui/sf_private.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"

#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Controls.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/ToolUtils.h>
#include <mac/Windows.h>

#include <cstring>
#include <vector>

namespace {

// Runs the ordinary Open dialogs with preview_hook put in front of the caller's own hook. Each
// entry point stores the caller's hook and reply in the shared preview record, under a Scope that
// restores the former record on return. While the dialog runs, the hook collects the pane's items,
// toggles them, and on idle events compares the chosen file with the last one. A change merely
// invalidates the pane; draw_pane then reads the file's resources during the update. When
// lg_package_app_using_sfcallback() is true, the calls go straight to the package without this
// hook.
constexpr ResType kPICT = 0x50494354;
constexpr ResType kPnot = 0x706E6F74;
constexpr SInt16 kPane = 11, kDivider = 13, kCreate = 14, kShowThumbnail = 15;
constexpr SInt16 kWatchCursor = 4;

/* Kept across calls: the user's choice of showing the pane. */
bool show_thumbnail = true;

// State of the running preview dialog, reached by the hook and the drawing procedure, which get no
// pointer to it. Just one of the two replies is set by an entry point. An empty name in last means
// that nothing is previewed.
struct Preview {
    DlgHookUPP hook = nullptr;
    DlgHookYDUPP hookYD = nullptr;
    FileFilterUPP standard_filter = nullptr;
    SFReply *reply = nullptr;
    StandardFileReply *sfReply = nullptr;
    std::vector<SInt16> pane_items;
    FSSpec last{};
};
Preview preview;

// Fetches an item's rectangle, with its type and handle if wanted. GetDialogItem needs somewhere
// to put all three, so locals stand in for the null arguments.
Rect item_rect(DialogPtr d, SInt16 n, SInt16 *type = nullptr, Handle *h = nullptr)
{
    SInt16 t = 0;
    Handle hh = nullptr;
    Rect r{};
    GetDialogItem(d, n, &t, &hh, &r);
    if (type)
        *type = t;
    if (h)
        *h = hh;
    return r;
}

// Shows or hides the items that preview_hook collected when the dialog opened; before that the
// list is empty and nothing happens.
void show_pane(DialogPtr d, bool on)
{
    for (SInt16 n : preview.pane_items) {
        if (on)
            ShowDialogItem(d, n);
        else
            HideDialogItem(d, n);
    }
}

void set_check(DialogPtr d)
{
    SInt16 t = 0;
    Handle h = nullptr;
    item_rect(d, kShowThumbnail, &t, &h);
    // Masking with 0x7F drops the disable bit. The handle is used as a control only if the item
    // really is a checkbox, since a caller may supply a template of its own.
    if ((t & 0x7F) == ctrlItem + chkCtrl && h)
        SetControlValue(reinterpret_cast<ControlHandle>(h), show_thumbnail ? 1 : 0);
}

/* The pane: the last previewed file's picture, fitted; or the message when
 * the file has a resource fork but no picture it can draw. */
void draw_pane(DialogPtr d, SInt16 item)
{
    if (item != kPane)
        return;
    Rect pane = item_rect(d, kPane);
    // A hidden item has been moved 16384 pixels to the right, so a left edge this large means that
    // the pane is off and no file need be opened.
    if (pane.left >= 8192)
        return;
    /* A folder, or a file without a picture to offer, leaves it blank. */
    EraseRect(&pane);
    const FSSpec spec = preview.last;
    if (spec.name[0] == 0)
        return;
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 name;
    std::memcpy(name, spec.name, static_cast<std::size_t>(spec.name[0]) + 1);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    // Folders and files with an empty resource fork are left out here, leaving the pane blank
    // without the message.
    if (PBGetCatInfoSync(&pb) != noErr || (pb.hFileInfo.ioFlAttrib & 0x10) || pb.hFileInfo.ioFlRLgLen <= 0)
        return;
    if (CursHandle watch = GetCursor(kWatchCursor))
        SetCursor(*watch);
    // Opening a resource file makes it the current one; the former file is kept so that the
    // application's own resource lookups go on as before.
    const SInt16 saved = CurResFile();
    const SInt16 file = FSpOpenResFile(&spec, fsRdPerm);
    if (file == -1) {
        InitCursor();
        return;
    }
    PicHandle pic = nullptr;
    // The Get1 calls search just the file opened above, so a resource with the same type and ID in
    // the application or System is not picked up. The size test covers bytes 0 to 11, which are
    // read below.
    if (Handle pnot = Get1Resource(kPnot, 0); pnot && *pnot && GetHandleSize(pnot) >= 12) {
        /* The first entry names the preview: its type and ID follow the
         * date and the version. */
        const auto *b = reinterpret_cast<const UInt8 *>(*pnot);
        // The fields are put together byte by byte from high to low, so the result does not depend
        // on the machine's byte order. Bytes 0x00 and 0x80 at offset 10 give ID 128.
        const ResType type = static_cast<ResType>(b[6]) << 24 | static_cast<ResType>(b[7]) << 16 |
                             static_cast<ResType>(b[8]) << 8 | b[9];
        const SInt16 id = static_cast<SInt16>(b[10] << 8 | b[11]);
        if (type == kPICT) {
            pic = reinterpret_cast<PicHandle>(Get1Resource(kPICT, id));
            if (ResError() != noErr)
                pic = nullptr;
        }
    }
    // Without a usable entry naming a picture, the first picture in the file is taken.
    if (!pic)
        pic = reinterpret_cast<PicHandle>(Get1IndResource(kPICT, 1));
    EraseRect(&pane);
    bool drawn = false;
    if (pic && *pic && GetHandleSize(reinterpret_cast<Handle>(pic)) >= static_cast<Size>(sizeof(Picture))) {
        const Rect frame = (**pic).picFrame;
        SInt32 w = frame.right - frame.left, h = frame.bottom - frame.top;
        const SInt32 pane_w = pane.right - pane.left, pane_h = pane.bottom - pane.top;
        // An empty or reversed frame would lead to a division by zero or a negative size below.
        // Frames wider than RowBits or higher than ColLines are not drawn and get the message.
        if (w > 0 && h > 0 && w <= RowBits && h <= ColLines) {
            /* Shrunk by the fraction the pane is narrower (then lower),
             * keeping the proportions. */
            if (w > pane_w) {
                // The height is reduced while w still has its old value. For 400 by 300 in a pane
                // of 100 by 100, h loses 300 * 300 / 400 = 225 and becomes 75, then w becomes 100.
                h -= (w - pane_w) * h / w;
                w = pane_w;
            }
            if (h > pane_h) {
                w -= (h - pane_h) * w / h;
                h = pane_h;
            }
            Rect into = pane;
            // Half of the spare room goes on each side: a height of 75 in a pane of 100 gives an
            // inset of 12. Right and bottom are then set from the size, so the rounding does not
            // stretch the picture.
            InsetRect(&into, static_cast<SInt16>((pane_w - w) / 2), static_cast<SInt16>((pane_h - h) / 2));
            into.right = static_cast<SInt16>(into.left + w);
            into.bottom = static_cast<SInt16>(into.top + h);
            DrawPicture(pic, &into);
            drawn = true;
        }
    }
    if (!drawn) {
        static const char kNone[] = "\r(No Preview Available)";
        // The length leaves out the terminating zero, and the leading return moves the text down
        // one line.
        TETextBox(kNone, static_cast<SInt32>(sizeof kNone - 1), &pane, teCenter);
    }
    // Closing the file releases the resources loaded from it, the picture included, so this must
    // come after the drawing.
    CloseResFile(file);
    UseResFile(saved);
    InitCursor();
}

// Called by the package for each item hit and pseudo-item. The caller's hook goes first, and the
// item it returns is both acted on here and passed back, so the caller can replace or cancel an
// item before the preview sees it.
SInt16 preview_hook(SInt16 item, DialogPtr d, void *data)
{
    if (preview.hookYD) {
        // The caller's pointer is passed through the check before use; if that yields null, the
        // item becomes 0 and nothing is done for it.
        auto f = reinterpret_cast<DlgHookYDUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(preview.hookYD)));
        item = f ? f(item, d, data) : SInt16{0};
    } else if (preview.hook) {
        auto f = reinterpret_cast<DlgHookUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(preview.hook)));
        item = f ? f(item, d) : SInt16{0};
    }
    switch (item) {
    // Standard File sends -1 once, before the first event, so the set-up is done here.
    case -1: {
        // Hiding moves this item far to the right, so the loop below does not take it for part of
        // the pane and show_pane never brings it back.
        HideDialogItem(d, kCreate);
        preview.pane_items.clear();
        const Rect divider = item_rect(d, kDivider);
        const SInt16 count = static_cast<SInt16>(CountDITL(d));
        for (SInt16 n = 1; n < count; ++n) {
            if (n == kDivider)
                continue;
            const Rect r = item_rect(d, n);
            Rect inside{};
            // An item belongs to the pane if it lies wholly left of the divider and wholly inside
            // the window. Items already hidden fail the test, so the collecting has to come before
            // show_pane.
            if (r.right <= divider.left && SectRect(&r, &d->portRect, &inside) && EqualRect(&inside, &r))
                preview.pane_items.push_back(n);
        }
        set_check(d);
        show_pane(d, show_thumbnail);
        SInt16 t = 0;
        Handle h = nullptr;
        // The rectangle is read after show_pane and handed back unchanged, so installing the
        // drawing procedure keeps a hidden pane hidden.
        Rect r = item_rect(d, kPane, &t, &h);
        SetDialogItem(d, kPane, userItem, reinterpret_cast<Handle>(&draw_pane), &r);
        break;
    }
    case -2: preview.pane_items.clear(); break;
    case kShowThumbnail:
        show_thumbnail = !show_thumbnail;
        set_check(d);
        show_pane(d, show_thumbnail);
        break;
    // Standard File sends 100 on idle events, which makes this the place to notice a new selection
    // without any notice from the list.
    case 100: {
        FSSpec now{};
        if (preview.sfReply) {
            now = preview.sfReply->sfFile;
        } else if (preview.reply) {
            // The classic reply has a name but no folder ID, so the spec is built from the
            // dialog's current volume and folder. If that fails, the last preview stays.
            if (FSMakeFSSpec(static_cast<SInt16>(-SFSaveDisk), CurDirStore, preview.reply->fName, &now) != noErr)
                break;
        }
        // Without this comparison the pane would be invalidated, and the file opened again, on
        // every idle event. Case and accents count, so names differing only in these are different
        // files.
        const bool same = now.vRefNum == preview.last.vRefNum && now.parID == preview.last.parID &&
                          EqualString(now.name, preview.last.name, true, true);
        if (!same) {
            preview.last = now;
            SetPort(d);
            Rect r = item_rect(d, kPane);
            InvalRect(&r);
        }
        break;
    }
    default: break;
    }
    return item;
}

// Adapts the hook to the classic calls, whose hooks have no data argument.
SInt16 classic_preview_hook(SInt16 item, DialogPtr d)
{
    return preview_hook(item, d, nullptr);
}

// Adapts a filter without a data argument to the form customgetfile takes; the filter itself comes
// from preview. A result of false keeps the file in the list, which is also what happens if the
// pointer check gives null.
Boolean standard_filter_yd(CInfoPBPtr pb, void *)
{
    auto f = reinterpret_cast<FileFilterUPP>(
        lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(preview.standard_filter)));
    return f ? f(pb) : false;
}

/* What every preview call does before its dialog runs; the previous call's
 * state is put back afterwards, so that a preview dialog opened from a
 * hook does not lose the outer one's. */
struct Scope {
    // Member initialisers run before the constructor's body, so the outer state is copied here
    // before it is cleared.
    Preview saved = preview;
    Scope() { preview = Preview{}; }
    ~Scope() { preview = saved; }
};

} // namespace

void lg_imagecompression_sfgetfilepreview(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter,
                                          SInt16 numTypes, ConstSFTypeListPtr typeList, DlgHookUPP dlgHook,
                                          SFReply *reply)
{
    if (lg_package_app_using_sfcallback())
        lg_package_set_fri_field(kLgFriKind, 11);
    // Uses the standard template and no event filter; the rest is the same as for the call with a
    // dialog ID.
    lg_imagecompression_sfpgetfilepreview(where, prompt, fileFilter, numTypes, typeList, dlgHook, reply, -3998,
                                          nullptr);
}

void lg_imagecompression_sfpgetfilepreview(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter,
                                           SInt16 numTypes, ConstSFTypeListPtr typeList, DlgHookUPP dlgHook,
                                           SFReply *reply, SInt16 dlgID, ModalFilterUPP filterProc)
{
    if (dlgID == 0)
        dlgID = -3998;
    if (lg_package_app_using_sfcallback()) {
        lg_package_set_fri_field(kLgFriKind, 12);
        lg_package_sfpgetfile(where, prompt, fileFilter, numTypes, typeList, dlgHook, reply, dlgID, filterProc);
        return;
    }
    // The scope must outlive the dialog, because the hook and the pane read preview until the
    // package returns.
    Scope scope;
    preview.hook = dlgHook;
    preview.reply = reply;
    // The reply is cleared beforehand, so the hook does not take old contents for a chosen file.
    if (reply)
        *reply = SFReply{};
    lg_package_sfpgetfile(where, prompt, fileFilter, numTypes, typeList, &classic_preview_hook, reply, dlgID,
                          filterProc);
}

void lg_imagecompression_standardgetfilepreview(FileFilterUPP fileFilter, SInt16 numTypes,
                                                ConstSFTypeListPtr typeList, StandardFileReply *reply)
{
    if (lg_package_app_using_sfcallback()) {
        lg_package_set_fri_field(kLgFriKind, 9);
        lg_package_customgetfile(nullptr, numTypes, typeList, reply, -6039, Point{-1, -1}, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
        return;
    }
    Scope scope;
    preview.standard_filter = fileFilter;
    preview.sfReply = reply;
    if (reply)
        *reply = StandardFileReply{};
    // The adapter is passed just when there is a filter; otherwise null goes through and no filter
    // is called.
    lg_package_customgetfile(fileFilter ? &standard_filter_yd : nullptr, numTypes, typeList, reply, -6039,
                             Point{-1, -1}, &preview_hook, nullptr, nullptr, nullptr, nullptr);
}

void lg_imagecompression_customgetfilepreview(FileFilterYDUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                                              StandardFileReply *reply, SInt16 dlgID, Point where,
                                              DlgHookYDUPP dlgHook, ModalFilterYDUPP filterProc,
                                              ActivationOrderListPtr activeList, ActivateYDUPP activateProc,
                                              void *yourDataPtr)
{
    // An ID of 0 asks for the standard preview template; a template of the caller's must use the
    // same item numbers, since the hook addresses the pane, divider and checkbox by number.
    if (dlgID == 0)
        dlgID = -6039;
    if (lg_package_app_using_sfcallback()) {
        lg_package_set_fri_field(kLgFriKind, 10);
        lg_package_customgetfile(fileFilter, numTypes, typeList, reply, dlgID, where, dlgHook, filterProc, activeList,
                                 activateProc, yourDataPtr);
        return;
    }
    Scope scope;
    preview.hookYD = dlgHook;
    preview.sfReply = reply;
    if (reply)
        *reply = StandardFileReply{};
    // yourDataPtr passes through the package to preview_hook, which hands it on to the caller's
    // hook unchanged. The filters and the activation procedure go directly to the package.
    lg_package_customgetfile(fileFilter, numTypes, typeList, reply, dlgID, where, &preview_hook, filterProc,
                             activeList, activateProc, yourDataPtr);
}

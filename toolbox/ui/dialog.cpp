/* The Dialog Manager: dialog windows built from 'DLOG' and 'DITL'
 * resources or from a caller's item list, their items' objects, drawing,
 * the edit items over the dialog's one TextEdit record, event routing of
 * modal and modeless dialogs, and the item-list calls. */
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <algorithm>
#include <cstring>
#include <map>

using lg::be16;

namespace {

// Builds, draws and runs dialogs whose items sit in one relocatable list, numbered from 1. The
// creating calls meet in build, which makes the window hidden, creates each item's object and
// shows the window last. Modal dialogs fetch an event, offer it to the filter or the
// default-button test, then hand it to DialogSelect, which other programs' loops can also call.
// The active edit item lends its text handle to the dialog's TextEdit record, so the two must be
// parted before either is disposed. Since the list can move, several methods look an item up again
// after calls that may allocate.
constexpr ResType kDLOG = 0x444C4F47;
constexpr ResType kDITL = 0x4449544C;
constexpr ResType kDctb = 0x64637462;
constexpr ResType kIctb = 0x69637462;
constexpr ResType kWctb = 0x77637462;
constexpr OSType kDitlSelector = 0x6469746C; /* 'ditl' */

/* The private 'ictb' copy of each dialog that has one. */
std::map<DialogPtr, Handle> &ictb_copies()
{
    // Keyed by the dialog's address, so an entry must go when its dialog closes; a later dialog at
    // the same address would otherwise take on its styles.
    static std::map<DialogPtr, Handle> copies;
    return copies;
}

// Set by the first lg_dialog_initdialogs, so that later calls leave the beeper and the strings
// alone.
bool initialised = false;

// Answers 1 for 'ditl', telling programs that the item-list calls are present. Another selector
// gets -5550, gestaltUnknownErr.
OSErr ditl_gestalt(OSType selector, std::intptr_t *response)
{
    if (selector != kDitlSelector)
        return -5550;
    if (response)
        *response = 1;
    return noErr;
}

// Can be nil, when TENew failed or the dialog has been closed, so callers test it.
TEHandle te_of(DialogPtr dlg)
{
    return lg_dialog_peek(dlg)->textH;
}

/* Runs body with the dialog's port current, restoring the caller's. */
template <typename F> void in_port(DialogPtr dlg, F body)
{
    // A return inside body leaves only the lambda, so the caller's port is still put back.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(dlg);
    body();
    SetPort(saved);
}

void pstring_of(const LgDialogItem &it, Str255 out)
{
    out[0] = it.length;
    std::memcpy(out + 1, it.data, it.length);
}

// With n of 0 the result is an empty handle rather than nil, so an item without text still has an
// object that can be filled later.
Handle handle_with(const void *bytes, std::size_t n)
{
    Handle h = NewHandle(static_cast<Size>(n));
    if (h && n)
        std::memcpy(*h, bytes, n);
    return h;
}

/* Creates the object of item n, as a dialog is built. */
void create_object(DialogPtr dlg, SInt16 n)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it)
        return;
    const UInt8 kind = lg_item_kind(it->type);
    Rect r = it->rect;
    Handle object = nullptr;
    switch (kind) {
    // The kind less ctrlItem is the control's procID: a check box is 4 + 1, which leaves 1,
    // checkBoxProc.
    case ctrlItem + btnCtrl:
    case ctrlItem + chkCtrl:
    case ctrlItem + radCtrl: {
        Str255 title;
        pstring_of(*it, title);
        const Rect shown = lg_item_published_rect(*it);
        const SInt16 max = kind == ctrlItem + btnCtrl ? 1 : 1;
        ControlHandle c = NewControl(dlg, &shown, title, true, 0, 0, max, static_cast<SInt16>(kind - ctrlItem), 0);
        object = reinterpret_cast<Handle>(c);
        break;
    }
    // The item's data is the big-endian ID of the 'CNTL' resource. The item gives the control its
    // position, and the control gives the item its size.
    case ctrlItem + resCtrl: {
        const SInt16 id = it->length >= 2 ? static_cast<SInt16>(be16(it->data)) : 0;
        ControlHandle c = GetNewControl(id, dlg);
        if (c) {
            const Rect shown = lg_item_published_rect(*lg_dialog_item(dlg, n));
            MoveControl(c, shown.left, shown.top);
            Rect cr = (**c).contrlRect;
            // GetNewControl and MoveControl can move the list, so the earlier pointer is not used
            // again.
            it = lg_dialog_item(dlg, n);
            r = cr;
            // A hidden item's control stands kLgHiddenShift to the right, while the list keeps the
            // unshifted place beside a hidden flag; the shift is taken off before the rect is
            // stored.
            if (it->hidden) {
                r.left = static_cast<SInt16>(r.left - kLgHiddenShift);
                r.right = static_cast<SInt16>(r.right - kLgHiddenShift);
            }
        }
        object = reinterpret_cast<Handle>(c);
        break;
    }
    // The copied text belongs to the item and is disposed by release_item or
    // lg_dialog_closedialog.
    case statText:
    case editText:
        object = handle_with(it->data, it->length);
        // A text rect running from 0 to 16 becomes 1 to 16; one whose bottom is also 0 stays as it
        // is.
        if (r.top == 0 && r.bottom != 0)
            r.top = 1;
        break;
    // Icons and pictures come from resources, so the release code leaves these handles alone. Data
    // too short for an ID gives nil, which the drawing code skips.
    case iconItem:
        object = it->length >= 2 ? GetIcon(static_cast<SInt16>(be16(it->data))) : nullptr;
        break;
    case picItem:
        object = it->length >= 2 ? reinterpret_cast<Handle>(GetPicture(static_cast<SInt16>(be16(it->data))))
                                 : nullptr;
        break;
    // User items start with nil and draw nothing until a drawing procedure is set as their handle.
    default:
        break;
    }
    // Creating the object may have moved the list, so the entry is found afresh before it is
    // written.
    it = lg_dialog_item(dlg, n);
    it->handle = object;
    it->rect = r;
}

/* The next visible edit-text item after n in cyclic order (n itself when
 * it is the only one), or 0. */
SInt16 next_edit_item(DialogPtr dlg, SInt16 n)
{
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 step = 1; step <= count; ++step) {
        // Counts around the list from the item after n: with 5 items and n of 4 it visits 5, 1, 2,
        // 3 and last 4 itself. The second remainder keeps the index in range when n is below 1.
        const SInt32 i = ((n - 1 + step) % count + count) % count + 1;
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        if (lg_item_kind(it->type) == editText && !it->hidden)
            return static_cast<SInt16>(i);
    }
    return 0;
}

// Answers 0 when there is none, which callers use as false.
SInt16 first_edit_item(DialogPtr dlg)
{
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i)
        if (lg_item_kind(lg_dialog_item(dlg, i)->type) == editText && !lg_dialog_item(dlg, i)->hidden)
            return static_cast<SInt16>(i);
    return 0;
}

void set_te_rects(DialogPtr dlg, const Rect &r)
{
    TEHandle te = te_of(dlg);
    Rect dest = r;
    // Falls back to 16 when the record has no fixed line height.
    const SInt16 line = (**te).lineHeight > 0 ? (**te).lineHeight : 16;
    // A field less than two lines high gets a destination twice as wide as its view, so a long
    // line scrolls sideways instead of wrapping. At 16 high with 16-pixel lines, 16 is below 32,
    // and a 200-wide field wraps at 400.
    if (r.bottom - r.top < 2 * line && GetScriptManagerVariable(6) == 0)
        dest.right = static_cast<SInt16>(dest.left + 2 * (r.right - r.left));
    (**te).destRect = dest;
    (**te).viewRect = r;
}

/* Makes item n the active edit item. */
void activate_edit(DialogPtr dlg, SInt16 n)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    TEHandle te = te_of(dlg);
    // Quietly does nothing for a hidden item or one that is not edit text, so callers may pass
    // whatever item they have.
    if (!it || !te || lg_item_kind(it->type) != editText || it->hidden)
        return;
    in_port(dlg, [&] {
        TEDeactivate(te);
        // Brings the outgoing text back to its unscrolled place before the record changes hands. A
        // destination 40 to the left of the view gives dh of 40.
        const SInt16 dh = static_cast<SInt16>((**te).viewRect.left - (**te).destRect.left);
        const SInt16 dv = static_cast<SInt16>((**te).viewRect.top - (**te).destRect.top);
        if (dh || dv)
            TEScroll(dh, dv, te);
        // editField counts from 0 and item numbers from 1; -1 means no active field.
        lg_dialog_peek(dlg)->editField = static_cast<SInt16>(n - 1);
        it = lg_dialog_item(dlg, n);
        set_te_rects(dlg, it->rect);
        // The record borrows the item's own handle, so typing changes the item's text directly and
        // nothing has to be copied back. Its length field is 16 bits wide, hence the limit of
        // 32767.
        if (!it->handle)
            it->handle = NewHandle(0);
        (**te).hText = it->handle;
        (**te).teLength = static_cast<SInt16>(std::min<Size>(GetHandleSize(it->handle), 32767));
        // The text was swapped without TextEdit's knowledge, so the line starts must be worked out
        // again before selecting or drawing.
        TECalText(te);
        TESetSelect(0, 0, te);
        // A dialog further back gets its caret from the activate event instead.
        if (FrontWindow() == dlg)
            TEActivate(te);
    });
}

/* Reads the text style of item n from the dialog's 'ictb' and applies it
 * to the port; false when there is none. */
bool apply_ictb_style(DialogPtr dlg, SInt16 n)
{
    auto found = ictb_copies().find(dlg);
    if (found == ictb_copies().end() || !found->second || !*found->second)
        return false;
    Handle ictb = found->second;
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(ictb));
    const auto *base = reinterpret_cast<const UInt8 *>(*ictb);
    // Each item has a 4-byte entry, a flag word and the offset of its style record; item 3's entry
    // starts at byte 8.
    const std::size_t entry = static_cast<std::size_t>(n - 1) * 4;
    if (entry + 4 > size)
        return false;
    const UInt16 flags = be16(base + entry);
    const std::size_t at = be16(base + entry + 2);
    // A style record is 20 bytes long and must lie wholly inside the handle. Zero flags mean that
    // the item has no style.
    if (!flags || at + 20 > size)
        return false;
    const UInt8 *rec = base + at;
    if (flags & 0x1)
        TextFont(static_cast<SInt16>(be16(rec)));
    if (flags & 0x2)
        TextFace(static_cast<SInt16>(be16(rec + 2) & 0xFF));
    // Bit 0x4 sets the size outright; otherwise 0x10 adds a signed change to the port's size, so
    // 12 with -2 becomes 10.
    if (flags & 0x4)
        TextSize(static_cast<SInt16>(be16(rec + 4)));
    else if (flags & 0x10)
        TextSize(static_cast<SInt16>(dlg->txSize + static_cast<SInt16>(be16(rec + 4))));
    if (flags & 0x8) {
        const RGBColor fg{be16(rec + 6), be16(rec + 8), be16(rec + 10)};
        RGBForeColor(&fg);
    }
    if (flags & 0x2000) {
        const RGBColor bg{be16(rec + 12), be16(rec + 14), be16(rec + 16)};
        RGBBackColor(&bg);
    }
    if (flags & 0x4000)
        TextMode(static_cast<SInt16>(be16(rec + 18)));
    return true;
}

/* Static text with its parameters resolved. */
void draw_static_text(DialogPtr dlg, SInt16 n)
{
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it || !it->handle)
        return;
    // The resolved text is a separate handle that this method disposes; the item keeps its
    // unresolved text, ready for other parameters.
    Handle text = lg_dialog_resolve_text_params(it->handle);
    if (!text)
        return;
    const Rect r = lg_item_published_rect(*it);
    GrafPtr port = dlg;
    // Taken before the style is applied, so that one item's font and colours do not spill over
    // into the next item drawn.
    const SInt16 font = port->txFont, size = port->txSize, mode = port->txMode;
    const SInt16 face = port->txFace;
    RGBColor fg, bg;
    GetForeColor(&fg);
    GetBackColor(&bg);
    const bool styled = apply_ictb_style(dlg, n);
    // TETextBox gets a bare pointer into the handle, which must not move while it draws.
    HLock(text);
    TETextBox(*text, GetHandleSize(text), &r, teFlushDefault);
    DisposeHandle(text);
    if (styled) {
        TextFont(font);
        TextSize(size);
        TextMode(mode);
        TextFace(face);
        RGBForeColor(&fg);
        RGBBackColor(&bg);
    }
}

void draw_edit_text(DialogPtr dlg, SInt16 n)
{
    DialogPeek d = lg_dialog_peek(dlg);
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    Rect frame = lg_item_published_rect(*it);
    InsetRect(&frame, -3, -3);
    lg_darudivo_frame_gui_color(&frame, true);
    TEHandle te = d->textH;
    // The active field is drawn by the TextEdit record, which knows its scroll position and
    // selection; other fields are drawn as plain boxed text.
    if (d->editField == n - 1 && te) {
        // When the record already holds this text, refreshing its rects is enough, in case the
        // item was moved. Otherwise the item is activated afresh, which also resets the selection.
        if ((**te).hText == it->handle)
            set_te_rects(dlg, it->rect);
        else
            activate_edit(dlg, n);
        const Rect r = lg_item_published_rect(*lg_dialog_item(dlg, n));
        TEUpdate(&r, te);
    } else if (it->handle) {
        const Rect r = lg_item_published_rect(*it);
        HLock(it->handle);
        TETextBox(*it->handle, GetHandleSize(it->handle), &r, teFlushDefault);
        // The entry is looked up again because drawing may have moved the list.
        HUnlock(lg_dialog_item(dlg, n)->handle);
    }
}

/* The dialog's frame of an item: edit items are outset by 3. */
Rect drawn_rect(const LgDialogItem &it)
{
    Rect r = lg_item_published_rect(it);
    // Matches the frame draw_edit_text puts around the field, so that hiding, showing and clipping
    // include it: a top of 10 becomes 7 and a bottom of 26 becomes 29.
    if (lg_item_kind(it.type) == editText)
        InsetRect(&r, -3, -3);
    return r;
}

// Disabled means that a hit is not reported as a result; the item is still drawn.
bool item_disabled(const LgDialogItem &it)
{
    return (it.type & itemDisable) != 0;
}

/* The dialog that owns a text handle, and the item number. */
bool find_owner(Handle h, DialogPtr *dlg, SInt16 *n)
{
    // Searches the window list by comparing handles, since a caller setting text has nothing but
    // the handle. It must not be nil: items without an object hold nil and would match.
    for (WindowPeek w = reinterpret_cast<WindowPeek>(WindowList); w; w = w->nextWindow) {
        if (w->windowKind != dialogKind)
            continue;
        const auto d = reinterpret_cast<DialogPtr>(w);
        const SInt32 count = lg_dialog_item_count(d);
        for (SInt32 i = 1; i <= count; ++i) {
            if (lg_dialog_item(d, i)->handle == h) {
                *dlg = d;
                *n = static_cast<SInt16>(i);
                return true;
            }
        }
    }
    return false;
}

/* Converts a caller's 'DITL'-format handle into the native list in place. */
bool make_native_list(Handle items)
{
    const SignedByte state = HGetState(items);
    // Locked because the parser reads through a bare pointer while it allocates the new list.
    HLock(items);
    Handle native = lg_ditl_from_resource(reinterpret_cast<const UInt8 *>(*items),
                                          static_cast<std::size_t>(GetHandleSize(items)));
    HSetState(items, state);
    if (!native)
        return false;
    const Size size = GetHandleSize(native);
    SetHandleSize(items, size);
    // If the handle could not take the new size, nothing has been copied and it still holds the
    // caller's format.
    if (MemError() != noErr || GetHandleSize(items) != size) {
        DisposeHandle(native);
        return false;
    }
    std::memcpy(*items, *native, static_cast<std::size_t>(size));
    DisposeHandle(native);
    return true;
}

Handle empty_list()
{
    // A count less one of -1 stands for no items. Having a list even then lets
    // lg_dialog_appendditl grow it like any other.
    Handle h = NewHandleClear(lg_ditl_size(0));
    if (h)
        reinterpret_cast<LgItemList *>(*h)->countMinusOne = -1;
    return h;
}

/* A dialog floats above the document windows, and takes a transient
 * shell, as the application's start-up settings ask; what the caller's
 * pending options for the next window already chose stays. Both settings
 * off the floating way (dialogs do not float, no transient shell) make
 * dialogs ordinary windows. */
void dialog_window_options()
{
    const LgAppInfo &info = lg_darudivo_app_info;
    if (info.dialogsDoNotFloat && !info.dialogsTransient)
        return;
    const LgNextWindowOptions *pending = lg_window_next_window_block();
    // Flags that the caller has already chosen are left out of next, so the settings add to that
    // choice instead of replacing it.
    const UInt32 chosen = pending ? pending->flags : 0u;
    LgNextWindowOptions next{};
    if (!info.dialogsDoNotFloat && !(chosen & kLgNextFloating)) {
        next.flags |= kLgNextFloating;
        next.floating = 1;
    }
    if (info.dialogsTransient && !(chosen & kLgNextTransient)) {
        next.flags |= kLgNextTransient;
        next.transient = 1;
    }
    if (next.flags)
        lg_darudivo_next_window(&next);
}

// On success the dialog takes over native_items and the 'ictb' copy; on nil both still belong to
// the caller.
DialogPtr build(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                WindowPtr behind, Boolean goAway, SRefCon refCon, Handle native_items, Handle colours,
                Handle ictb, bool colour_window)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Without the caller's storage the record is allocated here, and freed here again if the
    // window cannot be made.
    void *record = storage ? storage : NewPtrClear(sizeof(DialogRecord));
    if (!record)
        return nullptr;
    dialog_window_options();
    WindowPtr w = nullptr;
    // A colour table or an explicit request gives a colour window. Either way it is created
    // hidden, whatever visible says, so that it does not appear before its items exist.
    if (colours || colour_window) {
        w = NewCWindow(record, bounds, title, false, procID, behind, goAway, refCon);
        if (w && colours) {
            HNoPurge(colours);
            SetWinColor(w, reinterpret_cast<WCTabHandle>(colours));
        }
    } else {
        w = NewWindow(record, bounds, title, false, procID, behind, goAway, refCon);
    }
    if (!w) {
        if (!storage)
            DisposePtr(static_cast<Ptr>(record));
        return nullptr;
    }
    DialogPtr dlg = w;
    DialogPeek d = lg_dialog_peek(dlg);
    // find_owner recognises dialogs on the window list by this kind.
    d->window.windowKind = dialogKind;
    d->items = native_items ? native_items : empty_list();
    d->aDefItem = 1;
    d->cancelItem = 0;
    d->editField = -1;
    // Port, size and font come before TENew, because a new text record takes its font settings
    // from the current port.
    SetPort(dlg);
    TextSize(12);
    TextFont(DlgFont);
    d->textH = TENew(&dlg->portRect, &dlg->portRect);
    if (d->textH) {
        TEAutoView(true, d->textH);
        // The record's own text is thrown away, since it works on the handle of whichever edit
        // item is active.
        if ((**d->textH).hText)
            DisposeHandle((**d->textH).hText);
        (**d->textH).hText = nullptr;
        (**d->textH).teLength = 0;
    }
    // Entered once the window exists, so a failure above leaves no entry behind.
    if (ictb)
        ictb_copies()[dlg] = ictb;
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i)
        create_object(dlg, static_cast<SInt16>(i));
    // Needs the text handles just created by create_object.
    if (SInt16 first = first_edit_item(dlg))
        SelectDialogItemText(dlg, first, 0, 0);
    if (visible)
        ShowWindow(dlg);
    SetPort(saved);
    return dlg;
}

DialogPtr new_dialog(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowPtr behind, Boolean goAway, SRefCon refCon, Handle items, bool colour)
{
    // The caller's handle is rewritten in place and becomes the dialog's list. Nil is allowed and
    // gives a dialog without items.
    if (items && !make_native_list(items))
        return nullptr;
    return build(storage, bounds, title, visible, procID, behind, goAway, refCon, items, nullptr, nullptr, colour);
}

/* Releases what an item owns and resets it. */
void release_item(DialogPtr dlg, SInt16 n, bool dispose_control)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it)
        return;
    const UInt8 kind = lg_item_kind(it->type);
    Handle object = it->handle;
    TEHandle te = te_of(dlg);
    // The text record must let go of a handle that is about to be disposed.
    if (te && object && (**te).hText == object) {
        (**te).hText = nullptr;
        (**te).teLength = 0;
    }
    // The entry is blanked before its object is freed, so the list does not point at a dead object
    // while the disposal runs.
    lg_dialog_store_item(dlg, n, 0, nullptr, nullptr, false);
    if (!object)
        return;
    if (kind == statText || kind == editText)
        DisposeHandle(object);
    else if (dispose_control && lg_item_is_control(kind))
        DisposeControl(reinterpret_cast<ControlHandle>(object));
}

/* The modal loop; false when it did not run because the front window is
 * not a dialog. */
bool modal_loop(ModalFilterUPP filter, SInt16 *itemHit)
{
    SInt16 dummy = 0;
    if (!itemHit)
        itemHit = &dummy;
    *itemHit = 0;
    WindowPtr front = FrontWindow();
    // The false answer lets lg_desk_modal end its accessory instead of waiting for a dialog that
    // cannot be reached.
    if (!lg_is_dialog(front))
        return false;
    DialogPtr dlg = front;
    // Tells the GUI layer which of the program's windows is the modal one.
    if (gui_window *gw = lg_window_gui_window(dlg))
        gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(gw));
    ModalFilterUPP checked =
        filter ? reinterpret_cast<ModalFilterUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(filter)))
               : nullptr;
    for (;;) {
        DialogPeek d = lg_dialog_peek(dlg);
        // With neither a filter nor an active field the loop can sleep 600 ticks, about ten
        // seconds. Otherwise it wakes after KeyRepThresh ticks, so that the filter and the caret
        // get regular null events.
        const UInt32 sleep = (!checked && d->editField < 0) ? 600 : static_cast<UInt32>(KeyRepThresh);
        SystemTask();
        EventRecord event{};
        // 383 is 511 - 128, the mask bits 0 to 8 without the one for disk insertion.
        WaitNextEvent(383, &event, sleep, nullptr);
        // A filter sees each event first and ends the loop by returning true, with the item it
        // stored. Return choosing the default button is handled here just for dialogs without a
        // filter.
        if (checked) {
            if (checked(dlg, &event, itemHit))
                return true;
        } else if (event.what == keyDown && (event.message & charCodeMask) == 13 &&
                   lg_dialog_item_enabled(dlg, d->aDefItem)) {
            *itemHit = d->aDefItem;
            return true;
        }
        // An event that is not the dialog's becomes a null event, so DialogSelect merely keeps the
        // caret blinking.
        if (!IsDialogEvent(&event))
            event.what = nullEvent;
        DialogPtr hit_dialog = nullptr;
        // A hit in some other dialog does not end this one's loop.
        if (DialogSelect(&event, &hit_dialog, itemHit) && hit_dialog == dlg)
            return true;
    }
}

} // namespace

/* ---- Creating and disposing ------------------------------------------------- */

void lg_dialog_initdialogs(void *)
{
    if (initialised)
        return;
    initialised = true;
    // -1 in both marks that no alert has been shown yet.
    ANumber = -1;
    ACount = -1;
    DlgFont = 0;
    DABeeper = reinterpret_cast<UniversalProcPtr>(&lg_dialog_dabeeper);
    Handle *strings = lg_dialog_dastrings();
    for (int i = 0; i < 4; ++i) {
        if (strings[i])
            DisposeHandle(strings[i]);
        strings[i] = nullptr;
    }
    // From here on a program asking Gestalt for 'ditl' finds the item-list calls.
    NewGestalt(kDitlSelector, &ditl_gestalt);
}

DialogPtr lg_dialog_newdialog(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                              SInt16 procID, WindowPtr behind, Boolean goAway, SRefCon refCon, Handle items)
{
    return new_dialog(storage, bounds, title, visible, procID, behind, goAway, refCon, items, false);
}

DialogPtr lg_dialog_newcolordialog(void *storage, const Rect *bounds, ConstStr255Param title, Boolean visible,
                                   SInt16 procID, WindowPtr behind, Boolean goAway, SRefCon refCon, Handle items)
{
    // The list is converted before the window is made, so a malformed one costs nothing but a nil
    // answer.
    if (items && !make_native_list(items))
        return nullptr;
    Handle colours = GetResource(kWctb, 0);
    // A missing 'wctb' 0 is no failure: the window is still a colour window, with no table set
    // here. The error is cleared so the program does not see it.
    ResErr = noErr;
    return build(storage, bounds, title, visible, procID, behind, goAway, refCon, items, colours, nullptr, true);
}

DialogPtr lg_dialog_getnewdialog(SInt16 id, void *storage, WindowPtr behind)
{
    // An optional 'dctb' with the dialog's own ID turns it into a colour window; without one it is
    // an ordinary window.
    Handle colours = GetResource(kDctb, id);
    if (colours)
        HNoPurge(colours);
    Handle ictb = GetResource(kIctb, id);
    if (ictb) {
        // The dialog needs a copy of its own, which it disposes when it closes, without touching
        // the resource. Until build succeeds, the failing exits below must dispose of this copy.
        if (HandToHand(&ictb) != noErr)
            return nullptr;
    }
    DialogTemplate t{};
    if (!lg_resource_struct("DLOG", id, &t)) {
        if (ictb)
            DisposeHandle(ictb);
        ResErr = noErr;
        return nullptr;
    }
    Handle ditl = GetResource(kDITL, t.itemsID);
    // A purged resource has a valid handle with nothing in it, so it is read in again.
    if (ditl && !*ditl)
        LoadResource(ditl);
    if (!ditl || !*ditl) {
        if (ictb)
            DisposeHandle(ictb);
        ResErr = noErr;
        return nullptr;
    }
    const SignedByte state = HGetState(ditl);
    HLock(ditl);
    // Parsing makes a new list and leaves the 'DITL' as it was, so several dialogs can be built
    // from the same resource.
    Handle items =
        lg_ditl_from_resource(reinterpret_cast<const UInt8 *>(*ditl), static_cast<std::size_t>(GetHandleSize(ditl)));
    HSetState(ditl, state);
    if (!items) {
        if (ictb)
            DisposeHandle(ictb);
        return nullptr;
    }
    DialogPtr dlg = build(storage, &t.boundsRect, t.title, t.visible, t.procID, behind, t.goAwayFlag, t.refCon,
                          items, colours, ictb, false);
    // build took nothing over, so the list and the style copy are released here.
    if (!dlg) {
        DisposeHandle(items);
        if (ictb)
            DisposeHandle(ictb);
    }
    ResErr = noErr;
    return dlg;
}

void lg_dialog_closedialog(DialogPtr dlg)
{
    if (!dlg)
        return;
    // A window that is not a dialog skips all this and is just closed.
    if (lg_is_dialog(dlg)) {
        const SInt32 count = lg_dialog_item_count(dlg);
        for (SInt32 i = 1; i <= count; ++i) {
            LgDialogItem *it = lg_dialog_item(dlg, i);
            const UInt8 kind = lg_item_kind(it->type);
            Handle object = it->handle;
            // Blanked first, so the list no longer names the text when it is disposed. Controls
            // are left to CloseWindow, which disposes of a window's controls.
            lg_dialog_store_item(dlg, static_cast<SInt16>(i), 0, nullptr, nullptr, false);
            if (object && (kind == statText || kind == editText))
                DisposeHandle(object);
        }
        DialogPeek d = lg_dialog_peek(dlg);
        // The active item's text was freed above, so the record has to drop its handle first;
        // TEDispose would otherwise free it a second time.
        if (d->textH) {
            (**d->textH).hText = nullptr;
            TEDispose(d->textH);
            d->textH = nullptr;
        }
        auto found = ictb_copies().find(dlg);
        if (found != ictb_copies().end()) {
            if (found->second)
                DisposeHandle(found->second);
            ictb_copies().erase(found);
        }
        lg_dialog_deregister_if_registered(dlg);
    }
    CloseWindow(dlg);
}

void lg_dialog_disposedialog(DialogPtr dlg)
{
    if (!dlg)
        return;
    // The list is fetched while the record still counts as a dialog. CloseDialog leaves both list
    // and record to the caller; here both are freed, so this call suits records that were
    // allocated with NewPtr.
    Handle items = lg_is_dialog(dlg) ? lg_dialog_peek(dlg)->items : nullptr;
    CloseDialog(dlg);
    if (items)
        DisposeHandle(items);
    DisposePtr(reinterpret_cast<Ptr>(dlg));
}

// Accepted and ignored, like the call below: lg_dialog_getnewdialog loads the resources it needs
// and does not count on their having been held in memory.
void lg_dialog_coulddialog(SInt16) {}
void lg_dialog_freedialog(SInt16) {}

/* ---- Drawing -------------------------------------------------------------------- */

void lg_dialog_updatedialog(DialogPtr dlg, RgnHandle rgn)
{
    if (!dlg || !reinterpret_cast<WindowPeek>(dlg)->visible || !rgn)
        return;
    in_port(dlg, [&] {
        const SInt32 count = lg_dialog_item_count(dlg);
        // Disabled controls are drawn first, from the last item to the first, so that the other
        // items come out on top of any they overlap.
        for (SInt32 i = count; i >= 1; --i) {
            const LgDialogItem *it = lg_dialog_item(dlg, i);
            const Rect r = lg_item_published_rect(*it);
            if (lg_item_is_control(it->type) && item_disabled(*it) && it->handle && RectInRgn(&r, rgn))
                Draw1Control(reinterpret_cast<ControlHandle>(it->handle));
        }
        for (SInt32 i = 1; i <= count; ++i) {
            const LgDialogItem *it = lg_dialog_item(dlg, i);
            const Rect r = drawn_rect(*it);
            const UInt8 kind = lg_item_kind(it->type);
            const bool empty = r.bottom <= r.top || r.right <= r.left;
            // An empty rect touches no region, yet a user item with one still has its procedure
            // called, since it may draw elsewhere in the dialog.
            if (!(kind == userItem && empty) && !RectInRgn(&r, rgn))
                continue;
            const auto n = static_cast<SInt16>(i);
            switch (kind) {
            case editText: draw_edit_text(dlg, n); break;
            case iconItem:
                if (it->handle) {
                    const Rect box = lg_item_published_rect(*it);
                    PlotIcon(&box, it->handle);
                }
                break;
            case picItem:
                if (it->handle) {
                    const Rect box = lg_item_published_rect(*it);
                    DrawPicture(reinterpret_cast<PicHandle>(it->handle), &box);
                }
                break;
            case userItem:
                if (it->handle) {
                    using UserItemProc = void (*)(DialogPtr, SInt16);
                    // A user item's handle is really a procedure pointer. It runs with the dialog
                    // as the current port.
                    auto proc = reinterpret_cast<UserItemProc>(
                        lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(it->handle)));
                    if (proc)
                        proc(dlg, n);
                }
                break;
            case statText: draw_static_text(dlg, n); break;
            default:
                // Disabled controls were drawn in the first pass and are skipped here.
                if (lg_item_is_control(it->type) && !item_disabled(*it) && it->handle)
                    Draw1Control(reinterpret_cast<ControlHandle>(it->handle));
                break;
            }
        }
        QDDone(dlg);
    });
}

void lg_dialog_drawdialog(DialogPtr dlg)
{
    if (!dlg)
        return;
    // Between BeginUpdate and EndUpdate the visible region is narrowed to the damaged part, so the
    // same call serves both a full redraw and an update event.
    lg_dialog_updatedialog(dlg, dlg->visRgn);
}

/* ---- Items ----------------------------------------------------------------------- */

void lg_dialog_setdialogitemtext(Handle h, ConstStr255Param text)
{
    if (!h || !text)
        return;
    SetHandleSize(h, text[0]);
    // If the handle could not grow, the text stays out, as copying would run past its end.
    if (GetHandleSize(h) != text[0])
        return;
    std::memcpy(*h, text + 1, text[0]);
    DialogPtr dlg = nullptr;
    SInt16 n = 0;
    // A handle that no dialog owns has its text changed all the same; there is just nothing to
    // redraw.
    if (!find_owner(h, &dlg, &n))
        return;
    DialogPeek d = lg_dialog_peek(dlg);
    // The TextEdit record shares this very handle, so its length and line starts must follow the
    // new text.
    const bool active = d->editField == n - 1 && d->textH && (**d->textH).hText == h;
    if (active) {
        (**d->textH).teLength = text[0];
        TECalText(d->textH);
    }
    // The new text of a hidden dialog appears when the dialog is drawn.
    if (!d->window.visible)
        return;
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    const UInt8 kind = lg_item_kind(it->type);
    in_port(dlg, [&] {
        const Rect r = lg_item_published_rect(*it);
        if (kind == statText) {
            EraseRect(&r);
            draw_static_text(dlg, n);
        } else if (kind == editText) {
            if (active) {
                TEUpdate(&r, d->textH);
            } else {
                EraseRect(&r);
                HLock(h);
                TETextBox(*h, GetHandleSize(h), &r, d->textH ? (**d->textH).just : static_cast<SInt16>(teFlushDefault));
                HUnlock(h);
            }
        }
    });
}

void lg_dialog_selectdialogitemtext(DialogPtr dlg, SInt16 n, SInt16 start, SInt16 end)
{
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it || lg_item_kind(it->type) != editText || it->hidden)
        return;
    // Must come before the selection is set, because activating resets it to the start of the
    // text.
    activate_edit(dlg, n);
    if (lg_dialog_peek(dlg)->editField == n - 1)
        in_port(dlg, [&] { TESetSelect(start, end, te_of(dlg)); });
}

void lg_dialog_hidedialogitem(DialogPtr dlg, SInt16 n)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it || it->hidden)
        return;
    DialogPeek d = lg_dialog_peek(dlg);
    // The active field passes to the next visible edit item. next_edit_item gives n back when
    // there is no other, and then no field is active.
    if (d->editField == n - 1) {
        const SInt16 next = next_edit_item(dlg, n);
        if (next && next != n) {
            activate_edit(dlg, next);
        } else {
            d->editField = -1;
            if (d->textH)
                in_port(dlg, [&] { TEDeactivate(d->textH); });
        }
    }
    it = lg_dialog_item(dlg, n);
    // Worked out before the item is marked hidden, as the published rect of a hidden item lies off
    // to the side and the wrong area would be erased.
    const Rect r = drawn_rect(*it);
    in_port(dlg, [&] {
        EraseRect(&r);
        InvalRect(&r);
    });
    it = lg_dialog_item(dlg, n);
    // A copy, because the entry it comes from is about to be rewritten. The rect is stored
    // unshifted; the last argument does the hiding.
    const Rect keep = it->rect;
    lg_dialog_store_item(dlg, n, it->type, it->handle, &keep, true);
}

void lg_dialog_showdialogitem(DialogPtr dlg, SInt16 n)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it || !it->hidden)
        return;
    const Rect keep = it->rect;
    lg_dialog_store_item(dlg, n, it->type, it->handle, &keep, false);
    // Harmless for items of other kinds, which activate_edit ignores.
    if (lg_dialog_peek(dlg)->editField < 0)
        activate_edit(dlg, n);
    it = lg_dialog_item(dlg, n);
    // Taken after the item is marked visible, so it is the place on screen. The drawing itself
    // waits for the next update event.
    const Rect r = drawn_rect(*it);
    in_port(dlg, [&] { InvalRect(&r); });
}

/* ---- Events ----------------------------------------------------------------------- */

Boolean lg_dialog_isdialogevent(const EventRecord *event)
{
    if (!event)
        return false;
    WindowPtr w = nullptr;
    switch (event->what) {
    case mouseDown: {
        WindowPtr hit = nullptr;
        // Clicks in the title bar, the close box or a window further back are not the dialog's;
        // the program has to deal with those itself.
        if (FindWindow(event->where, &hit) == inContent && hit == FrontWindow())
            w = hit;
        break;
    }
    // These events carry their window in the message, so a dialog behind the front window is
    // recognised too.
    case updateEvt:
    case activateEvt: w = reinterpret_cast<WindowPtr>(event->message); break;
    default: w = FrontWindow(); break;
    }
    return lg_is_dialog(w);
}

Boolean lg_dialog_dialogselect(const EventRecord *event, DialogPtr *dlgOut, SInt16 *itemHit)
{
    // Stand in when the caller passes nil, so the code below can store its answers without
    // testing.
    SInt16 dummy_item = 0;
    DialogPtr dummy_dlg = nullptr;
    if (!itemHit)
        itemHit = &dummy_item;
    if (!dlgOut)
        dlgOut = &dummy_dlg;
    *itemHit = -1;
    if (!event)
        return false;
    switch (event->what) {
    case nullEvent: {
        WindowPtr front = FrontWindow();
        // Gives the caret its chance to blink.
        if (lg_is_dialog(front) && lg_dialog_peek(front)->editField >= 0 && lg_dialog_peek(front)->textH)
            in_port(front, [&] { TEIdle(lg_dialog_peek(front)->textH); });
        return false;
    }
    case mouseDown: {
        WindowPtr w = nullptr;
        if (FindWindow(event->where, &w) != inContent || !lg_is_dialog(w))
            return false;
        DialogPtr dlg = w;
        bool result = false;
        in_port(dlg, [&] {
            Point pt = event->where;
            GlobalToLocal(&pt);
            // FindDialogItem counts from 0 and answers below 0 for no item; the return then leaves
            // just the lambda, with result still false.
            const SInt16 found = FindDialogItem(dlg, pt);
            if (found < 0)
                return;
            const auto n = static_cast<SInt16>(found + 1);
            *dlgOut = dlg;
            *itemHit = n;
            const LgDialogItem *it = lg_dialog_item(dlg, n);
            const UInt8 type = it->type;
            if (lg_item_is_control(type)) {
                auto c = reinterpret_cast<ControlHandle>(it->handle);
                // A hit counts if the control is visible and active (255 marks an inactive one)
                // and the mouse is released inside it. The -1 asks TrackControl to use the
                // control's own action procedure.
                if (!c || !(**c).contrlVis || (**c).contrlHilite == 255 || !TestControl(c, pt) ||
                    !TrackControl(c, pt, reinterpret_cast<ControlActionUPP>(-1))) {
                    *itemHit = -1;
                    return;
                }
            } else if (lg_item_kind(type) == editText) {
                // The field is made active first, so that the click places the caret in the field
                // under the mouse; with Shift held, it extends the selection.
                DialogPeek d = lg_dialog_peek(dlg);
                if (d->editField != n - 1)
                    activate_edit(dlg, n);
                if (d->textH)
                    TEClick(pt, (event->modifiers & shiftKey) != 0, d->textH);
            }
            // A disabled item is still stored in *itemHit, but the answer is false, so a modal
            // loop carries on.
            result = (type & itemDisable) == 0;
        });
        return result;
    }
    case keyDown:
    case autoKey: {
        WindowPtr front = FrontWindow();
        if (!lg_is_dialog(front))
            return false;
        DialogPtr dlg = front;
        DialogPeek d = lg_dialog_peek(dlg);
        // Without an active field, keys are not handled here and the caller may use them.
        if (d->editField < 0 || !d->textH)
            return false;
        *dlgOut = dlg;
        *itemHit = static_cast<SInt16>(d->editField + 1);
        const UInt8 c = static_cast<UInt8>(event->message & charCodeMask);
        const UInt8 key = static_cast<UInt8>((event->message & keyCodeMask) >> 8);
        in_port(dlg, [&] {
            TEHandle te = d->textH;
            // Command keys other than C, V and X are dropped, so they do not end up as typed text.
            if (event->modifiers & cmdKey) {
                if (c == 'C' || c == 'c')
                    TECopy(te);
                else if (c == 'V' || c == 'v')
                    TEPaste(te);
                else if (c == 'X' || c == 'x')
                    TECut(te);
                return;
            }
            // Tab moves to the next visible field and selects all its text. A lone field is its
            // own successor and is simply selected again.
            if (c == 9) {
                const SInt16 next = next_edit_item(dlg, static_cast<SInt16>(d->editField + 1));
                if (next) {
                    activate_edit(dlg, next);
                    *itemHit = next;
                    TESetSelect(0, 32767, te_of(dlg));
                }
                return;
            }
            // These key codes are F4, F2 and F3, the paste, cut and copy keys of an extended
            // keyboard.
            switch (key) {
            case 0x76: TEPaste(te); break;
            case 0x78: TECut(te); break;
            case 0x63: TECopy(te); break;
            default: TEKey(static_cast<CharParameter>(c), te); break;
            }
        });
        // After Tab this is the newly active field, not the one left behind.
        const LgDialogItem *it = lg_dialog_item(dlg, *itemHit);
        return it && (it->type & itemDisable) == 0;
    }
    case updateEvt: {
        WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
        if (lg_is_dialog(w)) {
            in_port(w, [&] {
                BeginUpdate(w);
                DrawDialog(w);
                EndUpdate(w);
            });
        }
        // Updating hits no item, so a modal loop carries on.
        return false;
    }
    case activateEvt: {
        WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
        if (lg_is_dialog(w) && lg_dialog_peek(w)->editField >= 0 && lg_dialog_peek(w)->textH) {
            in_port(w, [&] {
                // The flag tells activation from deactivation, so the caret shows while the dialog
                // is active.
                if (event->modifiers & activeFlag)
                    TEActivate(lg_dialog_peek(w)->textH);
                else
                    TEDeactivate(lg_dialog_peek(w)->textH);
            });
        }
        return false;
    }
    default: return false;
    }
}

void lg_dialog_modaldialog(ModalFilterUPP filter, SInt16 *itemHit)
{
    modal_loop(filter, itemHit);
}

// Differs from ModalDialog in telling whether the loop ran at all, which lg_desk_modal needs to
// know.
bool lg_dialog_modal_ran(ModalFilterUPP filter, SInt16 *itemHit)
{
    return modal_loop(filter, itemHit);
}

/* ---- Item lists ---------------------------------------------------------------------- */

void lg_dialog_appendditl(DialogPtr dlg, Handle ditl, SInt16 method)
{
    if (!dlg || !ditl || !*ditl || !lg_dialog_peek(dlg)->items)
        return;
    const SignedByte state = HGetState(ditl);
    HLock(ditl);
    LgDialogItem *added = nullptr;
    SInt32 n_added = 0;
    // The new items are parsed into a block of their own, so bad data is found before the dialog's
    // list changes.
    const bool parsed = lg_ditl_parse(reinterpret_cast<const UInt8 *>(*ditl),
                                      static_cast<std::size_t>(GetHandleSize(ditl)), &added, &n_added);
    HSetState(ditl, state);
    if (!parsed || n_added == 0)
        return;
    const Rect port = dlg->portRect;
    // By default the new items are laid over the dialog from its top left corner.
    Point offset{port.top, port.left};
    if (method == appendDITLRight) {
        offset = Point{port.top, port.right};
    } else if (method == appendDITLBottom) {
        offset = Point{port.bottom, port.left};
    } else if (method < 0) {
        // A negative method gives an item to place against: -3 starts at the top left of item 3.
        // If there is no such item, or it has no object, the default offset stands.
        const LgDialogItem *rel = lg_dialog_item(dlg, static_cast<SInt16>(-method));
        if (rel && rel->handle)
            offset = Point{rel->rect.top, rel->rect.left};
    }
    const SInt32 old = lg_dialog_item_count(dlg);
    Handle list = lg_dialog_peek(dlg)->items;
    SetHandleSize(list, lg_ditl_size(old + n_added));
    if (GetHandleSize(list) != lg_ditl_size(old + n_added)) {
        DisposePtr(reinterpret_cast<Ptr>(added));
        return;
    }
    // The pointer is taken after the resize, which may have moved the list.
    auto *items = reinterpret_cast<LgItemList *>(*list);
    std::memcpy(&items->items[old], added, static_cast<std::size_t>(n_added) * sizeof(LgDialogItem));
    // Raised before the loop so that the new entries can be looked up by number. With 3 old items
    // and 2 added, they fill indices 3 and 4 and the stored count less one is 4.
    items->countMinusOne = static_cast<SInt16>(old + n_added - 1);
    DisposePtr(reinterpret_cast<Ptr>(added));
    SInt16 right = port.right, bottom = port.bottom;
    for (SInt32 i = old + 1; i <= old + n_added; ++i) {
        LgDialogItem *it = lg_dialog_item(dlg, i);
        it->rect.left = static_cast<SInt16>(it->rect.left + offset.h);
        it->rect.right = static_cast<SInt16>(it->rect.right + offset.h);
        it->rect.top = static_cast<SInt16>(it->rect.top + offset.v);
        it->rect.bottom = static_cast<SInt16>(it->rect.bottom + offset.v);
        right = std::max(right, it->rect.right);
        bottom = std::max(bottom, it->rect.bottom);
        // Done after the rect has been moved, because the control or text is created from it.
        in_port(dlg, [&] { create_object(dlg, static_cast<SInt16>(i)); });
    }
    // The window grows in the direction the items were added, just far enough for the outermost
    // one; it does not shrink.
    if (method == appendDITLRight && right > port.right)
        SizeWindow(dlg, static_cast<SInt16>(right - port.left), static_cast<SInt16>(port.bottom - port.top), true);
    else if (method == appendDITLBottom && bottom > port.bottom)
        SizeWindow(dlg, static_cast<SInt16>(port.right - port.left), static_cast<SInt16>(bottom - port.top), true);
    // A dialog that had no active field gets one if the added items bring it.
    if (lg_dialog_peek(dlg)->editField < 0) {
        if (SInt16 first = first_edit_item(dlg))
            activate_edit(dlg, first);
    }
}

void lg_dialog_shortenditl(DialogPtr dlg, SInt16 n)
{
    const SInt32 count = lg_dialog_item_count(dlg);
    // A negative n removes nothing, and one above the count removes every item.
    const SInt32 drop = std::clamp<SInt32>(n, 0, count);
    if (drop == 0)
        return;
    // Works from the end so that the remaining numbers do not change. Hiding comes first: it
    // erases the item and moves the active field on while the object still exists.
    for (SInt32 i = count; i > count - drop; --i) {
        HideDialogItem(dlg, static_cast<SInt16>(i));
        release_item(dlg, static_cast<SInt16>(i), true);
    }
    DialogPeek d = lg_dialog_peek(dlg);
    // With 5 items and 2 dropped, 3 remain and the stored value is 2. The count is lowered before
    // the handle shrinks, so it does not reach past the end.
    reinterpret_cast<LgItemList *>(*d->items)->countMinusOne = static_cast<SInt16>(count - drop - 1);
    SetHandleSize(d->items, lg_ditl_size(count - drop));
    // editField counts from 0, so with 3 items left a value of 3 or more names a removed one.
    if (d->editField >= count - drop) {
        d->editField = -1;
        if (d->textH)
            (**d->textH).hText = nullptr;
    }
}

/* ---- Other calls ----------------------------------------------------------------------- */

void lg_dialog_errorsound(SoundUPP proc)
{
    // Replaces the beeper installed by lg_dialog_initdialogs.
    DABeeper = reinterpret_cast<UniversalProcPtr>(proc);
}

void lg_dialog_dabeeper(SInt16 n)
{
    for (SInt16 i = 0; i < n; ++i)
        gui_beep();
}

// Works out where the dialog's top left corner should go, in global coordinates, without moving
// it. Without a window it centres on the Window Manager port.
void lg_dialog_center_dialog(DialogPtr dlg, Point *pt, WindowPtr window)
{
    if (!dlg || !pt)
        return;
    Rect ref{};
    if (window) {
        ref = window->portRect;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(window);
        // The window's rect is in its own coordinates, so its corner is turned into a global point
        // and the size added back on.
        Point origin{ref.top, ref.left};
        LocalToGlobal(&origin);
        SetPort(saved);
        ref = Rect{origin.v, origin.h, static_cast<SInt16>(origin.v + (ref.bottom - ref.top)),
                   static_cast<SInt16>(origin.h + (ref.right - ref.left))};
    } else if (WMgrPort) {
        ref = WMgrPort->portRect;
    }
    const Rect &mine = dlg->portRect;
    // On a 640-wide area starting at 0, a 300-wide dialog goes to 320 - 150, that is 170.
    pt->h = static_cast<SInt16>(ref.left + (ref.right - ref.left) / 2 - (mine.right - mine.left) / 2);
    pt->v = static_cast<SInt16>(ref.top + (ref.bottom - ref.top) / 2 - (mine.bottom - mine.top) / 2);
}

/* ---- Edit-field clipboard glue ------------------------------------------------------------- */

namespace {
// Does nothing when the dialog is nil or has no active field, so a program's Edit menu can call
// these without testing first.
template <typename F> void on_edit_field(DialogPtr dlg, F call)
{
    if (!dlg)
        return;
    DialogPeek d = lg_dialog_peek(dlg);
    if (d->editField >= 0 && d->textH)
        call(d->textH);
}
} // namespace

void DialogCut(DialogPtr dlg)
{
    on_edit_field(dlg, [](TEHandle te) { TECut(te); });
}

void DialogCopy(DialogPtr dlg)
{
    on_edit_field(dlg, [](TEHandle te) { TECopy(te); });
}

void DialogPaste(DialogPtr dlg)
{
    on_edit_field(dlg, [](TEHandle te) { TEPaste(te); });
}

void DialogDelete(DialogPtr dlg)
{
    // Unlike cutting, this leaves the TextEdit scrap as it was.
    on_edit_field(dlg, [](TEHandle te) { TEDelete(te); });
}

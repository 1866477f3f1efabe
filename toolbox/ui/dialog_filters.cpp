/* The standard filters of modal dialogs (default and cancel items, cursor
 * tracking, dragging of dialogs behind a modal one) and the filter stack
 * on which the library's own dialogs register. */
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/events.h"
#include "toolbox/ui/control.h"

namespace {

LgFilterEntry filter_stack[kLgFilterStackSize] = {};
int filter_top = -1;

/* A default modal hook set by call, which takes the place of the one the
 * application gave in its start-up block; nil: that one. */
ModalFilterUPP default_modal_hook = nullptr;

constexpr SInt16 kIBeamCursor = 1;
constexpr UInt8 kCommandKeyByte = 6;
constexpr UInt8 kCommandKeyBit = 0x80;

/* Keeps the Command key down in KeyMap while a dialog behind the modal one
 * is dragged or redrawn, so that it is not brought to the front. */
class CommandHeld {
public:
    CommandHeld() : saved_(KeyMapLM[kCommandKeyByte]) { KeyMapLM[kCommandKeyByte] |= kCommandKeyBit; }
    ~CommandHeld() { KeyMapLM[kCommandKeyByte] = saved_; }
    CommandHeld(const CommandHeld &) = delete;
    CommandHeld &operator=(const CommandHeld &) = delete;

private:
    UInt8 saved_;
};

Rect drag_bounds()
{
    RgnHandle gray = GetGrayRgn();
    if (gray && *gray)
        return (**gray).rgnBBox;
    return Rect{-32767, -32767, 32767, 32767};
}

void redraw(DialogPtr dlg)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(dlg);
    BeginUpdate(dlg);
    DrawDialog(dlg);
    EndUpdate(dlg);
    SetPort(saved);
}

LgFilterEntry *registered(DialogPtr dlg)
{
    for (int i = filter_top; i >= 0; --i)
        if (filter_stack[i].dialog == dlg)
            return &filter_stack[i];
    return nullptr;
}

/* What GetDialogItem reports for an item that is not there: type 0, no
 * handle and an empty rectangle. */
bool missing(DialogPtr, const LgDialogItem *it)
{
    if (!it)
        return true;
    const Rect r = it->rect;
    return it->type == 0 && !it->handle && (r.bottom <= r.top || r.right <= r.left);
}

} // namespace

/* ---- Filter stack ------------------------------------------------------------ */

LgFilterEntry *lg_dialog_filter_stack(int *top)
{
    if (top)
        *top = filter_top;
    return filter_stack;
}

void lg_dialog_register_filter_proc(DialogPtr dialog, ModalFilterUPP filter)
{
    if (filter_top + 1 >= kLgFilterStackSize) {
        /* The stack is full: the dialog runs without being kept alive by
         * the modal dialogs above it, and nothing else changes. */
        lg_warning("lg_dialog_register_filter_proc: the filter stack is full, dialog %p not registered",
                   static_cast<void *>(dialog));
        return;
    }
    ++filter_top;
    filter_stack[filter_top] = LgFilterEntry{dialog, filter, 0};
}

void lg_dialog_deregister_filter_proc(DialogPtr dialog)
{
    /* The dialog's entry goes wherever it is, so that no stale entry is
     * called after the dialog is gone. */
    for (int i = filter_top; i >= 0; --i) {
        if (filter_stack[i].dialog != dialog)
            continue;
        for (int j = i; j < filter_top; ++j)
            filter_stack[j] = filter_stack[j + 1];
        filter_stack[filter_top] = LgFilterEntry{};
        --filter_top;
        return;
    }
    lg_warning("lg_dialog_deregister_filter_proc: dialog %p is not registered", static_cast<void *>(dialog));
}

void lg_dialog_deregister_if_registered(DialogPtr dialog)
{
    if (registered(dialog))
        lg_dialog_deregister_filter_proc(dialog);
}

void lg_dialog_set_default_modal_hook(ModalFilterUPP hook)
{
    default_modal_hook = hook;
}

void lg_dialog_call_default_modal_hook(EventRecord *event)
{
    /* The start-up block's hook is read at each call: it is how the
     * application draws its own windows while one of the library's modal
     * dialogs runs (left unread, they stayed blank until the dialog went). */
    const ProcPtr given = default_modal_hook ? reinterpret_cast<ProcPtr>(default_modal_hook)
                                             : lg_darudivo_app_info.defaultModalHook;
    if (!given)
        return;
    auto hook = reinterpret_cast<ModalFilterUPP>(lg_base_check_mac_proc_ptr(given));
    SInt16 item = 0;
    if (hook)
        hook(FrontWindow(), event, &item);
}

/* ---- The standard filter ------------------------------------------------------ */

Boolean lg_dialog_stdfilterproc(DialogPtr dlg, EventRecord *event, SInt16 *item)
{
    if (!dlg || !event)
        return false;
    DialogPeek d = lg_dialog_peek(dlg);
    const UInt8 flags = static_cast<UInt8>(d->window.spareFlag);
    switch (event->what) {
    case nullEvent: {
        if (!(flags & kDialogTracksCursor))
            return false;
        Point pt;
        GetMouse(&pt);
        const SInt16 at = lg_dialog_finddialogitem(dlg, pt);
        const LgDialogItem *it = at >= 0 ? lg_dialog_item(dlg, at + 1) : nullptr;
        if (it && lg_item_kind(it->type) == editText) {
            if (CursHandle beam = GetCursor(kIBeamCursor); beam && *beam)
                SetCursor(*beam);
        } else {
            InitCursor();
        }
        return false;
    }
    case keyDown:
    case autoKey: {
        const UInt8 c = static_cast<UInt8>(event->message & charCodeMask);
        if ((flags & kDialogHasDefaultItem) && (c == 13 || c == 3)) {
            if (!lg_dialog_item_enabled(dlg, d->aDefItem))
                return false;
            if (item)
                *item = d->aDefItem;
            return true;
        }
        if ((flags & kDialogHasCancelItem) && (c == 27 || (c == '.' && (event->modifiers & cmdKey)))) {
            if (!lg_dialog_item_enabled(dlg, d->cancelItem))
                return false;
            if (item)
                *item = d->cancelItem;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

OSErr lg_dialog_getstdfilterproc(ModalFilterUPP *proc)
{
    if (proc)
        *proc = &lg_dialog_stdfilterproc;
    return noErr;
}

OSErr lg_dialog_get_sfp_with_drag(ModalFilterUPP *proc)
{
    if (proc)
        *proc = &lg_dialog_sfp_with_drag;
    return noErr;
}

Boolean lg_dialog_sfp_with_drag(DialogPtr dlg, EventRecord *event, SInt16 *item)
{
    if (!dlg || !event)
        return false;
    if (event->what == mouseDown) {
        WindowPtr w = nullptr;
        const SInt16 part = FindWindow(event->where, &w);
        if (w == dlg && part == inDrag) {
            const Rect bounds = drag_bounds();
            DragWindow(dlg, event->where, &bounds);
            if (item)
                *item = -1;
            return true;
        }
        if (w == dlg && part == inGoAway) {
            if (item)
                *item = -100;
            return true;
        }
    }
    /* Another registered dialog: an update to draw, or a drag of it. */
    DialogPtr other = nullptr;
    bool drag = false;
    if (event->what == updateEvt) {
        other = reinterpret_cast<DialogPtr>(event->message);
    } else if (event->what == mouseDown) {
        WindowPtr w = nullptr;
        if (FindWindow(event->where, &w) == inDrag) {
            other = w;
            drag = true;
        }
    }
    LgFilterEntry *entry = other && other != dlg ? registered(other) : nullptr;
    if (entry) {
        bool taken = false;
        if (entry->filter && !entry->busy) {
            auto f = reinterpret_cast<ModalFilterUPP>(
                lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(entry->filter)));
            if (f) {
                entry->busy = 1;
                SInt16 its = 0;
                taken = f(other, event, &its) != 0;
                /* The stack may have moved under the filter. */
                if (LgFilterEntry *again = registered(other))
                    again->busy = 0;
            }
        }
        if (!taken) {
            CommandHeld command;
            if (drag) {
                const Rect bounds = drag_bounds();
                DragWindow(other, event->where, &bounds);
                if (item)
                    *item = -1;
            } else {
                redraw(other);
            }
        }
        event->what = nullEvent;
        return lg_dialog_stdfilterproc(dlg, event, item);
    }
    lg_dialog_call_default_modal_hook(event);
    return lg_dialog_stdfilterproc(dlg, event, item);
}

/* ---- Default, cancel and cursor settings --------------------------------------- */

OSErr lg_dialog_setdialogdefaultitem(DialogPtr dlg, SInt16 item)
{
    if (!dlg)
        return paramErr;
    const LgDialogItem *it = lg_dialog_item(dlg, item);
    if (missing(dlg, it))
        return paramErr;
    const UInt8 kind = lg_item_kind(it->type);
    const bool button = kind == ctrlItem + btnCtrl;
    if (!button && kind != userItem)
        return paramErr;
    DialogPeek d = lg_dialog_peek(dlg);
    if (d->window.spareFlag & kDialogHasDefaultItem) {
        const SInt32 count = lg_dialog_item_count(dlg);
        for (SInt32 i = 1; i <= count; ++i) {
            const LgDialogItem *other = lg_dialog_item(dlg, i);
            if (i != item && lg_item_kind(other->type) == ctrlItem + btnCtrl && other->handle)
                lg_darudivo_control_default_ring(reinterpret_cast<ControlHandle>(other->handle), false);
        }
    }
    d->aDefItem = item;
    d->window.spareFlag = static_cast<Boolean>(d->window.spareFlag | kDialogHasDefaultItem);
    if (button && it->handle)
        return lg_darudivo_control_default_ring(reinterpret_cast<ControlHandle>(it->handle), true);
    return noErr;
}

/* A rounded frame drawn around one of a dialog's buttons makes that button
 * the default, as programs that draw their own ring expect. */
void lg_dialog_default_item_from_control(DialogPtr dlg, ControlHandle control)
{
    if (!dlg || !control)
        return;
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i) {
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        if (lg_item_kind(it->type) == ctrlItem + btnCtrl && it->handle == reinterpret_cast<Handle>(control)) {
            lg_dialog_setdialogdefaultitem(dlg, static_cast<SInt16>(i));
            return;
        }
    }
}

OSErr lg_dialog_setdialogcancelitem(DialogPtr dlg, SInt16 item)
{
    if (!dlg)
        return paramErr;
    const LgDialogItem *it = lg_dialog_item(dlg, item);
    if (missing(dlg, it))
        return paramErr;
    const UInt8 kind = lg_item_kind(it->type);
    if (kind != ctrlItem + btnCtrl && kind != userItem)
        return noErr;
    DialogPeek d = lg_dialog_peek(dlg);
    d->cancelItem = item;
    d->window.spareFlag = static_cast<Boolean>(d->window.spareFlag | kDialogHasCancelItem);
    return noErr;
}

OSErr lg_dialog_setdialogtrackscursor(DialogPtr dlg, Boolean on)
{
    if (!dlg)
        return paramErr;
    DialogPeek d = lg_dialog_peek(dlg);
    d->window.spareFlag = static_cast<Boolean>(on ? (d->window.spareFlag | kDialogTracksCursor)
                                                  : (d->window.spareFlag & ~kDialogTracksCursor));
    return noErr;
}

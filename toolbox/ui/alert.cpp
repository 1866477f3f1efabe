/* Alerts: Alert, StopAlert, NoteAlert and CautionAlert over 'ALRT' and
 * 'DITL' resources, their stages and sounds, the modal dialog with its
 * icon, and the native message box that may stand in for it. */
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"
#include "toolbox/ui/window_internal.h"

#include <cstring>
#include <string>
#include <vector>

using lg::be16;

namespace {

// Puts up an alert from its resources and returns the number of the chosen item, or -1 when there
// is none. The public calls differ in icon and trap word and share run_alert, which loads the
// template and item list, advances the stage, sounds it and, if the stage asks for a box, builds a
// hidden dialog. With native alerts on, the dialog's items are first turned into a message box; if
// that yields nothing, the dialog itself is shown and run modally. The stage count lives in
// ANumber and ACount and so carries over between calls.
constexpr ResType kALRT = 0x414C5254;
constexpr ResType kDITL = 0x4449544C;
constexpr std::size_t kAlrtSize = 12; /* bounds, item-list id, stages */
// run_alert compares these with lg_current_trap to tell a program's trap call from a call made by
// library code.
constexpr UInt16 kTrapAlert = 0xA985, kTrapStopAlert = 0xA986, kTrapNoteAlert = 0xA987, kTrapCautionAlert = 0xA988;
constexpr SInt16 kNoItem = -1;

bool native_alerts = false;
bool native_shortcuts = false;

/* Restores a resource's handle state when the alert is done with it. */
class KeptResource {
public:
    // The state is read before HNoPurge changes it, so the destructor can put back a purgeable
    // flag. A null handle is accepted and left alone throughout.
    explicit KeptResource(Handle h) : h_(h), state_(h ? HGetState(h) : 0)
    {
        if (h_)
            HNoPurge(h_);
    }
    ~KeptResource()
    {
        if (h_)
            HSetState(h_, state_);
    }
    KeptResource(const KeptResource &) = delete;
    KeptResource &operator=(const KeptResource &) = delete;

private:
    Handle h_;
    SignedByte state_;
};

Handle loaded(ResType type, SInt16 id)
{
    // GetResource can give a handle whose data is not in memory; LoadResource then reads it in.
    // The caller gets null unless there is data behind the handle.
    Handle h = GetResource(type, id);
    if (h && !*h)
        LoadResource(h);
    return h && *h ? h : nullptr;
}

void beep(SInt16 count)
{
    auto proc = reinterpret_cast<SoundProcPtr>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(DABeeper)));
    if (proc)
        proc(count);
}

void control_title(const LgDialogItem &it, Str255 title)
{
    if (it.handle && *it.handle) {
        GetControlTitle(reinterpret_cast<ControlHandle>(it.handle), title);
        return;
    }
    title[0] = it.length;
    std::memcpy(title + 1, it.data, it.length);
}

bool enabled_button(const LgDialogItem &it)
{
    return lg_item_kind(it.type) == ctrlItem + btnCtrl && (it.type & itemDisable) == 0;
}

/* The item that closing the native box stands for: the dialog's cancel
 * item, else a button titled Cancel, else none (the default). */
SInt16 close_item(DialogPtr dlg)
{
    DialogPeek d = lg_dialog_peek(dlg);
    if ((d->window.spareFlag & kDialogHasCancelItem) && d->cancelItem)
        return d->cancelItem;
    // The literal is split because C is a hexadecimal digit: joined up, the escape would run on
    // into the word.
    static const unsigned char kCancel[] = "\x06"
                                           "Cancel";
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i) {
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        if (!enabled_button(*it))
            continue;
        Str255 title;
        control_title(*it, title);
        if (RelString(title, kCancel, false, true) == 0)
            return static_cast<SInt16>(i);
    }
    return 0;
}

/* The native message box; 0 when it declines. */
SInt16 native_alert(DialogPtr dlg, SInt16 icon, ModalFilterUPP filter)
{
    DialogPeek d = lg_dialog_peek(dlg);
    const LgDialogItem *def = lg_dialog_item(dlg, d->aDefItem);
    if (!def || !enabled_button(*def))
        return 0;
    // The mask is opened to every event kind while the box is up, key releases included; each
    // later return must restore it.
    const SInt16 saved_mask = SysEvtMask;
    SysEvtMask = static_cast<SInt16>(0xFFFF);

    std::vector<std::string> titles;
    std::vector<SInt16> items;
    std::string message;
    bool first_icon = true;
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i) {
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        const UInt8 kind = lg_item_kind(it->type);
        if (enabled_button(*it)) {
            /* More buttons than a box holds: the first twenty are shown. */
            if (titles.size() < static_cast<std::size_t>(kGuiAlertMaxButtons)) {
                Str255 title;
                control_title(*it, title);
                titles.emplace_back(reinterpret_cast<const char *>(title + 1), title[0]);
                // items runs parallel to titles and turns a button's place in the box back into
                // its dialog item: with buttons at items 1 and 3, the second button stands for
                // item 3.
                items.push_back(static_cast<SInt16>(i));
            }
        } else if (kind == iconItem && first_icon) {
            first_icon = false;
            // An icon given by the caller wins; plain Alert passes -1 and takes the one in its
            // item list.
            if (icon == -1)
                icon = lg_dialog_get_item_id(dlg, static_cast<SInt16>(i));
        } else if (kind == statText) {
            Handle text = lg_dialog_resolve_text_params(it->handle);
            if (!text) {
                SysEvtMask = saved_mask;
                return 0;
            }
            if (!message.empty())
                message += "\n\n";
            message.append(*text, static_cast<std::size_t>(GetHandleSize(text)));
            DisposeHandle(text);
        }
    }
    /* A text may hold zero bytes; the box shows up to the first. */
    message = message.c_str();
    // The buttons point into the strings in titles, so they are made once that vector has stopped
    // growing; a reallocation would leave the pointers dangling.
    std::vector<GuiAlertButton> buttons;
    for (std::size_t i = 0; i < titles.size(); ++i)
        buttons.push_back(GuiAlertButton{titles[i].c_str(), items[i]});
    // Icons 0, 1 and 2 are the stop, note and caution icons and become kinds 4, 2 and 3; every
    // other number gives kind 0.
    const int kind = icon == 0 ? 4 : icon == 1 ? 2 : icon == 2 ? 3 : 0;
    if (!gui_alert_create(kind, message.c_str(), native_shortcuts, d->aDefItem, static_cast<int>(buttons.size()),
                          buttons.data(), close_item(dlg))) {
        SysEvtMask = saved_mask;
        return 0;
    }
    ModalFilterUPP f =
        filter ? reinterpret_cast<ModalFilterUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(filter)))
               : nullptr;
    SInt16 chosen = 0;
    std::intptr_t result = 0;
    while ((result = gui_alert_result()) == 0) {
        EventRecord event{};
        // The short sleep keeps gui_alert_result polled. The return value is ignored, so the
        // filter sees null events as well and can end the alert after a time.
        WaitNextEvent(383, &event, 10, nullptr);
        if (f) {
            SInt16 item = 0;
            if (f(dlg, &event, &item) && item != 0) {
                chosen = item;
                break;
            }
        }
    }
    gui_alert_dispose();
    // A filter's choice takes precedence. Otherwise result counts buttons from 1; a number outside
    // the list leaves 0, which sends run_alert on to the ordinary dialog.
    if (!chosen && result >= 1 && static_cast<std::size_t>(result) <= items.size())
        chosen = items[static_cast<std::size_t>(result - 1)];
    SysEvtMask = saved_mask;
    return chosen;
}

/* The library's alert filter: dragging, then the buttons' keyboard
 * shortcuts. */
Boolean alert_filter(DialogPtr dlg, EventRecord *event, SInt16 *item)
{
    if (lg_dialog_sfp_with_drag(dlg, event, item)) {
        // A negative item becomes 0, so the event counts as handled and the loop that called the
        // filter goes on.
        if (item && *item < 0)
            *item = 0;
        return true;
    }
    if (!native_shortcuts || !event || (event->what != keyDown && event->what != autoKey))
        return false;
    const unsigned char typed[2] = {1, static_cast<unsigned char>(event->message & charCodeMask)};
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i) {
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        if (!lg_item_is_control(it->type))
            continue;
        Str255 title;
        control_title(*it, title);
        if (title[0] == 0)
            continue;
        const unsigned char first[2] = {1, title[1]};
        const UInt16 saved_trap = lg_current_trap;
        lg_current_trap = 0;
        const SInt16 order = RelString(typed, first, false, true);
        lg_current_trap = saved_trap;
        if (order != 0)
            continue;
        if (item)
            *item = static_cast<SInt16>(i);
        /* The key's release belongs to this choice, not to what follows. */
        const UInt32 give_up = TickCount() + 300;
        // The deadline, 300 ticks or about five seconds, ends the wait if the release does not
        // arrive.
        for (EventRecord up{}; TickCount() < give_up;) {
            if (WaitNextEvent(49, &up, static_cast<UInt32>(KeyRepThresh), nullptr) && up.what == keyUp)
                break;
        }
        return true;
    }
    return false;
}

SInt16 run_alert(SInt16 id, ModalFilterUPP filter, SInt16 icon, UInt16 own_trap)
{
    /* Through its own trap without a filter, ModalDialog's own handling
     * runs; library code calling the routine gets the library's filter. */
    if (!filter && lg_current_trap != own_trap)
        filter = &alert_filter;
    Handle alrt = loaded(kALRT, id);
    if (!alrt || GetHandleSize(alrt) < static_cast<Size>(kAlrtSize))
        return kNoItem;
    KeptResource keep_alrt(alrt);
    // The handle is unpurgeable but not locked, so the bytes are read out here, before the next
    // Resource Manager call can move them.
    const auto *a = reinterpret_cast<const UInt8 *>(*alrt);
    const Rect bounds{static_cast<SInt16>(be16(a)), static_cast<SInt16>(be16(a + 2)), static_cast<SInt16>(be16(a + 4)),
                      static_cast<SInt16>(be16(a + 6))};
    const SInt16 items_id = static_cast<SInt16>(be16(a + 8));
    const UInt16 stages = be16(a + 10);
    Handle ditl = loaded(kDITL, items_id);
    if (!ditl)
        return kNoItem;
    KeptResource keep_ditl(ditl);

    // Reached after both resources are in hand, so an alert that cannot load does not use up a
    // stage.
    const UInt8 stage = lg_alert_next_stage(id, stages);
    // The low two bits choose the sound, bit 2 asks for the box and bit 3 makes item 2 the
    // default: stage 13 is sound 1, a box and item 2. The sound comes even when no box follows.
    beep(static_cast<SInt16>(stage & 3));
    if (!(stage & 4))
        return kNoItem;

    // The dialog takes over the item list it is given and DisposeDialog frees it, so it gets a
    // copy and the resource stays whole.
    Handle copy = ditl;
    if (HandToHand(&copy) != noErr || !copy)
        return kNoItem;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    static const unsigned char kTitle[] = "\x06"
                                          "QAlert";
    /* An alert floats whatever the settings for dialogs say. */
    LgNextWindowOptions next{};
    next.flags = kLgNextFloating;
    next.floating = 1;
    lg_darudivo_next_window(&next);
    // Made invisible, since the native box may replace it, and in front of the other windows,
    // which is what -1 asks for.
    DialogPtr dlg = NewDialog(nullptr, &bounds, kTitle, false, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0,
                              copy);
    if (!dlg) {
        /* Options nobody took would shape the next window of the program. */
        lg_wm::free_next_window(lg_wm::take_next_window());
        DisposeHandle(copy);
        return kNoItem;
    }
    SetDialogDefaultItem(dlg, static_cast<SInt16>((stage & 8) ? 2 : 1));
    SetPort(dlg);
    SInt16 item = 0;
    if (native_alerts)
        item = native_alert(dlg, icon, filter);
    if (!item) {
        ShowWindow(dlg);
        if (icon != -1) {
            if (Handle h = GetIcon(icon)) {
                const Rect box{10, 20, 42, 52};
                PlotIcon(&box, h);
            }
        }
        while (item == 0) {
            /* ModalDialog does nothing when the front window is not a
             * dialog; the alert then ends without an item. */
            if (!lg_dialog_modal_ran(filter, &item)) {
                item = kNoItem;
                break;
            }
        }
    }
    DisposeDialog(dlg);
    SetPort(saved);
    return item;
}

} // namespace

UInt8 lg_alert_next_stage(SInt16 id, UInt16 stages)
{
    // Another alert's id starts the count afresh; the same id in a row climbs from stage 0 to 3
    // and stays there. The first stage is the lowest four bits: with stages 0x5D74 the calls give
    // 4, 7, 13, 5 and then 5 again.
    if (id != ANumber) {
        ANumber = id;
        ACount = -1;
    }
    if (ACount < 3)
        ++ACount;
    return static_cast<UInt8>((stages >> (4 * ACount)) & 0xF);
}

SInt16 lg_dialog_alert(SInt16 id, ModalFilterUPP filter)
{
    return run_alert(id, filter, -1, kTrapAlert);
}

SInt16 lg_dialog_stopalert(SInt16 id, ModalFilterUPP filter)
{
    return run_alert(id, filter, 0, kTrapStopAlert);
}

SInt16 lg_dialog_notealert(SInt16 id, ModalFilterUPP filter)
{
    return run_alert(id, filter, 1, kTrapNoteAlert);
}

SInt16 lg_dialog_cautionalert(SInt16 id, ModalFilterUPP filter)
{
    return run_alert(id, filter, 2, kTrapCautionAlert);
}

void lg_dialog_couldalert(SInt16) {}
void lg_dialog_freealert(SInt16) {}

void lg_darudivo_use_native_alerts(Boolean on, Boolean shortcuts)
{
    // Both flags are read while an alert runs, and shortcuts also governs alert_filter under the
    // ordinary dialog, whether or not native boxes are on.
    native_alerts = on != 0;
    native_shortcuts = shortcuts != 0;
}

Boolean lg_darudivo_using_native_alerts(Boolean *shortcuts)
{
    if (shortcuts)
        *shortcuts = native_shortcuts;
    return native_alerts;
}

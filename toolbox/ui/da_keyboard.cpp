/* The Keyboard Preferences desk accessory: which native keys act as the
 * Mac modifiers, a keyboard map imported from a file or reset to the X
 * server's own, applied to the keyboard file or given up. The map belongs
 * to the keyboard of the GUI layer; this accessory only drives it. */
#include "toolbox/ui/desk.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Resources.h>
#include <mac/StandardFile.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kKeyboardDialog = -16032;
constexpr SInt16 kPressKeysDialog = -16031;
constexpr SInt16 kFailedAlert = -16029;
constexpr OSType kKeyboardFileType = 0x4C6B6264; /* 'Lkbd' */

enum : SInt16 {
    kApply = 1,
    kCancel = 2,
    kImport = 3,
    kExport = 4,
    kTest = 5,
    kShift = 6,
    kCommand = 7,
    kOption = 8,
    kControl = 9,
    kMapName = 10,
    kFirstKeys = 11,
    kHeading = 16,
    kTopRule = 17,
    kBottomRule = 18,
    kFactoryDefaults = 19,
    kCloseBox = -100,
};
constexpr SInt16 kPressCancel = 1;

/* The Mac key codes of the modifiers, in the order of their buttons. */
constexpr UInt8 kModifiers[4] = {56, 55, 58, 59}; /* Shift, Command, Option, Control */

/* The heading's text, read from its item once the dialog opens. */
Str255 heading;

Handle item_handle(DialogPtr dialog, SInt16 item, Rect *box = nullptr)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &type, &h, &r);
    if (box)
        *box = r;
    return h;
}

void show_text(DialogPtr dialog, SInt16 item, const unsigned char *text)
{
    Handle h = item_handle(dialog, item);
    if (!h)
        return;
    Str255 now{};
    GetDialogItemText(h, now);
    if (std::memcmp(now, text, static_cast<std::size_t>(text[0]) + 1) != 0)
        SetDialogItemText(h, text);
}

/* The map's name and the native keys of each modifier. */
void show_map(DialogPtr dialog)
{
    Str255 text{};
    lg_adb_keyboard_name(text);
    show_text(dialog, kMapName, text);
    for (int i = 0; i < 4; ++i) {
        const char *names = lg_adb_native_key_name(kModifiers[i]);
        const std::size_t n = std::min<std::size_t>(names ? std::strlen(names) : 0, 255);
        text[0] = static_cast<unsigned char>(n);
        if (n)
            std::memcpy(text + 1, names, n);
        show_text(dialog, static_cast<SInt16>(kFirstKeys + i), text);
    }
}

void report(OSErr err)
{
    Str255 number{};
    NumToString(err, number);
    static const unsigned char kEmpty[1] = {0};
    ParamText(number, kEmpty, kEmpty, kEmpty);
    Alert(kFailedAlert, nullptr);
}

/* The X server's own map, named as the default keyboard. */
void factory_defaults()
{
    std::uint8_t *map = nullptr, *kchr = nullptr;
    std::size_t map_size = 0, kchr_size = 0;
    gui_default_kmap(&map, &map_size, &kchr, &kchr_size);
    if (!map)
        return;
    for (std::size_t native = 0; native < map_size && native <= 0xFF; ++native)
        lg_adb_remap_keyboard(static_cast<UInt8>(native), map[native]);
    lg_adb_name_current_default();
}

OSErr import_map()
{
    const OSType types[1] = {kKeyboardFileType};
    StandardFileReply reply{};
    StandardGetFile(nullptr, 1, types, &reply);
    if (!reply.sfGood)
        return noErr;
    return lg_adb_load_keyboard(&reply.sfFile);
}

/* An update of one of the accessory's dialogs is drawn here; any other
 * window's goes to the program. */
void update(EventRecord *event, DialogPtr press, DialogPtr keyboard)
{
    auto *w = reinterpret_cast<DialogPtr>(event->message);
    if (w != press && w != keyboard) {
        lg_dialog_call_default_modal_hook(event);
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    BeginUpdate(w);
    UpdateDialog(w, w->visRgn);
    EndUpdate(w);
    SetPort(saved);
}

/* Waits for the keys the user presses for the modifier of the button:
 * they are all taken once one is released (or the wait runs out with
 * some pressed), so keys pressed together all become the modifier. */
void reassign(DCtlPtr entry, DialogPtr keyboard, SInt16 button, UInt8 mac)
{
    Str255 title{};
    if (Handle h = item_handle(keyboard, button))
        GetControlTitle(reinterpret_cast<ControlHandle>(h), title);
    if (title[0] > 0)
        --title[0]; /* "Shift…" asks for "Shift" */
    static const unsigned char kEmpty[1] = {0};
    ParamText(title, kEmpty, kEmpty, kEmpty);
    LgDeskDialog press;
    if (!lg_desk_new_dialog(&press, entry, kPressKeysDialog, kLgDeskCloseBox))
        return;
    lg_desk_restore_res_file(&press);
    lg_desk_show_dialog(&press);
    lg_desk_text_colour(press.dialog);

    lg_darudivo_native_key_messages(true);
    const SInt16 saved_mask = SysEvtMask;
    SysEvtMask = static_cast<SInt16>(SysEvtMask | keyUpMask);
    bool take = false;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(mDownMask | keyUpMask | updateMask, &event, 120, nullptr);
        if (event.what == mouseDown) {
            WindowPtr w = nullptr;
            const SInt16 part = FindWindow(event.where, &w);
            if (w != press.dialog)
                continue;
            if (part == inGoAway) {
                EventRecord up{};
                while (!WaitNextEvent(mUpMask, &up, 6, nullptr) && Button()) {
                }
                break;
            }
            if (part == inContent) {
                Point local = event.where;
                SetPort(press.dialog);
                GlobalToLocal(&local);
                if (FindDialogItem(press.dialog, local) + 1 == kPressCancel)
                    break;
            }
            continue;
        }
        if (event.what == updateEvt) {
            update(&event, press.dialog, keyboard);
            continue;
        }
        if (event.what == nullEvent || event.what == keyUp) {
            /* The OS calls answer 0 when they find an event. */
            EventRecord down{};
            if (OSEventAvail(keyDownMask, &down) == 0) {
                take = true;
                break;
            }
        }
    }
    if (take) {
        lg_adb_clear_key(mac);
        EventRecord down{};
        while (GetOSEvent(keyDownMask, &down) == 0)
            lg_adb_remap_keyboard(static_cast<UInt8>(down.message & 0xFF), mac);
    }
    SysEvtMask = saved_mask;
    lg_darudivo_native_key_messages(false);
    lg_desk_dispose_dialog(&press);
}

} // namespace

void lg_device_keyusritem(DialogPtr dialog, SInt16 item)
{
    Rect box{};
    (void)item_handle(dialog, item, &box);
    if (item == kHeading) {
        SInt16 just = teFlushDefault;
        if (auto *d = reinterpret_cast<DialogPeek>(dialog); d && d->textH && *d->textH)
            just = (**d->textH).just;
        TETextBox(heading + 1, heading[0], &box, just);
        return;
    }
    if (item == kTopRule || item == kBottomRule) {
        lg_darudivo_line_gui_color(Point{box.top, box.left}, Point{box.top, box.right}, false);
        lg_darudivo_line_gui_color(Point{static_cast<SInt16>(box.top + 1), box.left},
                                   Point{static_cast<SInt16>(box.top + 1), box.right}, true);
    }
}

void lg_da_keyboard_open(ParamBlockRec *pb, DCtlPtr dce)
{
    LgDeskDialog desk;
    if (!lg_desk_new_dialog(&desk, dce, kKeyboardDialog, kLgDeskCloseBox)) {
        /* OpenDeskAcc then answers 0. */
        if (pb)
            pb->ioResult = resNotFound;
        return;
    }
    if (pb)
        pb->ioResult = noErr;
    lg_desk_restore_res_file(&desk);
    DialogPtr dialog = desk.dialog;
    Rect box{};
    GetDialogItemText(item_handle(dialog, kHeading, &box), heading);
    for (SInt16 item : {kHeading, kTopRule, kBottomRule}) {
        (void)item_handle(dialog, item, &box);
        SetDialogItem(dialog, item, userItem + itemDisable, reinterpret_cast<Handle>(&lg_device_keyusritem), &box);
    }
    HideDialogItem(dialog, kExport);
    HideDialogItem(dialog, kTest);
    SetDialogDefaultItem(dialog, kApply);
    SetDialogCancelItem(dialog, kCancel);
    lg_desk_show_dialog(&desk);
    lg_desk_text_colour(dialog);
    ModalFilterUPP filter = nullptr;
    lg_dialog_get_sfp_with_drag(&filter);
    for (bool done = false; !done;) {
        show_map(dialog);
        const SInt16 item = lg_desk_modal(&desk, filter);
        OSErr err = noErr;
        switch (item) {
        case kShift:
        case kCommand:
        case kOption:
        case kControl:
            reassign(dce, dialog, item, kModifiers[item - kShift]);
            break;
        case kImport:
            err = import_map();
            break;
        case kFactoryDefaults:
            factory_defaults();
            break;
        case kApply:
            err = lg_adb_save_keyboard(nullptr);
            done = err == noErr;
            break;
        case kCancel:
        case kCloseBox:
            err = lg_adb_load_keyboard(nullptr);
            /* Without a keyboard file the saved map is the server's, which
             * the reload has put back: nothing failed. */
            if (err == fnfErr)
                err = noErr;
            done = true;
            break;
        default:
            break;
        }
        if (err != noErr)
            report(err);
    }
    lg_desk_dispose_dialog(&desk);
}

/* The About desk accessory: the emulation's picture in a plain dialog,
 * shown until a key, or a click released inside it, dismisses it. */
#include "toolbox/ui/desk.h"

#include <mac/Events.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include "toolbox/core/base.h"
#include "toolbox/ui/dialog.h"

#include <cstring>

namespace {

/* A monochrome main screen would ask for a dialog of its own, which the
 * System file does not hold: the colour one serves every screen. */
constexpr SInt16 kAboutDialog = -16191;
constexpr ResType kVersType = 0x76657273; /* 'vers' */
/* The short version string follows the version's numeric fields. */
constexpr Size kVersShortOffset = 6;
constexpr SInt16 kNoItem = -1;
constexpr SInt16 kDismiss = 1;

Rect screen_bounds()
{
    RgnHandle gray = GetGrayRgn();
    if (gray && *gray)
        return (**gray).rgnBBox;
    return Rect{-32767, -32767, 32767, 32767};
}

/* The button's release: the next mouse-up. */
Point release_point()
{
    EventRecord up{};
    while (!WaitNextEvent(mUpMask, &up, 6, nullptr)) {
        /* A release the queue never saw (the button is up already). */
        if (!Button()) {
            GetMouse(&up.where);
            LocalToGlobal(&up.where);
            break;
        }
    }
    return up.where;
}

} // namespace

Boolean lg_device_aboutmodalfilter(DialogPtr dialog, EventRecord *event, SInt16 *item)
{
    if (item)
        *item = kNoItem;
    if (!event)
        return false;
    switch (event->what) {
    case keyDown:
    case autoKey:
        if (item)
            *item = kDismiss;
        return true;
    case mouseDown: {
        WindowPtr w = nullptr;
        const SInt16 part = FindWindow(event->where, &w);
        if (w != dialog)
            return false;
        if (part == inDrag) {
            const Rect bounds = screen_bounds();
            DragWindow(dialog, event->where, &bounds);
            return true;
        }
        if (part != inContent && part != inGoAway)
            return false;
        Point where = release_point();
        if (part == inGoAway) {
            if (item)
                *item = kDismiss;
            return true;
        }
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(dialog);
        GlobalToLocal(&where);
        const Boolean inside = PtInRect(where, &dialog->portRect);
        SetPort(saved);
        if (item)
            *item = inside ? kDismiss : kNoItem;
        return true;
    }
    case updateEvt:
        if (reinterpret_cast<DialogPtr>(event->message) != dialog)
            lg_dialog_call_default_modal_hook(event);
        return false;
    default:
        return false;
    }
}

void lg_da_about_open(ParamBlockRec *pb, DCtlPtr dce)
{
    LgDeskDialog desk;
    if (!lg_desk_new_dialog(&desk, dce, kAboutDialog))
        lg_error("%s", "about_open: cannot find \"About Darudivo...\" system dialog.");
    Handle vers = Get1Resource(kVersType, 1);
    if (!vers || !*vers || GetHandleSize(vers) <= kVersShortOffset) {
        lg_desk_dispose_dialog(&desk);
        lg_error("%s", "about_open: cannot find \"About Darudivo...\" version resource.");
    }
    lg_desk_restore_res_file(&desk);
    Str255 version{};
    const UInt8 *bytes = reinterpret_cast<const UInt8 *>(*vers) + kVersShortOffset;
    const Size room = GetHandleSize(vers) - kVersShortOffset - 1;
    version[0] = static_cast<UInt8>(bytes[0] <= room ? bytes[0] : room);
    std::memcpy(version + 1, bytes + 1, version[0]);
    static const unsigned char kEmpty[1] = {0};
    ParamText(version, kEmpty, kEmpty, kEmpty);
    lg_desk_show_dialog(&desk);
    while (lg_desk_modal(&desk, &lg_device_aboutmodalfilter) == kNoItem) {
    }
    lg_desk_dispose_dialog(&desk);
    if (pb)
        pb->ioResult = noErr;
}

/* What the print dialogs share, and what they show outside the dialogs
 * themselves: the stop alert of a job without a printer. */
#include "toolbox/print/print_dialogs.h"
#include "toolbox/print/print.h"

#include "toolbox/gui/gui.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>

namespace lg_print_dlg {

namespace {

constexpr ResType kStringType = 0x53545220; /* 'STR ' */
constexpr SInt16 kVersionID = -8157;
constexpr unsigned kGuiModalWindow = 10;

} // namespace

TPPrDlg record_of(DialogPtr d)
{
    return d ? reinterpret_cast<TPPrDlg>(GetWRefCon(d)) : nullptr;
}

Handle item_handle(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    return h;
}

Rect item_rect(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    return r;
}

ControlHandle item_control(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    return (type & ~itemDisable) >= ctrlItem && (type & ~itemDisable) <= ctrlItem + resCtrl
               ? reinterpret_cast<ControlHandle>(h)
               : nullptr;
}

std::string field_text(DialogPtr d, SInt16 item)
{
    Handle h = item_handle(d, item);
    if (!h || !*h)
        return {};
    return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
}

void to_pstring(const std::string &s, Str255 out)
{
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, s.data(), n);
}

void set_field_text(DialogPtr d, SInt16 item, const std::string &text)
{
    Str255 p;
    to_pstring(text, p);
    SetDialogItemText(item_handle(d, item), p);
}

void select_field(DialogPtr d, SInt16 item)
{
    SelectDialogItemText(d, item, 0, 32767);
}

void set_value(DialogPtr d, SInt16 item, SInt16 value)
{
    if (ControlHandle c = item_control(d, item))
        SetControlValue(c, value);
}

SInt16 value_of(DialogPtr d, SInt16 item)
{
    ControlHandle c = item_control(d, item);
    return c ? GetControlValue(c) : 0;
}

void choose_radio(DialogPtr d, SInt16 first, SInt16 last, SInt16 on)
{
    for (SInt16 i = first; i <= last; ++i)
        set_value(d, i, i == on ? 1 : 0);
}

void enable_control(DialogPtr d, SInt16 item, bool enabled)
{
    if (ControlHandle c = item_control(d, item))
        HiliteControl(c, enabled ? 0 : 255);
}

void set_user_item(DialogPtr d, SInt16 item, void (*proc)(DialogPtr, SInt16))
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    SetDialogItem(d, item, type, reinterpret_cast<Handle>(proc), &r);
}

void redraw_item(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    if ((type & ~itemDisable) != userItem || !h)
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(d);
    reinterpret_cast<void (*)(DialogPtr, SInt16)>(h)(d, item);
    SetPort(saved);
}

std::optional<SInt16> field_number(DialogPtr d, SInt16 item)
{
    const std::string t = field_text(d, item);
    if (t.empty() || t.size() > 5)
        return std::nullopt;
    SInt32 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > 32767)
        return std::nullopt;
    return static_cast<SInt16>(v);
}

std::string text(SInt16 index)
{
    Str255 s;
    s[0] = 0;
    GetIndString(s, kTextsID, index);
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

void draw_version(DialogPtr d, SInt16 item)
{
    const Rect r = item_rect(d, item);
    const SInt16 font = d->txFont, size = d->txSize;
    const UInt8 face = d->txFace;
    if (Handle s = GetResource(kStringType, kVersionID); s && *s) {
        Str255 v;
        std::memcpy(v, *s, std::min<std::size_t>(static_cast<std::size_t>(GetHandleSize(s)), 256));
        TextFont(applFont);
        TextSize(9);
        TextFace(0);
        MoveTo(static_cast<SInt16>(r.right - StringWidth(v)), static_cast<SInt16>(r.bottom - 4));
        DrawString(v);
    }
    TextFont(font);
    TextSize(size);
    TextFace(face);
    /* The double rule runs from the dialog's left margin to the item's
     * right edge, under the title and the version. */
    const Rect first = item_rect(d, static_cast<SInt16>(item - 1));
    PenSize(1, 1);
    for (SInt16 y : {static_cast<SInt16>(r.bottom + 1), static_cast<SInt16>(r.bottom + 3)}) {
        MoveTo(first.left, y);
        LineTo(r.right, y);
    }
}

bool standard_filter(DialogPtr d, EventRecord *event, SInt16 *itemHit, SInt16 cancelItem)
{
    ModalFilterUPP standard = nullptr;
    lg_dialog_get_sfp_with_drag(&standard);
    if (!standard || !standard(d, event, itemHit))
        return false;
    if (*itemHit == -100)
        *itemHit = cancelItem;
    return true;
}

bool digit_key_filter(DialogPtr d, EventRecord *event, SInt16 *itemHit, SInt16 field, SInt16 limit)
{
    if (event->what != keyDown && event->what != autoKey)
        return false;
    if (reinterpret_cast<DialogPeek>(d)->editField + 1 != field)
        return false;
    const unsigned char c = static_cast<unsigned char>(event->message & charCodeMask);
    if (c == 8 || c == 9 || c == 28 || c == 29 || (event->modifiers & cmdKey))
        return false;
    TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
    if (c >= '0' && c <= '9' && te) {
        const SInt32 kept = (**te).teLength - ((**te).selEnd - (**te).selStart);
        if (kept < limit)
            return false;
    }
    SysBeep(2);
    *itemHit = field;
    return true;
}

void centre(DialogPtr d)
{
    GDHandle gd = GetMainDevice();
    if (!gd || !*gd)
        return;
    const Rect screen = (**gd).gdRect;
    const Rect r = d->portRect;
    const SInt16 w = static_cast<SInt16>(r.right - r.left), h = static_cast<SInt16>(r.bottom - r.top);
    const SInt16 bar = GetMBarHeight();
    SInt16 left = static_cast<SInt16>(screen.left + (screen.right - screen.left - w) / 2);
    SInt16 top = static_cast<SInt16>(screen.top + bar + (screen.bottom - screen.top - bar - h) / 3);
    left = std::max<SInt16>(left, screen.left);
    top = std::max<SInt16>(top, static_cast<SInt16>(screen.top + bar));
    MoveWindow(d, left, top, false);
}

ModalScope::ModalScope(DialogPtr d) : saved_(gui_app_get(kGuiModalWindow))
{
    gui_app_set(kGuiModalWindow, d ? reinterpret_cast<std::intptr_t>(lg_window_gui_window(d)) : 0);
}

ModalScope::~ModalScope()
{
    gui_app_set(kGuiModalWindow, saved_);
}

NestedDialog::NestedDialog(DialogPtr d, ModalFilterUPP filter) : dialog_(d), modal_(d)
{
    lg_dialog_register_filter_proc(d, filter);
    ShowWindow(d);
}

NestedDialog::~NestedDialog()
{
    lg_dialog_deregister_filter_proc(dialog_);
}

} // namespace lg_print_dlg

void lg_print_no_printer_alert()
{
    Str255 what, how;
    GetIndString(what, lg_print_dlg::kTextsID, 7);
    GetIndString(how, lg_print_dlg::kTextsID, 8);
    ParamText(what, how, reinterpret_cast<ConstStr255Param>(""), reinterpret_cast<ConstStr255Param>(""));
    StopAlert(lg_print_dlg::kGeneralAlert, nullptr);
}

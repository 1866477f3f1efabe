/* The colour picker's dialog: GetColor asks for a colour with three fields
 * (red, green and blue, 0 to 65535) beside a swatch of the colour, as a
 * modal dialog of the System file. No native chooser is offered, so the
 * dialog is always the one shown. */
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Dialogs.h>
#include <mac/Quickdraw.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include "toolbox/gui/gui.h"

#include <algorithm>

namespace {

// Gets a colour from the user and hands it back as an RGBColor. A chooser reached through
// gui_app_get is asked first, and only when it answers 0 is the dialog built, placed and run. The
// three fields hold the choice: the swatch and the result are both worked out from their text each
// time, with the starting colour filling in for a field that can't be read. The current port and
// the kGaModalWindow value are saved before the dialog runs and put back after it is disposed.
constexpr SInt16 kPickerDialog = -16090;
enum : SInt16 {
    kItemOK = 1,
    kItemCancel = 2,
    kItemPrompt = 3,
    kItemRed = 5,
    kItemGreen = 7,
    kItemBlue = 9,
    kItemSwatch = 10,
};
constexpr SInt16 kFields[3] = {kItemRed, kItemGreen, kItemBlue};

Handle item_handle(DialogPtr dlg, SInt16 n)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dlg, n, &type, &h, &r);
    return h;
}

/* The field's number, clamped to a colour component; false when it holds
 * no digits. */
bool field_value(DialogPtr dlg, SInt16 n, UInt16 *value)
{
    Str255 text;
    GetDialogItemText(item_handle(dlg, n), text);
    bool digits = false;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else
            return false;
    }
    // Ten or more digits could overflow the SInt32 below, so they count as 65535 without being
    // converted; nine digits reach at most 999999999, which fits. An empty field answers false.
    if (!digits || text[0] > 9)
        return digits && text[0] > 9 ? (*value = 65535, true) : false;
    SInt32 n32 = 0;
    StringToNum(text, &n32);
    *value = static_cast<UInt16>(std::clamp<SInt32>(n32, 0, 65535));
    return true;
}

// Each component is replaced on its own: with a fallback of 100, 200, 300 and fields reading
// 65536, nothing and 12a, the result is 65535, 200, 300.
RGBColor current(DialogPtr dlg, const RGBColor &fallback)
{
    RGBColor c = fallback;
    UInt16 *parts[3] = {&c.red, &c.green, &c.blue};
    for (int i = 0; i < 3; ++i) {
        UInt16 v = 0;
        if (field_value(dlg, kFields[i], &v))
            *parts[i] = v;
    }
    return c;
}

void draw_swatch(DialogPtr dlg, const RGBColor &c)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dlg, kItemSwatch, &type, &h, &r);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(dlg);
    RGBColor fg;
    GetForeColor(&fg);
    RGBForeColor(&c);
    PaintRect(&r);
    // The old colour comes back before the frame is drawn, so the outline isn't in the picked
    // colour and later drawing in the dialog isn't tinted.
    RGBForeColor(&fg);
    FrameRect(&r);
    SetPort(saved);
}

} // namespace

Boolean lg_colorpicker_getcolor(Point where, ConstStr255Param prompt, const RGBColor *in, RGBColor *out)
{
    const RGBColor start = in ? *in : RGBColor{0, 0, 0};
    RGBColor chosen{};
    if (gui_app_get(kGaColourChooser, reinterpret_cast<std::intptr_t>(prompt), reinterpret_cast<std::intptr_t>(&chosen)) != 0) {
        if (out)
            *out = chosen;
        return true;
    }
    DialogPtr dlg = GetNewDialog(kPickerDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!dlg)
        return false;
    const std::intptr_t saved_modal = gui_app_get(kGaModalWindow);
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    static const unsigned char kEmpty[1] = {0};
    ParamText(prompt ? prompt : kEmpty, kEmpty, kEmpty, kEmpty);
    const UInt16 parts[3] = {start.red, start.green, start.blue};
    for (int i = 0; i < 3; ++i) {
        Str255 text;
        NumToString(parts[i], text);
        SetDialogItemText(item_handle(dlg, kFields[i]), text);
    }
    SelectDialogItemText(dlg, kItemRed, 0, 32767);
    SetDialogDefaultItem(dlg, kItemOK);
    SetDialogCancelItem(dlg, kItemCancel);
    // A point of 0, 0 asks for the centred position.
    if (where.h != 0 || where.v != 0) {
        MoveWindow(dlg, where.h, where.v, false);
    } else {
        Point centre{0, 0};
        lg_dialog_center_dialog(dlg, &centre, nullptr);
        MoveWindow(dlg, centre.h, centre.v, false);
    }
    ShowWindow(dlg);
    SelectWindow(dlg);
    SetPort(dlg);
    DrawDialog(dlg);
    draw_swatch(dlg, current(dlg, start));
    ModalFilterUPP filter = nullptr;
    GetStdFilterProc(&filter);
    SInt16 item = 0;
    while (item != kItemOK && item != kItemCancel) {
        if (!lg_dialog_modal_ran(filter, &item))
            break;
        if (item == kItemRed || item == kItemGreen || item == kItemBlue || item == 0)
            draw_swatch(dlg, current(dlg, start));
    }
    const bool ok = item == kItemOK;
    // The fields are read before DisposeDialog, which destroys them; on Cancel *out is left as it
    // was.
    if (ok && out)
        *out = current(dlg, start);
    DisposeDialog(dlg);
    SetPort(saved_port);
    gui_app_set(kGaModalWindow, saved_modal);
    return ok;
}

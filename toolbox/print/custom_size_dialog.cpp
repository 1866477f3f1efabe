/* The "Custom Page Size" dialog: a new named size, or new dimensions for
 * one of the user's sizes, kept in the file "CustomPageSizes". Every
 * value is checked before anything is written: a field that is not a
 * number, margins that leave no page and a name that is empty, too long
 * or taken are answered in the dialog. */
#include "toolbox/print/print.h"
#include "toolbox/print/print_dialogs.h"


#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace lg_print_dlg;

namespace {

// Lets the user enter six page measurements in a modal dialog and stores them as a named page
// size. lg_print_custom_size_dialog fills a CustomState on its own stack and points state at it,
// because the event filter and the helpers take no context argument; that must happen before any
// of them runs. Text fields hold the values while the user edits, and accept turns them back into
// Fixed inches, checks them, stores the entry and answers its list index. A positive index ends
// the loop, while 0 keeps the dialog open or, at the end, means it was cancelled.
enum : SInt16 {
    kCancel = 1,
    kOK = 2,
    kName = 5,
    kUnits = 8,
    kHeight = 12,
    kWidth = 14,
    kTop = 15,
    kLeft = 17,
    kBottom = 18,
    kRight = 20,
    kRule1 = 21,
    kRule2 = 22,
    kExisting = 23,
    kUseExisting = 24,
    kNewName = 25,
};

constexpr SInt16 kCustomDLOG = -8194;
constexpr SInt16 kExistingMenu = -8195;
constexpr SInt16 kInvalidAlert = -8195;
constexpr SInt16 kUserClashAlert = -8196;
constexpr SInt16 kSystemClashAlert = -8197;
constexpr SInt16 kReassign = 2;
constexpr SInt16 kInches = 2;

/* The six value fields, in the order of the page-size entry (width and
 * height first), with the item of each one's label. */
struct Field {
    SInt16 item, label;
    Fixed lg_print_page_size::*value;
};
// accept picks entries by position when it reports a bad page: 0 is height, 1 width, 4 bottom and
// 5 right. Reordering the table would make it blame the wrong field.
constexpr Field kFields[] = {
    {kHeight, 6, &lg_print_page_size::height}, {kWidth, 7, &lg_print_page_size::width},
    {kTop, 9, &lg_print_page_size::top},       {kLeft, 10, &lg_print_page_size::left},
    {kBottom, 11, &lg_print_page_size::bottom}, {kRight, 13, &lg_print_page_size::right},
};

/* Inches per unit shown: points, inches, millimetres. */
double unit_factor(SInt16 unit)
{
    // The factor is units per inch, so inches are multiplied by it for display and typed values
    // divided by it. A width of 8.5 inches shows as 612.00 points (unit 1) or 215.90 millimetres
    // (unit 3).
    switch (unit) {
    case 1:
        return 72.0;
    case 3:
        return 25.4;
    default:
        return 1.0;
    }
}

struct CustomState {
    // In the same order as the items of the existing-sizes menu: item n is user[n - 1].
    std::vector<lg_print_named_page_size> user;
    SInt16 unit = kInches;
    // Set once by custom_filter at the first typing key and not cleared again while the dialog is
    // up.
    bool okEnabled = false;
};
// Nil unless a dialog is running; the functions that use it do not test it.
CustomState *state = nullptr;

void rule_item(DialogPtr d, SInt16 item)
{
    const Rect r = item_rect(d, item);
    PenSize(1, 1);
    MoveTo(r.left, r.top);
    LineTo(r.right, r.top);
}

std::string label_of(DialogPtr d, SInt16 item)
{
    std::string t = field_text(d, item);
    while (!t.empty() && (t.back() == ':' || t.back() == ' '))
        t.pop_back();
    return t;
}

void show_value(DialogPtr d, SInt16 item, Fixed inches)
{
    char buf[32];
    // A Fixed value of 65536 is one inch. Two decimals are kept, and accept reads this text back,
    // so a stored 21845 (a third of an inch) shows as 0.33 and would be saved as 21627.
    std::snprintf(buf, sizeof buf, "%.2f", inches / 65536.0 * unit_factor(state->unit));
    set_field_text(d, item, buf);
}

void show_size(DialogPtr d, const lg_print_page_size &s)
{
    for (const Field &f : kFields)
        show_value(d, f.item, s.*(f.value));
}

/* A field's value in Fixed inches: false when it is not a number, is
 * negative or does not fit. */
bool read_value(DialogPtr d, SInt16 item, SInt16 unit, Fixed *out)
{
    const std::string t = field_text(d, item);
    if (t.empty() || t.size() > 32)
        return false;
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Spaces after the number are tolerated, but the text must end there: "12 mm" is refused.
    while (end && *end == ' ')
        ++end;
    // strtod also accepts words such as "inf" and "nan", which the finite test turns away.
    if (!end || *end != '\0' || !std::isfinite(v) || v < 0)
        return false;
    // 11 inches become 720896. The limit is tested on the double, before the cast, because
    // converting an out-of-range double to an integer is undefined; values from 32768 inches up
    // are refused and *out is left alone.
    const double fixed = std::round(v / unit_factor(unit) * 65536.0);
    if (fixed > 2147483647.0)
        return false;
    *out = static_cast<Fixed>(fixed);
    return true;
}

SInt16 alert(SInt16 id, const std::string &param)
{
    Str255 p;
    to_pstring(param, p);
    const auto *none = reinterpret_cast<ConstStr255Param>("");
    ParamText(p, none, none, none);
    ModalScope modal(nullptr);
    return Alert(id, nullptr);
}

Boolean custom_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    if (standard_filter(d, event, item, kCancel))
        return true;
    // OK starts disabled with Cancel as the default button, and the first typing key reverses
    // both. Choosing another unit or an existing size does not enable OK by itself.
    if ((event->what == keyDown || event->what == autoKey) && !state->okEnabled) {
        const unsigned char c = static_cast<unsigned char>(event->message & charCodeMask);
        // Tab, Return, Enter and Escape move about or end the dialog rather than edit, so they do
        // not count as typing.
        if (c != 9 && c != 13 && c != 3 && c != 27) {
            state->okEnabled = true;
            enable_control(d, kOK, true);
            SetDialogDefaultItem(d, kOK);
        }
    }
    return false;
}

void fill_existing_menu(const std::vector<lg_print_named_page_size> &user)
{
    MenuHandle menu = GetMenu(kExistingMenu);
    if (!menu)
        return;
    // Deleting from the last item backwards keeps the numbers of the remaining items valid.
    for (SInt16 n = CountMItems(menu); n > 0; --n)
        DeleteMenuItem(menu, n);
    for (const lg_print_named_page_size &e : user) {
        // AppendMenu gives some characters a special meaning, for example a semicolon starts
        // another item. A placeholder is appended first and the real name then set literally.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01x"));
        SetMenuItemText(menu, CountMItems(menu), e.name);
    }
}

const lg_print_named_page_size *chosen_existing(DialogPtr d)
{
    const SInt16 v = value_of(d, kExisting);
    if (v < 1 || static_cast<std::size_t>(v) > state->user.size())
        return nullptr;
    return &state->user[static_cast<std::size_t>(v - 1)];
}

SInt16 index_named(ConstStr255Param name)
{
    const SInt16 count = lg_print_page_size_count();
    // The search runs from the end, so the later of two equal names wins. Case and diacritical
    // marks are ignored in the comparison.
    for (SInt16 i = count; i >= 1; --i) {
        lg_print_named_page_size e{};
        if (lg_print_page_size_named(i, &e) && EqualString(e.name, name, false, false))
            return i;
    }
    return 0;
}

/* OK: every value checked, then the entry stored. Answers the entry's
 * index in the page-size list, 0 to stay in the dialog. */
SInt16 accept(DialogPtr d)
{
    lg_print_named_page_size entry{};
    for (const Field &f : kFields) {
        if (!read_value(d, f.item, state->unit, &(entry.size.*(f.value)))) {
            alert(kInvalidAlert, label_of(d, f.label));
            select_field(d, f.item);
            return 0;
        }
    }
    /* The page must keep some room inside its margins. */
    const lg_print_page_size &s = entry.size;
    const Field *bad = nullptr;
    // read_value has already refused negative numbers, so only zero can fail the first two tests.
    // The margin sums are taken in 64 bits because two large Fixed values could overflow 32. A
    // height of 11 inches with top and bottom of 5.5 gives 720896 >= 720896 and is refused, with
    // the bottom field selected.
    if (s.height <= 0)
        bad = &kFields[0];
    else if (s.width <= 0)
        bad = &kFields[1];
    else if (static_cast<std::int64_t>(s.top) + s.bottom >= s.height)
        bad = &kFields[4];
    else if (static_cast<std::int64_t>(s.left) + s.right >= s.width)
        bad = &kFields[5];
    if (bad) {
        alert(kInvalidAlert, label_of(d, bad->label));
        select_field(d, bad->item);
        return 0;
    }
    bool reassign = false;
    if (value_of(d, kNewName)) {
        const std::string name = field_text(d, kName);
        if (name.empty()) {
            SysBeep(2);
            select_field(d, kName);
            return 0;
        }
        if (name.size() > 255) {
            alert(kInvalidAlert, label_of(d, 4));
            select_field(d, kName);
            return 0;
        }
        to_pstring(name, entry.name);
        entry.size.paper = 1;
    } else {
        const lg_print_named_page_size *old = chosen_existing(d);
        if (!old) {
            SysBeep(2);
            return 0;
        }
        // The length byte and just the characters it counts are copied. The paper value is carried
        // over as well, since the dialog has no field for it.
        std::memcpy(entry.name, old->name, old->name[0] + 1u);
        entry.size.paper = old->size.paper;
        reassign = true;
    }
    // The first attempt may replace an entry only when the user picked an existing size. For a new
    // name that is already among the user's sizes, the alert below must be answered with kReassign
    // before the store is repeated with replacement allowed.
    OSErr err = lg_print_store_custom_page_size(entry, reassign);
    if (err == kLgPrintSystemNameClash) {
        alert(kSystemClashAlert, field_text(d, kName));
        choose_radio(d, kUseExisting, kNewName, kNewName);
        select_field(d, kName);
        return 0;
    }
    if (err == kLgPrintUserNameClash) {
        if (alert(kUserClashAlert, field_text(d, kName)) != kReassign) {
            SetPort(d);
            select_field(d, kName);
            return 0;
        }
        err = lg_print_store_custom_page_size(entry, true);
    }
    if (err != noErr) {
        SysBeep(2);
        return 0;
    }
    return index_named(entry.name);
}

} // namespace

SInt16 lg_print_custom_size_dialog()
{
    CustomState local;
    // The previous pointer is put back on both ways out, so state does not keep pointing at this
    // call's stack.
    CustomState *outer = state;
    state = &local;
    local.user = lg_print_custom_page_sizes();
    fill_existing_menu(local.user);
    DialogPtr d = GetNewDialog(kCustomDLOG, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        state = outer;
        return 0;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(d);
    centre(d);
    // Return must not accept values nobody has edited, so Cancel is the default until
    // custom_filter enables OK.
    SetDialogDefaultItem(d, kCancel);
    SetDialogCancelItem(d, kCancel);
    enable_control(d, kOK, false);
    set_user_item(d, kRule1, &rule_item);
    set_user_item(d, kRule2, &rule_item);
    set_value(d, kUnits, kInches);
    if (!local.user.empty()) {
        set_value(d, kExisting, 1);
        choose_radio(d, kUseExisting, kNewName, kUseExisting);
        show_size(d, local.user.front().size);
    } else {
        enable_control(d, kExisting, false);
        enable_control(d, kUseExisting, false);
        choose_radio(d, kUseExisting, kNewName, kNewName);
        show_size(d, lg_print_builtin_page_size(1));
    }
    select_field(d, kName);
    SInt16 result = 0;
    {
        NestedDialog shown(d, &custom_filter);
        for (;;) {
            SInt16 item = 0;
            ModalDialog(&custom_filter, &item);
            if (item == kCancel)
                break;
            if (item == kOK) {
                result = accept(d);
                // accept may have put up alerts, so the dialog's port is made current again before
                // the loop goes on.
                SetPort(d);
                if (result > 0)
                    break;
                continue;
            }
            switch (item) {
            case kUnits: {
                /* The values shown are read in the old unit and shown in
                 * the new one; a field that does not read stays as it is. */
                const SInt16 was = local.unit;
                // The new unit must be set before show_value, which reads it through state, while
                // read_value is given the old one. A field showing 8.50 inches reads as 557056 and
                // is rewritten as 612.00 points.
                local.unit = value_of(d, kUnits);
                for (const Field &f : kFields) {
                    Fixed v = 0;
                    if (read_value(d, f.item, was, &v))
                        show_value(d, f.item, v);
                }
                break;
            }
            case kExisting:
            case kUseExisting:
                // Without a valid menu choice nothing changes, neither the radio buttons nor the
                // fields.
                if (const lg_print_named_page_size *e = chosen_existing(d)) {
                    choose_radio(d, kUseExisting, kNewName, kUseExisting);
                    show_size(d, e->size);
                }
                break;
            case kNewName:
                choose_radio(d, kUseExisting, kNewName, kNewName);
                select_field(d, kName);
                break;
            case kName:
                choose_radio(d, kUseExisting, kNewName, kNewName);
                break;
            default:
                break;
            }
        }
    }
    DisposeDialog(d);
    SetPort(saved);
    state = outer;
    return result;
}

/* The page set-up dialog behind PrStlDialog: the paper (a standard one or
 * an entry of the page-size list), the orientation, the reduction or
 * enlargement and the printer effects, with a preview of the page. Its
 * record is built here and run by the Print Manager's dialog loop. */
#include "toolbox/print/print.h"
#include "toolbox/print/print_dialogs.h"


#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace lg_print_dlg;

namespace {

// Lets the user edit a print record through a dialog and writes the result back when OK is
// pressed. Orientation and effects go at once into working fields of the record (stlWDev and
// stlSetupFlags), which the preview draws from, while paper and scale stay in the controls. accept
// checks the scale, then copies everything into the permanent fields; Cancel leaves those as they
// were. lg_print_prstlinit must fill the menu, create the dialog, attach the record and install
// the drawing routines before setup_setup loads the controls. The filter and item routines then
// run from the dialog loop.
enum : SInt16 {
    kOK = 1,
    kCancel = 2,
    kVersion = 4,
    kLetter = 6,
    kA4 = 7,
    kLegal = 8,
    kB5 = 9,
    kOther = 10,
    kPortrait = 12,
    kLandscape = 13,
    kScale = 16,
    kSizes = 19,
    kFlipH = 20,
    kFlipV = 21,
    kInvert = 22,
    kPreview = 23,
};

constexpr SInt16 kSetupDLOG = -8192;
constexpr SInt16 kSizesMenu = -8192;
constexpr SInt16 kPortraitIcon = -8180;
constexpr SInt16 kLandscapeIcon = -8179;
constexpr UInt16 kPortraitBit = 0x0002;
constexpr UInt16 kInvertFlag = 0x0001;
constexpr UInt16 kFlipHFlag = 0x0002;
constexpr UInt16 kFlipVFlag = 0x0004;
constexpr SInt16 kMinScale = 20;
constexpr SInt16 kMaxScale = 500;
// Three digits are enough for kMaxScale, 500; a higher limit of four digits needs this raised too.
constexpr SInt16 kScaleDigits = 3;

/* The record with the dialog's own state: the pop-up's value before the
 * last choice, to go back to when adding a size is cancelled. */
struct SetupDlg {
    // This must stay the first member: setup_of casts a TPrDlg pointer to SetupDlg, and
    // lg_print_prstlinit returns the address of this member as the record.
    TPrDlg base;
    SInt16 sizeValue;
};

SetupDlg *setup_of(DialogPtr d)
{
    return reinterpret_cast<SetupDlg *>(record_of(d));
}

/* The radio of each standard paper code (1 to 4), and back. */
constexpr SInt16 kPaperRadio[] = {kLetter, kLegal, kA4, kB5};

// The code is one-based and the table zero-based: with A4 on, kPaperRadio[2] matches and the
// result is 3. When none of the four is on, as with "other", the result is 1.
SInt16 paper_of_radio(DialogPtr d)
{
    for (SInt16 code = 1; code <= 4; ++code)
        if (value_of(d, kPaperRadio[code - 1]))
            return code;
    return 1;
}

/* The size that the dialog shows now: the pop-up's entry when "other" is
 * on, else the standard paper of the chosen radio. */
lg_print_page_size shown_size(DialogPtr d)
{
    if (value_of(d, kOther))
        return lg_print_page_size_entry(value_of(d, kSizes));
    return lg_print_builtin_page_size(paper_of_radio(d));
}

/* Fills the "Page Sizes" menu from the page-size list. Every item is
 * appended with a placeholder and then given its text, so that no
 * character of a name acts as a menu metacharacter. */
void fill_sizes_menu()
{
    MenuHandle menu = GetMenu(kSizesMenu);
    if (!menu)
        return;
    // Deletes from the last item down, so the numbers of the items still to go don't shift.
    for (SInt16 n = CountMItems(menu); n > 0; --n)
        DeleteMenuItem(menu, n);
    auto append = [menu](ConstStr255Param text) {
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01x"));
        SetMenuItemText(menu, CountMItems(menu), text);
    };
    const SInt16 count = lg_print_page_size_count();
    for (SInt16 i = 1; i <= count; ++i) {
        lg_print_named_page_size e{};
        if (lg_print_page_size_named(i, &e))
            append(e.name);
    }
    // This item goes last, after the sizes. choose_size knows it by a value greater than the size
    // count: with 5 sizes listed, it is item 6.
    if (lg_print_page_sizes_editable())
        append(reinterpret_cast<ConstStr255Param>("\x13"
                                                  "Add Custom Size..."));
}

SInt16 sizes_in_list()
{
    return lg_print_page_size_count();
}

void version_item(DialogPtr d, SInt16 item)
{
    draw_version(d, item);
}

/* The orientation icons; the chosen one framed. */
void orientation_item(DialogPtr d, SInt16 item)
{
    Rect r = item_rect(d, item);
    Rect ring = r;
    // The negative inset grows the rectangle by 3 pixels on every side. Erasing this larger area
    // removes the old frame when the other orientation is chosen.
    InsetRect(&ring, -3, -3);
    EraseRect(&ring);
    if (Handle icon = GetIcon(item == kPortrait ? kPortraitIcon : kLandscapeIcon))
        PlotIcon(&r, icon);
    const UInt16 wdev = (*record_of(d)->hPrintUsr)->printX.stlWDev;
    const bool portrait = (wdev & kPortraitBit) != 0;
    // True for the portrait icon with the bit set and for the landscape icon with the bit clear,
    // so exactly one of the two gets the frame.
    if (portrait == (item == kPortrait)) {
        PenSize(1, 1);
        FrameRect(&ring);
    }
}

/* The page in proportion, framed twice, with the page icon flipped and
 * inverted as the effects chosen will print it. */
void preview_item(DialogPtr d, SInt16 item)
{
    const Rect r = item_rect(d, item);
    Rect area = r;
    EraseRect(&area);
    const TPrint &rec = **record_of(d)->hPrintUsr;
    const lg_print_page_size s = shown_size(d);
    // Width and height are 16.16 fixed-point numbers, so 65536 stands for 1.0.
    double w = s.width / 65536.0, h = s.height / 65536.0;
    if (!(rec.printX.stlWDev & kPortraitBit))
        std::swap(w, h);
    // Guards the divisions below. The item has been erased already, so a size without extent
    // leaves it blank.
    if (w <= 0 || h <= 0)
        return;
    // The 8 pixels held back leave room for the shadow, which is drawn 2 pixels down and right. In
    // an item 88 wide and 108 high, a 2 by 4 page gets k = min(80/2, 100/4) = 25 and is drawn 50
    // by 100.
    const double room_w = r.right - r.left - 8, room_h = r.bottom - r.top - 8;
    const double k = std::min(room_w / w, room_h / h);
    const auto pw = static_cast<SInt16>(w * k), ph = static_cast<SInt16>(h * k);
    Rect page;
    page.left = static_cast<SInt16>(r.left + (r.right - r.left - pw) / 2);
    page.top = static_cast<SInt16>(r.top + (r.bottom - r.top - ph) / 2);
    page.right = static_cast<SInt16>(page.left + pw);
    page.bottom = static_cast<SInt16>(page.top + ph);
    PenSize(1, 1);
    FrameRect(&page);
    Rect shadow = page;
    OffsetRect(&shadow, 2, 2);
    // Just the bottom and right edges are drawn. QuickDraw's pen hangs below and to the right of
    // its position, so the last pixel inside the rectangle is at right - 1 and bottom - 1.
    MoveTo(shadow.left + 1, shadow.bottom - 1);
    LineTo(shadow.right - 1, shadow.bottom - 1);
    LineTo(shadow.right - 1, shadow.top + 1);
    const UInt16 flags = rec.printX.stlSetupFlags;
    // Packs the two flip flags into an index from 0 to 3: horizontal counts 1 and vertical 2, so
    // flags 0x0006 give 3.
    const int flips = ((flags & kFlipHFlag) ? 1 : 0) | ((flags & kFlipVFlag) ? 2 : 0);
    const std::array<UInt8, 128> &bits = lg_print_preview_icon(flips);
    // A 32 by 32 icon with one bit per pixel takes 128 bytes. PlotIcon wants a handle, hence the
    // temporary copy; without memory for it the page is drawn with no icon.
    Handle icon = NewHandle(128);
    if (icon) {
        std::memcpy(*icon, bits.data(), 128);
        Rect at;
        at.left = static_cast<SInt16>((page.left + page.right) / 2 - 16);
        at.top = static_cast<SInt16>((page.top + page.bottom) / 2 - 16);
        at.right = static_cast<SInt16>(at.left + 32);
        at.bottom = static_cast<SInt16>(at.top + 32);
        PlotIcon(&at, icon);
        DisposeHandle(icon);
    }
    // Inverting comes last so that it covers the icon as well; the inset of one pixel keeps the
    // page's frame black.
    if (flags & kInvertFlag) {
        Rect inside = page;
        InsetRect(&inside, 1, 1);
        InvertRect(&inside);
    }
}

// choose_radio works on the item range kLetter to kOther, so these five numbers must stay
// contiguous. The preview is redrawn after the radios change because shown_size reads them.
void choose_paper(DialogPtr d, SInt16 radio)
{
    choose_radio(d, kLetter, kOther, radio);
    redraw_item(d, kPreview);
}

// The standard filter goes first, and the digit filter sees just the events that it leaves.
Boolean setup_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    if (standard_filter(d, event, item, kCancel))
        return true;
    return digit_key_filter(d, event, item, kScale, kScaleDigits);
}

// Both checks of the scale come before the first write to the record. A failed check returns with
// fDone unset, so the dialog stays open and the permanent settings are untouched.
void accept(TPPrDlg rec)
{
    DialogPtr d = rec->dlg;
    const std::optional<SInt16> value = field_number(d, kScale);
    if (!value) {
        SysBeep(2);
        select_field(d, kScale);
        return;
    }
    if (*value < kMinScale || *value > kMaxScale) {
        Str255 note;
        to_pstring(text(6), note);
        const auto *none = reinterpret_cast<ConstStr255Param>("");
        ParamText(note, none, none, none);
        {
            // The inner block ends the ModalScope before the port is set back to this dialog and
            // its field is changed.
            ModalScope alert(nullptr);
            NoteAlert(kGeneralAlert, nullptr);
        }
        SetPort(d);
        // Puts the nearest limit in the field, 20 for 12 or 500 for 700, and waits for another OK
        // instead of accepting it at once.
        set_field_text(d, kScale, std::to_string(*value < kMinScale ? kMinScale : kMaxScale));
        select_field(d, kScale);
        return;
    }
    TPrint &r = **rec->hPrintUsr;
    const bool other = value_of(d, kOther) != 0;
    r.prStl.wDev = r.printX.stlWDev;
    // The list flag is cleared before it is set again from the "other" radio, or it would survive
    // a change back to a standard paper.
    r.printX.setupFlags = static_cast<UInt16>((r.printX.stlSetupFlags & ~kPageSizeListFlag) |
                                              (other ? kPageSizeListFlag : 0));
    r.prXInfo.iBandH = *value;
    const SInt16 index = value_of(d, kSizes);
    if (other) {
        // The record holds the paper code zero-based: A4, code 3, is stored as 2, and setup_setup
        // finds its radio again as kPaperRadio[2].
        r.prXInfo.bXInfoX = static_cast<SInt8>(lg_print_page_size_entry(index).paper - 1);
    } else {
        r.prXInfo.bXInfoX = static_cast<SInt8>(paper_of_radio(d) - 1);
    }
    // Stored for a standard paper too, so the pop-up shows the same entry when the dialog is next
    // opened.
    r.printX.pageSizeIndex = index;
    // Gets nothing but the record, so it has to follow the writes above.
    lg_print_page_geometry(rec->hPrintUsr);
    // fDoIt tells OK from Cancel, which sets fDone alone.
    rec->fDoIt = true;
    rec->fDone = true;
}

/* A choice in the "Page Sizes" pop-up: "other" on; its last item adds a
 * custom size and selects it. */
void choose_size(DialogPtr d)
{
    SetupDlg *s = setup_of(d);
    const SInt16 chosen = value_of(d, kSizes);
    if (lg_print_page_sizes_editable() && chosen > sizes_in_list()) {
        const SInt16 added = lg_print_custom_size_dialog();
        SetPort(d);
        ControlHandle c = item_control(d, kSizes);
        if (added > 0) {
            fill_sizes_menu();
            if (c) {
                // The maximum is raised before the value is set, since the Control Manager limits
                // a value to the control's maximum and the new size may lie beyond the old one.
                SetControlMaximum(c, CountMItems(GetMenu(kSizesMenu)));
                SetControlValue(c, added);
            }
        } else if (c) {
            SetControlValue(c, s->sizeValue);
        }
        if (c)
            Draw1Control(c);
    }
    s = setup_of(d);
    // Remembered for the next cancelled addition. A cancelled one gets here too, with the old
    // value back in place, and still turns "other" on.
    s->sizeValue = value_of(d, kSizes);
    choose_paper(d, kOther);
}

void toggle(DialogPtr d, SInt16 item, UInt16 flag)
{
    TPrint &r = **record_of(d)->hPrintUsr;
    // The box still shows its old state when the item is hit, so the new state is the opposite of
    // what it reads.
    const bool on = !value_of(d, item);
    set_value(d, item, on ? 1 : 0);
    r.printX.stlSetupFlags = static_cast<UInt16>(on ? (r.printX.stlSetupFlags | flag) : (r.printX.stlSetupFlags & ~flag));
    redraw_item(d, kPreview);
}

void orient(DialogPtr d, bool portrait)
{
    TPrint &r = **record_of(d)->hPrintUsr;
    r.printX.stlWDev =
        static_cast<UInt16>(portrait ? (r.printX.stlWDev | kPortraitBit) : (r.printX.stlWDev & ~kPortraitBit));
    // Both icons are redrawn because one gains the frame and the other loses it.
    redraw_item(d, kPortrait);
    redraw_item(d, kLandscape);
    redraw_item(d, kPreview);
}

void setup_items(TPPrDlg rec, SInt16 item)
{
    DialogPtr d = rec->dlg;
    switch (item) {
    case kOK:
        accept(rec);
        break;
    case kCancel:
        rec->fDone = true;
        break;
    case kLetter:
    case kA4:
    case kLegal:
    case kB5:
    case kOther:
        choose_paper(d, item);
        break;
    case kPortrait:
        orient(d, true);
        break;
    case kLandscape:
        orient(d, false);
        break;
    case kSizes:
        choose_size(d);
        break;
    case kFlipH:
        toggle(d, item, kFlipHFlag);
        break;
    case kFlipV:
        toggle(d, item, kFlipVFlag);
        break;
    case kInvert:
        toggle(d, item, kInvertFlag);
        break;
    default:
        break;
    }
}

void setup_setup(DialogPtr d, THPrint h)
{
    TPrint &r = **h;
    // Starts the working fields from the permanent ones, which discards what a cancelled dialog
    // left in them.
    r.printX.stlWDev = r.prStl.wDev;
    r.printX.stlSetupFlags = r.printX.setupFlags;
    // Letter stays chosen when the list flag is off and the stored code is outside 0 to 3.
    SInt16 radio = kLetter;
    if (r.printX.setupFlags & kPageSizeListFlag)
        radio = kOther;
    else if (r.prXInfo.bXInfoX >= 0 && r.prXInfo.bXInfoX < 4)
        radio = kPaperRadio[r.prXInfo.bXInfoX];
    choose_radio(d, kLetter, kOther, radio);
    if (ControlHandle c = item_control(d, kSizes)) {
        const SInt16 count = CountMItems(GetMenu(kSizesMenu));
        SetControlMaximum(c, count);
        const SInt16 index = r.printX.pageSizeIndex;
        // The maximum counts the item that adds a size, but a stored index must lie within the
        // sizes themselves. With 5 sizes and that item present the maximum is 6, and a stored 6
        // becomes 1.
        SetControlValue(c, index >= 1 && index <= sizes_in_list() ? index : 1);
    }
    setup_of(d)->sizeValue = value_of(d, kSizes);
    set_value(d, kFlipH, (r.printX.setupFlags & kFlipHFlag) ? 1 : 0);
    set_value(d, kFlipV, (r.printX.setupFlags & kFlipVFlag) ? 1 : 0);
    set_value(d, kInvert, (r.printX.setupFlags & kInvertFlag) ? 1 : 0);
    const SInt16 scale = r.prXInfo.iBandH;
    set_field_text(d, kScale, std::to_string(scale));
    select_field(d, kScale);
}

} // namespace

// On success the record belongs to the dialog loop that receives it; a null result means that
// nothing was left allocated here.
TPPrDlg lg_print_prstlinit(THPrint hPrint)
{
    if (!hPrint || !*hPrint)
        return nullptr;
    auto *rec = new_record<SetupDlg>();
    if (!rec)
        return nullptr;
    /* The pop-up takes its items when the dialog makes it. */
    fill_sizes_menu();
    DialogPtr d = GetNewDialog(kSetupDLOG, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        DisposePtr(reinterpret_cast<Ptr>(rec));
        return nullptr;
    }
    // Attached before anything looks the record up from the dialog, as setup_setup and the drawing
    // routines do.
    SetWRefCon(d, reinterpret_cast<SRefCon>(rec));
    centre(d);
    SetPort(d);
    SetDialogDefaultItem(d, kOK);
    SetDialogCancelItem(d, kCancel);
    SetDialogTracksCursor(d, true);
    TPrDlg &base = rec->base;
    base.dlg = d;
    // Set before the drawing routines are installed, because they read the print record through
    // it.
    base.hPrintUsr = hPrint;
    base.pFltrProc = &setup_filter;
    base.pItemProc = &setup_items;
    base.fDoIt = false;
    base.fDone = false;
    set_user_item(d, kVersion, &version_item);
    set_user_item(d, kPortrait, &orientation_item);
    set_user_item(d, kLandscape, &orientation_item);
    set_user_item(d, kPreview, &preview_item);
    setup_setup(d, hPrint);
    return &rec->base;
}

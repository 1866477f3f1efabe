/* The job dialog behind PrJobDialog: the printer or a PostScript file, the
 * pages, the copies, the paper source and colour. Its record is built here
 * and run by the Print Manager's dialog loop. */
#include "toolbox/print/print.h"
#include "toolbox/print/print_dialogs.h"


#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Script.h>
#include <mac/StandardFile.h>
#include <mac/Windows.h>

#include <cstring>
#include <string>

using namespace lg_print_dlg;

namespace {

// Fills the job dialog from a print record, keeps its controls consistent while the user works and
// writes the choices back when Print is accepted. lg_print_prjobinit makes the window and its
// TPrDlg record, hooks in job_filter and job_items and calls job_setup. Until accept runs, the
// choices live in the dialog's controls and fields alone, so Cancel leaves the print record as it
// was. fDone ends the dialog and fDoIt says whether to print.
enum : SInt16 {
    kPrint = 1,
    kCancel = 2,
    kVersion = 4,
    kAll = 6,
    kFrom = 7,
    kFromField = 8,
    kToField = 10,
    kCopies = 12,
    kPrinterName = 13,
    kCassette = 15,
    kManual = 16,
    kColour = 17,
    kBlackWhite = 18,
    kToPrinter = 21,
    kToFile = 22,
    kChoosePrinter = 23,
};

constexpr SInt16 kCopiesDigits = 3;
constexpr SInt16 kPageDigits = 4;

SInt16 job_dlog = -8191;

void version_item(DialogPtr d, SInt16 item)
{
    draw_version(d, item);
}

/* The current printer's name, truncated to the item; dimmed when the job
 * goes to a file. */
void printer_item(DialogPtr d, SInt16 item)
{
    Rect r = item_rect(d, item);
    EraseRect(&r);
    std::string name;
    if (lg_print_printer_count() == 0) {
        name = text(5);
    } else {
        char current[256];
        lg_print_current_printer_name(current);
        name = current[0] ? current : text(7);
    }
    Str255 p;
    to_pstring(name, p);
    // The text starts one pixel inside the left edge, so two pixels are taken off: an item 100
    // wide leaves 98 for the name.
    TruncString(static_cast<SInt16>(r.right - r.left - 2), p, smTruncEnd);
    const SInt16 mode = d->txMode;
    TextMode(value_of(d, kToFile) ? 49 /* grayishTextOr */ : srcOr);
    MoveTo(static_cast<SInt16>(r.left + 1), static_cast<SInt16>(r.bottom - 4));
    DrawString(p);
    TextMode(mode);
}

void set_destination(DialogPtr d, bool file)
{
    choose_radio(d, kToPrinter, kToFile, file ? kToFile : kToPrinter);
    Str255 title;
    to_pstring(text(file ? 3 : 4), title);
    if (ControlHandle c = item_control(d, kPrint))
        SetControlTitle(c, title);
    // The name is dimmed by the state of kToFile, which has just changed; without the redraw the
    // old look would stay.
    redraw_item(d, kPrinterName);
}

Boolean job_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    if (standard_filter(d, event, item, kCancel))
        return true;
    // editField holds the item number less one and is -1 with no field, so focus is 12 for kCopies
    // and 0 when there is no field to type in.
    const SInt16 focus = static_cast<SInt16>(reinterpret_cast<DialogPeek>(d)->editField + 1);
    if (focus == kCopies)
        return digit_key_filter(d, event, item, kCopies, kCopiesDigits);
    if (focus == kFromField || focus == kToField)
        return digit_key_filter(d, event, item, focus, kPageDigits);
    return false;
}

/* Refuses a field: a beep and the field selected, the dialog stays. */
void refuse(DialogPtr d, SInt16 field)
{
    SysBeep(2);
    select_field(d, field);
}

// Checks the copies and then the pages before the first write to the record, so a refused field
// leaves the record unchanged and the dialog open.
void accept(TPPrDlg rec)
{
    DialogPtr d = rec->dlg;
    THPrint h = rec->hPrintUsr;
    const std::optional<SInt16> copies = field_number(d, kCopies);
    if (!copies || *copies < 1)
        return refuse(d, kCopies);
    SInt16 first = 1, last = 9999;
    if (value_of(d, kFrom)) {
        /* An empty "From:" starts at the first page and an empty "To:"
         * runs to the last. */
        if (!field_text(d, kFromField).empty()) {
            const std::optional<SInt16> f = field_number(d, kFromField);
            if (!f || *f < 1)
                return refuse(d, kFromField);
            first = *f;
        }
        if (!field_text(d, kToField).empty()) {
            const std::optional<SInt16> t = field_number(d, kToField);
            // With From 5 a To of 3 is refused; with From empty, first is 1, so To must be at
            // least 1.
            if (!t || *t < first)
                return refuse(d, kToField);
            last = *t;
        }
    }
    TPrint &r = **h;
    // The number of copies travels in iRowBytes, where job_setup reads it back.
    r.prXInfo.iRowBytes = *copies;
    r.prJob.iFstPage = first;
    r.prJob.iLstPage = last;
    r.prStl.feed = static_cast<SInt8>(value_of(d, kCassette) ? 2 : 3);
    if (value_of(d, kBlackWhite))
        r.printX.jobFlags = static_cast<UInt16>(r.printX.jobFlags & ~kColourJob);
    else
        r.printX.jobFlags = static_cast<UInt16>(r.printX.jobFlags | kColourJob);
    if (value_of(d, kToPrinter)) {
        r.printX.jobFlags = static_cast<UInt16>(r.printX.jobFlags & ~kFileDestination);
        rec->fDoIt = true;
        rec->fDone = true;
        return;
    }
    // This is the last use of r, a reference into the handle's block: the file dialog below can
    // move memory.
    r.printX.jobFlags = static_cast<UInt16>(r.printX.jobFlags | kFileDestination);
    Str255 prompt, name;
    to_pstring(text(1), prompt);
    to_pstring(text(2), name);
    StandardFileReply reply{};
    StandardPutFile(prompt, name, &reply);
    // A cancelled file dialog keeps the old fileSpec and, through fDoIt, ends the job dialog
    // without printing.
    if (reply.sfGood)
        lg_print_shared.fileSpec = reply.sfFile;
    rec->fDoIt = reply.sfGood;
    rec->fDone = true;
}

void job_items(TPPrDlg rec, SInt16 item)
{
    DialogPtr d = rec->dlg;
    switch (item) {
    case kPrint:
        accept(rec);
        break;
    case kCancel:
        rec->fDone = true;
        break;
    case kAll:
        choose_radio(d, kAll, kFrom, kAll);
        set_field_text(d, kFromField, "");
        set_field_text(d, kToField, "");
        select_field(d, kCopies);
        break;
    case kFrom:
        choose_radio(d, kAll, kFrom, kFrom);
        select_field(d, kFromField);
        break;
    case kFromField:
    case kToField:
        // Work in a page field implies a range; with kFrom off, accept would skip both fields.
        choose_radio(d, kAll, kFrom, kFrom);
        break;
    case kCassette:
    case kManual:
        choose_radio(d, kCassette, kManual, item);
        break;
    case kColour:
    case kBlackWhite:
        choose_radio(d, kColour, kBlackWhite, item);
        break;
    case kToPrinter:
        set_destination(d, false);
        break;
    case kToFile:
        set_destination(d, true);
        break;
    case kChoosePrinter:
        if (lg_darudivo_printer_select()) {
            // set_destination draws in the dialog, so its port is made current again after the
            // printer has been chosen.
            SetPort(d);
            set_destination(d, false);
        }
        break;
    default:
        break;
    }
}

void job_setup(DialogPtr d, THPrint h)
{
    const TPrint &r = **h;
    bool file = (r.printX.jobFlags & kFileDestination) != 0;
    // With no printer a file is the one destination left, whatever the record says.
    if (lg_print_printer_count() == 0) {
        file = true;
        enable_control(d, kToPrinter, false);
        enable_control(d, kChoosePrinter, false);
    }
    set_destination(d, file);
    // A count of zero or less in the record shows as 1, the least that accept takes.
    const SInt16 copies = r.prXInfo.iRowBytes > 0 ? r.prXInfo.iRowBytes : 1;
    set_field_text(d, kCopies, std::to_string(copies));
    choose_radio(d, kAll, kFrom, kAll);
    set_field_text(d, kFromField, "");
    set_field_text(d, kToField, "");
    select_field(d, kCopies);
    choose_radio(d, kCassette, kManual, r.prStl.feed == 2 ? kCassette : kManual);
    choose_radio(d, kColour, kBlackWhite, (r.printX.jobFlags & kColourJob) ? kColour : kBlackWhite);
}

} // namespace

void lg_darudivo_set_print_job_dialog_resource(SInt16 dlogID)
{
    job_dlog = dlogID;
}

TPPrDlg lg_print_prjobinit(THPrint hPrint)
{
    if (!hPrint || !*hPrint)
        return nullptr;
    auto *rec = new_record<TPrDlg>();
    if (!rec)
        return nullptr;
    DialogPtr d = GetNewDialog(job_dlog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        // The caller gets the record only on success, so it is freed here when the window cannot
        // be made.
        DisposePtr(reinterpret_cast<Ptr>(rec));
        return nullptr;
    }
    SetWRefCon(d, reinterpret_cast<SRefCon>(rec));
    centre(d);
    SetPort(d);
    SetDialogDefaultItem(d, kPrint);
    SetDialogCancelItem(d, kCancel);
    SetDialogTracksCursor(d, true);
    rec->dlg = d;
    rec->hPrintUsr = hPrint;
    rec->pFltrProc = &job_filter;
    rec->pItemProc = &job_items;
    rec->fDoIt = false;
    rec->fDone = false;
    // The drawing procedures go in before job_setup, whose set_destination already redraws
    // kPrinterName.
    set_user_item(d, kVersion, &version_item);
    set_user_item(d, kPrinterName, &printer_item);
    job_setup(d, hPrint);
    return rec;
}

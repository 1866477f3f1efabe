/* The Print Manager. Its calls reach the print driver only through the
 * Device Manager's control call on refNum -3; PrintErr reports the last
 * call. The default record is the System file's 'PREC' 0, and the record
 * that validation keeps is a copy of it made on first use. */
#include "toolbox/print/print.h"

#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include "toolbox/core/align.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/gui/gui.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <cstring>
#include <utility>

// Fills in, checks and repairs print records, runs the two print dialogs on them, and turns
// document and page calls into control calls on the print driver. Validation measures a record
// against the kept default, then either recomputes the record's page geometry or overwrites it
// with the default; an accepted dialog ends in the same validation. Opening a document prepares a
// port and resets this shared state, the page calls then work in that port, and closing the
// document releases the port if it was allocated here. The destination file and the printer in
// this state carry over from one document to the next.
lg_print_state lg_print_shared{};

namespace {

constexpr ResType kPrintRecordType = 0x50524543; /* 'PREC' */
constexpr ResType kStringType = 0x53545220;      /* 'STR ' */
constexpr SInt16 kJobTitleID = -8189;
constexpr unsigned kGuiModalWindow = 10;
constexpr UInt16 kPortraitBit = 0x0002;
// Chooses which field names the paper: with the flag set it is pageSizeIndex, counted from 1; with
// it clear it is bXInfoX, counted from 0.
constexpr UInt16 kPageSizeListFlag = 0x0200;
constexpr UInt16 kColourJob = 0x0008;
// The scale is a percentage kept in prXInfo.iBandH; 100 leaves the geometry as computed.
constexpr SInt16 kMinScale = 20;
constexpr SInt16 kMaxScale = 500;
constexpr SInt16 kBuiltinPapers = 4;

/* The ".Print" driver's name. */
constexpr unsigned char kPrintDriverName[] = "\x06.Print";

// Owned here. Null means no default has been built yet; the next lg_print_prvalidate builds it.
Handle kept_default = nullptr;

// Sizes and margins are 16.16 Fixed inches: 0x00088000 is 8.5 and 0x000B0000 is 11. The last value
// is the paper number, one more than the entry's index, and the lookup and bXInfoX both rely on
// that.
const lg_print_page_size kBuiltinPageSizes[kBuiltinPapers] = {
    {0x00088000, 0x000B0000, 0x00006EEE, 0x00006AAA, 0x00006EEE, 0x00006AAA, 1}, /* US Letter */
    {0x00088000, 0x000E0000, 0x0000C000, 0x0000E444, 0x0000C000, 0x0000E444, 2}, /* US Legal */
    {0x00084000, 0x000BAE38, 0x00006AAA, 0x0000638E, 0x0000D555, 0x0000C71C, 3}, /* A4 */
    {0x0006EE38, 0x0009D555, 0x00000AAA, 0x00003C71, 0x00001555, 0x000078E3, 4}, /* B5 */
};

/* Fixed × an integer, rounded as Fixed rounds (half up). */
SInt16 fixed_times(Fixed f, SInt32 k)
{
    // The product needs 64 bits: 14 inches at 2400 dots per inch already passes the 32-bit limit.
    // Adding 0x8000 before the shift rounds: 0x6AAA times 72 is 29.9993 in Fixed and gives 30, and
    // the negated margin gives -30.
    const std::int64_t product = static_cast<std::int64_t>(f) * k + 0x8000;
    return static_cast<SInt16>(product >> 16);
}

// Guards every read of a TPrint through a caller's handle: a null handle, an emptied one and a
// block shorter than the structure all fail.
bool record_fits(THPrint h)
{
    return h && *h && GetHandleSize(reinterpret_cast<Handle>(h)) >= static_cast<Size>(sizeof(TPrint));
}

/* Copies a record with its layout: the destination takes the source's
 * size, bytes and descriptor. The Memory Manager's code. */
OSErr copy_record(Handle from, Handle to)
{
    // The destination may be an empty block, as the kept default is when it is first filled; only
    // its handle has to exist.
    if (!from || !*from || !to)
        return nilHandleErr;
    const Size n = GetHandleSize(from);
    SetHandleSize(to, n);
    // MemError describes the latest Memory Manager call, so it is read straight after the resize.
    // On failure no bytes are copied.
    const OSErr err = MemError();
    if (err != noErr)
        return err;
    // Both handles are dereferenced only now, because resizing may move blocks in the heap.
    std::memcpy(*to, *from, static_cast<std::size_t>(n));
    lg_memory_set_align(to, lg_memory_get_align(from));
    return noErr;
}

/* The System file's 'PREC' 0, whatever resource file is current: a model
 * file holds a 'PREC' 0 of its own. */
Handle system_print_record()
{
    // Get1Resource searches the current resource file alone, so the System file is made current
    // for the one call and the caller's file put back. The handle still belongs to the Resource
    // Manager, so callers copy from it and never dispose of it. It may be null.
    const SInt16 saved = CurResFile();
    UseResFile(SysMap);
    Handle h = Get1Resource(kPrintRecordType, 0);
    UseResFile(saved);
    return h;
}

/* The front window's title, or "Untitled", becomes the job title. */
void store_job_title()
{
    Str255 title;
    title[0] = 0;
    WindowPtr front = FrontWindow();
    if (front)
        GetWTitle(front, title);
    // Covers both no window at all and a window whose title is empty.
    if (title[0] == 0) {
        static const unsigned char untitled[] = "\x08Untitled";
        std::memcpy(title, untitled, sizeof untitled);
    }
    Handle h = GetResource(kStringType, kJobTitleID);
    if (!h)
        return;
    // Sized for the length byte plus the characters, so "Untitled" takes 9 bytes. Only the loaded
    // resource changes; nothing here marks it changed or writes it out. A missing resource or a
    // failed resize just leaves the title as it was.
    SetHandleSize(h, title[0] + 1);
    if (MemError() == noErr)
        std::memcpy(*h, title, static_cast<std::size_t>(title[0]) + 1);
}

bool scale_ok(SInt16 s)
{
    return s >= kMinScale && s <= kMaxScale;
}

// Decides whether validation may keep a record. The default is dereferenced without a check, so
// the caller must have passed it through record_fits first.
bool acceptable(THPrint h, THPrint def)
{
    if (!record_fits(h))
        return false;
    const TPrint &r = **h;
    const TPrint &d = **def;
    // Only the high byte of wDev has to agree. The low byte holds the orientation bit, so 0x0102
    // and 0x0100 match and a landscape record is not rejected against a portrait default.
    if (r.iPrVersion != d.iPrVersion || (r.prStl.wDev >> 8) != (d.prStl.wDev >> 8))
        return false;
    if (!scale_ok(r.prXInfo.iBandH))
        return false;
    // The paper index must be in range for whichever list the record uses: 1 up to the count for
    // the page size list, 0 to 3 for the built-in table.
    if (r.printX.setupFlags & kPageSizeListFlag)
        return r.printX.pageSizeIndex >= 1 && r.printX.pageSizeIndex <= lg_print_page_size_count();
    return r.prXInfo.bXInfoX >= 0 && r.prXInfo.bXInfoX < kBuiltinPapers;
}

// Exchanges the vertical and horizontal extents: top -30, left -18, bottom 762, right 594 becomes
// top -18, left -30, bottom 594, right 762.
void swap_corners(Rect &r)
{
    std::swap(r.top, r.left);
    std::swap(r.bottom, r.right);
}

/* A control call on the print driver, its result in PrintErr. */
void print_control(SInt16 code, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3)
{
    ParamBlockRec pb;
    // Clearing the block leaves no stray completion routine or parameter in the fields not set
    // below.
    std::memset(&pb, 0, sizeof pb);
    pb.cntrlParam.ioCRefNum = kLgPrintDriverRefNum;
    pb.cntrlParam.csCode = code;
    pb.cntrlParam.csLParam[0] = p1;
    pb.cntrlParam.csLParam[1] = p2;
    pb.cntrlParam.csLParam[2] = p3;
    /* The call's own answer: a driver that is not there leaves ioResult
     * untouched, and that must not read as success. */
    PrintErr = PBControlSync(&pb);
}

/* The driver's document and page operations (csCode 7). */
constexpr std::intptr_t kOpenDoc = 0x00010000;
constexpr std::intptr_t kClosePage = 0x00020000;
constexpr std::intptr_t kOpenPage = 0x00040000;
constexpr std::intptr_t kCloseDoc = 0x00050000;
constexpr SInt16 kDocumentControl = 7;
constexpr SInt16 kGeneralControl = 9;

// lg_print_propendoc opens gPort as either a colour or a plain port; QuickDraw calls take it as a
// GrafPtr in both cases.
GrafPtr port_of(TPPrPort port)
{
    return reinterpret_cast<GrafPtr>(port->gPort);
}

} // namespace

// Takes a paper number counted from 1. Any number outside 1 to 4 gives US Letter, so the reference
// is valid for every argument.
const lg_print_page_size &lg_print_builtin_page_size(SInt16 paper)
{
    if (paper < 1 || paper > kBuiltinPapers)
        paper = 1;
    return kBuiltinPageSizes[paper - 1];
}

// Makes the next validation read the System file's record again. Validation also calls it to drop
// a default that could not be built.
void lg_print_forget_default()
{
    if (kept_default)
        DisposeHandle(kept_default);
    kept_default = nullptr;
}

// Derives all the page rectangles in place from the paper, resolution, scale and orientation
// stored in the record. It starts from the paper size each time, so repeated calls do not scale or
// rotate twice. A record that is too short is left alone without an error.
void lg_print_page_geometry(THPrint hPrint)
{
    if (!record_fits(hPrint))
        return;
    TPrint &r = **hPrint;
    const lg_print_page_size size = (r.printX.setupFlags & kPageSizeListFlag)
                                        ? lg_print_page_size_entry(r.printX.pageSizeIndex)
                                        : lg_print_builtin_page_size(static_cast<SInt16>(r.prXInfo.bXInfoX + 1));
    const SInt32 v = r.prInfo.iVRes;
    const SInt32 hr = r.prInfo.iHRes;
    SInt32 s = r.prXInfo.iBandH;
    // A copied default arrives here without having passed acceptable, so its scale may be out of
    // range. The fallback also keeps a zero from becoming the divisor below.
    if (!scale_ok(static_cast<SInt16>(s)))
        s = 100;
    // Keeps bXInfoX in step with the paper when the size came from the page size list; for a
    // built-in paper it writes back the same index.
    r.prXInfo.bXInfoX = static_cast<SInt8>(size.paper - 1);
    // The style's page size is in 120ths of an inch, so US Letter gives 1320 by 1020. It is
    // neither scaled nor turned for landscape.
    r.prStl.iPageV = fixed_times(size.height, 120);
    r.prStl.iPageH = fixed_times(size.width, 120);
    // The origin is the corner of the printable area, so the paper's top and left fall at negative
    // coordinates: a margin of 0x6AAA at 72 dots per inch gives -30. rPage therefore starts at 0,
    // 0 and spans the paper less both margins.
    r.rPaper.top = fixed_times(-size.top, v);
    r.rPaper.left = fixed_times(-size.left, hr);
    r.rPaper.bottom = fixed_times(size.height - size.top, v);
    r.rPaper.right = fixed_times(size.width - size.left, hr);
    r.prInfo.rPage.top = 0;
    r.prInfo.rPage.left = 0;
    r.prInfo.rPage.bottom = fixed_times(size.height - size.bottom - size.top, v);
    r.prInfo.rPage.right = fixed_times(size.width - size.right - size.left, hr);
    // A reduction makes the page larger in drawing units: 600 units at 50 percent become 1200, and
    // at 200 percent 300. The division drops any fraction.
    auto scaled = [s](SInt16 value) { return static_cast<SInt16>(value * 100 / s); };
    r.rPaper.top = scaled(r.rPaper.top);
    r.rPaper.left = scaled(r.rPaper.left);
    r.rPaper.bottom = scaled(r.rPaper.bottom);
    r.rPaper.right = scaled(r.rPaper.right);
    r.prInfo.rPage.bottom = scaled(r.prInfo.rPage.bottom);
    r.prInfo.rPage.right = scaled(r.prInfo.rPage.right);
    // The rectangles were computed upright; a clear bit means landscape, so they are turned last,
    // after scaling.
    if (!(r.prStl.wDev & kPortraitBit)) {
        swap_corners(r.rPaper);
        swap_corners(r.prInfo.rPage);
    }
    // Copied once the rectangle is final, so both information blocks agree.
    r.prInfoPT = r.prInfo;
}

// Overwrites the record with the System file's default. The geometry is not recomputed here;
// lg_print_prvalidate does that after it copies the default into a caller's record.
void lg_print_printdefault(THPrint hPrint)
{
    if (!hPrint) {
        PrintErr = nilHandleErr;
        return;
    }
    Handle h = reinterpret_cast<Handle>(hPrint);
    Handle prec = system_print_record();
    if (!prec) {
        PrintErr = resNotFound;
        return;
    }
    PrintErr = copy_record(prec, h);
    if (PrintErr != noErr)
        return;
    /* A record loaded before its layout was known is still packed. */
    if (lg_memory_get_align(h) != lg_align_STRUCT_TPRINT) {
        PrintErr = lg_align_unpack(h, lg_align_STRUCT_TPRINT);
        if (PrintErr != noErr)
            return;
    }
    // Checked again because neither the copy nor the unpacking proves that the resource held a
    // whole TPrint.
    if (!record_fits(hPrint)) {
        PrintErr = resNotFound;
        return;
    }
    // The flags go back unchanged, so the effect is to clear printExtension, whose bytes came from
    // a resource and are no live pointer. The null file and printer leave the shared choices
    // alone.
    lg_darudivo_tprint_set_characteristics(hPrint, (*hPrint)->printX.jobFlags, (*hPrint)->printX.setupFlags,
                                           nullptr, nullptr, nullptr);
}

// Returns true when the record was not acceptable and the default was put in its place. False
// means either that the record was kept or that validation could not run; PrintErr tells the two
// apart.
Boolean lg_print_prvalidate(THPrint hPrint)
{
    if (!kept_default) {
        kept_default = NewHandle(0);
        if (!kept_default) {
            PrintErr = MemError();
            return false;
        }
        lg_print_printdefault(reinterpret_cast<THPrint>(kept_default));
        if (PrintErr != noErr || !record_fits(reinterpret_cast<THPrint>(kept_default))) {
            // A half-built default must not stay, or later calls would take it as ready. Dropping
            // it lets the next call try again.
            lg_print_forget_default();
            return false;
        }
    }
    THPrint def = reinterpret_cast<THPrint>(kept_default);
    if (!hPrint) {
        PrintErr = nilHandleErr;
        return false;
    }
    if (acceptable(hPrint, def)) {
        (*hPrint)->prJob.pIdleProc = nullptr;
        // Set before the job title is stored, so trouble with the title is not reported as a print
        // error.
        PrintErr = noErr;
        store_job_title();
        lg_print_page_geometry(hPrint);
        return false;
    }
    PrintErr = copy_record(kept_default, reinterpret_cast<Handle>(hPrint));
    lg_print_page_geometry(hPrint);
    return true;
}

void lg_print_prjobmerge(THPrint hPrintSrc, THPrint hPrintDst)
{
    if (lg_print_prvalidate(hPrintSrc))
        PrintErr = copy_record(reinterpret_cast<Handle>(hPrintSrc), reinterpret_cast<Handle>(hPrintDst));
}

// Runs the dialog that initProc builds. That procedure returns a block holding the dialog, its
// filter and its item procedure, and both dialog and block are disposed of here. The item
// procedure ends the loop by setting fDone and reports acceptance in fDoIt.
Boolean lg_print_prdlgmain(THPrint hPrint, PDlgInitUPP initProc)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    auto init =
        reinterpret_cast<PDlgInitUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(initProc)));
    TPPrDlg d = init ? init(hPrint) : nullptr;
    if (!d || !d->dlg) {
        // The init procedure may have changed the port before giving up.
        SetPort(saved);
        return false;
    }
    lg_dialog_register_filter_proc(d->dlg, d->pFltrProc);
    ShowWindow(d->dlg);
    // Saved and put back afterwards, so a dialog opened over another modal window returns control
    // to that one.
    const std::intptr_t saved_modal = gui_app_get(kGuiModalWindow);
    gui_app_set(kGuiModalWindow, reinterpret_cast<std::intptr_t>(lg_window_gui_window(d->dlg)));
    while (!d->fDone) {
        SInt16 item = 0;
        ModalDialog(d->pFltrProc, &item);
        auto item_proc =
            reinterpret_cast<PItemUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(d->pItemProc)));
        /* Without an item procedure nothing would ever end the loop. */
        if (!item_proc)
            break;
        item_proc(d, item);
    }
    gui_app_set(kGuiModalWindow, saved_modal);
    SetPort(saved);
    // The filter is registered under the dialog, so it is removed while the dialog still exists.
    lg_dialog_deregister_filter_proc(d->dlg);
    DisposeDialog(d->dlg);
    // Read before the block that holds it is freed.
    const Boolean done = d->fDoIt;
    DisposePtr(reinterpret_cast<Ptr>(d));
    // Recomputes the geometry from what the user chose. Its result is ignored, so the return value
    // says only whether the dialog was accepted.
    if (done)
        lg_print_prvalidate(hPrint);
    return done;
}

Boolean lg_print_prstldialog(THPrint hPrint)
{
    return lg_print_prdlgmain(hPrint, &lg_print_prstlinit);
}

Boolean lg_print_prjobdialog(THPrint hPrint)
{
    return lg_print_prdlgmain(hPrint, &lg_print_prjobinit);
}

// Uses the caller's port or allocates one. The port is returned even when the driver refuses the
// open, so callers must check PrintErr and still close the document to release it.
TPPrPort lg_print_propendoc(THPrint hPrint, TPPrPort pPrPort, Ptr)
{
    TPPrPort port = pPrPort;
    bool ours = false;
    if (!port) {
        port = reinterpret_cast<TPPrPort>(NewPtrClear(sizeof(TPrPort)));
        if (!port) {
            PrintErr = MemError();
            return nullptr;
        }
        ours = true;
    }
    /* The destination file chosen for the job and the printer outlive the
     * state of the document before. */
    const FSSpec destination = lg_print_shared.fileSpec;
    void *printer = lg_print_shared.printer;
    lg_print_shared = lg_print_state{};
    lg_print_shared.fileSpec = destination;
    lg_print_shared.printer = printer;
    lg_print_shared.hPrint = hPrint;
    lg_print_shared.port = port;
    // Records who owns the block; lg_print_prclosedoc frees it only when this is set.
    port->fOurPtr = ours ? 1 : 0;
    // The shared state is static, so this address stays valid for as long as the port does.
    port->lGParam2 = reinterpret_cast<std::intptr_t>(&lg_print_shared);
    port->fOurBits = 1;
    if (record_fits(hPrint) && ((*hPrint)->printX.jobFlags & kColourJob))
        OpenCPort(reinterpret_cast<CGrafPtr>(port->gPort));
    else
        OpenPort(port_of(port));
    // Opening a port makes it current, so this call, like the later ones that use SetPort, is made
    // with the printing port current.
    print_control(kDocumentControl, kOpenDoc, 0, 0);
    return port;
}

void lg_print_prclosedoc(TPPrPort pPrPort)
{
    if (!pPrPort)
        return;
    SetPort(port_of(pPrPort));
    print_control(kDocumentControl, kCloseDoc, 0, 0);
    // A port supplied by the caller is neither closed nor freed here; it remains the caller's.
    if (pPrPort->fOurPtr) {
        /* The port's regions go with it. */
        ClosePort(port_of(pPrPort));
        // The shared pointer is cleared before the block goes, but only if it still names this
        // port.
        if (lg_print_shared.port == pPrPort)
            lg_print_shared.port = nullptr;
        DisposePtr(reinterpret_cast<Ptr>(pPrPort));
    }
}

void lg_print_propenpage(TPPrPort pPrPort, TPRect pPageFrame)
{
    if (!pPrPort)
        return;
    SetPort(port_of(pPrPort));
    // Cleared first so that a null frame reads as zeros and not as the previous page's frame.
    pPrPort->lGParam3 = 0;
    pPrPort->lGParam4 = 0;
    static_assert(sizeof(Rect) <= 2 * sizeof(std::intptr_t), "the page frame fits lGParam3 and lGParam4");
    // The rectangle travels by value across the two adjacent fields, so the caller's frame need
    // not outlive the call.
    if (pPageFrame)
        std::memcpy(&pPrPort->lGParam3, pPageFrame, sizeof(Rect));
    print_control(kDocumentControl, kOpenPage, 0, 0);
}

void lg_print_prclosepage(TPPrPort pPrPort)
{
    if (!pPrPort)
        return;
    // The application may have switched ports while drawing the page.
    SetPort(port_of(pPrPort));
    print_control(kDocumentControl, kClosePage, 0, 0);
}

void lg_print_prpicfile()
{
    PrintErr = abortErr;
}

void lg_print_prgeneral(Ptr pData)
{
    print_control(kGeneralControl, reinterpret_cast<std::intptr_t>(pData), 0, 0);
}

void lg_print_prctlcall(SInt16 iWhichCtl, std::intptr_t lParam1, std::intptr_t lParam2, std::intptr_t lParam3)
{
    print_control(iWhichCtl, lParam1, lParam2, lParam3);
}

void lg_print_prdrvropen()
{
    SInt16 refNum = 0;
    PrintErr = lg_device_open_driver(kPrintDriverName, &refNum);
    // Every control call uses the fixed reference number, so a driver opened under another one
    // could not be reached and counts as an error.
    if (PrintErr == noErr && refNum != kLgPrintDriverRefNum)
        PrintErr = 128;
}

void lg_print_propen()
{
    lg_print_prdrvropen();
}

// Leaves the driver open; lg_print_prdrvrclose is the call that closes it.
void lg_print_prclose()
{
    PrintErr = noErr;
}

void lg_print_prdrvrclose()
{
    PrintErr = lg_device_close_driver(kLgPrintDriverRefNum);
}

Handle lg_print_prdrvrdce()
{
    PrintErr = noErr;
    return reinterpret_cast<Handle>(lg_device_getdctlentry(kLgPrintDriverRefNum));
}

SInt16 lg_print_prdrvrvers()
{
    PrintErr = noErr;
    return 3;
}

void lg_print_prpurge()
{
    PrintErr = noErr;
}

void lg_print_prnopurge()
{
    PrintErr = noErr;
}

SInt16 lg_print_prerror()
{
    return PrintErr;
}

// The value lasts until the next call that writes PrintErr.
void lg_print_prseterror(SInt16 iErr)
{
    PrintErr = iErr;
}

// The flags and extension come from the record, the file and printer from the shared state, so
// those two are the same whichever record is passed. Null outputs are skipped, and a record that
// is too short leaves every output unwritten.
void lg_darudivo_tprint_get_characteristics(THPrint hPrint, UInt16 *jobFlags, UInt16 *setupFlags, FSSpec *fileSpec,
                                            char *printerName, void **extension)
{
    if (!record_fits(hPrint))
        return;
    if (jobFlags)
        *jobFlags = (*hPrint)->printX.jobFlags;
    if (setupFlags)
        *setupFlags = (*hPrint)->printX.setupFlags;
    if (fileSpec)
        *fileSpec = lg_print_shared.fileSpec;
    if (printerName)
        lg_print_current_printer_name(printerName);
    if (extension)
        *extension = (*hPrint)->printX.printExtension;
}

// The flags and the extension are always stored, so a null extension clears the old one, while a
// null file or printer keeps the current choice. The page geometry is not recomputed after a
// change of setupFlags.
void lg_darudivo_tprint_set_characteristics(THPrint hPrint, UInt16 jobFlags, UInt16 setupFlags,
                                            const FSSpec *fileSpec, const char *printerName, void *extension)
{
    if (!record_fits(hPrint))
        return;
    (*hPrint)->printX.jobFlags = jobFlags;
    (*hPrint)->printX.setupFlags = setupFlags;
    (*hPrint)->printX.printExtension = extension;
    if (fileSpec)
        lg_print_shared.fileSpec = *fileSpec;
    if (printerName)
        lg_print_select_printer_named(printerName);
}

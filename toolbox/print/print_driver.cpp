/* The ".Print" driver: where a job is carried out. Documents and pages
 * arrive as control calls; the driver writes the document through the
 * PostScript generator into a file, installs the printing bottlenecks in
 * the printing port, watches for Command-period between operations, and
 * at the end hands the file to the spooler or keeps it when the user chose
 * a PostScript file. A second path pipes raw bytes to the print command. */
#include "toolbox/print/device.h"
#include "toolbox/print/postscript.h"
#include "toolbox/print/print.h"
#include "toolbox/print/spool.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/fs_records.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr ResType kIconType = 0x49434F4E; /* 'ICON' */
constexpr SInt16 kPreviewIcon = -8178;
constexpr OSErr kUserCancel = -128;
constexpr UInt16 kFileDestination = 0x0004;
constexpr UInt16 kColourJob = 0x0008;

struct Driver {
    bool opened = false;
    /* The preview icon and its copies flipped horizontally, vertically and
     * both. */
    std::array<std::array<UInt8, 128>, 4> icons{};
    QDProcs procs{};
    SInt32 page = 0;
};
Driver d;

/* ---- The printer list -------------------------------------------------- */

struct Printer {
    std::string name;
    int kind;
};
std::vector<Printer> printers;
int current = -1;
bool printers_built = false;

} // namespace

void lg_print_build_printer_list()
{
    printers.clear();
    current = -1;
    int found_default = -1;
    std::vector<Printer> found;
    for (int kind : {SL_SPOOLER_SYSV, SL_SPOOLER_BSD}) {
        if (SLSetSpooler(kind) != 0)
            continue;
        SLPrinter *list = nullptr;
        int count = 0;
        if (SLGetPrinterList(&list, &count) != 0 || !list)
            continue;
        for (int i = 0; i < count; ++i) {
            if (!list[i].name)
                continue;
            std::string name = list[i].name;
            if (name.size() > 255)
                name.resize(255);
            if (found_default < 0 && (list[i].flags & SL_PRINTER_DEFAULT))
                found_default = static_cast<int>(found.size());
            found.push_back(Printer{name, kind});
        }
    }
    std::string default_name = found_default >= 0 ? found[static_cast<std::size_t>(found_default)].name : "";
    const int default_kind = found_default >= 0 ? found[static_cast<std::size_t>(found_default)].kind : 0;
    std::stable_sort(found.begin(), found.end(), [](const Printer &a, const Printer &b) { return a.name < b.name; });
    printers = std::move(found);
    for (std::size_t i = 0; i < printers.size() && found_default >= 0; ++i)
        if (printers[i].name == default_name && printers[i].kind == default_kind)
            current = static_cast<int>(i);
    if (current < 0 && !printers.empty())
        current = 0;
    printers_built = true;
}

SInt16 lg_print_printer_count()
{
    if (!printers_built)
        lg_print_build_printer_list();
    return static_cast<SInt16>(printers.size());
}

std::vector<std::string> lg_print_printer_names()
{
    if (!printers_built)
        lg_print_build_printer_list();
    std::vector<std::string> names;
    for (const Printer &p : printers)
        if (std::find(names.begin(), names.end(), p.name) == names.end())
            names.push_back(p.name);
    return names;
}

void lg_print_current_printer_name(char *name)
{
    if (!name)
        return;
    if (!printers_built)
        lg_print_build_printer_list();
    name[0] = '\0';
    if (current >= 0)
        std::snprintf(name, 256, "%s", printers[static_cast<std::size_t>(current)].name.c_str());
}

void lg_print_select_printer_named(const char *name)
{
    if (!name)
        return;
    if (!printers_built)
        lg_print_build_printer_list();
    for (std::size_t i = 0; i < printers.size(); ++i) {
        if (printers[i].name == name) {
            current = static_cast<int>(i);
            return;
        }
    }
}

void lg_print_forget_printers()
{
    printers.clear();
    current = -1;
    printers_built = false;
}

void lg_darudivo_current_printer(char *name)
{
    lg_print_current_printer_name(name);
}

namespace {

/* ---- The job ----------------------------------------------------------- */

THPrint job_record()
{
    return lg_print_shared.hPrint;
}

bool record_fits(THPrint h)
{
    return h && *h && GetHandleSize(reinterpret_cast<Handle>(h)) >= static_cast<Size>(sizeof(TPrint));
}

/* After every operation: the record's idle procedure, or a look at the
 * keys typed, where Command-period cancels the job. */
OSErr idle_check()
{
    THPrint h = job_record();
    if (record_fits(h) && (*h)->prJob.pIdleProc) {
        SystemTask();
        auto idle = reinterpret_cast<PrIdleProcPtr>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>((*h)->prJob.pIdleProc)));
        if (idle)
            idle();
        return PrintErr;
    }
    /* GetOSEvent answers 0 when it took an event, 255 when none. */
    EventRecord ev;
    while (GetOSEvent(keyDownMask | autoKeyMask, &ev) == 0) {
        if (ev.what == keyDown && (ev.modifiers & cmdKey) && (ev.message & charCodeMask) == '.')
            PrintErr = kUserCancel;
    }
    return PrintErr;
}

GrafPtr job_port()
{
    return lg_print_shared.port ? reinterpret_cast<GrafPtr>(lg_print_shared.port->gPort) : nullptr;
}

void install_bottlenecks(GrafPtr port)
{
    auto *procs = reinterpret_cast<QDProcs *>(lg_print_shared.port->gProcs);
    SetStdProcs(procs);
    procs->textProc = reinterpret_cast<ProcPtr>(&lg_ps_text);
    procs->lineProc = reinterpret_cast<ProcPtr>(&lg_ps_line);
    procs->rectProc = reinterpret_cast<ProcPtr>(&lg_ps_rect);
    procs->rRectProc = reinterpret_cast<ProcPtr>(&lg_ps_rrect);
    procs->ovalProc = reinterpret_cast<ProcPtr>(&lg_ps_oval);
    procs->arcProc = reinterpret_cast<ProcPtr>(&lg_ps_arc);
    procs->polyProc = reinterpret_cast<ProcPtr>(&lg_ps_poly);
    procs->rgnProc = reinterpret_cast<ProcPtr>(&lg_ps_rgn);
    procs->bitsProc = reinterpret_cast<ProcPtr>(&lg_ps_bits);
    procs->commentProc = reinterpret_cast<ProcPtr>(&lg_ps_comment);
    port->grafProcs = procs;
}

/* The job's file: the PostScript file that the user chose, or "ps" and the
 * process number in the temporary folder. */
OSErr destination(THPrint h, FSSpec *spec)
{
    if ((*h)->printX.jobFlags & kFileDestination) {
        *spec = lg_print_shared.fileSpec;
        return noErr;
    }
    SInt16 vref = 0;
    SInt32 dir = 0;
    OSErr err = FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &vref, &dir);
    if (err != noErr)
        return err;
    char name[32];
    std::snprintf(name, sizeof name, "ps%d", static_cast<int>(getpid()));
    Str255 pname;
    lg_base_strc2p(name, pname);
    err = FSMakeFSSpec(vref, dir, pname, spec);
    return err == fnfErr ? OSErr{noErr} : err;
}

FSSpec job_file{};
/* The file the user chose for a job to a file: the job is written beside it
 * under a name of its own and takes its place only once whole, so that a
 * job that fails (a full disk, a cancel) leaves what the user had. */
FSSpec chosen_file{};
bool to_chosen = false;

/* A name beside the chosen file that no item of its folder holds: the
 * chosen name, cut, then " printing n". */
OSErr name_beside(const FSSpec &chosen, FSSpec *spec)
{
    for (int n = 1; n < 1000; ++n) {
        char tail[24];
        std::snprintf(tail, sizeof tail, " printing %d", n);
        const std::size_t kept = std::min<std::size_t>(chosen.name[0], 31 - std::strlen(tail));
        Str255 name;
        std::memcpy(name + 1, chosen.name + 1, kept);
        std::memcpy(name + 1 + kept, tail, std::strlen(tail));
        name[0] = static_cast<UInt8>(kept + std::strlen(tail));
        const OSErr err = FSMakeFSSpec(chosen.vRefNum, chosen.parID, name, spec);
        if (err == fnfErr)
            return noErr;
        if (err != noErr)
            return err;
    }
    return dupFNErr;
}

/* The whole job in the chosen file's place: exchanged with the file the
 * user had (then removed), or renamed to the chosen name. */
OSErr put_in_place()
{
    OSErr err = FlushVol(nullptr, job_file.vRefNum);
    if (err != noErr)
        return err;
    FInfo info{};
    if (FSpGetFInfo(&chosen_file, &info) != noErr)
        return FSpRename(&job_file, chosen_file.name);
    err = FSpExchangeFiles(&job_file, &chosen_file);
    if (err != noErr)
        return err;
    FInfo text{};
    if (FSpGetFInfo(&chosen_file, &text) == noErr) {
        text.fdCreator = 0x554E4958; /* 'UNIX' */
        text.fdType = 0x54455854;    /* 'TEXT' */
        FSpSetFInfo(&chosen_file, &text);
    }
    return FSpDelete(&job_file);
}

void open_document()
{
    THPrint h = job_record();
    if (!record_fits(h)) {
        PrintErr = abortErr;
        return;
    }
    d.page = 0;
    if (!((*h)->printX.jobFlags & kFileDestination)) {
        if (!printers_built)
            lg_print_build_printer_list();
        if (current < 0) {
            lg_print_no_printer_alert();
            PrintErr = abortErr;
            return;
        }
    }
    OSErr err = destination(h, &job_file);
    to_chosen = err == noErr && ((*h)->printX.jobFlags & kFileDestination);
    if (to_chosen) {
        chosen_file = job_file;
        err = name_beside(chosen_file, &job_file);
    }
    if (err != noErr) {
        to_chosen = false;
        PrintErr = err;
        return;
    }
    if (!to_chosen)
        FSpDelete(&job_file);
    err = FSpCreate(&job_file, 0x554E4958 /* 'UNIX' */, 0x54455854 /* 'TEXT' */, 0);
    PrintErr = err;
    if (err == noErr)
        lg_ps_document_header(&job_file, h);
    if (GrafPtr port = job_port())
        install_bottlenecks(port);
    idle_check();
}

void open_page()
{
    THPrint h = job_record();
    GrafPtr port = job_port();
    if (!record_fits(h) || !port)
        return;
    const TPrint r = **h;
    /* The port anew for each page, as the document opened it. */
    if (r.printX.jobFlags & kColourJob)
        InitCPort(reinterpret_cast<CGrafPtr>(port));
    else
        InitPort(port);
    if (r.printX.jobFlags & kColourJob) {
        PixMapHandle pm = reinterpret_cast<CGrafPtr>(port)->portPixMap;
        if (pm && *pm)
            (**pm).bounds = r.prInfo.rPage;
    } else {
        port->portBits.bounds = r.prInfo.rPage;
        port->portBits.baseAddr = nullptr;
    }
    port->portRect = r.prInfo.rPage;
    port->device = static_cast<SInt16>(r.prStl.wDev);
    port->grafProcs = reinterpret_cast<QDProcs *>(lg_print_shared.port->gProcs);
    SetPort(port);
    if (port->clipRgn)
        RectRgn(port->clipRgn, &r.prInfo.rPage);
    if (port->visRgn)
        RectRgn(port->visRgn, &r.prInfo.rPage);
    d.page += 1;
    lg_print_shared.pages = d.page;
    if (d.page < r.prJob.iFstPage || d.page > r.prJob.iLstPage)
        port->pnVis = -1;
    else if (PrintErr == noErr)
        lg_ps_page_start(d.page);
    idle_check();
}

void close_page()
{
    THPrint h = job_record();
    if (record_fits(h) && d.page >= (*h)->prJob.iFstPage && d.page <= (*h)->prJob.iLstPage)
        lg_ps_page_end();
    idle_check();
}

void close_document()
{
    THPrint h = job_record();
    idle_check();
    lg_ps_document_footer(d.page);
    if (!record_fits(h)) {
        FSpDelete(&job_file);
        return;
    }
    auto *ext = static_cast<lg_print_extension *>((*h)->printX.printExtension);
    if (ext && ext->dispose) {
        ext->dispose(ext);
        (*h)->printX.printExtension = nullptr;
    }
    if (PrintErr == noErr) {
        if (to_chosen) {
            to_chosen = false;
            const OSErr err = put_in_place();
            if (err == noErr)
                return;
            PrintErr = err;
            FSpDelete(&job_file);
            return;
        }
        char path[1024];
        const OSErr err = lg_darudivo_fsspec_to_native(&job_file, path);
        if (err != noErr) {
            PrintErr = err;
            return;
        }
        if (current >= 0 && !printers[static_cast<std::size_t>(current)].name.empty()) {
            const Printer &p = printers[static_cast<std::size_t>(current)];
            char title[256];
            Handle t = GetResource(0x53545220 /* 'STR ' */, -8189);
            title[0] = '\0';
            if (t && *t && GetHandleSize(t) >= 1) {
                Str255 s;
                const Size n = std::min<Size>(**reinterpret_cast<UInt8 **>(t), GetHandleSize(t) - 1);
                s[0] = static_cast<UInt8>(n);
                std::memcpy(s + 1, *t + 1, static_cast<std::size_t>(n));
                lg_base_strp2c(s, title);
            }
            SLJob *job = nullptr;
            const int copies = (*h)->prXInfo.iRowBytes > 0 ? (*h)->prXInfo.iRowBytes : 1;
            if (SLSetSpooler(p.kind) == 0)
                job = SLSubmitJob(path, p.name.c_str(), copies, 1, 0, title, nullptr);
            if (!job)
                PrintErr = abortErr;
        } else {
            PrintErr = abortErr;
        }
    }
    FSpDelete(&job_file);
}

/* ---- The print command ------------------------------------------------- */

OSErr pass_to_command(const void *bytes, std::intptr_t count)
{
    const char *command = nullptr;
    lg_base_get_values(kLgCatPrinting, kLgPrintCommand, &command, 0);
    if (!command || !*command)
        command = "lpr";
    /* A command that ends before it has read everything must not take the
     * program with it: the write then fails with EPIPE instead. */
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved);
    OSErr result = noErr;
    FILE *pipe = ::popen(command, "w");
    if (!pipe) {
        result = abortErr;
    } else {
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        const std::size_t written = n > 0 && bytes ? std::fwrite(bytes, 1, n, pipe) : 0;
        const bool flushed = std::fflush(pipe) == 0;
        const int status = ::pclose(pipe);
        if (written < n || !flushed || status == -1)
            result = abortErr;
        /* A command that failed has not printed: say so. */
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = abortErr;
    }
    sigaction(SIGPIPE, &saved, nullptr);
    return result;
}

/* ---- PrGeneral --------------------------------------------------------- */

struct GnlHeader {
    SInt16 iOpCode;
    SInt16 iError;
    SInt32 lReserved;
};
struct RslRange {
    SInt16 iMin, iMax;
};
struct GetRslBlk {
    GnlHeader h;
    SInt16 iRgType;
    RslRange xRslRg, yRslRg;
    SInt16 iRslRecCnt;
    struct {
        SInt16 iXRsl, iYRsl;
    } rgRslRec[27];
};
struct SetRslBlk {
    GnlHeader h;
    THPrint hPrint;
    SInt16 iXRsl, iYRsl;
};
struct RotnBlk {
    GnlHeader h;
    THPrint hPrint;
    Boolean fLandscape;
    SInt8 bXtra;
};

void rescale(Rect &r, SInt32 ov, SInt32 oh, SInt32 nv, SInt32 nh)
{
    r.top = static_cast<SInt16>(r.top * nv / ov);
    r.bottom = static_cast<SInt16>(r.bottom * nv / ov);
    r.left = static_cast<SInt16>(r.left * nh / oh);
    r.right = static_cast<SInt16>(r.right * nh / oh);
}

void general(Ptr data)
{
    auto *head = reinterpret_cast<GnlHeader *>(data);
    if (!head)
        return;
    switch (head->iOpCode) {
    case 4: {
        auto *b = reinterpret_cast<GetRslBlk *>(data);
        b->h.iError = 0;
        b->iRgType = 1;
        b->xRslRg = RslRange{72, 72};
        b->yRslRg = RslRange{72, 72};
        b->iRslRecCnt = 1;
        b->rgRslRec[0].iXRsl = 300;
        b->rgRslRec[0].iYRsl = 300;
        break;
    }
    case 5: {
        auto *b = reinterpret_cast<SetRslBlk *>(data);
        if (!record_fits(b->hPrint)) {
            b->h.iError = 2;
            break;
        }
        SInt16 x = b->iXRsl, y = b->iYRsl;
        b->h.iError = 0;
        if (x < 72 || x > 1500 || y < 72 || y > 1500) {
            x = y = 72;
            b->h.iError = 1;
        }
        TPrint &r = **b->hPrint;
        const SInt32 ov = r.prInfo.iVRes > 0 ? r.prInfo.iVRes : 72;
        const SInt32 oh = r.prInfo.iHRes > 0 ? r.prInfo.iHRes : 72;
        rescale(r.prInfo.rPage, ov, oh, y, x);
        rescale(r.rPaper, ov, oh, y, x);
        r.prInfo.iVRes = y;
        r.prInfo.iHRes = x;
        r.prInfoPT = r.prInfo;
        break;
    }
    case 6:
    case 7:
        head->iError = 0;
        break;
    case 8: {
        auto *b = reinterpret_cast<RotnBlk *>(data);
        b->h.iError = 0;
        b->fLandscape = record_fits(b->hPrint) && !((*b->hPrint)->prStl.wDev & 0x0002);
        break;
    }
    default:
        head->iError = 2;
        break;
    }
}

} // namespace

const std::array<UInt8, 128> &lg_print_preview_icon(int flips)
{
    return d.icons[static_cast<std::size_t>(flips & 3)];
}

void lg_print_driver_open(ParamBlockRec *pb, DCtlPtr)
{
    if (d.opened) {
        pb->ioResult = noErr;
        return;
    }
    Handle icon = GetResource(kIconType, kPreviewIcon);
    if (!icon || !*icon || GetHandleSize(icon) < 128) {
        lg_warning("print_open: cannot find the preview icon");
        pb->ioResult = abortErr;
        return;
    }
    std::memcpy(d.icons[0].data(), *icon, 128);
    for (int row = 0; row < 32; ++row) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits = (bits << 8) | d.icons[0][static_cast<std::size_t>(row * 4 + b)];
        std::uint32_t mirrored = 0;
        for (int i = 0; i < 32; ++i)
            if (bits & (1u << i))
                mirrored |= 1u << (31 - i);
        for (int b = 0; b < 4; ++b) {
            d.icons[1][static_cast<std::size_t>(row * 4 + b)] = static_cast<UInt8>(mirrored >> (24 - 8 * b));
            d.icons[2][static_cast<std::size_t>((31 - row) * 4 + b)] = d.icons[0][static_cast<std::size_t>(row * 4 + b)];
            d.icons[3][static_cast<std::size_t>((31 - row) * 4 + b)] = static_cast<UInt8>(mirrored >> (24 - 8 * b));
        }
    }
    if (!printers_built)
        lg_print_build_printer_list();
    d.opened = true;
    pb->ioResult = noErr;
}

void lg_print_driver_control(ParamBlockRec *pb, DCtlPtr)
{
    switch (pb->cntrlParam.csCode) {
    case 5:
        pb->ioResult = pass_to_command(reinterpret_cast<const void *>(pb->cntrlParam.csLParam[0]),
                                       pb->cntrlParam.csLParam[1]);
        return;
    case 7: {
        const auto op = static_cast<SInt16>((pb->cntrlParam.csLParam[0] >> 16) & 0xFFFF);
        switch (op) {
        case 1:
            open_document();
            break;
        case 2:
            close_page();
            break;
        case 4:
            open_page();
            break;
        case 5:
            close_document();
            break;
        default:
            pb->ioResult = controlErr;
            return;
        }
        pb->ioResult = PrintErr;
        return;
    }
    case 9:
        general(reinterpret_cast<Ptr>(pb->cntrlParam.csLParam[0]));
        pb->ioResult = noErr;
        return;
    default:
        pb->ioResult = controlErr;
        return;
    }
}

void lg_print_driver_reset()
{
    d = Driver{};
    lg_print_forget_printers();
}

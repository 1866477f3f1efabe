/* The Process Manager over a table of process records, the launch of the
 * one application, and the vertical-retrace queue. */
#include "toolbox/core/process.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/core/hlevents.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Launches the application and keeps a record of it that the Process Manager calls answer from. A
// launch opens the application's resources, sizes and installs its memory partition, sets the
// default directory, adds a record and posts the opening event. Records sit both in a table
// indexed by serial number and in a queue that gives the enumeration order, while two pointers
// mark the current and the front process. Calls that take a serial number turn it into a record
// through one shared lookup. The vertical-retrace calls at the end are separate and work on
// VBLQueue.
OSType lg_process_startup_creator = 0;

namespace {

enum : UInt32 { kApplType = 0x4150504C /* 'APPL' */, kAevt = 0x61657674, kOapp = 0x6F617070 };
enum : OSErr { kLaunchFailed = 26 };
// The old-style value 0x0C80 is 0x0800 + 0x0400 + 0x0080: it allows the minimum partition and asks
// for the file flags, but lacks 0x0200, so such a launch makes the new process current.
enum : UInt16 {
    kControlDontSwitch = 0x0200,
    kControlUseMinimum = 0x0400,
    kControlNoFileFlags = 0x0800,
    kOldStyleControlFlags = 0x0C80,
};
enum : Size { kDefaultPartition = 0x100000 };

// qLink must stay the first field, because records are cast to QElemPtr for the queue and back
// again. The info record points into its own record (name and spec), so a record must not be moved
// or copied bytewise.
struct ProcessRecord {
    QElemPtr qLink;
    SInt32 reserved;
    ProcessInfoRec info;
    FSSpec spec;
    Str63 name;
    UInt32 wake;
};

QHdr processes{};
/* The table the serial numbers index; a slot is never reused. */
std::vector<ProcessRecord *> table;
ProcessRecord *current_process = nullptr;
ProcessRecord *front_process = nullptr;

// The inverse of the lookup in resolve: slot 0 gets kLgFirstProcessIndex as its low long, slot 1
// the next number.
ProcessSerialNumber serial_of(std::size_t slot)
{
    return ProcessSerialNumber{kLgProcessHigh, static_cast<UInt32>(slot + kLgFirstProcessIndex)};
}

/* Null, (x, 0) and (x, 1) name no process; (x, 2) the current one. */
ProcessRecord *resolve(const ProcessSerialNumber *psn)
{
    if (!psn || psn->lowLongOfPSN == kNoProcess || psn->lowLongOfPSN == kSystemProcess)
        return nullptr;
    if (psn->lowLongOfPSN == kCurrentProcess)
        return current_process;
    if (psn->highLongOfPSN != kLgProcessHigh || psn->lowLongOfPSN < kLgFirstProcessIndex)
        return nullptr;
    // Cannot wrap below zero, since smaller low longs were refused above; numbers past the last
    // launch fail the size test.
    const std::size_t slot = psn->lowLongOfPSN - kLgFirstProcessIndex;
    return slot < table.size() ? table[slot] : nullptr;
}

/* The head of a 'SIZE' resource. */
struct size_resource {
    lg::BE<UInt16> flags;
    lg::BE<UInt32> preferred;
    lg::BE<UInt32> minimum;
};
// 2 + 4 + 4 bytes: padding between the fields would make the two sizes load from wrong offsets.
static_assert(sizeof(size_resource) == 10);

/* Preferred and minimum partition and the flags from 'SIZE' 0, else -1. */
void read_size(UInt32 *preferred, UInt32 *minimum, UInt16 *flags)
{
    *preferred = *minimum = kDefaultPartition;
    *flags = 0;
    Handle h = Get1Resource(0x53495A45 /* 'SIZE' */, 0);
    if (!h || !*h)
        h = Get1Resource(0x53495A45, -1);
    // With no resource, or one too short for the three fields, the defaults stand: 0x100000 bytes
    // (1 MB) for both sizes and flags of 0.
    if (!h || !*h || GetHandleSize(h) < static_cast<Size>(sizeof(size_resource)))
        return;
    const auto size = lg::load<size_resource>(*h);
    *flags = size.flags;
    *preferred = size.preferred;
    *minimum = size.minimum;
}

bool config_set(int category, int key)
{
    char *text = nullptr;
    lg_base_get_values(category, key, &text, 0);
    return text && text[0];
}

} // namespace

// Works in two passes over the application's resources: the first opening serves only to read
// 'SIZE', the second comes after the partition is installed and stays open as CurApRefNum. The
// process record is made only once all of that has succeeded, so an earlier failure leaves the
// table, the queue and the current process as they were.
OSErr lg_process_launchapplication(LaunchPBPtr block)
{
    if (!block)
        return paramErr;
    LaunchParamBlockRec local{};
    FSSpec old_spec{};
    // An old-style block carries a pointer to the file's Pascal name in reserved1. It is rewritten
    // as an extended block so that the rest handles one form; the results stored later then go
    // into this local block.
    if (block->launchBlockID != extendedBlock) {
        const unsigned char *name = reinterpret_cast<const unsigned char *>(block->reserved1);
        OSErr err = FSMakeFSSpec(0, 0, name, &old_spec);
        if (err != noErr)
            return err;
        local.launchBlockID = extendedBlock;
        local.launchEPBLength = 32;
        local.launchControlFlags = kOldStyleControlFlags;
        local.launchAppSpec = &old_spec;
        block = &local;
    }

    FSSpec spec{};
    FInfo finfo{};
    Str63 memname = {0};
    const UInt8 *image = nullptr;
    SInt32 image_length = 0;
    const bool in_memory = lg_resource_memres_get_memfile(kLgMemfileApplication, 1, memname, &image, &image_length);
    SInt16 refnum = -1;

    // Keeps the opening from loading resource data. ResLoad is global, so each return before it is
    // set back must restore it to 1 itself.
    ResLoad = 0;
    if (in_memory) {
        OSErr err = lg_files().open_in_memory_file(memname, image, image_length, true, &refnum);
        if (err != noErr) {
            ResLoad = 1;
            return err;
        }
        // An in-memory application has no directory of its own; it is given the volume and
        // directory of BootDrive's working directory.
        WDPBRec wd{};
        wd.ioVRefNum = BootDrive;
        if (PBGetWDInfoSync(&wd) != noErr) {
            ResLoad = 1;
            return kLaunchFailed;
        }
        spec.vRefNum = wd.ioWDVRefNum;
        spec.parID = wd.ioWDDirID;
        std::memcpy(spec.name, memname, static_cast<std::size_t>(memname[0]) + 1);
        finfo.fdType = kApplType;
        finfo.fdCreator = lg_process_startup_creator;
    } else {
        if (!block->launchAppSpec) {
            ResLoad = 1;
            return paramErr;
        }
        spec = *block->launchAppSpec;
        if (FSpGetFInfo(&spec, &finfo) != noErr) {
            ResLoad = 1;
            return kLaunchFailed;
        }
        lg_process_startup_creator = finfo.fdCreator;
        refnum = FSpOpenResFile(&spec, 1 /* read */);
        if (ResErr != noErr) {
            ResLoad = 1;
            return ResErr;
        }
    }
    // Must precede read_size: with ResLoad off, Get1Resource can give an empty handle, which
    // read_size takes for a missing resource.
    ResLoad = 1;

    UInt32 preferred = 0, minimum = 0;
    UInt16 flags = 0;
    read_size(&preferred, &minimum, &flags);
    if (!(flags & 0x80))
        lg_warning("LaunchApplication: Application %.*s is not 32 bit compatible", spec.name[0],
                   reinterpret_cast<const char *>(spec.name + 1));

    Size partition_size = preferred;
    Ptr partition = static_cast<Ptr>(std::malloc(preferred));
    // The minimum size is tried only when the launch flags allow it; otherwise failing to get the
    // preferred size ends the launch.
    if (!partition && (block->launchControlFlags & kControlUseMinimum)) {
        partition_size = minimum;
        partition = static_cast<Ptr>(std::malloc(minimum));
    }
    if (!partition)
        return memFullErr;
    MemTop = partition + partition_size;
    CloseResFile(refnum);
    if (ResErr != noErr)
        return ResErr;
    // The zone is started at the partition's base before its limit is set to the partition's end,
    // and MemError is read straight after each call.
    SetApplBase(partition);
    if (MemError() != noErr)
        return MemError();
    SetApplLimit(partition + partition_size);
    if (MemError() != noErr)
        return MemError();
    RsrcZoneInit();

    // The working directory opened here becomes the default volume below, so that the
    // application's partial file names resolve in its own folder.
    WDPBRec wd{};
    wd.ioVRefNum = spec.vRefNum;
    wd.ioWDDirID = spec.parID;
    wd.ioWDProcID = 0x514F5641; /* 'QOVA' */
    if (PBOpenWDSync(&wd) != noErr) {
        lg_warning("%s", "Could not open working directory for application");
        return kLaunchFailed;
    }
    ParamBlockRec vol;
    std::memset(&vol, 0, sizeof vol);
    vol.ioParam.ioVRefNum = wd.ioVRefNum;
    if (PBSetVolSync(&vol) != noErr) {
        lg_warning("%s", "Could not set default directory for application");
        return kLaunchFailed;
    }
    if (in_memory) {
        CurDirStore = spec.parID;
        // SFSaveDisk holds the negated volume number: a vRefNum of -1 is stored as 1.
        SFSaveDisk = static_cast<SInt16>(-spec.vRefNum);
    }

    if (in_memory) {
        OSErr err = lg_files().open_in_memory_file(memname, image, image_length, true, &refnum);
        if (err != noErr)
            return err;
    } else {
        refnum = FSpOpenResFile(&spec, 1);
        if (ResErr != noErr)
            return ResErr;
    }
    CurApRefNum = refnum;

    ProcessRecord *rec = reinterpret_cast<ProcessRecord *>(NewPtrClear(sizeof(ProcessRecord)));
    if (!rec)
        return memFullErr;
    // Taken before the push, so it is the index the new record lands on and the one its serial
    // number encodes.
    const std::size_t slot = table.size();
    table.push_back(rec);
    rec->spec = spec;
    std::memcpy(rec->name, spec.name, static_cast<std::size_t>(spec.name[0]) + 1);
    rec->info.processInfoLength = sizeof(ProcessInfoRec);
    rec->info.processName = rec->name;
    rec->info.processNumber = serial_of(slot);
    rec->info.processType = kApplType;
    rec->info.processSignature = finfo.fdCreator;
    // The 16 flag bits are sign-extended before 0x10000 is added: 0x58E0 gives 0x000158E0, while
    // 0x80C0 gives 0xFFFF80C0, where that bit is already set.
    rec->info.processMode = static_cast<UInt32>(static_cast<SInt32>(static_cast<SInt16>(flags))) | 0x10000;
    rec->info.processLocation = partition;
    rec->info.processSize = static_cast<UInt32>(partition_size);
    rec->info.processFreeMem = ApplZone ? static_cast<UInt32>(ApplZone->zcbFree) : 0;
    // The first launch has no launcher; the cleared record leaves that number at (0, 0).
    if (current_process)
        rec->info.processLauncher = current_process->info.processNumber;
    rec->info.processLaunchDate = TickCount();
    rec->info.processActiveTime = 0;
    rec->info.processAppSpec = &rec->spec;
    // CurApName takes at most 31 characters, so a longer name is cut there while the record keeps
    // it whole.
    const UInt8 n = spec.name[0] > 31 ? 31 : spec.name[0];
    CurApName[0] = n;
    std::memcpy(CurApName + 1, spec.name + 1, n);
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(rec), &processes);
    block->launchProcessSN = rec->info.processNumber;
    if (block->launchControlFlags & kControlNoFileFlags)
        block->launchFileFlags = finfo.fdFlags;
    // With the don't-switch bit the previous process stays current; on a first launch there is
    // then none, and the calls for the current and front process answer procNotFound.
    if (!(block->launchControlFlags & kControlDontSwitch))
        front_process = current_process = rec;

    Handle icon = GetResource(0x49434E23 /* 'ICN#' */, -3996);
    // An 'ICN#' is a 32 by 32 one-bit icon followed by its mask, 128 bytes each, hence the
    // 256-byte minimum and the second pointer at 128.
    if (icon && *icon && GetHandleSize(icon) >= 256)
        lg_host().app_set(kGaIcon, reinterpret_cast<std::intptr_t>(*icon), reinterpret_cast<std::intptr_t>(*icon + 128));
    // Room for the 63 characters a Str63 can hold and the closing zero.
    char title[64];
    lg_host().app_set(kGaTitle, reinterpret_cast<std::intptr_t>(lg_base_strp2c(rec->name, title)), 0);

    /* Documents named at launch get their own event instead. */
    if (config_set(kLgCatPrinting, kLgPrintPrint) || config_set(kLgCatVolumes, kLgVolOpen) ||
        lg_base_launch_document_count() > 0)
        return noErr;
    EventRecord event{};
    UInt32 refcon = kOapp;
    const void *message = nullptr;
    UInt32 length = 0;
    // Parameters given by the launcher replace the default event entirely, including its reference
    // value and message buffer.
    if (block->launchAppParameters) {
        event = block->launchAppParameters->theMsgEvent;
        refcon = block->launchAppParameters->eventRefCon;
        message = block->launchAppParameters->messageBuffer;
        length = block->launchAppParameters->messageLength;
    } else {
        event.what = kHighLevelEvent;
        event.message = kAevt;
        // A high-level event carries its class in message and its ID in where: 0x6F617070 splits
        // into v = 0x6F61 and h = 0x7070.
        event.where.v = static_cast<SInt16>(kOapp >> 16);
        event.where.h = static_cast<SInt16>(kOapp & 0xFFFF);
    }
    ProcessSerialNumber psn = rec->info.processNumber;
    lg_eppc_posthighlevelevent(&event, &psn, refcon, const_cast<void *>(message), length, receiverIDisPSN);
    return noErr;
}

OSErr lg_process_getcurrentprocess(ProcessSerialNumber *psn)
{
    if (!current_process)
        return procNotFound;
    if (psn)
        *psn = current_process->info.processNumber;
    return noErr;
}

OSErr lg_process_getfrontprocesstrap(ProcessSerialNumber *psn)
{
    if (!front_process)
        return procNotFound;
    if (psn)
        *psn = front_process->info.processNumber;
    return noErr;
}

// Enumeration starts from (0, kNoProcess) and follows the queue in launch order. At the end *psn
// is set back to that starting value, so calling again after procNotFound begins a new round.
OSErr lg_process_getnextprocess(ProcessSerialNumber *psn)
{
    if (!psn)
        return paramErr;
    QElemPtr next;
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
        next = processes.qHead;
    } else {
        ProcessRecord *rec = resolve(psn);
        if (!rec)
            return paramErr;
        next = rec->qLink;
    }
    if (!next) {
        *psn = ProcessSerialNumber{0, kNoProcess};
        return procNotFound;
    }
    *psn = reinterpret_cast<ProcessRecord *>(next)->info.processNumber;
    return noErr;
}

OSErr lg_process_getprocessinformation(const ProcessSerialNumber *psn, ProcessInfoRec *info)
{
    ProcessRecord *rec = resolve(psn);
    if (!rec || !info)
        return paramErr;
    // The name and spec pointers are the caller's own buffers, either of which may be nil. The
    // fields are therefore copied one by one: assigning the whole record would replace these
    // pointers with those into the process record.
    StringPtr name = info->processName;
    FSSpecPtr spec = info->processAppSpec;
    const ProcessInfoRec &src = rec->info;
    info->processInfoLength = sizeof(ProcessInfoRec);
    if (name)
        std::memcpy(name, rec->name, static_cast<std::size_t>(rec->name[0]) + 1);
    info->processNumber = src.processNumber;
    info->processType = src.processType;
    info->processSignature = src.processSignature;
    info->processMode = src.processMode;
    info->processLocation = src.processLocation;
    info->processSize = src.processSize;
    // Read afresh from the application zone; the figure saved at launch serves only when there is
    // no zone.
    info->processFreeMem = ApplZone ? static_cast<UInt32>(ApplZone->zcbFree) : src.processFreeMem;
    info->processLauncher = src.processLauncher;
    info->processLaunchDate = src.processLaunchDate;
    info->processActiveTime = src.processActiveTime;
    if (spec)
        *spec = rec->spec;
    return noErr;
}

bool lg_process_mode(const ProcessSerialNumber *psn, UInt32 *mode)
{
    ProcessRecord *rec = resolve(psn);
    if (!rec)
        return false;
    if (mode)
        *mode = rec->info.processMode;
    return true;
}

// Compares records, not numbers, so (x, kCurrentProcess) equals the current process's explicit
// serial number.
OSErr lg_process_sameprocess(const ProcessSerialNumber *a, const ProcessSerialNumber *b, Boolean *result)
{
    ProcessRecord *ra = resolve(a);
    ProcessRecord *rb = resolve(b);
    if (!ra || !rb || !result)
        return paramErr;
    *result = ra == rb;
    return noErr;
}

// Moves the front and the current process together; a background-only process is refused and
// nothing changes.
OSErr lg_process_setfrontprocess(const ProcessSerialNumber *psn)
{
    ProcessRecord *rec = resolve(psn);
    if (!rec)
        return paramErr;
    if (rec->info.processMode & kLgModeBackgroundOnly)
        return appIsDaemon;
    front_process = current_process = rec;
    return noErr;
}

OSErr lg_process_wakeupprocess(const ProcessSerialNumber *psn)
{
    ProcessRecord *rec = resolve(psn);
    if (!rec)
        return procNotFound;
    rec->wake = 0;
    return noErr;
}

SInt16 lg_process_countprocesses()
{
    return 1;
}

OSErr lg_process_osdispatch0002(UInt32 *words)
{
    if (words) {
        words[0] = kLgProcessHigh;
        words[1] = 0x30313030; /* '0100' */
    }
    return noErr;
}

OSErr lg_process_osdispatch0040()
{
    return noErr;
}

OSErr lg_process_osdispatch0041()
{
    return noErr;
}

OSErr lg_process_osdispatch0042()
{
    return noErr;
}

// Does not return: std::exit runs the registered exit handlers and static destructors, then ends
// the whole program with status 0.
void lg_process_exittoshell()
{
    std::exit(0);
}

/* ---- Vertical retrace ---------------------------------------------------- */

OSErr lg_retrace_vinstall(QElemPtr element)
{
    // Only elements of type 1 may enter the queue; nil or another type is refused before the queue
    // is touched.
    if (!element || element->qType != 1)
        return -2; /* vTypErr */
    lg_osutil_enqueue(element, &VBLQueue);
    return noErr;
}

OSErr lg_retrace_vremove(QElemPtr element)
{
    if (!element || element->qType != 1)
        return -2;
    // An element of the right type that is not in the queue gives the -1 of lg_osutil_dequeue,
    // distinct from the -2 for a wrong type.
    return lg_osutil_dequeue(element, &VBLQueue);
}

/* The Device Manager. There is no hardware: every driver is a native record
 * registered as a 'DRVR' code resource, found by name and installed in the
 * unit table on first open. Drivers run synchronously: an asynchronous call
 * has finished, and its completion routine has run, before the call
 * returns. */
#include "toolbox/print/device.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include "toolbox/core/align.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_hooks.h"
#include "toolbox/ui/desk.h"

#include <cstring>

namespace {

// Routes driver calls from a reference number to the functions of a native driver record. The unit
// table at UTableBase holds a handle to a control entry per unit; the entry refers to the driver's
// resource, and lg_device_vector_of leads from there to the record. Opening by name installs the
// entry if needed, runs the record's open function and copies its flags into the entry, and
// control and status calls are checked against those flags. lg_device_init must have made the
// table, and lg_device_init_drivers registered the records, before a built-in driver can be
// opened.
constexpr ResType kDriverType = 0x44525652;    /* 'DRVR' */
constexpr ResType kPrintRecordType = 0x50524543; /* 'PREC' */
constexpr UInt16 kAsyncTrapBit = 0x0400;

Handle *unit_table()
{
    return reinterpret_cast<Handle *>(UTableBase);
}

SInt16 unit_of(SInt16 refNum)
{
    // The complement is its own inverse, so the same step turns a unit into a reference number:
    // unit 4 is -5, and -5 is unit 4.
    return static_cast<SInt16>(~refNum);
}

/* The entry's handle stays put while a driver runs with a pointer to it. */
struct EntryLock {
    // The state is read before the lock is set; this relies on h_ being declared ahead of state_,
    // since members are initialised in that order.
    explicit EntryLock(DCtlHandle h) : h_(reinterpret_cast<Handle>(h)), state_(HGetState(h_)) { HLock(h_); }
    // Restoring the old state instead of unlocking keeps the entry locked for an outer call when a
    // driver calls back into the Device Manager.
    ~EntryLock() { HSetState(h_, state_); }
    EntryLock(const EntryLock &) = delete;
    EntryLock &operator=(const EntryLock &) = delete;

private:
    Handle h_;
    SInt8 state_;
};

/* ---- The built-in drivers' own entries -------------------------------------- */

void answer_ok(ParamBlockRec *pb, DCtlPtr)
{
    pb->ioResult = noErr;
}

// Unlike the entries below that stop through lg_error, this one hands an ordinary error back to
// the caller.
void answer_not_here(ParamBlockRec *pb, DCtlPtr)
{
    pb->ioResult = ioErr;
}

[[noreturn]] void disk_prime(ParamBlockRec *, DCtlPtr)
{
    lg_error("disk_prime: read/write to disk not implemented");
}

[[noreturn]] void disk_ctl(ParamBlockRec *, DCtlPtr)
{
    lg_error("disk_ctl: control to disk not implemented");
}

[[noreturn]] void disk_status(ParamBlockRec *, DCtlPtr)
{
    lg_error("disk_status: read/write to disk not implemented");
}

[[noreturn]] void print_prime(ParamBlockRec *, DCtlPtr)
{
    lg_error("print_prime: read/write to print driver not implemented");
}

[[noreturn]] void print_status(ParamBlockRec *, DCtlPtr)
{
    lg_error("print_status: FSStatus to print driver not implemented");
}

[[noreturn]] void about_prime(ParamBlockRec *, DCtlPtr)
{
    lg_error("about_prime: read/write to about not implemented");
}

[[noreturn]] void about_ctl(ParamBlockRec *, DCtlPtr)
{
    lg_error("about_ctl: control to about not implemented");
}

[[noreturn]] void about_status(ParamBlockRec *, DCtlPtr)
{
    lg_error("about_ctl: status to about not implemented");
}

constexpr UInt16 kBuiltinFlags = 0x4F00;
constexpr UInt16 kBuiltinEventMask = 0x016A;

/* A Pascal string in the record's 32-byte name field. */
template <std::size_t N>
constexpr lg_device_vector builtin(const char (&name)[N], SInt16 id, lg_device_entry open, lg_device_entry prime,
                                   lg_device_entry control, lg_device_entry status)
{
    // N counts the terminating zero of the literal: for ".disk" it is 6, the length byte becomes
    // 5, and the longest name that fits has N = 32.
    static_assert(N - 1 <= 31, "a driver's name holds at most 31 characters");
    lg_device_vector v{kBuiltinFlags, 0, kBuiltinEventMask, 0, open, prime, control, status, &answer_ok, {}, id};
    v.name[0] = static_cast<unsigned char>(N - 1);
    for (std::size_t i = 0; i + 1 < N; ++i)
        v.name[i + 1] = static_cast<unsigned char>(name[i]);
    return v;
}

// The number is both the resource ID and the unit, so this driver opens as reference number -5.
const lg_device_vector disk_driver = builtin(".disk", 4, &answer_ok, &disk_prime, &disk_ctl, &disk_status);
const lg_device_vector print_driver =
    builtin(".Print", 2, &lg_print_driver_open, &print_prime, &lg_print_driver_control, &print_status);
const lg_device_vector about_driver =
    builtin("About Darudivo...", 6, &lg_da_about_open, &about_prime, &about_ctl, &about_status);
const lg_device_vector filesystems_driver =
    builtin("File Systems...", 9, &lg_da_filesystems_open, &answer_not_here, &answer_not_here, &answer_not_here);
const lg_device_vector copyfiles_driver =
    builtin("Copy Files...", 3, &lg_da_copyfiles_open, &answer_not_here, &answer_not_here, &answer_not_here);
const lg_device_vector keyboard_driver = builtin("Keyboard Preferences...", 11, &lg_da_keyboard_open,
                                                 &answer_not_here, &answer_not_here, &answer_not_here);

/* Control and status differ only by their flag, their refusal and their
 * entry. */
OSErr driver_call(ParamBlockRec *pb, UInt16 allowed, OSErr refused, lg_device_entry lg_device_vector::*slot)
{
    // The slot argument selects the function of the record to run, and the tests go from the block
    // to the entry, its open mark, its permission and finally the function, each with its own
    // error where one applies.
    if (!pb)
        return paramErr;
    DCtlHandle entry = lg_device_getdctlentry(pb->cntrlParam.ioCRefNum);
    if (!entry)
        return unitEmptyErr;
    if (!((*entry)->dCtlFlags & dOpenedMask))
        return notOpenErr;
    // These bits were copied from the record when the driver was opened, so the entry's flags
    // decide here, not the record's.
    if (!((*entry)->dCtlFlags & allowed))
        return refused;
    const lg_device_vector *v = lg_device_vector_of((*entry)->dCtlDriver);
    if (!v || !(v->*slot))
        return unitEmptyErr;
    {
        // The driver receives a plain pointer into the entry's handle, which would go stale if the
        // memory manager moved the block during the call.
        EntryLock lock(entry);
        (v->*slot)(pb, *entry);
    }
    // An asynchronous caller with a completion routine gets noErr here even when the driver
    // failed; the real result goes to the routine and stays in ioResult. Without a routine the
    // result is returned directly.
    if ((pb->ioTrap & kAsyncTrapBit) && pb->ioCompletion) {
        pb->ioCompletion(pb, pb->ioResult);
        return noErr;
    }
    return pb->ioResult;
}

} // namespace

const lg_device_vector *const lg_device_builtin_drivers[] = {
    &disk_driver, &print_driver, &about_driver, &filesystems_driver, &copyfiles_driver, &keyboard_driver, nullptr,
};

void lg_device_init()
{
    /* A second start in the same process begins from an empty table too. */
    if (Handle *old = unit_table()) {
        // The entries must be disposed before the table, which holds the only handles this code
        // keeps to them.
        for (SInt16 unit = 0; unit < kLgUnitTableSlots; ++unit)
            if (old[unit])
                DisposeHandle(old[unit]);
        DisposePtr(UTableBase);
        UTableBase = nullptr;
    }
    Ptr table = NewPtrClear(static_cast<Size>(kLgUnitTableSlots * sizeof(Handle)));
    if (!table)
        lg_error("lg_device_init: Out of memory.");
    UTableBase = table;
    // One more than the highest unit installed so far, not a count of occupied slots.
    UnitNtryCnt = 0;
    lg_darudivo_align_resource(kPrintRecordType, lg_align_STRUCT_TPRINT);
}

void lg_device_init_drivers()
{
    // The record's address travels as a ProcPtr only because a code resource holds one. It is data
    // and must not be called; lg_device_vector_of casts it back.
    for (const lg_device_vector *const *v = lg_device_builtin_drivers; *v; ++v)
        lg_darudivo_code_resource(kDriverType, (*v)->id, (*v)->name,
                                  reinterpret_cast<ProcPtr>(const_cast<lg_device_vector *>(*v)));
}

const lg_device_vector *lg_device_vector_of(Handle driver)
{
    /* A registered record comes back through its stub; a handle that holds
     * no stub leads to its own bytes, which are no record of ours. */
    if (!driver || !*driver)
        return nullptr;
    ProcPtr p = lg_darudivo_code_address(driver);
    if (!p || reinterpret_cast<Ptr>(p) == *driver)
        return nullptr;
    return reinterpret_cast<const lg_device_vector *>(p);
}

DCtlHandle lg_device_getdctlentry(SInt16 refNum)
{
    const SInt16 unit = unit_of(refNum);
    // Reference number -5 needs UnitNtryCnt to be at least 5. The second bound keeps the index
    // inside the table whatever the low-memory count says. A slot within range can still be empty,
    // so callers must test for nil either way.
    if (!unit_table() || unit < 1 || unit >= UnitNtryCnt || unit >= kLgUnitTableSlots)
        return nullptr;
    return reinterpret_cast<DCtlHandle>(unit_table()[unit]);
}

OSErr lg_device_drvrinstall(Handle driver, SInt16 refNum)
{
    const SInt16 unit = unit_of(refNum);
    /* Unit 0 and the negative units would lie before the table. */
    if (!unit_table() || unit < 1 || unit >= kLgUnitTableSlots)
        return badUnitErr;
    // A cleared entry has no open mark, so control and status calls are refused until the driver
    // has been opened. Running out of memory is reported as badUnitErr too.
    Handle entry = NewHandleClear(sizeof(DCtlEntry));
    if (!entry)
        return badUnitErr;
    reinterpret_cast<DCtlPtr>(*entry)->dCtlDriver = driver;
    Handle old = unit_table()[unit];
    // The new entry takes the slot before the old one is disposed, so the table does not hold a
    // dead handle in between. The old driver's close function is not run.
    unit_table()[unit] = entry;
    if (old)
        DisposeHandle(old);
    // Installing unit 4 in an empty table raises the count to 5. Removal does not lower it, so
    // units above a removed one remain reachable.
    if (UnitNtryCnt < unit + 1)
        UnitNtryCnt = static_cast<SInt16>(unit + 1);
    return noErr;
}

OSErr lg_device_drvrremove(SInt16 refNum)
{
    const SInt16 unit = unit_of(refNum);
    if (!unit_table() || unit < 1 || unit >= UnitNtryCnt || unit >= kLgUnitTableSlots)
        return badUnitErr;
    Handle entry = unit_table()[unit];
    // Only the control entry goes; the driver's resource is left alone and its close function is
    // not called. An empty slot within range also answers noErr.
    unit_table()[unit] = nullptr;
    if (entry)
        DisposeHandle(entry);
    return noErr;
}

OSErr lg_device_pbcontroltrap(ParamBlockRec *pb)
{
    return driver_call(pb, dCtlEnableMask, controlErr, &lg_device_vector::control);
}

OSErr lg_device_pbstatustrap(ParamBlockRec *pb)
{
    return driver_call(pb, dStatEnableMask, statusErr, &lg_device_vector::status);
}

OSErr lg_device_pbkilliotrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // A kill is an ordinary control call with a reserved code, so it overwrites the caller's
    // csCode and needs the driver to be open and to allow control.
    pb->cntrlParam.csCode = killCode;
    return lg_device_pbcontroltrap(pb);
}

/* The File Manager offers its opens and closes of drivers to this Device
 * Manager in every program that links this layer: the build makes each
 * take this object (lg_print_drivers_installed). */
extern const bool lg_print_drivers_installed;
// The comma expression sets both hooks as a side effect of initialising this constant. The extern
// declaration above gives it external linkage, which a const at namespace scope would otherwise
// lack, so other objects can refer to it.
const bool lg_print_drivers_installed =
    (lg_file_open_driver_hook = lg_device_open_driver, lg_file_close_driver_hook = lg_device_close_driver, true);

OSErr lg_device_open_driver(ConstStr255Param name, SInt16 *refNum)
{
    if (!name)
        return dInstErr;
    RomMapInsert = 1;
    Handle resource = GetNamedResource(kDriverType, name);
    if (!resource)
        return dInstErr;
    SInt16 id = 0;
    ResType type = 0;
    Str255 ignored;
    GetResInfo(resource, &id, &type, ignored);
    const SInt16 ref = static_cast<SInt16>(~id);
    // An entry outlives the closing of its driver, so a later open finds it here and does not
    // install another.
    if (!lg_device_getdctlentry(ref)) {
        OSErr err = lg_device_drvrinstall(resource, ref);
        if (err != noErr)
            return err;
    }
    DCtlHandle entry = lg_device_getdctlentry(ref);
    // Opening a driver that is already open closes it first and then runs its open function
    // afresh. If the close fails, its error is returned and *refNum is not written.
    if ((*entry)->dCtlFlags & dOpenedMask) {
        OSErr err = lg_device_close_driver(ref);
        if (err != noErr)
            return err;
    }
    const lg_device_vector *v = lg_device_vector_of((*entry)->dCtlDriver);
    if (!v || !v->open)
        return dInstErr;
    ParamBlockRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.ioNamePtr = const_cast<StringPtr>(name);
    {
        EntryLock lock(entry);
        v->open(&pb, *entry);
    }
    // The block was zeroed, so an open function that leaves ioResult alone counts as successful.
    // On failure the entry stays installed but unmarked, and the next attempt reuses it.
    if (pb.ioResult != noErr)
        return pb.ioResult;
    // The handle is dereferenced again after the lock has gone. The fields are filled only now, so
    // during a first open the driver sees them still zero, its reference number included.
    DCtlPtr e = *entry;
    e->dCtlFlags = static_cast<UInt16>(v->flags | dOpenedMask);
    e->dCtlDelay = static_cast<SInt16>(v->delay);
    e->dCtlEMask = static_cast<SInt16>(v->emask);
    e->dCtlMenu = static_cast<SInt16>(v->menu);
    e->dCtlRefNum = ref;
    if (refNum)
        *refNum = ref;
    return noErr;
}

OSErr lg_device_close_driver(SInt16 refNum)
{
    DCtlHandle entry = lg_device_getdctlentry(refNum);
    if (!entry)
        return unitEmptyErr;
    if (!((*entry)->dCtlFlags & dOpenedMask))
        return badUnitErr;
    const lg_device_vector *v = lg_device_vector_of((*entry)->dCtlDriver);
    if (!v || !v->close)
        return unitEmptyErr;
    ParamBlockRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.cntrlParam.ioCRefNum = refNum;
    {
        EntryLock lock(entry);
        v->close(&pb, *entry);
    }
    // A failed close leaves the driver marked open. A successful one clears just that mark and
    // keeps the entry in its slot.
    if (pb.ioResult == noErr)
        (*entry)->dCtlFlags = static_cast<UInt16>((*entry)->dCtlFlags & ~dOpenedMask);
    return pb.ioResult;
}

SInt16 lg_device_opendeskacc(ConstStr255Param name)
{
    SInt16 refNum = 0;
    // 0 can stand for failure because units 1 to 63 give reference numbers -2 to -64.
    return lg_device_open_driver(name, &refNum) == noErr ? refNum : SInt16{0};
}

void lg_device_closedeskacc(SInt16 refNum)
{
    (void)lg_device_close_driver(refNum);
}

/* OS Utilities: trap addresses and the unimplemented-trap report, the clock
 * and dates, Delay, queues, the environment and its Gestalt figures, and the
 * Mac Roman comparison and case conversion. */
#include "toolbox/core/osutil.h"

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>
#include <utility>

/* ---- Low-memory globals of the OS utilities --------------------------- */

QHdr DTQueue = {};
QHdr VBLQueue = {};
QHdr DrvQHdr = {};
QHdr VCBQHdr = {};
UniversalProcPtr Key1Trans = nullptr;
UniversalProcPtr Key2Trans = nullptr;
// Filled by lg_osutil_initutil from the first two bytes of the "vers" resource, and handed out
// again by the "sysv" case of lg_osutil_gestalt.
SInt16 SysVersion = 0;
Ptr ExpandMem = nullptr;

namespace {

// Flag bits of a trap word, then four complete trap words. 0x0200 and 0x0400 each carry two names
// because the meaning of a bit depends on which trap is running, so test a flag only in code
// serving the trap it belongs to.
enum : UInt16 {
    kTrapNewForm = 0x0200,      /* Get/Set...TrapAddress: the table comes from 0x400 */
    kTrapToolboxTable = 0x0400,
    kTrapIgnoreMarks = 0x0200,  /* UprText: strip diacritical marks first */
    kTrapCaseSensitive = 0x0400, /* RelString, CmpString */
    kGetOSTrapWord = 0xA346,
    kGetToolTrapWord = 0xA746,
    kSetOSTrapWord = 0xA247,
    kSetToolTrapWord = 0xA647,
};

/* The text shown for a slot that the name tables leave empty. */
constexpr const char kUnnamedTrap[] = "unnamed";

// Picks the table from lg_current_trap, not from trapNum alone, so the trap word must be right
// before the call. In the word 0xA346 bit 0x0200 is set and 0x0400 clear, which selects the OS
// table; 0xA746 has both set and selects the Toolbox table. Without 0x0200 the size of the masked
// number decides.
lg_trap_proc *trap_address_slot(UInt16 trapNum)
{
    const UInt16 word = lg_current_trap;
    bool toolbox;
    if (word & kTrapNewForm)
        toolbox = (word & kTrapToolboxTable) != 0;
    else
        toolbox = (trapNum & kLgToolboxSlotMask) > kLgOSSlotMask;
    // The mask of the chosen table is applied before indexing, so bits of trapNum outside it do
    // not change the slot.
    return toolbox ? &lg_toolbox_traptable[trapNum & kLgToolboxSlotMask] : &lg_os_traptable[trapNum & kLgOSSlotMask];
}

/* Runs the core with the trap word of one form, then gives the caller's
 * word back: the wrappers serve code that is itself inside a trap. */
class TrapWordScope {
public:
    explicit TrapWordScope(UInt16 word) : saved_(lg_current_trap) { lg_current_trap = word; }
    // Runs after the return expression of the wrapper has been evaluated, so the slot lookup still
    // sees the temporary word.
    ~TrapWordScope() { lg_current_trap = saved_; }
    // A copy would write the saved word back a second time, possibly over a newer one, so copying
    // is ruled out.
    TrapWordScope(const TrapWordScope &) = delete;
    TrapWordScope &operator=(const TrapWordScope &) = delete;

private:
    UInt16 saved_;
};

} // namespace

/* ---- Trap addresses --------------------------------------------------- */

void lg_osutil_unimplemented()
{
    const UInt16 word = lg_current_trap;
    // The hook is optional and may itself answer null; both cases end up showing kUnnamedTrap.
    const char *name = lg_trap_name_hook ? lg_trap_name_hook(word) : nullptr;
    lg_error("DARUDIVO Error: unimplemented trap 0x%x (%s) called.\n", static_cast<unsigned>(word),
             name ? name : kUnnamedTrap);
}

UniversalProcPtr lg_osutil_gettrapaddress(UInt16 trapNum)
{
    return *trap_address_slot(trapNum);
}

// A null address installs lg_osutil_unimplemented instead, so a later call through the slot
// produces the error report rather than a jump to null. The table is chosen by the current trap
// word, as for the getter.
void lg_osutil_settrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    *trap_address_slot(trapNum) = trapAddr ? trapAddr : &lg_osutil_unimplemented;
}

// The fixed trap word forces the OS table whatever trap the caller is inside; a plain
// lg_osutil_gettrapaddress would follow the caller's own word.
UniversalProcPtr lg_osutil_getostrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetOSTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

UniversalProcPtr lg_osutil_gettooltrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetToolTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

// Uses the same trap word as lg_osutil_gettooltrapaddress and therefore reads the same slot.
UniversalProcPtr lg_osutil_gettoolboxtrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetToolTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

// 0xA247 has 0x0200 set and 0x0400 clear, so the address goes into the OS table; the Toolbox
// setters use 0xA647, which has both bits set.
void lg_osutil_setostrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetOSTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}

void lg_osutil_settooltrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetToolTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}

void lg_osutil_settoolboxtrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetToolTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}

/* ---- Clock and dates -------------------------------------------------- */

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// The largest value a UInt32 holds, kept in 64 bits so that it can bound a sum before the sum is
// narrowed.
constexpr std::int64_t kLastMacSecond = 0xFFFFFFFF;

// Division rounding down, where C++ rounds toward zero. floor_div(-1, 12) has quotient 0 and
// remainder -1, so it gives -1. The date code relies on this to borrow from the next larger field;
// b must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

/* Days from 1970-01-01 to a date of the proleptic Gregorian calendar. */
std::int64_t days_from_civil(std::int64_t y, int m, int d)
{
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it out of the month formula.
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    // Day number within a year that starts on 1 March: 1 March gives 2 / 5 = 0, and 1 January
    // gives 1532 / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years hold 146097 days, and 719468 moves day 0 to 1970-01-01. For that date y
    // is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

/* The zone's offset from UTC in force at Unix time t. */
std::int64_t zone_offset(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    struct tm tm {};
    localtime_r(&tt, &tm);
    // Seconds east of UTC: a zone one hour ahead gives 3600, and local time is Unix time plus this
    // value.
    return tm.tm_gmtoff;
}

/* The Unix time at which the local clock reads local (local wall time
 * counted in seconds as if it were UTC). Of the offsets in force around it,
 * those that make the clock read exactly local are candidates, and the
 * earliest instant wins (a repeated hour gives its first pass). A wall time
 * that the zone skips is read in the offset in force before the change. */
std::int64_t unix_from_local(std::int64_t local)
{
    /* A change of offset that matters lies within the zone's offsets (under
     * a day) of the wall time; a day and a bit on either side sees the
     * offsets before and after it. */
    constexpr std::int64_t kAround = 90000;
    const std::int64_t before = zone_offset(local - kAround);
    // The last candidate first turns the wall time into an approximate instant and asks for the
    // offset there, which covers a change falling between the wall time read as UTC and the real
    // instant.
    const std::int64_t candidates[] = {before, zone_offset(local), zone_offset(local + kAround),
                                       zone_offset(local - zone_offset(local))};
    bool found = false;
    std::int64_t best = 0;
    for (std::int64_t offset : candidates) {
        const std::int64_t t = local - offset;
        // An offset counts only if it is in force at the instant it leads to. With local 7200 and
        // offset 3600, t is 3600, and the zone must also answer 3600 there.
        if (zone_offset(t) != offset)
            continue;
        if (!found || t < best)
            best = t;
        found = true;
    }
    // No candidate survives when the clock jumps over local. If 02:00 jumps to 03:00, a wall time
    // of 02:30 read in the earlier offset becomes the instant the clock shows as 03:30.
    return found ? best : local - before;
}

/* The offset from Unix to Mac seconds, fixed by the clock's first reading. */
std::int64_t mac_offset()
{
    return lg_base_mac_time_offset();
}

} // namespace

OSErr lg_osutil_readdatetime(UInt32 *secs)
{
    // The tick count itself is dropped; the call is made for its effect and must stay ahead of the
    // read of TimeLM. It also happens when secs is null.
    TickCount();
    if (!secs)
        return paramErr;
    *secs = TimeLM;
    return noErr;
}

// The clock cannot be set: the argument is ignored and the answer is clkWrErr.
OSErr lg_osutil_setdatetime(UInt32)
{
    return clkWrErr;
}

void lg_osutil_settime(const DateTimeRec *d)
{
    // Starts at 0 because lg_osutil_datetoseconds returns without writing when d is null.
    UInt32 secs = 0;
    lg_osutil_datetoseconds(d, &secs);
    lg_osutil_setdatetime(secs);
}

void lg_osutil_datetoseconds(const DateTimeRec *d, UInt32 *secs)
{
    if (!d || !secs)
        return;
    // Widened to 64 bits so that the sums below cannot overflow. A year outside 1904 to 2040 moves
    // to the opposite end of the range: 1903 becomes 2040 and 2041 becomes 1904.
    std::int64_t year = d->year;
    if (year < 1904)
        year = 2040;
    else if (year > 2040)
        year = 1904;
    /* Every field carries into the next as the calendar does. */
    const std::int64_t months = year * 12 + (d->month - 1);
    // Months are counted from zero across years, so month 13 of 2000 is 24012, giving year 2001
    // and month 1, while month 0 is 23999, giving December 1999.
    const std::int64_t y = floor_div(months, 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    const std::int64_t clock = std::int64_t{d->hour} * 3600 + std::int64_t{d->minute} * 60 + d->second;
    // The day is added to the first of the month, so day 0 is the last day of the month before.
    // Hour -1 makes clock -3600, which takes one day off here and leaves 82800 seconds, 23:00, as
    // the time of day.
    const std::int64_t days = days_from_civil(y, m, 1) + (d->day - 1) + floor_div(clock, kSecondsPerDay);
    const std::int64_t time_of_day = clock - floor_div(clock, kSecondsPerDay) * kSecondsPerDay;

    // localtime_r need not load the zone settings by itself, so they are loaded before the first
    // offset is asked for.
    tzset();
    const std::int64_t unix_time = unix_from_local(days * kSecondsPerDay + time_of_day);
    // The sum stays in 64 bits until it is clamped: a date before the Mac epoch gives 0 and one
    // past the 32-bit range gives 0xFFFFFFFF, where a plain cast would wrap.
    const std::int64_t mac = unix_time + mac_offset();
    *secs = static_cast<UInt32>(std::clamp<std::int64_t>(mac, 0, kLastMacSecond));
}

void lg_osutil_secondstodate(UInt32 secs, DateTimeRec *d)
{
    if (!d)
        return;
    tzset();
    // Subtracted as signed 64-bit values, so a Mac time earlier than 1970 becomes a negative Unix
    // time instead of wrapping.
    const std::time_t t = static_cast<std::time_t>(static_cast<std::int64_t>(secs) - mac_offset());
    struct tm tm {};
    localtime_r(&t, &tm);
    d->year = static_cast<SInt16>(tm.tm_year + 1900);
    d->month = static_cast<SInt16>(tm.tm_mon + 1);
    d->day = static_cast<SInt16>(tm.tm_mday);
    d->hour = static_cast<SInt16>(tm.tm_hour);
    d->minute = static_cast<SInt16>(tm.tm_min);
    d->second = static_cast<SInt16>(tm.tm_sec);
    // tm_wday counts Sunday as 0, while the record counts it as 1.
    d->dayOfWeek = static_cast<SInt16>(tm.tm_wday + 1);
}

UInt32 lg_osutil_delay(SInt32 numTicks, UInt32 *finalTicks)
{
    UInt32 now = TickCount();
    // Unsigned, so it may wrap: from 0xFFFFFFF0 a wait of 0x20 ticks has target 0x10, and target -
    // now is still 0x20.
    const UInt32 target = now + static_cast<UInt32>(numTicks);
    if (numTicks > 0) {
        /* Compared as a signed distance, so a count that wraps past 2^32
         * while waiting still ends the wait. */
        while (static_cast<SInt32>(target - now) > 0) {
            // The host is asked for just the remaining ticks, and the clock is read again
            // afterwards, so an early return from block leads to another, shorter wait.
            lg_host().block(target - now);
            now = TickCount();
        }
    }
    if (finalTicks)
        *finalTicks = now;
    // The planned end, not the time actually reached; finalTicks carries the latter. For a zero or
    // negative count nothing waits, yet the result is still the start plus numTicks.
    return target;
}

/* ---- Queues ------------------------------------------------------------ */

void lg_osutil_enqueue(QElemPtr qElement, QHdrPtr qHeader)
{
    if (!qElement || !qHeader)
        return;
    // The element itself becomes the link, with no allocation, so its owner must keep it alive
    // until it is dequeued. It must not already be in a queue, because clearing qLink would cut
    // off what follows it.
    qElement->qLink = nullptr;
    // Emptiness is judged by qTail alone, so whoever changes a queue must keep qTail null exactly
    // when qHead is.
    if (!qHeader->qTail) {
        qHeader->qHead = qElement;
        qHeader->qTail = qElement;
    } else {
        qHeader->qTail->qLink = qElement;
        qHeader->qTail = qElement;
    }
}

// Finds the element by address, walking from the head because links run one way. An element that
// is not in the queue gives qErr and leaves the queue unchanged.
OSErr lg_osutil_dequeue(QElemPtr qElement, QHdrPtr qHeader)
{
    if (!qElement || !qHeader)
        return qErr;
    QElemPtr previous = nullptr;
    for (QElemPtr e = qHeader->qHead; e; previous = e, e = e->qLink) {
        if (e != qElement)
            continue;
        if (previous)
            previous->qLink = e->qLink;
        else
            qHeader->qHead = e->qLink;
        // Removing the last element moves the tail back. For a sole element previous is null, so
        // head and tail both become null, the state lg_osutil_enqueue takes as empty.
        if (qHeader->qTail == e)
            qHeader->qTail = previous;
        return noErr;
    }
    return qErr;
}

OSErr lg_osutil_dtinstall(DeferredTaskPtr dtTaskPtr)
{
    if (!dtTaskPtr)
        return paramErr;
    if (dtTaskPtr->qType != dtQType)
        return vTypErr;
    // The cast relies on a deferred task beginning with the same link and type fields as a queue
    // element. The task is linked in place, so it must outlive its stay in DTQueue.
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(dtTaskPtr), &DTQueue);
    return noErr;
}

namespace {

/* GetIntlResource (_Pack6 selector 6), through the dispatcher's slot. */
constexpr auto get_intl_resource = &lg_trap_selector_entry<0xA9ED, 0x6, Handle, SInt16>;

/* GetResource (0xA9A0), through its slot. */
constexpr auto get_resource = &lg_trap_entry<0xA9A0, Handle, ResType, SInt16>;

constexpr std::size_t kMetricSysAt = 29;

} // namespace

Boolean lg_osutil_ismetric()
{
    Handle itl0 = get_intl_resource(0);
    // The size must exceed the offset for the byte to exist: a 29-byte handle is refused and a
    // 30-byte one is read. A missing resource answers 0, not metric.
    if (!itl0 || !*itl0 || lg_memory_inlinegethandlesize(itl0) <= static_cast<Size>(kMetricSysAt))
        return 0;
    return (*itl0)[kMetricSysAt] != 0 ? 1 : 0;
}

/* ---- Start-up and environment ---------------------------------------- */

namespace {

// Packs four characters with the first in the top byte: "os  " becomes 0x6F732020. The array
// parameter admits just a literal of four characters plus its terminator, the unsigned casts stop
// sign extension, and constexpr lets the result serve as a case label.
constexpr OSType four_cc(const char (&s)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

// lg_osutil_initutil registers lg_osutil_gestalt for each of these. "a/ux", "xttt" and "misc" have
// no case in it, so it answers gestaltUnknownErr for them.
constexpr OSType kGestaltSelectors[] = {
    four_cc("a/ux"), four_cc("xttt"), four_cc("hdwr"), four_cc("kbd "), four_cc("micn"), four_cc("mach"),
    four_cc("misc"), four_cc("nmgr"), four_cc("os  "), four_cc("ostt"), four_cc("proc"), four_cc("rom "),
    four_cc("romv"), four_cc("sysv"), four_cc("tbtt"), four_cc("vers"),
};

/* Gestalt's answer for selector, 0 when it has none. */
SInt32 gestalt_value(OSType selector)
{
    std::intptr_t response = 0;
    // A failed query and a genuine answer of 0 look the same to callers, and an address-sized
    // answer is cut to 32 bits.
    return Gestalt(selector, &response) == noErr ? static_cast<SInt32>(response) : 0;
}

} // namespace

OSErr lg_osutil_gestalt(OSType selector, std::intptr_t *response)
{
    if (!response)
        return paramErr;
    switch (selector) {
    case four_cc("os  "):
        *response = 382;
        return noErr;
    // Bytes 8 and 9 are joined by hand so the result does not depend on the host's byte order:
    // 0x06 and 0x7C give 0x067C.
    case four_cc("romv"): {
        if (!ROMBase)
            return gestaltUnknownErr;
        /* The ROM version word, as the ROM image holds it: big-endian. */
        const auto *rom = reinterpret_cast<const unsigned char *>(ROMBase);
        *response = static_cast<SInt16>((rom[8] << 8) | rom[9]);
        return noErr;
    }
    // The answer is the address of the live table, which is why response must be address-sized.
    case four_cc("tbtt"):
        *response = reinterpret_cast<std::intptr_t>(lg_toolbox_traptable);
        return noErr;
    case four_cc("ostt"):
        *response = reinterpret_cast<std::intptr_t>(lg_os_traptable);
        return noErr;
    case four_cc("sysv"):
        *response = SysVersion;
        return noErr;
    case four_cc("vers"):
        *response = 1;
        return noErr;
    case four_cc("proc"):
        *response = 5;
        return noErr;
    case four_cc("rom "):
        *response = 2048;
        return noErr;
    case four_cc("mach"):
        *response = 45;
        return noErr;
    case four_cc("hdwr"):
        *response = 0;
        return noErr;
    case four_cc("kbd "):
        *response = 4;
        return noErr;
    case four_cc("micn"):
        *response = -16503;
        return noErr;
    case four_cc("nmgr"):
        *response = 1;
        return noErr;
    default:
        return gestaltUnknownErr;
    }
}

OSErr lg_osutil_initutil()
{
    Key1Trans = nullptr;
    Key2Trans = nullptr;
    // Drops whatever was queued without touching the elements, so initialisation belongs before
    // tasks are installed.
    VBLQueue = QHdr{};
    for (OSType selector : kGestaltSelectors) {
        /* A selector registered already keeps its procedure. */
        NewGestalt(selector, &lg_osutil_gestalt);
    }

    /* The System file's version, read with the System file current. */
    const SInt16 saved_map = CurMap;
    // CurMap steers the resource lookup that follows and is put back straight after it, so the
    // caller's current file is unchanged.
    CurMap = 0;
    Handle vers = get_resource(four_cc("vers"), 1);
    CurMap = saved_map;
    if (vers && *vers && lg_memory_inlinegethandlesize(vers) >= 2) {
        const auto *data = reinterpret_cast<const unsigned char *>(*vers);
        // The resource is big-endian: bytes 0x07 and 0x55 give 0x0755. If the resource is missing
        // or too short, SysVersion keeps its old value.
        SysVersion = static_cast<SInt16>((data[0] << 8) | data[1]);
    }

    // A second call keeps the existing block. If allocation fails, ExpandMem stays null and the
    // function still answers noErr.
    if (!ExpandMem) {
        ExpandMem = NewPtrSysClear(kLgExpandMemSize);
        if (ExpandMem) {
            const SInt16 version = kLgExpandMemVersion;
            const SInt32 size = kLgExpandMemSize;
            // The 32-bit size follows directly after the 16-bit version, at offset 2, where a
            // plain SInt32 store could be misaligned; hence memcpy.
            std::memcpy(ExpandMem, &version, sizeof version);
            std::memcpy(ExpandMem + sizeof version, &size, sizeof size);
        }
    }
    JDTInstall = reinterpret_cast<UniversalProcPtr>(&lg_osutil_dtinstall);
    return noErr;
}

OSErr lg_osutil_sysenvirons(SInt16 versionRequested, SysEnvRec *theWorld)
{
    if (versionRequested < 1)
        return envBadVers;
    if (!theWorld)
        return paramErr;
    theWorld->environsVersion = 2;
    const SInt32 mach = gestalt_value(four_cc("mach"));
    // Gestalt machine numbers differ from those of this record: 3 to 10 become 1 to 8, and 45, the
    // value lg_osutil_gestalt reports, becomes 9. Numbers not matched below, such as 12, stay 0.
    SInt16 machine = 0;
    if (mach == 1 || mach == 17)
        machine = -1;
    else if (mach == 2)
        machine = -2;
    else if (mach >= 3 && mach <= 10)
        machine = static_cast<SInt16>(mach - 2);
    else if (mach == 11 || mach == 45)
        machine = 9;
    else if (mach == 13)
        machine = 11;
    theWorld->machineType = machine;
    theWorld->systemVersion = static_cast<SInt16>(gestalt_value(four_cc("sysv")));
    const SInt32 proc = gestalt_value(four_cc("proc"));
    theWorld->processor = static_cast<SInt16>(proc >= 1 && proc <= 5 ? proc : 0);
    // This and the next two selectors are not among those lg_osutil_initutil registers; with no
    // other provider gestalt_value gives 0 and the feature is reported absent.
    theWorld->hasFPU = gestalt_value(four_cc("fpu ")) > 0 ? 1 : 0;
    theWorld->hasColorQD = (gestalt_value(four_cc("qdrw")) & 1) ? 1 : 0;
    theWorld->atDrvrVersNum = static_cast<SInt16>(gestalt_value(four_cc("atlk")));
    const SInt32 kbd = gestalt_value(four_cc("kbd "));
    theWorld->keyBoardType = static_cast<SInt16>(kbd >= 1 && kbd <= 9 ? kbd : 0);
    theWorld->sysVRefNum = BootDrive;
    // A request above 2 still gets a completely filled version 2 record; the error just says that
    // it is older than asked for.
    return versionRequested > 2 ? OSErr{envVersTooBig} : OSErr{noErr};
}

void lg_osutil_environs(SInt16 *rom, SInt16 *machine)
{
    const SInt32 romv = gestalt_value(four_cc("romv"));
    const SInt32 mach = gestalt_value(four_cc("mach"));
    if (rom)
        *rom = static_cast<SInt16>(romv);
    if (machine)
        *machine = static_cast<SInt16>(mach);
}

namespace {

// Kept so that the number of requests and the latest duration can be read back; the host's beep is
// not given the duration.
UInt32 beeps_asked = 0;
SInt16 last_beep_duration = 0;

} // namespace

void lg_osutil_sysbeep(SInt16 duration)
{
    beeps_asked++;
    last_beep_duration = duration;
    lg_host().beep();
}

UInt32 lg_osutil_beep_count()
{
    return beeps_asked;
}

SInt16 lg_osutil_last_beep_duration()
{
    return last_beep_duration;
}

namespace {

// Recorded state only: the swap functions store the new value and return the old one, so a caller
// can restore it later, and no cache is touched.
UInt8 data_cache_state = 1;
UInt8 instruction_cache_state = 1;

} // namespace

UInt8 lg_osutil_swapdatacache(UInt8 state)
{
    return std::exchange(data_cache_state, state);
}

UInt8 lg_osutil_swapinstructioncache(UInt8 state)
{
    return std::exchange(instruction_cache_state, state);
}

void lg_osutil_swapmmumode(SInt8 *mode)
{
    if (!mode)
        return;
    // The old mode is read before the global is overwritten, since mode serves as both input and
    // output; calling again with the same variable restores the first mode.
    const UInt8 previous = MMU32Bit;
    MMU32Bit = static_cast<UInt8>(*mode);
    *mode = static_cast<SInt8>(previous);
}

// Returns the shared record itself, not a copy, so changes made through the pointer are seen at
// once, and lg_osutil_writeparam has nothing to store.
SysPPtr lg_osutil_readparam()
{
    return &SysParam;
}

OSErr lg_osutil_writeparam()
{
    return noErr;
}

void lg_osutil_restorea5() {}

/* ---- Mac Roman strings ------------------------------------------------- */

namespace {

struct ByteMap {
    unsigned char from;
    unsigned char to;
};

// The high byte of entry is the primary weight and the low byte the secondary: 0x4108 puts "a"
// under the letter 0x41 with rank 8.
struct SortEntry {
    unsigned char code;
    UInt16 entry;
};

/* The accented letters of the upper-case table; a-z map to A-Z besides. */
constexpr ByteMap kUpperExceptions[] = {
    {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81}, {0x8D, 0x82},
    {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB},
    {0x95, 0xEC}, {0x96, 0x84}, {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x8F}, {0x9B, 0xCD},
    {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3}, {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE},
    {0xD8, 0xD9},
};

/* Each accented letter to its letter without the mark, in its own case. */
constexpr ByteMap kStripExceptions[] = {
    {0x80, 0x41}, {0x81, 0x41}, {0x82, 0x43}, {0x83, 0x45}, {0x84, 0x4E}, {0x85, 0x4F}, {0x86, 0x55},
    {0x87, 0x61}, {0x88, 0x61}, {0x89, 0x61}, {0x8A, 0x61}, {0x8B, 0x61}, {0x8C, 0x61}, {0x8D, 0x63},
    {0x8E, 0x65}, {0x8F, 0x65}, {0x90, 0x65}, {0x91, 0x65}, {0x92, 0x69}, {0x93, 0x69}, {0x94, 0x69},
    {0x95, 0x69}, {0x96, 0x6E}, {0x97, 0x6F}, {0x98, 0x6F}, {0x99, 0x6F}, {0x9A, 0x6F}, {0x9B, 0x6F},
    {0x9C, 0x75}, {0x9D, 0x75}, {0x9E, 0x75}, {0x9F, 0x75}, {0xAF, 0x4F}, {0xBB, 0x61}, {0xBC, 0x6F},
    {0xBF, 0x6F}, {0xCB, 0x41}, {0xCC, 0x41}, {0xCD, 0x4F}, {0xD8, 0x79}, {0xD9, 0x59}, {0xE5, 0x41},
    {0xE6, 0x45}, {0xE7, 0x41}, {0xE8, 0x45}, {0xE9, 0x45}, {0xEA, 0x49}, {0xEB, 0x49}, {0xEC, 0x49},
    {0xED, 0x49}, {0xEE, 0x4F}, {0xEF, 0x4F}, {0xF1, 0x4F}, {0xF2, 0x55}, {0xF3, 0x55}, {0xF4, 0x55},
};

/* Every letter, accented or not, sorts under its unaccented capital, lower
 * case after upper case; the typographic quotes and the non-breaking space
 * sort under the plain quote, apostrophe and space. Every other byte is its
 * own primary weight with secondary 0. */
constexpr SortEntry kSortExceptions[] = {
    {0x61, 0x4108}, {0x62, 0x4201}, {0x63, 0x4302}, {0x64, 0x4401}, {0x65, 0x4507}, {0x66, 0x4601},
    {0x67, 0x4701}, {0x68, 0x4801}, {0x69, 0x4907}, {0x6A, 0x4A01}, {0x6B, 0x4B01}, {0x6C, 0x4C01},
    {0x6D, 0x4D01}, {0x6E, 0x4E02}, {0x6F, 0x4F08}, {0x70, 0x5001}, {0x71, 0x5101}, {0x72, 0x5201},
    {0x73, 0x5301}, {0x74, 0x5401}, {0x75, 0x5507}, {0x76, 0x5601}, {0x77, 0x5701}, {0x78, 0x5801},
    {0x79, 0x5902}, {0x7A, 0x5A01}, {0x80, 0x4104}, {0x81, 0x4106}, {0x82, 0x4301}, {0x83, 0x4501},
    {0x84, 0x4E01}, {0x85, 0x4F04}, {0x86, 0x5504}, {0x87, 0x4109}, {0x88, 0x410A}, {0x89, 0x410B},
    {0x8A, 0x410C}, {0x8B, 0x410D}, {0x8C, 0x410E}, {0x8D, 0x4303}, {0x8E, 0x4508}, {0x8F, 0x4509},
    {0x90, 0x450A}, {0x91, 0x450B}, {0x92, 0x4908}, {0x93, 0x4909}, {0x94, 0x490A}, {0x95, 0x490B},
    {0x96, 0x4E03}, {0x97, 0x4F09}, {0x98, 0x4F0A}, {0x99, 0x4F0B}, {0x9A, 0x4F0C}, {0x9B, 0x4F0D},
    {0x9C, 0x5508}, {0x9D, 0x5509}, {0x9E, 0x550A}, {0x9F, 0x550B}, {0xA7, 0x5302}, {0xAE, 0x4107},
    {0xAF, 0x4F06}, {0xBE, 0x410F}, {0xBF, 0x4F0E}, {0xC7, 0x2201}, {0xC8, 0x2202}, {0xCA, 0x2001},
    {0xCB, 0x4102}, {0xCC, 0x4105}, {0xCD, 0x4F05}, {0xCE, 0x4F07}, {0xCF, 0x4F0F}, {0xD2, 0x2203},
    {0xD3, 0x2204}, {0xD4, 0x2701}, {0xD5, 0x2702}, {0xD8, 0x5903}, {0xD9, 0x5901}, {0xE5, 0x4103},
    {0xE6, 0x4503}, {0xE7, 0x4101}, {0xE8, 0x4504}, {0xE9, 0x4502}, {0xEA, 0x4901}, {0xEB, 0x4903},
    {0xEC, 0x4904}, {0xED, 0x4902}, {0xEE, 0x4F01}, {0xEF, 0x4F03}, {0xF1, 0x4F02}, {0xF2, 0x5501},
    {0xF3, 0x5503}, {0xF4, 0x5502},
};

constexpr std::array<unsigned char, 256> make_upper_table()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i >= 0x61 && i <= 0x7A ? i - 0x20 : i);
    // Applied after the general rule so that the listed codes override it.
    for (const ByteMap &m : kUpperExceptions)
        t[m.from] = m.to;
    return t;
}

constexpr std::array<unsigned char, 256> make_strip_table()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (const ByteMap &m : kStripExceptions)
        t[m.from] = m.to;
    return t;
}

// By default the code becomes the high byte, so "A" (0x41) gets 0x4100 and sorts just ahead of the
// marked and lower-case forms that share 0x41.
constexpr std::array<UInt16, 256> make_sort_table()
{
    std::array<UInt16, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<UInt16>(i << 8);
    for (const SortEntry &e : kSortExceptions)
        t[e.code] = e.entry;
    return t;
}

} // namespace

// The builders are constexpr, so the three tables are constant-initialised and can be used by
// initialisers that run at start-up.
const std::array<unsigned char, 256> lg_script_upper_table = make_upper_table();
const std::array<unsigned char, 256> lg_script_strip_table = make_strip_table();
const std::array<UInt16, 256> lg_script_sort_table = make_sort_table();

// Compares in two levels. The first differing primary weight decides the order; if there is none,
// the shorter string comes first. The first secondary difference is reported separately through
// secondary, which matters to a caller only when the order is 0.
SInt16 lg_script_roman_order(const unsigned char *a, SInt32 aLen, const unsigned char *b, SInt32 bLen, bool upper,
                             bool strip, SInt32 *secondary)
{
    SInt32 second = 0;
    // A negative length counts as an empty string.
    const SInt32 la = std::max<SInt32>(aLen, 0);
    const SInt32 lb = std::max<SInt32>(bLen, 0);
    const SInt32 common = std::min(la, lb);
    SInt16 order = 0;
    for (SInt32 i = 0; i < common; ++i) {
        unsigned char ca = a[i];
        unsigned char cb = b[i];
        if (upper) {
            ca = lg_script_upper_table[ca];
            cb = lg_script_upper_table[cb];
        }
        // Stripping follows upper-casing, so with both flags 0x8E becomes 0x83 and then 0x45, the
        // plain capital.
        if (strip) {
            ca = lg_script_strip_table[ca];
            cb = lg_script_strip_table[cb];
        }
        if (ca == cb)
            continue;
        const UInt16 ea = lg_script_sort_table[ca];
        const UInt16 eb = lg_script_sort_table[cb];
        if ((ea >> 8) != (eb >> 8)) {
            order = (ea >> 8) < (eb >> 8) ? -1 : 1;
            break;
        }
        // Only the earliest secondary difference is kept, and the scan goes on because a later
        // primary difference outranks it. "a" against "A" without upper-casing leaves 0x4108 -
        // 0x4100 = 8.
        if (second == 0)
            second = static_cast<SInt32>(ea) - static_cast<SInt32>(eb);
    }
    // Length decides before any secondary difference does, so "A" comes before "ab" on length
    // alone.
    if (order == 0 && la != lb)
        order = la < lb ? -1 : 1;
    if (secondary)
        *secondary = second;
    return order;
}

namespace {

SInt16 rel_string(const unsigned char *text1, const unsigned char *text2, UInt32 lengths, UInt16 word)
{
    // Both lengths travel in one word, the first in the high half: 0x00030005 means 3 and 5 bytes.
    // Neither can be negative after unpacking.
    const SInt32 len1 = static_cast<SInt32>(lengths >> 16);
    const SInt32 len2 = static_cast<SInt32>(lengths & 0xFFFF);
    const bool upper = (word & kTrapCaseSensitive) == 0;
    SInt32 secondary = 0;
    /* Diacritical marks always count: the strip-marks flag stays clear. */
    const SInt16 order = lg_script_roman_order(text1, len1, text2, len2, upper, false, &secondary);
    if (order != 0)
        return order;
    // Reduces the secondary difference to its sign: the 8 from "a" against "A" becomes 1, and 0
    // means equal on both levels.
    return static_cast<SInt16>((secondary > 0) - (secondary < 0));
}

} // namespace

SInt16 lg_osutil_relstringtrap(const unsigned char *text1, const unsigned char *text2, UInt32 lengths)
{
    return rel_string(text1, text2, lengths, lg_current_trap);
}

// Answers 0 for equal and 1 for different, with no ordering. With the case-sensitive bit clear "a"
// and "A" are equal; with it set their secondary weights differ and the answer is 1.
SInt16 lg_osutil_cmpstringtrap(const unsigned char *text1, const unsigned char *text2, UInt32 lengths)
{
    return rel_string(text1, text2, lengths, lg_current_trap) != 0 ? 1 : 0;
}

void lg_script_uprtext(unsigned char *text, SInt16 length)
{
    // The choice comes from the word of the running trap, so a direct caller must have
    // lg_current_trap set suitably.
    const bool strip = (lg_current_trap & kTrapIgnoreMarks) != 0;
    if (!text || length < 1)
        return;
    // Converts in place, exactly length bytes and without looking for a terminator. With
    // stripping, 0x8E becomes 0x65 and then 0x45; without it, 0x8E becomes the accented capital
    // 0x83.
    for (SInt16 i = 0; i < length; ++i) {
        unsigned char c = text[i];
        if (strip)
            c = lg_script_strip_table[c];
        text[i] = lg_script_upper_table[c];
    }
}

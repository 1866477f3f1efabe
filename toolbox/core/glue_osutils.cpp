/* Operating-system glue: entry points without a trap word of their own.
 * Each builds what its call needs, then goes through the entry points (so
 * through the patchable tables), or reads a low-memory global. */
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Processes.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/toolutils.h"

#include <algorithm>
#include <cstring>

/* ---- Trap addresses --------------------------------------------------- */

UniversalProcPtr NGetTrapAddress(UInt16 trapNum, TrapType tTyp)
{
    switch (tTyp) {
    case kOSTrapType:
        return GetOSTrapAddress(trapNum);
    case kToolboxTrapType:
        return GetToolTrapAddress(trapNum);
    }
    return nullptr;
}

void NSetTrapAddress(UniversalProcPtr trapAddr, UInt16 trapNum, TrapType tTyp)
{
    switch (tTyp) {
    case kOSTrapType:
        SetOSTrapAddress(trapAddr, trapNum);
        break;
    case kToolboxTrapType:
        SetToolTrapAddress(trapAddr, trapNum);
        break;
    }
}

/* ---- Dates ------------------------------------------------------------- */

void GetDateTime(UInt32 *secs)
{
    TickCount();
    if (secs)
        *secs = TimeLM;
}

void GetTime(DateTimeRec *d)
{
    TickCount();
    SecondsToDate(TimeLM, d);
}

void SetTime(const DateTimeRec *d)
{
    UInt32 secs = 0;
    DateToSeconds(d, &secs);
    SetDateTime(secs);
}

namespace {

/* The click-and-caret byte of the parameter RAM: the double-click time in
 * units of 4 ticks in the high nibble, the caret time (8) in the low one.
 * The nibble holds 15 at most: a longer double-click time must not carry
 * into the volume byte above it. */
SInt16 volume_click_word(UInt32 doubleTime)
{
    const UInt32 clicks = std::min<UInt32>(doubleTime / 4, 15);
    return static_cast<SInt16>((clicks * 16) | 0x108);
}

} // namespace

/* SysParam is a native record (see toolbox/core/lowmem.h): the 20-byte,
 * big-endian image of the parameter RAM is the Mac's view of the same
 * fields, which nothing here reads as bytes; each field holds its value. */
SysPPtr GetSysPPtr()
{
    SysParam.valid = 0xA8;
    SysParam.aTalkA = 0;
    SysParam.aTalkB = 0;
    SysParam.config = 0;
    SysParam.portA = 0;
    SysParam.portB = 0;
    SysParam.alarm = 0;
    SysParam.font = static_cast<SInt16>(ApFontID - 1);
    SysParam.kbdPrint = 0x6200;
    SysParam.volClik = volume_click_word(DoubleTime);
    SysParam.misc = 0;
    return &SysParam;
}

/* ---- Mac Roman comparison ---------------------------------------------- */

namespace {

enum : UInt16 {
    kIgnoreMarksBit = 0x0200,
    kCaseSensitiveBit = 0x0400,
};

typedef SInt16 (*CompareCall)(const unsigned char *, const unsigned char *, UInt32);

/* The entry point of each word a comparison can use: the options change the
 * word, and each word is an entry point of its own. */
template <UInt16 Base>
CompareCall compare_entry(UInt16 options)
{
    switch (options) {
    case 0:
        return &lg_trap_entry<Base, SInt16, const unsigned char *, const unsigned char *, UInt32>;
    case kIgnoreMarksBit:
        return &lg_trap_entry<Base | kIgnoreMarksBit, SInt16, const unsigned char *, const unsigned char *, UInt32>;
    case kCaseSensitiveBit:
        return &lg_trap_entry<Base | kCaseSensitiveBit, SInt16, const unsigned char *, const unsigned char *, UInt32>;
    default:
        return &lg_trap_entry<Base | kIgnoreMarksBit | kCaseSensitiveBit, SInt16, const unsigned char *,
                              const unsigned char *, UInt32>;
    }
}

UInt16 compare_options(Boolean caseSensitive, Boolean diacSensitive)
{
    UInt16 options = (diacSensitive & 0xFF) ? 0 : kIgnoreMarksBit;
    if (caseSensitive & 0xFF)
        options |= kCaseSensitiveBit;
    return options;
}

/* A nil string compares as the empty one. */
const unsigned char kEmpty[1] = {0};

const unsigned char *or_empty(ConstStr255Param s)
{
    return s ? s : kEmpty;
}

UInt32 packed_lengths(ConstStr255Param a, ConstStr255Param b)
{
    return (static_cast<UInt32>(a[0]) << 16) | b[0];
}

} // namespace

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive)
{
    const unsigned char *a = or_empty(str1);
    const unsigned char *b = or_empty(str2);
    CompareCall call = compare_entry<0xA03C>(compare_options(caseSensitive, diacSensitive));
    return call(a + 1, b + 1, packed_lengths(a, b)) == 0 ? 1 : 0;
}

SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive)
{
    const unsigned char *a = or_empty(str1);
    const unsigned char *b = or_empty(str2);
    CompareCall call = compare_entry<0xA050>(compare_options(caseSensitive, diacSensitive));
    return call(a + 1, b + 1, packed_lengths(a, b));
}

void UpperString(StringPtr theString, Boolean diacSensitive)
{
    if (!theString)
        return;
    const SInt16 length = theString[0];
    if (diacSensitive & 0xFF)
        lg_trap_entry<0xA054, void, unsigned char *, SInt16>(theString + 1, length);
    else
        lg_trap_entry<0xA254, void, unsigned char *, SInt16>(theString + 1, length);
}

/* ---- C and Pascal strings --------------------------------------------- */

StringPtr C2PStr(Ptr cString)
{
    if (!cString)
        return nullptr;
    const std::size_t length = std::strlen(cString);
    /* Every character moves up one byte over the terminating zero, so the
     * string's own bytes are all that is written; the length byte says 255
     * at most, a longer text keeping its tail past the Pascal string. */
    std::memmove(cString + 1, cString, length);
    auto *p = reinterpret_cast<StringPtr>(cString);
    p[0] = static_cast<unsigned char>(std::min<std::size_t>(length, 255));
    return p;
}

StringPtr c2pstr(char *aStr)
{
    return C2PStr(aStr);
}

Ptr P2CStr(StringPtr pString)
{
    return lg_base_p2cstr(pString);
}

char *p2cstr(StringPtr aStr)
{
    return lg_base_p2cstr(aStr);
}

/* ---- System errors ----------------------------------------------------- */

namespace {

/* SysError (0xA9C9) with the code of the break. */
constexpr auto sys_error = &lg_trap_entry<0xA9C9, void, SInt16>;

} // namespace

void SysBreak()
{
    sys_error(-490);
}

void SysBreakStr(ConstStr255Param)
{
    sys_error(-491);
}

void SysBreakFunc(UniversalProcPtr)
{
    sys_error(-492);
}

/* ---- Memory ------------------------------------------------------------ */

Size GetPtrSize(Ptr p)
{
    const Size size = GetPtrSizeTrap(p);
    return size < 0 ? 0 : size;
}

void InitZone(GrowZoneUPP pGrowZone, SInt16 cMoreMasters, void *limitPtr, void *startPtr)
{
    InitZoneRec block;
    block.startPtr = static_cast<Ptr>(startPtr);
    block.limitPtr = static_cast<Ptr>(limitPtr);
    block.cMoreMasters = cMoreMasters;
    block.pGrowZone = pGrowZone;
    InitZoneTrap(&block);
}

OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size)
{
    /* The trap takes the source in and gives the new handle back in the same
     * word. */
    void *inout = const_cast<void *>(srcPtr);
    const OSErr err = PtrToHandTrap(&inout, size);
    if (dstHndl)
        *dstHndl = static_cast<Handle>(inout);
    return err;
}

SInt8 GetMMUMode()
{
    return 1;
}

/* ---- Events and queues ------------------------------------------------- */

void FlushEvents(SInt32 whichMask, SInt32)
{
    FlushEventsTrap(whichMask & 0xFFFF);
}

OSErr PostEvent(SInt16 eventNum, std::uintptr_t eventMsg)
{
    return PPostEvent(eventNum, eventMsg, nullptr);
}

QHdrPtr GetEvQHdr()
{
    return &EventQueue;
}

QHdrPtr GetDrvQHdr()
{
    return &DrvQHdr;
}

QHdrPtr GetFSQHdr()
{
    return &FSQHdr;
}

QHdrPtr GetVCBQHdr()
{
    return &VCBQHdr;
}

/* ---- Other glue -------------------------------------------------------- */

/* The selector block of GetFrontProcessTrap holds the serial number's
 * address alone: that is all its handler reads. */
OSErr GetFrontProcess(ProcessSerialNumber *PSN)
{
    return GetFrontProcessTrap(PSN);
}

wide *WideMultiply(SInt32 multiplicand, SInt32 multiplier, wide *result)
{
    return lg_util_widemultiply(multiplicand, multiplier, result);
}

UniversalProcPtr VBLProcPtr68K(UniversalProcPtr proc)
{
    return proc;
}

/* ---- String resources ------------------------------------------------- */

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index)
{
    lg_util_getind(0x53545223 /* 'STR#' */, strListID, index, theString);
}

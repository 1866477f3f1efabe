/* The low-memory globals and their accessors. Every global starts at zero;
 * the managers that own one give it its value at start-up. */
#include "toolbox/core/lowmem.h"

#include "toolbox/traps/trap_frame.h"

// Expands the header's row lists into zeroed variables and then into getter and setter functions,
// so a row added there gets its storage and accessors here. What does not fit plain read-and-store
// is written out by hand: reading the tick count and setting the current resource file go through
// the trap table, some parameter-RAM values are halves of a shared word, and a few records are
// copied or handed out by address. The accessors work on the shared variables directly, with no
// lock.
#define LG_LOWMEM_DEFINE_GLOBAL(name, lower, type) type name{};
LG_LOWMEM_GLOBALS(LG_LOWMEM_DEFINE_GLOBAL)
#undef LG_LOWMEM_DEFINE_GLOBAL

UInt32 Ticks = 0;
SInt16 CurMap = 0;
SInt16 UnitNtryCnt = 0;
SysParmType SysParam{};
RGBColor HiliteRGB{};
QHdr EventQueue{};
QHdr FSQHdr{};
Str31 CurApName{};
// This global and those down to HpChk, like GZRootPtr, have no accessor pair: code that needs them
// uses the variable itself.
UInt8 MmInOK = 0;
UInt8 MMUFlags = 0;
UInt8 MMUType = 0;
Ptr MMUTbl = nullptr;
SInt32 MMUTblSize = 0;
SInt32 HpChk = 0;
Ptr GZRootPtr = nullptr;
// Zeroed, so scrapName starts null, not at ScrapTag; until it is set, the ScrapName getter answers
// null.
ScrapStuff ScrapInfo{};
Str31 ScrapTag{};

namespace {

/* The two calls of other managers that accessors make, through the trap
 * table so that a patched slot is honoured: TickCount (Event Manager) and
 * UseResFile (Resource Manager). */
constexpr auto TickCountCall = &lg_trap_entry<0xA975, UInt32>;
constexpr auto UseResFileCall = &lg_trap_entry<0xA998, void, SInt16>;

// The word is made unsigned before the shift, so a negative value brings in no sign bits: -32767
// is 0x8001 and gives 0x80.
UInt8 high_byte(SInt16 word)
{
    return static_cast<UInt8>(static_cast<UInt16>(word) >> 8);
}

UInt8 low_byte(SInt16 word)
{
    return static_cast<UInt8>(static_cast<UInt16>(word) & 0xFF);
}

// Masks out the old high byte and keeps the low one: 0x1234 with value 0xAB becomes 0x0034 |
// 0xAB00, that is 0xAB34, a negative SInt16.
void set_high_byte(SInt16 &word, UInt8 value)
{
    word = static_cast<SInt16>((static_cast<UInt16>(word) & 0x00FF) | (static_cast<UInt16>(value) << 8));
}

void set_low_byte(SInt16 &word, UInt8 value)
{
    word = static_cast<SInt16>((static_cast<UInt16>(word) & 0xFF00) | value);
}

} // namespace

// The lower column is pasted into the function names: the row for MBarHeight yields
// lg_lowmem_lmgetmbarheight and lg_lowmem_lmsetmbarheight, both on the one variable.
#define LG_LOWMEM_DEFINE_ACCESSORS(name, lower, type) \
    type lg_lowmem_lmget##lower()                     \
    {                                                 \
        return name;                                  \
    }                                                 \
    void lg_lowmem_lmset##lower(type value)           \
    {                                                 \
        name = value;                                 \
    }
LG_LOWMEM_GLOBALS(LG_LOWMEM_DEFINE_ACCESSORS)
#undef LG_LOWMEM_DEFINE_ACCESSORS

#define LG_LOWMEM_DEFINE_SCRAP_FIELD(name, lower, type, field) \
    type lg_lowmem_lmget##lower()                              \
    {                                                          \
        return ScrapInfo.field;                                \
    }                                                          \
    void lg_lowmem_lmset##lower(type value)                    \
    {                                                          \
        ScrapInfo.field = value;                               \
    }
LG_LOWMEM_SCRAP_FIELDS(LG_LOWMEM_DEFINE_SCRAP_FIELD)
#undef LG_LOWMEM_DEFINE_SCRAP_FIELD

#define LG_LOWMEM_DEFINE_ALIAS(alias, name, type) \
    type lg_lowmem_lmget##alias()                 \
    {                                             \
        return name;                              \
    }                                             \
    void lg_lowmem_lmset##alias(type value)       \
    {                                             \
        name = value;                             \
    }
LG_LOWMEM_ALIASES(LG_LOWMEM_DEFINE_ALIAS)
#undef LG_LOWMEM_DEFINE_ALIAS

UInt32 lg_lowmem_lmgetticks()
{
    return TickCountCall();
}

// Stores into the variable only; lg_lowmem_lmgetticks does not read it back, since it asks
// TickCount.
void lg_lowmem_lmsetticks(UInt32 value)
{
    Ticks = value;
}

SInt16 lg_lowmem_lmgetcurmap()
{
    return CurMap;
}

// Gives no result, so a caller that must know whether the file became current reads it back with
// lg_lowmem_lmgetcurmap.
void lg_lowmem_lmsetcurmap(SInt16 value)
{
    /* The Resource Manager keeps CurMap; storing a number that names no open
     * file would make every later resource call look in nothing. */
    UseResFileCall(value);
}

// Shares its variable with the unittableentrycount pair, whose getter is the way to read this
// value back.
void lg_lowmem_lmsetunitntrycnt(SInt16 value)
{
    UnitNtryCnt = value;
}

SInt16 lg_lowmem_lmgetunittableentrycount()
{
    return UnitNtryCnt;
}

void lg_lowmem_lmsetunittableentrycount(SInt16 value)
{
    UnitNtryCnt = value;
}

/* ---- Parameter RAM -------------------------------------------------- */

UInt8 lg_lowmem_lmgetspvalid() { return SysParam.valid; }
void lg_lowmem_lmsetspvalid(UInt8 value) { SysParam.valid = value; }
UInt8 lg_lowmem_lmgetspatalka() { return SysParam.aTalkA; }
void lg_lowmem_lmsetspatalka(UInt8 value) { SysParam.aTalkA = value; }
UInt8 lg_lowmem_lmgetspatalkb() { return SysParam.aTalkB; }
void lg_lowmem_lmsetspatalkb(UInt8 value) { SysParam.aTalkB = value; }
UInt8 lg_lowmem_lmgetspconfig() { return SysParam.config; }
void lg_lowmem_lmsetspconfig(UInt8 value) { SysParam.config = value; }
SInt16 lg_lowmem_lmgetspporta() { return SysParam.portA; }
void lg_lowmem_lmsetspporta(SInt16 value) { SysParam.portA = value; }
SInt16 lg_lowmem_lmgetspportb() { return SysParam.portB; }
void lg_lowmem_lmsetspportb(SInt16 value) { SysParam.portB = value; }
SInt32 lg_lowmem_lmgetspalarm() { return SysParam.alarm; }
void lg_lowmem_lmsetspalarm(SInt32 value) { SysParam.alarm = value; }
SInt16 lg_lowmem_lmgetspfont() { return SysParam.font; }
void lg_lowmem_lmsetspfont(SInt16 value) { SysParam.font = value; }
UInt8 lg_lowmem_lmgetspkbd() { return high_byte(SysParam.kbdPrint); }
// With kbdPrint at 0x0201, storing 5 here gives 0x0501, and lg_lowmem_lmgetspprint still answers
// 1.
void lg_lowmem_lmsetspkbd(UInt8 value) { set_high_byte(SysParam.kbdPrint, value); }
UInt8 lg_lowmem_lmgetspprint() { return low_byte(SysParam.kbdPrint); }
void lg_lowmem_lmsetspprint(UInt8 value) { set_low_byte(SysParam.kbdPrint, value); }
UInt8 lg_lowmem_lmgetspvolctl() { return high_byte(SysParam.volClik); }
void lg_lowmem_lmsetspvolctl(UInt8 value) { set_high_byte(SysParam.volClik, value); }
UInt8 lg_lowmem_lmgetspclikcaret() { return low_byte(SysParam.volClik); }
void lg_lowmem_lmsetspclikcaret(UInt8 value) { set_low_byte(SysParam.volClik, value); }
UInt8 lg_lowmem_lmgetspmisc2() { return low_byte(SysParam.misc); }
// The high byte of misc survives this store; no accessor reaches it.
void lg_lowmem_lmsetspmisc2(UInt8 value) { set_low_byte(SysParam.misc, value); }

/* ---- Records -------------------------------------------------------- */

void lg_lowmem_lmgethilitergb(RGBColor *value)
{
    // A null record is ignored and nothing is copied.
    if (value)
        *value = HiliteRGB;
}

// Hands out the live queue header, so changes made through the pointer change the global itself;
// that is why no setter exists or is needed.
QHdrPtr lg_lowmem_lmgeteventqueue()
{
    return &EventQueue;
}

QHdrPtr lg_lowmem_lmgetfsqhdr()
{
    return &FSQHdr;
}

// The array decays to a pointer to its length byte, so the caller sees later changes to the name
// and must not free it.
StringPtr lg_lowmem_lmgetcurapname()
{
    return CurApName;
}

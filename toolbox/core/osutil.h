/* OS Utilities: the Mac clock and date records, Delay, the generic queues,
 * SysEnvirons and the Gestalt figures of the environment, reading and
 * patching the trap tables, SysBeep, the Mac Roman string comparison and
 * case conversion, and the report that ends the program when an
 * unimplemented trap is called (lg_osutil_unimplemented, declared with the
 * trap frame).
 *
 * Several handlers read the modifier bits of the trap word in
 * lg_current_trap; they read it on entry, before any call of their own
 * overwrites it. */
#ifndef LORVO_CORE_OSUTIL_H
#define LORVO_CORE_OSUTIL_H

#include <mac/MacTypes.h>
#include <mac/OSUtils.h>

#include "toolbox/traps/trap_frame.h"

#include <array>
#include <cstdint>

/* ---- Low-memory globals of the OS utilities --------------------------- */

/* Deferred tasks queued by DTInstall (nothing runs them) and the
 * vertical-blanking queue that InitUtil clears. */
extern QHdr DTQueue;
extern QHdr VBLQueue;
/* The queues of the Device Manager's drives and of the File Manager's file
 * systems and volumes, whose addresses the queue-header glue answers. */
extern QHdr DrvQHdr;
extern QHdr VCBQHdr;
/* Keyboard translation hooks, cleared by InitUtil. */
extern UniversalProcPtr Key1Trans;
extern UniversalProcPtr Key2Trans;
/* The System file's version word ('vers' 1), read by InitUtil. */
extern SInt16 SysVersion;
/* The extended low-memory block: 500 bytes from the system zone, a 16-bit
 * version (296) then the 32-bit size (500), in host byte order. */
extern Ptr ExpandMem;

enum : SInt16 { kLgExpandMemVersion = 296 };
enum : SInt32 { kLgExpandMemSize = 500 };

/* ---- Trap addresses --------------------------------------------------- */

/* Handlers of OS slots 0x46 and 0x47. The table is chosen from the trap word
 * in lg_current_trap: with bit 0x200 (the N-forms) bit 0x400 selects the
 * Toolbox table and its absence the OS table; without it (GetTrapAddress,
 * SetTrapAddress) the Toolbox table is chosen when trapNum & 0x3FF exceeds
 * 255. The index is trapNum & 0x3FF in the Toolbox table, trapNum & 0xFF in
 * the OS table, so no trap number reaches outside a table. Both act on the
 * run-time tables: a patch holds from the next call on. */
UniversalProcPtr lg_osutil_gettrapaddress(UInt16 trapNum);
/* A nil address is stored as the unimplemented-trap handler, so that a later
 * call through the slot reports the trap instead of jumping to address 0. */
void lg_osutil_settrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum);

/* For callers inside the emulation: each stores the trap word of its form
 * (0xA346, 0xA746, 0xA247, 0xA647) in lg_current_trap, calls the handler
 * above and gives the caller's trap word back. */
UniversalProcPtr lg_osutil_getostrapaddress(UInt16 trapNum);
UniversalProcPtr lg_osutil_gettooltrapaddress(UInt16 trapNum);
UniversalProcPtr lg_osutil_gettoolboxtrapaddress(UInt16 trapNum);
void lg_osutil_setostrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum);
void lg_osutil_settooltrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum);
void lg_osutil_settoolboxtrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum);

/* ---- Clock and dates -------------------------------------------------- */

/* Reads the clock through TickCount (which refreshes TimeLM) and stores
 * TimeLM in *secs; 0 (-50 for a nil secs, which is not written). */
OSErr lg_osutil_readdatetime(UInt32 *secs);
/* The clock is never set: always -86. */
OSErr lg_osutil_setdatetime(UInt32 secs);
/* DateToSeconds then SetDateTime; the result is dropped. */
void lg_osutil_settime(const DateTimeRec *d);

/* Local date and time to Mac seconds, through the calendar of the time zone
 * in force. A year below 1904 counts as 2040 and one above 2040 as 1904;
 * month, day, hour, minute and second outside their ranges carry into the
 * next larger field as the calendar does (month 13 is January of the next
 * year, day 0 the last day of the previous month). A local time that the
 * zone skips (the hour lost to daylight saving) is read in the offset in
 * force before the change; one that it repeats gives its first instant.
 * Results before 1904 or after 2040-02-06 06:28:15 UTC are pinned to the
 * first or last Mac second. dayOfWeek is ignored. */
void lg_osutil_datetoseconds(const DateTimeRec *d, UInt32 *secs);
/* Mac seconds to the local date and time; dayOfWeek 1 is Sunday. */
void lg_osutil_secondstodate(UInt32 secs, DateTimeRec *d);

/* Waits until TickCount reaches its value on entry plus numTicks, blocking
 * in the GUI event loop meanwhile; stores the last count read in
 * *finalTicks (when not nil) and answers the target. numTicks of 0 or
 * below does not wait. */
UInt32 lg_osutil_delay(SInt32 numTicks, UInt32 *finalTicks);

/* ---- Queues ------------------------------------------------------------ */

/* Appends qElement at the tail; qFlags are not touched. */
void lg_osutil_enqueue(QElemPtr qElement, QHdrPtr qHeader);
/* 0 when qElement was in the queue and is taken out, -1 (queue unchanged)
 * when it was not. */
OSErr lg_osutil_dequeue(QElemPtr qElement, QHdrPtr qHeader);
/* Queues a deferred task on DTQueue; -2 (nothing queued) when its qType is
 * not 7, -50 for nil. */
OSErr lg_osutil_dtinstall(DeferredTaskPtr dtTaskPtr);
/* The handler of IsMetric: true when the metricSys byte (offset 29) of the
 * current script's 'itl0' resource is not 0. */
Boolean lg_osutil_ismetric();

/* ---- Start-up and environment ---------------------------------------- */

/* Once during start-up: clears the keyboard hooks and VBLQueue, registers
 * the Gestalt selectors of the environment, reads SysVersion from the
 * System file's 'vers' 1, makes ExpandMem and sets JDTInstall. 0. */
OSErr lg_osutil_initutil();
/* The Gestalt function of the OS utilities. The trap-table addresses
 * ('tbtt', 'ostt') need a response wide enough for an address. */
OSErr lg_osutil_gestalt(OSType selector, std::intptr_t *response);
/* -5501 (nothing written) for a version below 1; else fills the record as
 * version 2 and answers -5502 when the version asked for is above 2, else
 * 0. A nil record gives -50. */
OSErr lg_osutil_sysenvirons(SInt16 versionRequested, SysEnvRec *theWorld);
/* Gestalt 'romv' and 'mach'. */
void lg_osutil_environs(SInt16 *rom, SInt16 *machine);
/* Rings the display's bell; the duration is ignored by the bell, kept as
 * the last one asked. */
void lg_osutil_sysbeep(SInt16 duration);
/* The beeps asked since start-up, rung or not (there is no bell without a
 * display), and the duration the last one asked for (0 before any): what
 * tells whoever must know that the user was told. */
UInt32 lg_osutil_beep_count();
SInt16 lg_osutil_last_beep_duration();

/* Cache states, both 1 at start: each call answers the previous state. */
UInt8 lg_osutil_swapdatacache(UInt8 state);
UInt8 lg_osutil_swapinstructioncache(UInt8 state);
/* Swaps *mode with MMU32Bit. */
void lg_osutil_swapmmumode(SInt8 *mode);
/* The parameter-RAM image SysParam; WriteParam keeps nothing and answers 0. */
SysPPtr lg_osutil_readparam();
OSErr lg_osutil_writeparam();
void lg_osutil_restorea5();

/* ---- Mac Roman strings ------------------------------------------------- */

/* The Mac Roman tables of the comparison, indexed by the unsigned byte. */
extern const std::array<unsigned char, 256> lg_script_upper_table;
extern const std::array<unsigned char, 256> lg_script_strip_table;
/* High byte the primary weight, low byte the secondary. */
extern const std::array<UInt16, 256> lg_script_sort_table;

/* Compares texts a and b: -1, 0 or 1 by their primary weights and lengths,
 * after mapping each byte through the upper-case table (upper) and then the
 * strip-marks table (strip). *secondary receives the difference of the first
 * pair of sort entries whose primary weights are equal but whose entries
 * are not (0 when there is none). Negative lengths count as 0. */
SInt16 lg_script_roman_order(const unsigned char *a, SInt32 aLen, const unsigned char *b, SInt32 bLen, bool upper,
                             bool strip, SInt32 *secondary);
/* The handler of RelString: lengths packs the first length in its high and
 * the second in its low 16 bits. Letters that differ only in case are equal
 * unless the trap word has 0x400; diacritical marks always count (through
 * the secondary weights). -1, 0 or 1. */
SInt16 lg_osutil_relstringtrap(const unsigned char *text1, const unsigned char *text2, UInt32 lengths);
/* The same comparison: 0 when equal, 1 when not. */
SInt16 lg_osutil_cmpstringtrap(const unsigned char *text1, const unsigned char *text2, UInt32 lengths);
/* Upper-cases length bytes of text in place; with 0x200 in the trap word
 * the diacritical marks are stripped first. Nothing for a length below 1. */
void lg_script_uprtext(unsigned char *text, SInt16 length);

#endif

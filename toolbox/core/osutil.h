/* OS Utilities: reading and patching the trap tables, and the report that
 * ends the program when an unimplemented trap is called
 * (lg_osutil_unimplemented, declared with the trap frame). */
#ifndef LORVO_CORE_OSUTIL_H
#define LORVO_CORE_OSUTIL_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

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

#endif

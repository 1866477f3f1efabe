/* OS Utilities. */
#ifndef LORVO_MAC_OSUTILS_H
#define LORVO_MAC_OSUTILS_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* Which table NGetTrapAddress and NSetTrapAddress address. A byte, as in
 * the Toolbox: any other value is accepted and selects nothing. */
enum TrapType : SInt8 { kOSTrapType = 0, kToolboxTrapType = 1 };

#include <mac/entries/OSUtils.def>

/* kOSTrapType reads the OS table (GetOSTrapAddress), kToolboxTrapType the
 * Toolbox table (GetToolTrapAddress); any other type answers nil. */
UniversalProcPtr NGetTrapAddress(UInt16 trapNum, TrapType tTyp);
/* kOSTrapType patches the OS table (SetOSTrapAddress), kToolboxTrapType the
 * Toolbox table (SetToolTrapAddress); any other type changes nothing. */
void NSetTrapAddress(UniversalProcPtr trapAddr, UInt16 trapNum, TrapType tTyp);

#endif

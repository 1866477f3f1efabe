/* Entry points of Toolbox and OS traps that the emulation does not
 * implement: virtual-memory control, the debugger services, Gestalt values,
 * resource menus, extended parameter RAM, and register-based traps of the
 * 68k run-time (segment loading, trap chaining, method dispatch). Each
 * stores its trap word, builds its selector block where it has a selector,
 * and calls the table; its slot is empty, so the call stops with the
 * unimplemented-trap report naming the trap. None is called by the editor. */
#ifndef LORVO_MAC_TRAPS_H
#define LORVO_MAC_TRAPS_H

#include <mac/MacTypes.h>
#include <mac/Menus.h>

#include "toolbox/traps/trap_frame.h"

struct MachineLocation;

typedef void *LogicalAddress;
typedef SInt16 PageState;
typedef SInt16 StatusRegisterContents;

typedef void (*UserFnProcPtr)(void *parameter);
typedef UserFnProcPtr UserFnUPP;

#include <mac/entries/Traps.def>

#endif

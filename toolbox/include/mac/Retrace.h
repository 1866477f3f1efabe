/* Vertical Retrace Manager: the slot calls. The emulation keeps the
 * retrace queue (VInstall, VRemove) but no slot interrupts: these calls land
 * on empty slots and stop with the unimplemented-trap report. */
#ifndef LORVO_MAC_RETRACE_H
#define LORVO_MAC_RETRACE_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

struct QElem;
typedef QElem *QElemPtr;

#include <mac/entries/Retrace.def>

#endif

/* Time Manager: the microsecond counter. Time Manager tasks (InsTime,
 * PrimeTime, RmvTime) have slots of their own but no entry point here;
 * Microseconds lands on an empty slot and stops with the unimplemented-trap
 * report. */
#ifndef LORVO_MAC_TIMER_H
#define LORVO_MAC_TIMER_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/Timer.def>

#endif

/* Time Manager: the microsecond counter and the task record. Time Manager
 * tasks (InsTime, InsXTime, PrimeTime, RmvTime) have slots of their own but
 * no entry point here; Microseconds lands on an empty slot and stops with
 * the unimplemented-trap report. */
#ifndef LORVO_MAC_TIMER_H
#define LORVO_MAC_TIMER_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

struct QElem;
typedef QElem *QElemPtr;

struct TMTask;
typedef TMTask *TMTaskPtr;
typedef void (*TimerProcPtr)(TMTaskPtr tmTaskPtr);
typedef TimerProcPtr TimerUPP;

/* A Time Manager task. While primed, tmCount and tmWakeUp hold the deadline
 * (seconds and microseconds of the native clock); after RmvTime, tmCount
 * holds the time that was left (positive milliseconds or negative
 * microseconds); after firing, the moment it fired. tmReserved holds the
 * event loop's timer while primed. */
struct TMTask {
    QElemPtr qLink; /* not used: tasks are on no list */
    SInt16 qType;   /* 0x8000 primed, 0x4000 installed by InsXTime */
    TimerUPP tmAddr;
    SInt32 tmCount;
    SInt32 tmWakeUp;
    std::uintptr_t tmReserved;
};

enum : UInt16 { kTMTaskActive = 0x8000, kTMTaskExtended = 0x4000 };

#include <mac/entries/Timer.def>

#endif

/* The Time Manager over the X event loop's timers: a primed task becomes a
 * one-shot timer of the loop, and its procedure runs on the main thread when
 * the loop fires it. */
#ifndef LORVO_CORE_TIMER_H
#define LORVO_CORE_TIMER_H

#include <mac/MacTypes.h>
#include <mac/Timer.h>

/* Start-up: registers Gestalt 'tmgr' (3). */
void lg_timer_init();

/* InsTime (0xA058) and InsXTime (0xA458), told apart by lg_current_trap. A
 * nil task is ignored. */
OSErr lg_timer_instime(QElemPtr task);
/* count above 0 is milliseconds, below 0 minus microseconds. */
OSErr lg_timer_primetime(QElemPtr task, SInt32 count);
OSErr lg_timer_rmvtime(QElemPtr task);

#endif

/* The Time Manager. A task keeps its deadline in itself, as seconds and
 * microseconds of the native clock; the X event loop's timer that stands for
 * it sits in tmReserved while it is primed.
 *
 * A deadline beyond the 32-bit range of the count (0x7FFFFFFF seconds) is
 * "no deadline": nothing is ever computed from it, so nothing wraps when the
 * native clock passes that second in 2038. */
#include "toolbox/core/timer.h"

#include <mac/Gestalt.h>

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/traps/trap_frame.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr OSType kTimeManagerSelector = 0x746D6772; /* 'tmgr' */
constexpr std::int64_t kLargestCount = 2147482;
constexpr std::int64_t kNoDeadlineSeconds = 0x7FFFFFFF;
constexpr UInt16 kCallerBits = 0x0FFF;
constexpr UInt16 kInsXTimeBit = 0x0400;

struct Moment {
    std::int64_t seconds;
    std::int64_t microseconds;
};

Moment now()
{
    Moment m{};
    lg_base_native_time(&m.seconds, &m.microseconds);
    return m;
}

TMTask *task_of(QElemPtr q)
{
    return reinterpret_cast<TMTask *>(q);
}

/* The seconds of a kept moment: tmCount holds them as an unsigned 32-bit
 * count of the native clock. */
std::int64_t kept_seconds(const TMTask *t)
{
    return static_cast<UInt32>(t->tmCount);
}

void keep(TMTask *t, const Moment &m)
{
    t->tmCount = static_cast<SInt32>(static_cast<UInt32>(m.seconds));
    t->tmWakeUp = static_cast<SInt32>(m.microseconds);
}

bool has_no_deadline(const TMTask *t)
{
    return kept_seconds(t) == kNoDeadlineSeconds && t->tmWakeUp == 0;
}

/* Milliseconds from a microsecond difference, rounded half away from 0. */
std::int64_t rounded_ms(std::int64_t microseconds)
{
    const std::int64_t whole = std::llabs(microseconds);
    const std::int64_t ms = (whole + 500) / 1000;
    return microseconds < 0 ? -ms : ms;
}

SInt32 clamp32(std::int64_t v)
{
    if (v > std::numeric_limits<SInt32>::max())
        return std::numeric_limits<SInt32>::max();
    if (v < std::numeric_limits<SInt32>::min())
        return std::numeric_limits<SInt32>::min();
    return static_cast<SInt32>(v);
}

/* The tasks whose procedure runs now, innermost first: a task that primes
 * itself with no delay from its own procedure fires on the loop's next pass,
 * not inside the call, so that it cannot recurse without end. */
struct Firing {
    const TMTask *task;
    const Firing *outer;
};
const Firing *firing_now = nullptr;

bool is_firing(const TMTask *t)
{
    for (const Firing *f = firing_now; f; f = f->outer)
        if (f->task == t)
            return true;
    return false;
}

void fire(TMTask *t)
{
    t->qType = static_cast<SInt16>(static_cast<UInt16>(t->qType) & ~kTMTaskActive);
    keep(t, now());
    t->tmReserved = 0;
    if (!t->tmAddr)
        return;
    const Firing f{t, firing_now};
    firing_now = &f;
    reinterpret_cast<TimerUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(t->tmAddr)))(t);
    firing_now = f.outer;
}

void timer_fired(void *argument, std::uintptr_t)
{
    fire(static_cast<TMTask *>(argument));
}

void drop_timer(TMTask *t)
{
    if (t->tmReserved)
        lg_host().remove_timer(t->tmReserved);
    t->tmReserved = 0;
}

OSErr gestalt_time_manager(OSType selector, std::intptr_t *response)
{
    if (selector != kTimeManagerSelector)
        return gestaltUnknownErr;
    if (!response)
        return paramErr;
    *response = 3;
    return noErr;
}

} // namespace

void lg_timer_init()
{
    NewGestalt(kTimeManagerSelector, &gestalt_time_manager);
}

OSErr lg_timer_instime(QElemPtr task)
{
    TMTask *t = task_of(task);
    if (!t)
        return noErr;
    UInt16 type = static_cast<UInt16>(t->qType) & kCallerBits;
    if (lg_current_trap & kInsXTimeBit)
        type |= kTMTaskExtended;
    t->qType = static_cast<SInt16>(type);
    t->tmCount = 0;
    return noErr;
}

OSErr lg_timer_primetime(QElemPtr task, SInt32 count)
{
    TMTask *t = task_of(task);
    if (!t)
        return noErr;
    /* A task primed again while its timer is pending keeps one timer, the
     * new one: the old would fire it twice, and RmvTime could no longer
     * reach it. */
    drop_timer(t);

    const bool extended = (static_cast<UInt16>(t->qType) & kTMTaskExtended) != 0;
    const bool kept_base = extended && t->tmWakeUp != 0;
    const Moment base = kept_base ? Moment{kept_seconds(t), t->tmWakeUp} : now();
    const std::int64_t a = std::llabs(static_cast<std::int64_t>(count));

    Moment deadline{kNoDeadlineSeconds, 0};
    const bool no_deadline = a > kLargestCount;
    if (!no_deadline) {
        if (count > 0)
            deadline = {base.seconds + count / 1000, base.microseconds + (std::int64_t{count} * 1000) % 1000000};
        else
            deadline = {base.seconds + a / 1000000, base.microseconds + a % 1000000};
        if (deadline.microseconds > 999999) {
            deadline.seconds++;
            deadline.microseconds -= 1000000;
        }
    }

    /* The delay, in milliseconds, for the loop's timer; -1: none at all. */
    std::int64_t delay;
    if (kept_base) {
        if (no_deadline) {
            delay = -1;
        } else {
            const Moment n = now();
            delay = (deadline.seconds - n.seconds) * 1000 + rounded_ms(deadline.microseconds - n.microseconds);
            if (delay < 0) {
                lg_warning("PrimeTime: the deadline has passed already");
                delay = 0;
            }
        }
    } else {
        delay = count > 0 ? count : rounded_ms(a);
    }

    keep(t, deadline);
    t->qType = static_cast<SInt16>(static_cast<UInt16>(t->qType) | kTMTaskActive);
    if (delay > 0 || (delay == 0 && is_firing(t))) {
        const auto ms = static_cast<std::uint32_t>(
            delay > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max() : delay);
        t->tmReserved = lg_host().add_timer(ms, &timer_fired, t);
    } else if (delay == 0) {
        fire(t);
    }
    return noErr;
}

OSErr lg_timer_rmvtime(QElemPtr task)
{
    TMTask *t = task_of(task);
    if (!t)
        return noErr;
    drop_timer(t);
    if (!(static_cast<UInt16>(t->qType) & kTMTaskActive)) {
        t->tmCount = 0;
    } else if (has_no_deadline(t)) {
        t->tmCount = std::numeric_limits<SInt32>::max();
    } else {
        const Moment n = now();
        const std::int64_t r = kept_seconds(t) - n.seconds;
        const std::int64_t left_us = r * 1000000 + t->tmWakeUp - n.microseconds;
        /* A deadline just passed, whose timer has not run yet, has nothing
         * left: 0, not a negative amount read as milliseconds. */
        if (left_us <= 0)
            t->tmCount = 0;
        else if (r * 1000 + 1000 > 2147483)
            t->tmCount = clamp32(r * 1000 + rounded_ms(t->tmWakeUp - n.microseconds));
        else
            t->tmCount = static_cast<SInt32>(-left_us);
    }
    t->tmReserved = 0;
    t->qType = static_cast<SInt16>(static_cast<UInt16>(t->qType) & kCallerBits);
    return noErr;
}

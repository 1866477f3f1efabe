/* The X event loop's one-shot timers, faked over the real clock until the X
 * application lands: registered timers fire, earliest first, while a test
 * runs the loop. */
#ifndef LORVO_TESTS_CORE_FAKE_TIMERS_H
#define LORVO_TESTS_CORE_FAKE_TIMERS_H

#include <chrono>
#include <cstdint>
#include <vector>

namespace lorvo_test {

struct FakeTimer {
    std::uintptr_t id;
    std::uint32_t milliseconds;
    std::chrono::steady_clock::time_point due;
    void (*procedure)(void *);
    void *argument;
};

struct FakeTimers {
    std::vector<FakeTimer> pending;
    std::vector<std::uint32_t> added;      /* every delay asked for, in order */
    std::vector<std::uintptr_t> removed;   /* every removal, in order */
    std::uintptr_t next_id = 1;
};

FakeTimers &fake_timers();

/* Runs the loop for about the given time, firing the timers that fall due. */
void run_timer_loop(std::chrono::milliseconds duration);

} // namespace lorvo_test

#endif

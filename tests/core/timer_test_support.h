/* What the Time Manager's tests run on: the event loop that fires its
 * timers, started before each test. */
#ifndef LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H

#include "tests/core/fake_timers.h"
#include "tests/traps/trap_test_support.h"

#include <chrono>

namespace lorvo_test {

class TimerLoopTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        fake_timers() = FakeTimers{};
    }
};

/* Runs the event loop for about that long. */
inline void run_event_loop(std::chrono::milliseconds duration)
{
    run_timer_loop(duration);
}

} // namespace lorvo_test

#endif

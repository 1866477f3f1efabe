/* What the Time Manager's tests run on: the real X application and its
 * event loop, on the private display, started once per process. */
#ifndef LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H

#include "tests/core/x_side.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/gui/gui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace lorvo_test {

class TimerLoopTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(start_x_application("core_timers_tests")) << "the X application on the private display";
    }
};

/* Runs the X event loop for about that long: the loop's own wait, which
 * returns early when an X event or a timer of the loop ends it. */
inline void run_event_loop(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        const auto ticks = static_cast<std::uint32_t>((left.count() * 60 + 999) / 1000);
        gui_block(ticks);
    }
}

} // namespace lorvo_test

#endif

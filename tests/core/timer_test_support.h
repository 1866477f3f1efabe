/* What the Time Manager's tests run on: the real X application and its
 * event loop, on the private display, started once per process. */
#ifndef LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_TIMER_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/gui/gui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace lorvo_test {

class TimerLoopTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        static const bool started = [] {
            const std::string display = display_name();
            if (display.empty())
                return false;
            setenv("DISPLAY", display.c_str(), 1);
            static char name[] = "core_timers_tests";
            static char *argv[] = {name, nullptr};
            return gui_app_init(1, argv, 0x4C52564F /* 'LRVO' */, "lorvo", nullptr) != 0;
        }();
        ASSERT_TRUE(started) << "the X application on the private display";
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

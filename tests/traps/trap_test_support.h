/* Shared by the trap-frame suites: start-up before every test, and the
 * run-time tables put back as they were after it, whatever it patched. */
#ifndef LORVO_TESTS_TRAPS_TRAP_TEST_SUPPORT_H
#define LORVO_TESTS_TRAPS_TRAP_TEST_SUPPORT_H

#include "toolbox/core/startup.h"
#include "toolbox/traps/trap_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace lorvo_test {

class TrapTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lg_darudivo_pre_init();
        ASSERT_NE(lg_os_traptable, nullptr);
        ASSERT_NE(lg_toolbox_traptable, nullptr);
        std::copy(lg_os_traptable, lg_os_traptable + kLgOSTrapCount, saved_os_.begin());
        std::copy(lg_toolbox_traptable, lg_toolbox_traptable + kLgToolboxTrapCount, saved_toolbox_.begin());
    }
    void TearDown() override
    {
        std::copy(saved_os_.begin(), saved_os_.end(), lg_os_traptable);
        std::copy(saved_toolbox_.begin(), saved_toolbox_.end(), lg_toolbox_traptable);
    }

    std::array<lg_trap_proc, kLgOSTrapCount> saved_os_{};
    std::array<lg_trap_proc, kLgToolboxTrapCount> saved_toolbox_{};
};

/* Any function as an untyped procedure address, the way the tables hold it. */
template <typename F>
inline UniversalProcPtr as_proc(F *f)
{
    return reinterpret_cast<UniversalProcPtr>(f);
}

} // namespace lorvo_test

#endif

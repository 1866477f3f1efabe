/* Shared by the event suites: start-up, a fresh event queue and fresh
 * fakes before every test, the trap tables put back after it. */
#ifndef LORVO_TESTS_CORE_EVENTS_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_EVENTS_TEST_SUPPORT_H

#include "tests/core/fake_events.h"
#include "tests/core/fake_gui.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

/* The managers whose process-wide state every test starts afresh. */
#include "toolbox/core/appleevents.h"
#include "toolbox/core/hlevents.h"

namespace lorvo_test {

class EventsTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        fake_events() = FakeEvents{};
        fake_gui() = FakeGui{};
        fake_gui().app_values = {{21, 1}};
        CurActivate = nullptr;
        CurDeactive = nullptr;
        KeyLast = 0;
        /* High-level events, PPC ports and Apple-event tables as before
         * the first call, whatever an earlier test of the process left. */
        lg_eppc_reset();
        lg_ae_reset();
        InitEvents();
    }
};

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

} // namespace lorvo_test

#endif

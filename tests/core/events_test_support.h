/* Shared by the event suites: the real X application started once per
 * process, a fresh event queue before every test, the trap tables put back
 * after it, and the X pointer moved where a test needs the mouse. */
#ifndef LORVO_TESTS_CORE_EVENTS_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_EVENTS_TEST_SUPPORT_H

#include "tests/core/x_side.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

/* The managers whose process-wide state every test starts afresh. */
#include "toolbox/core/appleevents.h"
#include "toolbox/core/hlevents.h"

namespace lorvo_test {

class EventsTest : public TrapTablesTest {
protected:
    /* Death tests run without the display: a fatal error with it open
     * waits for the user to acknowledge its message box. */
    virtual bool on_x() const
    {
        return true;
    }
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        /* The menu bar explicitly not floating: its shell is never shown,
         * so the application counts as busy (attribute 21) and no suspend
         * event comes in the way. */
        if (on_x()) {
            lg_base_set_values(kLgCatMenucontrol, kLgMenuPlacement, "-floating", 0);
            ASSERT_TRUE(start_x_application("core_events_tests")) << "the X application on the private display";
        }
        /* No window needs an update. */
        WindowList = nullptr;
        /* A test that left the queue full left X input stopped. */
        gui_event_stop_dispatching(1);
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

/* Moves the X pointer so that the Window Manager reports the mouse at
 * this global point (the screen's origin is where QuickDraw's transform
 * puts it). */
inline void put_mouse_at(Point global)
{
    warp_pointer(global.h + lg_xform_mac_to_dev.x, global.v + lg_xform_mac_to_dev.y);
}

/* Whether the GUI layer takes X input now, as gui_event_stop_dispatching
 * answers it (the state is put back). */
inline bool x_dispatching()
{
    const int previous = gui_event_stop_dispatching(1);
    gui_event_stop_dispatching(previous);
    return previous != 0;
}

/* Runs on the X loop's timer: posts the event its data names. */
struct TimedPost {
    EventKind what;
    std::uintptr_t message;
    int runs = 0;
};
inline void post_from_timer(void *data, std::uintptr_t)
{
    auto *post = static_cast<TimedPost *>(data);
    post->runs++;
    PostEvent(post->what, post->message);
}

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

} // namespace lorvo_test

#endif

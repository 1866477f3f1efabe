/* The support of desk_test_support.h. */
#include "tests/ui/desk_test_support.h"

#include <mac/Events.h>
#include <mac/Windows.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/desk_x_side.h"
#include "tests/ui/ui_start.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/control.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace lorvo_desk {
namespace {

// Puts a watch in the WaitNextEvent slot of the trap table and lets a second thread follow the
// event loop through it. On the main thread the watch notes the front window, runs on_pass, calls
// the saved procedure and counts the event it returned. The waiting functions poll those notes
// from the user's thread, under the mutex or through atomics. DeskX::SetUp installs the watch and
// TearDown takes it out, so the notes move only while a test runs.
constexpr UInt16 kWaitNextEventTrap = 0xA860;

/* What the main thread last saw in front, for the user's thread. */
struct FrontSeen {
    // Held wherever the fields below are read or written, so that title, place and size are taken
    // over together from one pass.
    std::mutex lock;
    std::string title;
    int left = 0, top = 0, width = 0, height = 0;
    int passes = 0;
};
FrontSeen front_seen;

/* The events handed to the loop, by kind. */
std::array<std::atomic<int>, 32> handed{};

using WaitNextEventProc = Boolean (*)(EventMask, EventRecord *, UInt32, RgnHandle);
WaitNextEventProc real_wait_next_event = nullptr;

// Stands in for the trap with the same signature. A pass without a front window leaves front_seen
// as it was, so the last title stays readable and passes does not grow.
Boolean watching_wait_next_event(EventMask mask, EventRecord *event, UInt32 sleep, RgnHandle region)
{
    if (WindowPtr w = FrontWindow()) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // LocalToGlobal works in the current port, so the window's port is set for it and the
        // loop's own port is put back afterwards.
        SetPort(w);
        Point corner{w->portRect.top, w->portRect.left};
        LocalToGlobal(&corner);
        SetPort(saved);
        Str255 title{};
        GetWTitle(w, title);
        std::lock_guard<std::mutex> hold(front_seen.lock);
        front_seen.title = pstr(title);
        front_seen.left = corner.h;
        front_seen.top = corner.v;
        front_seen.width = w->portRect.right - w->portRect.left;
        front_seen.height = w->portRect.bottom - w->portRect.top;
        ++front_seen.passes;
    }
    // Called with the mutex released, so the hook may itself use front_title or front_passes;
    // std::mutex must not be locked twice by one thread.
    if (on_pass)
        on_pass();
    const Boolean got = real_wait_next_event(mask, event, sleep, region);
    // Counted after the real call, which fills in the event. The bound keeps a kind of 32 or more
    // out of the array.
    if (got && event && event->what < handed.size())
        ++handed[event->what];
    return got;
}

} // namespace

std::function<void()> on_pass;

std::string pstr(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

P::P(const std::string &s)
{
    bytes[0] = static_cast<unsigned char>(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
}

// Polls 1500 times, 10 ms apart. The first sighting fixes a base, the larger of the pass count and
// after, and three more passes are needed: seen at pass 10 it succeeds at 13, but with after at 20
// only at 23.
bool wait_for_front(const std::string &title, int *left, int *top, int after)
{
    int first = -1;
    for (int i = 0; i < 1500; ++i) {
        {
            std::lock_guard<std::mutex> hold(front_seen.lock);
            if (front_seen.title == title) {
                if (first < 0)
                    first = std::max(front_seen.passes, after);
                if (front_seen.passes >= first + 3) {
                    *left = front_seen.left;
                    *top = front_seen.top;
                    return true;
                }
            } else {
                // Another title was in front, so the count of passes starts afresh when the wanted
                // one returns.
                first = -1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool wait_for_front_seen(const std::string &title, int *left, int *top)
{
    for (int i = 0; i < 1500; ++i) {
        {
            std::lock_guard<std::mutex> hold(front_seen.lock);
            if (front_seen.title == title) {
                *left = front_seen.left;
                *top = front_seen.top;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string front_title()
{
    std::lock_guard<std::mutex> hold(front_seen.lock);
    return front_seen.title;
}

int front_passes()
{
    std::lock_guard<std::mutex> hold(front_seen.lock);
    return front_seen.passes;
}

int events_handed(UInt16 what)
{
    return what < handed.size() ? handed[what].load() : 0;
}

namespace {

// The condition is tested before the clock, so one already met returns at once.
bool wait_15s(const std::function<bool()> &done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

// The counts run on from test to test, so seen has to be an events_handed value taken before the
// input is sent.
bool wait_events_handed(UInt16 what, int seen)
{
    return wait_15s([&] { return events_handed(what) > seen; });
}

bool wait_flag(const std::atomic<bool> &flag)
{
    return wait_15s([&] { return flag.load(); });
}

void front_size(int *width, int *height)
{
    std::lock_guard<std::mutex> hold(front_seen.lock);
    *width = front_seen.width;
    *height = front_seen.height;
}

void DeskX::SetUp()
{
    ASSERT_TRUE(lorvo_test::desk_start_x());
    lorvo_test::mac_init();
    lorvo_test::start_windows();
    lg_control_init();
    static bool drivers = false;
    // The static flag lets the drivers be registered once per process, although SetUp runs before
    // each test.
    if (!drivers) {
        drivers = true;
        lg_device_init();
        lg_device_init_drivers();
    }
    {
        // Clears what the previous test left, so that a wait cannot succeed on an old window of
        // the same title.
        std::lock_guard<std::mutex> hold(front_seen.lock);
        front_seen.title.clear();
        front_seen.passes = 0;
    }
    on_pass = nullptr;
    // The old procedure must be saved before the slot is overwritten, because the watch calls it
    // on each pass.
    real_wait_next_event = reinterpret_cast<WaitNextEventProc>(lorvo_test::slot_of(kWaitNextEventTrap));
    lorvo_test::slot_of(kWaitNextEventTrap) = reinterpret_cast<lg_trap_proc>(&watching_wait_next_event);
    // Drops events still queued from an earlier test.
    FlushEvents(everyEvent, 0);
}

void DeskX::TearDown()
{
    lorvo_test::slot_of(kWaitNextEventTrap) = reinterpret_cast<lg_trap_proc>(real_wait_next_event);
    on_pass = nullptr;
    EXPECT_EQ(FrontWindow(), nullptr) << "the accessory left a window behind";
}

std::string DeskX::shots(const std::string &name)
{
    return std::string(LORVO_BINARY_DIR) + "/tests/ui/" + name;
}

} // namespace lorvo_desk

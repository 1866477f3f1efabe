/* A stand-in for the X event loop's timers, on the real clock. */
#include "tests/core/fake_timers.h"

#include "toolbox/gui/app_timers.h"

#include <algorithm>
#include <thread>

namespace lorvo_test {

// Keeps one shared list of one-shot timers, which the two gui_app calls fill and empty and
// run_timer_loop fires on its caller's thread. Timers left over stay pending for the next run.
FakeTimers &fake_timers()
{
    static FakeTimers state;
    return state;
}

void run_timer_loop(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    FakeTimers &timers = fake_timers();
    for (;;) {
        auto next = std::min_element(timers.pending.begin(), timers.pending.end(),
                                     [](const FakeTimer &a, const FakeTimer &b) { return a.due < b.due; });
        // In a run of 50 ms with timers due at 20 and 80, the first fires, then the loop sleeps
        // until 50 and leaves the second.
        if (next == timers.pending.end() || next->due > end) {
            std::this_thread::sleep_until(end);
            return;
        }
        std::this_thread::sleep_until(next->due);
        // Copied and erased before the call, since the procedure may add or remove timers and so
        // invalidate the iterator.
        const FakeTimer due = *next;
        timers.pending.erase(next);
        due.procedure(due.argument);
    }
}

} // namespace lorvo_test

std::uintptr_t gui_app_add_timer_entry(std::uint32_t milliseconds, gui_timer_proc procedure, void *argument)
{
    lorvo_test::FakeTimers &timers = lorvo_test::fake_timers();
    const std::uintptr_t id = timers.next_id++;
    timers.added.push_back(milliseconds);
    timers.pending.push_back(
        {id, milliseconds, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), procedure,
         argument});
    return id;
}

void gui_app_remove_timer_entry(std::uintptr_t id)
{
    lorvo_test::FakeTimers &timers = lorvo_test::fake_timers();
    // Recorded even if the timer has already fired; then nothing is erased.
    timers.removed.push_back(id);
    std::erase_if(timers.pending, [id](const lorvo_test::FakeTimer &t) { return t.id == id; });
}

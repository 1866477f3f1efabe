/* The Time Manager: tasks installed, primed, fired from the event loop and
 * removed, through their trap slots (no entry point calls them). */
#include "tests/core/timer_test_support.h"
#include "tests/core/watchdog.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/timer.h"

#include <mac/Gestalt.h>
#include <mac/Timer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using lorvo_test::run_event_loop;

// The words 0xA058 and 0xA458 differ only in bit 0x0400, which picks the extended install. Each
// constant points at one template instance, so the argument list given here must match what the
// trap's handler takes.
constexpr auto InsTime = &lg_trap_entry<0xA058, OSErr, QElemPtr>;
constexpr auto InsXTime = &lg_trap_entry<0xA458, OSErr, QElemPtr>;
constexpr auto RmvTime = &lg_trap_entry<0xA059, OSErr, QElemPtr>;
constexpr auto PrimeTime = &lg_trap_entry<0xA05A, OSErr, QElemPtr, SInt32>;

// The cast copies nothing: the calls read and write the caller's own TMTask, which is how the
// tests can inspect its fields afterwards.
QElemPtr q(TMTask &t)
{
    return reinterpret_cast<QElemPtr>(&t);
}

/* A task with the record of its firings. */
struct Task {
    // Must stay the first member, because task_proc casts the address of tm back to its Task.
    TMTask tm{};
    std::vector<std::int64_t> fired_us;    /* native time of each firing */
    std::vector<std::int64_t> deadline_us; /* the deadline it primed itself with */
    // Raised on entry to task_proc and lowered on exit, so a deepest above 1 would mean one firing
    // ran inside another.
    int depth = 0;
    int deepest = 0;
    int left = 0;       /* how many more times it primes itself */
    SInt32 again = 0;   /* with that count */
    bool remove_itself = false;
};

// While a task is primed or firing, tmCount holds whole seconds and tmWakeUp the microseconds: 2
// and 500000 give 2500000. The step through UInt32 keeps a count with its top bit set from turning
// negative. After RmvTime the fields hold the time left instead, and this sum means nothing.
std::int64_t kept_us(const TMTask &t)
{
    return static_cast<std::int64_t>(static_cast<UInt32>(t.tmCount)) * 1000000 + t.tmWakeUp;
}

// Uses the same clock and unit as kept_us, so the two can be compared directly.
std::int64_t now_us()
{
    std::int64_t s = 0, us = 0;
    lg_base_native_time(&s, &us);
    return s * 1000000 + us;
}

void task_proc(TMTaskPtr tm)
{
    Task *task = reinterpret_cast<Task *>(tm); /* tm is the first member */
    // On entry the task's fields hold the time of this firing. They must be read first, since
    // PrimeTime and RmvTime below overwrite them.
    task->fired_us.push_back(kept_us(*tm));
    task->depth++;
    task->deepest = std::max(task->deepest, task->depth);
    if (task->remove_itself)
        RmvTime(q(task->tm));
    if (task->left > 0) {
        // Counted down before the call, so that even a firing nested in PrimeTime would reach zero
        // and end.
        task->left--;
        PrimeTime(q(task->tm), task->again);
        // Read after PrimeTime, when the fields hold the new deadline. Entry i therefore belongs
        // to firing i + 1 in fired_us.
        task->deadline_us.push_back(kept_us(*tm));
    }
    task->depth--;
}

class TimersTest : public lorvo_test::TimerLoopTest {
protected:
    void SetUp() override
    {
        TimerLoopTest::SetUp();
        lg_timer_init();
    }
    // Installs the task but does not prime it; each test gives the first count itself. qType is
    // filled in before the install because the install rewrites its high bits.
    Task make(bool extended, SInt16 caller_bits = 0)
    {
        Task t;
        t.tm.qType = caller_bits;
        t.tm.tmAddr = &task_proc;
        (extended ? InsXTime : InsTime)(q(t.tm));
        return t;
    }

    // gtest builds the fixture while the test is already current, so current_test_info gives the
    // name of the running test here.
    lorvo_test::Watchdog watchdog_{30s, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(TimersTest, GestaltAnswersTheTimeManagerVersion)
{
    std::intptr_t answer = 0;
    EXPECT_EQ(Gestalt(0x746D6772 /* 'tmgr' */, &answer), noErr);
    // Version 3 is the extended Time Manager, the one that has InsXTime.
    EXPECT_EQ(answer, 3);
}

// An install clears the top four bits of qType and keeps the low twelve, so 0xF123 becomes 0x0123.
// InsXTime then sets 0x4000: 0xB456 is cut to 0x0456 and ends as 0x4456. A leftover tmCount is
// reset to 0.
TEST_F(TimersTest, InstallingKeepsTheCallerBitsAndMarksExtendedTasks)
{
    TMTask t{};
    t.qType = static_cast<SInt16>(0xF123);
    t.tmCount = 99;
    EXPECT_EQ(InsTime(q(t)), noErr);
    EXPECT_EQ(static_cast<UInt16>(t.qType), 0x0123);
    EXPECT_EQ(t.tmCount, 0);
    t.qType = static_cast<SInt16>(0xB456);
    EXPECT_EQ(InsXTime(q(t)), noErr);
    EXPECT_EQ(static_cast<UInt16>(t.qType), 0x4456);
    for (auto call : {InsTime, InsXTime, RmvTime})
        EXPECT_EQ(call(nullptr), noErr) << "a nil task is ignored";
    EXPECT_EQ(PrimeTime(nullptr, 10), noErr);
}

TEST_F(TimersTest, UnderHalfAMillisecondFiresAtOnceAndHalfWaitsForTheLoop)
{
    Task now_task = make(false);
    const std::int64_t before = now_us();
    // Negative counts are microseconds. 499 of them round to 0 ms and need no timer, while the 500
    // below round up to 1 ms.
    EXPECT_EQ(PrimeTime(q(now_task.tm), -499), noErr);
    ASSERT_EQ(now_task.fired_us.size(), 1u) << "fired inside PrimeTime";
    EXPECT_GE(now_task.fired_us[0], before);
    EXPECT_EQ(static_cast<UInt16>(now_task.tm.qType) & 0x8000, 0) << "no longer active";
    EXPECT_EQ(now_task.tm.tmReserved, 0u);

    Task later = make(false);
    EXPECT_EQ(PrimeTime(q(later.tm), -500), noErr);
    EXPECT_TRUE(later.fired_us.empty()) << "a 1 ms timer of the loop";
    // tmReserved is nonzero just while a timer of the loop is pending, and bit 0x8000 of qType
    // marks the task active for the same span.
    EXPECT_NE(later.tm.tmReserved, 0u);
    EXPECT_EQ(static_cast<UInt16>(later.tm.qType) & 0x8000, 0x8000);
    run_event_loop(50ms);
    EXPECT_EQ(later.fired_us.size(), 1u);
    EXPECT_EQ(later.tm.tmReserved, 0u);
}

TEST_F(TimersTest, DeadlinesAreKeptInTheTask)
{
    Task t = make(false);
    const std::int64_t before = now_us();
    EXPECT_EQ(PrimeTime(q(t.tm), 1500), noErr);
    const std::int64_t after = now_us();
    // PrimeTime reads the clock somewhere between before and after, so the deadline must lie
    // between those two plus 1,500 ms.
    EXPECT_GE(kept_us(t.tm), before + 1500000);
    EXPECT_LE(kept_us(t.tm), after + 1500000);
    EXPECT_GE(t.tm.tmWakeUp, 0);
    EXPECT_LE(t.tm.tmWakeUp, 999999);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);

    // The magnitude 2147483 is 0x7FFFFFFF / 1000. A count that reaches it, in either unit, gets
    // the farthest deadline: 0x7FFFFFFF seconds and 0 microseconds.
    EXPECT_EQ(PrimeTime(q(t.tm), -2500000), noErr) << "microseconds past the largest count";
    EXPECT_EQ(t.tm.tmCount, 0x7FFFFFFF);
    EXPECT_EQ(t.tm.tmWakeUp, 0);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    EXPECT_EQ(PrimeTime(q(t.tm), 2147483), noErr);
    EXPECT_EQ(t.tm.tmCount, 0x7FFFFFFF);
    EXPECT_EQ(t.tm.tmWakeUp, 0);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    EXPECT_EQ(t.tm.tmCount, 0x7FFFFFFF) << "no deadline: the longest time left there is";
}

TEST_F(TimersTest, AnExtendedTaskRePrimedWith100msKeepsItsPeriod)
{
    Task t = make(true);
    t.left = 25;
    t.again = 100;
    EXPECT_EQ(PrimeTime(q(t.tm), 100), noErr);
    const std::int64_t start = now_us();
    // Twenty-six firings take about 2.6 s; the bound of 80 rounds allows 8 s on a slow machine.
    for (int i = 0; i < 80 && t.fired_us.size() < 26; ++i)
        run_event_loop(100ms);
    // Two more periods, in which a firing beyond the 26th would show.
    run_event_loop(200ms);
    ASSERT_EQ(t.fired_us.size(), 26u);
    ASSERT_EQ(t.deadline_us.size(), 25u);
    for (std::size_t i = 0; i < t.deadline_us.size(); ++i) {
        SCOPED_TRACE(i);
        /* Each deadline is 100 ms after the moment the task fired, and the
         * task fires no earlier than its deadline. */
        EXPECT_EQ(t.deadline_us[i], t.fired_us[i] + 100000);
        EXPECT_GE(t.fired_us[i + 1], t.deadline_us[i] - 1000);
    }
    const double mean_ms = (t.fired_us.back() - t.fired_us.front()) / 25.0 / 1000.0;
    EXPECT_GE(mean_ms, 99.0);
    /* The loop's lateness is all that adds to the period. A loaded machine
     * can hold the loop back now and then, so the typical lateness is
     * bounded, not the mean. */
    std::vector<std::int64_t> late_us;
    for (std::size_t i = 0; i < t.deadline_us.size(); ++i)
        late_us.push_back(t.fired_us[i + 1] - t.deadline_us[i]);
    // Only the middle element needs its sorted place: index 12 of 25.
    std::nth_element(late_us.begin(), late_us.begin() + late_us.size() / 2, late_us.end());
    EXPECT_LE(late_us[late_us.size() / 2], 25000) << "the median lateness of the loop, in microseconds";
    // start is read after PrimeTime returned, so the first deadline can be a little under 100 ms
    // away from it; the bound leaves 3 ms.
    EXPECT_GE(t.fired_us.front(), start + 99000 - 2000);
}

TEST_F(TimersTest, RmvTimeStopsATaskAndKeepsTheTimeLeft)
{
    Task t = make(true);
    const std::int64_t primed_before = now_us();
    EXPECT_EQ(PrimeTime(q(t.tm), 300), noErr);
    const std::int64_t primed_after = now_us();
    run_event_loop(50ms);
    const std::int64_t removed_before = now_us();
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    const std::int64_t removed_after = now_us();
    /* Negative microseconds: what was left of the 300 ms when it was
     * removed, give or take the time the calls took. */
    EXPECT_LT(t.tm.tmCount, 0);
    // The shortest possible wait gives the most time left and the longest wait the least. With
    // about 50 ms gone, tmCount is near -250000.
    EXPECT_LE(-t.tm.tmCount, 300000 - (removed_before - primed_after) + 1000);
    EXPECT_GE(-t.tm.tmCount, 300000 - (removed_after - primed_before) - 1000);
    EXPECT_EQ(t.tm.tmReserved, 0u);
    EXPECT_EQ(static_cast<UInt16>(t.tm.qType) & 0xC000, 0) << "active and extended bits cleared";
    // Runs well past the original 300 ms deadline, so a timer left behind would fire here.
    run_event_loop(400ms);
    EXPECT_TRUE(t.fired_us.empty());

    EXPECT_EQ(PrimeTime(q(t.tm), 2147000), noErr);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    EXPECT_GT(t.tm.tmCount, 2146000) << "positive milliseconds beyond 2,146 seconds";
    EXPECT_LE(t.tm.tmCount, 2147000);
}

TEST_F(TimersTest, RmvTimeAfterTheDeadlineBeforeTheLoopFiredLeavesNothing)
{
    Task t = make(false);
    EXPECT_EQ(PrimeTime(q(t.tm), 2), noErr);
    /* Its deadline passes while the loop does not run: the state the
     * removal is made in, a time and not an input awaited. */
    const std::int64_t due = now_us() + 2000;
    while (now_us() <= due)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    EXPECT_EQ(t.tm.tmCount, 0) << "no time is left, and none is owed";
    /* A task primed after it fires once the loop has run past the removed
     * one's deadline: had its timer stayed, it would have fired first. */
    Task later = make(false);
    EXPECT_EQ(PrimeTime(q(later.tm), 5), noErr);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (later.fired_us.empty() && std::chrono::steady_clock::now() < limit)
        run_event_loop(5ms);
    ASSERT_EQ(later.fired_us.size(), 1u) << "waited 10 s for the task primed after it to fire";
    EXPECT_TRUE(t.fired_us.empty()) << "its timer went with it";
    EXPECT_EQ(RmvTime(q(later.tm)), noErr);
}

TEST_F(TimersTest, RmvTimeOnAFiredTaskLeavesNothingAndClearsTheExtendedBit)
{
    Task t = make(true, 0x0012);
    EXPECT_EQ(PrimeTime(q(t.tm), 5), noErr);
    run_event_loop(60ms);
    ASSERT_EQ(t.fired_us.size(), 1u);
    // 0x4000 for the extended task plus the caller's 0x0012; the active bit went when it fired.
    EXPECT_EQ(static_cast<UInt16>(t.tm.qType), 0x4012);
    EXPECT_EQ(RmvTime(q(t.tm)), noErr);
    EXPECT_EQ(t.tm.tmCount, 0);
    EXPECT_EQ(static_cast<UInt16>(t.tm.qType), 0x0012);
}

TEST_F(TimersTest, ATaskRePrimedWithNoDelayFromItselfFiresFromTheLoop)
{
    Task t = make(false);
    t.left = 2000;
    t.again = 0;
    EXPECT_EQ(PrimeTime(q(t.tm), 0), noErr);
    EXPECT_EQ(t.fired_us.size(), 1u) << "the first firing is immediate; the next waits for the loop";
    EXPECT_EQ(t.deepest, 1);
    // At most 200 rounds of 20 ms, so a task that stops firing fails the checks below and does not
    // hang the test.
    for (int i = 0; i < 200 && t.left > 0; ++i)
        run_event_loop(20ms);
    EXPECT_EQ(t.left, 0);
    EXPECT_EQ(t.fired_us.size(), 2001u);
    EXPECT_EQ(t.deepest, 1) << "never nested";
    run_event_loop(20ms);
    EXPECT_EQ(t.fired_us.size(), 2001u);
}

TEST_F(TimersTest, ATaskMayRemoveItselfWhileItRuns)
{
    Task t = make(true);
    t.remove_itself = true;
    EXPECT_EQ(PrimeTime(q(t.tm), 10), noErr);
    run_event_loop(80ms);
    ASSERT_EQ(t.fired_us.size(), 1u);
    EXPECT_EQ(t.tm.tmCount, 0);
    EXPECT_EQ(static_cast<UInt16>(t.tm.qType) & 0xC000, 0);

    /* Primed again from itself, then removed: it never fires again. */
    Task u = make(false);
    // The first firing comes at about 10 ms and primes the next for about 110 ms. The removal
    // after the 40 ms run falls between them, and the 150 ms run passes the second deadline.
    u.left = 1;
    u.again = 100;
    EXPECT_EQ(PrimeTime(q(u.tm), 10), noErr);
    run_event_loop(40ms);
    ASSERT_EQ(u.fired_us.size(), 1u);
    EXPECT_EQ(RmvTime(q(u.tm)), noErr);
    run_event_loop(150ms);
    EXPECT_EQ(u.fired_us.size(), 1u);
}

TEST_F(TimersTest, PrimingAgainWhilePendingKeepsOneTimer)
{
    Task t = make(false);
    EXPECT_EQ(PrimeTime(q(t.tm), 30), noErr);
    EXPECT_EQ(PrimeTime(q(t.tm), 40), noErr);
    // Long enough for both deadlines, so a surviving first timer would give a second firing.
    run_event_loop(150ms);
    EXPECT_EQ(t.fired_us.size(), 1u) << "the first timer went with the second priming";
}

} // namespace

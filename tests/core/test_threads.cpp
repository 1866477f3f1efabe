/* The Thread Manager over native threads, through _ThreadDispatch: IDs,
 * yields, states, critical sections, switchers, schedulers, disposal and the
 * pool, with one Mac thread running at a time. Every test runs under a
 * watchdog, so that a lost baton ends the suite instead of hanging it. */
#include "tests/core/watchdog.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/startup.h"
#include "toolbox/core/threads.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/OSUtils.h>
#include <mac/Threads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

/* The Thread Manager's calls as a program reaches them. */
template <UInt32 Selector, typename R, typename... A>
constexpr auto thread_call = &lg_trap_selector_entry<0xABF2, Selector, R, A...>;

// These constants are function pointers, so the tests call them like ordinary functions. The
// result and argument types are template arguments along with the selector, so changing a type
// here names a different instantiation of the entry.
constexpr auto ThreadBeginCritical = thread_call<0x000B, OSErr>;
constexpr auto ThreadEndCritical = thread_call<0x000C, OSErr>;
constexpr auto YieldToThread = thread_call<0x0205, OSErr, ThreadID>;
constexpr auto GetCurrentThread = thread_call<0x0206, OSErr, ThreadID *>;
constexpr auto SetThreadScheduler = thread_call<0x0209, OSErr, ThreadSchedulerUPP>;
constexpr auto GetThreadCurrentTaskRef = thread_call<0x020E, OSErr, ThreadTaskRef *>;
constexpr auto GetFreeThreadCount = thread_call<0x0402, OSErr, ThreadStyle, SInt16 *>;
constexpr auto GetThreadState = thread_call<0x0407, OSErr, ThreadID, ThreadState *>;
constexpr auto SetThreadReadyGivenTaskRef = thread_call<0x0410, OSErr, ThreadTaskRef, ThreadID>;
constexpr auto GetDefaultThreadStackSize = thread_call<0x0413, OSErr, ThreadStyle, Size *>;
constexpr auto ThreadCurrentStackSpace = thread_call<0x0414, OSErr, ThreadID, UInt32 *>;
constexpr auto CreateThreadPool = thread_call<0x0501, OSErr, ThreadStyle, SInt16, Size>;
constexpr auto DisposeThread = thread_call<0x0504, OSErr, ThreadID, void *, Boolean>;
constexpr auto SetThreadState = thread_call<0x0508, OSErr, ThreadID, ThreadState, ThreadID>;
constexpr auto SetThreadStateEndCritical = thread_call<0x0512, OSErr, ThreadID, ThreadState, ThreadID>;
constexpr auto SetDebuggerNotificationProcs =
    thread_call<0x060D, OSErr, DebuggerNewThreadUPP, DebuggerDisposeThreadUPP, DebuggerThreadSchedulerUPP>;
constexpr auto GetThreadStateGivenTaskRef = thread_call<0x060F, OSErr, ThreadTaskRef, ThreadID, ThreadState *>;
constexpr auto SetThreadTerminator = thread_call<0x0611, OSErr, ThreadID, ThreadTerminationUPP, void *>;
constexpr auto GetSpecificFreeThreadCount = thread_call<0x0615, OSErr, ThreadStyle, Size, SInt16 *>;
constexpr auto SetThreadSwitcher = thread_call<0x070A, OSErr, ThreadID, ThreadSwitchUPP, void *, Boolean>;
constexpr auto NewThread =
    thread_call<0x0E03, OSErr, ThreadStyle, ThreadEntryUPP, void *, Size, ThreadOptions, void **, ThreadID *>;
constexpr auto YieldToAnyThread = thread_call<0x303C, OSErr>;

/* What the threads of a test leave behind. Only one Mac thread runs at a
 * time, and the batons order their memory, so plain containers do. */
struct Trace {
    // Holds the order in which things happened, which most tests compare as a whole list.
    std::vector<std::string> events;
    std::vector<ThreadID> ids;
    // Set while a thread is inside a stretch that no other may share. It is atomic because it has
    // to work in the very case the tests look for, two threads running at once.
    std::atomic<bool> running{false};
    std::atomic<int> overlaps{0};
    // Raised by a native thread on its way out, when its Mac thread is already disposed and the
    // main thread may be running. The baton does not order that step, so the counter is atomic.
    std::atomic<int> unwound{0};
    // Set by the test before it yields, then read by the thread entries as their loop count.
    int rounds = 0;
};
// Thread entries are plain functions and cannot reach the fixture, so SetUp points this at the
// fixture's own record and TearDown clears it.
Trace *trace = nullptr;

std::string id_text(const char *what, ThreadID id)
{
    return std::string(what) + " " + std::to_string(id);
}

// A failed call is reported but does not stop the caller, because the fatal assertions need a
// function that returns void. The answer is then 0, which matches no thread.
ThreadID current_id()
{
    ThreadID id = 0;
    EXPECT_EQ(GetCurrentThread(&id), noErr);
    return id;
}

// Passes a stack size of 0, which stands for the default, and leaves the entry's result unrecorded
// unless a result pointer is given.
OSErr new_thread(ThreadEntryUPP entry, void *parameter, ThreadID *id, void **result = nullptr,
                 ThreadOptions options = 0)
{
    return NewThread(kCooperativeThread, entry, parameter, 0, options, result, id);
}

/* Notes its ID, gives the CPU away `rounds` times, and answers its
 * parameter plus one. */
void *note_and_yield(void *parameter)
{
    // The ID is noted before each yield and once more after the loop, so a thread leaves rounds +
    // 1 entries, and exactly one when rounds is 0.
    for (int i = 0; i < trace->rounds; ++i) {
        trace->ids.push_back(current_id());
        YieldToAnyThread();
    }
    trace->ids.push_back(current_id());
    return static_cast<char *>(parameter) + 1;
}

class ThreadsTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        InitEvents();
        lg_base_init_complete = 0;
        // Starts the thread lists afresh for each test. The fixed IDs in the tests, such as 101
        // for the first new thread, depend on this.
        lg_thread_init();
        trace = &trace_;
    }
    void TearDown() override
    {
        lg_base_init_complete = 0;
        // From here on a thread entry or witness that still touched the record would use a null
        // pointer. Tests that start a thread with an UnwindWitness therefore wait for its count
        // before they end.
        trace = nullptr;
        TrapTablesTest::TearDown();
    }

    /* Yields from the main thread until no other thread is ready. */
    void run_others()
    {
        // The loop ends on the error for no other ready thread. It would never end with a thread
        // that yields for ever, nor inside the main thread's own critical section, where a yield
        // succeeds without a switch.
        while (YieldToAnyThread() == noErr) {
        }
    }

    Trace trace_;
    // As a member it starts before SetUp and is destroyed after TearDown, so a hang in either is
    // covered too. Being declared last, it goes before the trace does.
    lorvo_test::Watchdog watchdog_{20s, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

using ThreadsDeathTest = ThreadsTest;

TEST_F(ThreadsTest, MainThreadIs100AndAnswersTheFixedValues)
{
    EXPECT_EQ(current_id(), kLgMainThreadID);
    // The main thread is the one calling, and it is not in the queue, so a yield with no other
    // thread has nowhere to go and says so.
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr) << "no other thread";
    EXPECT_EQ(YieldToThread(kLgMainThreadID), threadNotFoundErr) << "the main thread is not on the ready queue";
    EXPECT_EQ(DisposeThread(kLgMainThreadID, nullptr, false), threadProtocolErr);
    EXPECT_EQ(DisposeThread(4711, nullptr, false), threadNotFoundErr);

    std::intptr_t answer = 0;
    EXPECT_EQ(Gestalt(0x74686473 /* 'thds' */, &answer), noErr);
    EXPECT_EQ(answer, 5);

    Size stack = 0;
    EXPECT_EQ(GetDefaultThreadStackSize(kCooperativeThread, &stack), noErr);
    EXPECT_EQ(stack, 0x65535);
    ThreadTaskRef task = nullptr;
    EXPECT_EQ(GetThreadCurrentTaskRef(&task), noErr);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(*static_cast<UInt32 *>(task), 0x12345678u);
    // Starts at a value the test does not expect, so a call that reports success without writing
    // its output is caught. The -1 in the free count below does the same.
    ThreadState state = 9;
    EXPECT_EQ(GetThreadState(kLgMainThreadID, &state), noErr);
    EXPECT_EQ(state, kReadyThreadState) << "the main record starts with every field 0";
    EXPECT_EQ(GetThreadStateGivenTaskRef(task, kLgMainThreadID, &state), noErr);
    SInt16 free_count = -1;
    EXPECT_EQ(GetFreeThreadCount(kCooperativeThread, &free_count), noErr);
    EXPECT_EQ(free_count, 0);
    // The main thread counts among all threads but not among the ready ones, although its state
    // reads as ready.
    EXPECT_EQ(lg_thread_count_all(), 1);
    EXPECT_EQ(lg_thread_count_ready(), 0);
}

TEST_F(ThreadsTest, NilOutputsAndUnknownIDsAnswerTheirErrors)
{
    ThreadState state = 0;
    UInt32 space = 0;
    struct Case {
        const char *call;
        OSErr result;
        OSErr expected;
    };
    // Braced initialisers are evaluated from left to right, so the calls are made in the listed
    // order while the table is built, and the loop only compares. A row that changed some state
    // would affect the rows after it. ID 0 is a bad parameter to the state calls, while 555 is a
    // well-formed ID that nobody has.
    const Case cases[] = {
        {"GetCurrentThread nil", GetCurrentThread(nullptr), paramErr},
        {"GetThreadState nil", GetThreadState(kLgMainThreadID, nullptr), paramErr},
        {"GetThreadState ID 0", GetThreadState(kNoThreadID, &state), paramErr},
        {"GetThreadState unknown", GetThreadState(555, &state), threadNotFoundErr},
        {"GetFreeThreadCount nil", GetFreeThreadCount(kCooperativeThread, nullptr), paramErr},
        {"GetSpecificFreeThreadCount nil", GetSpecificFreeThreadCount(kCooperativeThread, 0, nullptr), paramErr},
        {"GetDefaultThreadStackSize nil", GetDefaultThreadStackSize(kCooperativeThread, nullptr), paramErr},
        {"GetThreadCurrentTaskRef nil", GetThreadCurrentTaskRef(nullptr), paramErr},
        {"ThreadCurrentStackSpace nil", ThreadCurrentStackSpace(kLgMainThreadID, nullptr), paramErr},
        {"ThreadCurrentStackSpace unknown", ThreadCurrentStackSpace(555, &space), threadNotFoundErr},
        {"SetThreadState ID 0", SetThreadState(kNoThreadID, kReadyThreadState, 0), paramErr},
        {"SetThreadState state 3", SetThreadState(kLgMainThreadID, 3, 0), threadProtocolErr},
        {"SetThreadState unknown", SetThreadState(555, kReadyThreadState, 0), threadNotFoundErr},
        {"SetThreadReadyGivenTaskRef unknown", SetThreadReadyGivenTaskRef(nullptr, 555), threadNotFoundErr},
        {"SetThreadReadyGivenTaskRef not stopped", SetThreadReadyGivenTaskRef(nullptr, kLgMainThreadID),
         threadProtocolErr},
        {"SetThreadTerminator unknown", SetThreadTerminator(555, nullptr, nullptr), threadNotFoundErr},
        {"SetThreadSwitcher unknown", SetThreadSwitcher(555, nullptr, nullptr, true), threadNotFoundErr},
        {"ThreadEndCritical not begun", ThreadEndCritical(), threadProtocolErr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.call;
}

TEST_F(ThreadsTest, TwoThreadsGetIDs101And102AndRunToTheirEnd)
{
    // The entry answers its parameter plus one, so the addresses in this array tell the results
    // apart: base leads to base + 1, and base + 1 to base + 2.
    char base[4] = {};
    ThreadID first = 0, second = 0;
    void *result_first = nullptr, *result_second = nullptr;
    trace_.rounds = 0;
    ASSERT_EQ(new_thread(&note_and_yield, base, &first, &result_first), noErr);
    ASSERT_EQ(new_thread(&note_and_yield, base + 1, &second, &result_second), noErr);
    EXPECT_EQ(first, 101u);
    EXPECT_EQ(second, 102u);
    SInt16 free_count = -1;
    EXPECT_EQ(GetFreeThreadCount(kCooperativeThread, &free_count), noErr);
    EXPECT_EQ(free_count, 0);
    ThreadState state = 9;
    EXPECT_EQ(GetThreadState(first, &state), noErr);
    EXPECT_EQ(state, kReadyThreadState);
    UInt32 space = 0;
    EXPECT_EQ(ThreadCurrentStackSpace(first, &space), noErr);
    EXPECT_EQ(space, 0x65535u) << "a stack size of 0 is recorded as the default";
    EXPECT_EQ(lg_thread_count_ready(), 2);

    // One yield is enough for both threads. The first runs to its end, its disposal hands the CPU
    // to the second, and the end of that one returns to the main thread.
    EXPECT_EQ(YieldToAnyThread(), noErr);
    run_others();
    EXPECT_EQ(trace_.ids, (std::vector<ThreadID>{101, 102}));
    EXPECT_EQ(result_first, base + 1) << "the entry's result goes through the result pointer";
    EXPECT_EQ(result_second, base + 2);
    EXPECT_EQ(GetThreadState(first, &state), threadNotFoundErr) << "a finished thread is disposed";
    EXPECT_EQ(lg_thread_count_all(), 1);
    EXPECT_EQ(lg_thread_count_ready(), 0);
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
}

/* Each round checks that no other Mac thread is inside its own round. */
void *exclusive_rounds(void *)
{
    for (int i = 0; i < trace->rounds; ++i) {
        // The exchange answers the previous value, so true means that another thread was already
        // inside its round when this one came in.
        if (trace->running.exchange(true))
            trace->overlaps++;
        trace->ids.push_back(current_id());
        // Keeps the round open long enough for a second running thread to be noticed.
        std::this_thread::sleep_for(50us);
        // The flag has to be cleared before the yield. Otherwise the next thread would find it set
        // and count an overlap that never happened.
        trace->running = false;
        YieldToAnyThread();
    }
    return nullptr;
}

TEST_F(ThreadsTest, OneMacThreadRunsAtATimeInRoundRobinOrder)
{
    trace_.rounds = 50;
    for (int i = 0; i < 3; ++i) {
        ThreadID id = 0;
        ASSERT_EQ(new_thread(&exclusive_rounds, nullptr, &id), noErr);
    }
    // The main thread takes part by calling the entry itself, which makes four participants with
    // 50 rounds each, or 200 noted IDs.
    exclusive_rounds(nullptr);
    run_others();
    EXPECT_EQ(trace_.overlaps.load(), 0);
    ASSERT_EQ(trace_.ids.size(), 4u * 50);
    for (std::size_t i = 0; i < trace_.ids.size(); ++i) {
        // The order is 100, 101, 102, 103 and then 100 again, so round 5 has 5 % 4 = 1 and belongs
        // to 101.
        const ThreadID expected = i % 4 == 0 ? 100 : static_cast<ThreadID>(100 + i % 4);
        ASSERT_EQ(trace_.ids[i], expected) << "round " << i;
    }
    EXPECT_EQ(lg_thread_count_all(), 1);
}

void *spin_without_yielding(void *)
{
    /* The main thread cannot run while this one holds the CPU, however
     * long that is. */
    const auto start = std::chrono::steady_clock::now();
    // The main thread sets the flag only after its yield has returned. Seeing it set in here would
    // mean that both threads run at once.
    while (std::chrono::steady_clock::now() - start < 300ms) {
        if (trace->running.load())
            trace->overlaps++;
    }
    trace->events.push_back("spun");
    return nullptr;
}

TEST_F(ThreadsTest, AThreadThatNeverYieldsHoldsTheCPUUntilItEnds)
{
    ThreadID id = 0;
    ASSERT_EQ(new_thread(&spin_without_yielding, nullptr, &id), noErr);
    trace_.running = false;
    // Taken before the yield, so the measured time encloses the thread's own 300 ms and cannot
    // come out shorter.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(YieldToAnyThread(), noErr);
    trace_.running = true; /* the main thread runs again */
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(trace_.events, std::vector<std::string>{"spun"});
    EXPECT_EQ(trace_.overlaps.load(), 0);
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
}

void *yield_to_second(void *parameter)
{
    trace->ids.push_back(current_id());
    // The parameter is the address of an ID and is read only now, because the thread to yield to
    // did not exist yet when this one was created.
    YieldToThread(*static_cast<ThreadID *>(parameter));
    trace->ids.push_back(current_id());
    return nullptr;
}

TEST_F(ThreadsTest, YieldToThreadPrefersTheSuggestionAndDropsOneNotReady)
{
    ThreadID ids[3] = {};
    trace_.rounds = 0;
    // Passes the address of ids[2], which the third creation below fills in. The array has to stay
    // alive until the threads have ended.
    ASSERT_EQ(new_thread(&yield_to_second, &ids[2], &ids[0]), noErr);
    ASSERT_EQ(new_thread(&note_and_yield, nullptr, &ids[1]), noErr);
    ASSERT_EQ(new_thread(&note_and_yield, nullptr, &ids[2]), noErr);
    EXPECT_EQ(YieldToThread(999), noErr) << "an unknown suggestion falls back on the head of the queue";
    run_others();
    /* 101 runs first, hands over to 103, which ends; then 102, then 101. */
    EXPECT_EQ(trace_.ids, (std::vector<ThreadID>{101, 103, 102, 101}));
}

void *critical_then_yield(void *)
{
    EXPECT_EQ(ThreadBeginCritical(), noErr);
    // Begun twice here but ended once below: the single end closes the section, and a second end
    // is a protocol error.
    EXPECT_EQ(ThreadBeginCritical(), noErr) << "the same thread again";
    trace->events.push_back("critical");
    // Answers success although the other ready thread does not get to run. The next event is
    // therefore noted before "other".
    EXPECT_EQ(YieldToAnyThread(), noErr);
    trace->events.push_back("yield inside kept the CPU");
    // A thread may not stop itself while it holds the section, and it stays ready after the
    // refusal.
    EXPECT_EQ(SetThreadState(current_id(), kStoppedThreadState, 0), threadProtocolErr);
    EXPECT_EQ(ThreadEndCritical(), noErr);
    EXPECT_EQ(ThreadEndCritical(), threadProtocolErr);
    return nullptr;
}

// The parameter is text owned by the test. It is read when the thread runs, not when it is
// created, so the array must live until then.
void *note_once(void *parameter)
{
    trace->events.push_back(static_cast<const char *>(parameter));
    return nullptr;
}

TEST_F(ThreadsTest, ACriticalSectionKeepsTheCPUAndCountsOnce)
{
    ThreadID critical = 0, other = 0;
    char other_text[] = "other";
    ASSERT_EQ(new_thread(&critical_then_yield, nullptr, &critical), noErr);
    ASSERT_EQ(new_thread(&note_once, other_text, &other), noErr);
    // The suggested thread runs to its end, and its disposal passes the CPU on, so "other" can
    // follow within this same yield.
    EXPECT_EQ(YieldToThread(critical), noErr);
    run_others();
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"critical", "yield inside kept the CPU", "other"}));

    /* On the main thread: a yield inside its own critical section is a
     * success without a switch. */
    ThreadID late = 0;
    ASSERT_EQ(new_thread(&note_once, other_text, &late), noErr);
    EXPECT_EQ(ThreadBeginCritical(), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    // Still three events: the yield above reported success, but the late thread is waiting in the
    // queue.
    EXPECT_EQ(trace_.events.size(), 3u);
    // Does in one call what would otherwise take an end and a yield. The fourth event shows that
    // the late thread ran before this returned.
    EXPECT_EQ(SetThreadStateEndCritical(kLgMainThreadID, kReadyThreadState, 0), noErr)
        << "ends the section and yields";
    EXPECT_EQ(trace_.events.size(), 4u);
    EXPECT_EQ(ThreadEndCritical(), threadProtocolErr);
}

TEST_F(ThreadsTest, StoppedThreadsLeaveTheQueueUntilMadeReady)
{
    ThreadID id = 0;
    char text[] = "ran";
    ASSERT_EQ(new_thread(&note_once, text, &id), noErr);
    // A thread can be stopped before its first run. It keeps its record and ID but leaves the
    // ready queue, so the yield below finds nobody.
    EXPECT_EQ(SetThreadState(id, kStoppedThreadState, 0), noErr);
    ThreadState state = 9;
    EXPECT_EQ(GetThreadState(id, &state), noErr);
    EXPECT_EQ(state, kStoppedThreadState);
    EXPECT_EQ(lg_thread_count_ready(), 0);
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
    EXPECT_TRUE(trace_.events.empty());

    EXPECT_EQ(SetThreadReadyGivenTaskRef(nullptr, id), noErr);
    EXPECT_EQ(SetThreadReadyGivenTaskRef(nullptr, id), threadProtocolErr) << "no longer stopped";
    // Goes through stopping and waking once more, by the other call. The count of 1 afterwards
    // shows that no earlier entry was left in the queue.
    EXPECT_EQ(SetThreadState(id, kStoppedThreadState, 0), noErr);
    EXPECT_EQ(SetThreadState(id, kReadyThreadState, 0), noErr);
    EXPECT_EQ(lg_thread_count_ready(), 1) << "made ready twice, queued once";
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, std::vector<std::string>{"ran"});
}

void *stop_itself(void *)
{
    trace->events.push_back("stopping");
    // Stopping the current thread gives up the CPU at once, here towards the main thread. The call
    // returns its noErr only after another thread has made this one ready and it is chosen again.
    EXPECT_EQ(SetThreadState(current_id(), kStoppedThreadState, kLgMainThreadID), noErr);
    trace->events.push_back("woken");
    return nullptr;
}

TEST_F(ThreadsTest, AThreadThatStopsItselfWaitsUntilAnotherMakesItReady)
{
    ThreadID id = 0;
    ASSERT_EQ(new_thread(&stop_itself, nullptr, &id), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, std::vector<std::string>{"stopping"});
    ThreadState state = 9;
    EXPECT_EQ(GetThreadState(id, &state), noErr);
    EXPECT_EQ(state, kStoppedThreadState);
    // The thread is waiting inside its own call, but it is not in the queue, so a yield does not
    // wake it.
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
    EXPECT_EQ(SetThreadState(id, kReadyThreadState, 0), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"stopping", "woken"}));
}

/* Counts, on its way out, whether its native thread was ended while it
 * waited in a yield. */
struct UnwindWitness {
    ~UnwindWitness() { trace->unwound++; }
};

void *wait_forever(void *)
{
    // Made before the first yield, so it exists as soon as the thread has started. The loop never
    // returns, which leaves unwinding out of a yield as the way to its destructor.
    UnwindWitness witness;
    trace->events.push_back("waiting");
    for (;;)
        YieldToAnyThread();
}

void terminator(ThreadID id, void *parameter)
{
    trace->events.push_back(id_text(static_cast<const char *>(parameter), id));
}

void debugger_dispose(ThreadID id)
{
    trace->events.push_back(id_text("debugger dispose", id));
}

void debugger_new(ThreadID id)
{
    trace->events.push_back(id_text("debugger new", id));
}

// The native thread ends at its own pace after the disposal, so the count is polled: 500 times 10
// ms is about 5 seconds, well under the watchdog's 20. The final comparison is exact, so one
// ending too many fails as well.
bool wait_for_unwound(int count)
{
    for (int i = 0; i < 500 && trace->unwound.load() < count; ++i)
        std::this_thread::sleep_for(10ms);
    return trace->unwound.load() == count;
}

TEST_F(ThreadsTest, DisposingAWaitingThreadEndsItsNativeThread)
{
    // Installed before the thread is created, since otherwise its creation would go unreported and
    // "debugger new 101" would be missing.
    EXPECT_EQ(SetDebuggerNotificationProcs(&debugger_new, &debugger_dispose, nullptr), noErr);
    ThreadID id = 0;
    void *result = nullptr;
    ASSERT_EQ(new_thread(&wait_forever, nullptr, &id, &result), noErr);
    char tag[] = "terminated";
    EXPECT_EQ(SetThreadTerminator(id, &terminator, tag), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.unwound.load(), 0);

    int answer = 7;
    // The error does not mean that the disposal failed. The call ends with a yield, and with no
    // other thread left the yield's answer becomes the call's answer.
    EXPECT_EQ(DisposeThread(id, &answer, false), threadNotFoundErr) << "the yield after it finds nobody";
    EXPECT_EQ(result, &answer);
    // Fixes the order of the notices: the thread's own terminator comes first, then the
    // debugger's.
    EXPECT_EQ(trace_.events,
              (std::vector<std::string>{"debugger new 101", "waiting", "terminated 101", "debugger dispose 101"}));
    EXPECT_TRUE(wait_for_unwound(1)) << "the native thread left its wait and ended";
    EXPECT_EQ(lg_thread_count_all(), 1);
    // The same error as before for another reason: the ID is no longer known.
    EXPECT_EQ(DisposeThread(id, nullptr, false), threadNotFoundErr);
}

TEST_F(ThreadsTest, DisposingAThreadThatNeverRanEndsItsNativeThread)
{
    ThreadID id = 0;
    ASSERT_EQ(new_thread(&wait_forever, nullptr, &id), noErr);
    // The entry never started, so no witness was made and there is no count to wait for. The lists
    // below show that the record is gone.
    EXPECT_EQ(DisposeThread(id, nullptr, false), threadNotFoundErr);
    EXPECT_TRUE(trace_.events.empty()) << "its entry never ran";
    EXPECT_EQ(lg_thread_count_all(), 1);
    EXPECT_EQ(lg_thread_count_ready(), 0);
}

TEST_F(ThreadsTest, StartingAgainEndsTheThreadsOfTheEarlierStart)
{
    ThreadID waiting = 0, never_ran = 0;
    ASSERT_EQ(new_thread(&wait_forever, nullptr, &waiting), noErr);
    ASSERT_EQ(new_thread(&wait_forever, nullptr, &never_ran), noErr);
    // Stopped so that it stays out of the queue: when the waiting thread yields, the CPU comes
    // straight back to the main thread.
    EXPECT_EQ(SetThreadState(never_ran, kStoppedThreadState, 0), noErr);
    EXPECT_EQ(YieldToThread(waiting), noErr);
    EXPECT_EQ(CreateThreadPool(kCooperativeThread, 2, 0), noErr);
    // The main thread, the two threads made here and the two in the pool, which count although
    // they have no work yet.
    EXPECT_EQ(lg_thread_count_all(), 5);

    lg_thread_init();
    // Four threads are ended but only one is counted, because the other three never entered
    // wait_forever and so never made a witness.
    EXPECT_TRUE(wait_for_unwound(1)) << "the thread that had run left its wait and ended";
    EXPECT_EQ(lg_thread_count_all(), 1);
    EXPECT_EQ(lg_thread_count_ready(), 0);
    EXPECT_EQ(current_id(), kLgMainThreadID);
    ThreadState state = 0;
    EXPECT_EQ(GetThreadState(waiting, &state), threadNotFoundErr);
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
    ThreadID next = 0;
    char text[] = "after";
    ASSERT_EQ(new_thread(&note_once, text, &next), noErr);
    EXPECT_EQ(next, 101u) << "IDs start again at 101";
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"waiting", "after"}));
}

void *dispose_itself(void *parameter)
{
    UnwindWitness witness;
    trace->events.push_back("before");
    // The parameter is handed over as the thread's result. The call does not return: the native
    // thread unwinds from here, which runs the witness and skips the event below.
    DisposeThread(current_id(), parameter, false);
    trace->events.push_back("after: never");
    return nullptr;
}

TEST_F(ThreadsTest, AThreadThatDisposesItselfNeverRunsAgain)
{
    ThreadID id = 0;
    void *result = nullptr;
    char answer[] = "answer";
    ASSERT_EQ(new_thread(&dispose_itself, answer, &id, &result), noErr);
    // The switch back to the main thread has to work although the thread that gives up the CPU no
    // longer exists as a Mac thread.
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, std::vector<std::string>{"before"});
    EXPECT_EQ(result, answer);
    EXPECT_TRUE(wait_for_unwound(1));
    EXPECT_EQ(YieldToAnyThread(), threadNotFoundErr);
    EXPECT_EQ(lg_thread_count_all(), 1);
}

TEST_F(ThreadsTest, ThePoolServesPremadeThreadsAndRecyclingRefillsIt)
{
    EXPECT_EQ(CreateThreadPool(kCooperativeThread, 2, 8192), noErr);
    SInt16 count = -1;
    EXPECT_EQ(GetFreeThreadCount(kCooperativeThread, &count), noErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GetSpecificFreeThreadCount(kCooperativeThread, 8192, &count), noErr);
    EXPECT_EQ(count, 2);
    // Both pooled threads have 8192 bytes and would have room for 4096, yet the answer is 0, so a
    // larger stack is not counted for a smaller request.
    EXPECT_EQ(GetSpecificFreeThreadCount(kCooperativeThread, 4096, &count), noErr);
    EXPECT_EQ(count, 0);

    char text[] = "pooled";
    ThreadID a = 0, b = 0, c = 0;
    ASSERT_EQ(new_thread(&note_once, text, &a, nullptr, kUsePremadeThread), noErr);
    ASSERT_EQ(new_thread(&wait_forever, nullptr, &b, nullptr, kUsePremadeThread), noErr);
    // The pool is empty now, and asking for a premade thread does not fall back on making a new
    // one.
    EXPECT_EQ(new_thread(&note_once, text, &c, nullptr, kUsePremadeThread), threadTooManyReqsErr);
    EXPECT_EQ(GetFreeThreadCount(kCooperativeThread, &count), noErr);
    EXPECT_EQ(count, 0);
    EXPECT_NE(a, b);
    EXPECT_GE(a, 100u);

    /* a ends, and its yield goes on to b, which waits. */
    EXPECT_EQ(YieldToThread(a), noErr);
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"pooled", "waiting"}));
    // The last argument asks for the record to go back into the pool. Thread a ended by returning
    // from its entry and was not put back, which is why the count below is 1 and not 2.
    EXPECT_EQ(DisposeThread(b, nullptr, true), threadNotFoundErr);
    EXPECT_TRUE(wait_for_unwound(1));
    EXPECT_EQ(GetFreeThreadCount(kCooperativeThread, &count), noErr);
    EXPECT_EQ(count, 1) << "the recycled record; the finished one was freed";

    ASSERT_EQ(new_thread(&note_once, text, &c, nullptr, kUsePremadeThread), noErr);
    EXPECT_GT(c, b) << "a recycled record gets a new ID";
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"pooled", "waiting", "pooled"}));
    EXPECT_EQ(lg_thread_count_all(), 1);
}

// The ID that the next call of the scheduler returns. The test sets it for the first choice only.
ThreadID answer_of_scheduler = 0;
SchedulerInfoRec first_info{};

ThreadID scheduler(SchedulerInfoRecPtr info)
{
    // The first call is recognised by the empty event list, so this has to come before the event
    // is added.
    if (trace->events.empty())
        first_info = *info;
    // The yield made in here is part of the recorded text, so its refusal, -619, is checked on
    // each call.
    trace->events.push_back("scheduler " + std::to_string(info->CurrentThreadID) + " " +
                            std::to_string(info->SuggestedThreadID) + " " + std::to_string(YieldToAnyThread()));
    const ThreadID answer = answer_of_scheduler;
    answer_of_scheduler = 4711; /* from now on not a ready thread: the choice stands */
    return answer;
}

TEST_F(ThreadsTest, ACustomSchedulerSeesTheChoiceAndMayReplaceIt)
{
    ThreadID first = 0, second = 0;
    char one[] = "first", two[] = "second";
    ASSERT_EQ(new_thread(&note_once, one, &first), noErr);
    ASSERT_EQ(new_thread(&note_once, two, &second), noErr);
    // Picks 102 where the queue would give 101. After that the scheduler answers an ID that is not
    // ready, and the suggestions stand: 101 when the second thread ends, then 100 when the first
    // one does.
    answer_of_scheduler = second;
    EXPECT_EQ(SetThreadScheduler(&scheduler), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(first_info.InfoRecSize, 16u);
    EXPECT_EQ(first_info.InterruptedCoopThreadID, 0u);
    /* A yield from inside the scheduler is refused; a disposed thread's
     * yield tells it 0 as the current thread. */
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"scheduler 100 101 -619", "second", "scheduler 0 101 -619",
                                                       "first", "scheduler 0 100 -619"}));
    EXPECT_EQ(SetThreadScheduler(nullptr), noErr);
}

// Records its tag, the thread's ID and the answer of a yield tried during the switch, in one
// event.
void switcher(ThreadID id, void *parameter)
{
    trace->events.push_back(id_text(static_cast<const char *>(parameter), id) + " " +
                            std::to_string(YieldToAnyThread()));
}

TEST_F(ThreadsTest, SwitchersRunAroundEachSwitchAndCannotYield)
{
    ThreadID id = 0;
    char text[] = "body";
    ASSERT_EQ(new_thread(&note_once, text, &id), noErr);
    char main_tag[] = "main", thread_tag[] = "thread";
    // With false the procedure runs when its thread gives up the CPU, with true when its thread
    // receives it. Hence one call for main and one for the thread ahead of its body, and none on
    // the way back, where neither side has a procedure for that direction.
    EXPECT_EQ(SetThreadSwitcher(kLgMainThreadID, &switcher, main_tag, false), noErr);
    EXPECT_EQ(SetThreadSwitcher(id, &switcher, thread_tag, true), noErr);
    EXPECT_EQ(YieldToAnyThread(), noErr);
    EXPECT_EQ(trace_.events, (std::vector<std::string>{"main 100 -619", "thread 101 -619", "body"}));
}

TEST_F(ThreadsTest, AnOperatingSystemEventSendsTheYieldToTheMainThread)
{
    // One round means that each thread notes its ID, yields, and notes it again after it resumes.
    trace_.rounds = 1;
    for (int i = 0; i < 2; ++i) {
        ThreadID id = 0;
        ASSERT_EQ(new_thread(&note_and_yield, nullptr, &id), noErr);
    }
    lg_base_init_complete = 1;
    EXPECT_EQ(PostEvent(osEvt, 0x01000000), noErr);
    EXPECT_EQ(YieldToThread(101), noErr);
    /* 101 yields without a suggestion: the waiting event takes it to the
     * main thread although 102 is ahead in the queue. */
    EXPECT_EQ(trace_.ids, std::vector<ThreadID>{101});
    // The event has to go before run_others. While it waits, a yield without a suggestion leads
    // back to the main thread and the two threads would not alternate.
    EXPECT_EQ(FlushEventsTrap(0xFFFF), noErr);
    run_others();
    // 101 went to the back of the queue when it yielded, so 102 comes next. Both then note their
    // second entry in that order.
    EXPECT_EQ(trace_.ids, (std::vector<ThreadID>{101, 102, 101, 102}));
}

/* Creation fails for real: a child process that runs as an unprivileged
 * user allowed no further process or thread. */
void no_more_native_threads()
{
    // The group goes first, because after the change of user the process no longer has the right
    // to change it. The start needs that right as well; without it the child exits with 2 and the
    // test fails.
    if (setgid(65534) != 0 || setuid(65534) != 0) {
        std::fprintf(stderr, "cannot drop privileges\n");
        std::_Exit(2);
    }
    const rlimit none{0, 0};
    // Set after the change of user, since the limit on processes does not bind a privileged one.
    if (setrlimit(RLIMIT_NPROC, &none) != 0)
        std::_Exit(2);
}

TEST_F(ThreadsDeathTest, AFailedCreationAnswersAnErrorAndLeavesTheListsAsTheyWere)
{
    // Runs in the child process, where the test's own assertions would not be reported to the
    // parent. Each check therefore leaves with an exit code of its own, 10 to 15, which names the
    // step that failed.
    auto body = [] {
        // The pool is filled while threads can still be made, so that the premade path can be
        // tried later with a record to hand.
        if (CreateThreadPool(kCooperativeThread, 1, 0) != noErr)
            std::_Exit(10);
        no_more_native_threads();
        ThreadID id = 77;
        char text[] = "never";
        // Apart from the error, the caller's ID variable must keep its 77, so no ID is given out
        // for a thread that does not exist.
        if (new_thread(&note_once, text, &id) != threadTooManyReqsErr || id != 77)
            std::_Exit(11);
        // Taking a premade record fails too, and the free count of 1 below shows that the record
        // is still in the pool.
        if (new_thread(&note_once, text, &id, nullptr, kUsePremadeThread) != threadTooManyReqsErr || id != 77)
            std::_Exit(12);
        SInt16 count = 0;
        if (GetFreeThreadCount(kCooperativeThread, &count) != noErr || count != 1)
            std::_Exit(13);
        // Two in all are the main thread and the pooled one. Neither is on the ready queue.
        if (lg_thread_count_all() != 2 || lg_thread_count_ready() != 0)
            std::_Exit(14);
        /* Nothing half-made on the queue: the yield finds nobody instead
         * of waiting for ever. */
        if (YieldToAnyThread() != threadNotFoundErr)
            std::_Exit(15);
        // The parent looks for this text as well as exit code 0, so a child that ended early with
        // 0 would not pass.
        std::fprintf(stderr, "lists unchanged\n");
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "lists unchanged");
}

} // namespace

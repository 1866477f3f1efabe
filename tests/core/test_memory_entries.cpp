/* The Process Manager's entry rows: a recording dispatcher in the
 * _OSDispatch slot and recording handlers in the Toolbox slots show the
 * selector, the arguments at their widths and the trap word each call
 * leaves, which is what the rows decide. */
#include "tests/traps/trap_test_support.h"

#include <mac/Processes.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Replaces three Toolbox slots with recorders, makes each Process Manager call with made-up
// addresses, and compares what reached the slot with what was passed. The recorders share the one
// global seen, which must be reset before a call whose count is checked. The addresses are built
// from kHigh, which has bits set above the low 32: a pointer cut to 32 bits on the way would
// compare unequal. They point at nothing, so the recorders store them and do not follow them.
constexpr std::uintptr_t kHigh = 0x00007F1234567890u;

/* An old-style launch block names the application in its first field. */
static_assert(sizeof(LaunchParamBlockRec::reserved1) == sizeof(void *));
static_assert(offsetof(LaunchParamBlockRec, reserved1) == 0);

// Holds the latest call's trap word, selector and arguments, while calls adds up until the whole
// struct is replaced.
struct Seen {
    int calls = 0;
    UInt16 trap = 0;
    UInt32 selector = 0;
    std::vector<std::uintptr_t> args;
} seen;

/* Decodes the block by the selector's row shape. */
std::intptr_t recording_osdispatch(SelectorParamBlock *block, UInt32)
{
    seen.calls++;
    seen.trap = lg_current_trap;
    seen.selector = block->selector;
    using PSN = const ProcessSerialNumber *;
    // A row's parameter types are spelled out in full and the leading index picks one of them:
    // 0x3A reads argument 0 and argument 1 of the same two-type list. The lists must agree with
    // the calls tested below.
    switch (block->selector) {
    case 0x02:
        seen.args = {reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, UInt32 *>(block))};
        break;
    case 0x37:
    case 0x38:
    case 0x39:
        seen.args = {reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, ProcessSerialNumber *>(block))};
        break;
    case 0x3A:
        seen.args = {reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, PSN, ProcessInfoRec *>(block)),
                     reinterpret_cast<std::uintptr_t>(lg::selector_arg<1, PSN, ProcessInfoRec *>(block))};
        break;
    case 0x3B:
    case 0x3C:
        seen.args = {reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, PSN>(block))};
        break;
    case 0x3D:
        seen.args = {reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, PSN, PSN, Boolean *>(block)),
                     reinterpret_cast<std::uintptr_t>(lg::selector_arg<1, PSN, PSN, Boolean *>(block)),
                     reinterpret_cast<std::uintptr_t>(lg::selector_arg<2, PSN, PSN, Boolean *>(block))};
        break;
    default:
        // 0x40 to 0x42 carry no arguments, so an empty list is what their cases expect.
        seen.args.clear();
        break;
    }
    // The OSErr is widened with its sign, so -600 stays -600 in the pointer-sized result and still
    // compares equal once the caller has it as an OSErr again.
    return static_cast<OSErr>(-600);
}

OSErr recording_launch(LaunchPBPtr block)
{
    seen.calls++;
    seen.trap = lg_current_trap;
    seen.args = {reinterpret_cast<std::uintptr_t>(block)};
    return 26;
}

void recording_exit()
{
    seen.calls++;
    seen.trap = lg_current_trap;
    seen.args.clear();
}

class MemoryProcessEntryTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        seen = Seen{};
        // A Toolbox slot is its trap word less 0xA800: 0x08F is reached by 0xA88F, 0x1F2 by 0xA9F2
        // and 0x1F4 by 0xA9F4. The slots are set after the base SetUp so that nothing it does to
        // the tables can undo them.
        lg_toolbox_traptable[0x08F] = reinterpret_cast<lg_trap_proc>(&recording_osdispatch);
        lg_toolbox_traptable[0x1F2] = reinterpret_cast<lg_trap_proc>(&recording_launch);
        lg_toolbox_traptable[0x1F4] = reinterpret_cast<lg_trap_proc>(&recording_exit);
    }
};

TEST_F(MemoryProcessEntryTest, SelectorCallsPassTheirArgumentsWhole)
{
    // The addresses lie 8 bytes apart, so arguments passed in the wrong order show: SameProcess
    // must deliver kHigh, kHigh + 8 and kHigh + 24 in that order.
    auto *psn = reinterpret_cast<ProcessSerialNumber *>(kHigh);
    auto *other = reinterpret_cast<ProcessSerialNumber *>(kHigh + 8);
    auto *info = reinterpret_cast<ProcessInfoRec *>(kHigh + 16);
    auto *flag = reinterpret_cast<Boolean *>(kHigh + 24);
    auto *words = reinterpret_cast<UInt32 *>(kHigh + 32);
    struct {
        const char *name;
        // A plain function pointer takes only lambdas without captures, so the calls build their
        // addresses from the constant kHigh again instead of using psn, other, info, flag and
        // words.
        OSErr (*call)();
        UInt32 selector;
        std::vector<std::uintptr_t> args;
    } const cases[] = {
        {"OSDispatch0002", [] { return OSDispatch0002(reinterpret_cast<UInt32 *>(kHigh + 32)); }, 0x02,
         {reinterpret_cast<std::uintptr_t>(words)}},
        {"GetCurrentProcess", [] { return GetCurrentProcess(reinterpret_cast<ProcessSerialNumber *>(kHigh)); },
         0x37, {reinterpret_cast<std::uintptr_t>(psn)}},
        {"GetNextProcess", [] { return GetNextProcess(reinterpret_cast<ProcessSerialNumber *>(kHigh)); }, 0x38,
         {reinterpret_cast<std::uintptr_t>(psn)}},
        {"GetFrontProcessTrap", [] { return GetFrontProcessTrap(reinterpret_cast<ProcessSerialNumber *>(kHigh)); },
         0x39, {reinterpret_cast<std::uintptr_t>(psn)}},
        {"GetProcessInformation",
         [] {
             return GetProcessInformation(reinterpret_cast<ProcessSerialNumber *>(kHigh),
                                          reinterpret_cast<ProcessInfoRec *>(kHigh + 16));
         },
         0x3A, {reinterpret_cast<std::uintptr_t>(psn), reinterpret_cast<std::uintptr_t>(info)}},
        {"SetFrontProcess", [] { return SetFrontProcess(reinterpret_cast<ProcessSerialNumber *>(kHigh)); }, 0x3B,
         {reinterpret_cast<std::uintptr_t>(psn)}},
        {"WakeUpProcess", [] { return WakeUpProcess(reinterpret_cast<ProcessSerialNumber *>(kHigh)); }, 0x3C,
         {reinterpret_cast<std::uintptr_t>(psn)}},
        {"SameProcess",
         [] {
             return SameProcess(reinterpret_cast<ProcessSerialNumber *>(kHigh),
                                reinterpret_cast<ProcessSerialNumber *>(kHigh + 8),
                                reinterpret_cast<Boolean *>(kHigh + 24));
         },
         0x3D,
         {reinterpret_cast<std::uintptr_t>(psn), reinterpret_cast<std::uintptr_t>(other),
          reinterpret_cast<std::uintptr_t>(flag)}},
        {"OSDispatch0040", [] { return OSDispatch0040(); }, 0x40, {}},
        {"OSDispatch0041", [] { return OSDispatch0041(); }, 0x41, {}},
        {"OSDispatch0042", [] { return OSDispatch0042(); }, 0x42, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen{};
        EXPECT_EQ(c.call(), -600);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.trap, 0xA88F);
        EXPECT_EQ(seen.selector, c.selector);
        EXPECT_EQ(seen.args, c.args);
    }
}

TEST_F(MemoryProcessEntryTest, LaunchAndExitReachTheirSlots)
{
    EXPECT_EQ(LaunchApplication(reinterpret_cast<LaunchPBPtr>(kHigh)), 26);
    EXPECT_EQ(seen.trap, 0xA9F2);
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{kHigh}));
    ExitToShell();
    EXPECT_EQ(seen.trap, 0xA9F4);
    // seen is not reset between the two calls, so the launch and the exit add up to 2. ExitToShell
    // returns here because its slot holds recording_exit, which returns.
    EXPECT_EQ(seen.calls, 2);
}

} // namespace

/* Gestalt: registration, queries and replacement through the entry points,
 * the table's limits, bad arguments, and the debugging dump. */
#include "toolbox/core/gestalt.h"

#include "toolbox/core/base.h"
#include "toolbox/core/startup.h"

#include <mac/Gestalt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Three selector procedures log each call in calls, with the selector and the trap word current at
// that moment, so a test can tell which question reached a procedure and by which entry point. The
// fixture swaps the shared lg_gestalt_table for an empty one, and the tests then register, query
// and replace procedures in it and compare error codes, responses and the log. Where a response is
// preset to -1, a value none of the procedures gives, finding it unchanged shows that nothing was
// written.
struct Call {
    OSType selector;
    UInt16 trap;
};
// At file scope because a selector procedure receives only a selector and a response pointer, with
// no room for a context. SetUp clears it, so counts start from zero in each test.
std::vector<Call> calls;

OSErr answer_42(OSType selector, std::intptr_t *response)
{
    calls.push_back({selector, lg_current_trap});
    *response = 42;
    return noErr;
}

OSErr answer_7(OSType selector, std::intptr_t *response)
{
    calls.push_back({selector, lg_current_trap});
    *response = 7;
    return noErr;
}

/* A procedure that does not know the selector it is asked. */
OSErr answer_unknown(OSType selector, std::intptr_t *)
{
    calls.push_back({selector, lg_current_trap});
    return gestaltUnknownErr;
}

/* A four-character code from its text. */
constexpr OSType code(const char (&text)[5])
{
    // The first character lands in the top byte: "mach" gives 0x6D616368. Going through unsigned
    // char keeps a character above 0x7F from being sign-extended over the bytes to its left.
    return static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<OSType>(static_cast<unsigned char>(text[3]));
}

constexpr OSType kMach = code("mach");
constexpr OSType kPgsz = code("pgsz");

/* Each test starts from an empty table and puts back what start-up
 * registered. */
class GestaltTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up runs before the copy, so that saved_ includes whatever it registered and
        // TearDown can put that back.
        lg_darudivo_pre_init();
        std::copy(std::begin(lg_gestalt_table), std::end(lg_gestalt_table), saved_);
        std::fill(std::begin(lg_gestalt_table), std::end(lg_gestalt_table), lg_gestalt_slot{});
        calls.clear();
    }
    void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), lg_gestalt_table); }

    lg_gestalt_slot saved_[kLgGestaltSlots];
};

TEST_F(GestaltTest, RegisteredSelectorsAnswerThroughTheirProcedure)
{
    ASSERT_EQ(NewGestalt(kMach, answer_42), noErr);
    EXPECT_EQ(lg_current_trap, kGestaltTrapNew);
    ASSERT_EQ(NewGestalt(kPgsz, answer_unknown), noErr);

    std::intptr_t response = -1;
    EXPECT_EQ(Gestalt(kMach, &response), noErr);
    EXPECT_EQ(response, 42);
    response = -1;
    // An error from the procedure is passed on as it is. It differs from gestaltUndefSelectorErr
    // below, which means that no slot holds the selector and no procedure was asked.
    EXPECT_EQ(GestaltTrap(kPgsz, &response), gestaltUnknownErr) << "the procedure's own answer";
    EXPECT_EQ(response, -1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].selector, kMach);
    EXPECT_EQ(calls[0].trap, kGestaltTrapQuery);
    EXPECT_EQ(calls[1].selector, kPgsz);

    EXPECT_EQ(Gestalt(code("none"), &response), gestaltUndefSelectorErr);
    EXPECT_EQ(response, -1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GestaltTest, ASecondRegistrationIsRefusedAndKeepsTheFirst)
{
    ASSERT_EQ(NewGestalt(kMach, answer_42), noErr);
    EXPECT_EQ(NewGestalt(kMach, answer_7), gestaltDupSelectorErr);
    std::intptr_t response = 0;
    EXPECT_EQ(Gestalt(kMach, &response), noErr);
    EXPECT_EQ(response, 42);
}

TEST_F(GestaltTest, ReplaceSwapsTheProceduresOfAKnownSelector)
{
    SelectorFunctionUPP old = nullptr;
    EXPECT_EQ(ReplaceGestalt(kMach, answer_7, &old), gestaltUndefSelectorErr);

    // This succeeds only because the refused replacement above did not register kMach on the side;
    // otherwise it would be a duplicate.
    ASSERT_EQ(NewGestalt(kMach, answer_42), noErr);
    old = nullptr;
    EXPECT_EQ(ReplaceGestalt(kMach, answer_7, &old), noErr);
    EXPECT_EQ(lg_current_trap, kGestaltTrapReplace);
    EXPECT_EQ(old, &answer_42);
    std::intptr_t response = 0;
    EXPECT_EQ(Gestalt(kMach, &response), noErr);
    EXPECT_EQ(response, 7);
}

TEST_F(GestaltTest, TheTableHoldsAHundredSelectors)
{
    // Adding i to the packed code counts up from the last character, so i = 1 gives 't001' and
    // each selector is distinct.
    for (int i = 0; i < kLgGestaltSlots; ++i)
        ASSERT_EQ(NewGestalt(code("t000") + static_cast<OSType>(i), answer_42), noErr) << i;
    EXPECT_EQ(NewGestalt(code("full"), answer_42), memFullErr);
    EXPECT_EQ(NewGestalt(code("t000"), answer_7), gestaltDupSelectorErr) << "a known selector is found first";
    std::intptr_t response = 0;
    EXPECT_EQ(Gestalt(code("t000") + static_cast<OSType>(kLgGestaltSlots - 1), &response), noErr);
    EXPECT_EQ(response, 42);
    EXPECT_EQ(Gestalt(code("full"), &response), gestaltUndefSelectorErr);
}

TEST_F(GestaltTest, BadArgumentsAreRefusedWithoutCallingAnything)
{
    ASSERT_EQ(NewGestalt(kMach, answer_42), noErr);
    std::intptr_t response = -1;
    /* Selector 0 marks a free slot: it is neither registered nor found. */
    EXPECT_EQ(NewGestalt(0, answer_7), paramErr);
    // Nearly the whole table is free here, so a search that compared selectors alone would match
    // an empty slot and its null procedure.
    EXPECT_EQ(Gestalt(0, &response), gestaltUndefSelectorErr);
    SelectorFunctionUPP old = nullptr;
    EXPECT_EQ(ReplaceGestalt(0, answer_7, &old), gestaltUndefSelectorErr);
    /* No procedure to register, nowhere to answer. */
    EXPECT_EQ(NewGestalt(code("nilp"), nullptr), paramErr);
    EXPECT_EQ(Gestalt(code("nilp"), &response), gestaltUndefSelectorErr);
    // kMach is registered, so the missing response pointer is the only thing wrong with this call.
    EXPECT_EQ(Gestalt(kMach, nullptr), paramErr);
    EXPECT_EQ(ReplaceGestalt(kMach, answer_7, nullptr), paramErr);
    EXPECT_EQ(ReplaceGestalt(kMach, nullptr, &old), paramErr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Gestalt(kMach, &response), noErr);
    EXPECT_EQ(response, 42) << "the first procedure is still in place";
}

TEST_F(GestaltTest, AProcedureBehindAJumpStubIsCalledNatively)
{
    alignas(8) unsigned char stub[6];
    lg_base_make_proc_stub(stub, reinterpret_cast<ProcPtr>(&answer_7));
    // answer_7 is registered only by way of the stub, so a response of 7 shows that the query
    // reached the procedure behind it. The stub lives in this stack frame, and TearDown takes the
    // entry pointing to it out of the table.
    ASSERT_EQ(NewGestalt(kMach, reinterpret_cast<SelectorFunctionUPP>(stub)), noErr);
    std::intptr_t response = 0;
    EXPECT_EQ(Gestalt(kMach, &response), noErr);
    EXPECT_EQ(response, 7);
}

TEST_F(GestaltTest, DebugDumpWritesEveryAnswer)
{
    ASSERT_EQ(NewGestalt(kMach, answer_42), noErr);
    ASSERT_EQ(NewGestalt(kPgsz, answer_unknown), noErr);
    ASSERT_EQ(NewGestalt(code("addr"), answer_7), noErr);
    testing::internal::CaptureStderr();
    lg_debug_gestalt();
    // One line per selector, in the order of registration: an answer as eight hex digits (42 is
    // 0x2a), an error as a decimal code, here gestaltUnknownErr, -5550.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mach 0x0000002a\npgsz err=-5550\naddr 0x00000007\n");
}

using GestaltDeathTest = GestaltTest;

TEST_F(GestaltDeathTest, AnotherTrapWordStops)
{
    std::intptr_t response = 0;
    // The statement runs in a child process, so neither the exit nor the changed trap word reaches
    // the tests that follow.
    EXPECT_EXIT(
        {
            lg_current_trap = 0xA7AD;
            lg_gestalt_gestalttrap(kMach, &response);
        },
        ::testing::ExitedWithCode(1),
        "^Fatal Error: DARUDIVO Error: unimplemented trap 0xa7ad \\(GestaltTrap\\) called\\.\n");
}

} // namespace

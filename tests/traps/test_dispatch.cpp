/* The generated dispatchers: a call through an entry point reaches the
 * handler of its selector with exactly its arguments, the result comes back
 * shaped as the row says, and a selector without a built case stops with
 * the dispatcher's trap named. */
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/osutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every recording handler below adds to calls and overwrites args, so args describes the last call
// alone. Values are widened to intptr_t so that integers and pointers fit one vector. Only
// seen_words fills trap.
struct Seen {
    int calls = 0;
    UInt16 trap = 0;
    std::vector<std::intptr_t> args;
} seen;

using lorvo_test::kHighAddress;

// A Point is recorded as v and then h, so these five parameters give six entries in args.
OSErr seen_words(SInt16 w, Boolean b, Point p, Ptr q, SInt8 s)
{
    seen.calls++;
    seen.trap = lg_current_trap;
    seen.args = {w, b, p.v, p.h, reinterpret_cast<std::intptr_t>(q), s};
    return static_cast<OSErr>(-5);
}

// The vertical half is negative on purpose: -2 is 0xFFFE and 300 is 0x012C, so the packed answer
// 0xFFFE012C shows whether either half spills into the other.
Point seen_point_result(Handle h)
{
    seen.calls++;
    seen.args = {reinterpret_cast<std::intptr_t>(h)};
    return Point{-2, 300};
}

void seen_procedure(SInt32 v)
{
    seen.calls++;
    seen.args = {v};
}

Handle seen_packed(Handle h)
{
    seen.calls++;
    seen.args = {reinterpret_cast<std::intptr_t>(h)};
    return h;
}

SInt16 seen_script(SInt16 v)
{
    seen.calls++;
    seen.args = {v};
    return static_cast<SInt16>(v - 1);
}

} // namespace

// The same rows are expanded three times, and the mode decides what they become. This pass
// generates the dispatcher functions that SetUp installs, so the handlers the rows name must be
// declared above it.
#define LG_DISPATCH_MODE LG_DISPATCH_CODE
#include "toolbox/traps/dispatch.h"
#include "tests/traps/dispatch_test_rows.def"
#undef LG_DISPATCH_MODE

#define LG_DISPATCH_MODE LG_DISPATCH_CENSUS
#include "toolbox/traps/dispatch.h"
#include "tests/traps/dispatch_test_rows.def"
#undef LG_DISPATCH_MODE

namespace {

// The list pass supplies the elements of this array, in the order of the rows file.
// CensusListsTheRows relies on 0xA823 coming first.
const lg::dispatcher_info test_dispatchers[] = {
#define LG_DISPATCH_MODE LG_DISPATCH_LIST
#include "toolbox/traps/dispatch.h"
#include "tests/traps/dispatch_test_rows.def"
#undef LG_DISPATCH_MODE
};

class SelectorDispatchTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        seen = Seen{};
        // The slot is the trap word less 0xA800: 0xA823 goes to 0x023 and 0xA8B5 to 0x0B5. The
        // entry points then reach the test dispatchers through the table.
        lg_toolbox_traptable[0x023] = reinterpret_cast<lg_trap_proc>(&lg_dispatch_test_whole);
        lg_toolbox_traptable[0x0B5] = reinterpret_cast<lg_trap_proc>(&lg_dispatch_test_low16);
    }
};

TEST_F(SelectorDispatchTest, ArgumentsArriveAtTheirWidths)
{
    auto call = &lg_trap_selector_entry<0xA823, 1, OSErr, SInt16, Boolean, Point, Ptr, SInt8>;
    Point p{-7, 12345};
    // Each cast drops high bits: 0x18000 becomes -32768, 0x101 becomes 1 and 0xF0 becomes -16. The
    // handler must see these values, sign included.
    OSErr r = call(static_cast<SInt16>(0x18000), static_cast<Boolean>(0x101), p, reinterpret_cast<Ptr>(kHighAddress),
                   static_cast<SInt8>(0xF0));
    EXPECT_EQ(r, -5);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.trap, 0xA823);
    EXPECT_EQ(seen.args,
              (std::vector<std::intptr_t>{-32768, 1, -7, 12345, static_cast<std::intptr_t>(kHighAddress), -16}));
}

TEST_F(SelectorDispatchTest, ResultsAreShapedByTheRow)
{
    auto point = &lg_trap_selector_entry<0xA823, 2, Point, Handle>;
    Point r = point(reinterpret_cast<Handle>(kHighAddress));
    EXPECT_EQ(r.v, -2);
    EXPECT_EQ(r.h, 300);
    EXPECT_EQ(seen.args[0], static_cast<std::intptr_t>(kHighAddress));

    /* Called directly, a dispatcher answers the packed v << 16 | h. */
    lg::selector_block<Handle> block(2, nullptr);
    EXPECT_EQ(lg_dispatch_test_whole(block.header(), 0), static_cast<std::intptr_t>(0xFFFE012C));

    auto procedure = &lg_trap_selector_entry<0xA823, 3, void, SInt32>;
    procedure(-70000);
    EXPECT_EQ(seen.args, (std::vector<std::intptr_t>{-70000}));
    lg::selector_block<SInt32> pblock(3, 1);
    // The row's result is void, so the dispatcher itself has to supply the 0.
    EXPECT_EQ(lg_dispatch_test_whole(pblock.header(), 0), 0);

    auto packed = &lg_trap_selector_entry<0xA823, 0x00160047, Handle, Handle>;
    EXPECT_EQ(packed(reinterpret_cast<Handle>(kHighAddress)), reinterpret_cast<Handle>(kHighAddress))
        << "pointer-sized result intact";
}

TEST_F(SelectorDispatchTest, Low16MatchIgnoresTheFlagsAbove)
{
    // All three selectors have 0x0010 in their low half, so they must reach one row. The handler
    // answers its argument less one, hence 99 for 100.
    for (UInt32 selector : {0x82060010u, 0xC2060010u, 0x00000010u}) {
        seen = Seen{};
        lg::selector_block<SInt16> block(selector, 100);
        EXPECT_EQ(lg_dispatch_test_low16(block.header(), 0), 99) << std::hex << selector;
        EXPECT_EQ(seen.calls, 1);
    }
}

TEST_F(SelectorDispatchTest, CensusListsTheRows)
{
    ASSERT_EQ(std::size(test_dispatchers), 2u);
    const lg::dispatcher_info &d = test_dispatchers[0];
    EXPECT_EQ(d.word, 0xA823);
    EXPECT_STREQ(d.name, "_AliasDispatch");
    // rows[0] is the placeholder, so real rows start at index 1 and count is one more than their
    // number. A pending row is listed too, with built false.
    ASSERT_EQ(d.count, 6u) << "placeholder and five rows";
    EXPECT_EQ(d.rows[1].selector, 1u);
    EXPECT_STREQ(d.rows[1].handler, "seen_words");
    EXPECT_TRUE(d.rows[1].built);
    EXPECT_FALSE(d.rows[4].built);
    EXPECT_STREQ(d.rows[2].signature, (lg::signature_name<Point, Handle>()));
}

using SelectorDispatchDeathTest = SelectorDispatchTest;

using lorvo_test::call_selector;

TEST_F(SelectorDispatchDeathTest, UnhandledOrPendingSelectorsStopNamingTheDispatcher)
{
    // EXPECT_EXIT treats the text as a regular expression, so the parentheses are escaped.
    const std::string expected = lorvo_test::unimplemented_trap_report("0xa823 \\(_AliasDispatch\\)");
    EXPECT_EXIT((call_selector<0xA823, 9>()), ::testing::ExitedWithCode(1), expected);
    EXPECT_EXIT((call_selector<0xA823, 4>()), ::testing::ExitedWithCode(1), expected) << "pending row";
    // 0x80000001 differs from the handled selector 1 only in its top bit. This dispatcher compares
    // all 32 bits, so it must stop.
    EXPECT_EXIT((call_selector<0xA823, 0x80000001u>()), ::testing::ExitedWithCode(1), expected) << "high bits count";
}

} // namespace

/* Reading and patching the trap tables: which table and slot each form of
 * the trap-address calls reaches, the N-forms by trap type, and patches
 * surviving a second start-up. */
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/osutil.h"
#include "toolbox/core/startup.h"

#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using lorvo_test::as_proc;

/* Distinct procedures that only serve as addresses; never called. */
void marker_a() {}
void marker_b() {}
void marker_c() {}

enum class Table { OS, Toolbox };

// The index is the final position in the table, with the upper bits of the trap word already
// removed.
struct SlotRef {
    Table table;
    std::size_t index;
};

// Returns a reference into the live table, so tests can write a slot directly as well as read it.
// The index is not checked against the table's length.
lg_trap_proc &slot(SlotRef s)
{
    return s.table == Table::OS ? lg_os_traptable[s.index] : lg_toolbox_traptable[s.index];
}

// Gives slots as text, so that lists of changes can be compared as strings and a failure prints
// which slot moved.
std::string describe(SlotRef s)
{
    return std::string(s.table == Table::OS ? "OS" : "Toolbox") + " slot " + std::to_string(s.index);
}

/* Every slot of both run-time tables that differs from a snapshot. */
struct Snapshot {
    std::array<lg_trap_proc, kLgOSTrapCount> os;
    std::array<lg_trap_proc, kLgToolboxTrapCount> toolbox;

    // Copies both tables as they are at construction, so a snapshot has to be made before the
    // patch it is meant to detect.
    Snapshot()
    {
        std::copy(lg_os_traptable, lg_os_traptable + kLgOSTrapCount, os.begin());
        std::copy(lg_toolbox_traptable, lg_toolbox_traptable + kLgToolboxTrapCount, toolbox.begin());
    }
    // Lists OS slots first, then Toolbox slots, each by rising index; the result is empty when
    // both tables still equal the copies.
    std::vector<std::string> changed() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < kLgOSTrapCount; ++i)
            if (lg_os_traptable[i] != os[i])
                out.push_back(describe({Table::OS, i}));
        for (std::size_t i = 0; i < kLgToolboxTrapCount; ++i)
            if (lg_toolbox_traptable[i] != toolbox[i])
                out.push_back(describe({Table::Toolbox, i}));
        return out;
    }
};

using TrapAddressTest = lorvo_test::TrapTablesTest;

struct SetCase {
    const char *call;
    std::function<void(UniversalProcPtr, UInt16)> set;
    // The number as a caller would pass it; it may be a bare slot number or a full trap word.
    UInt16 trap_number;
    SlotRef expected;
};

// OS calls keep the low 8 bits of the number and Toolbox calls the low 10: 0x1A9 becomes OS slot
// 0xA9, while 0xA9A9 becomes Toolbox slot 0x1A9. SetTrapAddress chooses the table from the number
// itself, and the 0x0FF and 0x100 rows test the two sides of that boundary.
TEST_F(TrapAddressTest, EachSetFormPatchesExactlyTheSlotItsTrapWordChooses)
{
    const SetCase cases[] = {
        {"SetTrapAddress", SetTrapAddress, 0x0A9, {Table::OS, 0xA9}},
        {"SetTrapAddress", SetTrapAddress, 0x1A9, {Table::Toolbox, 0x1A9}},
        {"SetTrapAddress", SetTrapAddress, 0xA0A9, {Table::OS, 0xA9}},
        {"SetTrapAddress", SetTrapAddress, 0x0FF, {Table::OS, 0xFF}},
        {"SetTrapAddress", SetTrapAddress, 0x100, {Table::Toolbox, 0x100}},
        {"SetOSTrapAddress", SetOSTrapAddress, 0x1A9, {Table::OS, 0xA9}},
        {"SetToolTrapAddress", SetToolTrapAddress, 0x0A9, {Table::Toolbox, 0xA9}},
        {"SetToolboxTrapAddress", SetToolboxTrapAddress, 0xA9A9, {Table::Toolbox, 0x1A9}},
        {"NSetTrapAddress OS", [](UniversalProcPtr p, UInt16 n) { NSetTrapAddress(p, n, kOSTrapType); }, 0x1A9,
         {Table::OS, 0xA9}},
        {"NSetTrapAddress Toolbox", [](UniversalProcPtr p, UInt16 n) { NSetTrapAddress(p, n, kToolboxTrapType); },
         0xA7, {Table::Toolbox, 0xA7}},
        {"NSetTrapAddress Toolbox, full word", [](UniversalProcPtr p, UInt16 n) { NSetTrapAddress(p, n, kToolboxTrapType); },
         0xABFF, {Table::Toolbox, 0x3FF}},
        {"lg_osutil_setostrapaddress", lg_osutil_setostrapaddress, 0x3A9, {Table::OS, 0xA9}},
        {"lg_osutil_settooltrapaddress", lg_osutil_settooltrapaddress, 0x2A9, {Table::Toolbox, 0x2A9}},
        {"lg_osutil_settoolboxtrapaddress", lg_osutil_settoolboxtrapaddress, 0x0A9, {Table::Toolbox, 0xA9}},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.trap_number));
        Snapshot before;
        c.set(as_proc(&marker_a), c.trap_number);
        // Comparing the whole list proves both that the expected slot changed and that no other
        // slot in either table did.
        EXPECT_EQ(before.changed(), std::vector<std::string>{describe(c.expected)});
        EXPECT_EQ(slot(c.expected), &marker_a);
        // Undoes the patch before the next case. The first and third cases both put marker_a in OS
        // slot 0xA9, so without this the third would find no change. The framework calls TearDown
        // again after the test body, so it must tolerate being repeated.
        TearDown();
    }
}

// The wrappers must leave lg_current_trap as they found it, since a handler that uses them may
// still need its own word. A recognizable value is set first and checked after both reads and
// writes.
TEST_F(TrapAddressTest, InternalWrappersGiveTheCallersTrapWordBack)
{
    lg_current_trap = 0xA9C7;
    lg_osutil_settooltrapaddress(as_proc(&marker_a), 0x1A9);
    EXPECT_EQ(lg_current_trap, 0xA9C7);
    EXPECT_EQ(lg_osutil_gettooltrapaddress(0x1A9), &marker_a);
    EXPECT_EQ(lg_osutil_gettoolboxtrapaddress(0x1A9), &marker_a);
    EXPECT_EQ(lg_current_trap, 0xA9C7);
    lg_osutil_setostrapaddress(as_proc(&marker_b), 0x1A9);
    // The OS wrapper cuts 0x1A9 to slot 0xA9, so it finds marker_b and not the marker_a stored in
    // Toolbox slot 0x1A9.
    EXPECT_EQ(lg_osutil_getostrapaddress(0x1A9), &marker_b);
    EXPECT_EQ(lg_os_traptable[0xA9], &marker_b);
    EXPECT_EQ(lg_current_trap, 0xA9C7);
}

struct GetCase {
    const char *call;
    std::function<UniversalProcPtr(UInt16)> get;
    UInt16 trap_number;
    SlotRef expected;
    SlotRef other; /* the slot a wrong table choice would read */
};

TEST_F(TrapAddressTest, EachGetFormReadsTheSlotItsTrapWordChooses)
{
    const GetCase cases[] = {
        {"GetTrapAddress", GetTrapAddress, 0x1A8, {Table::Toolbox, 0x1A8}, {Table::OS, 0xA8}},
        {"GetTrapAddress", GetTrapAddress, 0x0A8, {Table::OS, 0xA8}, {Table::Toolbox, 0xA8}},
        {"GetOSTrapAddress", GetOSTrapAddress, 0x1A8, {Table::OS, 0xA8}, {Table::Toolbox, 0x1A8}},
        {"GetToolTrapAddress", GetToolTrapAddress, 0x0A8, {Table::Toolbox, 0xA8}, {Table::OS, 0xA8}},
        {"GetToolboxTrapAddress", GetToolboxTrapAddress, 0xA9A8, {Table::Toolbox, 0x1A8}, {Table::OS, 0xA8}},
        {"NGetTrapAddress OS", [](UInt16 n) { return NGetTrapAddress(n, kOSTrapType); }, 0x1A8, {Table::OS, 0xA8},
         {Table::Toolbox, 0x1A8}},
        {"NGetTrapAddress Toolbox", [](UInt16 n) { return NGetTrapAddress(n, kToolboxTrapType); }, 0xA8,
         {Table::Toolbox, 0xA8}, {Table::OS, 0xA8}},
    };
    for (const GetCase &c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.trap_number));
        // The slots are written directly, not through a set call, so a mistake shared by the set
        // and get forms cannot hide itself.
        slot(c.expected) = &marker_a;
        slot(c.other) = &marker_b;
        EXPECT_EQ(c.get(c.trap_number), &marker_a);
        TearDown();
    }
}

// The number 0x46 is below 0x100 and so belongs to the OS table. The marker placed in Toolbox slot
// 0x46 would come back if the wrong table were read.
TEST_F(TrapAddressTest, GetTrapAddressOfItsOwnSlotReadsTheOSTable)
{
    lg_toolbox_traptable[0x46] = &marker_b;
    EXPECT_EQ(GetTrapAddress(0x46), as_proc(&lg_osutil_gettrapaddress));
    EXPECT_EQ(GetTrapAddress(0x47), as_proc(&lg_osutil_settrapaddress));
}

TEST_F(TrapAddressTest, OtherTrapTypesReadAndChangeNothing)
{
    for (int type : {2, 3, 0x7F, -1}) {
        SCOPED_TRACE(type);
        // A value set beforehand, so the last check can show that a call with another trap type
        // does not even leave a trap word behind.
        lg_current_trap = 0x1234;
        // Taken inside the loop, so a change is charged to the trap type that caused it.
        Snapshot before;
        EXPECT_EQ(NGetTrapAddress(0x46, static_cast<TrapType>(type)), nullptr);
        NSetTrapAddress(as_proc(&marker_a), 0xA7, static_cast<TrapType>(type));
        NSetTrapAddress(as_proc(&marker_a), 0x46, static_cast<TrapType>(type));
        EXPECT_TRUE(before.changed().empty());
        EXPECT_EQ(lg_current_trap, 0x1234);
    }
}

Rect *setrect_seen = nullptr;
// A global, because the patched handler is a plain function; the test sets it to zero before its
// first call.
int setrect_calls = 0;

// Has the same parameter types as the SetRect handler it replaces, since the entry point calls the
// slot with 16-bit coordinates. It fills the rectangle so the test can see that each argument
// landed in its place.
void patched_setrect(Rect *r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    ++setrect_calls;
    setrect_seen = r;
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

TEST_F(TrapAddressTest, APatchTakesEffectAtTheNextCall)
{
    setrect_calls = 0;
    NSetTrapAddress(as_proc(&patched_setrect), 0xA7, kToolboxTrapType);
    Rect r{};
    SetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(setrect_calls, 1);
    EXPECT_EQ(setrect_seen, &r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(lg_current_trap, 0xA8A7);
    EXPECT_EQ(NGetTrapAddress(0xA7, kToolboxTrapType), as_proc(&patched_setrect));

    /* A patch saved and put back, the way applications chain traps. */
    UniversalProcPtr previous = GetToolTrapAddress(0xA8A7);
    // This marker is only read back; the saved handler is restored before SetRect is called again.
    SetToolTrapAddress(as_proc(&marker_c), 0xA8A7);
    EXPECT_EQ(GetToolTrapAddress(0xA7), as_proc(&marker_c));
    SetToolTrapAddress(previous, 0xA8A7);
    SetRect(&r, 5, 6, 7, 8);
    // The count reaching 2 shows that the saved address was patched_setrect and that putting it
    // back made it active again.
    EXPECT_EQ(setrect_calls, 2);
    EXPECT_EQ(r.bottom, 8);
}

// Runs the start-up steps again on tables that already hold patches. The table pointers must still
// refer to the same arrays and both markers must still be in place, so initialization may not copy
// the base tables over them a second time.
TEST_F(TrapAddressTest, PatchesSurviveASecondStartUp)
{
    SetOSTrapAddress(as_proc(&marker_a), 0xA9);
    SetToolTrapAddress(as_proc(&marker_b), 0x1A9);
    lg_darudivo_pre_init();
    lg_traps_init_tables();
    EXPECT_EQ(lg_os_traptable, OSTrapTable);
    EXPECT_EQ(lg_toolbox_traptable, ToolboxTable);
    EXPECT_EQ(lg_os_traptable[0xA9], &marker_a);
    EXPECT_EQ(lg_toolbox_traptable[0x1A9], &marker_b);
    /* The constant templates are never patched. */
    EXPECT_NE(lg_os_base_traptable[0xA9], as_proc(&marker_a));
    EXPECT_NE(lg_toolbox_base_traptable[0x1A9], as_proc(&marker_b));
}

TEST_F(TrapAddressTest, StartUpCopiesTheBaseTables)
{
    /* Nothing has patched the tables in this process before this test. */
    EXPECT_TRUE(std::equal(std::begin(lg_os_base_traptable), std::end(lg_os_base_traptable), lg_os_traptable));
    // The length comes from the base array, so the run-time table must have at least as many
    // slots.
    EXPECT_TRUE(
        std::equal(std::begin(lg_toolbox_base_traptable), std::end(lg_toolbox_base_traptable), lg_toolbox_traptable));
}

// A nil address is replaced when it is stored, in both tables, so a later read gives the
// unimplemented handler and not null.
TEST_F(TrapAddressTest, SettingNilLeavesTheUnimplementedHandler)
{
    SetTrapAddress(nullptr, 0x0A9);
    EXPECT_EQ(lg_os_traptable[0xA9], &lg_osutil_unimplemented);
    NSetTrapAddress(nullptr, 0x1A9, kToolboxTrapType);
    EXPECT_EQ(GetToolTrapAddress(0x1A9), &lg_osutil_unimplemented);
}

} // namespace

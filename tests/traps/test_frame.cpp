/* The four shapes of entry points: the trap word left for the handler, the
 * slot reached, argument narrowing, parameter blocks, selector blocks, and
 * the unimplemented-trap report. Handlers are recording ones patched into
 * their slots: what is tested is the frame that reaches them, not the
 * managers. */
#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::field_at;
using lorvo_test::kHighAddress;
using lorvo_test::pb_seen;
using lorvo_test::raw_answer;
using lorvo_test::raw_block;
using lorvo_test::raw_block_dispatcher;
using lorvo_test::raw_block_only_dispatcher;
using lorvo_test::record_fs;
using lorvo_test::record_pb;
using lorvo_test::unimplemented_trap_report;

/* What the last recording handler saw. */
struct Seen {
    // Counts handler runs, so a test can tell one call from none or from a second one.
    int calls = 0;
    // Copied from lg_current_trap while the handler runs, so it shows the word as the handler
    // found it.
    UInt16 trap = 0;
    // Each argument is widened from the handler's own parameter type: signed types sign-extend and
    // Boolean zero-extends, so a test sees what was left after narrowing.
    std::vector<std::intptr_t> args;
};
// Shared by the recording handlers, which are plain functions and have no fixture to write to.
// Tests that expect a count of 1 on each pass of a loop must reset it themselves.
Seen seen;

// Adds to the call count but replaces the word and the arguments, so after two calls calls is 2
// while args describes only the second.
void record(std::initializer_list<std::intptr_t> args)
{
    seen.calls++;
    seen.trap = lg_current_trap;
    seen.args.assign(args);
}

class TrapFrameTest : public lorvo_test::TrapTablesTest {
protected:
    // The base fixture sets up first; then the record is emptied, because seen is a global and
    // would otherwise carry over from an earlier test.
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        seen = Seen{};
    }
};

// The answer is computed from the size, and recording_newptr doubles the size in its own. For size
// 48 the two give kHighAddress + 48 and kHighAddress + 96, so the result shows which handler
// answered. The address is only compared, never dereferenced.
Handle recording_newhandle(Size size)
{
    record({size});
    return reinterpret_cast<Handle>(kHighAddress + static_cast<std::uintptr_t>(size));
}

Ptr recording_newptr(Size size)
{
    record({size});
    return reinterpret_cast<Ptr>(kHighAddress + 2 * static_cast<std::uintptr_t>(size));
}

// Exactly one of the two function pointers is set in each row; the test loop branches on
// new_handle and takes new_ptr to be valid when it is null.
struct AllocationCase {
    const char *name;
    Handle (*new_handle)(Size);
    Ptr (*new_ptr)(Size);
    UInt16 word;
};

// The four handle words share the low byte 0x22 and the four pointer words share 0x1E, which is
// the OS slot: 0xA722 & 0xFF is 0x22. One patch for each slot therefore serves four entry points,
// and only the trap word tells the handler which variant was called.
TEST_F(TrapFrameTest, AllocationVariantsLeaveTheirTrapWordForTheSharedSlot)
{
    NSetTrapAddress(as_proc(&recording_newhandle), 0x22, kOSTrapType);
    NSetTrapAddress(as_proc(&recording_newptr), 0x1E, kOSTrapType);
    const AllocationCase cases[] = {
        {"NewHandle", NewHandle, nullptr, 0xA122},
        {"NewHandleClear", NewHandleClear, nullptr, 0xA322},
        {"NewHandleSys", NewHandleSys, nullptr, 0xA522},
        {"NewHandleSysClear", NewHandleSysClear, nullptr, 0xA722},
        {"NewPtr", nullptr, NewPtr, 0xA11E},
        {"NewPtrClear", nullptr, NewPtrClear, 0xA31E},
        {"NewPtrSys", nullptr, NewPtrSys, 0xA51E},
        {"NewPtrSysClear", nullptr, NewPtrSysClear, 0xA71E},
    };
    // The size grows before each call, so the cases run with 48, 56 and so on up to 104. An answer
    // or argument left from the previous case cannot match.
    Size size = 40;
    for (const AllocationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the count would grow across the cases and the check for exactly one
        // call would fail from the second case on.
        seen = Seen{};
        size += 8;
        if (c.new_handle) {
            Handle h = c.new_handle(size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h), kHighAddress + static_cast<std::uintptr_t>(size));
        } else {
            Ptr p = c.new_ptr(size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p), kHighAddress + 2 * static_cast<std::uintptr_t>(size));
        }
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.trap, c.word);
        // Stops the test here if no argument was recorded, since the next line indexes the vector
        // unchecked.
        ASSERT_EQ(seen.args.size(), 1u);
        EXPECT_EQ(seen.args[0], size);
        /* Nothing restores the word on return. */
        EXPECT_EQ(lg_current_trap, c.word);
    }
}

void recording_disposehandle(Handle h)
{
    record({reinterpret_cast<std::intptr_t>(h)});
}

void recording_disposeptr(Ptr p)
{
    record({reinterpret_cast<std::intptr_t>(p)});
}

// Both calls run against one record that is not reset in between, so the count goes from 1 to 2.
// The words 0xA023 and 0xA01F select slots 0x23 and 0x1F by their low byte.
TEST_F(TrapFrameTest, DisposeCallsReachTheirSlotsWithTheBlockUnchanged)
{
    NSetTrapAddress(as_proc(&recording_disposehandle), 0x23, kOSTrapType);
    NSetTrapAddress(as_proc(&recording_disposeptr), 0x1F, kOSTrapType);

    DisposeHandle(reinterpret_cast<Handle>(kHighAddress));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.trap, 0xA023);
    EXPECT_EQ(static_cast<std::uintptr_t>(seen.args.at(0)), kHighAddress);

    DisposePtr(reinterpret_cast<Ptr>(kHighAddress + 8));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.trap, 0xA01F);
    EXPECT_EQ(static_cast<std::uintptr_t>(seen.args.at(0)), kHighAddress + 8);
}

// The 16-bit parameters are sign-extended when they are widened for the record, so a coordinate
// that arrives as 0x8000 is stored as -32768.
void recording_setrect(Rect *r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    record({reinterpret_cast<std::intptr_t>(r), left, top, right, bottom});
}

// Each case gives an int whose low 16 bits, read as signed, are the expected value: 0x18000 leaves
// 0x8000, which is -32768; 65536 + 4464 loses its upper part and leaves 4464; 0xFFFF becomes -1.
TEST_F(TrapFrameTest, SixteenBitArgumentsKeepTheirLowHalfSignExtended)
{
    NSetTrapAddress(as_proc(&recording_setrect), 0xA7, kToolboxTrapType);
    struct {
        int given;
        SInt16 passed;
    } const cases[] = {{0x18000, -32768}, {65536 + 4464, 4464}, {-1, -1}, {0x7FFF, 32767}, {0xFFFF, -1}};
    Rect *far_rect = reinterpret_cast<Rect *>(kHighAddress);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        seen = Seen{};
        // The value stays a full int up to the call, so the narrowing under test happens in
        // passing it to SetRect.
        int value = c.given;
        // The third coordinate is a fixed 3 between equal values, so an argument that slipped by
        // one position would show up at index 3 or 4.
        SetRect(far_rect, value, value, 3, value);
        EXPECT_EQ(seen.trap, 0xA8A7);
        ASSERT_EQ(seen.args.size(), 5u);
        EXPECT_EQ(static_cast<std::uintptr_t>(seen.args[0]), kHighAddress);
        EXPECT_EQ(seen.args[1], c.passed);
        EXPECT_EQ(seen.args[2], c.passed);
        EXPECT_EQ(seen.args[3], 3);
        EXPECT_EQ(seen.args[4], c.passed);
    }
}

/* CheckItem-shaped (handle, 16-bit item, Boolean) and HOpenResFile-shaped
 * (16-bit volume, 32-bit directory, name, signed-byte permission): the
 * shapes that narrow to 8 bits. */
constexpr auto CheckItemShaped = &lg_trap_entry<0xA945, void, Handle, SInt16, Boolean>;
// The Toolbox slot is the low ten bits of the word: 0xA81A & 0x3FF is 0x1A, the slot the test
// patches. CheckItemShaped reaches 0x145 from 0xA945 the same way.
constexpr auto HOpenResFileShaped = &lg_trap_entry<0xA81A, SInt16, SInt16, SInt32, ConstStr255Param, SInt8>;

void recording_checkitem(Handle menu, SInt16 item, Boolean checked)
{
    record({reinterpret_cast<std::intptr_t>(menu), item, checked});
}

// The fixed -39 lets the test check that a 16-bit result comes back through the entry point with
// its sign.
SInt16 recording_hopenresfile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt8 permission)
{
    record({vRefNum, dirID, reinterpret_cast<std::intptr_t>(name), permission});
    return -39;
}

// A Boolean argument is cut to its low byte and not tested for truth: 0x100 arrives as 0 although
// it is nonzero, and 0x1FF arrives as 0xFF, not 1.
TEST_F(TrapFrameTest, ByteArgumentsKeepTheirLowEightBits)
{
    NSetTrapAddress(as_proc(&recording_checkitem), 0x145, kToolboxTrapType);
    struct {
        int given;
        int passed;
    } const booleans[] = {{0x100, 0}, {0x101, 1}, {1, 1}, {0x1FF, 0xFF}};
    for (const auto &c : booleans) {
        SCOPED_TRACE(c.given);
        int flag = c.given;
        // The null handle is acceptable because the recording handler stores its value without
        // following it.
        CheckItemShaped(nullptr, 7, flag);
        EXPECT_EQ(seen.trap, 0xA945);
        ASSERT_EQ(seen.args.size(), 3u);
        EXPECT_EQ(seen.args[1], 7);
        EXPECT_EQ(seen.args[2], c.passed);
    }

    NSetTrapAddress(as_proc(&recording_hopenresfile), 0x1A, kToolboxTrapType);
    int permission = 0x1FF;
    std::int64_t dir = 0x123456789;
    // The directory is cut to 0x23456789 by the cast here, before the call. The permission 0x1FF
    // is narrowed by the call itself to 0xFF, which is -1 as a signed byte.
    EXPECT_EQ(HOpenResFileShaped(-1, static_cast<SInt32>(dir), nullptr, permission), -39);
    EXPECT_EQ(seen.trap, 0xA81A);
    ASSERT_EQ(seen.args.size(), 4u);
    EXPECT_EQ(seen.args[0], -1);
    EXPECT_EQ(seen.args[1], 0x23456789);
    EXPECT_EQ(seen.args[3], -1);
}

/* A parameter block with the common header of the File and Device Manager
 * blocks, enough for the frame. */
struct TestParamBlock {
    TestParamBlock *qLink;
    SInt16 qType;
    // Written during the call with the full trap word, modifier bits included; the caller leaves
    // it zero.
    UInt16 ioTrap;
    // Receives the address of the handler installed in the slot at the time of the call.
    Ptr ioCmdAddr;
    ProcPtr ioCompletion;
    OSErr ioResult;
};

struct PBCase {
    const char *name;
    OSErr (*entry)(TestParamBlock *);
    UInt16 word;
    // Holds the OS slot in the plain parameter block test, but the selector in the FSDispatch
    // test, where every call goes to slot 0x60.
    UInt16 slot;
};

// Async and H-form words differ from the plain ones only above the low byte, so 0xA20C and 0xA60C
// both reach slot 0x0C. The block must carry the complete word, since the slot alone cannot tell
// these calls apart.
TEST_F(TrapFrameTest, ParameterBlockCallsFillIoTrapAndIoCmdAddrBeforeTheHandler)
{
    const PBCase cases[] = {
        {"PBOpenSync", &lg_trap_pb_entry<0xA000, TestParamBlock>, 0xA000, 0x00},
        {"PBReadAsync", &lg_trap_pb_entry<0xA402, TestParamBlock>, 0xA402, 0x02},
        {"PBHGetFInfoSync", &lg_trap_pb_entry<0xA20C, TestParamBlock>, 0xA20C, 0x0C},
        {"PBHGetFInfoAsync", &lg_trap_pb_entry<0xA60C, TestParamBlock>, 0xA60C, 0x0C},
    };
    for (const PBCase &c : cases) {
        SCOPED_TRACE(c.name);
        NSetTrapAddress(as_proc(&record_pb<TestParamBlock>), c.slot, kOSTrapType);
        pb_seen = {};
        lorvo_test::pb_answer = -43;
        // The block starts zeroed, so a word or address found in it was put there by the call.
        TestParamBlock pb{};
        EXPECT_EQ(c.entry(&pb), -43);
        EXPECT_EQ(pb_seen.block, &pb);
        EXPECT_EQ(pb_seen.io_trap, c.word);
        EXPECT_EQ(pb_seen.trap, c.word);
        EXPECT_EQ(pb_seen.io_cmd_addr, reinterpret_cast<Ptr>(&record_pb<TestParamBlock>));
        // The word is still in the caller's block after the return, not just in what the handler
        // saw.
        EXPECT_EQ(pb.ioTrap, c.word);
    }
}

// All three words have 0x60 as their low byte, so one patch covers them and the selector tells the
// operations apart. It must arrive twice, in the block and as an argument of its own.
TEST_F(TrapFrameTest, FSDispatchCallsPassTheSelectorAndTheBlockToTheDispatcher)
{
    NSetTrapAddress(as_proc(&record_fs<TestParamBlock>), 0x60, kOSTrapType);
    // The sum is 0x7FFEFFDD; its low half 0xFFDD is -35, and the nonzero upper half would show if
    // the result were not cut to 16 bits.
    lorvo_test::pb_dispatcher_answer = 0x7FFF0000 - 35; /* an OSErr in the low half: -35 */
    const PBCase cases[] = {
        {"PBGetCatInfoAsync", &lg_trap_fs_selector_entry<0xA660, 9, TestParamBlock>, 0xA660, 9},
        {"PBOpenDFSync", &lg_trap_fs_selector_entry<0xA060, 0x1A, TestParamBlock>, 0xA060, 0x1A},
        {"PBHOpenDFSync", &lg_trap_fs_selector_entry<0xA260, 0x1A, TestParamBlock>, 0xA260, 0x1A},
    };
    for (const PBCase &c : cases) {
        SCOPED_TRACE(c.name);
        pb_seen = {};
        TestParamBlock pb{};
        EXPECT_EQ(c.entry(&pb), -35);
        EXPECT_EQ(pb_seen.block, &pb);
        EXPECT_EQ(pb_seen.block_selector, c.slot);
        EXPECT_EQ(pb_seen.selector_argument, c.slot);
        EXPECT_EQ(pb_seen.io_trap, c.word);
        EXPECT_EQ(pb_seen.trap, c.word);
        EXPECT_EQ(pb_seen.io_cmd_addr, reinterpret_cast<Ptr>(&record_fs<TestParamBlock>));
    }
}

/* ---- Selector blocks ---------------------------------------------------- */

class SelectorBlockTest : public lorvo_test::TrapTablesTest {
protected:
    // Clears the captured block and sets the dispatcher's answer to 0, which tests that never set
    // raw_answer rely on when they expect 0.
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        raw_block = {};
        raw_answer = 0;
    }
};

/* GetAliasInfo (alias handle, 16-bit index, string): _AliasDispatch
 * selector 7. */
using AliasInfoLayout = lg::selector_layout<Handle, SInt16, StringPtr>;
// The argument types here must stay the same as those of AliasInfoLayout, because the dispatcher
// is sized from the layout while the entry point builds the block from its own list.
constexpr auto GetAliasInfoShaped = &lg_trap_selector_entry<0xA823, 7, OSErr, Handle, SInt16, StringPtr>;

TEST_F(SelectorBlockTest, GetAliasInfoBlockHoldsSelectorThenArgumentsAtTheirAlignment)
{
    NSetTrapAddress(as_proc(&raw_block_dispatcher<AliasInfoLayout::size>), 0x23, kToolboxTrapType);
    raw_answer = 0x1FFCE; /* -50 in the low 16 bits */
    Handle alias = reinterpret_cast<Handle>(kHighAddress);
    StringPtr text = reinterpret_cast<StringPtr>(kHighAddress + 0x100);
    // Only the low 16 bits, 3, may reach the block.
    int index = 0x10003;

    EXPECT_EQ(GetAliasInfoShaped(alias, index, text), -50);
    EXPECT_EQ(raw_block.calls, 1);
    EXPECT_EQ(raw_block.trap, 0xA823);
    EXPECT_EQ(raw_block.second, 7u);

    /* selector, handle on 8, index on 16, string pointer on the next 8-byte
     * boundary after the index */
    EXPECT_EQ(AliasInfoLayout::offsets[0], 8u);
    // The index occupies bytes 16 and 17, so the pointer after it moves from 18 up to 24. The
    // numbers assume 8-byte pointers.
    EXPECT_EQ(AliasInfoLayout::offsets[1], 16u);
    EXPECT_EQ(AliasInfoLayout::offsets[2], 24u);
    EXPECT_EQ(AliasInfoLayout::offsets[2] % sizeof(void *), 0u);
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 7u);
    EXPECT_EQ(field_at<Handle>(raw_block.bytes, 8), alias);
    EXPECT_EQ(field_at<SInt16>(raw_block.bytes, 16), 3);
    EXPECT_EQ(field_at<StringPtr>(raw_block.bytes, 24), text);
}

/* ResolveAliasFile (spec, 1-byte resolve flag, two Boolean pointers):
 * selector 12; AECountItems (list, count pointer): _Pack8 0x0407. */
using ResolveLayout = lg::selector_layout<void *, Boolean, Boolean *, Boolean *>;
constexpr auto ResolveAliasFileShaped =
    &lg_trap_selector_entry<0xA823, 12, OSErr, void *, Boolean, Boolean *, Boolean *>;
using CountItemsLayout = lg::selector_layout<void *, SInt32 *>;
// The word 0xA816 selects Toolbox slot 0x16, unlike the two 0xA823 shapes above, so the test needs
// a second patch.
constexpr auto AECountItemsShaped = &lg_trap_selector_entry<0xA816, 0x0407, OSErr, void *, SInt32 *>;

// The flag takes a single byte at offset 16, and the pointer after it goes to 24 and not 17. The
// bytes are read through the layout's own offsets, and those offsets are then pinned to 16, 24 and
// 32, so an error shared by both sides is caught too.
TEST_F(SelectorBlockTest, ByteFieldsAreFollowedByTheGapTheirSuccessorNeeds)
{
    NSetTrapAddress(as_proc(&raw_block_dispatcher<ResolveLayout::size>), 0x23, kToolboxTrapType);
    Boolean is_folder = 0, was_aliased = 0;
    // Narrows to 1 in the block; the set bit above the low byte must be dropped.
    int resolve = 0x101;
    EXPECT_EQ(ResolveAliasFileShaped(reinterpret_cast<void *>(kHighAddress), resolve, &is_folder, &was_aliased), 0);
    EXPECT_EQ(raw_block.second, 12u);
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 12u);
    EXPECT_EQ(field_at<void *>(raw_block.bytes, ResolveLayout::offsets[0]), reinterpret_cast<void *>(kHighAddress));
    EXPECT_EQ(field_at<Boolean>(raw_block.bytes, ResolveLayout::offsets[1]), 1);
    EXPECT_EQ(field_at<Boolean *>(raw_block.bytes, ResolveLayout::offsets[2]), &is_folder);
    EXPECT_EQ(field_at<Boolean *>(raw_block.bytes, ResolveLayout::offsets[3]), &was_aliased);
    EXPECT_EQ(ResolveLayout::offsets[1], 16u);
    EXPECT_EQ(ResolveLayout::offsets[2], 24u);
    EXPECT_EQ(ResolveLayout::offsets[3], 32u);

    // The raw block is not cleared here; the new trap word and selector show that the values come
    // from the second call.
    NSetTrapAddress(as_proc(&raw_block_dispatcher<CountItemsLayout::size>), 0x16, kToolboxTrapType);
    SInt32 count = 0;
    AECountItemsShaped(reinterpret_cast<void *>(kHighAddress), &count);
    EXPECT_EQ(raw_block.trap, 0xA816);
    EXPECT_EQ(raw_block.second, 0x0407u);
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 0x0407u);
    EXPECT_EQ(field_at<void *>(raw_block.bytes, 8), reinterpret_cast<void *>(kHighAddress));
    EXPECT_EQ(field_at<SInt32 *>(raw_block.bytes, 16), &count);
}

// The three shapes return a pointer, a Point and a 32-bit integer, each made from the same
// pointer-sized dispatcher answer.
constexpr auto TempNewHandleShaped = &lg_trap_selector_entry<0xA88F, 0x1D, Handle, Size, OSErr *>;
constexpr auto TEGetPointShaped = &lg_trap_selector_entry<0xA83D, 8, Point, SInt16, Handle>;
constexpr auto TEGetHeightShaped = &lg_trap_selector_entry<0xA83D, 9, SInt32, SInt32, SInt32, Handle>;

TEST_F(SelectorBlockTest, DispatcherResultsAreShapedByTheCallsResultType)
{
    NSetTrapAddress(as_proc(&raw_block_dispatcher<lg::selector_layout<Size, OSErr *>::size>), 0x8F,
                    kToolboxTrapType);
    raw_answer = static_cast<std::intptr_t>(kHighAddress);
    OSErr err = 0;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(TempNewHandleShaped(64, &err)), kHighAddress);
    // Size needs only 4-byte alignment, so it follows the 4-byte selector directly, with no gap.
    EXPECT_EQ(field_at<Size>(raw_block.bytes, 4), 64);

    NSetTrapAddress(as_proc(&raw_block_dispatcher<lg::selector_layout<SInt16, Handle>::size>), 0x3D,
                    kToolboxTrapType);
    // The high half of the 32-bit answer becomes v and the low half h: 0x0010 is 16 and 0x0020 is
    // 32.
    raw_answer = 0x00100020;
    Point pt = TEGetPointShaped(5, nullptr);
    EXPECT_EQ(pt.v, 16);
    EXPECT_EQ(pt.h, 32);
    // Both halves are signed: 0xFFFF gives v = -1 and 0x8000 gives h = -32768.
    raw_answer = static_cast<std::intptr_t>(0xFFFF8000u);
    pt = TEGetPointShaped(5, nullptr);
    EXPECT_EQ(pt.v, -1);
    EXPECT_EQ(pt.h, -32768);

    // This call shares word 0xA83D and slot 0x3D with the previous one but has a longer block, so
    // the slot is patched again with a dispatcher of the matching size.
    NSetTrapAddress(as_proc(&raw_block_dispatcher<lg::selector_layout<SInt32, SInt32, Handle>::size>), 0x3D,
                    kToolboxTrapType);
    // Needs more than 16 bits, so a result cut to a short would come back as 0x2345.
    raw_answer = 0x12345;
    EXPECT_EQ(TEGetHeightShaped(1, 2, nullptr), 0x12345);
}

/* The _PrGlue entry points pass the block alone. */
constexpr auto PrOpenShaped = &lg_trap_selector_block_entry<0xA8FD, 0xC8000000, void>;
// Shares the trap word with PrOpenShaped; the two calls differ only in selector and result type.
constexpr auto PrErrorShaped = &lg_trap_selector_block_entry<0xA8FD, 0xBA000000, SInt16>;

TEST_F(SelectorBlockTest, PrGlueBlockHoldsTheSelectorAlone)
{
    NSetTrapAddress(as_proc(&raw_block_only_dispatcher<sizeof(UInt32)>), 0xFD, kToolboxTrapType);
    PrOpenShaped();
    EXPECT_EQ(raw_block.calls, 1);
    EXPECT_EQ(raw_block.trap, 0xA8FD);
    // With no arguments the layout is just the 4-byte selector, with no padding after it.
    EXPECT_EQ(lg::selector_layout<>::size, sizeof(UInt32));
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 0xC8000000u);

    raw_answer = 0x7FFFFF80; /* -128 in the low 16 bits */
    EXPECT_EQ(PrErrorShaped(), -128);
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 0xBA000000u);
}

/* ---- The unimplemented-trap report ------------------------------------- */

using TrapFrameDeathTest = TrapFrameTest;

constexpr auto UnnamedOSTrap = &lg_trap_entry<0xA0FF, void>;
constexpr auto UnnamedToolboxTrap = &lg_trap_entry<0xABFE, void>;
constexpr auto WriteParamShaped = &lg_trap_entry<0xA038, OSErr>;
// Adds modifier bits to 0xA038; the low byte stays 0x38, so both shapes reach the same slot.
constexpr auto WriteParamWithModifiers = &lg_trap_entry<0xA638, OSErr>;

TEST_F(TrapFrameDeathTest, UnimplementedEndsTheProgramNamingTheTrap)
{
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // parentheses are escaped because the text is matched as a regular expression.
    EXPECT_EXIT(Unimplemented(), ::testing::ExitedWithCode(1),
                unimplemented_trap_report("0xa89f \\(Unimplemented\\)"));
}

TEST_F(TrapFrameDeathTest, UnnamedSlotsReportUnnamed)
{
    // The expected text depends on these name entries being null, so the test stops here if either
    // slot gains a name.
    ASSERT_EQ(lg_os_trap_name[0xFF], nullptr);
    ASSERT_EQ(lg_toolbox_trap_name[0x3FE], nullptr);
    EXPECT_EXIT(UnnamedOSTrap(), ::testing::ExitedWithCode(1), unimplemented_trap_report("0xa0ff \\(unnamed\\)"));
    EXPECT_EXIT(UnnamedToolboxTrap(), ::testing::ExitedWithCode(1),
                unimplemented_trap_report("0xabfe \\(unnamed\\)"));
}

TEST_F(TrapFrameDeathTest, TheReportShowsTheWordAsStoredModifierBitsIncluded)
{
    // If this slot had a handler, the calls below would run it and produce no report.
    ASSERT_FALSE(lg_os_slot_info[0x38].implemented);
    EXPECT_EXIT(WriteParamShaped(), ::testing::ExitedWithCode(1),
                unimplemented_trap_report("0xa038 \\(_WriteParam\\)"));
    EXPECT_EXIT(WriteParamWithModifiers(), ::testing::ExitedWithCode(1),
                unimplemented_trap_report("0xa638 \\(_WriteParam\\)"));
}

/* No Toolbox slot waits for its manager any more: each one that has a
 * handler of its own holds it, and none holds the unimplemented-trap
 * report in its place. */
TEST_F(TrapFrameDeathTest, NoImplementedSlotHoldsTheReport)
{
    // Reads the base table and not the run-time one, so patches made by other tests have no effect
    // here.
    for (const lg_trap_slot_info &info : lg_toolbox_slot_info) {
        if (!info.implemented)
            continue;
        EXPECT_TRUE(info.built) << info.name;
        EXPECT_NE(lg_toolbox_base_traptable[info.index], &lg_osutil_unimplemented) << info.name;
    }
}

// Nil is turned into the unimplemented handler when the patch is set, so the call still has a
// valid target. The report names 0xA8A7, the word of the call that was made, and not the 0xA89F of
// Unimplemented itself.
TEST_F(TrapFrameDeathTest, SlotPatchedWithNilReportsTheTrapInsteadOfJumpingToZero)
{
    SetToolTrapAddress(nullptr, 0xA7);
    EXPECT_EQ(lg_toolbox_traptable[0xA7], &lg_osutil_unimplemented);
    EXPECT_EXIT(
        {
            Rect r;
            SetRect(&r, 0, 0, 1, 1);
        },
        ::testing::ExitedWithCode(1), unimplemented_trap_report("0xa8a7 \\(SetRect\\)"));
}

} // namespace

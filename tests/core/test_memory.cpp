/* Handles and pointers through their entry points: block sizes, clearing,
 * locking, emptying and reallocating, recovering, handle state, the copy
 * calls and the trap words the variants leave behind. */
#include "tests/core/test_memory_support.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using lorvo_test::block_of;
using lorvo_test::counter_of;
using lorvo_test::master_of;

// The tests check more than results: they read the block header in front of the data (physical
// size, correction, tag, back pointer, mark) and the zone's counter, which falls by a block's
// physical size when it is made and rises again when it goes. MemError or MemErr tells how the
// last client call went, and lg_current_trap which trap word it left, so both are read close to
// the call they belong to. Each test disposes of what it makes, which keeps the counter
// comparisons exact.
class MemoryHandleTest : public lorvo_test::MemoryTest {};

TEST_F(MemoryHandleTest, NewHandleOfZeroBytesIsATwentyByteBlockOfLogicalSizeZero)
{
    // The counter is compared with its own earlier value, so the test does not depend on how much
    // of the zone is already in use.
    THz zone = GetZone();
    const SInt32 before = counter_of(zone);
    Handle h = NewHandle(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    ASSERT_NE(*h, nullptr) << "not an empty handle";
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(InlineGetHandleSize(h), 0);
    EXPECT_EQ(block_of(h)->physical, 20u);
    // Logical size is physical size less 16 bytes of header less the correction: 20 - 16 - 4 = 0.
    EXPECT_EQ(block_of(h)->correction, 4u);
    EXPECT_EQ(block_of(h)->tag, kLgBlockHandle);
    EXPECT_EQ(block_of(h)->back, static_cast<void *>(h));
    EXPECT_EQ(counter_of(zone), before - 20);
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(counter_of(zone), before);
}

TEST_F(MemoryHandleTest, PhysicalSizesFollowTheRoundingRule)
{
    // Each row obeys physical = 16 + request + correction. Up to 4 bytes of data take a 20-byte
    // block; above that the data part is rounded up to a multiple of 8. A request of 9 gives 16
    // bytes of data room, so 32 physical and a correction of 7.
    struct {
        Size request;
        UInt32 physical;
        UInt8 correction;
    } const cases[] = {
        {0, 20, 4}, {1, 20, 3}, {4, 20, 0}, {5, 24, 3}, {8, 24, 0}, {9, 32, 7}, {1000, 1016, 0}, {1001, 1024, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        Handle h = NewHandle(c.request);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(block_of(h)->physical, c.physical);
        EXPECT_EQ(block_of(h)->correction, c.correction);
        EXPECT_EQ(GetHandleSize(h), c.request);
        Ptr p = NewPtr(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(block_of(p)->physical, c.physical);
        EXPECT_EQ(block_of(p)->tag, kLgBlockPointer);
        // The back field depends on the kind of block: a pointer block holds its zone there, a
        // handle block its own handle.
        EXPECT_EQ(block_of(p)->back, static_cast<void *>(GetZone()));
        EXPECT_EQ(GetPtrSizeTrap(p), c.request);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(*h) % 8, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        DisposeHandle(h);
        DisposePtr(p);
    }
}

// A negative size means different things to the two calls: NewHandle still gives a master pointer,
// but one that holds nil, while NewPtr makes the same 20-byte block as for a request of zero.
TEST_F(MemoryHandleTest, NegativeSizesCountAsZeroOrLeaveTheHandleEmpty)
{
    Handle h = NewHandle(-5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, nullptr) << "ReallocateHandle does nothing for a negative size";
    EXPECT_EQ(GetHandleSize(h), 0) << "the glue turns -109 into 0";
    // The two size calls differ on an empty handle: GetHandleSize answers 0, the inline form
    // passes the error code itself on as the size.
    EXPECT_EQ(InlineGetHandleSize(h), nilHandleErr);
    EXPECT_EQ(MemError(), nilHandleErr);
    DisposeHandle(h);

    Ptr p = NewPtr(-1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSizeTrap(p), 0);
    EXPECT_EQ(block_of(p)->physical, 20u);
    DisposePtr(p);
}

TEST_F(MemoryHandleTest, ClearVariantsZeroTheirBlocks)
{
    /* Freshly allocated memory is not zero here (the sanitizer fills it), so
     * only the clearing forms can give zeros. */
    constexpr Size kSize = 200;
    // Each row fills in just one of the two function pointers, and the loop takes the handle or
    // the pointer path by which one is set.
    struct {
        const char *name;
        Handle (*handle)(Size);
        Ptr (*pointer)(Size);
    } const cases[] = {
        {"NewHandleClear", NewHandleClear, nullptr},
        {"NewHandleSysClear", NewHandleSysClear, nullptr},
        {"NewPtrClear", nullptr, NewPtrClear},
        {"NewPtrSysClear", nullptr, NewPtrSysClear},
    };
    const std::vector<char> zeros(kSize, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A block of the same size is filled with 0x5A and given back first, so that a clearing
        // call which gets that block again must really wipe it.
        Ptr dirty = NewPtr(kSize);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0x5A, kSize);
        DisposePtr(dirty);
        if (c.handle) {
            Handle h = c.handle(kSize);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(std::memcmp(*h, zeros.data(), kSize), 0);
            DisposeHandle(h);
        } else {
            Ptr p = c.pointer(kSize);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::memcmp(p, zeros.data(), kSize), 0);
            DisposePtr(p);
        }
    }
}

/* A block given back is soon handed out again for the same size: whatever
 * its last owner left in it, the new handle starts as a new one (state,
 * zone, size, back pointer, cleared data when asked), and each zone's
 * counter moves by the block's size exactly once per call. */
TEST_F(MemoryHandleTest, BlocksGivenBackStartAgainAsNewOnes)
{
    constexpr Size kSize = 64;
    const std::vector<char> zeros(kSize, 0);
    /* A zone of the test's own is current, so that each block changes
     * zones between its two owners. */
    alignas(16) static char zone_memory[4096];
    // The first two fields are the start and the end of the zone's memory. InitZoneTrap also makes
    // the zone current, which is why GetZone answers the buffer's own address below.
    InitZoneRec params{zone_memory, zone_memory + sizeof zone_memory, 8, nullptr};
    InitZoneTrap(&params);
    ASSERT_EQ(MemError(), noErr);
    THz appl = GetZone();
    ASSERT_EQ(appl, reinterpret_cast<THz>(zone_memory));
    const SInt32 appl_before = counter_of(appl);
    const SInt32 sys_before = counter_of(SysZone);
    // Even rounds use NewHandle and odd rounds NewHandleClear, so both paths meet blocks that were
    // used before; the many rounds give reuse repeated chances to occur.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Handle old = NewHandleSys(kSize);
        ASSERT_NE(old, nullptr);
        std::memset(*old, 0xAB, kSize);
        HLock(old);
        HPurge(old);
        // The address of the vector serves as a non-null value that is easy to tell from a fresh
        // handle's nullptr; nothing here reads through it.
        lg_memory_set_align(old, &zeros);
        // 64 bytes of data need no correction, so the block is 64 + 16 = 80 bytes.
        EXPECT_EQ(counter_of(SysZone), sys_before - 80);
        DisposeHandle(old);
        EXPECT_EQ(counter_of(SysZone), sys_before);

        Handle h = round % 2 ? NewHandleClear(kSize) : NewHandle(kSize);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(GetHandleSize(h), kSize);
        EXPECT_EQ(HGetState(h), 0);
        EXPECT_EQ(HandleZone(h), appl);
        EXPECT_EQ(lg_memory_get_align(h), nullptr);
        EXPECT_EQ(block_of(h)->back, static_cast<void *>(h));
        EXPECT_EQ(RecoverHandle(*h), h);
        if (round % 2) {
            EXPECT_EQ(std::memcmp(*h, zeros.data(), kSize), 0);
        }
        EXPECT_EQ(counter_of(appl), appl_before - 80);
        EXPECT_EQ(counter_of(SysZone), sys_before);
        // The block has grown to 128 bytes of data when it is disposed of, so the counter returns
        // to its start only if the size at that moment is credited, not the 80 bytes first
        // charged.
        SetHandleSize(h, 2 * kSize);
        EXPECT_EQ(MemError(), noErr);
        std::memset(*h, 0x11, 2 * kSize);
        DisposeHandle(h);
        EXPECT_EQ(counter_of(appl), appl_before);
    }
}

/* The owner's mark of a handle block: kept while the block lives, moved
 * with it, gone with it; every block made starts without it, and anything
 * that is not a handle in use with data can neither get nor show one. */
TEST_F(MemoryHandleTest, TheOwnersMarkLivesAndDiesWithItsBlock)
{
    constexpr Size kSize = 40;
    Handle h = NewHandle(kSize);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lg_memory_handle_mark(h), 0);
    // MemErr is given a value of 1 beforehand, so that a mark call which stored any result code,
    // even noErr, would show.
    MemErr = 1;
    EXPECT_TRUE(lg_memory_set_handle_mark(h, 0x4F));
    EXPECT_EQ(lg_memory_handle_mark(h), 0x4F);
    EXPECT_EQ(MemErr, 1) << "the mark is no call of the client's";
    EXPECT_EQ(HGetState(h), 0) << "the mark is no state bit";

    /* A block that moves as it grows keeps the mark. */
    const Ptr before = *h;
    // From 40 to 4096 bytes the block has to move, so the mark must be carried over into a new
    // header. The check on the address below proves that the move took place.
    SetHandleSize(h, 4096);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_NE(*h, before);
    EXPECT_EQ(lg_memory_handle_mark(h), 0x4F);
    EXPECT_EQ(RecoverHandle(*h), h);

    /* A purged handle has no block to mark; its new block starts without. */
    EmptyHandle(h);
    EXPECT_EQ(lg_memory_handle_mark(h), 0);
    EXPECT_FALSE(lg_memory_set_handle_mark(h, 0x4F));
    ReallocateHandle(h, kSize);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(lg_memory_handle_mark(h), 0);

    /* Disposed of: the free master pointer is refused without reading the
     * block, and the block and master pointer handed out again for the same
     * size start without the mark. */
    ASSERT_TRUE(lg_memory_set_handle_mark(h, 0x4F));
    // The address is kept for comparison after the disposal; the data behind it is not read until
    // a new handle owns it.
    const Ptr data = *h;
    DisposeHandle(h);
    EXPECT_EQ(lg_memory_handle_mark(h), 0);
    EXPECT_FALSE(lg_memory_set_handle_mark(h, 0x4F));
#if defined(__SANITIZE_ADDRESS__)
    // With the address sanitizer the freed data is poisoned, so a mark call that looked into the
    // old block would have stopped the test just above.
    EXPECT_TRUE(__asan_address_is_poisoned(data));
#endif
    Handle again = NewHandle(kSize);
    ASSERT_EQ(again, h) << "the master pointer given back last is handed out first";
    EXPECT_EQ(*again, data) << "the block kept for reuse is handed out again";
    EXPECT_EQ(lg_memory_handle_mark(again), 0);
    EXPECT_EQ(RecoverHandle(data), again);

    /* Nothing else takes a mark. */
    Ptr p = NewPtr(kSize);
    ASSERT_NE(p, nullptr);
    // A master pointer made up by the test: it leads to a real block, but to a pointer block, and
    // it lies outside any zone's master pointers.
    Ptr own_master[3] = {p, nullptr, nullptr};
    Handle empty = NewEmptyHandle();
    // In order: nil, the data of a pointer block taken for a handle, the made-up master pointer,
    // an address two bytes into a real master pointer, and a handle without data. Each must be
    // refused by both the setting and the reading call.
    const Handle others[] = {nullptr, reinterpret_cast<Handle>(p), reinterpret_cast<Handle>(own_master),
                             reinterpret_cast<Handle>(reinterpret_cast<char *>(again) + 2), empty};
    for (Handle other : others) {
        SCOPED_TRACE(static_cast<const void *>(other));
        EXPECT_FALSE(lg_memory_set_handle_mark(other, 0x4F));
        EXPECT_EQ(lg_memory_handle_mark(other), 0);
    }
    // The header is read directly, since the reading call refuses this block and would answer 0
    // even if a refused call had written a mark.
    EXPECT_EQ(block_of(p)->mark, 0);
    DisposePtr(p);
    DisposeHandle(empty);
    DisposeHandle(again);
}

TEST_F(MemoryHandleTest, VariantsLeaveTheirTrapWordsAndTakeTheirZone)
{
    /* A zone of the test's own is current, so the system variants show by
     * their zone. */
    alignas(16) static char zone_memory[4096];
    InitZoneRec params{zone_memory, zone_memory + sizeof zone_memory, 8, nullptr};
    InitZoneTrap(&params);
    ASSERT_EQ(MemError(), noErr);
    THz own = GetZone();
    ASSERT_EQ(own, reinterpret_cast<THz>(zone_memory));

    // The words follow a pattern: the clearing form adds 0x200 and the system form 0x400 to the
    // plain word. NewHandle is 0xA122, so NewHandleSysClear is 0xA122 + 0x600 = 0xA722.
    struct {
        const char *name;
        Handle (*handle)(Size);
        Ptr (*pointer)(Size);
        UInt16 word;
        THz zone;
    } const cases[] = {
        {"NewHandle", NewHandle, nullptr, 0xA122, own},
        {"NewHandleClear", NewHandleClear, nullptr, 0xA322, own},
        {"NewHandleSys", NewHandleSys, nullptr, 0xA522, SysZone},
        {"NewHandleSysClear", NewHandleSysClear, nullptr, 0xA722, SysZone},
        {"NewPtr", nullptr, NewPtr, 0xA11E, own},
        {"NewPtrClear", nullptr, NewPtrClear, 0xA31E, own},
        {"NewPtrSys", nullptr, NewPtrSys, 0xA51E, SysZone},
        {"NewPtrSysClear", nullptr, NewPtrSysClear, 0xA71E, SysZone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.handle) {
            Handle h = c.handle(16);
            ASSERT_NE(h, nullptr);
            // The word is checked before the zone is asked for, so that it is still the one the
            // allocation left.
            EXPECT_EQ(lg_current_trap, c.word);
            EXPECT_EQ(HandleZone(h), c.zone);
            DisposeHandle(h);
        } else {
            Ptr p = c.pointer(16);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(lg_current_trap, c.word);
            EXPECT_EQ(PtrZone(p), c.zone);
            DisposePtr(p);
        }
    }
    Handle empty = NewEmptyHandleSys();
    EXPECT_EQ(lg_current_trap, 0xA566);
    EXPECT_EQ(HandleZone(empty), SysZone);
    EXPECT_EQ(*empty, nullptr);
    DisposeHandle(empty);
    empty = NewEmptyHandle();
    EXPECT_EQ(lg_current_trap, 0xA166);
    EXPECT_EQ(HandleZone(empty), own);
    DisposeHandle(empty);

    /* The calls for the rest of the emulation give the caller's word back. */
    lg_current_trap = 0xA9A0;
    Ptr p = lg_memory_newptrsysclear(8);
    EXPECT_EQ(lg_current_trap, 0xA9A0);
    EXPECT_EQ(PtrZone(p), SysZone);
    DisposePtr(p);
}

TEST_F(MemoryHandleTest, LockedHandlesDoNotGrowButMayShrinkInPlace)
{
    Handle h = NewHandle(40);
    ASSERT_NE(h, nullptr);
    std::memset(*h, 'a', 40);
    HLock(h);
    Ptr where = *h;

    SetHandleSize(h, 41);
    EXPECT_EQ(MemError(), memPurErr);
    EXPECT_EQ(*h, where);
    EXPECT_EQ(GetHandleSize(h), 40);

    SetHandleSize(h, 10);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, where) << "a locked handle keeps its address";
    EXPECT_EQ(GetHandleSize(h), 10);
    // Sizes 10 and 11 both round to a 32-byte block, so there would be room. A locked handle is
    // held to its present logical size, not to the room in its block.
    SetHandleSize(h, 11);
    EXPECT_EQ(MemError(), memPurErr) << "not even back to its old size";

    HUnlock(h);
    SetHandleSize(h, 100000);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 100000);
    // Just the first 10 bytes are compared, because the earlier shrink to 10 gave up the rest.
    EXPECT_EQ(std::memcmp(*h, "aaaaaaaaaa", 10), 0) << "the data moves with the block";
    DisposeHandle(h);
}

TEST_F(MemoryHandleTest, ResizingKeepsTheZoneCounterInStep)
{
    THz zone = GetZone();
    const SInt32 before = counter_of(zone);
    Handle h = NewHandle(8);
    SetHandleSize(h, 100);
    // 100 bytes round up to 104, plus 16 of header makes 120. The counter reflects the present
    // block alone: the 24 bytes of the first one are credited back.
    EXPECT_EQ(counter_of(zone), before - 120);
    // In a resize a negative size counts as zero and keeps a 20-byte block. This is unlike
    // NewHandle, which leaves the handle empty for such a size.
    SetHandleSize(h, -3);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(counter_of(zone), before - 20);
    DisposeHandle(h);
    EXPECT_EQ(counter_of(zone), before);
}

TEST_F(MemoryHandleTest, PointersShrinkInPlaceAndNeverGrow)
{
    Ptr p = NewPtr(64);
    ASSERT_NE(p, nullptr);
    SetPtrSize(p, 65);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetPtrSizeTrap(p), 64);
    SetPtrSize(p, 3);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSizeTrap(p), 3);
    EXPECT_EQ(block_of(p)->physical, 20u);
    // Three bytes sit in a 20-byte block with a correction of 1, so a fourth would fit, but growth
    // is judged by the logical size and refused.
    SetPtrSize(p, 4);
    EXPECT_EQ(MemError(), memFullErr) << "above the logical size";
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
}

TEST_F(MemoryHandleTest, EmptyAndReallocate)
{
    Handle h = NewHandle(30);
    HLock(h);
    EmptyHandle(h);
    EXPECT_EQ(MemError(), memPurErr);
    EXPECT_NE(*h, nullptr);
    // ReallocateHandle empties a handle that still has data before it makes the new block, so the
    // lock that stopped EmptyHandle stops it too, and the old 30 bytes stay.
    ReallocateHandle(h, 5);
    EXPECT_EQ(MemError(), memPurErr) << "a locked handle cannot be emptied first";
    EXPECT_EQ(GetHandleSize(h), 30);

    HUnlock(h);
    EmptyHandle(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(HandleZone(h), GetZone()) << "an empty handle still has its zone";
    // Emptying twice is an error and not a silent success: the second call finds no block.
    EmptyHandle(h);
    EXPECT_EQ(MemError(), nilHandleErr);

    ReallocateHandle(h, 12);
    EXPECT_EQ(MemError(), noErr);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 12);
    std::memset(*h, 1, 12);
    // This time the handle has data and is unlocked, so the old block is dropped and a new one of
    // 4 bytes takes its place under the same handle.
    ReallocateHandle(h, 4);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    DisposeHandle(h);
}

// What the purge procedure saw. It is a global because the procedure is a plain function that gets
// nothing but the handle. The data pointer is copied during the call, as the handle is nil by the
// time the test looks.
struct PurgeSeen {
    Handle handle = nullptr;
    Ptr data = nullptr;
    int calls = 0;
} purge_seen;

void recording_purge(Handle h)
{
    purge_seen.calls++;
    purge_seen.handle = h;
    purge_seen.data = *h;
}

TEST_F(MemoryHandleTest, EmptyHandleCallsTheZonesPurgeProcedureFirst)
{
    THz zone = GetZone();
    // The procedure belongs to the zone and not to the handle, so it has to be taken out again
    // before other handles in this zone are disposed of or emptied.
    zone->purgeProc = &recording_purge;
    purge_seen = PurgeSeen{};
    Handle h = NewHandle(10);
    Ptr data = *h;
    EmptyHandle(h);
    zone->purgeProc = nullptr;
    EXPECT_EQ(purge_seen.calls, 1);
    EXPECT_EQ(purge_seen.handle, h);
    EXPECT_EQ(purge_seen.data, data) << "called while the data is still there";
    EXPECT_EQ(*h, nullptr);
    DisposeHandle(h);
}

// The failures are told apart by code: nil gives memAZErr, a misaligned address memAdrErr, an
// aligned address that is not the start of a handle's data memWZErr, and a damaged header
// memBCErr.
TEST_F(MemoryHandleTest, RecoverHandleFindsTheHandleOfItsDataOnly)
{
    Handle h = NewHandle(24);
    EXPECT_EQ(RecoverHandle(*h), h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(lg_current_trap, 0xA128);

    Ptr p = NewPtr(24);
    EXPECT_EQ(RecoverHandle(p), nullptr);
    EXPECT_EQ(MemError(), memWZErr);

    EXPECT_EQ(RecoverHandle(nullptr), nullptr);
    EXPECT_EQ(MemError(), memAZErr);
    // Data starts on a multiple of 8, so 4 bytes further on fails the alignment check, while 8
    // bytes further on passes it and fails later, for want of a block starting there.
    EXPECT_EQ(RecoverHandle(*h + 4), nullptr);
    EXPECT_EQ(MemError(), memAdrErr);
    EXPECT_EQ(RecoverHandle(*h + 8), nullptr) << "inside a block, not its start";
    EXPECT_EQ(MemError(), memWZErr);

    /* A header damaged by its owner: tag 0xC0, or a back pointer that does
     * not lead back to the block. */
    const UInt8 tag = block_of(h)->tag;
    block_of(h)->tag = kLgBlockDamaged;
    EXPECT_EQ(RecoverHandle(*h), nullptr);
    EXPECT_EQ(MemError(), memBCErr);
    block_of(h)->tag = tag;
    void *back = block_of(h)->back;
    // With the right tag restored, the back pointer is now the one thing wrong, so this shows that
    // it is checked on its own.
    block_of(h)->back = nullptr;
    EXPECT_EQ(RecoverHandle(*h), nullptr);
    EXPECT_EQ(MemError(), memBCErr);
    block_of(h)->back = back;

    Ptr freed = *h;
    DisposeHandle(h);
    EXPECT_EQ(RecoverHandle(freed), nullptr);
    EXPECT_EQ(MemError(), memWZErr);
    DisposePtr(p);
}

TEST_F(MemoryHandleTest, HandleStateBits)
{
    Handle h = NewHandle(8);
    EXPECT_EQ(HGetState(h), 0);
    struct {
        const char *name;
        void (*set)(Handle);
        void (*clear)(Handle);
        UInt8 bit;
    } const bits[] = {
        {"lock", HLock, HUnlock, 0x80},
        {"purge", HPurge, HNoPurge, 0x40},
        {"resource", HSetRBit, HClrRBit, 0x20},
    };
    for (const auto &b : bits) {
        SCOPED_TRACE(b.name);
        b.set(h);
        EXPECT_EQ(MemError(), noErr);
        // HGetState answers a signed byte, so the lock bit 0x80 would come out as -128; the cast
        // makes it comparable with the unsigned bit.
        EXPECT_EQ(static_cast<UInt8>(HGetState(h)), b.bit);
        b.clear(h);
        EXPECT_EQ(HGetState(h), 0);
    }
    // Only the three flag bits are kept: 0xFF & 0xE0 is 0xE0, and 0x1F & 0xE0 below is 0.
    HSetState(h, static_cast<SignedByte>(0xFF));
    EXPECT_EQ(static_cast<UInt8>(HGetState(h)), 0xE0) << "the low five bits are never stored";
    HSetState(h, 0x1F);
    EXPECT_EQ(HGetState(h), 0);

    Handle empty = NewEmptyHandle();
    EXPECT_EQ(HGetState(empty), nilHandleErr) << "the result code as a signed byte";
    EXPECT_EQ(HGetState(nullptr), memAZErr);
    DisposeHandle(empty);
    DisposeHandle(h);
}

/* Small handle blocks are the Memory Manager's own, from slabs of their
 * size: whatever state the client gives a handle, and however its block
 * shrinks in place or grows and moves, the block goes back where it came
 * from (more are disposed of than are kept for reuse), and the blocks made
 * again hold what is written into them. */
TEST_F(MemoryHandleTest, ASmallBlockGoesBackWhereItCameFromWhateverItsStateAndSize)
{
    /* More than the address sanitizer holds back before a block given back
     * is handed out again. */
    constexpr int kCount = 10000;
    constexpr Size kSize = 200;
    std::vector<Handle> handles;
    for (int i = 0; i < kCount; i++) {
        Handle h = NewHandle(kSize);
        ASSERT_NE(h, nullptr);
        // memset keeps the low byte of i, so the fill repeats every 256 handles; the check further
        // down casts i in the same way.
        std::memset(*h, i, kSize);
        HSetState(h, 0);
        HLock(h);
        const Ptr where = *h;
        // The shrink happens under a lock, so the block must keep its address and still be
        // returned by the size it was made with, not by the 24 bytes it now claims.
        SetHandleSize(h, 24);
        ASSERT_EQ(MemError(), noErr);
        EXPECT_EQ(*h, where) << "a locked block shrinks in place";
        HUnlock(h);
        HSetState(h, 0x1F);
        EXPECT_EQ(HGetState(h), 0);
        // Odd handles grow past their block and move, which gives the small block back early; even
        // ones keep it until the disposal. Both ways back are thus mixed.
        if (i % 2) {
            SetHandleSize(h, 4096);
            ASSERT_EQ(MemError(), noErr);
            std::memset(*h + 24, 0xEE, 4096 - 24);
        }
        handles.push_back(h);
    }
    // The contents are checked after all the handles exist, so a block handed out twice shows as
    // an earlier handle's bytes overwritten by a later one. The first 24 bytes survive both the
    // shrink and the move.
    for (int i = 0; i < kCount; i++) {
        SCOPED_TRACE(i);
        for (Size k = 0; k < 24; k++)
            ASSERT_EQ(static_cast<UInt8>((*handles[i])[k]), static_cast<UInt8>(i));
    }
    for (Handle h : handles)
        DisposeHandle(h);
    std::vector<Handle> again;
    // Twice as many handles are made as were disposed of, so the kept blocks are used up and
    // further ones are needed beside them.
    for (int i = 0; i < kCount * 2; i++) {
        Handle h = NewHandle(kSize);
        ASSERT_NE(h, nullptr);
        std::memset(*h, i % 251, kSize);
        again.push_back(h);
    }
    // Mismatches are added up and reported once at the end, since a single overlap could otherwise
    // produce thousands of failures. The first and last bytes of each block are looked at, where a
    // neighbour would intrude.
    int overwritten = 0;
    for (int i = 0; i < kCount * 2; i++) {
        overwritten += static_cast<UInt8>((*again[i])[0]) != i % 251;
        overwritten += static_cast<UInt8>((*again[i])[kSize - 1]) != i % 251;
        DisposeHandle(again[i]);
    }
    EXPECT_EQ(overwritten, 0) << "no two blocks in use overlap";
}

/* A taker of a few blocks of an arena, as memory shared with another
 * process would be: each block handed out and given back is counted, so
 * that a block going back twice or not at all shows. */
struct Arena {
    static constexpr int kBlocks = 4;
    static constexpr std::size_t kBlock = 4096;
    alignas(16) static inline unsigned char memory[kBlocks][kBlock];
    static inline bool taken[kBlocks];
    static inline int takes, gives, bad_gives;
    // Clears the flags and counts but leaves the bytes alone. Any handle still holding an arena
    // block must be gone first, or its later return would count as a bad one.
    static void reset()
    {
        for (bool &t : taken)
            t = false;
        takes = gives = bad_gives = 0;
    }
    // Hands out the first free block whole, whatever part of it is asked for. It answers nullptr
    // both for a request above 4096 bytes and when all four blocks are taken; neither case counts
    // as a take.
    static void *take(std::size_t n)
    {
        if (n > kBlock)
            return nullptr;
        for (int i = 0; i < kBlocks; ++i)
            if (!taken[i]) {
                taken[i] = true;
                ++takes;
                return memory[i];
            }
        return nullptr;
    }
    // Accepts just the exact start of a block that is now taken. A second return of the same block
    // finds its flag cleared and falls through to bad_gives, as does an address from elsewhere.
    static void give(void *p)
    {
        for (int i = 0; i < kBlocks; ++i)
            if (p == memory[i] && taken[i]) {
                taken[i] = false;
                ++gives;
                return;
            }
        ++bad_gives;
    }
    // Tests against the whole array, so it tells arena memory from the C heap but not one block
    // from another.
    static bool inside(const void *p)
    {
        const auto *c = static_cast<const unsigned char *>(p);
        return c >= &memory[0][0] && c < &memory[0][0] + sizeof memory;
    }
};

TEST_F(MemoryHandleTest, APlacedHandleIsAHandleWhoseBlockGoesBackToItsGiver)
{
    Arena::reset();
    /* Every way a block leaves its handle gives it back once: disposal,
     * emptying (what purging does), and growth or reallocation, which move
     * it to the C heap. */
    enum Leave { kDispose, kEmpty, kGrow, kReallocate };
    for (Leave leave : {kDispose, kEmpty, kGrow, kReallocate}) {
        SCOPED_TRACE(static_cast<int>(leave));
        Arena::reset();
        Handle h = lg_memory_newhandle_placed(1000, Arena::take, Arena::give);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(MemError(), noErr);
        ASSERT_NE(*h, nullptr);
        EXPECT_TRUE(Arena::inside(*h));
        EXPECT_EQ(GetHandleSize(h), 1000);
        EXPECT_EQ(RecoverHandle(*h), h);
        EXPECT_EQ(HGetState(h), 0) << "the placement is the Memory Manager's own";
        std::memset(*h, 0x5A, 1000);
        HLock(h);
        HPurge(h);
        EXPECT_EQ(HGetState(h) & 0xE0, 0xC0);
        // The lock must come off before the switch, since a locked handle refuses to be emptied,
        // grown or reallocated. The purge bit stays set.
        HUnlock(h);
        switch (leave) {
        case kDispose:
            DisposeHandle(h);
            break;
        case kEmpty:
            EmptyHandle(h);
            EXPECT_EQ(*h, nullptr);
            break;
        case kGrow:
            // 3000 bytes would still fit in the 4096-byte arena block, yet the growth goes to the
            // C heap: the taker is not asked again, so takes stays at 1.
            SetHandleSize(h, 3000);
            ASSERT_EQ(MemError(), noErr);
            EXPECT_FALSE(Arena::inside(*h));
            for (Size k = 0; k < 1000; ++k)
                ASSERT_EQ(static_cast<UInt8>((*h)[k]), 0x5A) << k;
            break;
        case kReallocate:
            ReallocateHandle(h, 500);
            ASSERT_EQ(MemError(), noErr);
            EXPECT_FALSE(Arena::inside(*h));
            break;
        }
        EXPECT_EQ(Arena::takes, 1);
        EXPECT_EQ(Arena::gives, 1);
        EXPECT_EQ(Arena::bad_gives, 0);
        // After kDispose the handle itself is gone and must not be touched. In the other cases it
        // lives on, empty or with a heap block, and still has to be disposed of.
        if (leave != kDispose) {
            DisposeHandle(h);
            EXPECT_EQ(Arena::gives, 1) << "a block the handle no longer holds is not given twice";
        }
    }
    /* A taker with no memory left: nil and memFullErr, nothing taken. */
    Arena::reset();
    std::vector<Handle> held;
    for (int i = 0; i < Arena::kBlocks; ++i)
        held.push_back(lg_memory_newhandle_placed(100, Arena::take, Arena::give));
    EXPECT_EQ(lg_memory_newhandle_placed(100, Arena::take, Arena::give), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    // The arena is full here, but this request would fail in an empty one too: 8192 bytes is more
    // than a block holds, which take checks before it looks for a free one.
    EXPECT_EQ(lg_memory_newhandle_placed(Arena::kBlock * 2, Arena::take, Arena::give), nullptr);
    for (Handle h : held)
        DisposeHandle(h);
    EXPECT_EQ(Arena::gives, Arena::kBlocks);
    EXPECT_EQ(Arena::bad_gives, 0);
}

TEST_F(MemoryHandleTest, MoveHHiRefusesLockedHandlesAndMovesNothing)
{
    Handle h = NewHandle(8);
    Ptr where = *h;
    MoveHHi(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, where);
    HLock(h);
    MoveHHi(h);
    EXPECT_EQ(MemError(), memLockedErr);
    DisposeHandle(h);
}

TEST_F(MemoryHandleTest, HLockHiMovesThenLocksAndEndsWithTheLockWord)
{
    Handle h = NewHandle(8);
    HLockHi(h);
    // The lock word shows the order of the two steps: it is the last one left, so the lock came
    // after the move.
    EXPECT_EQ(lg_current_trap, 0xA029);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(static_cast<UInt8>(HGetState(h)) & 0x80, 0x80);
    DisposeHandle(h);
}

/* ---- Copies ---------------------------------------------------------- */

class MemoryCopyTest : public lorvo_test::MemoryTest {};

// Takes the length from the handle and not from a terminator, so zero bytes count as content. The
// handle must have data: an empty one would give a nil source.
std::string contents(Handle h)
{
    return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
}

// Makes a handle with the bytes of the text and no terminating zero, so its size equals the text's
// length. The caller disposes of it.
Handle handle_of(const std::string &text)
{
    Handle h = NewHandle(static_cast<Size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

TEST_F(MemoryCopyTest, PointerAndHandleCopies)
{
    Handle h = handle_of("abc");
    EXPECT_EQ(PtrAndHand("defg", h, 4), noErr);
    EXPECT_EQ(contents(h), "abcdefg");
    EXPECT_EQ(PtrToXHand("xy", h, 2), noErr);
    EXPECT_EQ(contents(h), "xy");
    // A negative count is treated as zero here: the call succeeds and the old contents go.
    EXPECT_EQ(PtrToXHand("zz", h, -4), noErr);
    EXPECT_EQ(contents(h), "");

    // One variable serves both ways: it goes in as the source pointer and comes back as the new
    // handle. The literal is merely read, the cast being there for the parameter's type.
    void *inout = const_cast<char *>("hello");
    EXPECT_EQ(PtrToHandTrap(&inout, 5), noErr);
    Handle made = static_cast<Handle>(inout);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(contents(made), "hello");

    Handle b = handle_of("12");
    EXPECT_EQ(HandAndHand(made, b), noErr);
    EXPECT_EQ(contents(b), "12hello");
    EXPECT_EQ(HGetState(made), 0) << "a's state comes back";
    // HandAndHand locks its source while it appends. With a source that was locked beforehand, the
    // old state must be restored; a plain unlock at the end would lose the client's own lock.
    HLock(made);
    EXPECT_EQ(HandAndHand(made, b), noErr);
    EXPECT_EQ(static_cast<UInt8>(HGetState(made)), 0x80);

    // The handle is passed in and replaced by its duplicate, so b keeps the original, and both
    // need disposing of.
    Handle copy = b;
    EXPECT_EQ(HandToHand(&copy), noErr);
    ASSERT_NE(copy, b);
    EXPECT_EQ(contents(copy), contents(b));

    for (Handle x : {h, made, b, copy})
        DisposeHandle(x);
}

TEST_F(MemoryCopyTest, SourceInsideTheHandleItselfSurvivesTheResize)
{
    /* The resize may move or shrink the block under the source: the bytes
     * are taken aside first. */
    Handle h = handle_of("0123456789");
    EXPECT_EQ(PtrAndHand(*h + 2, h, 5), noErr);
    EXPECT_EQ(contents(h), "012345678923456");
    // Growing from 15 to 30 bytes needs a larger block (48 bytes in place of 32), so the source
    // pointer passed in may be stale by the time the bytes are appended.
    EXPECT_EQ(PtrAndHand(*h, h, 15), noErr) << "the whole handle appended to itself";
    EXPECT_EQ(contents(h), "012345678923456012345678923456");
    DisposeHandle(h);

    h = handle_of("0123456789");
    // The source is bytes 6 to 9, and the handle shrinks to 4 bytes: after the resize they would
    // lie beyond its end.
    EXPECT_EQ(PtrToXHand(*h + 6, h, 4), noErr);
    EXPECT_EQ(contents(h), "6789");
    DisposeHandle(h);

    h = handle_of("abc");
    // Source and destination are the same handle, so locking the source also forbids the growth.
    // The error leaves the contents whole, and the lock is taken off again.
    EXPECT_EQ(HandAndHand(h, h), memPurErr) << "a is locked while it is appended to itself";
    EXPECT_EQ(contents(h), "abc");
    EXPECT_EQ(HGetState(h), 0);
    DisposeHandle(h);
}

TEST_F(MemoryCopyTest, FailedCopiesAnswerNil)
{
    void *inout = nullptr;
    EXPECT_EQ(PtrToHandTrap(&inout, 4), memAZErr) << "nil source";
    EXPECT_EQ(inout, nullptr);
    inout = const_cast<char *>("x");
    EXPECT_EQ(PtrToHandTrap(&inout, 0x7FFFFFFF), memFullErr);
    EXPECT_EQ(inout, nullptr);

    Handle empty = NewEmptyHandle();
    // A second variable is passed, because the failed call sets it to nil; the empty handle would
    // otherwise be lost and could not be disposed of.
    Handle copy = empty;
    EXPECT_EQ(HandToHand(&copy), nilHandleErr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(PtrAndHand("x", empty, 1), nilHandleErr);
    DisposeHandle(empty);

    Handle h = handle_of("keep");
    EXPECT_EQ(PtrAndHand(nullptr, h, 3), memAZErr);
    EXPECT_EQ(contents(h), "keep") << "refused before anything changes";
    // The 4 bytes present plus 0x7FFFFFFF exceed the largest signed 32-bit value. A sum that
    // wrapped to a negative size would count as zero and wipe the handle, and the literal is far
    // shorter than the count, so the refusal must come before any copying.
    EXPECT_EQ(PtrAndHand("x", h, 0x7FFFFFFF), memFullErr);
    EXPECT_EQ(contents(h), "keep");
    DisposeHandle(h);
}

TEST_F(MemoryCopyTest, BlockMoveHandlesOverlapBothWays)
{
    char buffer[] = "abcdefghij";
    // Moving up: "abcde" lands two places on, over its own tail. A plain forward copy would read
    // bytes it had already replaced and repeat "ab".
    BlockMove(buffer, buffer + 2, 5);
    EXPECT_STREQ(buffer, "ababcdehij");
    EXPECT_EQ(lg_current_trap, 0xA02E);
    // Moving down: the source "bcde" starts at index 3 and goes to the front, overlapping in the
    // other direction. The data form leaves a word 0x200 above that of BlockMove.
    BlockMoveData(buffer + 3, buffer, 4);
    EXPECT_STREQ(buffer, "bcdecdehij");
    EXPECT_EQ(lg_current_trap, 0xA22E);
    BlockMove(buffer, buffer + 1, 0);
    // A negative count must copy nothing. Taken as an unsigned length it would be huge and run far
    // past the buffer.
    BlockMove(buffer, buffer + 1, -5);
    EXPECT_STREQ(buffer, "bcdecdehij");
}

} // namespace

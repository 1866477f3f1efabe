/* Bad handles, pointers and sizes given to every call: each answers its
 * result code, reads nothing it does not own and changes nothing. Under the
 * address sanitizer a read of freed or foreign memory fails the test. */
#include "tests/core/test_memory_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using lorvo_test::block_of;

// Fixture shared by the tests below. SetUp builds one good handle, one empty handle and one good
// pointer, then makes bad ones from them: a disposed handle, a disposed pointer and a block from
// the C heap. TearDown reads the good blocks and the foreign block back, so each test also proves
// that its refused calls wrote into none of them. A test that changes one of these on purpose must
// put it back before it ends.
class MemoryBadInputTest : public lorvo_test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        // The books compared later are those of SysZone, so the fixture's own blocks are made with
        // it as the current zone.
        SetZone(SysZone);
        empty_ = NewEmptyHandle();
        good_ = NewHandle(16);
        std::memcpy(*good_, "0123456789abcdef", 16);
        pointer_ = NewPtr(16);
        std::memcpy(pointer_, "fedcba9876543210", 16);
        /* Disposed last, so that nothing in SetUp takes its master pointer
         * again. */
        freed_handle_ = NewHandle(8);
        freed_pointer_ = NewPtr(8);
        DisposePtr(freed_pointer_);
        // The 16-byte alignment lets this address get past the alignment checks, so the refusal
        // has to come from the ownership test (memWZErr) and not from memAdrErr. The size is a
        // multiple of the alignment, as aligned_alloc asks.
        foreign_ = static_cast<char *>(std::aligned_alloc(16, 64));
        std::memset(foreign_, 0x33, 64);
        /* A word in foreign memory that holds a pointer: it looks like a
         * handle to anyone who reads it. */
        std::memcpy(foreign_, &pointer_, sizeof pointer_);
        // From here on freed_handle_ must stay unused. A handle made after this could be given the
        // same master pointer, and the "disposed" cases would then pass a live handle.
        DisposeHandle(freed_handle_);
    }
    void TearDown() override
    {
        EXPECT_EQ(std::string(*good_, 16), "0123456789abcdef") << "the good handle is untouched";
        EXPECT_EQ(std::string(pointer_, 16), "fedcba9876543210") << "the good pointer is untouched";
        // The first bytes hold the copy of pointer_, not the filler, so the check starts after
        // them: with 8-byte pointers it covers bytes 8 to 63.
        for (int i = static_cast<int>(sizeof(Ptr)); i < 64; ++i)
            EXPECT_EQ(foreign_[i], 0x33) << "foreign memory untouched at " << i;
        DisposeHandle(good_);
        DisposeHandle(empty_);
        // MemError tells of the latest call only, so this checks that disposing the empty handle
        // succeeds.
        EXPECT_EQ(MemError(), noErr);
        DisposePtr(pointer_);
        std::free(foreign_);
        MemoryTest::TearDown();
    }

    /* What a call may not change: the zone's books. */
    struct Books {
        SInt32 counter;
        SInt16 handles;
        Ptr free_list;
        Ptr staging;
        // Compares member by member. The two pointers are compared as addresses, so a free list
        // with another head counts as a change even if its length is the same.
        bool operator==(const Books &) const = default;
    };
    // Returns a copy, so a snapshot taken before a call keeps its values while the zone moves on.
    static Books books() { return {SysZone->zcbFree, SysZone->cntHandles, SysZone->hFstFree, SysZone->allocPtr}; }

    Handle good_ = nullptr;
    Handle empty_ = nullptr;
    Ptr pointer_ = nullptr;
    // Dangling on purpose, like freed_pointer_: both are only passed to calls and must never be
    // dereferenced by a test.
    Handle freed_handle_ = nullptr;
    Ptr freed_pointer_ = nullptr;
    char *foreign_ = nullptr;
};

// One bad handle and the code it must produce. The code depends on the handle alone, so a single
// table serves every call it is tried with.
struct BadHandle {
    const char *name;
    std::function<Handle()> make;
    OSErr expected; /* for calls that need data; empty-allowed calls agree */
};

// One call under test. The wrapper checks the call's own return value, while the loop that runs it
// checks MemError and the books.
struct HandleCall {
    const char *name;
    std::function<void(Handle)> call;
};

TEST_F(MemoryBadInputTest, BadHandlesAreRefusedByEveryCall)
{
    // The expected codes show the order of the checks: nil first, then alignment, then whether the
    // address is a live master pointer. Offsets 1 and 2 from good_ fail on alignment; offset 4 is
    // aligned well enough to be looked up and is refused as memWZErr.
    const BadHandle bad[] = {
        {"nil", [] { return Handle{nullptr}; }, memAZErr},
        {"odd", [&] { return reinterpret_cast<Handle>(reinterpret_cast<char *>(good_) + 1); }, memAdrErr},
        {"two off", [&] { return reinterpret_cast<Handle>(reinterpret_cast<char *>(good_) + 2); }, memAdrErr},
        {"inside a master pointer",
         [&] { return reinterpret_cast<Handle>(reinterpret_cast<char *>(good_) + 4); }, memWZErr},
        {"disposed", [&] { return freed_handle_; }, memWZErr},
        {"foreign word", [&] { return reinterpret_cast<Handle>(foreign_); }, memWZErr},
        {"a pointer as handle", [&] { return reinterpret_cast<Handle>(pointer_); }, memWZErr},
        {"handle data as handle", [&] { return reinterpret_cast<Handle>(*good_); }, memWZErr},
    };
    // Written through its address by the two Temp calls in the table, which capture it by
    // reference, so it has to outlive the loop.
    OSErr temp_err = 0;
    // Refusal shows differently in the return values: GetHandleSize gives 0 and HandleZone gives
    // nil, while InlineGetHandleSize and HGetState give the error code itself, the latter narrowed
    // to SInt8. HandAndHand is listed twice so that the bad handle is tried both as destination
    // and as source.
    const HandleCall calls[] = {
        {"DisposeHandle", [](Handle h) { DisposeHandle(h); }},
        {"SetHandleSize", [](Handle h) { SetHandleSize(h, 4); }},
        {"ReallocateHandle", [](Handle h) { ReallocateHandle(h, 4); }},
        {"EmptyHandle", [](Handle h) { EmptyHandle(h); }},
        {"InlineGetHandleSize", [](Handle h) { const Size r = InlineGetHandleSize(h); EXPECT_EQ(r, MemError()); }},
        {"GetHandleSize", [](Handle h) { EXPECT_EQ(GetHandleSize(h), 0); }},
        {"HandleZone", [](Handle h) { EXPECT_EQ(HandleZone(h), nullptr); }},
        {"HGetState", [](Handle h) { const SInt8 r = HGetState(h); EXPECT_EQ(r, static_cast<SInt8>(MemError())); }},
        {"HSetState", [](Handle h) { HSetState(h, static_cast<SignedByte>(0x80)); }},
        {"HLock", [](Handle h) { HLock(h); }},
        {"HUnlock", [](Handle h) { HUnlock(h); }},
        {"HPurge", [](Handle h) { HPurge(h); }},
        {"HNoPurge", [](Handle h) { HNoPurge(h); }},
        {"HSetRBit", [](Handle h) { HSetRBit(h); }},
        {"HClrRBit", [](Handle h) { HClrRBit(h); }},
        {"MoveHHi", [](Handle h) { MoveHHi(h); }},
        {"HLockHi", [](Handle h) { HLockHi(h); }},
        {"PtrAndHand", [](Handle h) { const OSErr r = PtrAndHand("xyz", h, 3); EXPECT_EQ(r, MemError()); }},
        {"PtrToXHand", [](Handle h) { const OSErr r = PtrToXHand("xyz", h, 3); EXPECT_EQ(r, MemError()); }},
        {"HandAndHand to", [&](Handle h) { const OSErr r = HandAndHand(good_, h); EXPECT_EQ(r, MemError()); }},
        {"HandAndHand from", [&](Handle h) { const OSErr r = HandAndHand(h, empty_); EXPECT_EQ(r, MemError()); }},
        {"HandToHand",
         [](Handle h) {
             // HandToHand replaces the handle it is given the address of, so it works on a local
             // copy. On refusal that copy must become nil, so the caller is not left holding the
             // bad handle as if it were the duplicate.
             Handle inout = h;
             const OSErr r = HandToHand(&inout);
             EXPECT_EQ(r, MemError());
             EXPECT_EQ(inout, nullptr);
         }},
        {"TempHLock", [&](Handle h) { TempHLock(h, &temp_err); EXPECT_EQ(temp_err, MemError()); }},
        {"TempDisposeHandle", [&](Handle h) { TempDisposeHandle(h, &temp_err); EXPECT_EQ(temp_err, MemError()); }},
    };
    // Runs the full cross product, 24 calls by 8 bad handles. No entry may succeed or change the
    // fixture, because the later rounds use the same good_, empty_ and pointer_ again.
    for (const HandleCall &call : calls) {
        for (const BadHandle &b : bad) {
            SCOPED_TRACE(std::string(call.name) + " with " + b.name);
            const Books before = books();
            // No expected code is 1, so a call that returns without setting the error is caught,
            // and so is a code left over from the round before.
            MemErr = 1;
            call.call(b.make());
            EXPECT_EQ(MemError(), b.expected);
            EXPECT_TRUE(books() == before) << "the zone's books changed";
        }
    }
    // The alignment calls are checked apart from the table, by their effect and not through
    // MemError.
    EXPECT_EQ(lg_memory_get_align(freed_handle_), nullptr);
    lg_memory_set_align(reinterpret_cast<Handle>(foreign_), foreign_);
    // TearDown skips this first word of the foreign block, so a write to it has to be caught here.
    EXPECT_EQ(*reinterpret_cast<Ptr *>(foreign_), pointer_);
    EXPECT_EQ(HGetState(good_), 0) << "HandAndHand gave the state back";
}

TEST_F(MemoryBadInputTest, EmptyHandlesWhereDataIsNeeded)
{
    Handle empty = empty_;
    const HandleCall calls[] = {
        {"SetHandleSize", [](Handle h) { SetHandleSize(h, 4); }},
        {"EmptyHandle", [](Handle h) { EmptyHandle(h); }},
        {"HLock", [](Handle h) { HLock(h); }},
        {"HSetState", [](Handle h) { HSetState(h, 0); }},
        {"MoveHHi", [](Handle h) { MoveHHi(h); }},
        {"PtrAndHand", [](Handle h) { PtrAndHand("x", h, 1); }},
    };
    for (const HandleCall &call : calls) {
        SCOPED_TRACE(call.name);
        call.call(empty);
        // An empty handle is a valid handle without data, so the answer is nilHandleErr and not
        // memWZErr. SetHandleSize does not allocate a block for it either: the master pointer
        // stays nil.
        EXPECT_EQ(MemError(), nilHandleErr);
        EXPECT_EQ(*empty, nullptr);
    }
    /* The calls that accept an empty handle. */
    EXPECT_EQ(HandleZone(empty), SysZone);
    // The loop ended with nilHandleErr, so noErr here shows that HandleZone sets the error on
    // success too.
    EXPECT_EQ(MemError(), noErr);
}

// The pointer counterpart of BadHandle: the address is made at the moment of use, with the code it
// must produce.
struct BadPointer {
    const char *name;
    std::function<Ptr()> make;
    OSErr expected;
};

TEST_F(MemoryBadInputTest, BadPointersAreRefusedByEveryCall)
{
    // Aligned so that it passes the alignment check, and zeroed so that the loop after the calls
    // can see any write into it.
    alignas(16) char stack_block[64] = {};
    // Pointers need a coarser alignment than handles: offset 4 is already memAdrErr here, and only
    // offset 8 gets as far as the ownership test and memWZErr.
    const BadPointer bad[] = {
        {"nil", [] { return Ptr{nullptr}; }, memAZErr},
        {"odd", [&] { return pointer_ + 1; }, memAdrErr},
        {"four off", [&] { return pointer_ + 4; }, memAdrErr},
        {"inside the block", [&] { return pointer_ + 8; }, memWZErr},
        {"disposed", [&] { return freed_pointer_; }, memWZErr},
        {"from the C heap", [&] { return foreign_; }, memWZErr},
        {"on the stack", [&] { return stack_block; }, memWZErr},
        {"handle data", [&] { return *good_; }, memWZErr},
        {"a master pointer", [&] { return reinterpret_cast<Ptr>(good_); }, memWZErr},
    };
    struct PointerCall {
        const char *name;
        std::function<void(Ptr)> call;
    } const calls[] = {
        {"DisposePtr", [](Ptr p) { DisposePtr(p); }},
        {"SetPtrSize", [](Ptr p) { SetPtrSize(p, 2); }},
        {"GetPtrSizeTrap", [](Ptr p) { EXPECT_EQ(GetPtrSizeTrap(p), 0); }},
        {"PtrZone", [](Ptr p) { EXPECT_EQ(PtrZone(p), nullptr); }},
    };
    for (const PointerCall &call : calls) {
        for (const BadPointer &b : bad) {
            SCOPED_TRACE(std::string(call.name) + " with " + b.name);
            const Books before = books();
            MemErr = 1;
            call.call(b.make());
            EXPECT_EQ(MemError(), b.expected);
            EXPECT_TRUE(books() == before) << "the zone's books changed";
        }
    }
    for (char c : stack_block)
        EXPECT_EQ(c, 0);

    /* RecoverHandle takes handle data, and refuses the rest alike. */
    for (const BadPointer &b : bad) {
        // The data of the good handle is the one entry that is valid for RecoverHandle, so it is
        // left out.
        if (b.make() == *good_)
            continue;
        SCOPED_TRACE(std::string("RecoverHandle with ") + b.name);
        EXPECT_EQ(RecoverHandle(b.make()), nullptr);
        EXPECT_EQ(MemError(), b.expected);
    }
}

/* Many blocks of one size given back together, more than are ever kept
 * for reuse: every old data address is refused as a pointer and as handle
 * data, whether its block is kept or freed, and nothing is read from it. */
TEST_F(MemoryBadInputTest, DataOfDisposedBlocksIsRefusedByEveryCall)
{
    constexpr int kCount = 100;
    // Filled in pairs, handle data at even places and pointers at odd ones, so a failure traced as
    // 7 belongs to pointers[3].
    std::vector<Ptr> stale;
    std::vector<Handle> handles;
    std::vector<Ptr> pointers;
    for (int i = 0; i < kCount; ++i) {
        handles.push_back(NewHandle(64));
        pointers.push_back(NewPtr(64));
        ASSERT_NE(handles.back(), nullptr);
        ASSERT_NE(pointers.back(), nullptr);
        // The data address has to be noted while the handle is alive; after DisposeHandle its
        // master pointer may not be read.
        stale.push_back(*handles.back());
        stale.push_back(pointers.back());
    }
    for (int i = 0; i < kCount; ++i) {
        DisposeHandle(handles[static_cast<std::size_t>(i)]);
        DisposePtr(pointers[static_cast<std::size_t>(i)]);
        ASSERT_EQ(MemError(), noErr);
    }
    // Nothing in this loop may allocate, or an old address could become a live block again and be
    // rightly accepted. One snapshot covers all five calls for an address.
    for (std::size_t i = 0; i < stale.size(); ++i) {
        SCOPED_TRACE(i);
        const Books before = books();
        EXPECT_EQ(RecoverHandle(stale[i]), nullptr);
        EXPECT_EQ(MemError(), memWZErr);
        EXPECT_EQ(GetPtrSizeTrap(stale[i]), 0);
        EXPECT_EQ(MemError(), memWZErr);
        EXPECT_EQ(PtrZone(stale[i]), nullptr);
        EXPECT_EQ(MemError(), memWZErr);
        SetPtrSize(stale[i], 8);
        EXPECT_EQ(MemError(), memWZErr);
        DisposePtr(stale[i]);
        EXPECT_EQ(MemError(), memWZErr);
        EXPECT_TRUE(books() == before) << "the zone's books changed";
    }
#if defined(__SANITIZE_ADDRESS__)
    /* A client reading through an old pointer is caught, kept block or
     * not. */
    for (std::size_t i = 0; i < stale.size(); ++i)
        EXPECT_TRUE(__asan_address_is_poisoned(stale[i])) << i;
#endif
    /* Blocks of that size handed out again are whole and usable. */
    for (int i = 0; i < kCount; ++i) {
        Handle h = NewHandle(64);
        ASSERT_NE(h, nullptr);
#if defined(__SANITIZE_ADDRESS__)
        // Gives the first poisoned address in the range or nil, so this checks all 64 bytes and
        // not just the start.
        EXPECT_EQ(__asan_region_is_poisoned(*h, 64), nullptr);
#endif
        std::memset(*h, 0x42, 64);
        handles[static_cast<std::size_t>(i)] = h;
    }
    for (Handle h : handles) {
        // An address refused as stale above may be in use again here, and must now lead to its new
        // handle.
        EXPECT_EQ(RecoverHandle(*h), h);
        DisposeHandle(h);
        EXPECT_EQ(MemError(), noErr);
    }
}

TEST_F(MemoryBadInputTest, DamagedPointerBlocks)
{
    Ptr p = NewPtr(8);
    // Kept so that the block can be made whole again; with the damaged tag even the final
    // DisposePtr would be refused.
    const UInt8 tag = block_of(p)->tag;
    block_of(p)->tag = kLgBlockDamaged;
    // The unary plus turns each lambda into a plain function pointer. Without it each would have
    // its own type and the list could not be deduced. DisposePtr goes first, so the later calls
    // also depend on its having left the block in place.
    for (auto call : {+[](Ptr q) { DisposePtr(q); }, +[](Ptr q) { SetPtrSize(q, 1); },
                      +[](Ptr q) { GetPtrSizeTrap(q); }}) {
        call(p);
        EXPECT_EQ(MemError(), memBCErr);
    }
    block_of(p)->tag = tag;
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
}

TEST_F(MemoryBadInputTest, SizesBelowZeroAndAboveTheLimit)
{
    /* A master pointer on hand, so that no refused call runs MoreMasters. */
    if (!SysZone->hFstFree)
        MoreMasters();
    // Taken after MoreMasters, which itself changes the books.
    const Books before = books();
    // The largest signed 32-bit value, where adding a header size could overflow, and the first
    // size past the limit.
    for (Size huge : {Size{0x7FFFFFFF}, kLgMaxBlockSize + 1}) {
        SCOPED_TRACE(huge);
        EXPECT_EQ(NewHandle(huge), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        EXPECT_EQ(NewHandleClear(huge), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        EXPECT_EQ(NewPtr(huge), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        EXPECT_TRUE(books() == before) << "the refused handle's master pointer went back";

        SetHandleSize(good_, huge);
        EXPECT_EQ(MemError(), memFullErr);
        ReallocateHandle(good_, huge);
        EXPECT_EQ(MemError(), memFullErr);
        EXPECT_EQ(GetHandleSize(good_), 16) << "refused before the old block goes";
        ReserveMem(huge);
        EXPECT_EQ(MemError(), memFullErr);
        // A refused reservation leaves no staging address behind.
        EXPECT_EQ(SysZone->allocPtr, nullptr);
    }
    Handle h = NewHandle(10);
    // A negative size counts as zero here: the handle goes from 10 bytes to 0 and the call
    // succeeds.
    SetHandleSize(h, -1);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 0);
    ReallocateHandle(h, -1);
    EXPECT_EQ(MemError(), noErr);
    // A handle of size 0 still has a data address, which sets it apart from an empty handle.
    EXPECT_NE(*h, nullptr) << "a negative size does nothing";
    DisposeHandle(h);
    Ptr p = NewPtr(10);
    SetPtrSize(p, -1);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSizeTrap(p), 0);
    DisposePtr(p);
}

TEST_F(MemoryBadInputTest, ACurrentZoneThatNamesNoZoneIsRefused)
{
    // Aligned, but inside the filler bytes of the foreign block. The refusals are expected from
    // the calls that use the current zone, and TearDown finds any write made to it as if it were a
    // zone.
    SetZone(reinterpret_cast<THz>(foreign_ + 16));
    EXPECT_EQ(NewHandle(4), nullptr);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(NewPtr(4), nullptr);
    EXPECT_EQ(NewEmptyHandle(), nullptr);
    MoreMasters();
    EXPECT_EQ(MemError(), memWZErr);
    SetGrowZone(nullptr);
    EXPECT_EQ(MemError(), memWZErr);
    // FreeMem and CompactMem still answer fixed figures with such a zone.
    EXPECT_EQ(FreeMem(), 0x1000000);
    EXPECT_EQ(CompactMem(10), 0);
    /* The system variants still work. */
    Handle h = NewHandleSys(4);
    EXPECT_NE(h, nullptr);
    DisposeHandle(h);
    // Put back before TearDown frees the memory that the current zone points into.
    SetZone(SysZone);
}

TEST_F(MemoryBadInputTest, NilResultAddressesAreSkipped)
{
    PurgeSpace(nullptr, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(MaxMem(nullptr), 0x1000000);
    EXPECT_EQ(HandToHand(nullptr), memAZErr);
    EXPECT_EQ(PtrToHandTrap(nullptr, 4), memAZErr);
    // BlockMove is tried with nil on each side in turn; TearDown shows that pointer_ kept its
    // bytes.
    BlockMove(nullptr, pointer_, 4);
    EXPECT_EQ(MemError(), memAZErr);
    BlockMove(pointer_, nullptr, 4);
    EXPECT_EQ(MemError(), memAZErr);
    Handle h = NewHandle(4);
    TempHLock(h, nullptr);
    // The lock is taken even though there is nowhere to store the result. As a signed byte 0x80
    // reads as -128, so the cast is needed for it to equal 128.
    EXPECT_EQ(static_cast<UInt8>(HGetState(h)), 0x80);
    TempHUnlock(h, nullptr);
    DisposeHandle(h);
}

} // namespace

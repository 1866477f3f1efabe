/* Zones: master-pointer allotments, the application zone and its limit,
 * temporary memory, the space figures, the memory Gestalt selectors, and the
 * two internal inconsistencies that stop the program. */
#include "tests/core/test_memory_support.h"

#include <mac/Gestalt.h>
#include <mac/LowMem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using lorvo_test::counter_of;
using lorvo_test::four_cc;

// Drives the zone calls and compares their answers with the zone header, above all the free
// counter zcbFree, and with the low-memory limits HeapEnd and ApplLimit. Tests build zones in the
// static buffers below or use the system zone, whose counter SpaceFigures puts back; the base
// fixture restores TheZone and MMU32Bit. Temporary memory has a fixture of its own, which starts
// its tests without a temporary zone. The resource hook and the Gestalt slot are swapped for
// recorders that write to globals, reset before use. The last test damages a zone header inside a
// child process.
class MemoryZoneTest : public lorvo_test::MemoryTest {};

/* Zones of the tests' own live in static memory: a zone is never taken
 * back, so its header must outlive every test. */
alignas(16) char zone_a[8192];
alignas(16) char partition[65536];

// The zone header sits at the very start of the memory, so the zone's address is the buffer's. It
// is returned even when the call was refused, which is why callers look at MemError before using
// it.
THz make_zone(char *memory, std::size_t size, SInt16 masters)
{
    InitZoneRec params{memory, memory + size, masters, nullptr};
    InitZoneTrap(&params);
    return reinterpret_cast<THz>(memory);
}

TEST_F(MemoryZoneTest, InitZoneFillsTheHeaderAndMakesTheZoneCurrent)
{
    THz zone = make_zone(zone_a, sizeof zone_a, 0);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetZone(), zone);
    EXPECT_EQ(zone->moreMast, 64) << "an allotment below 1 means 64";
    const auto limit = reinterpret_cast<std::uintptr_t>(zone_a + sizeof zone_a);
    // The limit is cut down to a multiple of 8 and the last 20 bytes stay outside: zone_a is
    // aligned and 8192 long, so bkLim is zone_a + 8172.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zone->bkLim), (limit & ~std::uintptr_t{7}) - 20);
    EXPECT_EQ(zone->heapType, static_cast<SInt8>(0xFF));
    EXPECT_EQ(zone->flags, 0);
    EXPECT_EQ(zone->cntHandles, 0);
    /* The counter starts at the room above the header, less the first block
     * of master pointers. */
    const std::int64_t room = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(zone->bkLim)) -
                              static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(zone_a) + sizeof(Zone));
    EXPECT_EQ(counter_of(zone), room - static_cast<std::int64_t>(lg_memory_physical_size(64 * sizeof(MasterPointer))));
    EXPECT_EQ(SysZone->flags, 32) << "the system zone's flags";
}

TEST_F(MemoryZoneTest, InitZoneRefusesBadParameters)
{
    THz before = GetZone();
    // The misaligned case keeps start below limit, so that being 3 bytes off an aligned address is
    // the one thing wrong with it and memAdrErr is told apart from memFullErr.
    struct {
        const char *name;
        Ptr start;
        Ptr limit;
        OSErr expected;
    } const cases[] = {
        {"nil start", nullptr, zone_a + 100, memFullErr},
        {"start at the limit", zone_a, zone_a, memFullErr},
        {"start above the limit", zone_a + 200, zone_a + 100, memFullErr},
        {"misaligned start", zone_a + 3, zone_a + 4000, memAdrErr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InitZoneRec params{c.start, c.limit, 8, nullptr};
        InitZoneTrap(&params);
        EXPECT_EQ(MemError(), c.expected);
        EXPECT_EQ(GetZone(), before);
    }
    InitZoneTrap(nullptr);
    EXPECT_EQ(MemError(), memAZErr);
}

TEST_F(MemoryZoneTest, MoreMastersAddsTheAllotmentWhenTheListRunsOut)
{
    for (SInt16 allotment : {SInt16{64}, SInt16{16}}) {
        SCOPED_TRACE(allotment);
        THz zone = make_zone(zone_a, sizeof zone_a, allotment);
        ASSERT_EQ(MemError(), noErr);
        const SInt32 fresh = counter_of(zone);
        std::vector<Handle> handles;
        for (SInt16 i = 0; i < allotment; ++i) {
            handles.push_back(NewEmptyHandle());
            ASSERT_NE(handles.back(), nullptr);
        }
        EXPECT_EQ(counter_of(zone), fresh) << "the first allotment came with the zone";
        for (std::size_t i = 1; i < handles.size(); ++i)
            EXPECT_EQ(reinterpret_cast<char *>(handles[i]) - reinterpret_cast<char *>(handles[i - 1]),
                      static_cast<std::ptrdiff_t>(sizeof(MasterPointer)))
                << "chained in address order";
        EXPECT_EQ(zone->cntHandles, allotment);

        // The list is now empty, so this handle, the 17th for an allotment of 16, costs a whole
        // new block of master pointers.
        handles.push_back(NewEmptyHandle());
        ASSERT_NE(handles.back(), nullptr);
        const std::uint64_t block =
            lg_memory_physical_size(static_cast<std::int64_t>(allotment) * sizeof(MasterPointer));
        EXPECT_EQ(counter_of(zone), fresh - static_cast<SInt32>(block)) << "one more block of master pointers";

        // MoreMasters adds a block even though allotment - 1 master pointers are still unused, so
        // two blocks have now been taken from the counter.
        MoreMasters();
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(counter_of(zone), fresh - 2 * static_cast<SInt32>(block));

        for (Handle h : handles)
            DisposeHandle(h);
        EXPECT_EQ(zone->cntHandles, 0);
        /* Disposed master pointers go back to the front of the list. */
        Handle again = NewEmptyHandle();
        EXPECT_EQ(again, handles.back());
        DisposeHandle(again);
    }
}

TEST_F(MemoryZoneTest, ApplicationZoneAndItsLimit)
{
    SetApplBase(nullptr);
    EXPECT_EQ(MemError(), memFullErr);

    SetApplBase(partition);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(ApplicationZone(), reinterpret_cast<THz>(partition));
    EXPECT_EQ(GetZone(), ApplicationZone());
    EXPECT_EQ(LMGetHeapEnd(), partition + 6144);
    EXPECT_EQ(lg_lowmem_lmgethighheapmark(), partition + 6144);
    EXPECT_EQ(ApplZone->gzProc, &lg_memory_applgzproc);

    SetApplLimit(partition + 1000);
    EXPECT_EQ(MemError(), memBCErr) << "below HeapEnd";
    SetApplLimit(partition + sizeof partition);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetApplLimit(), partition + sizeof partition);
    SetApplLimit(partition + 6143);
    EXPECT_EQ(MemError(), memBCErr);
    EXPECT_EQ(GetApplLimit(), partition + sizeof partition) << "ApplLimit unchanged";

    Size grow = -1;
    EXPECT_EQ(MaxMem(&grow), 0x1000000);
    // 65536 - 6144 gives 59392 bytes by which the zone can still grow.
    EXPECT_EQ(grow, static_cast<Size>(sizeof partition - 6144)) << "ApplLimit - HeapEnd in the application zone";

    /* The grow-zone procedure raises the limit by whole kilobytes, up to
     * ApplLimit less 20. */
    EXPECT_EQ(lg_memory_applgzproc(0), 0);
    Ptr limit = ApplZone->bkLim;
    // One byte asked for is answered with a whole kilobyte, and bkLim and HeapEnd move together by
    // 1024, keeping their distance.
    EXPECT_EQ(lg_memory_applgzproc(1), 1024);
    EXPECT_EQ(ApplZone->bkLim, limit + 1024);
    EXPECT_EQ(LMGetHeapEnd(), partition + 6144 + 1024);

    MaxApplZone();
    // After MaxApplZone bkLim stands 20 below HeapEnd and HeapEnd has met ApplLimit, so the
    // grow-zone procedure has nothing more to give.
    EXPECT_EQ(ApplZone->bkLim, partition + sizeof partition - 20);
    EXPECT_EQ(LMGetHeapEnd(), partition + sizeof partition) << "HeapEnd follows the limit up to ApplLimit";
    EXPECT_EQ(lg_memory_applgzproc(4096), 0) << "no room left";

    /* The system zone answers no growth. */
    SetZone(SysZone);
    grow = -1;
    MaxMem(&grow);
    EXPECT_EQ(grow, 0);
}

TEST_F(MemoryZoneTest, SpaceFigures)
{
    SetZone(SysZone);
    // The system zone outlives this test, so its counter is kept and put back at the end.
    const SInt32 saved = SysZone->zcbFree;
    // 50000 lies far below 16 MB (0x1000000), so MaxBlock and PurgeSpace are seen to answer the
    // floor and not the counter.
    SysZone->zcbFree = 50000;
    EXPECT_EQ(MaxBlock(), 0x1000000);
    EXPECT_EQ(StackSpace(), 0x800000);
    SInt32 total = 0, contiguous = 0;
    PurgeSpace(&total, &contiguous);
    EXPECT_EQ(total, 0x1000000);
    EXPECT_EQ(contiguous, 0x1000000);
    EXPECT_EQ(MemError(), noErr);

    EXPECT_LE(counter_of(SysZone), 0xFFFFFF);
    EXPECT_EQ(FreeMem(), 0x1000000) << "never less than 16 MB";
    const SInt32 before = counter_of(SysZone);
    EXPECT_EQ(CompactMem(before), before) << "enough already";
    // A request above the counter is added to it: the answer is the old counter plus 0x2000000.
    // That lifts it past 16 MB, where FreeMem shows the counter itself, and PurgeMem(0x100) finds
    // enough and changes nothing.
    EXPECT_EQ(CompactMem(0x2000000), before + 0x2000000);
    EXPECT_EQ(FreeMem(), before + 0x2000000) << "the counter once it is above 16 MB";
    EXPECT_EQ(PurgeMem(0x100), before + 0x2000000);
    SysZone->zcbFree = before;

    const SInt32 reserved_before = counter_of(SysZone);
    // The answer is the block's physical size: 100 bytes take 120, as NewPtr(100) confirms by
    // lowering the counter by the same 120.
    EXPECT_EQ(ReserveMem(100), 120);
    EXPECT_EQ(counter_of(SysZone), reserved_before) << "reserving does not count the block";
    Ptr p = NewPtr(100);
    EXPECT_EQ(counter_of(SysZone), reserved_before - 120);
    DisposePtr(p);
    SysZone->zcbFree = saved;
}

TEST_F(MemoryZoneTest, ReserveMemRaisesALowCounterAndTheApplicationLimit)
{
    SetApplBase(partition);
    ASSERT_EQ(MemError(), noErr);
    ApplZone->zcbFree = 10;
    Ptr limit = ApplZone->bkLim;
    Ptr heap_end = LMGetHeapEnd();
    // 1000 bytes need 1016 and the counter has 10, so the call adds the full 1016, not just the
    // 1006 lacking: the counter becomes 1026, and bkLim and HeapEnd rise by the same 1016.
    EXPECT_EQ(ReserveMem(1000), 1016);
    EXPECT_EQ(counter_of(ApplZone), 1026);
    EXPECT_EQ(ApplZone->bkLim, limit + 1016);
    EXPECT_EQ(LMGetHeapEnd(), heap_end + 1016);
}

TEST_F(MemoryZoneTest, StripAddressFollowsMMU32Bit)
{
    Ptr high = reinterpret_cast<Ptr>(std::uintptr_t{0x00007F1234567890});
    EXPECT_EQ(LMGetMMU32Bit(), 1);
    EXPECT_EQ(lg_memory_stripaddress(high), high);
    EXPECT_EQ(lg_memory_translate24to32(high), high);
    MMU32Bit = 0;
    // With MMU32Bit at 0 only the low 24 bits stay: 0x00007F1234567890 becomes 0x567890. TearDown
    // puts MMU32Bit back.
    EXPECT_EQ(lg_memory_stripaddress(high), reinterpret_cast<Ptr>(std::uintptr_t{0x567890}));
}

TEST_F(MemoryZoneTest, LayoutDescriptorsTravelWithTheMasterPointer)
{
    static const int descriptor = 0;
    Handle h = NewHandle(4);
    EXPECT_EQ(lg_memory_get_align(h), nullptr);
    lg_memory_set_align(h, &descriptor);
    EXPECT_EQ(lg_memory_get_align(h), &descriptor);
    // Growing from 4 to 5000 bytes may move the block, but the master pointer keeps its place, and
    // the descriptor must stay with it.
    SetHandleSize(h, 5000);
    EXPECT_EQ(lg_memory_get_align(h), &descriptor);
    EXPECT_EQ(lg_memory_get_align(nullptr), nullptr);
    lg_memory_set_align(nullptr, &descriptor);
    DisposeHandle(h);
    Handle again = NewEmptyHandle();
    // The freed master pointer is the next one handed out, so an old descriptor left in it would
    // be taken for the new handle's.
    EXPECT_EQ(again, h);
    EXPECT_EQ(lg_memory_get_align(again), nullptr) << "a reused master pointer starts clean";
    DisposeHandle(again);
    EXPECT_EQ(lg_memory_assert_locked(nullptr), 1);
}

/* ---- The resource bit ------------------------------------------------ */

struct HookSeen {
    int calls = 0;
    Handle handle = nullptr;
    char first = 0;
    Size size = -1;
} hook_seen;

void recording_hook(Handle h)
{
    hook_seen.calls++;
    hook_seen.handle = h;
    hook_seen.first = **h; /* the block is still there */
    hook_seen.size = GetHandleSize(h);
}

TEST_F(MemoryZoneTest, DisposingOfAResourceHandleLetsTheResourceManagerDetachItFirst)
{
    hook_seen = HookSeen{};
    lg_memory_resource_dispose_hook = &recording_hook;
    Handle plain = NewHandle(3);
    DisposeHandle(plain);
    EXPECT_EQ(hook_seen.calls, 0) << "only blocks with the resource bit";

    Handle resource = NewHandle(3);
    **resource = 'R';
    HSetRBit(resource);
    DisposeHandle(resource);
    // MemError is read before HandleZone, since asking for the zone of a disposed handle sets
    // memWZErr and would hide the result of DisposeHandle.
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(hook_seen.calls, 1);
    EXPECT_EQ(hook_seen.handle, resource);
    EXPECT_EQ(hook_seen.first, 'R');
    EXPECT_EQ(hook_seen.size, 3);
    EXPECT_EQ(HandleZone(resource), nullptr) << "disposed afterwards all the same";
    EXPECT_EQ(MemError(), memWZErr);

    // Takes the recorder out for the tests that follow and covers the case of no hook at all.
    lg_memory_resource_dispose_hook = nullptr;
    resource = NewHandle(3);
    HSetRBit(resource);
    DisposeHandle(resource);
    EXPECT_EQ(MemError(), noErr) << "without a hook the handle is simply disposed";
}

/* ---- Temporary memory ------------------------------------------------ */

class MemoryTempTest : public lorvo_test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        /* A zone left by a query of an earlier test goes with its (none)
         * handles: a handle made and disposed of releases it. */
        if (lg_memory_temp_zone) {
            OSErr err;
            // TempNewHandle runs first, as the argument of the outer call; its handle is the
            // zone's only one, so disposing of it releases the zone.
            TempDisposeHandle(TempNewHandle(0, &err), &err);
        }
        ASSERT_EQ(lg_memory_temp_zone, nullptr);
    }
};

/* The zone's span for a request of s bytes: a block of s bytes plus 4, a
 * block of 16 master pointers plus 20, rounded up to 1 KB. */
std::uintptr_t temp_span(std::int64_t s)
{
    const std::uint64_t masters = lg_memory_physical_size(16 * sizeof(MasterPointer));
    const std::uint64_t span = lg_memory_physical_size(s) + 4 + masters + 20;
    return static_cast<std::uintptr_t>((span + 1023) / 1024 * 1024);
}

TEST_F(MemoryTempTest, TheZoneComesWithTheFirstHandleAndGoesWithTheLast)
{
    THz current = GetZone();
    OSErr err = 1;
    Handle a = TempNewHandle(100, &err);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(err, noErr);
    THz temp = lg_memory_temp_zone;
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(HandleZone(a), temp);
    EXPECT_EQ(GetZone(), current) << "TheZone is restored";
    EXPECT_EQ(GetHandleSize(a), 100);
    EXPECT_EQ(temp->moreMast, 16);
    // The request was for 100 bytes, yet the zone is sized as if for 0x100000; its top is again 20
    // below the end of the span.
    EXPECT_EQ(TempTopMem(), reinterpret_cast<Ptr>(temp) + temp_span(0x100000) - 20) << "1 MB at least";

    Handle b = TempNewHandle(0, &err);
    ASSERT_NE(b, nullptr);
    TempHLock(b, &err);
    EXPECT_EQ(err, noErr);
    // 0x80 is the lock bit; the cast to an unsigned byte keeps it from comparing as -128.
    EXPECT_EQ(static_cast<UInt8>(HGetState(b)), 0x80);
    TempHUnlock(b, &err);
    EXPECT_EQ(HGetState(b), 0);
    TempHLock(nullptr, &err);
    EXPECT_EQ(err, memAZErr);

    TempDisposeHandle(a, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(lg_memory_temp_zone, temp) << "one handle left";
    TempDisposeHandle(b, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(lg_memory_temp_zone, nullptr) << "released with its last handle";

    /* The handles of the released zone are foreign now. */
    DisposeHandle(b);
    EXPECT_EQ(MemError(), memWZErr);
    TempDisposeHandle(a, &err);
    EXPECT_EQ(err, memWZErr);

    Handle c = TempNewHandle(3 * 0x100000, &err);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(lg_memory_temp_zone, nullptr) << "a new zone";
    EXPECT_EQ(TempTopMem(), reinterpret_cast<Ptr>(lg_memory_temp_zone) + temp_span(3 * 0x100000) - 20)
        << "sized for the request";
    TempDisposeHandle(c, &err);
    EXPECT_EQ(lg_memory_temp_zone, nullptr);
}

TEST_F(MemoryTempTest, QueriesMakeTheZoneAndAnswerItsFigures)
{
    THz current = GetZone();
    // A query needs a zone to answer from, so it makes one without a handle; SetUp of a later
    // temporary memory test releases it.
    const SInt32 free_space = TempFreeMem();
    ASSERT_NE(lg_memory_temp_zone, nullptr);
    EXPECT_EQ(free_space, counter_of(lg_memory_temp_zone));
    /* The room above the header, less the block of 16 master pointers. */
    const std::uintptr_t room = temp_span(0x100000) - 20 - sizeof(Zone);
    EXPECT_EQ(free_space, static_cast<SInt32>(room - lg_memory_physical_size(16 * sizeof(MasterPointer))));
    Size grow = -1;
    EXPECT_EQ(TempMaxMem(&grow), 0x1000000);
    EXPECT_EQ(grow, 0);
    EXPECT_EQ(GetZone(), current);
}

TEST_F(MemoryTempTest, TempNewHandleAnswersTheWholeHandle)
{
    OSErr err;
    Handle h = TempNewHandle(8, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lg_current_trap, 0xA88F);
    /* A handle cut to 32 bits on the way would name no master pointer. */
    EXPECT_EQ(HandleZone(h), lg_memory_temp_zone);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(RecoverHandle(*h), h);
    TempDisposeHandle(h, &err);
}

TEST_F(MemoryTempTest, RefusedRequestsAnswerNil)
{
    OSErr err = 0;
    EXPECT_EQ(TempNewHandle(0x7FFFFFFF, &err), nullptr);
    EXPECT_EQ(err, memFullErr);
    EXPECT_EQ(MemError(), memFullErr);
    // A negative size is not refused like one too large: it gives an empty handle, which still
    // counts and has to be disposed of before the zone goes.
    Handle h = TempNewHandle(-5, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(*h, nullptr) << "an empty handle, as NewHandle gives";
    TempDisposeHandle(h, &err);
    EXPECT_EQ(lg_memory_temp_zone, nullptr);
}

/* ---- Gestalt ---------------------------------------------------------- */

struct Registered {
    std::vector<OSType> selectors;
    std::vector<SelectorFunctionUPP> procedures;
    std::vector<UInt16> traps;
} registered;

OSErr recording_gestalt(OSType selector, std::intptr_t *argument)
{
    registered.selectors.push_back(selector);
    // The argument points at a place holding the procedure's pointer, so it is read through once;
    // taken as the procedure itself, it would not match lg_memory_gestalt.
    registered.procedures.push_back(*reinterpret_cast<SelectorFunctionUPP *>(argument));
    registered.traps.push_back(lg_current_trap);
    return noErr;
}

TEST_F(MemoryZoneTest, StartUpRegistersTheMemoryGestaltSelectors)
{
    registered = Registered{};
    // Slot 0xAD is the low byte of the trap word 0xA3AD; with the recorder there, running
    // lg_memory_init again records its registrations in order.
    lg_os_traptable[0xAD] = reinterpret_cast<lg_trap_proc>(&recording_gestalt);
    lg_memory_init();
    const std::vector<OSType> expected = {four_cc("addr"), four_cc("fpu "), four_cc("lram"),
                                          four_cc("lmem"), four_cc("mmu "), four_cc("prty"),
                                          four_cc("ram "), four_cc("vm  "), four_cc("pgsz")};
    EXPECT_EQ(registered.selectors, expected);
    for (std::size_t i = 0; i < registered.procedures.size(); ++i) {
        EXPECT_EQ(registered.procedures[i], &lg_memory_gestalt);
        EXPECT_EQ(registered.traps[i], 0xA3AD);
    }
}

TEST_F(MemoryZoneTest, MemoryGestaltAnswers)
{
    struct {
        OSType selector;
        OSErr err;
        SInt32 value;
    } const cases[] = {
        {four_cc("addr"), noErr, 7},
        {four_cc("fpu "), noErr, 0},
        {four_cc("lram"), noErr, 0x1800000},
        {four_cc("ram "), noErr, 0x1800000},
        {four_cc("lmem"), noErr, 4096},
        {four_cc("mmu "), noErr, 0},
        {four_cc("prty"), noErr, 0},
        {four_cc("vm  "), noErr, 0},
        {four_cc("pgsz"), gestaltUnknownErr, -1},
        {four_cc("qd  "), gestaltUnknownErr, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selector);
        // -1 stands for untouched: a refused selector must leave the response alone. pgsz is
        // registered at start-up, yet is refused here just as qd is.
        std::intptr_t response = -1;
        EXPECT_EQ(lg_memory_gestalt(c.selector, &response), c.err);
        EXPECT_EQ(response, c.value);
    }
}

/* ---- Fatal inconsistencies --------------------------------------------- */

using MemoryZoneDeathTest = MemoryZoneTest;

TEST_F(MemoryZoneDeathTest, AStagingBlockInUseStopsTheProgram)
{
    /* Only a damaged zone header can name a block in use as its staging
     * block. */
    Ptr p = NewPtr(16);
    ASSERT_NE(p, nullptr);
    // The statement runs in a child process, so the parent's zone header stays whole and p can
    // still be disposed of below. In the child NewPtr takes allocPtr for its staging block, finds
    // it in use and exits with code 1.
    EXPECT_EXIT(
        {
            GetZone()->allocPtr = p - sizeof(BlockHeader);
            NewPtr(8);
        },
        ::testing::ExitedWithCode(1), "Fatal Error: ReserveMem: freeblock in use");
    DisposePtr(p);
}

} // namespace

/* Low-memory globals through their LMGet and LMSet accessors: every pair
 * reaches its own global at its own width, the half-word fields of parameter
 * RAM keep their other byte, Ticks comes from TickCount and CurMap goes
 * through UseResFile (both faked in their trap slots), and the glue that
 * reads globals directly. */
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"

#include <mac/LowMem.h>
#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Checks the low-memory accessors by writing a value through one route and reading it back through
// another: the LMGet call, the service function behind it, or the global itself. The table-driven
// test builds one type-erased record per accessor pair, gives each row a value derived from its
// index, and reads them back only after all have been written. The other tests cover what that
// scheme can't show: bytes that share a word, values that come from a trap, second names for one
// global, whole records and start-up values. The globals are shared by the whole process, so a
// test that changes one saves it first and puts it back at the end.
class LowMemTest : public lorvo_test::TrapTablesTest {};

/* A value for row i (i below 0xEE) that shows the accessor's width: 8-bit
 * rows get a value above 255 that must come back as its low byte, read
 * unsigned; 16-bit rows one whose low half has its top bit set, which must
 * come back negative; 32-bit rows one with the top bit set; address rows
 * one above 4 GiB. */
template <typename T>
struct Sample {
    // The 32-bit step of 0x10001 changes both halves from row to row, so losing either half shows:
    // row 2 gives 0x80020002.
    static std::int64_t wide(int i)
    {
        if constexpr (sizeof(T) == 1)
            return 0x100 + 0x11 + i;
        else if constexpr (sizeof(T) == 2)
            return 0x18000 + i;
        else
            return static_cast<std::int64_t>(0x80000000u) + 0x10001 * i;
    }
    // Goes through the unsigned type of the same width first, so exactly the low bits survive
    // before T decides the sign. Row 3 gives 0x114, then 0x14 (20) for a byte, and 0x18003, then
    // 0x8003, then -32765 for a signed 16-bit T.
    static T narrowed(int i)
    {
        if constexpr (sizeof(T) == 1)
            return static_cast<T>(static_cast<UInt8>(wide(i)));
        else if constexpr (sizeof(T) == 2)
            return static_cast<T>(static_cast<std::uint16_t>(wide(i)));
        else
            return static_cast<T>(static_cast<UInt32>(wide(i)));
    }
};

// Steps of 16 keep the rows distinct: row 5 gets 0x7F0000001050, whose upper half would vanish in
// a 32-bit store. These addresses are only stored and compared, never dereferenced.
template <typename T>
T address_sample(int i)
{
    return reinterpret_cast<T>(std::uintptr_t{0x00007F0000001000} + 16 * static_cast<std::uintptr_t>(i));
}

// Hides the accessor's type behind std::function so that pairs of different types fit in one
// vector. save must run before set, and restore after the last check.
struct Accessor {
    const char *name;
    std::function<void()> save;
    std::function<void(int)> set;
    std::function<std::string(int)> check; /* empty when right */
    std::function<void()> restore;
};

template <typename T>
Accessor make_accessor(const char *name, void (*set)(T), T (*get)(), T (*service)())
{
    // Shared by the save and restore closures, and by copies of the Accessor made as the vector
    // grows, so restore finds what save stored.
    auto saved = std::make_shared<T>();
    Accessor a;
    a.name = name;
    a.save = [saved, get] { *saved = get(); };
    a.restore = [saved, set] { set(*saved); };
    // Must be decided at compile time: the integer branch casts numbers to T and prints them,
    // which doesn't compile for pointers, and address_sample doesn't compile for integer types.
    if constexpr (std::is_pointer_v<T>) {
        a.set = [set](int i) { set(address_sample<T>(i)); };
        a.check = [get, service](int i) -> std::string {
            if (get() != address_sample<T>(i) || service() != address_sample<T>(i))
                return "address not kept whole";
            return "";
        };
    } else {
        a.set = [set](int i) {
            /* Through a variable, as a caller with a wider value would. */
            std::int64_t wide = Sample<T>::wide(i);
            set(static_cast<T>(wide));
        };
        a.check = [get, service](int i) -> std::string {
            const T expected = Sample<T>::narrowed(i);
            // The unary plus promotes 8-bit and 16-bit values to int, so the message shows a
            // number.
            if (get() != expected)
                return "LMGet answers " + std::to_string(+get()) + ", not " + std::to_string(+expected);
            // The service function must agree with the LMGet form, since a caller can reach the
            // global through either.
            if (service() != expected)
                return "the service disagrees";
            return "";
        };
    }
    return a;
}

std::vector<Accessor> all_accessors()
{
    std::vector<Accessor> list;
// The trailing dots absorb further columns of the table. The explicit type argument makes a setter
// or getter whose signature differs from the table fail to compile.
#define LG_TEST_ACCESSOR(name, lower, type, ...) \
    list.push_back(make_accessor<type>(#name, &LMSet##name, &LMGet##name, &lg_lowmem_lmget##lower));
    LG_LM_ACCESSORS(LG_TEST_ACCESSOR)
#undef LG_TEST_ACCESSOR
    return list;
}

TEST_F(LowMemTest, EveryPairReachesItsOwnGlobalAtItsWidth)
{
    std::vector<Accessor> list = all_accessors();
    // Counted before any row is removed, so adding or dropping a pair in the table means changing
    // this number. At 164 rows the index also stays below Sample's limit of 0xEE.
    EXPECT_EQ(list.size(), 164u);
    /* Ticks reads TickCount and CurMap's setter goes through UseResFile:
     * they have tests of their own. */
    std::erase_if(list, [](const Accessor &a) {
        // Compares text, because comparing the char pointers would compare addresses.
        return std::string(a.name) == "Ticks" || std::string(a.name) == "CurMap";
    });
    for (Accessor &a : list)
        a.save();
    /* Every global gets its own value first and is read back after all the
     * others were written, so two accessors on one global would show. */
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].set(static_cast<int>(i));
    // Mismatches are collected rather than asserted on the spot, so the globals get their real
    // values back before anything is reported.
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string why = list[i].check(static_cast<int>(i));
        if (!why.empty())
            wrong.push_back(std::string(list[i].name) + ": " + why);
    }
    for (Accessor &a : list)
        a.restore();
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(LowMemTest, NarrowingAtTheInterface)
{
    const SInt16 port = LMGetSPPortA();
    // 0x18001 loses its top bit in the cast and leaves 0x8001, which is 32769 - 65536 = -32767 as
    // a signed 16-bit value.
    int wide = 0x18001;
    LMSetSPPortA(static_cast<SInt16>(wide));
    EXPECT_EQ(LMGetSPPortA(), -32767);
    EXPECT_EQ(SysParam.portA, -32767);
    LMSetSPPortA(port);

    const UInt8 flag = LMGetCPUFlag();
    LMSetCPUFlag(0xFF);
    EXPECT_EQ(LMGetCPUFlag(), 255);
    LMSetCPUFlag(flag);

    const SInt16 err = LMGetMemErr();
    LMSetMemErr(static_cast<SInt16>(0xFFFF));
    EXPECT_EQ(LMGetMemErr(), -1);
    LMSetMemErr(err);
}

TEST_F(LowMemTest, ParameterRamHalfFieldsKeepTheOtherByte)
{
    const SysParmType saved = SysParam;
    // Each pair of neighbours is listed twice with the roles swapped, so both directions of
    // interference are tried.
    struct {
        const char *name;
        void (*set)(UInt8);
        UInt8 (*get)();
        void (*set_other)(UInt8);
        UInt8 (*get_other)();
    } const halves[] = {
        {"SPKbd/SPPrint", LMSetSPKbd, LMGetSPKbd, LMSetSPPrint, LMGetSPPrint},
        {"SPPrint/SPKbd", LMSetSPPrint, LMGetSPPrint, LMSetSPKbd, LMGetSPKbd},
        {"SPVolCtl/SPClikCaret", LMSetSPVolCtl, LMGetSPVolCtl, LMSetSPClikCaret, LMGetSPClikCaret},
        {"SPClikCaret/SPVolCtl", LMSetSPClikCaret, LMGetSPClikCaret, LMSetSPVolCtl, LMGetSPVolCtl},
    };
    for (const auto &h : halves) {
        SCOPED_TRACE(h.name);
        h.set_other(0xC3);
        h.set(5);
        // 5 and 2 have no bits in common, so a setter that merged the new value without clearing
        // the old one would read back 7.
        h.set(2);
        EXPECT_EQ(h.get(), 2);
        EXPECT_EQ(h.get_other(), 0xC3);
    }
    LMSetSPKbd(0x12);
    LMSetSPPrint(0x34);
    EXPECT_EQ(SysParam.kbdPrint, 0x1234) << "keyboard in the high byte";
    SysParam.misc = static_cast<SInt16>(0xAB00);
    LMSetSPMisc2(0x7F);
    // Compared as unsigned because misc is signed: 0xAB7F would otherwise be negative and never
    // equal the literal.
    EXPECT_EQ(static_cast<UInt16>(SysParam.misc), 0xAB7F);
    EXPECT_EQ(LMGetSPMisc2(), 0x7F);
    SysParam = saved;
}

UInt32 fake_ticks = 0;
int tick_calls = 0;

UInt32 fake_tickcount()
{
    // Counting the calls shows that each read of the ticks reaches the trap once, with no cached
    // answer.
    ++tick_calls;
    fake_ticks += 3;
    return fake_ticks;
}

TEST_F(LowMemTest, TicksComeFromTickCount)
{
    // Slot 0x175 belongs to trap word 0xA975 (0xA800 + 0x175), the word expected in
    // lg_current_trap below.
    lg_toolbox_traptable[0x175] = reinterpret_cast<lg_trap_proc>(&fake_tickcount);
    fake_ticks = 1000;
    tick_calls = 0;
    const UInt32 saved = Ticks;
    // A marker: a getter that read the global would answer 7 instead of 1003.
    Ticks = 7;
    EXPECT_EQ(LMGetTicks(), 1003u);
    EXPECT_EQ(LMGetTicks(), 1006u) << "advances with nothing stored into Ticks";
    EXPECT_EQ(tick_calls, 2);
    EXPECT_EQ(lg_current_trap, 0xA975);
    LMSetTicks(42);
    EXPECT_EQ(Ticks, 42u);
    // The setter stores into the global, yet the getter still follows the trap: the third call
    // gives 1006 + 3.
    EXPECT_EQ(LMGetTicks(), 1009u);
    Ticks = saved;
}

std::vector<SInt16> use_res_file_calls;

/* Files 0, 1 and 7 are open. */
void fake_useresfile(SInt16 refNum)
{
    // Recorded before the number is checked, so refused requests appear in the list too.
    use_res_file_calls.push_back(refNum);
    if (refNum == 0 || refNum == 1 || refNum == 7)
        CurMap = refNum;
}

TEST_F(LowMemTest, CurMapGoesThroughUseResFile)
{
    lg_toolbox_traptable[0x198] = reinterpret_cast<lg_trap_proc>(&fake_useresfile);
    use_res_file_calls.clear();
    const SInt16 saved = CurMap;
    // Starts at an open file other than 7, so the change to 7 must come from the setter.
    CurMap = 1;
    LMSetCurMap(7);
    EXPECT_EQ(LMGetCurMap(), 7);
    LMSetCurMap(99);
    EXPECT_EQ(LMGetCurMap(), 7) << "no open file 99";
    EXPECT_EQ(use_res_file_calls, (std::vector<SInt16>{7, 99}));
    EXPECT_EQ(lg_current_trap, 0xA998);
    // Written directly, because the setter would go through the fake, which ignores numbers other
    // than 0, 1 and 7.
    CurMap = saved;
}

TEST_F(LowMemTest, AccessorsUnderASecondName)
{
    // uintptr_t carries pointers, 16-bit and 32-bit values alike, so one loop serves all rows.
    struct {
        const char *name;
        std::function<void(std::uintptr_t)> set_alias;
        std::function<std::uintptr_t()> get_own;
        std::function<void(std::uintptr_t)> set_own;
        std::function<std::uintptr_t()> get_alias;
    } const aliases[] = {
        {"GNEFilter", [](std::uintptr_t v) { lg_lowmem_lmsetgnefilter(reinterpret_cast<UniversalProcPtr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgetjgnefilter()); },
         [](std::uintptr_t v) { lg_lowmem_lmsetjgnefilter(reinterpret_cast<UniversalProcPtr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(LMGetGNEFilter()); }},
        {"HighHeapMark", [](std::uintptr_t v) { lg_lowmem_lmsethighheapmark(reinterpret_cast<Ptr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgethiheapmark()); },
         [](std::uintptr_t v) { lg_lowmem_lmsethiheapmark(reinterpret_cast<Ptr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgethighheapmark()); }},
        {"ROMMapHandle", [](std::uintptr_t v) { lg_lowmem_lmsetrommaphandle(reinterpret_cast<Handle>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgetrommaphndl()); },
         [](std::uintptr_t v) { lg_lowmem_lmsetrommaphndl(reinterpret_cast<Handle>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgetrommaphandle()); }},
        {"StackLowPoint", [](std::uintptr_t v) { lg_lowmem_lmsetstacklowpoint(reinterpret_cast<Ptr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgetstklowpt()); },
         [](std::uintptr_t v) { lg_lowmem_lmsetstklowpt(reinterpret_cast<Ptr>(v)); },
         [] { return reinterpret_cast<std::uintptr_t>(lg_lowmem_lmgetstacklowpoint()); }},
        {"SysFontSize", [](std::uintptr_t v) { LMSetSysFontSize(static_cast<SInt16>(v)); },
         [] { return static_cast<std::uintptr_t>(lg_lowmem_lmgetsysfontsiz()); },
         [](std::uintptr_t v) { lg_lowmem_lmsetsysfontsiz(static_cast<SInt16>(v)); },
         [] { return static_cast<std::uintptr_t>(LMGetSysFontSize()); }},
        {"Time", [](std::uintptr_t v) { LMSetTime(static_cast<UInt32>(v)); },
         [] { return static_cast<std::uintptr_t>(lg_lowmem_lmgettimelm()); },
         [](std::uintptr_t v) { lg_lowmem_lmsettimelm(static_cast<UInt32>(v)); },
         [] { return static_cast<std::uintptr_t>(LMGetTime()); }},
        {"UnitTableEntryCount", [](std::uintptr_t v) { LMSetUnitTableEntryCount(static_cast<SInt16>(v)); },
         [] { return static_cast<std::uintptr_t>(UnitNtryCnt); },
         [](std::uintptr_t v) { lg_lowmem_lmsetunitntrycnt(static_cast<SInt16>(v)); },
         [] { return static_cast<std::uintptr_t>(lg_lowmem_lmgetunittableentrycount()); }},
    };
    for (const auto &a : aliases) {
        SCOPED_TRACE(a.name);
        const std::uintptr_t saved = a.get_own();
        // Both test values fit in 15 bits, so a signed 16-bit global widens back to uintptr_t
        // without sign extension.
        a.set_alias(0x4321);
        EXPECT_EQ(a.get_own(), 0x4321u);
        a.set_own(0x1234);
        EXPECT_EQ(a.get_alias(), 0x1234u);
        a.set_own(saved);
    }
}

TEST_F(LowMemTest, Records)
{
    const RGBColor saved = HiliteRGB;
    HiliteRGB = {0x9999, 0xCCCC, 0xFFFF};
    // Zeroed so that a getter that writes nothing fails the comparisons.
    RGBColor got{};
    LMGetHiliteRGB(&got);
    EXPECT_EQ(got.red, 0x9999);
    EXPECT_EQ(got.green, 0xCCCC);
    EXPECT_EQ(got.blue, 0xFFFF);
    // There is no result to compare: the check is that a null destination is tolerated.
    LMGetHiliteRGB(nullptr);
    HiliteRGB = saved;

    // Compares addresses: the accessor must hand out the global itself, not a copy.
    EXPECT_EQ(LMGetEventQueue(), &EventQueue);
    EXPECT_EQ(lg_lowmem_lmgetfsqhdr(), &FSQHdr);
    EXPECT_EQ(LMGetCurApName(), CurApName);
}

TEST_F(LowMemTest, MemoryGlueReadsItsGlobals)
{
    const SInt16 err = MemErr;
    const THz appl = ApplZone;
    const Handle root = GZRootHnd;
    const Ptr limit = ApplLimit;
    const Ptr top = MemTop;
    MemErr = -117;
    // Each pointer global gets a different made-up address, so glue that reads the wrong one
    // shows. Nothing may use the application zone until the real values return below.
    ApplZone = reinterpret_cast<THz>(std::uintptr_t{0x00007F0000002000});
    GZRootHnd = reinterpret_cast<Handle>(std::uintptr_t{0x00007F0000003000});
    ApplLimit = reinterpret_cast<Ptr>(std::uintptr_t{0x00007F0000004000});
    MemTop = reinterpret_cast<Ptr>(std::uintptr_t{0x00007F0000005000});
    EXPECT_EQ(MemError(), -117);
    EXPECT_EQ(ApplicationZone(), ApplZone);
    EXPECT_EQ(SystemZone(), SysZone);
    EXPECT_EQ(GZSaveHnd(), GZRootHnd);
    EXPECT_EQ(GetApplLimit(), ApplLimit);
    EXPECT_EQ(TopMem(), MemTop);
    MemErr = err;
    ApplZone = appl;
    GZRootHnd = root;
    ApplLimit = limit;
    MemTop = top;
}

TEST_F(LowMemTest, StartUpValues)
{
    // The values below hold only after the globals are initialised, and only if tests that ran
    // earlier in this process restored what they changed.
    ASSERT_TRUE(lg_memory_globals_initialised());
    EXPECT_EQ(LMGetOneOne(), 0x10001);
    EXPECT_EQ(LMGetMinusOne(), -1);
    EXPECT_EQ(LMGetLo3Bytes(), 0xFFFFFF);
    EXPECT_EQ(LMGetCurrentA5(), nullptr);
    EXPECT_EQ(MmInOK, 1);
    EXPECT_EQ(LMGetMinStack(), 1024);
    EXPECT_EQ(LMGetDefltStack(), 8192);
    EXPECT_EQ(LMGetMMU32Bit(), 1);
    EXPECT_EQ(LMGetHWCfgFlags(), 0);
    EXPECT_EQ(HpChk, 0);
    // Stops the test here on null, since the next lines read through the pointer.
    ASSERT_NE(LMGetROMBase(), nullptr);
    EXPECT_EQ(LMGetROMBase()[8], 6);
    EXPECT_EQ(static_cast<UInt8>(LMGetROMBase()[9]), 0x7C);
    EXPECT_NE(LMGetSysZone(), nullptr);
    EXPECT_EQ(LMGetSysZone()->flags, 32);
}

} // namespace

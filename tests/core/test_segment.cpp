/* Segment Loader: the start-up globals, the application-parameters handle,
 * GetAppParms, and HWPrivTrap with the cache calls that reach it. */
#include "toolbox/core/segment.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/startup.h"

#include <mac/Memory.h>
#include <mac/SegLoad.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Packs four characters with the first in the top byte, so code("TEXT") is 0x54455854. The
// parameter is a reference to five chars, so a literal with any other length than four characters
// and its terminator does not compile.
constexpr OSType code(const char (&text)[5])
{
    // Without the unsigned char cast, a character above 0x7F could be sign-extended when widened
    // and would set bits that belong to its neighbours.
    return static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<OSType>(static_cast<unsigned char>(text[3]));
}

// Returns a copy, so a snapshot stays valid when the handle's block is later moved or resized. The
// handle is dereferenced unchecked and must be a live one.
std::vector<unsigned char> handle_bytes(Handle h)
{
    const Size n = GetHandleSize(h);
    return std::vector<unsigned char>(reinterpret_cast<unsigned char *>(*h), reinterpret_cast<unsigned char *>(*h) + n);
}

// Writes in native byte order at an offset that need not be aligned for T. Nothing checks the
// range, so at + sizeof(T) must lie within the vector. Callers spell T out, as in put<SInt16>,
// because a bare literal would be written as a four-byte int.
template <typename T>
void put(std::vector<unsigned char> &bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The first byte holds the length and no terminator is needed, so a length of 0 gives an empty
// string.
std::string pstring(const unsigned char *s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

/* Each test starts from a fresh start-up state of the segment loader and
 * disposes of the parameters handle it leaves. */
class SegmentTest : public ::testing::Test {
protected:
    // The name and reference number are saved between the two start-up calls, so TearDown puts
    // back what stood there before lg_segment_init ran.
    void SetUp() override
    {
        lg_darudivo_pre_init();
        saved_name_.assign(CurApName, CurApName + sizeof(Str31));
        saved_refnum_ = CurApRefNum;
        lg_segment_init();
        // A fatal failure here skips the test body, but TearDown still runs, which is why TearDown
        // tests the handle before disposing of it.
        ASSERT_NE(AppParmHandle, nullptr);
    }
    void TearDown() override
    {
        if (AppParmHandle)
            DisposeHandle(AppParmHandle);
        // The global outlives the fixture, so it must not keep pointing at a disposed handle.
        AppParmHandle = nullptr;
        std::memcpy(CurApName, saved_name_.data(), sizeof(Str31));
        CurApRefNum = saved_refnum_;
    }

    // Holds all 32 bytes of the Str31, the length byte and 31 characters, whatever the current
    // length is.
    std::vector<unsigned char> saved_name_;
    SInt16 saved_refnum_ = 0;
};

TEST_F(SegmentTest, StartUpSetsTheGlobalsAndAnEmptyParameterHandle)
{
    // Each global is first given a value other than the expected one. SetUp has already run
    // lg_segment_init, so without this the checks could pass on values left from that first call.
    CurPageOption = 5;
    ROM85 = 0;
    LoadTrap = 9;
    SegHiEnable = 0;
    SwitcherVars = reinterpret_cast<Ptr>(this);
    FinderName[0] = 0;
    lg_segment_init();
    EXPECT_EQ(pstring(FinderName), "Finder");
    EXPECT_EQ(CurPageOption, 0);
    EXPECT_EQ(ROM85, 0x3FF);
    EXPECT_EQ(LoadTrap, 0);
    EXPECT_EQ(SegHiEnable, 255);
    EXPECT_EQ(SwitcherVars, nullptr);
    ASSERT_NE(AppParmHandle, nullptr);
    // The block is two 16-bit words, the message at offset 0 and the count at offset 2.
    EXPECT_EQ(handle_bytes(AppParmHandle), std::vector<unsigned char>(4, 0)) << "message 0, count 0";
}

TEST_F(SegmentTest, TwoDocumentsGiveEntriesOfTwelveAndTwentyBytes)
{
    // An octal escape ends after three digits, so the A stays a character of its own; written as
    // \x01A it would be taken into the hex escape.
    const unsigned char a[] = "\001A";
    const unsigned char report[] = "\006Report";
    ASSERT_EQ(lg_segment_append_appparam(appPrint, -100, code("TEXT"), a), noErr);
    ASSERT_EQ(lg_segment_append_appparam(appPrint, 3, code("lvf1"), report), noErr);
    // 4 bytes of message and count, then entries of 12 and 20 bytes.
    ASSERT_EQ(GetHandleSize(AppParmHandle), 36);

    // Starting from zeros makes the gaps part of the check: bytes 6-7 and 18-19 before each type,
    // and bytes 33-35 after "Report", must be 0 in the handle too.
    std::vector<unsigned char> expected(36, 0);
    put<SInt16>(expected, 0, appPrint);
    put<SInt16>(expected, 2, 2);
    put<SInt16>(expected, 4, -100); /* entry 1: 12 bytes from 4 */
    put<OSType>(expected, 8, code("TEXT"));
    put<SInt16>(expected, 12, 0);
    // Two bytes are the length and the letter; the literal's terminator is not part of an entry.
    std::memcpy(expected.data() + 14, a, 2);
    put<SInt16>(expected, 16, 3); /* entry 2: 20 bytes from 16 */
    put<OSType>(expected, 20, code("lvf1"));
    put<SInt16>(expected, 24, 0);
    std::memcpy(expected.data() + 26, report, 7);
    EXPECT_EQ(handle_bytes(AppParmHandle), expected);

    /* The entries read back as AppFile records. */
    const AppFile *second = reinterpret_cast<const AppFile *>(*AppParmHandle + 16);
    // The entry holds only as much of the name as its length needs, so the record is read in
    // place; copying a whole AppFile would run past the end of the block.
    EXPECT_EQ(second->vRefNum, 3);
    EXPECT_EQ(second->fType, code("lvf1"));
    EXPECT_EQ(pstring(second->fName), "Report");
}

TEST_F(SegmentTest, EntryLengthsRoundUpToFourBytes)
{
    struct Case {
        int name_length;
        Size entry;
    };
    // An entry is 10 bytes of fixed fields, a length byte and the characters, rounded up to a
    // multiple of 4. A name of 1 gives exactly 12, a name of 2 gives 13 and so 16, and a name of
    // 255 gives 266 and so 268.
    const Case cases[] = {{0, 12}, {1, 12}, {2, 16}, {5, 16}, {6, 20}, {9, 20}, {255, 268}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name_length);
        Str255 name;
        name[0] = static_cast<unsigned char>(c.name_length);
        std::memset(name + 1, 'n', sizeof name - 1);
        // The handle keeps growing through the loop, so each case measures the difference and not
        // the total size.
        const Size before = GetHandleSize(AppParmHandle);
        ASSERT_EQ(lg_segment_append_appparam(appOpen, 0, code("TEXT"), name), noErr);
        EXPECT_EQ(GetHandleSize(AppParmHandle) - before, c.entry);
    }
}

TEST_F(SegmentTest, AParameterHandleThatCannotGrowIsLeftAsItWas)
{
    const unsigned char a[] = "\001A";
    ASSERT_EQ(lg_segment_append_appparam(appOpen, 1, code("TEXT"), a), noErr);
    // The failing calls below pass appPrint while the stored message is appOpen, so a message
    // written before the failure is noticed would show up against this snapshot.
    const std::vector<unsigned char> before = handle_bytes(AppParmHandle);

    HLock(AppParmHandle);
    /* -112: a locked handle cannot grow. */
    EXPECT_EQ(lg_segment_append_appparam(appPrint, 2, code("TEXT"), a), memPurErr);
    HUnlock(AppParmHandle);
    EXPECT_EQ(handle_bytes(AppParmHandle), before) << "message, count and entries unchanged";

    EXPECT_EQ(lg_segment_append_appparam(appPrint, 2, code("TEXT"), nullptr), paramErr);
    EXPECT_EQ(handle_bytes(AppParmHandle), before);

    /* A count that has reached its 16-bit limit takes no more entries. */
    SInt16 full = 32767;
    // The count lies at offset 2. From here on the bytes differ from the snapshot on purpose, so
    // the next check compares only the size.
    std::memcpy(*AppParmHandle + 2, &full, sizeof full);
    EXPECT_EQ(lg_segment_append_appparam(appPrint, 2, code("TEXT"), a), paramErr);
    EXPECT_EQ(GetHandleSize(AppParmHandle), static_cast<Size>(before.size()));

    /* No handle at all, and a handle that was disposed of. */
    Handle kept = AppParmHandle;
    // The live handle must be back in the global before the test ends, because TearDown disposes
    // of whatever the global holds: with nil there it would leak, and with the stale handle it
    // would be disposed of twice.
    AppParmHandle = nullptr;
    EXPECT_EQ(lg_segment_append_appparam(appOpen, 1, code("TEXT"), a), paramErr);
    Handle gone = NewHandle(4);
    ASSERT_NE(gone, nullptr);
    DisposeHandle(gone);
    AppParmHandle = gone;
    // Accepts any negative result, since the exact error for a disposed handle is not fixed here.
    EXPECT_LT(lg_segment_append_appparam(appOpen, 1, code("TEXT"), a), 0);
    AppParmHandle = kept;
}

TEST_F(SegmentTest, GetAppParmsAnswersTheNameRefNumAndHandle)
{
    const unsigned char name[] = "\005lorvo";
    std::memcpy(CurApName, name, sizeof name);
    CurApRefNum = 2;
    Str255 apName;
    // The filler makes sure that a name found afterwards was written by the call.
    std::memset(apName, 0xEE, sizeof apName);
    SInt16 refNum = 0;
    Handle param = nullptr;
    GetAppParms(apName, &refNum, &param);
    EXPECT_EQ(lg_current_trap, 0xA9F5);
    EXPECT_EQ(pstring(apName), "lorvo");
    EXPECT_EQ(refNum, 2);
    // The caller receives the global handle itself and not a copy, so the test must not dispose of
    // it.
    EXPECT_EQ(param, AppParmHandle);

    /* Nil arguments are not written; a damaged name length is held to the
     * 31 characters the global has. */
    CurApName[0] = 200;
    GetAppParms(apName, nullptr, nullptr);
    EXPECT_EQ(apName[0], 31);
}

/* ---- HWPrivTrap ------------------------------------------------------------ */

OSErr hwpriv(UInt32 *word, UInt32 selector) { return lg_segment_hwprivtrap(word, selector); }

// Selectors 0 and 2 exchange the caller's word with a stored state. If the state is S, passing
// 0x1234 answers S, and passing 0x5678 then answers 0x1234.
TEST_F(SegmentTest, CacheStatesSwapWithTheArgument)
{
    for (UInt32 selector : {0u, 2u}) {
        SCOPED_TRACE(selector);
        UInt32 word = 0x1234;
        ASSERT_EQ(hwpriv(&word, selector), noErr);
        // Kept so that the last call of the loop body can put the state back for later tests.
        const UInt32 original = word;
        word = 0x5678;
        ASSERT_EQ(hwpriv(&word, selector), noErr);
        EXPECT_EQ(word, 0x1234u) << "the value stored the first time comes back";
        /* The other cache was not touched. */
        UInt32 other = 0x9999;
        // 2 - selector names the other cache, 2 for 0 and 0 for 2. This swap leaves 0x9999 there
        // and the old state in other; the second swap puts that state back.
        ASSERT_EQ(hwpriv(&other, 2 - selector), noErr);
        EXPECT_NE(other, 0x5678u);
        ASSERT_EQ(hwpriv(&other, 2 - selector), noErr);
        word = original;
        ASSERT_EQ(hwpriv(&word, selector), noErr);
    }
    // Selectors 1 and 3 ignore their argument: the word stays as it was, and nil is accepted where
    // 0 and 2 would answer paramErr.
    for (UInt32 selector : {1u, 3u}) {
        UInt32 word = 0xABCD;
        EXPECT_EQ(hwpriv(&word, selector), noErr);
        EXPECT_EQ(word, 0xABCDu);
        EXPECT_EQ(hwpriv(nullptr, selector), noErr);
    }
}

// The upper half of the word names the port and the lower half carries the new state; the answer
// keeps the port and replaces the lower half with the previous state.
TEST_F(SegmentTest, SerialClockKeepsOneBitPerPort)
{
    UInt32 word = 0x00010001; /* port 1, new state 1 */
    ASSERT_EQ(hwpriv(&word, 7), noErr);
    const UInt32 old1 = word & 0xFFFF;
    EXPECT_EQ(word >> 16, 1u);
    word = 0x00000001; /* port 0, state 1 */
    ASSERT_EQ(hwpriv(&word, 7), noErr);
    const UInt32 old0 = word & 0xFFFF;
    word = 0x00010000; /* port 1, state 0 */
    ASSERT_EQ(hwpriv(&word, 7), noErr);
    // Port 0 was set in between, so the two ports must not share a bit.
    EXPECT_EQ(word, 0x00010001u) << "port 1 answers the state set before";
    word = 0x000000FE; /* port 0, bit 0 clear: state 0 */
    ASSERT_EQ(hwpriv(&word, 7), noErr);
    EXPECT_EQ(word, 0x00000001u);
    /* Back as they were. */
    word = 0x00010000 | old1;
    ASSERT_EQ(hwpriv(&word, 7), noErr);
    word = old0;
    ASSERT_EQ(hwpriv(&word, 7), noErr);
}

TEST_F(SegmentTest, OtherSelectorsAndMissingArgumentsAnswerParamErr)
{
    struct Case {
        UInt32 selector;
        UInt32 word;
    };
    // 0x10000 has a lower half of 0 and would pass for selector 0 if the selector were cut to 16
    // bits. The last two cases name ports 2 and 0xFF, while only 0 and 1 exist.
    const Case cases[] = {{4, 0}, {9, 0}, {0x10000, 5}, {7, 0x00020001}, {7, 0x00FF0000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << c.word);
        UInt32 word = c.word;
        EXPECT_EQ(hwpriv(&word, c.selector), paramErr);
        EXPECT_EQ(word, c.word) << "nothing is written";
    }
    for (UInt32 selector : {0u, 2u, 7u})
        EXPECT_EQ(hwpriv(nullptr, selector), paramErr);
}

/* The cache calls reach the handler with their block and selector. */
struct HWPrivCall {
    UInt32 selector;
    OSErr result;
    // The address and count stay nil and 0 unless the selector is 9 and an argument was given.
    void *address;
    UInt32 count;
};
// The trap table holds a plain function pointer with no room for context, so the recorder has to
// leave its calls in a global.
std::vector<HWPrivCall> hwpriv_calls;

// Forwards to the real handler before recording, so the caller gets the same answer as without the
// recorder.
OSErr recording_hwpriv(void *argument, UInt32 selector)
{
    HWPrivCall call{selector, lg_segment_hwprivtrap(argument, selector), nullptr, 0};
    if (selector == 9 && argument) {
        // Mirrors the argument block of selector 9, a pointer followed by a 32-bit count.
        struct Block {
            void *address;
            UInt32 count;
        };
        const Block *block = static_cast<const Block *>(argument);
        call.address = block->address;
        call.count = block->count;
    }
    hwpriv_calls.push_back(call);
    return call.result;
}

TEST_F(SegmentTest, CacheCallsReachTheHandlerAndChangeNothing)
{
    /* Read both states by swapping them out and back in. */
    UInt32 instruction = 0, data = 0;
    ASSERT_EQ(hwpriv(&instruction, 0), noErr);
    // A swap overwrites its argument, so the state goes back through a copy and the original value
    // remains for the checks at the end.
    UInt32 back = instruction;
    ASSERT_EQ(hwpriv(&back, 0), noErr);
    ASSERT_EQ(hwpriv(&data, 2), noErr);
    back = data;
    ASSERT_EQ(hwpriv(&back, 2), noErr);

    // The slot index is the low byte of the trap word, 0x98 for 0xA098.
    const lg_trap_proc saved = lg_os_traptable[0x98];
    lg_os_traptable[0x98] = reinterpret_cast<lg_trap_proc>(&recording_hwpriv);
    hwpriv_calls.clear();
    char code_range[16];
    FlushInstructionCache();
    EXPECT_EQ(lg_current_trap, 0xA098);
    FlushDataCache();
    FlushCodeCacheRange(code_range, sizeof code_range);
    // The slot is restored before the first ASSERT below, because a failing ASSERT returns at once
    // and would leave the recorder installed for later tests.
    lg_os_traptable[0x98] = saved;

    ASSERT_EQ(hwpriv_calls.size(), 3u);
    EXPECT_EQ(hwpriv_calls[0].selector, 1u);
    EXPECT_EQ(hwpriv_calls[0].result, noErr);
    EXPECT_EQ(hwpriv_calls[1].selector, 3u);
    EXPECT_EQ(hwpriv_calls[1].result, noErr);
    EXPECT_EQ(hwpriv_calls[2].selector, 9u);
    EXPECT_EQ(hwpriv_calls[2].result, paramErr);
    EXPECT_EQ(hwpriv_calls[2].address, code_range);
    EXPECT_EQ(hwpriv_calls[2].count, sizeof code_range);

    /* Through the real slot as well, and the states are as they were. */
    FlushInstructionCache();
    FlushDataCache();
    FlushCodeCacheRange(code_range, sizeof code_range);
    // Swapping in the value read at the start answers the current state and leaves the expected
    // one stored, so a flush that had changed the state would show as a difference.
    UInt32 check = instruction;
    ASSERT_EQ(hwpriv(&check, 0), noErr);
    EXPECT_EQ(check, instruction);
    check = data;
    ASSERT_EQ(hwpriv(&check, 2), noErr);
    EXPECT_EQ(check, data);
}

using SegmentDeathTest = SegmentTest;

TEST_F(SegmentDeathTest, StartUpWithoutMemoryStops)
{
    // The statement runs in a child process, so clearing TheZone does not reach the other tests.
    // Both the exit code 1 and the message on stderr must match.
    EXPECT_EXIT(
        {
            TheZone = nullptr;
            lg_segment_init();
        },
        ::testing::ExitedWithCode(1), "^Fatal Error: lg_segment_init:  Out of memory\\.\n$");
}

} // namespace

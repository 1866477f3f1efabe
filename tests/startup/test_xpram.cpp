/* Extended parameter RAM, GetDefaultStartup through its trap slot, and the
 * Edition Manager's package-version call through its dispatcher. */
#include "toolbox/core/lowmem.h"
#include "toolbox/core/startup.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Start.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Packs the request into one long, count in the high word and start in the low word: param(4,
// 0x78) is 0x00040078. The cast comes before the shift so that a count of 0x8000 or more is not
// shifted into the sign bit of an int.
UInt32 param(UInt16 count, UInt16 start)
{
    return static_cast<UInt32>(count) << 16 | start;
}

class StartupXpramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lg_darudivo_pre_init();
        /* Every test leaves parameter RAM as it found it: all zero. */
        std::array<UInt8, kLgXPRAMSize> zero{};
        // A fatal failure here makes the test body be skipped, so no test runs on parameter RAM in
        // an unknown state.
        ASSERT_EQ(lg_start_writexpram(param(kLgXPRAMSize, 0), zero.data()), noErr);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT has ended the test early, so the bytes one test wrote do not
        // reach the next.
        std::array<UInt8, kLgXPRAMSize> zero{};
        lg_start_writexpram(param(kLgXPRAMSize, 0), zero.data());
    }
};

TEST_F(StartupXpramTest, StartupBytesAreZeroAndWritesReadBackAtEveryAddress)
{
    // Nonzero beforehand, so a read that answered noErr without copying would fail the compare.
    UInt8 four[4] = {1, 2, 3, 4};
    ASSERT_EQ(lg_start_readxpram(param(4, 0x78), four), noErr);
    EXPECT_EQ(std::memcmp(four, "\0\0\0\0", 4), 0) << "0x78 holds zeros on a fresh start";

    std::array<UInt8, kLgXPRAMSize> pattern;
    // Since 7 is odd, i * 7 + 1 takes a different value modulo 256 at each address (1 at 0, 8 at
    // 1, 250 at 255). A byte stored at the wrong address therefore shows.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<UInt8>(i * 7 + 1);
    ASSERT_EQ(lg_start_writexpram(param(kLgXPRAMSize, 0), pattern.data()), noErr);
    std::array<UInt8, kLgXPRAMSize> back{};
    ASSERT_EQ(lg_start_readxpram(param(kLgXPRAMSize, 0), back.data()), noErr);
    EXPECT_EQ(back, pattern);

    /* A piece in the middle and the very last byte. */
    const UInt8 piece[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(lg_start_writexpram(param(3, 0x40), piece), noErr);
    // Sends only 0xCC. Start 255 plus count 1 ends exactly at 256, the highest end allowed.
    ASSERT_EQ(lg_start_writexpram(param(1, 255), piece + 2), noErr);
    ASSERT_EQ(lg_start_readxpram(param(kLgXPRAMSize, 0), back.data()), noErr);
    pattern[0x40] = 0xAA;
    pattern[0x41] = 0xBB;
    pattern[0x42] = 0xCC;
    pattern[255] = 0xCC;
    EXPECT_EQ(back, pattern);
}

TEST_F(StartupXpramTest, RequestsOutsideTheTwoHundredFiftySixBytesCopyNothing)
{
    struct Case {
        UInt16 count;
        UInt16 start;
        OSErr expected;
    };
    // A request passes when start is below 256 and start + count is at most 256. For {4, 0xFFFF}
    // the sum is 0x10003, which would wrap to 3 in 16 bits and look valid.
    const Case cases[] = {
        {1, 256, -87},    /* start just past the end */
        {4, 0xFFFF, -87}, /* far past it */
        {2, 255, -87},    /* passes 256 by one */
        {257, 0, -87},    /* more than there is */
        {0, 256, -87},    /* nothing, but from outside */
        {0, 255, noErr},  /* nothing, from inside */
        {1, 255, noErr},  /* the last byte */
        {256, 0, noErr},  /* all of it */
    };
    for (const Case &c : cases) {
        // Longer than the largest count tried, 257, so even a request wrongly let through stays
        // inside the buffer.
        std::array<UInt8, 300> buffer;
        buffer.fill(0x5A);
        EXPECT_EQ(lg_start_readxpram(param(c.count, c.start), buffer.data()), c.expected)
            << "read " << c.count << " at " << c.start;
        if (c.expected != noErr) {
            for (UInt8 b : buffer)
                ASSERT_EQ(b, 0x5A) << "a refused read copies nothing";
        }

        std::array<UInt8, kLgXPRAMSize> before{}, after{};
        lg_start_readxpram(param(kLgXPRAMSize, 0), before.data());
        // After a refused read the buffer still holds 0x5A while parameter RAM holds zeros, so a
        // single byte written would make the two snapshots differ.
        EXPECT_EQ(lg_start_writexpram(param(c.count, c.start), buffer.data()), c.expected)
            << "write " << c.count << " at " << c.start;
        lg_start_readxpram(param(kLgXPRAMSize, 0), after.data());
        if (c.expected != noErr) {
            EXPECT_EQ(after, before) << "a refused write changes nothing";
        }
    }
}

TEST_F(StartupXpramTest, ANilBufferIsRefusedUnlessNothingIsCopied)
{
    EXPECT_EQ(lg_start_readxpram(param(4, 0), nullptr), paramErr);
    EXPECT_EQ(lg_start_writexpram(param(4, 0), nullptr), paramErr);
    EXPECT_EQ(lg_start_readxpram(param(0, 0), nullptr), noErr);
    EXPECT_EQ(lg_start_writexpram(param(1, 300), nullptr), -87) << "the range is checked first";
}

TEST_F(StartupXpramTest, GetDefaultStartupGivesTheBytesAt0x78AndTheBootDrive)
{
    const UInt8 device[4] = {0x12, 0x34, 0x56, 0x78};
    ASSERT_EQ(lg_start_writexpram(param(4, 0x78), device), noErr);
    // BootDrive is shared by the whole program, so it is put back right after the call, before the
    // results are checked.
    const SInt16 saved = BootDrive;
    BootDrive = -32123;
    DefStartRec record;
    // A field the trap leaves unwritten would keep 0xEE and fail its check.
    std::memset(&record, 0xEE, sizeof record);
    /* Through the OS trap table's slot 0x7D, as a caller of the trap. */
    lg_current_trap = 0xA07D;
    // The table stores handlers under a general procedure type, so the pointer must be cast back
    // to the handler's own signature before the call.
    reinterpret_cast<void (*)(DefStartRec *)>(lg_os_traptable[0x7D])(&record);
    BootDrive = saved;
    EXPECT_EQ(record.slotDev.sdExtDevID, 0x12);
    EXPECT_EQ(record.slotDev.sdPartition, 0x34);
    EXPECT_EQ(record.scsiDev.sdRefNum, -32123) << "the second word is the boot drive";
}

TEST_F(StartupXpramTest, InitEditionPackVersionAnswersZero)
{
    // The template arguments are trap word, selector, result and argument type; the pointer then
    // calls like the plain function.
    auto init_edition_pack_version = &lg_trap_selector_entry<0xA82D, 0x0100, OSErr, SInt16>;
    EXPECT_EQ(init_edition_pack_version(0), noErr);
    EXPECT_EQ(init_edition_pack_version(-1), noErr);
}

} // namespace

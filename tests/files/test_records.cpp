/* The File Manager's tables: file control blocks, working directories and
 * drive numbers. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/lowmem.h"

#include <gtest/gtest.h>

#include <vector>

namespace lorvo_test {
namespace {

using VolRecords = VolumesTest;
using VolRecordsDeath = VolumesTest;

// The table starts with a 16-bit count of its own total bytes, header included. The count is
// copied out with memcpy, so the read needs no alignment or aliasing of the block.
SInt16 table_length()
{
    SInt16 length;
    std::memcpy(&length, FCBSPtr, sizeof length);
    return length;
}

// Fills the 40 entries that a fresh table holds, then takes one more: the length must grow by
// exactly one FCB and the earlier entries must keep their reference numbers and contents.
TEST_F(VolRecords, FcbTableGrowsByOneBlockAndKeepsRefnums)
{
    lg_file_fcb_init();
    EXPECT_EQ(static_cast<std::size_t>(table_length()), kLgFcbHeaderSize + 40 * sizeof(FCB));
    std::vector<SInt16> refnums;
    for (int i = 0; i < 40; ++i) {
        SInt16 refnum = 0;
        FCB *fcb = lg_file_fcb_new(&refnum);
        ASSERT_NE(fcb, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(refnum), kLgFcbHeaderSize + i * sizeof(FCB));
        // A different value in each entry lets the second loop notice one that was lost, shifted
        // or mixed up by the growth.
        fcb->fcbFlNm = static_cast<UInt32>(100 + i);
        refnums.push_back(refnum);
    }
    SInt16 refnum = 0;
    FCB *extra = lg_file_fcb_new(&refnum);
    ASSERT_NE(extra, nullptr);
    extra->fcbFlNm = 999;
    EXPECT_EQ(static_cast<std::size_t>(refnum), kLgFcbHeaderSize + 40 * sizeof(FCB));
    EXPECT_EQ(static_cast<std::size_t>(table_length()), kLgFcbHeaderSize + 41 * sizeof(FCB));
    // Entries are looked up again by number, not through pointers saved earlier: a number is an
    // offset into the table and holds wherever the block lies.
    for (int i = 0; i < 40; ++i) {
        FCB *fcb = nullptr;
        ASSERT_EQ(lg_file_fcb_get_from_refnum(refnums[i], &fcb), noErr);
        EXPECT_EQ(fcb->fcbFlNm, static_cast<UInt32>(100 + i));
    }
    FCB *found = nullptr;
    ASSERT_EQ(lg_file_fcb_get_from_refnum(refnum, &found), noErr);
    EXPECT_EQ(found, extra);
    EXPECT_EQ(reinterpret_cast<Ptr>(found) - FCBSPtr, refnum);
}

TEST_F(VolRecords, RefnumErrors)
{
    lg_file_fcb_init();
    SInt16 refnum = 0;
    FCB *fcb = lg_file_fcb_new(&refnum);
    ASSERT_NE(fcb, nullptr);
    fcb->fcbFlNm = 20;
    FCB *out = nullptr;
    EXPECT_EQ(lg_file_fcb_get_from_refnum(0, &out), rfNumErr);
    // One byte past a valid number falls inside an entry, not on its start, so it must be refused
    // even though it lies within the table.
    EXPECT_EQ(lg_file_fcb_get_from_refnum(static_cast<SInt16>(refnum + 1), &out), rfNumErr);
    EXPECT_EQ(lg_file_fcb_get_from_refnum(30000, &out), rfNumErr);
    EXPECT_EQ(lg_file_fcb_get_from_refnum(refnum, &out), noErr);
    lg_file_fcb_dispose(fcb);
    // The number still names a proper slot, now empty, hence fnfErr and not rfNumErr. The pointer
    // left in out by the successful lookup must be cleared as well.
    EXPECT_EQ(lg_file_fcb_get_from_refnum(refnum, &out), fnfErr);
    EXPECT_EQ(out, nullptr);
}

TEST_F(VolRecords, RefnumOneIsTheSystemFile)
{
    lg_file_fcb_init();
    SInt16 first = 0, second = 0;
    lg_file_fcb_new(&first)->fcbFlNm = 5;
    FCB *system = lg_file_fcb_new(&second);
    system->fcbFlNm = 6;
    // Number 1 stands for whatever file SysMap names. Using the second entry shows that the lookup
    // follows SysMap and does not just return the first.
    SysMap = second;
    FCB *out = nullptr;
    ASSERT_EQ(lg_file_fcb_get_from_refnum(1, &out), noErr);
    EXPECT_EQ(out, system);
}

TEST_F(VolRecords, FcbByIndexCountsOnlyTheVolume)
{
    lg_file_fcb_init();
    VCB a{}, b{};
    a.vcbVRefNum = -1;
    b.vcbVRefNum = -2;
    SInt16 r1, r2, r3;
    FCB *f1 = lg_file_fcb_new(&r1);
    f1->fcbFlNm = 10;
    f1->fcbVPtr = &a;
    FCB *f2 = lg_file_fcb_new(&r2);
    f2->fcbFlNm = 11;
    f2->fcbVPtr = &b;
    FCB *f3 = lg_file_fcb_new(&r3);
    f3->fcbFlNm = 12;
    f3->fcbVPtr = &a;
    SInt16 refnum = -5;
    // Indexes start at 1 and count only matching entries: on volume -1 these are f1 and f3, so 2
    // gives f3. Volume 0 matches every entry, so there 2 gives f2.
    EXPECT_EQ(lg_file_fcb_get_from_index(2, -1, &refnum), f3);
    EXPECT_EQ(refnum, r3);
    EXPECT_EQ(lg_file_fcb_get_from_index(2, 0, &refnum), f2);
    EXPECT_EQ(refnum, r2);
    // Volume -1 has no third file; the result is null and the reference number is set to 0, not
    // left at its last value.
    EXPECT_EQ(lg_file_fcb_get_from_index(3, -1, &refnum), nullptr);
    EXPECT_EQ(refnum, 0);
}

TEST_F(VolRecords, WorkingDirectoryNumbers)
{
    lg_file_wd_init();
    SInt16 wd = lg_file_wd_new(-3, 77, 0x41424344);
    // A number is index * 16 + 0x8001 taken as a signed 16-bit value: index 1 gives 0x8011, which
    // is -32751.
    EXPECT_EQ(wd, -32751);
    SInt16 vrefnum = 0;
    UInt32 dirid = 0, owner = 0;
    ASSERT_EQ(lg_file_wd_get_info(wd, &vrefnum, &dirid, &owner), 1);
    EXPECT_EQ(vrefnum, -3);
    EXPECT_EQ(dirid, 77u);
    EXPECT_EQ(owner, 0x41424344u);
    EXPECT_EQ(lg_file_wd_get_info(0, nullptr, nullptr, nullptr), 0);
    // Each output pointer may be null, which makes the call a plain test of whether the number is
    // in use.
    EXPECT_EQ(lg_file_wd_get_info(wd, nullptr, nullptr, nullptr), 1);
    lg_file_wd_dispose(wd);
    EXPECT_EQ(lg_file_wd_get_info(wd, nullptr, nullptr, nullptr), 0);
}

TEST_F(VolRecords, WorkingDirectoriesIndexedByOwnerAndVolume)
{
    lg_file_wd_init();
    SInt16 a = lg_file_wd_new(-1, 10, 7);
    SInt16 b = lg_file_wd_new(-2, 20, 8);
    SInt16 c = lg_file_wd_new(-1, 30, 8);
    (void)a;
    SInt16 wd = 0, vrefnum = 0;
    UInt32 dirid = 0, owner = 8;
    // Volume 0 matches any volume, so owner 8 selects b and then c, and the second is c.
    ASSERT_EQ(lg_file_wd_get_indexed_info(2, &wd, &vrefnum, &dirid, &owner), 1);
    EXPECT_EQ(wd, c);
    EXPECT_EQ(dirid, 30u);
    // The volume and owner are filters on entry and results on return, so they must be set again
    // before each call. Owner 0 matches any owner.
    vrefnum = -2;
    owner = 0;
    ASSERT_EQ(lg_file_wd_get_indexed_info(1, &wd, &vrefnum, &dirid, &owner), 1);
    EXPECT_EQ(wd, b);
    EXPECT_EQ(owner, 8u);
    vrefnum = -2;
    owner = 0;
    EXPECT_EQ(lg_file_wd_get_indexed_info(2, &wd, &vrefnum, &dirid, &owner), 0);
}

/* The reference number holds 11 bits of index: the 2,048th working directory
 * is refused rather than given the number of another. */
TEST_F(VolRecords, WorkingDirectoriesStopAtTheLastNumber)
{
    lg_file_wd_init();
    SInt16 last = 0;
    for (int i = 1; i <= kLgWdMaxIndex; ++i) {
        last = lg_file_wd_new(-1, static_cast<UInt32>(i), 0);
        ASSERT_NE(last, 0) << i;
    }
    // The largest index, 2047, gives 0x7FF0 + 0x8001 = 0xFFF1. One more would give 0x10001, which
    // 16 bits cut to 1. The comparison is unsigned because the number is negative as an SInt16.
    EXPECT_EQ(static_cast<UInt16>(last), static_cast<UInt16>(kLgWdMaxIndex * 16 + 0x8001));
    EXPECT_EQ(lg_file_wd_new(-1, 5000, 0), 0);
    UInt32 dirid = 0;
    ASSERT_EQ(lg_file_wd_get_info(last, nullptr, &dirid, nullptr), 1);
    EXPECT_EQ(dirid, static_cast<UInt32>(kLgWdMaxIndex));
    lg_file_wd_dispose(last);
    // With every other index taken, the one just freed is the only one left, so its number must
    // come back.
    EXPECT_EQ(lg_file_wd_new(-1, 6000, 0), last);
}

TEST_F(VolRecordsDeath, DisposingANumberThatIsNoWorkingDirectory)
{
    lg_file_wd_init();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test and the
    // parent's table stays as it was.
    EXPECT_EXIT(lg_file_wd_dispose(0), ::testing::ExitedWithCode(1),
                "lg_file_wd_dispose:  bad wd refnum \\(0\\) used");
    SInt16 wd = lg_file_wd_new(-1, 2, 0);
    lg_file_wd_dispose(wd);
    // This number is well formed but its entry is already free, which ends the process with a
    // different message from that for a malformed number.
    EXPECT_EXIT(lg_file_wd_dispose(wd), ::testing::ExitedWithCode(1),
                "qd_file_wd_dispose:  attempt to free unused working dir\\.");
}

TEST_F(VolRecords, DriveNumbersLowestFirstAndNoThirtyThird)
{
    std::vector<SInt16> taken;
    // Expecting 1 first requires that no drive number is taken when the test begins, as nothing
    // here resets them.
    for (int i = 1; i <= kLgMaxDrives; ++i) {
        SInt16 n = lg_foreign_alloc_drivenum();
        EXPECT_EQ(n, i);
        taken.push_back(n);
    }
    EXPECT_EQ(lg_foreign_alloc_drivenum(), 0);
    // A gap in the middle is filled again: with all others in use, 7 is the lowest free number.
    lg_foreign_dispose_drivenum(7);
    EXPECT_EQ(lg_foreign_alloc_drivenum(), 7);
    for (SInt16 n : taken)
        lg_foreign_dispose_drivenum(n);
    EXPECT_EQ(lg_foreign_alloc_drivenum(), 1);
    // Gives back the last number taken, so that the test leaves none in use.
    lg_foreign_dispose_drivenum(1);
}

} // namespace
} // namespace lorvo_test

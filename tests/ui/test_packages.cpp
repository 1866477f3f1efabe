/* The Package Manager's start-up and the Disk Initialization package over
 * the real Resource Manager, Gestalt and File Manager: the 'PACK' code
 * resources and the package tables, the package selectors Gestalt answers,
 * and the drive operations on HFS images that hfsutils then reads. */
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/packages.h"

#include <mac/DiskInit.h>
#include <mac/Gestalt.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using namespace lorvo_test;

// Checks the package start-up and the disk calls by what can be seen from outside: table entries,
// Gestalt answers, result codes, and what hfsutils reads from an image afterwards. The
// PackageStart tests share the global package tables, which SetUp fills through InitAllPacks after
// mac_init, so a test that alters an entry Gestalt reads puts it back. The DiskInit tests need
// mac_init alone. Where one needs a volume, image() builds it with shell tools, and lg_file_drive
// then gives it a drive number for the DI calls.
constexpr OSType four_cc(const char (&s)[5])
{
    // Each char passes through UInt8 first, so that one above 0x7F is not sign-extended over the
    // bytes beside it. The first character lands highest: "stdf" gives 0x73746466.
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

Handle &pack_entry(int n)
{
    // Packages 0 to 7 sit in the first table, 8 and up in the second: package 13 is App2Packs[5].
    // The number is not checked, so n must stay within 0 to 15.
    return n < 8 ? AppPacks[n] : App2Packs[n - 8];
}

class PackageStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        InitAllPacks();
    }
};

TEST_F(PackageStart, TheStubPackagesHaveHandlesAndTheOthersNone)
{
    // Stubs are packages 0, 3, 4, 6, 7, 8, 11 and 12. The test checks both ways: a missing stub
    // fails, and so does an unexpected handle.
    const bool stub[16] = {true, false, false, true, true, false, true, true,
                           true, false, false, true, true, false, false, false};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(pack_entry(n) != nullptr, stub[n]);
        if (stub[n]) {
            EXPECT_NE(lg_darudivo_code_address(pack_entry(n)), nullptr) << "a registered native stub";
        }
    }
    /* Every stub package shares the one routine. */
    EXPECT_EQ(lg_darudivo_code_address(AppPacks[0]), lg_darudivo_code_address(App2Packs[4]));
}

TEST_F(PackageStart, GestaltAnswersThePackageSelectors)
{
    struct Case {
        OSType selector;
        OSErr err;
        std::intptr_t response;
    };
    /* 'icmp' is answered by the routine but never registered, so Gestalt
     * itself does not know it. */
    const Case cases[] = {{four_cc("stdf"), noErr, 1}, {four_cc("evnt"), noErr, 1}, {four_cc("edtn"), noErr, 1},
                          {four_cc("dbac"), -5550, 0},  {four_cc("help"), -5550, 0},  {four_cc("icmp"), -5551, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        // Neither 0 nor 1, so a response that Gestalt left unwritten would show.
        std::intptr_t response = 0x5A5A;
        EXPECT_EQ(Gestalt(c.selector, &response), c.err);
        // For an unknown selector just the error is checked; what becomes of the response is left
        // open.
        if (c.err != -5551) {
            EXPECT_EQ(response, c.response);
        }
    }
    // Called directly, the routine needs no registration with Gestalt, which is how 'icmp' can be
    // answered here.
    std::intptr_t direct = 7;
    EXPECT_EQ(lg_package_gestalt(four_cc("icmp"), &direct), noErr);
    EXPECT_EQ(direct, 1);
    direct = 7;
    EXPECT_EQ(lg_package_gestalt(four_cc("zzzz"), &direct), -5550);
    EXPECT_EQ(direct, 0) << "the response is 0 whenever the answer is an error";
}

TEST_F(PackageStart, PresenceFollowsThePackageTables)
{
    Handle saved_evnt = App2Packs[0];
    // The block is never filled in: for the answer it is enough that the entry is not nil.
    Handle h = NewHandle(6);
    App2Packs[5] = h; /* package 13 */
    App2Packs[0] = nullptr;
    std::intptr_t response = 0;
    EXPECT_EQ(Gestalt(four_cc("dbac"), &response), noErr);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(Gestalt(four_cc("evnt"), &response), -5550);
    EXPECT_EQ(response, 0);
    // The entry is cleared before the handle is disposed of, so the table never holds a dead
    // handle.
    App2Packs[5] = nullptr;
    App2Packs[0] = saved_evnt;
    DisposeHandle(h);
}

TEST_F(PackageStart, InitPackReadsTheResourceAgainAndIgnoresOtherNumbers)
{
    AppPacks[3] = nullptr;
    InitPack(3);
    EXPECT_NE(AppPacks[3], nullptr);
    // Any non-nil value would do. It shows that InitPack overwrites the entry even when it finds
    // no resource.
    AppPacks[1] = reinterpret_cast<Handle>(&AppPacks[1]);
    InitPack(1);
    EXPECT_EQ(AppPacks[1], nullptr) << "no 'PACK' 1: nil";
    Handle before[16];
    for (int n = 0; n < 16; ++n)
        before[n] = pack_entry(n);
    // 16 and -1 lie just outside the valid numbers on either side; the copy taken above shows that
    // no entry moved.
    InitPack(16);
    InitPack(-1);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(pack_entry(n), before[n]) << n;
    EXPECT_EQ(RomMapInsert, 0) << "the search ends with the one-shot flags down";
}

using PackageStartDeathTest = PackageStart;

TEST_F(PackageStartDeathTest, CallingAPackageThroughItsResourceStops)
{
    auto proc = reinterpret_cast<void (*)()>(lg_darudivo_code_address(AppPacks[7]));
    ASSERT_NE(proc, nullptr);
    // The call runs in a child process, so the exit does not end the test program. The text is
    // matched against the child's stderr.
    EXPECT_EXIT(proc(), ::testing::ExitedWithCode(1), "dummy_package_proc: should never have been called\n");
}

/* ---- Disk Initialization -------------------------------------------------- */

class DiskInit : public ::testing::Test {
protected:
    void SetUp() override { mac_init(); }

    /* hfsutils keeps its current volume under $HOME. */
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        // HOME points into the temporary directory, which keeps the user's own hfsutils state out
        // of the test. Errors join the output so that a failed check can print them.
        return run_command("export HOME='" + dir_.path() + "'; " + command + " 2>&1", status);
    }
    /* An HFS image that hformat made, labelled, holding one file. */
    std::string image(const std::string &label)
    {
        const std::string path = dir_.file("disk.img");
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        // 819200 bytes, the size of an 800K floppy. The file name is fixed, so a second call in
        // one test would replace the first image.
        EXPECT_EQ(::ftruncate(fd, 1600 * 512), 0);
        ::close(fd);
        int status = 0;
        std::string out = hfs("hformat -l '" + label + "' '" + path + "'", &status);
        EXPECT_EQ(status, 0) << out;
        write_file(dir_.file("note.txt"), "kept?\n");
        out = hfs("hmount '" + path + "' && hcopy '" + dir_.file("note.txt") + "' :Note && humount", &status);
        EXPECT_EQ(status, 0) << out;
        return path;
    }

    TempDir dir_;
};

TEST_F(DiskInit, ZeroWritesAnEmptyVolumeOfThatNameOnAnImageDrive)
{
    const std::string path = image("Old Disk");
    SInt16 drive = 0;
    ASSERT_EQ(lg_file_drive(path.c_str(), &drive, nullptr), noErr);
    ASSERT_GT(drive, 0);
    DILoad();
    EXPECT_EQ(DIVerify(drive), noErr);
    // The literal is split because F is a hex digit: "\x05Fresh" would read as the single
    // character 0x5F followed by "resh".
    EXPECT_EQ(DIZero(drive, reinterpret_cast<ConstStr255Param>("\x05" "Fresh")), noErr);
    DIUnload();
    int status = 0;
    const std::string mounted = hfs("hmount '" + path + "'", &status);
    EXPECT_EQ(status, 0) << mounted;
    EXPECT_NE(mounted.find("\"Fresh\""), std::string::npos) << mounted;
    const std::string vol = hfs("hvol", &status);
    EXPECT_NE(vol.find("\"Fresh\""), std::string::npos) << vol;
    EXPECT_EQ(hfs("hls", &status), "") << "the file of the old volume is gone";
    hfs("humount");
    /* Formatting makes a new image, never over one that is there: the
     * file system's answer comes back unchanged. */
    EXPECT_EQ(DIFormat(drive), dupFNErr);
    lg_foreign_dispose_drivenum(drive);
}

TEST_F(DiskInit, DriveOperationsAnswerTheFileSystemsCodes)
{
    constexpr SInt16 kNoDrive = 777;
    EXPECT_EQ(DIFormat(kNoDrive), nsDrvErr);
    EXPECT_EQ(DIZero(kNoDrive, reinterpret_cast<ConstStr255Param>("\x03" "New")), nsDrvErr);
    for (SInt16 d : {SInt16{0}, SInt16{1}, SInt16{-3}, kNoDrive}) {
        EXPECT_EQ(DIVerify(d), noErr) << d;
    }
}

TEST_F(DiskInit, BadMountPassesTheFailedMountHandlersAnswer)
{
    struct Case {
        OSErr mount_error;
        SInt16 drive;
        SInt16 result;
    };
    const Case cases[] = {
        {volOnLinErr, 777, noErr}, /* already mounted: nothing to do */
        {-227, 777, -227},         /* in use elsewhere */
        {noMacDskErr, 777, noMacDskErr},
        {ioErr, 777, ioErr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mount_error);
        // Error in the high word, drive in the low one. Going through UInt16 keeps a negative
        // error's sign bits out of the rest: -227 and 777 give 0xFF1D0309.
        const UInt32 message = static_cast<UInt32>(static_cast<UInt16>(c.mount_error)) << 16 | static_cast<UInt16>(c.drive);
        EXPECT_EQ(DIBadMount(Point{120, 100}, message), c.result);
    }
    // Each case passed the same point, given as v then h, so the last call's value can be checked
    // once.
    const Point where = lg_package_badmount_where();
    EXPECT_EQ(where.v, 120);
    EXPECT_EQ(where.h, 100);
}

} // namespace

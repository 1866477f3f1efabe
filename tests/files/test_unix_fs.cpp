/* The Unix file system's operations as they show in the real directory. */
#include "tests/common/test_support.h"
#include "tests/files/files_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

using VolUnixFs = VolumesTest;
using VolUnixFsDeath = VolumesTest;

// lstat does not follow a symbolic link, so a link counts as existing even when its target is
// gone. Any error, not just a missing name, counts as absent.
bool exists(const std::string &p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

/* The Unix renames the moves make, failing at one chosen call. */
int g_rename_calls = 0;
// Counted from 1. With 0 no call fails, because the counter is raised before it is compared.
int g_fail_at = 0;
// Just the one chosen call fails and later ones reach the real rename. The moves that undo a
// half-done operation can therefore succeed, which the rollback tests rely on.
int failing_rename(const char *from, const char *to)
{
    if (++g_rename_calls == g_fail_at) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}

/* A file system without an exchange of names. */
int no_exchange(const char *, const char *)
{
    errno = EINVAL;
    return -1;
}

// Puts failing calls into the global table ux_sys for the length of a scope. The exchange call is
// replaced too, so that a swap has to go through the renames that are counted. The counters are
// global, so two of these must not be alive at once.
struct RenameFault {
    explicit RenameFault(int at)
    {
        g_rename_calls = 0;
        g_fail_at = at;
        // The whole table is copied before anything in it is replaced; otherwise the destructor
        // would put the failing calls back.
        saved = ux_sys;
        ux_sys.rename = failing_rename;
        ux_sys.exchange = no_exchange;
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests get the real calls
    // again.
    ~RenameFault() { ux_sys = saved; }
    ux_unix_calls saved;
};

TEST_F(VolUnixFs, CreateShowsInTheDirectoryAndRefusesDuplicates)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "Model one");
    ASSERT_EQ(lg_foreign_create_file(&file), noErr);
    EXPECT_TRUE(exists(path("Model one")));
    // A new file with nothing but default information has no side file yet.
    EXPECT_FALSE(exists(path("%Model one")));
    EXPECT_EQ(lg_foreign_create_file(&file), dupFNErr);
    FSSpec folder = spec(v, fsRtDirID, "Models");
    ASSERT_EQ(lg_foreign_create_folder(&folder), noErr);
    struct stat st;
    ASSERT_EQ(::stat(path("Models").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(lg_foreign_create_folder(&folder), dupFNErr);
    /* Made by the shell but not yet seen by the cache: still never
     * truncated. */
    sh("printf keep > Outside");
    FSSpec outside = spec(v, fsRtDirID, "Outside");
    EXPECT_EQ(lg_foreign_create_file(&outside), dupFNErr);
    EXPECT_EQ(read_file(path("Outside")), "keep");
    CInfoPBRec pb;
    ASSERT_EQ(info(folder, &pb), noErr);
    EXPECT_TRUE(pb.dirInfo.ioFlAttrib & 0x10);
    // The directory's own ID serves as the parent ID for what is created inside it.
    UInt32 folder_id = static_cast<UInt32>(pb.dirInfo.ioDrDirID);
    FSSpec inner = spec(v, folder_id, "Inner");
    ASSERT_EQ(lg_foreign_create_file(&inner), noErr);
    EXPECT_TRUE(exists(path("Models/Inner")));
    EXPECT_EQ(list(v, folder_id), std::vector<std::string>{"Inner"});
}

TEST_F(VolUnixFs, DeleteRemovesDataAndSideFile)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "Both");
    make_file(file, "data", "resource");
    ASSERT_TRUE(exists(path("%Both")));
    ASSERT_EQ(lg_foreign_delete_file(&file), noErr);
    EXPECT_FALSE(exists(path("Both")));
    EXPECT_FALSE(exists(path("%Both")));
    // After the delete the name must be gone from the cache as well: a second delete finds nothing
    // and the lookup gives ID 0.
    EXPECT_EQ(lg_foreign_delete_file(&file), fnfErr);
    EXPECT_EQ(id_of(file), 0u);

    FSSpec folder = spec(v, fsRtDirID, "Dir");
    ASSERT_EQ(lg_foreign_create_folder(&folder), noErr);
    UInt32 dir_id = id_of(folder);
    FSSpec inner = spec(v, dir_id, "x");
    ASSERT_EQ(lg_foreign_create_file(&inner), noErr);
    // Two lookups in a row must give the same ID, so an ID is not handed out afresh for each
    // question.
    ASSERT_EQ(id_of(inner), id_of(inner));
    // A folder that still holds a file is refused and its contents stay untouched. Once the file
    // is deleted the same call succeeds.
    EXPECT_EQ(lg_foreign_delete_folder(&folder), fBsyErr);
    EXPECT_TRUE(exists(path("Dir/x")));
    ASSERT_EQ(lg_foreign_delete_file(&inner), noErr);
    ASSERT_EQ(lg_foreign_delete_folder(&folder), noErr);
    EXPECT_FALSE(exists(path("Dir")));
}

TEST_F(VolUnixFs, WriteReadSetEofAndFlushReachTheUnixFile)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "data");
    ASSERT_EQ(lg_foreign_create_file(&file), noErr);
    OSErr err;
    FCB *fcb = open_fork(file, false, fsRdWrPerm, &err);
    ASSERT_NE(fcb, nullptr) << err;
    ASSERT_EQ(write_fork(fcb, "hello, world"), noErr);
    // Written bytes may still be held in a buffer, so the fork is flushed before the file is read
    // by its Unix path.
    ASSERT_EQ(lg_foreign_file_flush(fcb), noErr);
    EXPECT_EQ(read_file(path("data")), "hello, world");
    // The mark is moved by hand. From 7 in a file of 12 bytes, a request for 100 yields the 5 that
    // remain; from 12 it yields none and eofErr.
    fcb->fcbCrPs = 7;
    EXPECT_EQ(read_fork(fcb, 100), "world");
    fcb->fcbCrPs = 12;
    EXPECT_EQ(read_fork(fcb, 10, &err), "");
    EXPECT_EQ(err, eofErr);
    ASSERT_EQ(lg_foreign_file_set_eof(fcb, 5), noErr);
    // The mark stood at 12, behind the new end, and is pulled back to it.
    EXPECT_EQ(fcb->fcbCrPs, 5u);
    ASSERT_EQ(close_fork(fcb), noErr);
    EXPECT_EQ(read_file(path("data")), "hello");
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
    /* A plain file: no header is written for it. */
    EXPECT_FALSE(exists(path("%data")));
}

TEST_F(VolUnixFs, AllocateRoundsToTheBlockSize)
{
    SInt16 v = mount(root());
    VCB *vcb = lg_foreign_vcb_for_vrefnum(v);
    ASSERT_NE(vcb, nullptr);
    // The block size is set by hand so that the expected figures do not depend on the disk under
    // test. One byte asked for then becomes a whole block of 8192.
    vcb->vcbAlBlkSiz = 8192;
    FSSpec file = spec(v, fsRtDirID, "big");
    ASSERT_EQ(lg_foreign_create_file(&file), noErr);
    FCB *fcb = open_fork(file, false, fsRdWrPerm);
    ASSERT_NE(fcb, nullptr);
    SInt32 actual = 0;
    ASSERT_EQ(lg_foreign_file_allocate(fcb, 1, &actual), noErr);
    EXPECT_EQ(actual, 8192);
    EXPECT_EQ(fcb->fcbPLen, 8192u);
    /* The Unix size stays the logical end of file; the physical length
     * is the File Manager's figure. */
    struct stat st;
    ASSERT_EQ(::stat(path("big").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(fcb->fcbFlags & kLgFcbWritten);
    /* Each allocation reads the space figures again. */
    vcb->vcbAlBlkSiz = 8192;
    // 10000 bytes need two blocks, 2 * 8192 = 16384. The logical end stays exactly at 10000.
    ASSERT_EQ(lg_foreign_file_set_eof(fcb, 10000), noErr);
    EXPECT_EQ(fcb->fcbPLen, 16384u);
    EXPECT_EQ(fcb->fcbEOF, 10000u);
    ASSERT_EQ(close_fork(fcb), noErr);
    ASSERT_EQ(::stat(path("big").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 10000);
}

/* Space allocated behind the logical end is the fork's only until the
 * flush: written bytes that grow the fork into it, or past it, do not keep
 * the rest; a fork grown by its writes alone holds what it says. */
TEST_F(VolUnixFs, SpaceAllocatedBehindTheEndGoesBackAtTheFlushWhateverIsWrittenAfter)
{
    SInt16 v = mount(root());
    // Four megabytes, well above the one megabyte of slack allowed after the flush, so space that
    // was kept cannot hide in the tolerance.
    constexpr SInt32 kAllocated = 4 << 20;
    struct Case {
        const char *name;
        SInt32 before; /* bytes written before the allocation */
        SInt32 after;  /* bytes written after it */
    } cases[] = {{"into", 0, 100}, {"past", 0, kAllocated + 8192}, {"grown, then into", 65536, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FSSpec file = spec(v, fsRtDirID, c.name);
        ASSERT_EQ(lg_foreign_create_file(&file), noErr);
        FCB *fcb = open_fork(file, false, fsRdWrPerm);
        ASSERT_NE(fcb, nullptr);
        ASSERT_EQ(write_fork(fcb, std::string(static_cast<std::size_t>(c.before), 'b')), noErr);
        SInt32 actual = 0;
        ASSERT_EQ(lg_foreign_file_allocate(fcb, kAllocated, &actual), noErr);
        struct stat st;
        ASSERT_EQ(::stat(path(c.name).c_str(), &st), 0);
        // st_blocks counts units of 512 bytes whatever the block size of the file system. Where
        // less than the request is reserved, there is nothing to give back and the test would
        // prove nothing.
        if (static_cast<std::int64_t>(st.st_blocks) * 512 < kAllocated)
            LORVO_SKIP_OR_FAIL("this file system reserves no space behind the end");
        ASSERT_EQ(write_fork(fcb, std::string(static_cast<std::size_t>(c.after), 'a')), noErr);
        ASSERT_EQ(lg_foreign_file_flush(fcb), noErr);
        const std::int64_t size = c.before + c.after;
        ASSERT_EQ(::stat(path(c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, size);
        // In the first case 100 bytes are written, so the file may occupy at most about one
        // megabyte; the reserved four would exceed that. The margin leaves room for the file
        // system's own rounding.
        EXPECT_LT(static_cast<std::int64_t>(st.st_blocks) * 512, size + (1 << 20))
            << "the space allocated behind the end stayed after the flush";
        ASSERT_EQ(close_fork(fcb), noErr);
        EXPECT_EQ(read_file(path(c.name)), std::string(static_cast<std::size_t>(c.before), 'b') +
                                                std::string(static_cast<std::size_t>(c.after), 'a'));
    }
}

// 100000 blocks of 4096 become 50000 of 8192 and then 25000 of 16384, and the available count
// halves along with them from 40000 to 10000. 50000 would fit 16 bits but is still halved, while
// 31744 is accepted as it is.
TEST_F(VolUnixFs, SpaceFiguresDoubleTheBlockUntilTheCountsFit)
{
    UInt32 size;
    UInt16 total, available;
    ux_space_figures(4096, 100000, 40000, &size, &total, &available);
    EXPECT_EQ(size, 16384u);
    EXPECT_EQ(total, 25000);
    EXPECT_EQ(available, 10000);
    ux_space_figures(512, 31744, 10, &size, &total, &available);
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(total, 31744);
}

TEST_F(VolUnixFs, TranslatedTextReadsWithCrAndIsWrittenBackWithLf)
{
    SInt16 v = mount(root());
    lg_foreign_vcb_for_vrefnum(v)->vcbAtrb |= kLgVcbTranslateText;
    // The doubled backslash leaves "\n" for the shell's printf to turn into a line feed.
    sh("printf 'one\\ntwo\\n' > notes");
    later();
    FSSpec file = spec(v, fsRtDirID, "notes");
    FCB *fcb = open_fork(file, false, fsRdWrPerm);
    ASSERT_NE(fcb, nullptr);
    EXPECT_EQ(read_fork(fcb, 100), "one\rtwo\r");
    // The read has left the mark at the end of the file, so the new lines are appended.
    ASSERT_EQ(write_fork(fcb, "three\rfour\r"), noErr);
    ASSERT_EQ(close_fork(fcb), noErr);
    // od -c shows line feeds and carriage returns as visible marks. The text searched for covers
    // the first 14 bytes, which fit in one output row of 16, so no row offset splits it.
    std::string dump = run_command("od -c '" + path("notes") + "'");
    EXPECT_NE(dump.find("o   n   e  \\n   t   w   o  \\n   t   h   r   e   e  \\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\\r"), std::string::npos) << dump;

    /* Without the volume's flag nothing is translated. */
    lg_foreign_vcb_for_vrefnum(v)->vcbAtrb &= static_cast<UInt16>(~kLgVcbTranslateText);
    sh("printf 'a\\nb' > plain");
    later();
    EXPECT_EQ(fork_text(spec(v, fsRtDirID, "plain"), false), "a\nb");
}

// The text is stored with a line feed and only the way it is read changes. With creator "ttxt" it
// comes back as it is; once the volume translates any creator, the same bytes read with a carriage
// return.
TEST_F(VolUnixFs, OnlyUnixCreatorIsTranslatedUnlessEveryCreatorIs)
{
    SInt16 v = mount(root());
    VCB *vcb = lg_foreign_vcb_for_vrefnum(v);
    vcb->vcbAtrb |= kLgVcbTranslateText;
    FSSpec file = spec(v, fsRtDirID, "edit");
    make_file(file, "x\ny");
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    pb.hFileInfo.ioFlFndrInfo.fdCreator = ux_four_cc("ttxt");
    ASSERT_EQ(lg_foreign_set_cat_info(&file, &pb), noErr);
    EXPECT_EQ(fork_text(file, false), "x\ny");
    vcb->vcbAtrb |= kLgVcbTranslateAnyCreator;
    EXPECT_EQ(fork_text(file, false), "x\ry");
}

TEST_F(VolUnixFs, FileWithOnlyASideFileOpensWithoutAStream)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "rsrc only");
    make_file(file, "", "fork bytes");
    // Removes the data file behind the File Manager's back and leaves the side file alone in the
    // directory.
    ASSERT_EQ(::unlink(path("rsrc only").c_str()), 0);
    later();
    EXPECT_EQ(list(v, fsRtDirID), std::vector<std::string>{"rsrc only"});
    OSErr err;
    FCB *fcb = open_fork(file, false, fsRdPerm, &err);
    ASSERT_NE(fcb, nullptr) << err;
    // The open succeeds though there is no data file, so the lack of data shows only as an error
    // from the read. The resource fork is still readable through the side file.
    EXPECT_EQ(read_fork(fcb, 10, &err), "");
    EXPECT_NE(err, noErr);
    ASSERT_EQ(close_fork(fcb), noErr);
    EXPECT_EQ(fork_text(file, true), "fork bytes");
}

// A has a side file and B has none, which is the uneven case: afterwards %B must exist and %A must
// be gone, not left behind with old contents.
TEST_F(VolUnixFs, ExchangeSwapsBothForksAndFinderInformation)
{
    SInt16 v = mount(root());
    FSSpec a = spec(v, fsRtDirID, "A"), b = spec(v, fsRtDirID, "B");
    make_file(a, "data of A", "rsrc of A");
    make_file(b, "data of B");
    CInfoPBRec pb;
    ASSERT_EQ(info(a, &pb), noErr);
    pb.hFileInfo.ioFlFndrInfo.fdType = ux_four_cc("MODL");
    ASSERT_EQ(lg_foreign_set_cat_info(&a, &pb), noErr);
    const UInt32 id_a = id_of(a), id_b = id_of(b);
    ASSERT_EQ(lg_foreign_exchange_data(&a, &b), noErr);
    EXPECT_EQ(read_file(path("A")), "data of B");
    EXPECT_EQ(read_file(path("B")), "data of A");
    EXPECT_FALSE(exists(path("%A")));
    AdHeader h = parse_ad(read_file(path("%B")));
    ASSERT_TRUE(h.ok);
    ASSERT_NE(h.find(3), nullptr);
    // Entry 3 holds the file's name as a Pascal string and must name the new owner, B. The literal
    // is split because "\x01B" would be read as a single hex escape.
    EXPECT_EQ(read_file(path("%B")).substr(h.find(3)->offset, 2), std::string("\x01" "B", 2));
    EXPECT_FALSE(exists(path(".%lorvo-exchange.0")));
    later();
    EXPECT_EQ(fork_text(b, true), "rsrc of A");
    ASSERT_EQ(info(a, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 0);
    ASSERT_EQ(info(b, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
    ASSERT_EQ(info(a, &pb), noErr);
    // Without a side file A falls back to the default type; MODL went over to B with its
    // information.
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, kUxTypeText);
    /* The names and IDs stay with their files. */
    EXPECT_EQ(id_of(a), id_a);
    EXPECT_EQ(id_of(b), id_b);
}

// Temporary name 0 belongs to another file and must be neither overwritten nor removed. The
// exchange goes on to a later number and clears it away when done.
TEST_F(VolUnixFs, ExchangeTakesTheFirstFreeTemporaryNameAndLeavesNoneBehind)
{
    SInt16 v = mount(root());
    FSSpec a = spec(v, fsRtDirID, "A"), b = spec(v, fsRtDirID, "B");
    make_file(a, "1");
    make_file(b, "2");
    write_file(path(".%lorvo-exchange.0"), "someone else's");
    ASSERT_EQ(lg_foreign_exchange_data(&a, &b), noErr);
    EXPECT_EQ(read_file(path(".%lorvo-exchange.0")), "someone else's");
    EXPECT_FALSE(exists(path(".%lorvo-exchange.1")));
    EXPECT_EQ(read_file(path("A")), "2");
}

/* A move that fails in the middle of an exchange is rolled back: both files
 * keep what they had and no temporary file is left. */
TEST_F(VolUnixFs, ExchangeRollsBackAFailedMove)
{
    SInt16 v = mount(root());
    FSSpec a = spec(v, fsRtDirID, "A"), b = spec(v, fsRtDirID, "B");
    make_file(a, "data of A", "rsrc of A");
    make_file(b, "data of B", "rsrc of B");
    const std::string side_a = read_file(path("%A")), side_b = read_file(path("%B"));
    // Both files have a side file, so two pairs of files must change places. Every position from 1
    // to 6 has to produce the error, which means that an exchange makes at least six renames. Each
    // round uses the same files, so it also depends on the rollback of the round before.
    for (int at = 1; at <= 6; ++at) {
        SCOPED_TRACE(at);
        {
            RenameFault fault(at);
            EXPECT_EQ(lg_foreign_exchange_data(&a, &b), ioErr);
        }
        EXPECT_EQ(read_file(path("A")), "data of A");
        EXPECT_EQ(read_file(path("B")), "data of B");
        // The side files are compared byte for byte with copies taken at the start, so a name
        // entry left changed by the rollback would show.
        EXPECT_EQ(read_file(path("%A")), side_a);
        EXPECT_EQ(read_file(path("%B")), side_b);
        EXPECT_FALSE(exists(path(".%lorvo-exchange.0")));
    }
}

TEST_F(VolUnixFs, RenameMovesDataAndSideFileWithTheNewName)
{
    SInt16 v = mount(root());
    FSSpec from = spec(v, fsRtDirID, "Old");
    make_file(from, "d", "r");
    FSSpec folder = spec(v, fsRtDirID, "Sub");
    ASSERT_EQ(lg_foreign_create_folder(&folder), noErr);
    // The target differs in both folder and name, so one call has to move and rename. The slash in
    // the Mac name becomes "%2f" on disk.
    FSSpec to = spec(v, id_of(folder), "New/Name");
    const UInt32 id = id_of(from);
    ASSERT_EQ(lg_foreign_rename_file(&from, &to), noErr);
    EXPECT_FALSE(exists(path("Old")));
    EXPECT_FALSE(exists(path("%Old")));
    EXPECT_EQ(read_file(path("Sub/New%2fName")), "d");
    const std::string side = read_file(path("Sub/%New%2fName"));
    AdHeader h = parse_ad(side);
    ASSERT_TRUE(h.ok);
    // One length byte, 8, and the eight characters of the Mac name make the 9 bytes compared. The
    // entry holds the name with its slash, not the escaped form.
    EXPECT_EQ(side.substr(h.find(3)->offset, 9), "\x08New/Name");
    // The ID follows the file to its new place, so a caller that has kept the ID still means the
    // same file.
    EXPECT_EQ(id_of(to), id);
    EXPECT_EQ(fork_text(to, true), "r");
    /* An existing destination is refused. */
    FSSpec other = spec(v, fsRtDirID, "Other");
    make_file(other, "o");
    FSSpec onto = spec(v, fsRtDirID, "Other");
    EXPECT_EQ(lg_foreign_rename_file(&to, &onto), dupFNErr);
    EXPECT_EQ(read_file(path("Other")), "o");
}

/* The side file moves first; when the data cannot follow, it comes back. */
TEST_F(VolUnixFs, RenameBringsTheSideFileBackWhenTheDataCannotMove)
{
    SInt16 v = mount(root());
    FSSpec from = spec(v, fsRtDirID, "Old");
    make_file(from, "d", "r");
    FSSpec to = spec(v, fsRtDirID, "New");
    {
        // Call 1 moves the side file and call 2, for the data, fails. The move back is call 3,
        // which goes through.
        RenameFault fault(2);
        EXPECT_EQ(lg_foreign_rename_file(&from, &to), ioErr);
    }
    EXPECT_EQ(read_file(path("Old")), "d");
    EXPECT_TRUE(exists(path("%Old")));
    EXPECT_FALSE(exists(path("New")));
    EXPECT_FALSE(exists(path("%New")));
    const std::string side = read_file(path("%Old"));
    AdHeader h = parse_ad(side);
    ASSERT_TRUE(h.ok);
    // The name inside the side file must be the old one again too; moving the file back is not
    // enough if its entry still says "New".
    EXPECT_EQ(side.substr(h.find(3)->offset, 4), "\x03Old");
    later();
    EXPECT_EQ(fork_text(from, true), "r");
}

// Locking clears the write bits of owner, group and others, and the lock shows as bit 1 of
// ioFlAttrib. After unlocking only the owner's bit is required, as the rest may differ with the
// mode in force.
TEST_F(VolUnixFs, LockClearsTheWriteBits)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "lockme");
    make_file(file, "x");
    ASSERT_EQ(lg_foreign_file_lock(&file, 1), noErr);
    struct stat st;
    ASSERT_EQ(::stat(path("lockme").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    later();
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & 1);
    ASSERT_EQ(lg_foreign_file_lock(&file, 0), noErr);
    ASSERT_EQ(::stat(path("lockme").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
    later();
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & 1);
}

TEST_F(VolUnixFs, CommentsRoundTripThroughTheSideFile)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "commented");
    make_file(file, "x");
    PStr comment("A model of the plant");
    ASSERT_EQ(lg_foreign_file_comment(&file, comment, 1), noErr);
    EXPECT_TRUE(exists(path("%commented")));
    // Mounting again shows that the comment was stored on disk and does not come from memory.
    unmount(v);
    v = mount(root());
    Str255 out{};
    ASSERT_EQ(lg_foreign_file_comment(&file, out, 0), noErr) << "after a new mount";
    EXPECT_EQ(pstr(out), "A model of the plant");
}

// The old name is longer than the new one. If the file were overwritten without being cut, the end
// of the old line would remain behind the new one. The colon separates parts of a Mac path, so it
// is replaced by a hyphen in the volume name.
TEST_F(VolUnixFs, ZeroDriveWritesANameLineThatTheReaderTakesWhole)
{
    write_file(path(".Darudivorc"), "An old and much longer volume name\n");
    SInt16 drive = 0;
    ASSERT_EQ(lg_foreign_make_drive(root().c_str(), &drive, nullptr), noErr);
    lg_drive *d = lg_foreign_drive_for_number(drive);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(lg_foreign_zero_drive(d, PStr("Plant:models")), noErr);
    EXPECT_EQ(read_file(path(".Darudivorc")), "Plant-models\n");
    SInt16 v = 0;
    ASSERT_EQ(lg_file_pb_mount_volume(drive, &v), noErr);
    EXPECT_EQ(pstr(lg_foreign_vcb_for_vrefnum(v)->vcbVN), "Plant-models");
}

// The name comes from the last part of the path. Two volumes of the same name could not be told
// apart in a full path, so the second one gets ".1".
TEST_F(VolUnixFs, VolumeNamesFromThePathAndMadeUnique)
{
    sh("mkdir -p one/Models two/Models");
    SInt16 a = mount(path("one/Models"));
    SInt16 b = mount(path("two/Models"));
    EXPECT_EQ(pstr(lg_foreign_vcb_for_vrefnum(a)->vcbVN), "Models");
    EXPECT_EQ(pstr(lg_foreign_vcb_for_vrefnum(b)->vcbVN), "Models.1");
    Str255 full{};
    ASSERT_EQ(lg_foreign_make_full_path(b, "/sub/a%2fb", full), noErr);
    EXPECT_EQ(pstr(full), "Models.1:sub:a/b");
    // The leading percent sign is dropped and the doubled slash counts as one, so no empty part
    // appears between the colons.
    ASSERT_EQ(lg_foreign_make_full_path(b, "%hdr//x", full), noErr);
    EXPECT_EQ(pstr(full), "Models.1:hdr:x");
}

TEST_F(VolUnixFs, FsspecToNative)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "a/b");
    make_file(file, "x");
    char native[kLgPathMax];
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&file, native), noErr);
    EXPECT_EQ(std::string(native), path("a%2fb"));
    // The parent of the root with no name stands for the volume itself and gives the directory
    // that was mounted.
    FSSpec root_spec = spec(v, fsRtParID, "");
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&root_spec, native), noErr);
    EXPECT_EQ(std::string(native), root());
    FSSpec none = spec(0, 2, "x");
    EXPECT_EQ(lg_darudivo_fsspec_to_native(&none, native), nsvErr);
}

// The volume is taken off the queue and the file opened through the table directly. EXPECT_EXIT
// runs this in a child process, so the queue of the test itself keeps its volume.
TEST_F(VolUnixFsDeath, OpeningTextWithoutItsVolumeIsFatal)
{
    SInt16 v = mount(root());
    sh("printf 'a\\n' > t");
    later();
    FSSpec file = spec(v, fsRtDirID, "t");
    ASSERT_NE(id_of(file), 0u);
    EXPECT_EXIT(
        {
            lg_osutil_dequeue(VCBQHdr.qHead, &VCBQHdr);
            ux_vector.file_open(&file, 0, fsRdPerm, nullptr, 0);
        },
        ::testing::ExitedWithCode(1), "ux_file_open: couldn't find vcb for vrefnum -1!");
}

/* An end of file set further lengthens the file at once and takes the
 * space of the new bytes, which read as zeros; one set back cuts it. The
 * Unix size is the logical end after every step. */
TEST_F(VolUnixFs, AnEndOfFileSetFurtherLengthensTheFileWithItsSpaceTaken)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "grown");
    ASSERT_EQ(lg_foreign_create_file(&file), noErr);
    FCB *fcb = open_fork(file, false, fsRdWrPerm);
    ASSERT_NE(fcb, nullptr);
    ASSERT_EQ(write_fork(fcb, "abc"), noErr);
    // The steps lengthen the file, lengthen it by an odd 5 bytes, cut it to the three written
    // ones, lengthen it again and then set the same end twice. After the cut, the bytes gained
    // again must be zeros.
    const SInt32 ends[] = {1 << 20, (1 << 20) + 5, 3, 2 << 20, 2 << 20};
    for (SInt32 end : ends) {
        SCOPED_TRACE(end);
        ASSERT_EQ(lg_foreign_file_set_eof(fcb, static_cast<UInt32>(end)), noErr);
        EXPECT_EQ(fcb->fcbEOF, static_cast<UInt32>(end));
        struct stat st;
        ASSERT_EQ(::stat(path("grown").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, end);
        // One block of 4096 is allowed for rounding. For the end at 3 the bound is negative, so
        // the check says something only for the long files.
        EXPECT_GE(static_cast<std::int64_t>(st.st_blocks) * 512, end - 4096) << "the new bytes have no space";
        const std::string bytes = read_file(path("grown"));
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(end));
        EXPECT_EQ(bytes.substr(0, 3), "abc");
        // The search starts behind "abc" and finds nothing when all the rest is zero. With the end
        // at 3 there is nothing left to search, which gives the same result.
        EXPECT_EQ(bytes.find_first_not_of('\0', 3), std::string::npos);
    }
    ASSERT_EQ(close_fork(fcb), noErr);
}

} // namespace
} // namespace lorvo_test

/* The File Manager through its entry points: volumes mounted from the
 * configuration over real directories, files opened, read and written by
 * reference number, FSSpecs, aliases and FindFolder. */
#include "tests/common/test_support.h"
#include "tests/files/volume_teardown.h"
#include "resources/startup_table.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/standard_file.h"

#include <mac/Aliases.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

// The clock the tests answer with: it moves on by one at each call, so the difference between two
// readings counts how often the clock was read, and no real time passes. It is not reset between
// tests, which is why they compare differences. A test may also add to it to let a cache interval
// run out.
UInt32 fake_ticks = 0;
UInt32 fake_tickcount()
{
    return ++fake_ticks;
}

/* 'fld#' 0 as the System file holds it, built here in its on-disk form. */
Handle fake_fld = nullptr;
// Counts the requests for the folder list that reach the fake. A test that asserts on it must set
// it to 0 first, since it carries over from one test to the next.
int fld_requests = 0;
// Stands in for the resource lookup and knows a single resource, 'fld#' 0. Any other request
// answers null, and so does that one while fake_fld is null; the FindFolder test uses this to
// reach the case of a missing list.
Handle fake_getresource(ResType type, SInt16 id)
{
    if (type == 0x666C6423 && id == 0) {
        ++fld_requests;
        return fake_fld;
    }
    return nullptr;
}

// Takes the length from the first byte rather than from a terminator, so names that hold zero
// bytes come through whole and an empty name gives an empty string.
std::string pstr(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

// Turns C++ text into a Pascal string for a call. A temporary P lives until the end of the full
// expression, so it can be passed straight to a call; where a parameter block keeps the pointer, a
// named P must outlive the block's use. The text must be at most 255 characters, because the
// length is stored in one byte and the copy takes the whole text.
struct P {
    Str255 s;
    explicit P(const std::string &t)
    {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    operator StringPtr() { return s; }
};

// Fixture for the tests that mount volumes over directories d1 and d2 in a temporary folder. SetUp
// puts the fake clock and the fake resource lookup into the trap table and makes the directories,
// but mounts nothing: each test first writes the files it wants listed and then calls init or
// init_default. From then on it can compare what the File Manager answers with what lies on disk.
class FileManagerTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        // These two slots are replaced after the base fixture is set up. A derived fixture that
        // needs the original resource lookup puts it back from the saved table after this SetUp
        // has run.
        slot_of(0xA975) = as_proc(&fake_tickcount);
        slot_of(0xA9A0) = as_proc(&fake_getresource);
        ::mkdir(dir_.file("d1").c_str(), 0777);
        ::mkdir(dir_.file("d2").c_str(), 0777);
    }
    /* Each test mounts its own volumes: none is left for the next one. */
    void TearDown() override
    {
        // Volumes go first, while the fixture's trap table is still in place; the base fixture is
        // torn down after that.
        unmount_all_volumes();
        TrapTablesTest::TearDown();
    }
    // Writes a colon-separated list of folders into the configuration and starts the File Manager
    // on it, so the order matters: InitFS has to find the value already set. The assertion leaves
    // only this helper when it fails; the test records the failure and runs on.
    void init(const std::string &path)
    {
        lg_base_set_values(kLgCatVolumes, kLgVolPath, path.c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
    }
    // Gives the layout most tests take for granted: d1 is volume -1 on drive 1 and d2 is volume -2
    // on drive 2.
    void init_default()
    {
        init(dir_.file("d1") + ":" + dir_.file("d2"));
    }
    // Builds an FSSpec and accepts fnfErr as well as noErr, because a missing last name still
    // yields a usable spec, which is what a test needs before it creates the file. A name that
    // starts with a colon is a partial path; with dir 0 it starts at the volume's root.
    FSSpec spec(const std::string &name, SInt16 vrefnum = -1, SInt32 dir = 0)
    {
        FSSpec s{};
        P n(name);
        OSErr err = FSMakeFSSpec(vrefnum, dir, n, &s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return s;
    }
    TempDir dir_;
};

TEST_F(FileManagerTest, VolumesPathMountsOneVolumePerElement)
{
    init_default();
    // Index, reference number and drive number run together: index 1 answers volume -1 on drive 1,
    // index 2 answers volume -2 on drive 2.
    for (SInt16 index : {1, 2}) {
        HParamBlockRec pb{};
        Str255 name{};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVolIndex = index;
        ASSERT_EQ(PBHGetVInfoSync(&pb), noErr);
        EXPECT_EQ(pb.volumeParam.ioVRefNum, -index);
        EXPECT_EQ(pb.volumeParam.ioVDrvInfo, index);
        // 27 characters is the HFS limit for a volume name, whatever the length of the folder's
        // own name on disk.
        EXPECT_LE(name[0], 27);
    }
    // Two volumes are mounted, so index 3 is the first one past the end, and nsvErr is what tells
    // a caller walking the index to stop.
    HParamBlockRec pb{};
    pb.volumeParam.ioVolIndex = 3;
    EXPECT_EQ(PBHGetVInfoSync(&pb), nsvErr);
}

/* A folder inside a volume already mounted is no volume of its own: its
 * drive is the enclosing one, kept and mounted once, and the folder is
 * reached through it. */
TEST_F(FileManagerTest, AFolderInsideAMountedVolumeIsReachedThroughThatVolume)
{
    ::mkdir(dir_.file("d1/inner").c_str(), 0777);
    ::mkdir(dir_.file("d1/inner/deeper").c_str(), 0777);
    // The file is written before the mount and lies two folders down, so that it can later be
    // looked up both by a Mac path and by its Unix path.
    write_file(dir_.file("d1/inner/deeper/f"), "deep");
    /* Within, below a missing folder, and the volume's own folder spelt
     * with a slash. */
    init(dir_.file("d1") + ":" + dir_.file("d1/inner/deeper") + ":" + dir_.file("d1/inner/missing") + ":" +
         dir_.file("d1/") + ":" + dir_.file("d2"));
    HParamBlockRec pb{};
    Str255 name{};
    pb.volumeParam.ioNamePtr = name;
    // Five elements were given. Index 2 has to be d2, the fifth of them: the three in between must
    // use up neither an index, a reference number nor a drive number.
    pb.volumeParam.ioVolIndex = 2;
    ASSERT_EQ(PBHGetVInfoSync(&pb), noErr);
    EXPECT_EQ(pb.volumeParam.ioVRefNum, -2);
    ASSERT_NE(lg_file_get_drive(2), nullptr);
    EXPECT_EQ(std::string(lg_file_get_drive(2)->native_path), dir_.file("d2")) << "the next element takes the next drive";
    pb.volumeParam.ioVolIndex = 3;
    EXPECT_EQ(PBHGetVInfoSync(&pb), nsvErr) << "no volume for the inner folders";
    EXPECT_EQ(lg_file_get_drive(3), nullptr);
    // Four of the five elements name d1 or a place inside it, yet the keep entry of drive 1 must
    // read 1. A value that grew with each of them would show here.
    const UInt8 *status = lg_file_get_drive_status(1);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status[kLgDriveKeep], 1);
    // The same file reached in two ways, by a partial path from the root of volume -1 and by its
    // Unix path, must give the same volume and the same parent folder ID.
    FSSpec deep{};
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":inner:deeper:f"), &deep), noErr);
    FSSpec named{};
    EXPECT_EQ(lg_darudivo_native_to_fsspec(dir_.file("d1/inner/deeper/f").c_str(), &named), noErr);
    EXPECT_EQ(named.vRefNum, -1);
    EXPECT_EQ(named.parID, deep.parID);
}

TEST_F(FileManagerTest, AVolumesPathOverItsLimitMountsNothing)
{
    // The first element is a folder that exists, and the second makes the list longer than 1100
    // characters. The list is refused as a whole, not cut at the limit: even index 1 finds no
    // volume, though InitFS itself still answers noErr, as init asserts.
    std::string path = dir_.file("d1") + ":" + std::string(1100, 'x');
    init(path);
    HParamBlockRec pb{};
    pb.volumeParam.ioVolIndex = 1;
    EXPECT_EQ(PBHGetVInfoSync(&pb), nsvErr);
}

TEST_F(FileManagerTest, GestaltAnswersTheFileManagerSelectors)
{
    init_default();
    const std::pair<OSType, std::intptr_t> cases[] = {
        {0x616C6973, 1}, {0x666F6C64, 1}, {0x66732020, 2}, {0x66786672, 0}};
    for (auto [selector, value] : cases) {
        // Starts at a value that none of the cases expects, so a selector that answers noErr
        // without storing a response is caught, also the last one, whose expected response is 0.
        std::intptr_t r = -7;
        EXPECT_EQ(Gestalt(selector, &r), noErr) << selector;
        EXPECT_EQ(r, value) << selector;
    }
}

// Walks through the open permissions on one file while an exclusive writer holds it: further
// writers are turned away, readers are let in, and "current" permission settles for what is left.
TEST_F(FileManagerTest, OpenPermissionsAndTheWriterPair)
{
    write_file(dir_.file("d1/data"), std::string(100, 'a'));
    init_default();
    FSSpec f = spec("data");
    SInt16 writer = 0, second = 0, reader = 0, current = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &writer), noErr);
    // The refusal still delivers something: along with opWrErr the caller gets the reference
    // number of the path that is already open for writing, which the next line checks.
    EXPECT_EQ(FSpOpenDF(&f, fsRdWrPerm, &second), opWrErr);
    EXPECT_EQ(second, writer) << "the holder's refNum";
    EXPECT_EQ(FSpOpenDF(&f, fsWrPerm, &second), opWrErr);
    EXPECT_EQ(FSpOpenDF(&f, fsRdPerm, &reader), noErr);
    // fsCurPerm asks for whatever can be had. With the writer still open that is read access, so
    // the open succeeds where fsRdWrPerm answered opWrErr.
    ASSERT_EQ(FSpOpenDF(&f, fsCurPerm, &current), noErr);
    /* Dropped to read access: a write is refused and changes nothing. */
    SInt32 n = 5;
    EXPECT_EQ(FSWrite(current, &n, "bbbbb"), wrPermErr);
    EXPECT_EQ(FSWrite(reader, &n, "bbbbb"), wrPermErr);
    SInt32 eof = 0;
    // Asked through the writer, the one path that could have changed the length, to show that the
    // refused writes did not grow the file.
    EXPECT_EQ(GetEOF(writer, &eof), noErr);
    EXPECT_EQ(eof, 100);
    for (SInt16 r : {writer, reader, current})
        EXPECT_EQ(FSClose(r), noErr);
    EXPECT_EQ(read_file(dir_.file("d1/data")), std::string(100, 'a'));
    // The two codes differ: a number whose file has been closed answers fnfErr, while 0 and 3
    // answer rfNumErr, the code for a number that names no FCB.
    EXPECT_EQ(FSClose(writer), fnfErr) << "a closed FCB";
    EXPECT_EQ(FSClose(0), rfNumErr);
    EXPECT_EQ(FSClose(3), rfNumErr);
}

/* Every way a fork's stream comes to be (the first open, a reader then a
 * writer of the same file, a second reader, a resource fork made at its
 * open) leaves no descriptor behind once the forks are closed, and the
 * writer that came after a reader writes through to the file. */
TEST_F(FileManagerTest, OpeningAndClosingForksLeavesNoDescriptorOpen)
{
    write_file(dir_.file("d1/fds"), "0123456789");
    init_default();
    // Counts the entries of the process's descriptor directory. The count includes "." and ".."
    // and the descriptor opendir itself uses, so it is too high by the same amount each time; it
    // serves for comparing two counts, not as a number of its own.
    auto open_descriptors = [] {
        std::size_t n = 0;
        if (DIR *d = ::opendir("/proc/self/fd")) {
            while (::readdir(d))
                ++n;
            ::closedir(d);
        }
        return n;
    };
    FSSpec f = spec("fds");
    // Taken after the mount and after the spec was made, so whatever these keep open is counted on
    // both sides of the comparison.
    const std::size_t before = open_descriptors();
    // Each round compares with the count from before the first one, so a leak would add up. Round
    // r writes the letter 'a' + r at offset r: after rounds 0, 1 and 2 the text "0123456789" has
    // become "abc3456789".
    for (int round = 0; round < 3; ++round) {
        SInt16 reader = 0, second = 0, writer = 0, rsrc = 0;
        ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &reader), noErr);
        ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &second), noErr);
        // The writer asks for shared access and comes after two readers of the same file, which is
        // the order in which an already open read stream has to give way to one that can write.
        ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &writer), noErr);
        ASSERT_EQ(FSpOpenRF(&f, fsRdWrPerm, &rsrc), noErr);
        SInt32 n = 1;
        const char digit = static_cast<char>('a' + round);
        ASSERT_EQ(SetFPos(writer, fsFromStart, round), noErr);
        ASSERT_EQ(FSWrite(writer, &n, &digit), noErr);
        char c = 0;
        n = 1;
        // Reads through the path opened before the writer existed. It must see the new byte, so a
        // reader may not go on with a stream or a buffer of its own from earlier.
        ASSERT_EQ(SetFPos(second, fsFromStart, round), noErr);
        ASSERT_EQ(FSRead(second, &n, &c), noErr);
        EXPECT_EQ(c, digit);
        for (SInt16 r : {reader, second, writer, rsrc})
            EXPECT_EQ(FSClose(r), noErr);
        EXPECT_EQ(open_descriptors(), before) << "round " << round;
    }
    EXPECT_EQ(read_file(dir_.file("d1/fds")), "abc3456789");
}

TEST_F(FileManagerTest, SharedOpensCoexist)
{
    write_file(dir_.file("d1/shared"), "x");
    init_default();
    FSSpec f = spec("shared");
    SInt16 a = 0, b = 0, c = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &a), noErr);
    EXPECT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &b), noErr);
    // The sharing holds among paths that all asked for it: an exclusive writer is refused as long
    // as the two shared ones are open.
    EXPECT_EQ(FSpOpenDF(&f, fsRdWrPerm, &c), opWrErr);
    FSClose(a);
    FSClose(b);
}

TEST_F(FileManagerTest, ReadingPastTheEndAndNewlineMode)
{
    // Makes a file of exactly 100 bytes: 90 letters, then ten bytes that form two lines ended by a
    // carriage return, of three bytes each, and a last one of four bytes without an ending.
    std::string text(90, 'a');
    text += "12\r45\r7890";
    write_file(dir_.file("d1/lines"), text);
    init_default();
    FSSpec f = spec("lines");
    SInt16 r = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
    char buf[128];
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = r;
    pb.ioParam.ioBuffer = buf;
    // Asks for 100 bytes starting 10 before the end. The ten that exist are delivered along with
    // eofErr, ioActCount says 10, and ioPosOffset comes back as the new mark, 100, rather than the
    // -10 that went in.
    pb.ioParam.ioReqCount = 100;
    pb.ioParam.ioPosMode = fsFromLEOF;
    pb.ioParam.ioPosOffset = -10;
    EXPECT_EQ(PBReadSync(&pb), eofErr);
    EXPECT_EQ(pb.ioResult, eofErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 10);
    EXPECT_EQ(std::string(buf, 10), "12\r45\r7890");
    EXPECT_EQ(pb.ioParam.ioPosOffset, 100);

    // The mode word carries three things: the positioning in its low bits, 0x80 to switch newline
    // mode on, and the character that ends a line in the high byte. The read stops behind that
    // character and includes it, so three bytes arrive with noErr although 100 were asked for.
    pb.ioParam.ioPosMode = static_cast<SInt16>(fsFromLEOF | 0x80 | ('\r' << 8));
    pb.ioParam.ioPosOffset = -10;
    EXPECT_EQ(PBReadSync(&pb), noErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 3);
    EXPECT_EQ(std::string(buf, 3), "12\r");
    // The same newline mode, now going on from the mark, so repeated calls with an unchanged block
    // walk through the lines: "45\r" with noErr, "7890" with eofErr because the file ends before a
    // carriage return comes, and then nothing, again with eofErr.
    pb.ioParam.ioPosMode = static_cast<SInt16>(fsAtMark | 0x80 | ('\r' << 8));
    EXPECT_EQ(PBReadSync(&pb), noErr);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(pb.ioParam.ioActCount)), "45\r");
    EXPECT_EQ(PBReadSync(&pb), eofErr) << "the last line has no newline";
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(pb.ioParam.ioActCount)), "7890");
    EXPECT_EQ(PBReadSync(&pb), eofErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 0);

    // One byte before the start of the file is a position error, while a mode that is none of the
    // four positioning modes is a parameter error.
    pb.ioParam.ioPosMode = fsFromStart;
    pb.ioParam.ioPosOffset = -1;
    EXPECT_EQ(PBReadSync(&pb), posErr);
    pb.ioParam.ioPosMode = 7;
    EXPECT_EQ(PBReadSync(&pb), paramErr);
    FSClose(r);
}

TEST_F(FileManagerTest, NoStaleBytesAfterTheFileShrank)
{
    write_file(dir_.file("d1/shrink"), "0123456789");
    init_default();
    FSSpec f = spec("shrink");
    SInt16 w = 0, r = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &w), noErr);
    ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
    // The file is cut through the writer while the reader is open. The reader then asks for ten
    // bytes and must get the four that remain with eofErr, not the old "456789" behind them.
    ASSERT_EQ(SetEOF(w, 4), noErr);
    char buf[16] = {};
    SInt32 n = 10;
    EXPECT_EQ(FSRead(r, &n, buf), eofErr);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    FSClose(r);
    FSClose(w);
    EXPECT_EQ(read_file(dir_.file("d1/shrink")), "0123");
}

/* Reads are served from bytes read ahead of them: lines read one by one
 * across many read-aheads, a read longer than one, and reads through one
 * path after every change made through another all see the file as it is. */
TEST_F(FileManagerTest, ReadsSeeTheWholeFileAndEveryChangeMadeThroughAnotherPath)
{
    std::string text;
    std::vector<std::string> lines;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same text on each run,
    // so a failure at a given line number can be repeated.
    std::uint32_t seed = 12345;
    while (text.size() < 300000) {
        seed = seed * 1103515245u + 12345u;
        // Eight bits of the seed give a length from 0 to 255, so empty lines occur too. With its
        // carriage return a line has at most 256 bytes, the size of the read buffer below, so one
        // newline read can take any of them whole.
        std::string line(seed >> 16 & 0xFF, '\0');
        for (char &c : line) {
            seed = seed * 1103515245u + 12345u;
            // Characters run from '!' to 'z', which leaves out the carriage return: the one added
            // at the end of a line is the only one in it, and the reader's line breaks must match
            // this list.
            c = static_cast<char>('!' + (seed >> 16) % 90);
        }
        lines.push_back(line + "\r");
        text += lines.back();
    }
    write_file(dir_.file("d1/long"), text);
    init_default();
    FSSpec f = spec("long");
    SInt16 r = 0, w = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
    char buf[256];
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = r;
    pb.ioParam.ioBuffer = buf;
    pb.ioParam.ioReqCount = sizeof buf;
    pb.ioParam.ioPosMode = static_cast<SInt16>(fsAtMark | 0x80 | ('\r' << 8));
    std::size_t i = 0;
    // Each line is compared as it comes, and the test stops at the first difference. Since the
    // lines vary in length, they fall across the edges of the read-ahead at many different
    // offsets.
    for (; i < lines.size(); ++i) {
        ASSERT_EQ(PBReadSync(&pb), noErr) << "line " << i;
        ASSERT_EQ(std::string(buf, static_cast<std::size_t>(pb.ioParam.ioActCount)), lines[i]) << "line " << i;
    }
    EXPECT_EQ(PBReadSync(&pb), eofErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 0);

    // One read of 100000 bytes from offset 7, so neither its start nor its length fits a round
    // block size; it must deliver the same bytes as the line reads did.
    std::string large(100000, '\0');
    SInt32 n = static_cast<SInt32>(large.size());
    ASSERT_EQ(SetFPos(r, fsFromStart, 7), noErr);
    ASSERT_EQ(FSRead(r, &n, large.data()), noErr);
    EXPECT_EQ(n, 100000);
    EXPECT_EQ(large, text.substr(7, 100000));

    /* A change through another path: overwritten, grown, shrunk. */
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &w), noErr);
    // Reads count bytes at a position through the reader. The count is a copy that FSRead lowers
    // to what arrived, and the text is cut to it, so the pair returned shows both the result code
    // and a short read.
    auto read_at = [&](SInt32 at, SInt32 count) {
        std::string got(static_cast<std::size_t>(count), '\0');
        EXPECT_EQ(SetFPos(r, fsFromStart, at), noErr);
        OSErr err = FSRead(r, &count, got.data());
        got.resize(static_cast<std::size_t>(count));
        return std::make_pair(err, got);
    };
    // This read comes before the write on purpose: it brings bytes 10 to 29 into the read-ahead.
    // The write then replaces bytes 12 to 16, and the same read must give two old bytes, five X
    // and thirteen old bytes.
    EXPECT_EQ(read_at(10, 20).second, text.substr(10, 20));
    SInt32 k = 5;
    ASSERT_EQ(SetFPos(w, fsFromStart, 12), noErr);
    ASSERT_EQ(FSWrite(w, &k, "XXXXX"), noErr);
    EXPECT_EQ(read_at(10, 20).second, text.substr(10, 2) + "XXXXX" + text.substr(17, 13));

    // The old length, kept because the file is about to change. Four bytes before it, a read of
    // ten gets 4 bytes; once "end" is appended through the other path, the same read gets 7. Both
    // answer eofErr.
    const SInt32 end = static_cast<SInt32>(text.size());
    EXPECT_EQ(read_at(end - 4, 10), std::make_pair(OSErr{eofErr}, text.substr(text.size() - 4)));
    k = 3;
    ASSERT_EQ(SetFPos(w, fsFromLEOF, 0), noErr);
    ASSERT_EQ(FSWrite(w, &k, "end"), noErr);
    EXPECT_EQ(read_at(end - 4, 10), std::make_pair(OSErr{eofErr}, text.substr(text.size() - 4) + "end"));

    // Cutting the file at 15 leaves five bytes from offset 10 on: two of the original text and the
    // first three of the five X, the rest of which lay at 15 and 16.
    ASSERT_EQ(SetEOF(w, 15), noErr);
    EXPECT_EQ(read_at(10, 20), std::make_pair(OSErr{eofErr}, text.substr(10, 2) + "XXX"));
    FSClose(w);
    FSClose(r);
}

int completions = 0;
OSErr completion_result = 0;
// Records the call for the test and checks a rule of the parameter block: by the time the routine
// runs, ioResult already holds the same code it is handed.
void completion(ParmBlkPtr pb, OSErr result)
{
    ++completions;
    completion_result = result;
    EXPECT_EQ(pb->ioResult, result);
}

TEST_F(FileManagerTest, AnAsynchronousReadCallsItsCompletionOnce)
{
    write_file(dir_.file("d1/async"), "abc");
    init_default();
    FSSpec f = spec("async");
    SInt16 r = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
    char buf[8];
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = r;
    pb.ioParam.ioBuffer = buf;
    // Asks for 8 bytes of a file of 3, so the read ends in eofErr and the result can be told apart
    // from the noErr of the call itself.
    pb.ioParam.ioReqCount = 8;
    pb.ioParam.ioPosMode = fsFromStart;
    pb.ioCompletion = completion;
    completions = 0;
    // With a completion routine the call answers noErr for having accepted the request; the
    // outcome, eofErr, goes to the routine and to ioResult. The routine has already run when the
    // call returns, since the count is checked at once.
    EXPECT_EQ(PBReadAsync(&pb), noErr);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completion_result, eofErr);
    EXPECT_EQ(pb.ioResult, eofErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 3);
    /* Without a completion routine the result comes back. */
    pb.ioCompletion = nullptr;
    pb.ioParam.ioPosMode = fsFromStart;
    EXPECT_EQ(PBReadAsync(&pb), eofErr);
    // The count is still 1, so the second request did not call the routine of the first.
    EXPECT_EQ(completions, 1);
    FSClose(r);
}

/* A file read in small pieces does not read the clock at every piece: the
 * event source's chance to run comes once every 64 synchronous calls, and
 * at every asynchronous one. */
TEST_F(FileManagerTest, SmallReadsDoNotReadTheClockEachTime)
{
    write_file(dir_.file("d1/pieces"), std::string(640, 'p'));
    init_default();
    FSSpec f = spec("pieces");
    SInt16 r = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
    // The open has already made calls of its own, so the count starts here and covers the loop
    // alone.
    const UInt32 before = fake_ticks;
    for (int i = 0; i < 640; ++i) {
        char c = 0;
        SInt32 n = 1;
        ASSERT_EQ(SetFPos(r, fsFromStart, i), noErr);
        ASSERT_EQ(FSRead(r, &n, &c), noErr);
        ASSERT_EQ(c, 'p');
    }
    const UInt32 reads = fake_ticks - before;
    EXPECT_GE(reads, 1u) << "the event source still gets its chance";
    // Each of the 640 rounds makes two synchronous calls, one to set the mark and one to read:
    // 1280 calls, and at one clock reading for 64 calls that is 20. One more is allowed because
    // the loop may begin in the middle of a group of 64.
    EXPECT_LE(reads, 1280u / 64 + 1);

    char buf[4];
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = r;
    pb.ioParam.ioBuffer = buf;
    pb.ioParam.ioReqCount = 4;
    pb.ioParam.ioPosMode = fsFromStart;
    const UInt32 async_before = fake_ticks;
    EXPECT_EQ(PBReadAsync(&pb), noErr);
    // A single asynchronous call reads the clock exactly once, wherever the count of synchronous
    // calls happens to stand.
    EXPECT_EQ(fake_ticks - async_before, 1u);
    FSClose(r);
}

TEST_F(FileManagerTest, WritingGrowsTheFileAndMarksTheVolume)
{
    init_default();
    FSSpec f = spec("new");
    ASSERT_EQ(FSpCreate(&f, 0x74657374, 0x54455854, 0), noErr);
    // A second create of the same name must answer dupFNErr and leave the file made by the first
    // one alone.
    EXPECT_EQ(FSpCreate(&f, 0x74657374, 0x54455854, 0), dupFNErr);
    SInt16 w = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &w), noErr);
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = w;
    pb.ioParam.ioBuffer = const_cast<char *>("hello");
    pb.ioParam.ioReqCount = 5;
    pb.ioParam.ioPosMode = fsFromStart;
    // Writes five bytes from offset 3 of an empty file. The position beyond the end is no error:
    // the gap is filled with zeros and the file ends at 3 + 5 = 8.
    pb.ioParam.ioPosOffset = 3;
    EXPECT_EQ(PBWriteSync(&pb), noErr);
    EXPECT_EQ(pb.ioParam.ioActCount, 5);
    SInt32 eof = 0;
    GetEOF(w, &eof);
    EXPECT_EQ(eof, 8);
    EXPECT_EQ(FSClose(w), noErr);
    // The length is given explicitly, because the expected text begins with zero bytes and would
    // otherwise end at the first one.
    EXPECT_EQ(read_file(dir_.file("d1/new")), std::string("\0\0\0hello", 8));
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&f, &info), noErr);
    EXPECT_EQ(info.fdCreator, 0x74657374u);
}

TEST_F(FileManagerTest, MakeFSSpecWalksPathsOnRealDirectories)
{
    ::mkdir(dir_.file("d1/a").c_str(), 0777);
    ::mkdir(dir_.file("d1/a/b").c_str(), 0777);
    write_file(dir_.file("d1/a/file"), "f");
    init_default();
    // The spec of :a:b names b inside a, so its parID is the ID of folder a. The test uses this
    // below to look up "file" directly in a.
    FSSpec b = spec(":a:b");
    FSSpec up{};
    // Two colons in a row go up one folder: the path enters a, then b, returns to a and finds
    // "file" there. Its parent must therefore equal that of the direct lookup.
    ASSERT_EQ(FSMakeFSSpec(-1, 0, P(":a:b::file"), &up), noErr);
    FSSpec a = spec(":a");
    EXPECT_EQ(up.vRefNum, -1);
    EXPECT_EQ(pstr(up.name), "file");
    FSSpec direct = spec("file", -1, b.parID);
    EXPECT_EQ(direct.parID, up.parID);
    (void)a;

    // Only the last name is missing, so the answer is fnfErr with a filled spec, whose parent is
    // folder a; a caller can create the file from it.
    FSSpec missing{};
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":a:nothing"), &missing), fnfErr);
    EXPECT_EQ(pstr(missing.name), "nothing") << "a usable spec for a missing leaf";
    EXPECT_EQ(missing.parID, up.parID);

    FSSpec cleared{};
    // A value left in the spec beforehand shows that it is cleared. When a folder along the path
    // is missing no usable spec exists, and the caller must not be left with old contents.
    cleared.parID = 99;
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":nothing:file"), &cleared), dirNFErr);
    EXPECT_EQ(cleared.parID, 0);
    EXPECT_EQ(cleared.name[0], 0);

    FSSpec longname{};
    // An FSSpec holds a name of at most 63 characters, so 64 is the first length refused, both as
    // the last part of a path and on its own.
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":a:" + std::string(64, 'n')), &longname), bdNamErr);
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(std::string(64, 'n')), &longname), bdNamErr);
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P("Other:a"), &longname), dirNFErr) << "a full path on another volume";
    // No volume has the number -9, which is reported as such before the name matters. A null
    // destination in the next line is a parameter error.
    EXPECT_EQ(FSMakeFSSpec(-9, 0, P("x"), &longname), nsvErr);
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P("x"), nullptr), paramErr);
}

TEST_F(FileManagerTest, FilesMadeOutsideAfterStartUpAreSeenAndOpen)
{
    ::mkdir(dir_.file("d1/sub").c_str(), 0777);
    init_default();
    /* Both folders are listed before the files exist. */
    FSSpec inner{}, top{};
    // These two failing lookups matter for what follows: they make the File Manager list both
    // folders while the files are absent, so a later success proves that the folder was listed
    // again.
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":sub:later"), &inner), fnfErr);
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P("later"), &top), fnfErr);
    // Another process writes the files, so nothing in the File Manager is told of the change.
    run_command("cd '" + dir_.file("d1") + "' && printf 'made outside' > sub/later && printf 'top' > later");
    /* Marking the folder stale makes its next use list it again, even
     * within the interval in which the cache would not look. */
    ASSERT_EQ(lg_darudivo_force_fstat(&inner), noErr);
    FSSpec found{};
    ASSERT_EQ(FSMakeFSSpec(-1, 0, P(":sub:later"), &found), noErr);
    SInt16 r = 0;
    ASSERT_EQ(FSpOpenDF(&found, fsRdPerm, &r), noErr);
    char buf[32] = {};
    SInt32 n = sizeof buf;
    EXPECT_EQ(FSRead(r, &n, buf), eofErr);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "made outside");
    EXPECT_EQ(FSClose(r), noErr);
    /* Without the mark the change is seen once the interval has passed. */
    fake_ticks += 61;
    ASSERT_EQ(FSMakeFSSpec(-1, 0, P("later"), &found), noErr);
    ASSERT_EQ(FSpOpenDF(&found, fsRdPerm, &r), noErr);
    n = sizeof buf;
    EXPECT_EQ(FSRead(r, &n, buf), eofErr);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "top");
    EXPECT_EQ(FSClose(r), noErr);
    /* A file removed outside is gone for the File Manager too. */
    ASSERT_EQ(::unlink(dir_.file("d1/sub/later").c_str()), 0);
    // The mark is needed again, since the folder has just been listed with the file in it. After
    // the mark the lookup answers fnfErr, and the spec used for it need not name an existing file.
    EXPECT_EQ(lg_darudivo_force_fstat(&inner), noErr);
    EXPECT_EQ(FSMakeFSSpec(-1, 0, P(":sub:later"), &found), fnfErr);
    EXPECT_EQ(lg_darudivo_force_fstat(nullptr), paramErr);
    FSSpec nowhere{};
    nowhere.vRefNum = -9;
    EXPECT_EQ(lg_darudivo_force_fstat(&nowhere), nsvErr);
}

TEST_F(FileManagerTest, BadInputAnswersCodes)
{
    init_default();
    EXPECT_EQ(PBReadSync(nullptr), paramErr);
    EXPECT_EQ(PBGetCatInfoSync(nullptr), paramErr);
    ParamBlockRec pb{};
    // A reference number that no open file has. The code has to appear both as the return value
    // and in ioResult, because callers may look at either.
    pb.ioParam.ioRefNum = 5;
    EXPECT_EQ(PBReadSync(&pb), rfNumErr);
    EXPECT_EQ(pb.ioResult, rfNumErr);
    WDPBRec wd{};
    wd.ioVRefNum = -32751;
    EXPECT_EQ(PBCloseWDSync(&wd), nsvErr);
    FSSpec f = spec("x");
    // The spec names a file that does not exist, yet the answer is bdNamErr: a new name with a
    // colon, the separator of paths, is refused before the missing file is reported.
    EXPECT_EQ(FSpRename(&f, P("a:b")), bdNamErr);
    EXPECT_EQ(FSpOpenDF(nullptr, fsRdPerm, nullptr), paramErr);
}

TEST_F(FileManagerTest, WorkingDirectoriesResolveNames)
{
    ::mkdir(dir_.file("d2/sub").c_str(), 0777);
    write_file(dir_.file("d2/sub/in"), "1");
    init_default();
    FSSpec sub = spec(":sub", -2);
    SInt16 wdref = 0;
    ASSERT_EQ(OpenWD(-2, 0, 0, &wdref), noErr);
    // The first pair only shows that a working directory can be opened on the volume itself and
    // closed again; the one on the subfolder follows below.
    EXPECT_EQ(CloseWD(wdref), noErr);
    // A spec knows a folder by its parent and name, not by its own ID. This lookup turns the pair
    // into the ID that OpenWD needs.
    CInfoPBRec cpb{};
    Str255 name{};
    cpb.hFileInfo.ioNamePtr = name;
    cpb.hFileInfo.ioVRefNum = -2;
    // Index 0 selects the lookup by name and parent, instead of by position in a folder.
    cpb.hFileInfo.ioFDirIndex = 0;
    cpb.hFileInfo.ioDirID = sub.parID;
    // Copies the length byte and as many characters as it counts, hence the added one.
    std::memcpy(name, sub.name, sub.name[0] + 1u);
    ASSERT_EQ(PBGetCatInfoSync(&cpb), noErr);
    // The same block answers with the folder's own ID in the field that held its parent's on the
    // way in, so it is copied out here before the block is used for anything else.
    const SInt32 subid = cpb.dirInfo.ioDrDirID;
    ASSERT_EQ(OpenWD(-2, subid, 0, &wdref), noErr);
    FSSpec in{};
    // The working directory number stands for both volume and folder, so the bare name "in" is
    // found in sub. The spec that comes back holds the true volume number, -2, and not the working
    // directory.
    EXPECT_EQ(FSMakeFSSpec(wdref, 0, P("in"), &in), noErr);
    EXPECT_EQ(in.parID, subid);
    EXPECT_EQ(in.vRefNum, -2);
    EXPECT_EQ(CloseWD(wdref), noErr);
}

TEST_F(FileManagerTest, AliasesResolveUntilTheTargetMoves)
{
    write_file(dir_.file("d1/target"), "t");
    init_default();
    FSSpec t = spec("target");
    AliasHandle alias = nullptr;
    ASSERT_EQ(NewAlias(nullptr, &t, &alias), noErr);
    ASSERT_NE(alias, nullptr);
    // The record is read byte by byte rather than through a structure, so the test checks the
    // stored byte order whatever the order of the machine: the size is at offset 4, the target's
    // name at 8 and its volume number at 216.
    const unsigned char *r = reinterpret_cast<const unsigned char *>(*alias);
    EXPECT_EQ(r[4], 0x02);
    EXPECT_EQ(r[5], 0x64) << "record size 612, big-endian";
    EXPECT_EQ(pstr(r + 8), "target");
    EXPECT_EQ(r[216], 0xFF);
    EXPECT_EQ(r[217], 0xFF) << "vRefNum -1, big-endian";
    // Starts at 1 so that the 0 expected afterwards must have been stored by the call.
    Boolean changed = 1;
    EXPECT_EQ(UpdateAlias(nullptr, &t, alias, &changed), noErr);
    EXPECT_EQ(changed, 0);
    FSSpec found{};
    EXPECT_EQ(ResolveAlias(nullptr, alias, &found, &changed), noErr);
    EXPECT_EQ(pstr(found.name), "target");
    EXPECT_EQ(changed, 0);
    Str255 info;
    EXPECT_EQ(GetAliasInfo(alias, asiAliasName, info), noErr);
    EXPECT_EQ(pstr(info), "target");

    run_command("mv '" + dir_.file("d1/target") + "' '" + dir_.file("d2/target") + "'");
    lg_darudivo_force_fstat(&t);
    // The target still exists under the same name on the other volume, but the alias looks where
    // it was recorded and does not search elsewhere, so the answer is fnfErr.
    EXPECT_EQ(ResolveAlias(nullptr, alias, &found, &changed), fnfErr);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

TEST_F(FileManagerTest, UpdateAliasReportsANewTargetAndKeepsTheZone)
{
    write_file(dir_.file("d1/one"), "1");
    write_file(dir_.file("d1/two"), "2");
    init_default();
    AliasHandle alias = nullptr;
    // This alias starts with a path that is neither of the two files, so the first update to "one"
    // reports a change, repeating it reports none, and the update to "two" reports one again.
    ASSERT_EQ(NewAliasMinimalFromFullPath(3, "a:b", P("zone"), P("server"), &alias), noErr);
    FSSpec one = spec("one"), two = spec("two");
    Boolean changed = 0;
    EXPECT_EQ(UpdateAlias(nullptr, &one, alias, &changed), noErr);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(UpdateAlias(nullptr, &one, alias, &changed), noErr);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(UpdateAlias(nullptr, &two, alias, &changed), noErr);
    EXPECT_EQ(changed, 1);
    // Zone and server were given when the alias was made and are not part of the specs passed to
    // UpdateAlias; after three updates they must still be there.
    Str255 info;
    EXPECT_EQ(GetAliasInfo(alias, asiZoneName, info), noErr);
    EXPECT_EQ(pstr(info), "zone");
    EXPECT_EQ(GetAliasInfo(alias, asiServerName, info), noErr);
    EXPECT_EQ(pstr(info), "server");
    DisposeHandle(reinterpret_cast<Handle>(alias));

    // Starts as a non-null value so that the null expected after the failure must have been
    // written by the call. A zone name of 33 characters is too long and is refused.
    AliasHandle bad = reinterpret_cast<AliasHandle>(1);
    EXPECT_EQ(NewAliasMinimalFromFullPath(3, "a:b", P(std::string(33, 'z')), P("s"), &bad), paramErr);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(NewAliasMinimalFromFullPath(300, "a", P("z"), P("s"), &bad), paramErr);
}

// Builds the folder list in the byte order of the file: a four-byte type, two zero bytes, the
// name's length with the high byte first, the name, and a zero byte after a name of odd length.
// The entries take 20, 14 and 24 bytes. There is no entry for the trash, which a test relies on.
// The caller disposes of the handle.
Handle make_fld()
{
    /* 'pref' "Preferences", 'font' "Fonts", 'temp' "Temporary Items". */
    const std::pair<const char *, const char *> entries[] = {
        {"pref", "Preferences"}, {"font", "Fonts"}, {"temp", "Temporary Items"}};
    std::string bytes;
    for (auto [type, name] : entries) {
        bytes += type;
        bytes += std::string("\0\0", 2);
        const std::size_t n = std::strlen(name);
        bytes += static_cast<char>(n >> 8);
        bytes += static_cast<char>(n & 0xFF);
        bytes += name;
        // Keeps each entry starting at an even offset. "Preferences" has 11 characters: 4 + 2 + 2
        // + 11 is 19, and the padding makes it 20, where the type of the next entry begins.
        if (n & 1)
            bytes += '\0';
    }
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST_F(FileManagerTest, FindFolderMakesThePreferencesFolderOnDisk)
{
    init_default();
    fake_fld = make_fld();
    fld_requests = 0;
    SInt16 v = 0;
    SInt32 d = 0;
    // The folder is in the list but not yet on disk. Without leave to create it the answer is
    // fnfErr; with leave it is made, and a later lookup that may not create finds the same ID.
    EXPECT_EQ(FindFolder(-1, kPreferencesFolderType, kDontCreateFolder, &v, &d), fnfErr);
    ASSERT_EQ(FindFolder(-1, kPreferencesFolderType, kCreateFolder, &v, &d), noErr);
    EXPECT_EQ(v, -1);
    struct stat st;
    EXPECT_EQ(::stat(dir_.file("d1/Preferences").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    SInt32 again = 0;
    EXPECT_EQ(FindFolder(-1, kPreferencesFolderType, kDontCreateFolder, &v, &again), noErr);
    EXPECT_EQ(again, d);
    EXPECT_EQ(FindFolder(-1, kTemporaryFolderType, kCreateFolder, &v, &d), noErr);
    EXPECT_EQ(::stat(dir_.file("d1/Temporary Items").c_str(), &st), 0);
    EXPECT_EQ(FindFolder(-1, kTrashFolderType, kCreateFolder, &v, &d), fnfErr) << "not in the list";
    // Five FindFolder calls have been made by now, and at least four requests must have reached
    // the fake, so the list is asked for again and again rather than fetched once.
    EXPECT_GE(fld_requests, 4);
    // Puts a plain file where the Fonts folder belongs. FindFolder may neither replace it nor
    // answer it as a folder, so it reports the name as taken; the mark makes sure that the file is
    // seen at all.
    write_file(dir_.file("d1/Fonts"), "not a folder");
    FSSpec fonts = spec("Fonts");
    EXPECT_EQ(lg_darudivo_force_fstat(&fonts), noErr);
    EXPECT_EQ(FindFolder(-1, kFontsFolderType, kCreateFolder, &v, &d), dupFNErr);
    DisposeHandle(fake_fld);
    // With the handle cleared the fake finds no folder list, and FindFolder passes on -192, the
    // Resource Manager's code for a resource not found.
    fake_fld = nullptr;
    EXPECT_EQ(FindFolder(-1, kFontsFolderType, kCreateFolder, &v, &d), -192);
}

TEST_F(FileManagerTest, CatalogSearchFindsPartialNamesAndResumes)
{
    ::mkdir(dir_.file("d1/x").c_str(), 0777);
    ::mkdir(dir_.file("d1/x/y").c_str(), 0777);
    for (const char *f : {"d1/abcone", "d1/x/ABCtwo", "d1/x/y/zabc", "d1/x/y/other", "d1/x/none"})
        write_file(dir_.file(f), "1");
    init_default();
    // The same search done by the system's own tools, as a check on the test's files: three names
    // contain "abc" in either case, and "other" and "none" do not.
    const std::string expected = run_command("cd '" + dir_.file("d1") + "' && find . -iname '*abc*' | wc -l");
    FSSpec matches[8];
    CInfoPBRec lo{};
    Str255 key;
    // A Pascal string written by hand: the length 3 as an octal escape, then the three letters,
    // four bytes in all.
    std::memcpy(key, "\003abc", 4);
    lo.hFileInfo.ioNamePtr = key;
    CSParam pb{};
    pb.ioVRefNum = -1;
    pb.ioMatchPtr = matches;
    // Room for two of the three matches, so the first call ends with noErr and leaves its place in
    // the block. The second call goes on from there, finds the one that remains and reaches the
    // end of the catalog with eofErr.
    pb.ioReqMatchCount = 2;
    pb.ioSearchBits = 0x0001;
    pb.ioSearchInfo1 = &lo;
    pb.ioSearchInfo2 = &lo;
    EXPECT_EQ(PBCatSearchSync(&pb), noErr);
    EXPECT_EQ(pb.ioActMatchCount, 2);
    // The names are copied out now because the next call fills the match array from its start
    // again.
    std::string names = pstr(matches[0].name) + " " + pstr(matches[1].name);
    pb.ioReqMatchCount = 8;
    EXPECT_EQ(PBCatSearchSync(&pb), eofErr);
    EXPECT_EQ(pb.ioActMatchCount, 1);
    names += " " + pstr(matches[0].name);
    EXPECT_EQ(std::stoi(expected), 3);
    // The order of the catalog is not part of the rule, so each name is looked for anywhere in the
    // collected text.
    for (const char *n : {"abcone", "ABCtwo", "zabc"})
        EXPECT_NE(names.find(n), std::string::npos) << names;
    pb.ioMatchPtr = nullptr;
    EXPECT_EQ(PBCatSearchSync(&pb), paramErr);
}

/* ---- The application list ---------------------------------------------------------- */

/* The choice of the application runs the real Standard File call, which
 * an embedding application's routine answers in place of the user: the
 * path of what the user picks, or nothing (cancel). */
int dialog_calls = 0;
bool dialog_picks = false;
FSSpec dialog_pick{};
// The answer routine returns a pointer to this buffer, so it has to outlive the call and cannot be
// a local array.
char dialog_path[kLgPathMax];
// Plays the user in the file dialog: counts the call, checks what kind of dialog was asked for and
// where, and gives back a path or null. A pick that cannot be turned into a Unix path also counts
// as a cancel.
const char *answer_choice(const lg_darudivo_file_request *request)
{
    ++dialog_calls;
    EXPECT_EQ(request->kind, 7) << "SFGetFile";
    EXPECT_EQ(request->where.h, 100);
    EXPECT_EQ(request->where.v, 100);
    if (!dialog_picks || lg_darudivo_fsspec_to_native(&dialog_pick, dialog_path) != noErr)
        return nullptr;
    return dialog_path;
}
} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

/* A resource file that cannot be opened: applications without a bundle. */
SInt16 fake_curresfile()
{
    return 1;
}
/* _HighLevelFSDispatch also carries the FSSpec calls: only FSpOpenResFile
 * is answered here. */
lg_trap_proc high_level_fs = nullptr;
// Answers selector 0xD with -1, the reference number of a failed open, and hands all others to the
// routine that was in the slot before. That routine must have been saved first, which the
// fixture's SetUp does.
std::intptr_t fake_no_resource_files(SelectorParamBlock *block, UInt32 selector)
{
    if (selector == 0xD)
        return -1;
    return reinterpret_cast<std::intptr_t (*)(SelectorParamBlock *, UInt32)>(high_level_fs)(block, selector);
}

class FileManagerAppListTest : public FileManagerTest {
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        slot_of(0xA994) = as_proc(&fake_curresfile);
        // Saved before the slot is overwritten; the other way round the fake would find itself
        // here and call itself without end.
        high_level_fs = slot_of(0xAA52);
        slot_of(0xAA52) = as_proc(&fake_no_resource_files);
        ::mkdir(dir_.file("d1/Preferences").c_str(), 0777);
        ::mkdir(dir_.file("d2/Apps").c_str(), 0777);
        write_file(dir_.file("d2/Apps/Editor"), "app");
        write_file(dir_.file("d1/Tool"), "app");
        write_file(dir_.file("d1/Chosen"), "app");
        // Mounted after the files and folders above are made, so that the volumes hold them from
        // their first listing on.
        init_default();
        fake_fld = make_fld();
        // Makes volume -1 the boot volume, which puts the Preferences folder, and with it the
        // list's file, inside d1 where apps_file looks.
        BootDrive = -1;
        lg_file_forget_app_list();
        dialog_calls = 0;
        dialog_picks = false;
        lg_darudivo_file_dialog_callback(&answer_choice);
    }
    void TearDown() override
    {
        lg_darudivo_file_dialog_callback(nullptr);
        lg_file_forget_app_list();
        DisposeHandle(fake_fld);
        fake_fld = nullptr;
        FileManagerTest::TearDown();
    }
    std::string apps_file() { return dir_.file("d1/Preferences/DarudivoApps"); }
    // Writes the list as text, one "signature path|" for each entry in list order, so a test can
    // compare contents and order in one step. The signature is taken high byte first and with a
    // fixed length of 4, because one such as 0xFF000001 contains zero bytes that would end a C
    // string.
    static std::string listed(const lg_file_app_entry *e)
    {
        std::string out;
        for (; e; e = e->next) {
            char sig[5] = {static_cast<char>(e->signature >> 24), static_cast<char>(e->signature >> 16),
                           static_cast<char>(e->signature >> 8), static_cast<char>(e->signature), 0};
            out += std::string(sig, 4) + " " + pstr(e->path) + "|";
        }
        return out;
    }
    // Asks for the name a volume was given, so that the tests can build full paths without
    // assuming how the name comes from the folder.
    std::string volume_name(SInt16 vrefnum)
    {
        HParamBlockRec pb{};
        Str255 name{};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVRefNum = vrefnum;
        EXPECT_EQ(PBHGetVInfoSync(&pb), noErr);
        return pstr(name);
    }
};

TEST_F(FileManagerAppListTest, DarudivoAppsIsWrittenExactlyAndReadBack)
{
    lg_file_app_entry *list = nullptr;
    /* Ascending signatures; a newcomer goes in front of its signature's
     * entries, but behind the list's first entry. */
    const std::pair<OSType, const char *> added[] = {
        {lg_file_four_cc("TEXT"), "d1:Apps:Editor"}, {lg_file_four_cc("ABCD"), "d2:Tool"},
        {lg_file_four_cc("ABCD"), "d1:Other"},       {lg_file_four_cc("ZZZZ"), "d1:Last"},
        {lg_file_four_cc("TEXT"), "d1:New"},         {0xFF000001u, "d1:High"}};
    // Following the six additions: the first TEXT starts the list, "d2:Tool" goes before it,
    // "d1:Other" goes behind "d2:Tool" because that is the first entry, ZZZZ goes last, "d1:New"
    // goes in front of the older TEXT, and 0xFF000001 ends up behind ZZZZ, so signatures are
    // compared without a sign.
    for (auto [sig, path] : added)
        lg_file_add_app_to_list(&list, sig, P(path));
    EXPECT_EQ(listed(list), "ABCD d2:Tool|ABCD d1:Other|TEXT d1:New|TEXT d1:Apps:Editor|ZZZZ d1:Last|" +
                                std::string("\xff\0\0\1", 4) + " d1:High|");
    ASSERT_EQ(lg_file_write_appl_file(list), noErr);
    EXPECT_EQ(read_file(apps_file()), "ABCD d2:Tool\nABCD d1:Other\nTEXT d1:New\nTEXT d1:Apps:Editor\nZZZZ d1:Last\n" +
                                          std::string("\xff\0\0\1", 4) + " d1:High\n");
    FSSpec f = spec(":Preferences:DarudivoApps");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&f, &info), noErr);
    EXPECT_EQ(info.fdCreator, kLgFileCreator);
    EXPECT_EQ(info.fdType, kLgFileTypeApps);

    // Reading adds the lines one by one under the same rule, which turns the two TEXT entries
    // around: "d1:New" is read first and "d1:Apps:Editor" is then put in front of it. The ABCD
    // pair keeps its order, since its first entry is the first of the list.
    lg_file_app_entry *back = nullptr;
    ASSERT_EQ(lg_file_read_appl_file(&back), noErr);
    EXPECT_EQ(listed(back), "ABCD d2:Tool|ABCD d1:Other|TEXT d1:Apps:Editor|TEXT d1:New|ZZZZ d1:Last|" +
                                std::string("\xff\0\0\1", 4) + " d1:High|");

    /* A shorter list leaves nothing of the longer one behind. */
    lg_file_remove_app_from_list(&list, P("EDITOR"));
    // An entry is removed by the last part of its path, without regard to case: "EDITOR" took out
    // "d1:Apps:Editor" and "other" takes out "d1:Other". A name that matches nothing leaves the
    // list as it is.
    lg_file_remove_app_from_list(&list, P("other"));
    lg_file_remove_app_from_list(&list, P("absent"));
    EXPECT_EQ(listed(list), "ABCD d2:Tool|TEXT d1:New|ZZZZ d1:Last|" + std::string("\xff\0\0\1", 4) + " d1:High|");
    ASSERT_EQ(lg_file_write_appl_file(list), noErr);
    EXPECT_EQ(read_file(apps_file()),
              "ABCD d2:Tool\nTEXT d1:New\nZZZZ d1:Last\n" + std::string("\xff\0\0\1", 4) + " d1:High\n");
    lg_file_dispose_app_list(&list);
    lg_file_dispose_app_list(&back);
    EXPECT_EQ(list, nullptr);
}

TEST_F(FileManagerAppListTest, LinesThatCannotBeEntriesAreSkippedAndAnUnendedLastLineIsKept)
{
    const std::string longest = std::string(255, 'y');
    // In order: a comment, a line shorter than a signature, a signature without a path, an empty
    // line, a path of 256 characters, which is one more than a Pascal string holds, one of 255,
    // which just fits, a far longer one, a good line, and a good line without its line end.
    write_file(apps_file(), "# a comment\n"
                            "abc\n"
                            "abcd \n"
                            "\n"
                            "ABCD " + std::string(256, 'x') + "\n"
                            "ABCD " + longest + "\n"
                            "LONG " + std::string(1500, 'z') + "\n"
                            "EFGH d1:E\n"
                            "IJKL d1:last");
    lg_file_app_entry *list = nullptr;
    ASSERT_EQ(lg_file_read_appl_file(&list), noErr);
    EXPECT_EQ(listed(list), "ABCD " + longest + "|EFGH d1:E|IJKL d1:last|");
    // Writing the list back leaves out the skipped lines, the comment among them, and gives the
    // last line the line end it lacked.
    ASSERT_EQ(lg_file_write_appl_file(list), noErr);
    EXPECT_EQ(read_file(apps_file()), "ABCD " + longest + "\nEFGH d1:E\nIJKL d1:last\n");
    lg_file_dispose_app_list(&list);
}

TEST_F(FileManagerAppListTest, ApplicationsAreFoundByNameByPathAndOnRenamedVolumes)
{
    FSSpec found{};
    EXPECT_EQ(lg_file_find_application(P("Editor"), &found, 0), fnfErr) << "an empty list";
    const std::string tool = volume_name(-1) + ":Tool";
    // No mounted volume is called "Renamed", but its folders and file exist on volume -2. That is
    // the case of a volume that has changed its name since the entry was recorded.
    lg_file_add_app_to_list(lg_file_app_list(), lg_file_four_cc("EDIT"), P("Renamed:Apps:Editor"));
    lg_file_add_app_to_list(lg_file_app_list(), lg_file_four_cc("TOOL"), P(tool));

    // The code depends on the list: an empty one answered fnfErr above, while one with entries of
    // which none matches answers paramErr.
    EXPECT_EQ(lg_file_find_application(P("Nothing"), &found, 0), paramErr);
    // The name is matched without regard to case, and the spec carries the name as it is on disk,
    // "Tool". The full path in the next search leads to the same file.
    ASSERT_EQ(lg_file_find_application(P("tool"), &found, 0), noErr);
    EXPECT_EQ(found.vRefNum, -1);
    EXPECT_EQ(pstr(found.name), "Tool");
    ASSERT_EQ(lg_file_find_application(P(tool), &found, 0), noErr);
    EXPECT_EQ(pstr(found.name), "Tool");

    // Both globals are cleared first, so the values checked below must come from the search:
    // SFSaveDisk holds the volume number with its sign turned, 2 for volume -2, and CurDirStore
    // the folder of the application found.
    SFSaveDisk = 0;
    CurDirStore = 0;
    ASSERT_EQ(lg_file_find_application(P("Editor"), &found, 0), noErr);
    EXPECT_EQ(found.vRefNum, -2) << "the same folders on another volume";
    EXPECT_EQ(pstr(found.name), "Editor");
    EXPECT_EQ(found.parID, spec(":Apps:Editor", -2).parID);
    EXPECT_EQ(SFSaveDisk, 2);
    EXPECT_EQ(CurDirStore, found.parID);
    EXPECT_EQ(dialog_calls, 0);

    DTPBRec pb{};
    Str255 name{};
    pb.ioNamePtr = name;
    pb.ioFileCreator = lg_file_four_cc("TOOL");
    ASSERT_EQ(PBDTGetAPPLSync(&pb), noErr);
    EXPECT_EQ(pstr(name), "Tool");
    EXPECT_EQ(pb.ioAPPLParID, fsRtDirID);
    CInfoPBRec cpb{};
    // A named object, because the parameter block keeps a pointer to it until the call below has
    // been made.
    P tool_name("Tool");
    cpb.hFileInfo.ioNamePtr = tool_name;
    cpb.hFileInfo.ioVRefNum = -1;
    cpb.hFileInfo.ioDirID = fsRtDirID;
    ASSERT_EQ(PBGetCatInfoSync(&cpb), noErr);
    // The tag that comes with an application is its creation date, so it is compared with the date
    // the catalog gives for the same file.
    EXPECT_EQ(static_cast<UInt32>(pb.ioTagInfo), cpb.hFileInfo.ioFlCrDat);
    // One entry is recorded for this signature, so index 2 is past the end and answers -5012, the
    // same code as a signature with no entry at all.
    pb.ioIndex = 2;
    EXPECT_EQ(PBDTGetAPPLSync(&pb), -5012);
    pb.ioIndex = 0;
    pb.ioFileCreator = lg_file_four_cc("NONE");
    EXPECT_EQ(PBDTGetAPPLSync(&pb), -5012);
    EXPECT_EQ(pb.ioResult, -5012);
    // The entry for "Renamed" was found on another volume by the search above, but this call takes
    // the recorded path as it stands and answers that there is no such item.
    pb.ioFileCreator = lg_file_four_cc("EDIT");
    EXPECT_EQ(PBDTGetAPPLSync(&pb), -5012) << "a recorded path that no longer resolves";
    pb.ioIconType = 1;
    pb.ioFileCreator = lg_file_four_cc("NONE");
    EXPECT_EQ(PBDTGetIconSync(&pb), -5012);
}

TEST_F(FileManagerAppListTest, ADocumentWhoseApplicationCannotBeFoundAnswersFnf)
{
    // The document's signature is in the list, but the path leads nowhere on either volume, so
    // neither the entry nor the search on other volumes helps and the user has to be asked. SetUp
    // left the answer at cancel.
    lg_file_add_app_to_list(lg_file_app_list(), lg_file_four_cc("DOCC"), P("Gone:Nowhere:App"));
    FSSpec doc = spec("letter");
    ASSERT_EQ(FSpCreate(&doc, lg_file_four_cc("DOCC"), lg_file_four_cc("TEXT"), 0), noErr);
    FSSpec app{};
    EXPECT_EQ(lg_file_take_app_choice(&doc, 0, &app), fnfErr);
    EXPECT_EQ(dialog_calls, 1) << "the user was asked for the application, and cancelled";
}

TEST_F(FileManagerAppListTest, AChosenApplicationIsRecordedForTheNextStart)
{
    FSSpec chosen = spec("Chosen");
    FInfo info{};
    // The file was written from outside and has no Finder information; the type APPL is set so
    // that it counts as an application when it is picked.
    info.fdType = lg_file_four_cc("APPL");
    ASSERT_EQ(FSpSetFInfo(&chosen, &info), noErr);
    dialog_picks = true;
    dialog_pick = chosen;
    FSSpec app{};
    ASSERT_TRUE(lg_file_dt_get_execution_app(&app, lg_file_four_cc("NEWS")));
    EXPECT_EQ(dialog_calls, 1);
    EXPECT_EQ(pstr(app.name), "Chosen");
    /* Without a bundle it carries no signature of its own. */
    EXPECT_EQ(read_file(apps_file()), "???? " + volume_name(-1) + ":Chosen\n");
    // Drops the list in memory, as a new start would, and sets the user to cancel. If the
    // application is found now, it can only be through the file just written.
    lg_file_forget_app_list();
    dialog_picks = false;
    lg_base_set_values(kLgCatApplications, kLgApplSig, "????", 0);
    FSSpec again{};
    ASSERT_TRUE(lg_file_dt_get_execution_app(&again, 0));
    EXPECT_EQ(dialog_calls, 1) << "found in the list read again";
    EXPECT_EQ(again.parID, chosen.parID);
    EXPECT_EQ(pstr(again.name), "Chosen");
}

/* ---- Exchanging, moving, full disks ----------------------------------------------------- */

TEST_F(FileManagerTest, ExchangedFilesKeepTheirRefNumsOnTheirData)
{
    write_file(dir_.file("d1/a"), "AAAA");
    write_file(dir_.file("d1/b"), "BB");
    ::mkdir(dir_.file("d1/folder").c_str(), 0777);
    write_file(dir_.file("d2/c"), "C");
    init_default();
    FSSpec a = spec("a"), b = spec("b"), folder = spec("folder"), c = spec("c", -2);
    SInt16 ra = 0;
    ASSERT_EQ(FSpOpenDF(&a, fsRdPerm, &ra), noErr);
    // The contents change places under the two names. The open reference number stays with the
    // data: it still reads "AAAA", and its FCB now says that this file is called "b".
    ASSERT_EQ(FSpExchangeFiles(&a, &b), noErr);
    EXPECT_EQ(read_file(dir_.file("d1/a")), "BB");
    EXPECT_EQ(read_file(dir_.file("d1/b")), "AAAA");
    char buf[8] = {};
    SInt32 n = 8;
    EXPECT_EQ(FSRead(ra, &n, buf), eofErr);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "AAAA") << "the refNum follows its data";
    FCBPBRec fcb{};
    Str255 name{};
    fcb.ioNamePtr = name;
    fcb.ioRefNum = ra;
    ASSERT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    EXPECT_EQ(pstr(name), "b");
    // Both refusals have codes of their own: -1306 for a file and a folder, -1303 for files on two
    // volumes.
    EXPECT_EQ(FSpExchangeFiles(&a, &folder), -1306);
    EXPECT_EQ(FSpExchangeFiles(&a, &c), -1303);
    EXPECT_EQ(FSClose(ra), noErr);
    // Looked at once more after the close, which must not write anything back under the name the
    // file had when it was opened.
    EXPECT_EQ(read_file(dir_.file("d1/a")), "BB");
}

TEST_F(FileManagerTest, AMoveWhoseRenameFailsLeavesTheFileOpenInPlace)
{
    write_file(dir_.file("d1/moving"), "0123");
    ::mkdir(dir_.file("d1/dest").c_str(), 0777);
    init_default();
    // Both specs are made while "dest" is still a folder, so the catalog holds it as one when the
    // move begins.
    FSSpec f = spec("moving");
    FSSpec dest = spec("dest");
    SInt16 w = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &w), noErr);
    /* The folder turns into a file behind the catalog's back: the rename
     * itself fails. */
    ASSERT_EQ(::rmdir(dir_.file("d1/dest").c_str()), 0);
    write_file(dir_.file("d1/dest"), "not a folder");
    const OSErr moved = FSpCatMove(&f, &dest);
    // The exact code depends on how the system call fails, so the test asks only that the move
    // does not claim success.
    EXPECT_NE(moved, noErr);
    SInt32 n = 3;
    // The path must still lead to the file in its old place: three bytes are added to the four
    // that were there, and the file on disk reads "0123456".
    EXPECT_EQ(SetFPos(w, fsFromLEOF, 0), noErr);
    EXPECT_EQ(FSWrite(w, &n, "456"), noErr);
    EXPECT_EQ(FSClose(w), noErr);
    EXPECT_EQ(read_file(dir_.file("d1/moving")), "0123456");
    EXPECT_EQ(read_file(dir_.file("d1/dest")), "not a folder");
}

/* A name another program took after the catalog listed the folder: a
 * create answers that it is taken, never truncates it, and the file it
 * was told of is found (a save's note of its new file was lost so, and the
 * file it named left for good). */
TEST_F(FileManagerTest, ACreateOfANameAnotherProgramTookFindsTheFileItWasToldOf)
{
    write_file(dir_.file("d1/known"), "k");
    init_default();
    // Looking up "known" makes the catalog list the folder before the other program's file appears
    // in it.
    FSSpec known = spec("known");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&known, &info), noErr);
    FSSpec taken = spec("taken");
    EXPECT_EQ(FSpGetFInfo(&taken, &info), fnfErr);
    write_file(dir_.file("d1/taken"), "theirs");
    // The catalog still believes the name is free, so the refusal has to come from the disk, where
    // the file exists. Its contents are checked below and must be untouched.
    EXPECT_EQ(FSpCreate(&taken, 0x4C525630, 0x54455854, 0), dupFNErr);
    SInt16 ref = 0;
    // Opened without marking the folder stale and without moving the clock on, so it is the
    // refused create itself that must have brought the catalog up to date.
    ASSERT_EQ(FSpOpenDF(&taken, fsRdPerm, &ref), noErr) << "the file the create was told of";
    char got[16] = {};
    SInt32 n = sizeof got;
    EXPECT_EQ(FSRead(ref, &n, got), eofErr);
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), "theirs");
    EXPECT_EQ(FSClose(ref), noErr);
}

/* A small file system of its own where the machine allows one; else a file
 * size limit, which fails writes past it the same way. */
class FileManagerFullDiskTest : public FileManagerTest {
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        small_ = dir_.file("small");
        ::mkdir(small_.c_str(), 0777);
        // Mounting needs rights that a test run may not have, so a failure here is no error but
        // the sign to use the size limit instead.
        mounted_ = ::mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) {
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
            // Lowers the soft limit alone and keeps the hard one, because a process without
            // special rights could not raise that again and TearDown has to put the old limit
            // back.
            rlimit small{64 * 1024, saved_.rlim_max};
            // By default the signal for exceeding the limit ends the process. Once it is ignored,
            // the write fails with an error code, which is what the tests want to see.
            old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
            limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
            ASSERT_TRUE(limited_);
        }
    }
    void TearDown() override
    {
        // The limit is lifted before the old signal handling returns, so no write in between can
        // end the process. The flag also keeps this from restoring a limit that was never saved.
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, old_handler_);
        }
        // The base TearDown, which unmounts the File Manager's volumes, comes later, so files may
        // still be open here; detaching works all the same and lets the file system go once they
        // are closed.
        if (mounted_)
            ::umount2(small_.c_str(), MNT_DETACH);
        FileManagerTest::TearDown();
    }
    std::string small_;
    bool mounted_ = false, limited_ = false;
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(FileManagerFullDiskTest, AWriteThatDoesNotFitAnswersACodeAndKeepsWhatLanded)
{
    init(small_);
    FSSpec f = spec("big");
    ASSERT_EQ(FSpCreate(&f, 0x74657374, 0x54455854, 0), noErr);
    SInt16 w = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &w), noErr);
    // Four times what the small volume or the size limit allows, so the write must come up short
    // in either setup.
    const std::string data(256 * 1024, 'd');
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = w;
    pb.ioParam.ioBuffer = const_cast<char *>(data.data());
    pb.ioParam.ioReqCount = static_cast<SInt32>(data.size());
    pb.ioParam.ioPosMode = fsFromStart;
    const OSErr err = PBWriteSync(&pb);
    EXPECT_NE(err, noErr);
    EXPECT_EQ(pb.ioResult, err);
    EXPECT_LT(pb.ioParam.ioActCount, static_cast<SInt32>(data.size()));
    const OSErr closed = FSClose(w);
    SInt32 eof = -1;
    // Either outcome of the close is accepted, but both must lead to a length: after a successful
    // close the file is opened again to ask for it, after a failed one the old reference number
    // still has to work.
    if (closed == noErr) {
        SInt16 r = 0;
        ASSERT_EQ(FSpOpenDF(&f, fsRdPerm, &r), noErr);
        ASSERT_EQ(GetEOF(r, &eof), noErr);
        FSClose(r);
    } else {
        ASSERT_EQ(GetEOF(w, &eof), noErr) << "a failed close keeps the file open";
    }
    const std::string on_disk = read_file(dir_.file("small/big"));
    EXPECT_EQ(static_cast<SInt32>(on_disk.size()), eof) << "the fork ends where its data ends";
    // Every byte on disk must be one that was written, so the part that landed has no gap and no
    // filler in it.
    EXPECT_EQ(on_disk, std::string(on_disk.size(), 'd'));
    EXPECT_LE(on_disk.size(), static_cast<std::size_t>(pb.ioParam.ioActCount));
}

TEST_F(FileManagerFullDiskTest, EveryWriteLandsBeforeItIsReportedAndTheOneThatMeetsAFullDiskSaysSo)
{
    init(small_);
    FSSpec f = spec("chunks");
    ASSERT_EQ(FSpCreate(&f, 0x74657374, 0x54455854, 0), noErr);
    SInt16 w = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &w), noErr);
    /* Chunks smaller than a stream buffer: a write kept in memory would be
     * reported before the disk had said anything. */
    std::string written;
    OSErr err = noErr;
    SInt32 last_actual = 0;
    // 200 chunks of 1000 bytes are far more than 64 KB, so the loop ends with an error long before
    // its count runs out. The letter changes with each chunk, which shows up one that landed in
    // the wrong place.
    for (int i = 0; i < 200 && err == noErr; ++i) {
        const std::string chunk(1000, static_cast<char>('a' + i % 26));
        SInt32 n = static_cast<SInt32>(chunk.size());
        err = FSWrite(w, &n, chunk.data());
        last_actual = n;
        // Adds just the part of the chunk that FSWrite reports as written. For the chunk that
        // meets the full disk that is less than 1000 bytes, possibly none.
        written += chunk.substr(0, static_cast<std::size_t>(n));
        if (err == noErr) {
            const std::string on_disk = read_file(dir_.file("small/chunks"));
            // Compares the beginning of the file and lets it be longer than what was reported: the
            // rule is that nothing is reported too early, not that the lengths agree at each
            // moment.
            ASSERT_TRUE(on_disk.size() >= written.size() && on_disk.compare(0, written.size(), written) == 0)
                << "write " << i << " reported before its bytes were on disk";
        }
    }
    EXPECT_EQ(err, dskFulErr);
    EXPECT_LT(last_actual, 1000);
    SInt32 eof = -1, mark = -1;
    ASSERT_EQ(GetEOF(w, &eof), noErr);
    ASSERT_EQ(GetFPos(w, &mark), noErr);
    // Length and mark must both stand behind the last reported byte, so that a caller who has
    // freed some space can go on from there.
    EXPECT_EQ(eof, static_cast<SInt32>(written.size())) << "the fork ends behind the last byte that landed";
    EXPECT_EQ(mark, eof);
    EXPECT_EQ(read_file(dir_.file("small/chunks")).substr(0, written.size()), written);
    /* Reading back through the same path sees what landed. */
    std::string back(written.size(), '\0');
    SInt32 n = static_cast<SInt32>(back.size());
    ASSERT_EQ(SetFPos(w, fsFromStart, 0), noErr);
    EXPECT_EQ(FSRead(w, &n, back.data()), noErr);
    EXPECT_EQ(back, written);
    EXPECT_EQ(FSClose(w), noErr);
    EXPECT_EQ(read_file(dir_.file("small/chunks")), written);
}

/* On a full disk a side file cannot be written anew beside the old one; a
 * change that stays the same size and within one sector (Finder flags, the
 * dates a close records) is written in its place, since a sector is written
 * whole or not at all. */
TEST_F(FileManagerFullDiskTest, FinderFlagsAndDatesAreRecordedOnAFullDisk)
{
    // The size limit bounds a single file and leaves room for new ones, so it cannot bring about
    // the case this test is for.
    if (!mounted_)
        LORVO_SKIP_OR_FAIL("a full disk needs a tmpfs of the test's own");
    init(small_);
    FSSpec f = spec("kept");
    ASSERT_EQ(FSpCreate(&f, 0x74657374, 0x54455854, 0), noErr);
    /* Fill the volume to its last byte. */
    FSSpec filler = spec("filler");
    ASSERT_EQ(FSpCreate(&filler, 0x74657374, 0x54455854, 0), noErr);
    SInt16 w = 0;
    ASSERT_EQ(FSpOpenDF(&filler, fsRdWrPerm, &w), noErr);
    const std::string block(512, 'f');
    OSErr err = noErr;
    // Writes blocks of 512 bytes until one is refused. 1000 of them would be nearly eight times
    // the volume, so the loop has to end with dskFulErr.
    for (int i = 0; i < 1000 && err == noErr; ++i) {
        SInt32 n = static_cast<SInt32>(block.size());
        err = FSWrite(w, &n, block.data());
    }
    ASSERT_EQ(err, dskFulErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&f, &info), noErr);
    // Toggles one flag rather than setting it, so there is certainly a change to record. The type
    // must come back unchanged, since the record is rewritten in place.
    info.fdFlags = static_cast<UInt16>(info.fdFlags ^ 0x4000);
    const UInt16 flags = info.fdFlags;
    EXPECT_EQ(FSpSetFInfo(&f, &info), noErr);
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&f, &back), noErr);
    EXPECT_EQ(back.fdFlags, flags);
    EXPECT_EQ(back.fdType, 0x54455854u);
    /* Closing the file that filled the disk records its dates too. */
    EXPECT_EQ(FSClose(w), noErr);
}

/* ---- Catalog search -------------------------------------------------------------------------- */

TEST_F(FileManagerTest, CatalogSearchListsWhatFindListsButSideFilesHiddenAndLongNames)
{
    ::mkdir(dir_.file("d1/in").c_str(), 0777);
    // Folders and files that hold resource forks and Finder information, in several layouts. Their
    // names, and those of the files inside them, contain the search keys on purpose, so one that
    // is not hidden would turn up as a match.
    for (const char *d : {"d1/.rsrc", "d1/in/.HSResource", "d1/in/.HSancillary"})
        ::mkdir(dir_.file(d).c_str(), 0777);
    for (const char *f : {"d1/abc.plain", "d1/in/XABC", "d1/.abcdot", "d1/in/.desk-dot", "d1/.Desktop",
                          "d1/in/.DeskServer", "d1/in/.desktop", "d1/.dirids", "d1/.volrsrc", "d1/.rsrc/abcrsrc",
                          "d1/in/.HSResource/deskres", "d1/in/.HSancillary/hsin"})
        write_file(dir_.file(f), "1");
    /* Unix names over 95 characters are not read; Mac names over 62 are
     * not listed. */
    write_file(dir_.file("d1/in/" + std::string(93, 'n') + "abc"), "96 characters");
    // The next two names stand on either side of the limit: 60 + 3 = 63 characters is one too
    // many, and 59 + 3 = 62 is the longest that is listed.
    write_file(dir_.file("d1/in/" + std::string(60, 'm') + "abc"), "63 characters");
    write_file(dir_.file("d1/in/" + std::string(59, 'k') + "abc"), "62 characters");
    init_default();
    /* A file made with a type and creator gets a side file. */
    FSSpec made = spec(":in:abcmade");
    ASSERT_EQ(FSpCreate(&made, 0x74657374, 0x54455854, 0), noErr);
    // The counts guard against a search and a shell command that agree on the wrong answer. "abc"
    // has five matches: abc.plain, XABC, .abcdot, the name of 62 characters and abcmade. "desk"
    // has one, .desk-dot, and the other three keys occur only in hidden names.
    const std::map<std::string, std::size_t> keys = {{"abc", 5}, {"desk", 1}, {"rsrc", 0}, {"hs", 0}, {"dirids", 0}};
    for (const auto &[key, count] : keys) {
        SCOPED_TRACE(key);
        // States the same rules for the shell: skip the side folders and desktop files with all
        // they contain, drop names that begin with % or ._, and keep those of at most 62
        // characters.
        const std::string listed = run_command(
            "cd '" + dir_.file("d1") +
            "' && find . -mindepth 1 \\( -name .rsrc -o -name .Desktop -o -name .DeskServer -o -name .desktop "
            "-o -name .dirids -o -name .volrsrc -o -name .HSResource -o -name .HSancillary \\) -prune "
            "-o -iname '*" + key + "*' ! -name '%*' ! -name '._*' -exec basename {} \\; | "
            "awk 'length($0) <= 62' | sort");
        FSSpec matches[4];
        CInfoPBRec lo{};
        P wanted(key);
        lo.hFileInfo.ioNamePtr = wanted;
        CSParam pb{};
        pb.ioVRefNum = -1;
        pb.ioMatchPtr = matches;
        // One match for each call, so the search has to resume after each of them. The loop's
        // bound of 20 is well above the five matches and stops a search that never reports the
        // end.
        pb.ioReqMatchCount = 1;
        pb.ioSearchBits = 0x0001;
        pb.ioSearchInfo1 = &lo;
        pb.ioSearchInfo2 = &lo;
        std::vector<std::string> found;
        OSErr err = noErr;
        for (int call = 0; call < 20 && err == noErr; ++call) {
            err = PBCatSearchSync(&pb);
            for (SInt32 i = 0; i < pb.ioActMatchCount; ++i)
                found.push_back(pstr(matches[i].name));
        }
        EXPECT_EQ(err, eofErr);
        // The catalog's order differs from that of the shell, so both lists are sorted before they
        // are compared.
        std::sort(found.begin(), found.end());
        std::string joined;
        for (const std::string &n : found)
            joined += n + "\n";
        EXPECT_EQ(joined, listed);
        EXPECT_EQ(found.size(), count) << joined;
    }
    /* A name that begins with a dot is listed, and invisible. */
    FSSpec dot = spec(".abcdot");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&dot, &info), noErr);
    EXPECT_TRUE(info.fdFlags & 0x4000);
}

/* ---- Preference volumes and the real Resource Manager ---------------------------- */

/* Starts as the program does: the volumes of the configuration, the System
 * file compiled into the program (its 'fld#' 0 names the Preferences
 * folder) and the boot folder in a HOME of the test's own. Each start runs
 * in a process of its own, as the next start of the program would. */
class FileManagerHotlistTest : public FileManagerTest {
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        // Puts back the resource lookup that the parent's SetUp replaced with its fake, because
        // these tests read and write actual resource files.
        slot_of(0xA9A0) = saved_toolbox_[0xA9A0 & kLgToolboxSlotMask];
        ::mkdir(dir_.file("home").c_str(), 0777);
        for (const char *v : {"v2", "v3"})
            ::mkdir(dir_.file(v).c_str(), 0777);
        const char *home = std::getenv("HOME");
        // Copied into a string, since the pointer from getenv may no longer hold once the variable
        // is set anew.
        saved_home_ = home ? home : "";
        ::setenv("HOME", dir_.file("home").c_str(), 1);
    }
    void TearDown() override
    {
        // Resource files are closed only if start ran in this process; in most of a test it runs
        // in a child, whose state ends with it.
        if (started_)
            lg_resource_close_all();
        lg_resource_memres_init(nullptr);
        ::setenv("HOME", saved_home_.c_str(), 1);
        FileManagerTest::TearDown();
    }
    void start()
    {
        // The order is needed: volumes first, then the resources built into the program, then the
        // Resource Manager on top of them, and last the recorded volumes, whose file lies in the
        // Preferences folder that is found by way of the System file.
        init(dir_.file("d1"));
        lg_resource_memres_init(lorvo_startup_table());
        ASSERT_GT(InitResources(), 0);
        started_ = true;
        lg_file_pref_vols_mount_all();
    }
    /* The mounted volumes as sorted "root-path format" lines. */
    std::string mounted()
    {
        std::vector<std::string> lines;
        // Walks the volume index from 1 until a lookup fails, which is how the end of the list
        // shows.
        for (SInt16 index = 1;; ++index) {
            VCB *vcb = nullptr;
            if (lg_file_pb_get_volume_info(&vcb, nullptr, 0, index) != noErr)
                break;
            // The root folder of a volume is named by the parent ID above all roots together with
            // the volume's own name; from this the Unix path of the volume can be had.
            FSSpec root{};
            root.vRefNum = vcb->vcbVRefNum;
            root.parID = fsRtParID;
            lg_file_pstr_copy(root.name, vcb->vcbVN, sizeof root.name);
            char path[kLgPathMax] = {};
            EXPECT_EQ(lg_darudivo_fsspec_to_native(&root, path), noErr);
            // With null for the format the call reads the drive's current one; first_start passes
            // a name to the same function in order to set it.
            const char *format = lg_file_volume_default_format(lg_file_drive_for_vrefnum(vcb->vcbVRefNum), nullptr);
            lines.push_back(std::string(path) + " " + (format ? format : "?") + "\n");
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string &line : lines)
            out += line;
        return out;
    }
    // Finds the volume for a Unix path. volOnLinErr is accepted beside noErr, since the spec
    // carries the volume's number in that case too.
    SInt16 vrefnum_of(const std::string &path)
    {
        FSSpec s{};
        const OSErr err = lg_darudivo_native_to_fsspec(path.c_str(), &s);
        EXPECT_TRUE(err == noErr || err == volOnLinErr) << err;
        return s.vRefNum;
    }
    /* Runs one start in a child process; what it saw comes back as text. */
    std::string in_a_start_of_its_own(void (FileManagerHotlistTest::*work)(std::string &))
    {
        // The report travels through a file because the child shares no memory with the parent
        // once it has started. The child leaves by _exit, so it runs neither the fixture's
        // teardown nor the destructors, which belong to the parent. The exit status tells the
        // parent of a child that crashed.
        const std::string report = dir_.file("report");
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::string seen;
            start();
            (this->*work)(seen);
            write_file(report, seen);
            ::_exit(0);
        }
        int status = -1;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return read_file(report);
    }
public:
    // Public because the test bodies, which are classes derived from this one, take the address of
    // this function through the name of this class, and C++ does not allow that for a protected
    // member.
    void first_start(std::string &seen)
    {
        seen = mounted();
        const SInt16 v2 = vrefnum_of(dir_.file("v2"));
        const SInt16 v3 = vrefnum_of(dir_.file("v3"));
        lg_file_volume_default_format(lg_file_drive_for_vrefnum(v2), "K-ASHARE");
        lg_file_pref_vols_add_vol(v2);
        lg_file_pref_vols_add_vol(v3);
        lg_file_pref_vols_add_vol(v2); /* recorded once */
    }
    // Reports what was mounted before anything is changed, and then takes v3 off the list, which
    // shows only at the start after this one.
    void second_start(std::string &seen)
    {
        seen = mounted();
        lg_file_pref_vols_remove_vol(vrefnum_of(dir_.file("v3")));
    }

protected:
    std::string saved_home_;
    bool started_ = false;
};

TEST_F(FileManagerHotlistTest, HotlistVolumesAreMountedAgainAtTheNextStart)
{
    const std::string d1 = dir_.file("d1") + " AD\n";
    const std::string home = dir_.file("home") + " AD\n";
    EXPECT_EQ(in_a_start_of_its_own(&FileManagerHotlistTest::first_start), d1 + home)
        << "nothing recorded before the first start";
    const std::string hotlist = dir_.file("home/.Darudivo/Preferences/HotlistVolumes");
    struct stat st;
    ASSERT_EQ(::stat(hotlist.c_str(), &st), 0) << "the preference file is made in the Preferences folder";
    // The format of v2 was set in a process that has ended, so it can only come from the file. v3
    // had none set and comes back with the default, AD.
    EXPECT_EQ(in_a_start_of_its_own(&FileManagerHotlistTest::second_start),
              d1 + home + dir_.file("v2") + " K-ASHARE\n" + dir_.file("v3") + " AD\n");
    /* The third start, in this process: the removed volume stays away. */
    start();
    EXPECT_EQ(mounted(), d1 + home + dir_.file("v2") + " K-ASHARE\n");
    /* What the file holds: one path and one format under the same ID. */
    FSSpec spec{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(hotlist.c_str(), &spec), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, lg_file_four_cc("VOLS"));
    const SInt16 file = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(file, 0);
    // One path is left, that of v2: recording it twice made one entry, and removing v3 took its
    // entry out.
    ASSERT_EQ(Count1Resources(lg_file_four_cc("STR ")), 1);
    Handle path = Get1IndResource(lg_file_four_cc("STR "), 1);
    ASSERT_NE(path, nullptr);
    // The path is stored as bare bytes whose number is the size of the handle, with no length byte
    // in front, although the type is that of a string resource.
    EXPECT_EQ(std::string(*path, static_cast<std::size_t>(GetHandleSize(path))), dir_.file("v2"));
    SInt16 id = 0;
    ResType type = 0;
    Str255 name{};
    GetResInfo(path, &id, &type, name);
    // The format is looked up by the ID of the path, since this shared ID is what ties the two
    // together. The count below shows that the format recorded with v3 has gone as well.
    Handle format = Get1Resource(lg_file_four_cc("frmt"), id);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(std::string(*format, static_cast<std::size_t>(GetHandleSize(format))), "K-ASHARE");
    EXPECT_EQ(Count1Resources(lg_file_four_cc("frmt")), 1);
    CloseResFile(file);
}

TEST_F(FileManagerHotlistTest, AVolumeThatCannotBeMountedAgainDoesNotStopTheOthers)
{
    // Run for its effect on the preference file alone, which then lists v2 and v3 for the start
    // below.
    in_a_start_of_its_own(&FileManagerHotlistTest::first_start);
    ASSERT_EQ(::rmdir(dir_.file("v2").c_str()), 0);
    /* The first recorded folder is gone: neither it nor the folder that
     * held it is mounted, and the second is mounted as recorded. */
    start();
    EXPECT_EQ(mounted(), dir_.file("d1") + " AD\n" + dir_.file("home") + " AD\n" + dir_.file("v3") + " AD\n");
}

/* ---- The native parent of a volume ---------------------------------------------------- */

TEST_F(FileManagerTest, TheAlternateToTheDesktopIsTheLongestEnclosingVolume)
{
    ::mkdir(dir_.file("d1/sub").c_str(), 0777);
    write_file(dir_.file("d1/sub/file"), "x");
    /* Volume -2 is the folder that holds the folder of volume -1. */
    init(dir_.file("d1") + ":" + dir_.path());
    // The same file seen from two volumes: as sub:file from volume -1 and as d1:sub:file from
    // volume -2. The second spec gives the values the call has to arrive at.
    FSSpec item = spec(":sub:file");
    FSSpec there{};
    ASSERT_EQ(FSMakeFSSpec(-2, 0, P(":d1:sub:file"), &there), noErr);
    SInt32 dirid = 0;
    SInt16 vrefnum = 0;
    // The call rewrites the spec it is given: item now names the file on volume -2, and dirid
    // holds the item's own ID rather than its parent's, which the catalog lookup confirms.
    ASSERT_EQ(lg_file_find_alternate_to_desktop(&item, &dirid, &vrefnum), noErr);
    EXPECT_EQ(vrefnum, -2);
    EXPECT_EQ(item.vRefNum, -2);
    EXPECT_EQ(item.parID, there.parID);
    CInfoPBRec cpb{};
    cpb.hFileInfo.ioNamePtr = there.name;
    cpb.hFileInfo.ioVRefNum = there.vRefNum;
    cpb.hFileInfo.ioDirID = there.parID;
    ASSERT_EQ(PBGetCatInfoSync(&cpb), noErr);
    EXPECT_EQ(dirid, cpb.hFileInfo.ioDirID) << "the item's own ID there";

    /* The root of volume -1 is a folder of volume -2. */
    FSSpec root{};
    root.vRefNum = -1;
    root.parID = fsRtParID;
    // The volume's name is read straight into the spec, which together with the parent ID above
    // all roots makes it name the root folder of volume -1.
    HParamBlockRec vol{};
    vol.volumeParam.ioNamePtr = root.name;
    vol.volumeParam.ioVRefNum = -1;
    ASSERT_EQ(PBHGetVInfoSync(&vol), noErr);
    FSSpec folder{};
    ASSERT_EQ(FSMakeFSSpec(-2, 0, P(":d1"), &folder), noErr);
    ASSERT_EQ(lg_file_find_alternate_to_desktop(&root, &dirid, &vrefnum), noErr);
    EXPECT_EQ(root.vRefNum, -2);
    // d1 lies directly in the folder that volume -2 stands for, so its parent there is that
    // volume's root directory.
    EXPECT_EQ(root.parID, fsRtDirID);
    CInfoPBRec dir{};
    dir.dirInfo.ioNamePtr = folder.name;
    dir.dirInfo.ioVRefNum = -2;
    dir.dirInfo.ioDrDirID = folder.parID;
    ASSERT_EQ(PBGetCatInfoSync(&dir), noErr);
    EXPECT_EQ(dirid, dir.dirInfo.ioDrDirID);

    /* Without an enclosing volume the volume of "/" is chosen. */
    FSSpec top = spec("d1", -2);
    ASSERT_EQ(lg_file_find_alternate_to_desktop(&top, &dirid, &vrefnum), noErr);
    EXPECT_NE(vrefnum, -1);
    EXPECT_NE(vrefnum, -2);
    char native[kLgPathMax] = {};
    FSSpec check{};
    check.vRefNum = vrefnum;
    check.parID = dirid;
    // Without a name the spec describes the folder with that ID. Turned back into a Unix path it
    // has to be d1 again, so the item is the same one seen from another volume.
    ASSERT_EQ(FSMakeFSSpec(vrefnum, dirid, nullptr, &check), noErr);
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&check, native), noErr);
    EXPECT_EQ(std::string(native), dir_.file("d1"));

    // A spec on a volume that is not mounted answers fnfErr here, not nsvErr as most calls in
    // these tests do.
    FSSpec bad{};
    bad.vRefNum = -9;
    bad.parID = fsRtDirID;
    EXPECT_EQ(lg_file_find_alternate_to_desktop(&bad, &dirid, &vrefnum), fnfErr);
    EXPECT_EQ(lg_file_find_alternate_to_desktop(nullptr, &dirid, &vrefnum), paramErr);
}

/* ---- File-system kinds ----------------------------------------------- */

TEST_F(FileManagerTest, FileSystemInfoNamesTheKindOfAVolumeOrADrive)
{
    init_default();
    HParamBlockRec pb{};
    Str255 name{};
    pb.ioParam.ioNamePtr = name;
    pb.ioParam.ioVRefNum = -1;
    ASSERT_EQ(lg_file_pbgetfsinfo(&pb), noErr);
    // With ioMisc null on entry, the block asks for the kind of the given volume, and ioMisc
    // brings back the record that describes it. The name buffer receives that record's long name.
    EXPECT_EQ(reinterpret_cast<const foreign_vector *>(pb.ioParam.ioMisc), lg_foreign_vcb_drive(-1));
    EXPECT_EQ(pstr(name), lg_foreign_vcb_drive(-1)->long_name);
    pb.ioParam.ioMisc = nullptr;
    // A positive number is taken as a drive and a negative one as a volume, so 2 must lead to the
    // same record as volume -2.
    pb.ioParam.ioVRefNum = 2;
    ASSERT_EQ(lg_file_pbgetfsinfo(&pb), noErr) << "drive 2";
    EXPECT_EQ(reinterpret_cast<const foreign_vector *>(pb.ioParam.ioMisc), lg_foreign_vcb_drive(-2));
    // A small number in ioMisc asks for a kind by its position in the list instead of by volume: 1
    // exists, 99 is past the end and answers paramErr.
    pb.ioParam.ioMisc = reinterpret_cast<Ptr>(std::intptr_t{1});
    ASSERT_EQ(lg_file_pbgetfsinfo(&pb), noErr);
    EXPECT_NE(pb.ioParam.ioMisc, nullptr);
    pb.ioParam.ioMisc = reinterpret_cast<Ptr>(std::intptr_t{99});
    EXPECT_EQ(lg_file_pbgetfsinfo(&pb), paramErr);
    EXPECT_EQ(pb.ioResult, paramErr);
    // ioMisc is both input and output, so it has to be cleared before asking by volume again; with
    // the 99 still in it, the block would ask for a kind by position. An unknown volume and an
    // unknown drive then answer different codes.
    pb.ioParam.ioMisc = nullptr;
    pb.ioParam.ioVRefNum = -9;
    EXPECT_EQ(lg_file_pbgetfsinfo(&pb), nsvErr);
    pb.ioParam.ioVRefNum = 9;
    EXPECT_EQ(lg_file_pbgetfsinfo(&pb), nsDrvErr);
    EXPECT_EQ(lg_file_pbgetfsinfo(nullptr), paramErr);
}

} // namespace
} // namespace lorvo_test

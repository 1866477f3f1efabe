/* AppleDouble header files, read back by the test's own parser. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/config.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace lorvo_test {
namespace {

using VolAppleDouble = VolumesTest;

// lstat looks at the name itself, so a link counts as present even when its target is gone. A
// failure for another reason also reads as absent.
bool exists(const std::string &p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Sets known Finder information and dates on a file that already has a resource fork, then
// compares the side file byte by byte. The expected offsets follow from the table: 26 fixed bytes
// plus 6 entries of 12 make 98, where the first entry's data starts.
TEST_F(VolAppleDouble, NewHeaderIsByteExact)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "Plant");
    make_file(file, "", "RSRCDATA");
    CInfoPBRec pb;
    // The record is filled from the file first, so the fields the test doesn't touch go back with
    // the values they had.
    ASSERT_EQ(info(file, &pb), noErr);
    pb.hFileInfo.ioFlFndrInfo.fdType = ux_four_cc("MODL");
    pb.hFileInfo.ioFlFndrInfo.fdCreator = ux_four_cc("LRVO");
    pb.hFileInfo.ioFlFndrInfo.fdFlags = 0x0100;
    pb.hFileInfo.ioFlCrDat = 0xC0000000u;
    pb.hFileInfo.ioFlMdDat = 0xC0001000u;
    pb.hFileInfo.ioFlBkDat = 0;
    ASSERT_EQ(lg_foreign_set_cat_info(&file, &pb), noErr);

    const std::string bytes = read_file(path("%Plant"));
    ASSERT_EQ(bytes.size(), 438u + 8u);
    AdHeader h = parse_ad(bytes);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.magic, 0x00051607u);
    EXPECT_EQ(h.version, 0x00020000u);
    EXPECT_EQ(h.filler, "Macintosh       ");
    // Each row is id, offset, length. The resource fork (id 2) comes first in the table but its
    // bytes come last, at 434 + 4 = 438, so it can grow without moving the other entries.
    const std::vector<std::array<UInt32, 3>> expected = {
        {2, 438, 8}, {3, 98, 32}, {4, 130, 256}, {8, 386, 16}, {9, 402, 32}, {10, 434, 4}};
    ASSERT_EQ(h.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(h.entries[i].id, expected[i][0]) << i;
        EXPECT_EQ(h.entries[i].offset, expected[i][1]) << i;
        EXPECT_EQ(h.entries[i].length, expected[i][2]) << i;
    }
    // The name is a Pascal string: a length byte of 5 and five letters, then 26 zeros to fill the
    // 32 bytes of the entry.
    EXPECT_EQ(bytes.substr(98, 32), std::string("\x05Plant") + std::string(26, '\0'));
    EXPECT_EQ(bytes.substr(130, 256), std::string(256, '\0'));
    // Version 2 dates count from 2000, so the 1904-based values the caller passed are stored less
    // kSecondsTo2000.
    EXPECT_EQ(be32_at(bytes, 386), 0xC0000000u - kSecondsTo2000);
    EXPECT_EQ(be32_at(bytes, 390), 0xC0001000u - kSecondsTo2000);
    // A backup date of 0 is not shifted like the two dates before it: it is stored as 0x80000000.
    EXPECT_EQ(be32_at(bytes, 394), 0x80000000u);
    // The explicit length of 10 keeps the final zero byte, the low half of the flags 0x0100, which
    // a plain C string would drop.
    EXPECT_EQ(bytes.substr(402, 10), std::string("MODLLRVO\x01\x00", 10));
    EXPECT_EQ(bytes.substr(412, 22), std::string(22, '\0'));
    EXPECT_EQ(be32_at(bytes, 434), 0u);
    EXPECT_EQ(bytes.substr(438), "RSRCDATA");

    /* Read back after a new mount. */
    unmount(v);
    // The new mount may answer another volume number, so the spec is given the new one before it
    // is used again.
    v = mount(root());
    file.vRefNum = v;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, ux_four_cc("LRVO"));
    EXPECT_EQ(pb.hFileInfo.ioFlCrDat, 0xC0000000u);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 8);
    // The fork's start is its offset within the side file, the same 438 as in the table above.
    EXPECT_EQ(pb.hFileInfo.ioFlRStBlk, 438);
    EXPECT_EQ(fork_text(file, true), "RSRCDATA");
}

// With the start date set to 1904 the header carries version 1 and the creation date goes in
// unshifted, at the same offset 386 as in a version 2 header. The setting is made before
// lg_foreign_init and the mount, so that both run with it in place.
TEST_F(VolAppleDouble, DatesCountedFrom1904WriteVersionOneHeaders)
{
    lg_base_set_values(kLgCatVolumes, kLgVolAdStartDate, "1904", 0);
    ASSERT_EQ(lg_foreign_init(), noErr);
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "old");
    make_file(file, "", "R");
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    pb.hFileInfo.ioFlCrDat = 0xC0000000u;
    ASSERT_EQ(lg_foreign_set_cat_info(&file, &pb), noErr);
    const std::string bytes = read_file(path("%old"));
    EXPECT_EQ(be32_at(bytes, 4), 0x00010000u);
    EXPECT_EQ(be32_at(bytes, 386), 0xC0000000u);
}

/* Version 2 counts from 2000 by its own definition; a version-1 header's
 * epoch is guessed as the one nearer the present. */
TEST_F(VolAppleDouble, DatesOfBothVersionsReadNearThePresent)
{
    const UInt32 now = mac_time(std::time(nullptr));
    // A day in the past is near the present under the right epoch only: the other one would move
    // it by 96 years, so a wrong guess can't pass the comparison below.
    const UInt32 day_ago = now - 86400;
    for (UInt32 version : {0x00010000u, 0x00020000u}) {
        SCOPED_TRACE(version);
        // Both rounds describe the same moment. Version 2 needs the shift to 2000, while version 1
        // stores the 1904-based number as it is.
        const UInt32 stored = version == 0x00020000u ? day_ago - kSecondsTo2000 : day_ago;
        write_file(path("d"), "x");
        write_file(path("%d"), foreign_header(version, {{8, be32(stored) + be32(stored) + be32(0) + be32(0)},
                                                         {9, "MODLLRVO" + std::string(24, '\0')}}));
        SInt16 v = mount(root());
        CInfoPBRec pb;
        ASSERT_EQ(info(spec(v, fsRtDirID, "d"), &pb), noErr);
        EXPECT_EQ(pb.hFileInfo.ioFlCrDat, day_ago);
        EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
        // The next round rewrites the same two files, and a fresh mount makes sure that its header
        // is read rather than the one already cached.
        unmount(v);
    }
}

// A file without a side file reports the default type TEXT and creator UNIX. Since those defaults
// need no header, setting them again must leave none on disk.
TEST_F(VolAppleDouble, PlainUnixFilesHaveNoHeader)
{
    SInt16 v = mount(root());
    sh("touch made_by_shell");
    later();
    FSSpec file = spec(v, fsRtDirID, "made_by_shell");
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("TEXT"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, ux_four_cc("UNIX"));
    /* Setting the information of a plain file removes a header it had. */
    write_file(path("%made_by_shell"), foreign_header(0x00020000, {{9, "TEXTUNIX" + std::string(24, '\0')}}));
    // The record still holds the defaults read above, so the call has nothing worth storing and
    // deletes the side file, even though that was written behind the volume's back.
    ASSERT_EQ(lg_foreign_set_cat_info(&file, &pb), noErr);
    EXPECT_FALSE(exists(path("%made_by_shell")));
}

// A side file with a valid header is never listed by its own name. It is folded into its data
// file, or stands for a file with an empty data fork when there is none, as with orphan. A file
// that merely starts with % and holds no header keeps its literal name.
TEST_F(VolAppleDouble, HeadersListUnderTheirFilesName)
{
    write_file(path("with"), "d");
    write_file(path("%with"), foreign_header(0x00020000, {{9, "MODLLRVO" + std::string(24, '\0')}}));
    write_file(path("%orphan"), foreign_header(0x00020000, {{2, "fork"}}));
    write_file(path("%nomagic"), "just text");
    SInt16 v = mount(root());
    EXPECT_EQ(list(v, fsRtDirID), (std::vector<std::string>{"%nomagic", "orphan", "with"}));
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "orphan"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 4);
    EXPECT_EQ(fork_text(spec(v, fsRtDirID, "orphan"), true), "fork");
}

/* Bad side files are taken as none, refused for writing, and left as they
 * are. */
TEST_F(VolAppleDouble, BadHeadersAreLeftUntouched)
{
    const std::string good = foreign_header(0x00020000, {{9, "MODLLRVO" + std::string(24, '\0')}});
    std::string past_end = good;
    // The table starts at byte 26 and an entry is id, offset, length, each 4 bytes big-endian. Its
    // offset field is therefore bytes 30 to 33, and 33 is the low byte.
    past_end[30 + 3] = static_cast<char>(200); /* the entry's offset */
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bad magic", "\x00\x05\x16\x99" + good.substr(4)},
        {"bad version", good.substr(0, 4) + be32(0x00030000) + good.substr(8)},
        {"short table", good.substr(0, 30)},
        {"no entries", good.substr(0, 24) + be16(0)},
        {"past the end", past_end},
    };
    // For each damaged side file the data fork must stay readable and the type falls back to TEXT,
    // as if no side file were there.
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        write_file(path("f"), "data");
        write_file(path("%f"), bytes);
        SInt16 v = mount(root());
        FSSpec file = spec(v, fsRtDirID, "f");
        CInfoPBRec pb;
        ASSERT_EQ(info(file, &pb), noErr);
        EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("TEXT"));
        EXPECT_EQ(fork_text(file, false), "data");
        // A type other than the default has to be stored in a header, which forces the call to
        // deal with the damaged side file. It must fail with ioErr rather than replace bytes it
        // can't interpret.
        pb.hFileInfo.ioFlFndrInfo.fdType = ux_four_cc("MODL");
        EXPECT_EQ(lg_foreign_set_cat_info(&file, &pb), ioErr);
        EXPECT_EQ(read_file(path("%f")), bytes);
        unmount(v);
    }
}

/* A fork that grows inside a header written elsewhere does not overwrite the
 * entries stored after it. */
TEST_F(VolAppleDouble, GrowingForkKeepsTheEntriesAfterIt)
{
    write_file(path("g"), "d");
    write_file(path("%g"), foreign_header(0x00020000, {{2, "abcd"},
                                                        {4, std::string("\x0bkeep this!!", 12)},
                                                        {9, "MODLLRVO" + std::string(24, '\0')}}));
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "g");
    ASSERT_EQ(fork_text(file, true), "abcd");
    FCB *fcb = open_fork(file, true, fsRdWrPerm);
    ASSERT_NE(fcb, nullptr);
    // The mark is put at the end of the four bytes already there, so the write appends and the
    // fork becomes 4 + 100 = 104 bytes long.
    fcb->fcbCrPs = 4;
    const std::string grown(100, 'z');
    ASSERT_EQ(write_fork(fcb, grown), noErr);
    ASSERT_EQ(close_fork(fcb), noErr);
    const std::string bytes = read_file(path("%g"));
    // The entries may have moved to make room, so they are found through the rewritten table and
    // not at their old offsets.
    AdHeader h = parse_ad(bytes);
    ASSERT_TRUE(h.ok);
    const AdEntry *rsrc = h.find(2), *comment = h.find(4), *finder = h.find(9);
    ASSERT_TRUE(rsrc && comment && finder);
    EXPECT_EQ(bytes.substr(rsrc->offset, rsrc->length), "abcd" + grown);
    EXPECT_EQ(bytes.substr(comment->offset, 12), std::string("\x0bkeep this!!", 12));
    EXPECT_EQ(bytes.substr(finder->offset, 8), "MODLLRVO");
    later();
    Str255 out{};
    // The comment is also read through the engine, which shows that the volume follows the new
    // offsets and not only that the bytes survived.
    ASSERT_EQ(lg_foreign_file_comment(&file, out, 0), noErr);
    EXPECT_EQ(pstr(out), "keep this!!");
    EXPECT_EQ(fork_text(file, true), "abcd" + grown);
}

/* Bytes the process has read from files so far. */
long long bytes_read()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

/* A header that a call leaves as it is, or changes in its entries alone,
 * is read without the fork behind it, which is most of a model's side
 * file; a header that changes is still written whole, its fork with it. */
TEST_F(VolAppleDouble, AHeaderLeftAsItIsIsReadWithoutItsFork)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "Plant");
    // At 4 MiB the fork dwarfs any header, so the limit of a quarter, 1 MiB, leaves ample room for
    // other reads and still catches a single pass over the fork.
    const std::string fork(4 << 20, 'r');
    make_file(file, "data", fork);
    CInfoPBRec same;
    ASSERT_EQ(info(file, &same), noErr);
    struct Case {
        const char *what;
        std::function<OSErr()> call;
    } cases[] = {
        {"the catalog information set again as it is", [&] { return lg_foreign_set_cat_info(&file, &same); }},
        {"the resource fork opened for writing and closed",
         [&] {
             FCB *fcb = open_fork(file, true, fsRdWrPerm);
             // A fork that fails to open becomes ioErr, so the case fails instead of passing for
             // having read nothing.
             return fcb ? close_fork(fcb) : OSErr{ioErr};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const long long before = bytes_read();
        ASSERT_GE(before, 0);
        EXPECT_EQ(c.call(), noErr);
        EXPECT_LT(bytes_read() - before, static_cast<long long>(fork.size() / 4));
    }
    // A real change must get through as well: the new type is stored, and the fork's length and
    // all its bytes are compared afterwards, since a rewrite that skipped reading the fork could
    // lose it.
    CInfoPBRec changed = same;
    changed.hFileInfo.ioFlFndrInfo.fdType = ux_four_cc("TEXT");
    ASSERT_EQ(lg_foreign_set_cat_info(&file, &changed), noErr);
    later();
    CInfoPBRec now;
    ASSERT_EQ(info(file, &now), noErr);
    EXPECT_EQ(now.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("TEXT"));
    EXPECT_EQ(parse_ad(read_file(path("%Plant"))).find(2)->length, fork.size());
    EXPECT_EQ(fork_text(file, true), fork);
    EXPECT_EQ(fork_text(file, false), "data");
}

// An AppleSingle file keeps both forks and the Finder information in one file. It is shown as
// locked, and setting its information fails and leaves the bytes alone.
TEST_F(VolAppleDouble, AppleSingleFilesReadWhenSupported)
{
    lg_base_set_values(kLgCatVolumes, kLgVolSupportAppleSingle, "true", 0);
    ASSERT_EQ(lg_foreign_init(), noErr);
    std::string single = foreign_header(0x00020000, {{1, "the data"}, {2, "the fork"},
                                                      {9, "MODLLRVO" + std::string(24, '\0')}});
    // Only the magic number differs from the AppleDouble header built above; the table and the
    // entries keep the same form.
    single.replace(0, 4, be32(0x00051600));
    write_file(path("single"), single);
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "single");
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & 1);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
    EXPECT_EQ(fork_text(file, false), "the data");
    EXPECT_EQ(fork_text(file, true), "the fork");
    EXPECT_EQ(lg_foreign_set_cat_info(&file, &pb), ioErr);
    EXPECT_EQ(read_file(path("single")), single);
}

} // namespace
} // namespace lorvo_test

/* The ETHERSHARE, PARTNER and K-ASHARE layouts, checked on disk field by
 * field; and the choice between side files of several layouts. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lorvo_test {
namespace {

using VolSideFiles = VolumesTest;

// One row drives both halves of the round trip: the bytes looked for on disk right after writing,
// and what the File Manager calls return once the volume is mounted again.
struct LayoutCase {
    const char *format;
    // The slash of the Mac name is written as a colon and two hex digits. K-ASHARE takes
    // upper-case digits, so "Plant/1" becomes "Plant:2F1" there and "Plant:2f1" in the other two.
    const char *unix_name; /* of "Plant/1" */
    const char *side;      /* the side file holding the fork */
    // How many leading characters of the 255-character comment come back after the second mount. A
    // layout that keeps 199 cuts the rest without an error.
    std::size_t comment_kept;
};

class VolSideFilesLayouts : public VolumesTest {
protected:
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value. When a step fails the test is marked as failed, but the function still goes on and
    // returns.
    SInt16 mount_as(const char *format)
    {
        SInt16 drive = 0;
        EXPECT_EQ(lg_foreign_make_drive(root().c_str(), &drive, nullptr), noErr);
        // The layout belongs to the drive, so it is set after the drive has its number and before
        // the volume is mounted from it.
        lg_foreign_volume_default_format(lg_foreign_drive_for_number(drive), format);
        SInt16 v = 0;
        EXPECT_EQ(lg_file_pb_mount_volume(drive, &v), noErr);
        return v;
    }
};

TEST_F(VolSideFilesLayouts, RoundTripWithBoundedFields)
{
    const LayoutCase cases[] = {
        {"ETHERSHARE", "Plant:2f1", ".rsrc/Plant:2f1", 199},
        {"PARTNER", "Plant:2f1", ".rsrc/Plant:2f1", 255},
        {"K-ASHARE", "Plant:2F1", ".HSResource/Plant:2F1", 199},
    };
    // 255 is the most a Pascal string can hold, so every layout is tried with the longest possible
    // comment.
    const std::string long_comment(255, 'c');
    // The 62 characters exceed the 45 that the Mac name fields checked below can hold. This shows
    // that a cut name in a side file does not shorten the name the volume reports.
    const std::string long_name = "Plant/1" + std::string(55, 'n'); /* 62 characters */
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.format);
        // The rows share one directory, so each starts by emptying it. The second pattern takes
        // dot names such as .rsrc and .HSancillary but cannot match "." or "..".
        sh("rm -rf ./* ./.[!.]*");
        SInt16 v = mount_as(c.format);
        FSSpec file = spec(v, fsRtDirID, "Plant/1");
        make_file(file, "data", "RES");
        CInfoPBRec pb;
        ASSERT_EQ(info(file, &pb), noErr);
        pb.hFileInfo.ioFlFndrInfo.fdType = ux_four_cc("MODL");
        pb.hFileInfo.ioFlFndrInfo.fdCreator = ux_four_cc("LRVO");
        pb.hFileInfo.ioFlCrDat = mac_time(1600000000);
        ASSERT_EQ(lg_foreign_set_cat_info(&file, &pb), noErr);
        PStr comment(long_comment);
        ASSERT_EQ(lg_foreign_file_comment(&file, comment, 1), noErr);
        FSSpec named = spec(v, fsRtDirID, long_name);
        make_file(named, "n");
        // The record filled for the first file is used again, so the long-named file gets the same
        // type, creator and date. It has no resource fork; the Finder information is what gives it
        // a side record.
        ASSERT_EQ(lg_foreign_set_cat_info(&named, &pb), noErr);

        EXPECT_EQ(read_file(path(c.unix_name)), "data");
        const std::string side = read_file(path(c.side));
        const std::string format = c.format;
        if (format == "ETHERSHARE") {
            // The header takes 512 bytes and the fork follows it directly: 512 + 3 bytes of "RES"
            // = 515.
            ASSERT_EQ(side.size(), 515u);
            EXPECT_EQ(be32_at(side, 0), 0x03681093u);
            EXPECT_EQ(be16_at(side, 8), 0x0102);
            EXPECT_EQ(be32_at(side, 24), 1600000000u);
            EXPECT_EQ(side.substr(32, 8), "MODLLRVO");
            // A length byte precedes the comment. It holds the shortened count, 199, not the 255
            // that was passed in.
            EXPECT_EQ(static_cast<unsigned char>(side[116]), 199);
            EXPECT_EQ(side.substr(512), "RES");
        } else if (format == "PARTNER") {
            ASSERT_EQ(side.size(), 515u);
            EXPECT_EQ(side.substr(0, 8), "MODLLRVO");
            EXPECT_EQ(side.substr(512), "RES");
            EXPECT_EQ(be32_at(side, 40), 1600000000u);
            // The explicit length 8 keeps the closing NUL in the expected string, so the check
            // also proves that the name ends there. The Mac name is stored at 56 and the Unix name
            // at 102.
            EXPECT_EQ(side.substr(56, 8), std::string("Plant/1\0", 8));
            EXPECT_EQ(side.substr(102, 10), std::string("Plant:2f1\0", 10));
            EXPECT_EQ(static_cast<unsigned char>(side[256]), 255);
            const std::string name_side = read_file(path(".rsrc/" + std::string("Plant:2f1") + std::string(55, 'n')));
            // The Mac name field runs from 56 to 101, which is 46 bytes: 45 characters and a NUL.
            // A longer name has to be cut, or it would run into the Unix name at 102.
            EXPECT_EQ(name_side.substr(56, 46), long_name.substr(0, 45) + std::string(1, '\0'));
        } else {
            // Here the side file is the bare fork without a header. Finder information, dates and
            // comments of all files in the directory share .HSancillary, with 300 bytes for each
            // file, so two files make 600.
            EXPECT_EQ(side, "RES");
            const std::string anc = read_file(path(".HSancillary"));
            ASSERT_EQ(anc.size(), 600u);
            EXPECT_EQ(anc.substr(8, 8), "MODLLRVO");
            // Unlike the two layouts above, which store the Unix time itself, this date is the Mac
            // time less kSecondsTo2000.
            EXPECT_EQ(be32_at(anc, 40), mac_time(1600000000) - kSecondsTo2000);
            EXPECT_EQ(be32_at(anc, 48), 8139u);
            EXPECT_EQ(static_cast<unsigned char>(anc[54]), 199);
            EXPECT_EQ(anc.substr(254, 8), std::string("Plant/1\0", 8));
            // The second record starts at 300, so its name is at 554. The field of 46 bytes ends
            // with the record, as 254 + 46 = 300, and an uncut name would spill into the next one.
            EXPECT_EQ(anc.substr(300 + 254, 46), long_name.substr(0, 45) + std::string(1, '\0'));
        }

        // Mounting again makes the checks below depend on what was stored on disk. The volume may
        // get another reference number, so both specs are updated before use.
        unmount(v);
        v = mount_as(c.format);
        file.vRefNum = v;
        named.vRefNum = v;
        ASSERT_EQ(info(file, &pb), noErr);
        EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
        EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, ux_four_cc("LRVO"));
        EXPECT_EQ(pb.hFileInfo.ioFlCrDat, mac_time(1600000000));
        Str255 out{};
        ASSERT_EQ(lg_foreign_file_comment(&file, out, 0), noErr);
        EXPECT_EQ(pstr(out), long_comment.substr(0, c.comment_kept));
        std::string full;
        ASSERT_EQ(info(named, &pb, &full), noErr);
        EXPECT_EQ(full, long_name);
        EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("MODL"));
        EXPECT_EQ(fork_text(file, true), "RES");
        unmount(v);
    }
}

// Deleting "a" leaves a free record at the start of the file, and the next file that needs one
// takes it. The size therefore stays at 600 instead of growing to 900.
TEST_F(VolSideFilesLayouts, FreedAncillaryRecordsAreReused)
{
    SInt16 v = mount_as("K-ASHARE");
    FSSpec a = spec(v, fsRtDirID, "a"), b = spec(v, fsRtDirID, "b"), c = spec(v, fsRtDirID, "c");
    PStr note("note");
    for (FSSpec *s : {&a, &b}) {
        make_file(*s, "x");
        ASSERT_EQ(lg_foreign_file_comment(s, note, 1), noErr);
    }
    ASSERT_EQ(read_file(path(".HSancillary")).size(), 600u);
    ASSERT_EQ(lg_foreign_delete_file(&a), noErr);
    make_file(c, "x");
    ASSERT_EQ(lg_foreign_file_comment(&c, note, 1), noErr);
    const std::string anc = read_file(path(".HSancillary"));
    ASSERT_EQ(anc.size(), 600u);
    // The name of "c" now stands at 254 in the first record, where "a" was. The NUL is compared
    // too, so nothing of a longer name could follow it unnoticed.
    EXPECT_EQ(anc.substr(254, 2), std::string("c\0", 2));
}

// The mode is set to 0750 beforehand so that the result cannot come from the usual default. The
// mask 07777 drops the file type bits from st_mode, and the side directory must not show in the
// listing.
TEST_F(VolSideFilesLayouts, SideDirectoryTakesTheModeOfItsDirectory)
{
    ASSERT_EQ(::chmod(root().c_str(), 0750), 0);
    SInt16 v = mount_as("ETHERSHARE");
    make_file(spec(v, fsRtDirID, "f"), "x", "r");
    struct stat st;
    ASSERT_EQ(::stat(path(".rsrc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(list(v, fsRtDirID), std::vector<std::string>{"f"});
}

/* Side files of two layouts: the newer one with content wins. */
TEST_F(VolSideFiles, NewestSideFileWins)
{
    write_file(path("x"), "data");
    // The lengths are given because the literals hold zero bytes, and a plain C string would end
    // at the first one. The pieces before "ADADADAD" add up to 8 + 16 + 14 = 38 bytes, and 8 + 24
    // = 32 follow.
    std::string ad = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + std::string(16, ' ') +
                     std::string("\x00\x01\x00\x00\x00\x09\x00\x00\x00\x26\x00\x00\x00\x20", 14) + "ADADADAD" +
                     std::string(24, '\0');
    write_file(path("%x"), ad);
    std::string es(512, '\0');
    // These are the same first four bytes and the same offset 32 for type and creator that the
    // ETHERSHARE row checks above.
    es.replace(0, 4, std::string("\x03\x68\x10\x93", 4));
    es.replace(32, 8, "ESESESES");
    sh("mkdir .rsrc");
    write_file(path(".rsrc/x"), es + "fork");
    // Fixed dates a year apart decide which side file is newer, whatever the order and speed of
    // the writes above.
    sh("touch -d '2020-01-01 00:00:00' %x && touch -d '2021-01-01 00:00:00' .rsrc/x");
    SInt16 v = mount(root());
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "x"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("ESES"));
    // The length 4 is that of "fork" after the 512-byte header, so the fork length comes from the
    // same side file as the type.
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 4);
    unmount(v);
    // Only the date changes between the two mounts, so the different type can come from nothing
    // but the order of age.
    sh("touch -d '2022-01-01 00:00:00' %x");
    v = mount(root());
    ASSERT_EQ(info(spec(v, fsRtDirID, "x"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("ADAD"));
}

// The fork length is the size of the side file less 512. Exactly 512 bytes give an empty fork, and
// one byte more gives a fork of length 1.
TEST_F(VolSideFiles, SidePrefixOfExactly512BytesHasNoFork)
{
    write_file(path("y"), "data");
    std::string es(512, '\0');
    es.replace(0, 4, std::string("\x03\x68\x10\x93", 4));
    sh("mkdir .rsrc");
    write_file(path(".rsrc/y"), es);
    lg_base_set_values(kLgCatVolumes, kLgVolDefaultFs, "ETHERSHARE", 0);
    SInt16 v = mount(root());
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "y"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 0);
    unmount(v);
    write_file(path(".rsrc/y"), es + "z");
    v = mount(root());
    ASSERT_EQ(info(spec(v, fsRtDirID, "y"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 1);
    EXPECT_EQ(list(v, fsRtDirID), std::vector<std::string>{"y"});
}

} // namespace
} // namespace lorvo_test

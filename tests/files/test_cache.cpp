/* The directory cache against changes made outside the program, and the
 * name mapping between Mac and Unix names. */
#include "tests/files/files_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace lorvo_test {
namespace {

using VolCache = VolumesTest;
using VolNames = VolumesTest;

// lstat does not follow links, so this tells whether the name itself is in the directory.
bool exists(const std::string &p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool listed(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Follows one folder through additions and a removal made by the shell. Changes appear only once
// later() has let the refresh interval pass, and an entry that stays must keep its id, since
// callers hold on to ids.
TEST_F(VolCache, ShellChangesShowAtTheNextRefresh)
{
    sh("touch first");
    SInt16 v = mount(root());
    const UInt32 first = id_of(spec(v, fsRtDirID, "first"));
    ASSERT_NE(first, 0u);
    /* Made in the same second as the listing: seen all the same. */
    sh("touch second .dotted");
    // Within the interval the listing is answered from the cache, so the new name must still be
    // absent here.
    EXPECT_FALSE(listed(list(v, fsRtDirID), "second")) << "not before the refresh interval";
    later();
    EXPECT_EQ(list(v, fsRtDirID), (std::vector<std::string>{".dotted", "first", "second"}));
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "second"), &pb), noErr);
    // New entries are numbered in a fixed order, not in whatever order the directory gives them:
    // .dotted sorts before second, which leaves first + 1 for it and first + 2 for second.
    EXPECT_EQ(static_cast<UInt32>(pb.hFileInfo.ioDirID), first + 2);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, ux_four_cc("TEXT"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, ux_four_cc("UNIX"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, 0);
    ASSERT_EQ(info(spec(v, fsRtDirID, ".dotted"), &pb), noErr);
    EXPECT_NE(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, 0);
    EXPECT_EQ(id_of(spec(v, fsRtDirID, "first")), first);

    sh("rm first");
    later();
    EXPECT_EQ(list(v, fsRtDirID), (std::vector<std::string>{".dotted", "second"}));
    EXPECT_EQ(id_of(spec(v, fsRtDirID, "first")), 0u);
    // The entry has to be gone by id as well as by name, or an old id would still lead to a
    // removed file.
    EXPECT_EQ(ux_cache_lookup(v, first), nullptr);
}

// A file without read permission shows as invisible and one without write permission as locked
// (bit 0 of the attributes), independently of each other. Giving the owner the permission back
// clears the mark at the next refresh.
TEST_F(VolCache, PermissionsGiveInvisibleAndLocked)
{
    sh("touch secret readonly && chmod a-r secret && chmod a-w readonly");
    SInt16 v = mount(root());
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "secret"), &pb), noErr);
    EXPECT_NE(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, 0);
    ASSERT_EQ(info(spec(v, fsRtDirID, "readonly"), &pb), noErr);
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & 1);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, 0);
    sh("chmod u+r secret && chmod u+w readonly");
    later();
    ASSERT_EQ(info(spec(v, fsRtDirID, "secret"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, 0);
    ASSERT_EQ(info(spec(v, fsRtDirID, "readonly"), &pb), noErr);
    EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & 1);
}

// Only a link whose target is missing carries the alias flag; a link that resolves is presented as
// an ordinary file.
TEST_F(VolCache, DanglingLinkIsAnAlias)
{
    sh("touch target && ln -s target good && ln -s nowhere dangling");
    SInt16 v = mount(root());
    CInfoPBRec pb;
    ASSERT_EQ(info(spec(v, fsRtDirID, "dangling"), &pb), noErr);
    EXPECT_NE(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsAlias, 0);
    ASSERT_EQ(info(spec(v, fsRtDirID, "good"), &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsAlias, 0);
}

/* A directory that vanishes takes its whole subtree out of the cache. */
TEST_F(VolCache, RemovedSubtreeLeavesNothingBehind)
{
    sh("mkdir -p tree/a/b && touch tree/x tree/a/y tree/a/b/z");
    SInt16 v = mount(root());
    const UInt32 tree = id_of(spec(v, fsRtDirID, "tree"));
    const UInt32 a = id_of(spec(v, tree, "a"));
    const UInt32 b = id_of(spec(v, a, "b"));
    const UInt32 z = id_of(spec(v, b, "z"));
    ASSERT_TRUE(tree && a && b && z);
    // Counted after the lookups have gone through all three folders, so x and y, never asked for
    // by name, are in the cache too. Three folders and three files give the 6 that must disappear
    // below.
    const UInt32 before = ux_cache_entry_count(v);
    sh("rm -r tree");
    later();
    EXPECT_TRUE(list(v, fsRtDirID).empty());
    for (UInt32 id : {tree, a, b, z})
        EXPECT_EQ(ux_cache_lookup(v, id), nullptr) << id;
    EXPECT_EQ(ux_cache_entry_count(v), before - 6);
    CInfoPBRec pb;
    FSSpec by_id = spec(v, b, "");
    EXPECT_EQ(lg_foreign_get_cat_info(&by_id, -1, &pb), fnfErr);
}

// The longest Mac name listed is 62 characters: 63 is already left out, and so are the Unix names
// of 95 and 96 bytes, which need no escapes and so would be just as long on the Mac side.
TEST_F(VolCache, LongNamesAreNotListed)
{
    const std::string unix96(96, 'u'), unix95(95, 'v');
    write_file(path(unix96), "");
    write_file(path(unix95), "");
    write_file(path(std::string(63, 'm')), "");
    write_file(path(std::string(62, 'n')), "");
    SInt16 v = mount(root());
    const std::vector<std::string> names = list(v, fsRtDirID);
    EXPECT_EQ(names, (std::vector<std::string>{std::string(62, 'n')}));
}

/* A side file rewritten in place leaves the data file's change time as it
 * was: only a forced refresh reads it again. */
TEST_F(VolCache, ForceFstatRereadsTheSideFile)
{
    SInt16 v = mount(root());
    FSSpec file = spec(v, fsRtDirID, "f");
    make_file(file, "x", "r");
    later();
    CInfoPBRec pb;
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 1);
    std::string side = read_file(path("%f"));
    side += "more";
    // The resource entry is first in the table, which starts at byte 26, and its length is bytes 8
    // to 11 of the entry. The low byte is thus 26 + 11 = 37, and 1 byte plus the 4 appended makes
    // 5. The fork lies last in the file, so appending extends it.
    side[26 + 11] = 5; /* the resource entry's length */
    write_file(path("%f"), side);
    later();
    ASSERT_EQ(info(file, &pb), noErr);
    // Even after the interval the old length is reported, because nothing about the data file has
    // changed to prompt a new read.
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 1);
    ASSERT_EQ(lg_foreign_force_fstat(&file), noErr);
    ASSERT_EQ(info(file, &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 5);
    EXPECT_EQ(fork_text(file, true), "rmore");
    FSSpec missing = spec(v, 9999, "none");
    EXPECT_EQ(lg_foreign_force_fstat(&missing), nsvErr);
}

struct NameCase {
    const char *layout;
    UInt32 number;
    const char *unix_name;
};

// The slash is 0x2f in each layout, but the escape character and the case of the hex digits
// differ. The way back is not told the layout, so it must recognise all of these forms by itself.
TEST_F(VolNames, SlashMapsPerLayoutAndReadsBack)
{
    const NameCase cases[] = {{"AD", kUxLayoutAppleDouble, "a%2fb"},
                              {"K-ASHARE", kUxLayoutKAShare, "a:2Fb"},
                              {"ETHERSHARE", kUxLayoutEtherShare, "a:2fb"},
                              {"PARTNER", kUxLayoutPartner, "a:2fb"}};
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.layout);
        char unix_name[kLgPathMax];
        ASSERT_EQ(ux_sel_mac_to_unix_name(PStr("a/b"), unix_name, 0, c.number), noErr);
        EXPECT_STREQ(unix_name, c.unix_name);
        Str255 mac{};
        ASSERT_EQ(ux_sel_unix_to_mac_name(unix_name, mac), noErr);
        EXPECT_EQ(pstr(mac), "a/b");
    }
    char unix_name[kLgPathMax];
    // The percent sign is escaped too (0x25), since it starts an escape in this layout. The space
    // stays, while the byte above ASCII and the control byte become %8e and %01.
    ASSERT_EQ(ux_sel_mac_to_unix_name(PStr("100% \x8e\x01"), unix_name, 0, kUxLayoutAppleDouble), noErr);
    EXPECT_STREQ(unix_name, "100%25 %8e%01");
}

TEST_F(VolNames, CreateUnderEachLayoutUsesItsUnixName)
{
    for (const char *layout : {"K-ASHARE", "ETHERSHARE"}) {
        SCOPED_TRACE(layout);
        const std::string sub = std::string("v_") + layout;
        sh("mkdir " + sub);
        SInt16 drive = 0;
        ASSERT_EQ(lg_foreign_make_drive(path(sub).c_str(), &drive, nullptr), noErr);
        // The layout is chosen on the drive before the mount, and the same call with a null name
        // reads it back.
        lg_foreign_volume_default_format(lg_foreign_drive_for_number(drive), layout);
        EXPECT_STREQ(lg_foreign_volume_default_format(lg_foreign_drive_for_number(drive), nullptr), layout);
        SInt16 v = 0;
        ASSERT_EQ(lg_file_pb_mount_volume(drive, &v), noErr);
        FSSpec file = spec(v, fsRtDirID, "a/b");
        ASSERT_EQ(lg_foreign_create_file(&file), noErr);
        EXPECT_TRUE(exists(path(sub + (layout[0] == 'K' ? "/a:2Fb" : "/a:2fb"))));
        EXPECT_EQ(list(v, fsRtDirID), std::vector<std::string>{"a/b"});
    }
}

/* Names that have no Unix form are refused and nothing is made. */
TEST_F(VolNames, BadNamesAreRefusedWithNothingCreated)
{
    SInt16 v = mount(root());
    const std::string escaped_too_long(40, '\x8e'); /* 40 x 3 > 95 */
    for (const std::string &name : {std::string("a:b"), std::string(63, 'x'), escaped_too_long, std::string(".."),
                                    std::string("")}) {
        SCOPED_TRACE(name);
        FSSpec file = spec(v, fsRtDirID, name);
        EXPECT_EQ(lg_foreign_create_file(&file), bdNamErr);
        EXPECT_EQ(lg_foreign_create_folder(&file), bdNamErr);
    }
    // The -A option shows dotted names as well, so empty output means that no hidden or side file
    // was left either.
    EXPECT_EQ(run_command("ls -A '" + root() + "'"), "");
}

// If % were written as it is, a%41 could be read back as aA, because 0x41 is the letter A. Written
// as a%2541, it stays apart from the plain file.
TEST_F(VolNames, EscapesNeverCollide)
{
    SInt16 v = mount(root());
    FSSpec plain = spec(v, fsRtDirID, "aA"), percent = spec(v, fsRtDirID, "a%41");
    make_file(plain, "plain");
    make_file(percent, "percent");
    EXPECT_EQ(read_file(path("aA")), "plain");
    EXPECT_EQ(read_file(path("a%2541")), "percent");
    sh("printf shell > 'b%41'");
    later();
    // A name from the shell with %41 in it keeps its literal form: A needs no escape, so the
    // sequence is not taken for one and the file can be opened under the name it is listed by.
    EXPECT_EQ(fork_text(spec(v, fsRtDirID, "b%41"), false), "shell");
    EXPECT_EQ(fork_text(percent, false), "percent");
    EXPECT_EQ(fork_text(plain, false), "plain");
}

} // namespace
} // namespace lorvo_test

/* The file-system switch: drives for native paths, the default table, and
 * native paths turned into FSSpecs. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/config.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

using VolSwitch = VolumesTest;

// A drive may not lie inside a mounted one, and the refusal reports the number of the outer drive.
// Paths must be compared by whole components: "a/bc" begins with the text "a/b" but is its
// neighbour, so it gets a drive of its own.
TEST_F(VolSwitch, DriveInsideAMountedOneIsRefused)
{
    sh("mkdir -p a/b/c a/bc");
    SInt16 outer = 0;
    ASSERT_EQ(lg_foreign_make_drive(path("a/b").c_str(), &outer, nullptr), noErr);
    EXPECT_EQ(lg_foreign_drive_for_number(outer)->vector, &ux_vector);
    SInt16 v = 0;
    ASSERT_EQ(lg_file_pb_mount_volume(outer, &v), noErr);
    SInt16 number = 0;
    EXPECT_EQ(lg_foreign_make_drive(path("a/b/c").c_str(), &number, nullptr), volOnLinErr);
    EXPECT_EQ(number, outer);
    // The refused call stored the outer number here. Clearing it keeps the comparison below from
    // passing or failing on an old value.
    number = 0;
    EXPECT_EQ(lg_foreign_make_drive(path("a/bc").c_str(), &number, nullptr), noErr);
    EXPECT_NE(number, outer);
    EXPECT_STREQ(lg_foreign_drive_for_number(number)->native_path, path("a/bc").c_str());
    EXPECT_EQ(lg_foreign_make_drive(path("missing").c_str(), &number, nullptr), fnfErr);
    /* With the table given, a missing directory is made. */
    ASSERT_EQ(lg_foreign_make_drive(path("made").c_str(), &number, &ux_vector), noErr);
    EXPECT_EQ(run_command("test -d '" + path("made") + "' && echo yes"), "yes\n");
}

// Each drive made keeps its entry though it is never mounted, so kLgMaxDrives calls fill the table
// and the next one finds no room.
TEST_F(VolSwitch, ThirtyThirdDriveIsRefused)
{
    for (int i = 0; i < kLgMaxDrives; ++i) {
        sh("mkdir d" + std::to_string(i));
        SInt16 n = 0;
        ASSERT_EQ(lg_foreign_make_drive(path("d" + std::to_string(i)).c_str(), &n, nullptr), noErr) << i;
    }
    sh("mkdir extra");
    SInt16 n = 0;
    EXPECT_EQ(lg_foreign_make_drive(path("extra").c_str(), &n, nullptr), nsvErr);
}

// The setting is read at each call, so a change shows at once without a new drive or mount.
TEST_F(VolSwitch, DefaultTableAndFileSystemInfo)
{
    EXPECT_EQ(lg_foreign_default_table(), &ux_vector);
    lg_base_set_values(kLgCatVolumes, kLgVolDefaultFs, "hfs", 0);
    EXPECT_EQ(lg_foreign_default_table(), &hfs_vector);
    lg_base_set_values(kLgCatVolumes, kLgVolDefaultFs, "", 0);
    EXPECT_EQ(lg_foreign_default_table(), &ux_vector);
    Str255 name{};
    const foreign_vector *table = nullptr;
    ASSERT_EQ(lg_foreign_get_fs_info(nullptr, 1, name, &table), noErr);
    EXPECT_EQ(pstr(name), "Unix File System");
    EXPECT_EQ(table, &ux_vector);
    EXPECT_EQ(lg_foreign_get_fs_info(nullptr, 3, name, &table), paramErr);
    // The name may be null when only the table is wanted. The index -1 gives the default table,
    // whereas 3 is refused above.
    EXPECT_EQ(lg_foreign_get_fs_info(nullptr, -1, nullptr, &table), noErr);
    EXPECT_EQ(table, &ux_vector);
}

TEST_F(VolSwitch, MissingVolumeIsNsvErr)
{
    FSSpec s = spec(-9, 2, "x");
    CInfoPBRec pb{};
    EXPECT_EQ(lg_foreign_create_file(&s), nsvErr);
    EXPECT_EQ(lg_foreign_get_cat_info(&s, 0, &pb), nsvErr);
    EXPECT_EQ(lg_foreign_rename_file(&s, &s), nsvErr);
}

// The expected strings are the recorded FSMakeFSSpec calls. A path below the volume becomes a
// partial path with colons and its "%2f" turns back into a slash; a missing file is passed on as
// well. The root is given as directory 2 without a name.
TEST_F(VolSwitch, NativePathToFsspec)
{
    sh("mkdir -p sub && touch sub/a%2fb");
    SInt16 v = mount(root());
    FSSpec out{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(path("sub/a%2fb").c_str(), &out), noErr);
    ASSERT_EQ(lg_darudivo_native_to_fsspec(path("sub/missing").c_str(), &out), noErr);
    ASSERT_EQ(lg_darudivo_native_to_fsspec(root().c_str(), &out), noErr);
    const std::string vol = std::to_string(v);
    EXPECT_EQ(g_fsspec_calls, (std::vector<std::string>{"FSMakeFSSpec " + vol + " 0 :sub:a/b",
                                                        "FSMakeFSSpec " + vol + " 0 :sub:missing",
                                                        "FSMakeFSSpec " + vol + " 2 "}));
    // The output record was used three times and holds the result of the last call, the one for
    // the root.
    EXPECT_EQ(out.vRefNum, v);
    EXPECT_EQ(out.parID, 2);
}

} // namespace
} // namespace lorvo_test

/* The entries of the Standard File list on a Unix volume of the real File
 * Manager: the order and the names left out, the type list and the
 * filters, invisible items, the desktop level, and a folder holding more
 * entries than a list can. */
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/sf_private.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr OSType kModel = 0x6C766631;     /* 'lvf1' */
constexpr OSType kFormalism = 0x6C766632; /* 'lvf2' */

// Converts a length-prefixed string; p must not be nil.
std::string text(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// Keeps the list's order, so comparing the result with a whole vector checks the sorting as well
// as the contents.
std::vector<std::string> names(const std::vector<lg_sf_entry> &entries)
{
    std::vector<std::string> out;
    for (const lg_sf_entry &e : entries)
        out.push_back(text(e.name));
    return out;
}

// SetUp only makes the empty folder. A test must call locate() before spec(), make_file(),
// make_folder() or build(), because these use vref_ and id_, which are 0 until then.
class SfList : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        static int serial = 0;
        /* A fresh folder made by the File Manager, whose contents the
         * Unix side may fill before the File Manager ever reads them. */
        dir_ = std::string(std::getenv("HOME")) + "/sflist" + std::to_string(++serial);
        run_command("rm -rf '" + dir_ + "'");
        FSSpec s{};
        ASSERT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &s), fnfErr);
        SInt32 id = 0;
        ASSERT_EQ(FSpDirCreate(&s, 0, &id), noErr);
    }
    /* The folder's volume and directory ID. */
    void locate()
    {
        FSSpec s{};
        ASSERT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &s), noErr);
        CInfoPBRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        // With the rest of the block zeroed, the lookup goes by name within the parent folder.
        pb.dirInfo.ioNamePtr = s.name;
        pb.dirInfo.ioVRefNum = s.vRefNum;
        pb.dirInfo.ioDrDirID = s.parID;
        ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
        vref_ = s.vRefNum;
        // ioDrDirID goes in as the parent's ID and comes back as the folder's own, so the parent's
        // ID has to be taken from the spec.
        id_ = pb.dirInfo.ioDrDirID;
        parent_ = s.parID;
    }
    FSSpec spec(const std::string &name)
    {
        FSSpec s{};
        Str255 n{};
        n[0] = static_cast<unsigned char>(name.size());
        std::memcpy(n + 1, name.data(), name.size());
        const OSErr err = FSMakeFSSpec(vref_, id_, n, &s);
        // fnfErr is accepted because make_file() and make_folder() need a spec for a name that
        // does not exist yet.
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return s;
    }
    void make_file(const std::string &name, OSType type, UInt16 flags = 0)
    {
        FSSpec s = spec(name);
        ASSERT_EQ(FSpCreate(&s, 0x575A4B4D, type, 0), noErr) << name;
        // FSpCreate takes no Finder flags, so they are set in a second step. The current record is
        // read first to keep its type and creator; fdFlags is then replaced as a whole.
        if (flags) {
            FInfo info{};
            ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
            info.fdFlags = flags;
            ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);
        }
    }
    void make_folder(const std::string &name, UInt16 flags = 0)
    {
        FSSpec s = spec(name);
        SInt32 id = 0;
        ASSERT_EQ(FSpDirCreate(&s, 0, &id), noErr) << name;
        if (flags) {
            CInfoPBRec pb;
            std::memset(static_cast<void *>(&pb), 0, sizeof pb);
            pb.dirInfo.ioNamePtr = s.name;
            pb.dirInfo.ioVRefNum = vref_;
            pb.dirInfo.ioDrDirID = id_;
            ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
            pb.dirInfo.ioDrUsrWds.frFlags = flags;
            // PBGetCatInfoSync has overwritten this field with the new folder's own ID. It must
            // name the parent again, or the next call would look for the name inside the new
            // folder.
            pb.dirInfo.ioDrDirID = id_;
            ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
        }
    }
    // Lists the test folder. The optional complete receives the builder's result, which is false
    // when the list filled up before the folder ended.
    std::vector<lg_sf_entry> build(const lg_sf_listing &listing = {}, bool *complete = nullptr)
    {
        std::vector<lg_sf_entry> out;
        const bool done = lg_sf_build_entries(vref_, id_, listing, out);
        if (complete)
            *complete = done;
        return out;
    }

    std::string dir_;
    SInt16 vref_ = 0;
    SInt32 id_ = 0, parent_ = 0;
};

TEST_F(SfList, NamesComeInOrderAndACaseTwinIsLeftOut)
{
    // The files are made from the Unix side because the File Manager ignores case in names and
    // could not create both "A" and "a".
    run_command("cd '" + dir_ + "' && touch b A a");
    locate();
    const std::vector<lg_sf_entry> entries = build();
    const std::vector<std::string> got = names(entries);
    // Three files give four entries: ".", "..", one of the twins, and "b". The test does not
    // settle which twin stays.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], ".");
    EXPECT_EQ(got[1], "..");
    EXPECT_TRUE(got[2] == "A" || got[2] == "a") << got[2];
    EXPECT_EQ(got[3], "b");
    EXPECT_EQ(entries[0].kind, -2);
    EXPECT_EQ(entries[0].id, static_cast<UInt32>(id_));
    EXPECT_EQ(entries[0].flags, 4096);
    EXPECT_EQ(entries[1].kind, -2);
    EXPECT_EQ(entries[1].id, static_cast<UInt32>(parent_)) << "\"..\" holds the parent's ID";
}

// A nonzero result hides the entry. Byte 0 of the name is its length, so byte 1 is the first
// letter.
Boolean hide_drafts(CInfoPBPtr pb)
{
    return pb->hFileInfo.ioNamePtr[1] == 'D';
}

// The same test, with the letter supplied through the caller's data pointer.
Boolean hide_with_data(CInfoPBPtr pb, void *data)
{
    return pb->hFileInfo.ioNamePtr[1] == *static_cast<const char *>(data);
}

TEST_F(SfList, TypesAndFiltersChooseFilesButNeverFolders)
{
    locate();
    make_file("Model", kModel);
    make_file("Draft model", kModel);
    make_file("Formalism", kFormalism);
    make_file("Notes", 0x54455854);
    // "Drawer" begins with D, as "Draft model" does, so its presence in the "classic filter" case
    // shows that folders bypass the filter.
    make_folder("Drawer");
    const OSType both[] = {kModel, kFormalism};
    // The last case keeps a pointer to this variable, so it must outlive the loop.
    char hidden = 'F';
    struct Case {
        const char *what;
        lg_sf_listing listing;
        std::vector<std::string> expected;
    };
    // In "classic filter" the count of 1 admits only kModel, which drops "Formalism" and "Notes";
    // hide_drafts then removes "Draft model". The last case sets both filters, yet "Draft model"
    // stays and "Formalism" goes, so only the filter with data is consulted.
    const Case cases[] = {
        {"every type", {}, {".", "..", "Draft model", "Drawer", "Formalism", "Model", "Notes"}},
        {"two types", {2, both}, {".", "..", "Draft model", "Drawer", "Formalism", "Model"}},
        {"a count of 0 lists all", {0, both}, {".", "..", "Draft model", "Drawer", "Formalism", "Model", "Notes"}},
        {"classic filter", {1, both, &hide_drafts}, {".", "..", "Drawer", "Model"}},
        {"filter with data", {-1, nullptr, &hide_drafts, &hide_with_data, &hidden},
         {".", "..", "Draft model", "Drawer", "Model", "Notes"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(build(c.listing)), c.expected);
    }
    for (const lg_sf_entry &e : build())
        if (text(e.name) == "Model") {
            // For a file, kind holds its four-byte type, whereas the "." and ".." entries carry
            // -2.
            EXPECT_EQ(e.kind, static_cast<SInt32>(kModel));
            EXPECT_NE(e.id, static_cast<UInt32>(id_)) << "a file carries its own number";
        }
}

TEST_F(SfList, InvisibleFoldersOnlyWithShowInvisibleAndInvisibleFilesNever)
{
    locate();
    // 0x4000 is the Finder's invisible flag. The file below carries it too, but showInvisible
    // brings back only the folder.
    make_folder("Hidden folder", 0x4000);
    make_file("Hidden file", kModel, 0x4000);
    // 0x8000 is the Finder's alias flag. This file is absent from both expected lists, although
    // its type would be admitted.
    make_file("Alias", kModel, 0x8000);
    make_folder("Plain");
    EXPECT_EQ(names(build()), (std::vector<std::string>{".", "..", "Plain"}));
    lg_sf_listing all;
    all.showInvisible = true;
    EXPECT_EQ(names(build(all)), (std::vector<std::string>{".", "..", "Hidden folder", "Plain"}));
}

TEST_F(SfList, TheDesktopLevelListsTheMountedVolumes)
{
    locate();
    std::vector<lg_sf_entry> out;
    // Directory ID 1 is the parent of every volume's root, which makes it the desktop level; no
    // volume is named, hence the 0.
    EXPECT_TRUE(lg_sf_build_entries(0, 1, {}, out));
    ASSERT_FALSE(out.empty());
    bool found = false;
    for (const lg_sf_entry &e : out) {
        EXPECT_EQ(e.kind, -3);
        EXPECT_EQ(e.flags, 0);
        // At this level id holds a volume reference number. These can be negative, so the unsigned
        // value is narrowed to SInt16 before it is compared.
        if (static_cast<SInt16>(e.id) == vref_)
            found = true;
    }
    EXPECT_TRUE(found) << "the folder's own volume is listed";
}

TEST_F(SfList, AFolderBeyondWhatAListHoldsStopsTheBuild)
{
    // 1000 to 3099 is 2100 files, or 2102 entries with "." and "..". If kLgSfMaxEntries is raised
    // to that or beyond, this test needs more files.
    run_command("cd '" + dir_ + "' && for i in $(seq 1000 3099); do : > f$i; done");
    locate();
    // Starts as true so that the check below proves the builder reported the overflow.
    bool complete = true;
    const std::vector<lg_sf_entry> entries = build({}, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kLgSfMaxEntries));
    // Starting at 3 makes entries 2 and 3 the first pair, which leaves "." and ".." out of the
    // comparison. A result strictly below 0 rules out duplicates as well as misordering; case is
    // ignored and accents count.
    for (std::size_t i = 3; i < entries.size(); ++i)
        EXPECT_LT(RelString(entries[i - 1].name, entries[i].name, false, true), 0) << i;
}

/* ---- The package's resources in the System file ----------------------------- */

TEST(SfResources, TheTemplatesIconsAndTextsAreInTheSystemFile)
{
    // This test has no fixture, so it must start the Mac side itself.
    mac_init();
    constexpr ResType kDLOG = 0x444C4F47, kDITL = 0x4449544C, kSICN = 0x5349434E, kCNTL = 0x434E544C;
    // Each dialog template is paired with an item list of the same ID, so both are looked up.
    for (SInt16 id : {-4000, -3999, -6042, -6043, -3996, -3993, -3995, -3998, -6039}) {
        SCOPED_TRACE(id);
        EXPECT_NE(GetResource(kDLOG, id), nullptr);
        EXPECT_NE(GetResource(kDITL, id), nullptr);
    }
    for (SInt16 id : {-4000, -3999, -3996, -3972, -3992, -3969}) {
        Handle h = GetResource(kSICN, id);
        ASSERT_NE(h, nullptr) << id;
        // 16 rows of 2 bytes make 32, so each resource must hold exactly one small icon.
        EXPECT_EQ(GetHandleSize(h), 32) << "16 rows of 16 bits: " << id;
    }
    EXPECT_NE(GetResource(kCNTL, -6046), nullptr);
    Str255 s{};
    // Indexes in a string list count from 1. A missing string comes back empty, so the comparison
    // catches that too.
    GetIndString(s, -16411, 2);
    EXPECT_EQ(text(s), "That name is already used by a directory.");
    GetIndString(s, -16411, 8);
    EXPECT_EQ(text(s), "That name is already taken; please use another name.");
}

} // namespace

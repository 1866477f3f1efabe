/* The work behind the File Systems and Copy Files desk accessories, over
 * the real File Manager, Resource Manager and System file: copying trees
 * with both forks, Finder information, dates and locks between a Unix
 * volume and an HFS image (read back with hfsutils and from the AppleDouble
 * side files), the refusals and the replacement of existing files, the
 * error texts, and the volume operations (path checks, adding a directory,
 * a new HFS image, removing, erasing, options). */
#include "tests/common/test_support.h"
#include "tests/files/appledouble_reader.h"
#include "tests/ui/desk_files_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/da_files.h"

#include <mac/Files.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace lorvo_test;

// A Pascal string keeps its length in byte 0 and its characters from byte 1 on. The length is
// passed on explicitly, so a zero byte inside the text does not cut it short.
std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

class DeskFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two directories must exist before a test adds them as volumes, because adding a
        // missing path is refused with fnfErr.
        mac_init();
        ::mkdir(dir_.file("src").c_str(), 0777);
        ::mkdir(dir_.file("back").c_str(), 0777);
    }
    // Runs before the members are destroyed, so the volumes are let go while the temporary
    // directory beneath them still exists.
    void TearDown() override
    {
        // A number in the list may be stale: some tests remove or erase a volume themselves, and a
        // failed add may have left 0. The lookup gives null for a removed volume, so only those
        // still mounted are removed here.
        for (SInt16 v : mounted_)
            if (lg_foreign_vcb_for_vrefnum(v))
                lg_device_remove_volume(v);
    }

    // The result is checked with EXPECT because gtest's ASSERT macros need a function returning
    // void. A test that cannot go on without the volume therefore asserts on a non-zero number
    // itself.
    SInt16 add(const std::string &path)
    {
        SInt16 v = 0;
        const OSErr err = lg_device_add_volume(path, &v);
        EXPECT_EQ(err, noErr) << path;
        mounted_.push_back(v);
        return v;
    }
    /* A new volume in an image file that is not there yet (new images
     * are high-density diskettes, 1,440K). */
    SInt16 new_hfs(const std::string &name)
    {
        // Tests that later hand the image to hfsutils build this same path again by hand, for
        // example "Copies.img" for the volume "Copies".
        const std::string path = dir_.file(name + ".img");
        SInt16 v = 0;
        EXPECT_EQ(lg_device_create_volume(path, &hfs_vector, P(name), &v), noErr);
        mounted_.push_back(v);
        return v;
    }
    // hfsutils remembers its current volume in a file under HOME. Pointing HOME at the temporary
    // directory lets one call build on the hmount of an earlier one, keeps the user's own state
    // out of it, and leaves the HOME of the test process as it was.
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        return run_command("export HOME='" + dir_.path() + "'; " + command + " 2>&1", status);
    }
    OSErr copy(SInt16 v, SInt32 parent, const std::string &name, SInt16 to_v, SInt32 to_dir,
               const lg_copy_hooks *hooks = nullptr)
    {
        FSSpec s{};
        s.vRefNum = v;
        s.parID = parent;
        // One more than the size takes in the length byte: "Tree" copies 5 bytes. The name field
        // of an FSSpec holds 63 characters at most, so longer names must not be passed.
        std::memcpy(s.name, P(name).s, name.size() + 1);
        return lg_device_copy_entry(&s, to_v, to_dir, hooks);
    }

    TempDir dir_;
    // Volume numbers for TearDown to let go. A test that obtains one by another route than add or
    // new_hfs, as the erase test does, has to append it itself.
    std::vector<SInt16> mounted_;
};

/* ---- Error texts ---------------------------------------------------------- */

TEST_F(DeskFiles, ErrorTextsNameTheCodeAndItsReason)
{
    struct Case {
        OSErr code;
        const char *text;
    };
    // The low byte decides how a code is read. In -1234 (0xFB2E) and -5000 (0xEC78) bit 7 of that
    // byte is clear, so the code is kept whole; 0x00DE ends in 0xDE, which is 222 - 256 = -34. A
    // code without a known reason gives just the number, with no second colon.
    const Case cases[] = {
        {-34, "Error: -34: Volume full."},
        {-35, "Error: -35: No such volume."},
        {-36, "Error: -36: IO Error."},
        {-43, "Error: -43: File not found."},
        {-44, "Error: -44: Write permission does not allow writing."},
        {-46, "Error: -46: Write permission does not allow writing."},
        {-61, "Error: -61: Write permission does not allow writing."},
        {-5000, "Error: -5000: Write permission does not allow writing."},
        {-48, "Error: -48: An attempt has been made to copy a file onto itself."},
        {-56, "Error: -56: No such drive."},
        {-60, "Error: -60: Volume is unformatted/corrupted."},
        {-120, "Error: -120: Directory not found."},
        {-1234, "Error: -1234"},
        /* Bit 7 set: the low byte, sign-extended. */
        {0x00DE, "Error: -34: Volume full."},
        {0x0180, "Error: -128"},
    };
    for (const Case &c : cases) {
        Str255 text{};
        lg_device_error_string(c.code, text);
        EXPECT_EQ(text_of(text), c.text) << c.code;
    }
    Str255 s{};
    const std::pair<SInt16, const char *> messages[] = {
        {kLgDaErrCopyFailed, "Copy failed for: "},
        {kLgDaErrDestLocked, "The designated destination is locked. Please choose another destination."},
        {kLgDaErrSelectForInfo, "Please select an entry from the source list and then press 'Get Info\xC9'."},
        {kLgDaErrSelectForAdd, "Please select an entry from the source list and then press 'Add'."},
    };
    // The constants are 1-based positions in one string list, so inserting or reordering strings
    // there breaks this table. The space that ends "Copy failed for: " belongs to the string, and
    // \xC9 is the Mac Roman ellipsis, compared as a raw byte.
    for (const auto &[item, text] : messages) {
        GetIndString(s, kLgDaFileErrors, item);
        EXPECT_EQ(text_of(s), text) << item;
    }
}

/* ---- Copying ------------------------------------------------------------------ */

class DeskCopy : public DeskFiles {};

// The same MacFile values serve as the yardstick after both legs, Unix to image and image to Unix.
// Between and after the legs the result is also read without the File Manager, by hfsutils and
// from the plain Unix files, so an error made alike in writing and reading would still show.
TEST_F(DeskCopy, TreeTravelsToAnHfsImageAndBackWithEverything)
{
    const SInt16 unix_v = add(dir_.file("src"));
    ASSERT_NE(unix_v, 0);
    SInt32 tree = 0, inner = 0;
    // Directory 2 is the root of an HFS volume, and the File Manager uses the same number for the
    // root of a Unix volume.
    ASSERT_EQ(DirCreate(unix_v, 2, P("Tree"), &tree), noErr);
    ASSERT_EQ(DirCreate(unix_v, tree, P("Inner"), &inner), noErr);
    // The pattern repeats every 26 bytes and 1024 is not a multiple of 26, so a 1K block that is
    // lost, doubled or swapped with its neighbour changes the contents.
    std::string big;
    for (int i = 0; i < 30000; ++i)
        big += static_cast<char>('a' + i % 26);
    // The length 18 is needed because the fork begins with zero bytes: 4 leading bytes and 14 of
    // text. Without it the string would end at once and be empty.
    MacFile doc{"plain data\n", std::string("\0\0\1\0resource bytes", 18), four_cc("TEXT"), four_cc("ttxt"), 0x0100,
                0xB0000000u, 0xB1000000u, false};
    MacFile app{big, std::string(3000, '\x7F'), four_cc("APPL"), four_cc("WZKS"), 0, 0xA0000000u, 0xA1000000u, true};
    // An empty data fork beside a filled resource fork: the copy has to create the file and carry
    // its second fork although there is no data to move.
    MacFile only_rsrc{"", "just a resource fork", four_cc("rsrc"), four_cc("RSED"), 0, 0xA2000000u, 0xA3000000u,
                      false};
    mac_make(unix_v, tree, "Doc", doc);
    mac_make(unix_v, inner, "App", app);
    mac_make(unix_v, inner, "Res", only_rsrc);
    // 0x4000 is the Finder's invisible flag, the one reason this file is expected to stay behind.
    mac_make(unix_v, tree, "Hidden", MacFile{"h", "", four_cc("TEXT"), four_cc("ttxt"), 0x4000, 1, 1, false});

    const SInt16 image_v = new_hfs("Copies");
    ASSERT_NE(image_v, 0);
    // The four other forks are both of Doc, the resource fork of App (3000 bytes, too short for a
    // second update) and that of Res. The empty data fork of Res and the invisible file add
    // nothing.
    int pending_calls = 0;
    // The first hook, the question about replacing, can be null here since the new image holds
    // nothing that could be in the way. The lambda captures nothing, so that it converts to a
    // plain function pointer, and reaches the counter through ref.
    lg_copy_hooks hooks{nullptr, [](void *ref) { ++*static_cast<int *>(ref); }, &pending_calls};
    ASSERT_EQ(copy(unix_v, 2, "Tree", image_v, 2, &hooks), noErr);
    /* 30000 bytes are 30 blocks: an update after the first and the
     * twenty-first, and one at the start of each other fork. */
    EXPECT_EQ(pending_calls, 2 + 4);

    // Directory numbers belong to their volume, so the folders are looked up by name again on the
    // target instead of reusing tree and inner.
    const SInt32 image_tree = mac_folder_id(image_v, 2, "Tree");
    const SInt32 image_inner = mac_folder_id(image_v, image_tree, "Inner");
    mac_expect_same(mac_read(image_v, image_tree, "Doc"), doc, "Doc on the image");
    mac_expect_same(mac_read(image_v, image_inner, "App"), app, "App on the image");
    mac_expect_same(mac_read(image_v, image_inner, "Res"), only_rsrc, "Res on the image");
    FSSpec hidden{};
    EXPECT_EQ(FSMakeFSSpec(image_v, image_tree, P("Hidden"), &hidden), fnfErr) << "invisible entries stay behind";

    /* hfsutils reads the image once the volume is let go. */
    const std::string image = dir_.file("Copies.img");
    ASSERT_EQ(lg_device_remove_volume(image_v), noErr);
    int status = 0;
    std::string out = hfs("hmount '" + image + "' && hls -l ':Tree:Inner'", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("F  APPL/WZKS"), std::string::npos) << "locked, with its type and creator:\n" << out;
    EXPECT_NE(out.find("f  rsrc/RSED"), std::string::npos) << out;
    // There is no hmount here: the image is still the current volume from the call before, and
    // stays so until the humount at the end of the next chain.
    out = hfs("hls -l ':Tree'", &status);
    EXPECT_NE(out.find("f  TEXT/ttxt"), std::string::npos) << out;
    EXPECT_EQ(out.find("Hidden"), std::string::npos) << out;
    write_file(dir_.file("app.data"), app.data);
    // The -r option copies the data fork raw, without translating line ends, so cmp can demand
    // equal bytes. The && chain makes one status stand for all steps, and humount ends hfsutils'
    // use of the image before it is added as a volume again.
    out = hfs("hcopy -r ':Tree:Inner:App' '" + dir_.file("app.hfs") + "' && cmp '" + dir_.file("app.hfs") + "' '" +
                  dir_.file("app.data") + "' && humount",
              &status);
    EXPECT_EQ(status, 0) << "the data fork, byte for byte: " << out;

    /* And back onto another Unix volume, from the image added again. */
    SInt16 again = add(image);
    ASSERT_NE(again, 0);
    const SInt16 back_v = add(dir_.file("back"));
    ASSERT_EQ(copy(again, 2, "Tree", back_v, 2), noErr);
    const SInt32 back_tree = mac_folder_id(back_v, 2, "Tree");
    const SInt32 back_inner = mac_folder_id(back_v, back_tree, "Inner");
    mac_expect_same(mac_read(back_v, back_tree, "Doc"), doc, "Doc back");
    mac_expect_same(mac_read(back_v, back_inner, "App"), app, "App back");
    mac_expect_same(mac_read(back_v, back_inner, "Res"), only_rsrc, "Res back");
    // The Unix files are read directly from here on, so whatever the File Manager still holds back
    // has to be written out first.
    FlushVol(nullptr, back_v);
    /* On the Unix side: the data fork is the file, the resource fork lies
     * in the AppleDouble side file "%App". */
    EXPECT_EQ(read_file(dir_.file("back/Tree/Inner/App")), app.data);
    EXPECT_EQ(read_file(dir_.file("back/Tree/Doc")), doc.data);
    const std::string side = read_file(dir_.file("back/Tree/Inner/%App"));
    const AdHeader h = parse_ad(side);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.magic, 0x00051607u);
    // Entry number 2 is the resource fork in AppleDouble. Its offset counts from the start of the
    // side file, which is why the substring is taken from the whole of it.
    const AdEntry *fork = nullptr;
    for (const AdEntry &e : h.entries)
        if (e.id == 2)
            fork = &e;
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(side.substr(fork->offset, fork->length), app.rsrc);
}

TEST_F(DeskCopy, AFolderIsNeverCopiedIntoItselfOrItsOwnSubfolders)
{
    ::mkdir(dir_.file("src/A").c_str(), 0777);
    ::mkdir(dir_.file("src/A/B").c_str(), 0777);
    ::mkdir(dir_.file("src/A/B/C").c_str(), 0777);
    write_file(dir_.file("src/A/f"), "file");
    const SInt16 v = add(dir_.file("src"));
    const SInt32 a = mac_folder_id(v, 2, "A");
    const SInt32 b = mac_folder_id(v, a, "B");
    const SInt32 c = mac_folder_id(v, b, "C");
    // The targets lie zero, one and two levels below the source, so a check that compares only the
    // target or its direct parent with the source would fail for C.
    for (SInt32 into : {a, b, c}) {
        EXPECT_EQ(copy(v, 2, "A", v, into), dupFNErr) << into;
    }
    EXPECT_EQ(copy(v, 2, "A", v, 2), dupFNErr) << "into the folder that holds it";
    EXPECT_EQ(copy(v, a, "f", v, a), dupFNErr) << "a file onto itself";
    // The listing is taken from the Unix side and sorted, since find promises no order. A folder
    // created before the refusal would appear as an extra line.
    const std::string listing = run_command("cd '" + dir_.file("src") + "' && find A | sort");
    EXPECT_EQ(listing, "A\nA/B\nA/B/C\nA/f\n") << "nothing was made";
    Str255 text{};
    lg_device_error_string(dupFNErr, text);
    EXPECT_EQ(text_of(text), "Error: -48: An attempt has been made to copy a file onto itself.");
}

// State behind the replace hook, reached through the ref of the hooks: a fixed answer, and the
// names asked about in order, which shows both that the question came and that it came once.
struct Answers {
    bool replace;
    std::vector<std::string> asked;
};

bool answer(ConstStr255Param name, void *ref)
{
    auto *a = static_cast<Answers *>(ref);
    a->asked.push_back(text_of(name));
    return a->replace;
}

TEST_F(DeskCopy, AnExistingFileIsReplacedExactlyOrLeftWhole)
{
    const SInt16 from = add(dir_.file("src"));
    const SInt16 to = add(dir_.file("back"));
    // The new file is shorter than the old one (5 bytes against 5008) and has no resource fork, so
    // overwriting in place without cutting both forks would leave old bytes behind.
    const MacFile shorter{"short", "", four_cc("TEXT"), four_cc("ttxt"), 0, 0xB0000000u, 0xB0000001u, false};
    const MacFile old{std::string(5000, 'o') + "old tail", "an old resource fork that must go", four_cc("BINA"),
                      four_cc("OLD!"), 0, 0xA0000000u, 0xA0000001u, false};
    mac_make(from, 2, "Note", shorter);
    mac_make(to, 2, "Note", old);

    // Declining is not a failure: the copy still returns noErr and goes no further with that file.
    Answers skip{false, {}};
    lg_copy_hooks hooks{&answer, nullptr, &skip};
    ASSERT_EQ(copy(from, 2, "Note", to, 2, &hooks), noErr);
    EXPECT_EQ(skip.asked, std::vector<std::string>{"Note"});
    mac_expect_same(mac_read(to, 2, "Note"), old, "skipped: the old file whole");

    Answers replace{true, {}};
    hooks.ref = &replace;
    ASSERT_EQ(copy(from, 2, "Note", to, 2, &hooks), noErr);
    EXPECT_EQ(replace.asked, std::vector<std::string>{"Note"});
    mac_expect_same(mac_read(to, 2, "Note"), shorter, "replaced: no old tail, no old resource fork");
    EXPECT_EQ(read_file(dir_.file("back/Note")), "short");
    // Side files beginning with '%' and dot files are filtered out, so the check covers ordinary
    // names left in the folder.
    const std::string listing = run_command("ls -A '" + dir_.file("back") + "' | grep -v '^%' | grep -v '^\\.'");
    EXPECT_EQ(listing, "Note\n") << "nothing left beside it";
}

TEST_F(DeskCopy, AFullVolumeLosesNothingAndKeepsNoHalfFile)
{
    const SInt16 from = add(dir_.file("src"));
    // 1600K of data cannot fit on a 1,440K image, so the copy is sure to run out of room partway,
    // whatever the volume's own structures take up.
    std::string big(1600 * 1024, 'z');
    const MacFile large{big, "", four_cc("BINA"), four_cc("????"), 0, 1, 2, false};
    mac_make(from, 2, "Large", large);
    const SInt16 small = new_hfs("Small");
    const MacFile there{"keep me", "", four_cc("TEXT"), four_cc("ttxt"), 0, 3, 4, false};
    mac_make(small, 2, "Other", there);
    auto names = [&]() {
        std::vector<std::string> out;
        for (SInt16 i = 1;; ++i) {
            // The block is made afresh on each turn because PBGetCatInfo returns the item's own
            // number in ioDirID. Reusing it would make the next call look in the wrong directory.
            // The index starts at 1, and the first error ends the list.
            CInfoPBRec pb{};
            Str255 n{};
            pb.hFileInfo.ioNamePtr = n;
            pb.hFileInfo.ioVRefNum = small;
            pb.hFileInfo.ioDirID = 2;
            pb.hFileInfo.ioFDirIndex = i;
            if (PBGetCatInfoSync(&pb) != noErr)
                break;
            out.push_back(text_of(n));
        }
        return out;
    };

    EXPECT_EQ(copy(from, 2, "Large", small, 2), dskFulErr) << "a new file that does not fit";
    EXPECT_EQ(names(), std::vector<std::string>{"Other"}) << "no half file is left";
    mac_expect_same(mac_read(from, 2, "Large"), large, "the source untouched");

    // The second round has a small file of the same name in place. Agreeing to replace it must not
    // cost it: the old file may go only once the new one is complete.
    mac_make(small, 2, "Large", there);
    Answers replace{true, {}};
    lg_copy_hooks hooks{&answer, nullptr, &replace};
    EXPECT_EQ(copy(from, 2, "Large", small, 2, &hooks), dskFulErr);
    mac_expect_same(mac_read(small, 2, "Large"), there, "the file it was to replace is as it was");
    // An HFS catalogue is kept in name order, so "Large" comes before "Other" although it was made
    // later.
    EXPECT_EQ(names(), (std::vector<std::string>{"Large", "Other"}));
    mac_expect_same(mac_read(from, 2, "Large"), large, "the source untouched");
}

TEST_F(DeskCopy, ALockedFileIsNotReplacedAndAMissingSourceIsAnError)
{
    const SInt16 from = add(dir_.file("src"));
    const SInt16 to = add(dir_.file("back"));
    const MacFile mine{"new", "", four_cc("TEXT"), four_cc("ttxt"), 0, 1, 2, false};
    const MacFile locked{"locked old", "", four_cc("TEXT"), four_cc("ttxt"), 0, 5, 6, true};
    mac_make(from, 2, "L", mine);
    mac_make(to, 2, "L", locked);
    Answers replace{true, {}};
    lg_copy_hooks hooks{&answer, nullptr, &replace};
    // The hook would agree to the replacement, yet the lock on the target wins and the error
    // reaches the caller.
    EXPECT_EQ(copy(from, 2, "L", to, 2, &hooks), fLckdErr);
    mac_expect_same(mac_read(to, 2, "L"), locked, "the locked file whole");
    EXPECT_EQ(copy(from, 2, "Missing", to, 2, &hooks), fnfErr);
}

/* ---- File Systems ---------------------------------------------------------------- */

class DeskVolumes : public DeskFiles {};

TEST_F(DeskVolumes, TheWholePathFieldIsCheckedWhateverWayItCameIn)
{
    struct Case {
        std::string path;
        SInt16 refusal;
    };
    // The limit counts the whole path with its slash: 1 + 1022 = 1023 bytes pass, 1 + 1023 = 1024
    // are refused. The empty path fails as not absolute because it has no first character to
    // accept.
    const Case cases[] = {
        {"relative/path", kLgDaPathNotAbsolute},
        {"", kLgDaPathNotAbsolute},
        {"/tmp/x", 0},
        {"~/x", 0},
        {"~someone", 0},
        {"/a:b", kLgDaPathHasColon},
        {"/" + std::string(1022, 'p'), 0},
        {"/" + std::string(1023, 'p'), kLgDaPathTooLong},
        {"/" + std::string(1999, 'p'), kLgDaPathTooLong}, /* pasted */
    };
    for (const Case &c : cases)
        EXPECT_EQ(lg_device_check_mount_path(c.path), c.refusal) << c.path.substr(0, 40) << " " << c.path.size();
    Str255 s{};
    const std::pair<SInt16, const char *> texts[] = {
        {kLgDaPathNotAbsolute, "The supplied path must begin with '/' or '~'."},
        {kLgDaPathTooLong, "The supplied path is longer than 1023 bytes."},
        {kLgDaPathHasColon, "The supplied path must not contain ':'."},
        {3, "No media could be found at"},
        {4, "is a parent of"},
        {5, "and cannot be mounted."},
        {6, "is already mounted as"},
    };
    // The refusal codes double as 1-based positions in this string list, so the value returned by
    // the path check can be used directly to fetch its message. The two must be changed together.
    for (const auto &[item, text] : texts) {
        GetIndString(s, -16411, item);
        EXPECT_EQ(text_of(s), text) << item;
    }
    SInt16 v = 0;
    EXPECT_EQ(lg_device_add_volume("relative", &v), bdNamErr);
    EXPECT_EQ(v, 0);
    Str255 param{};
    // A Str255 has a single length byte, so 2000 characters are cut to 255.
    lg_device_param_text_of(std::string(2000, 'q'), param);
    EXPECT_EQ(param[0], 255);
    lg_device_param_text_of("/short", param);
    EXPECT_EQ(text_of(param), "/short");
    Str255 name{};
    // The name comes from the last part of the path, cut to the 27 characters an HFS volume name
    // may have. A slash at the end is ignored, so "/tmp/Disk/" gives "Disk" and not an empty name.
    lg_device_new_volume_name("/tmp/a-very-long-directory-name-indeed-yes", name);
    EXPECT_EQ(text_of(name), "a-very-long-directory-name-");
    lg_device_new_volume_name("/tmp/Disk/", name);
    EXPECT_EQ(text_of(name), "Disk");
}

// Reads the recorded volumes back from the preferences file itself, opened anew on each call. A
// file that is absent or cannot be opened as a resource file gives an empty list, so a check that
// a path is gone passes in that case too.
std::vector<std::string> hotlist_paths()
{
    std::vector<std::string> out;
    const std::string file = std::string(std::getenv("HOME")) + "/.Darudivo/Preferences/HotlistVolumes";
    FSSpec spec{};
    if (lg_darudivo_native_to_fsspec(file.c_str(), &spec) != noErr)
        return out;
    // Opening a resource file makes it the current one, so the former one is noted first and
    // restored at the end; otherwise later resource calls in the test would search from the wrong
    // file.
    const SInt16 saved = CurResFile();
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref == -1)
        return out;
    UseResFile(ref);
    // The Count1 and Get1 calls look in the current file alone, which keeps strings of the System
    // file out. The bytes are copied into the list before the file is closed, since closing
    // releases the handles. The whole handle is the path, with no length byte in front.
    for (SInt16 i = 1; i <= Count1Resources(four_cc("STR ")); ++i) {
        Handle h = Get1IndResource(four_cc("STR "), i);
        if (h)
            out.emplace_back(*h, static_cast<std::size_t>(GetHandleSize(h)));
    }
    CloseResFile(ref);
    UseResFile(saved);
    return out;
}

bool holds(const std::vector<std::string> &list, const std::string &s)
{
    for (const std::string &e : list)
        if (e == s)
            return true;
    return false;
}

TEST_F(DeskVolumes, AddingADirectoryMountsItAndRecordsItAndRemovingForgetsIt)
{
    ::mkdir(dir_.file("src/Projects").c_str(), 0777);
    const SInt16 v = add(dir_.file("src/Projects"));
    ASSERT_NE(v, 0);
    // The zeroed block leaves ioVolIndex at 0, which makes the call go by ioVRefNum.
    HParamBlockRec pb{};
    Str255 name{};
    pb.volumeParam.ioNamePtr = name;
    pb.volumeParam.ioVRefNum = v;
    ASSERT_EQ(PBHGetVInfoSync(&pb), noErr);
    EXPECT_EQ(text_of(name), "Projects");
    EXPECT_TRUE(holds(hotlist_paths(), dir_.file("src/Projects")));
    /* Added again: the volume that is there. */
    SInt16 same = 0;
    // Although this is reported as an error, the number of the mounted volume is filled in, so a
    // caller can go on with it.
    EXPECT_EQ(lg_device_add_volume(dir_.file("src/Projects"), &same), volOnLinErr);
    EXPECT_EQ(same, v);

    EXPECT_EQ(lg_device_remove_volume(v), noErr);
    EXPECT_EQ(lg_foreign_vcb_for_vrefnum(v), nullptr);
    EXPECT_FALSE(holds(hotlist_paths(), dir_.file("src/Projects")));
    EXPECT_TRUE(run_command("test -d '" + dir_.file("src/Projects") + "' && echo there") == "there\n")
        << "removing a volume never touches its directory";
    SInt16 none = 0;
    EXPECT_EQ(lg_device_add_volume(dir_.file("src/missing"), &none), fnfErr);
}

TEST_F(DeskVolumes, TheBootVolumeAndABusyVolumeAreNeverRemoved)
{
    const VCB *boot = lg_file_boot_vcb();
    ASSERT_NE(boot, nullptr);
    const SInt16 boot_v = boot->vcbVRefNum;
    EXPECT_EQ(lg_device_volume_refusal(boot_v, false), 1);
    EXPECT_EQ(lg_device_remove_volume(boot_v), fBsyErr);
    EXPECT_EQ(lg_foreign_vcb_for_vrefnum(boot_v), boot);

    write_file(dir_.file("src/open"), "held");
    const SInt16 v = add(dir_.file("src"));
    FSSpec s{};
    ASSERT_EQ(FSMakeFSSpec(v, 2, P("open"), &s), noErr);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&s, fsRdPerm, &ref), noErr);
    // The refusal tells the reasons apart, 1 for the boot volume, 2 for open files and 0 for none,
    // while removal answers fBsyErr to both. One file open for reading is enough to hold the
    // volume, and closing it frees the volume at once.
    EXPECT_EQ(lg_device_volume_refusal(v, false), 2);
    EXPECT_EQ(lg_device_remove_volume(v), fBsyErr);
    EXPECT_NE(lg_foreign_vcb_for_vrefnum(v), nullptr);
    FSClose(ref);
    EXPECT_EQ(lg_device_volume_refusal(v, false), 0);
    Str255 text{};
    GetIndString(text, -16091, 1);
    EXPECT_EQ(text_of(text), "is the System Volume");
}

TEST_F(DeskVolumes, ANewHfsImageIsWhatHfsutilsReadsAndErasingRenamesAndEmptiesIt)
{
    const SInt16 v = new_hfs("Fresh Disk");
    ASSERT_NE(v, 0);
    const std::string image = dir_.file("Fresh Disk.img");
    EXPECT_TRUE(holds(hotlist_paths(), image)) << "an image is recorded at once";
    mac_make(v, 2, "Inside", MacFile{"x", "", four_cc("TEXT"), four_cc("ttxt"), 0, 1, 2, false});
    FlushVol(nullptr, v);
    // Erasing hands back a volume number of its own, and from here on the test uses that one
    // instead of v.
    SInt16 erased = 0;
    ASSERT_EQ(lg_device_erase_volume(v, P("Wiped"), &erased), noErr);
    ASSERT_NE(erased, 0);
    mounted_.push_back(erased);
    // The volume is removed first so that hfsutils reads a finished image that is no longer in
    // use.
    ASSERT_EQ(lg_device_remove_volume(erased), noErr);
    int status = 0;
    std::string out = hfs("hmount '" + image + "' && hvol && hls -a && humount", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"Wiped\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Inside"), std::string::npos) << out;

    const VCB *boot = lg_file_boot_vcb();
    SInt16 none = 0;
    EXPECT_EQ(lg_device_erase_volume(boot->vcbVRefNum, P("No"), &none), fBsyErr);
}

TEST_F(DeskVolumes, OptionsChangeLineBreaksAndTheSideFileLayout)
{
    const SInt16 v = add(dir_.file("src"));
    lg_volume_options o{};
    ASSERT_EQ(lg_device_get_volume_options(v, &o), noErr);
    EXPECT_STREQ(o.format, "AD");
    o.lf = true;
    o.applies = 5;
    // The layout name is given in lower case on purpose: it is accepted in any case and read back
    // in capitals.
    std::snprintf(o.format, sizeof o.format, "%s", "k-ashare");
    ASSERT_EQ(lg_device_set_volume_options(v, o), noErr);
    lg_volume_options back{};
    ASSERT_EQ(lg_device_get_volume_options(v, &back), noErr);
    EXPECT_TRUE(back.lf);
    EXPECT_EQ(back.applies, 5);
    EXPECT_STREQ(back.format, "K-ASHARE");
    // The applies value sits in bits 8 to 10 of the volume attributes: 5 shifted left by 8 is
    // 0x0500.
    EXPECT_EQ(lg_foreign_vcb_for_vrefnum(v)->vcbAtrb & 0x0700, 0x0500);

    /* A TEXT file written with CRs lands with LFs; its resource fork goes
     * where K-AShare keeps it, not into "%name". */
    mac_make(v, 2, "Lines", MacFile{"one\rtwo\r", "fork", four_cc("TEXT"), four_cc("ttxt"), 0, 1, 2, false});
    FlushVol(nullptr, v);
    EXPECT_EQ(read_file(dir_.file("src/Lines")), "one\ntwo\n");
    // The change of line ends works both ways: LF on the Unix side, CR again when read through the
    // File Manager.
    EXPECT_EQ(mac_read(v, 2, "Lines").data, "one\rtwo\r");
    struct stat st;
    EXPECT_NE(::stat(dir_.file("src/%Lines").c_str(), &st), 0) << "no AppleDouble side file";
    // The -mindepth 1 leaves out the directory itself, so a list of "./Lines" alone would mean
    // that the resource fork had been stored nowhere beside the file.
    const std::string others = run_command("cd '" + dir_.file("src") + "' && find . -mindepth 1 | sort");
    EXPECT_NE(others, "./Lines\n") << "the resource fork lives in a side file of the chosen layout";

    // An unknown layout name is refused with paramErr. With a valid name the same applies value of
    // 7 is accepted, but it is stored as 2 (0x0200) and not as 0x0700.
    o.lf = false;
    o.applies = 7;
    std::snprintf(o.format, sizeof o.format, "%s", "NOPE");
    EXPECT_EQ(lg_device_set_volume_options(v, o), paramErr);
    std::snprintf(o.format, sizeof o.format, "%s", "AD");
    ASSERT_EQ(lg_device_set_volume_options(v, o), noErr);
    EXPECT_EQ(lg_foreign_vcb_for_vrefnum(v)->vcbAtrb & 0x0700, 0x0200);
}

} // namespace

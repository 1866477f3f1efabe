/* Host file requests: an embedding application's routine answers the
 * Standard File calls with native paths, and no window is shown. Real
 * files on a Unix volume of the real File Manager. */
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/standard_file.h"

#include <mac/Files.h>
#include <mac/StandardFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

std::string text(const unsigned char *p)
{
    // The first byte is the length, so the characters start at p + 1. A nil pointer gives "(nil)",
    // which keeps it distinct from a string of length 0.
    return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : std::string("(nil)");
}

// One call to answer(). The strings are converted while the request is being served, so the tests
// need not follow the prompt and defName pointers in the copied request after the dialog call has
// returned.
struct Seen {
    lg_darudivo_file_request request;
    std::string prompt, defName, string;
};
std::vector<Seen> g_seen;
std::string g_answer;

// Stands in for the user: it logs the request and returns whatever path the test put in g_answer.
// The string is global so that the returned pointer outlives this function; it holds until
// g_answer is next changed.
const char *answer(const lg_darudivo_file_request *r)
{
    // A string field is read only when its mask bit is set. An empty string in Seen can therefore
    // mean either an absent field or an empty one, and a test that cares must check the mask.
    Seen s{*r, (r->mask & kLgFriPrompt) ? text(r->prompt) : "", (r->mask & kLgFriDefName) ? text(r->defName) : "",
           (r->mask & kLgFriString) ? text(r->string) : ""};
    g_seen.push_back(s);
    return g_answer.c_str();
}

// Each test starts with its own folder holding one file, "Model", with an empty log and with
// answer() installed.
class SfHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        g_seen.clear();
        g_answer.clear();
        // The test framework builds a new fixture object for each test, so the counter must be
        // static to give each one a different folder.
        static int serial = 0;
        dir_ = std::string(std::getenv("HOME")) + "/sfhost" + std::to_string(++serial);
        // A folder left by an earlier run would make the fnfErr check below fail.
        run_command("rm -rf '" + dir_ + "'");
        FSSpec folder{};
        // fnfErr is the expected result: the name does not exist yet, but the spec is filled in
        // and FSpDirCreate uses it to make the folder.
        ASSERT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &folder), fnfErr);
        SInt32 id = 0;
        ASSERT_EQ(FSpDirCreate(&folder, 0, &id), noErr);
        folder_id_ = id;
        FSSpec file{};
        const std::string model = dir_ + "/Model";
        ASSERT_EQ(lg_darudivo_native_to_fsspec(model.c_str(), &file), fnfErr);
        ASSERT_EQ(FSpCreate(&file, 0x575A4B4D /* 'WZKM' */, 0x6C766631 /* 'lvf1' */, 0), noErr);
        file_ = file;
        lg_darudivo_file_dialog_callback(&answer);
    }
    // Runs even when an assertion in SetUp fails, so answer() does not stay installed for later
    // tests in the same process.
    void TearDown() override { lg_darudivo_file_dialog_callback(nullptr); }

    std::string dir_;
    SInt32 folder_id_ = 0;
    FSSpec file_{};
};

TEST_F(SfHost, StandardPutFileSendsKindOneAndAnExistingPathReplaces)
{
    ASSERT_TRUE(lg_package_app_using_sfcallback());
    g_answer = dir_ + "/Model";
    StandardFileReply reply{};
    // "\x05" and "Draft" are separate literals because D is a hex digit: joined, the escape would
    // be read as \x05D. "\x08Save" needs no split, since S is not a hex digit.
    StandardPutFile(reinterpret_cast<ConstStr255Param>("\x08Save as:"), reinterpret_cast<ConstStr255Param>("\x05" "Draft"),
                    &reply);
    ASSERT_EQ(g_seen.size(), 1u);
    const lg_darudivo_file_request &r = g_seen[0].request;
    EXPECT_EQ(r.kind, 1) << "the wrapper's kind, not CustomPutFile's";
    // The whole mask is compared, so a field the call should not supply, such as a type list,
    // fails the test as well.
    EXPECT_EQ(r.mask, kLgFriPrompt | kLgFriDefName | kLgFriDialogID | kLgFriWhere);
    EXPECT_EQ(g_seen[0].prompt, "Save as:");
    EXPECT_EQ(g_seen[0].defName, "Draft");
    EXPECT_EQ(r.dialogID, -6043);
    EXPECT_EQ(r.where.v, -1);
    EXPECT_EQ(r.where.h, -1);
    EXPECT_TRUE(reply.sfGood);
    // SetUp created "Model", so saving under that name counts as a replacement.
    EXPECT_TRUE(reply.sfReplacing);
    EXPECT_EQ(text(reply.sfFile.name), "Model");
    EXPECT_EQ(reply.sfFile.parID, folder_id_);
    EXPECT_EQ(reply.sfFile.vRefNum, file_.vRefNum);
    EXPECT_EQ(reply.sfType, 0x6C766631u);
    EXPECT_FALSE(reply.sfIsFolder);
    EXPECT_FALSE(reply.sfIsVolume);
    EXPECT_EQ(CurDirStore, folder_id_) << "the place moves to the answer's folder";
    // SFSaveDisk holds the volume reference number negated: a vRefNum of -1 is stored as 1.
    EXPECT_EQ(SFSaveDisk, -file_.vRefNum);
}

TEST_F(SfHost, NewNamesFoldersCancelsAndBadPathsGiveTheirReplies)
{
    struct Case {
        std::string answer;
        bool good, replacing, folder;
        std::string name;
    };
    // In order: a name not yet in the folder, the folder itself, an empty path, which acts as
    // Cancel, and a path whose parent folders do not exist. The folder's expected name is the part
    // after the last slash, for example "sfhost2".
    const Case cases[] = {
        {dir_ + "/Fresh", true, false, false, "Fresh"},
        {dir_, true, true, true, dir_.substr(dir_.rfind('/') + 1)},
        {"", false, false, false, ""},
        {"/no/such/place/at/all", false, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        g_answer = c.answer;
        StandardFileReply reply;
        // Filling the reply with 0x5A exposes a flag the call forgets to write: it would read as
        // 0x5A instead of the expected 0 or 1.
        std::memset(static_cast<void *>(&reply), 0x5A, sizeof reply);
        CustomPutFile(nullptr, nullptr, &reply, 0, Point{40, 50}, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The log grows with each case, so the newest request is at the back. Point lists v before
        // h, which makes 40 the vertical value.
        EXPECT_EQ(g_seen.back().request.kind, 2);
        EXPECT_EQ(g_seen.back().request.dialogID, -6043);
        EXPECT_EQ(g_seen.back().request.where.v, 40);
        EXPECT_EQ(reply.sfGood, c.good);
        EXPECT_EQ(reply.sfReplacing, c.replacing);
        EXPECT_EQ(reply.sfIsFolder, c.folder);
        if (c.good) {
            EXPECT_EQ(text(reply.sfFile.name), c.name);
            EXPECT_EQ(reply.sfType, 0u);
        }
    }
    FSSpec fresh{};
    EXPECT_EQ(lg_darudivo_native_to_fsspec((dir_ + "/Fresh").c_str(), &fresh), fnfErr)
        << "a request writes no file";
}

TEST_F(SfHost, OpenCallsSendTheirTypesAndClassicRepliesCarryAWorkingDirectory)
{
    const OSType types[] = {0x6C766631, 0x6C766632};
    g_answer = dir_ + "/Model";
    StandardFileReply sf{};
    StandardGetFile(nullptr, 2, types, &sf);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].request.kind, 5);
    EXPECT_EQ(g_seen[0].request.numTypes, 2);
    // This compares addresses: the request must carry the caller's own array, not a copy of it.
    EXPECT_EQ(g_seen[0].request.typeList, types);
    EXPECT_EQ(g_seen[0].request.dialogID, -6042);
    EXPECT_TRUE(sf.sfGood);
    EXPECT_FALSE(sf.sfReplacing) << "only the save kinds replace";
    EXPECT_EQ(sf.sfType, 0x6C766631u);

    SFReply reply{};
    // A count of -1 asks for every type, so the request must leave the type list bit clear.
    SFGetFile(Point{100, 100}, nullptr, nullptr, -1, nullptr, nullptr, &reply);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].request.kind, 7);
    EXPECT_EQ(g_seen[1].request.dialogID, -4000);
    EXPECT_EQ(g_seen[1].request.mask & kLgFriTypeList, 0) << "no type list given";
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(text(reply.fName), "Model");
    EXPECT_EQ(reply.fType, 0x6C766631u);
    /* The reply's vRefNum is a working directory of the file's folder. */
    FSSpec again{};
    // With a directory ID of 0, the folder has to come from reply.vRefNum alone. A plain volume
    // number would not lead to folder_id_.
    EXPECT_EQ(FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &again), noErr);
    EXPECT_EQ(again.parID, folder_id_);

    g_answer = dir_;
    SFPutFile(Point{100, 100}, nullptr, reinterpret_cast<ConstStr255Param>("\x01x"), nullptr, &reply);
    EXPECT_EQ(g_seen[2].request.kind, 3);
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fName[0], 0) << "a folder gives an empty name";
    // The classic reply has no folder flag. A chosen folder is told by the zero-length name, with
    // its directory ID placed in fType.
    EXPECT_EQ(reply.fType, static_cast<OSType>(CurDirStore));
}

TEST_F(SfHost, APresetAppliesToTheNextRequestOnlyAndNeverOverTheCallsFields)
{
    lg_darudivo_file_request preset{};
    // The dialog ID is included on purpose: the call supplies that field itself, so the preset's
    // 128 must lose to -6042. The prompt is one CustomGetFile leaves open, so the preset may fill
    // it.
    preset.mask = kLgFriString | kLgFriValue | kLgFriPrompt | kLgFriDialogID;
    unsigned char extra[] = "\x05hello";
    // Six bytes are the length byte and the five letters. string is an array inside the request,
    // while prompt is a pointer, which is why only the prompt's storage is altered below.
    std::memcpy(preset.string, extra, 6);
    unsigned char prompt[] = "\x06Preset";
    preset.prompt = prompt;
    preset.value = 42;
    preset.dialogID = 128;
    lg_darudivo_next_file_request(&preset, true);
    prompt[1] = 'X'; /* the preset holds its own copy */
    // An empty answer cancels both calls; the first still uses up the preset.
    g_answer = "";
    StandardFileReply reply{};
    CustomGetFile(nullptr, -1, nullptr, &reply, 0, Point{-1, -1}, nullptr, nullptr, nullptr, nullptr, nullptr);
    StandardGetFile(nullptr, -1, nullptr, &reply);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].string, "hello");
    EXPECT_EQ(g_seen[0].request.value, 42);
    EXPECT_EQ(g_seen[0].prompt, "Preset") << "CustomGetFile gives no prompt";
    EXPECT_EQ(g_seen[0].request.dialogID, -6042) << "the call's own field holds";
    EXPECT_EQ(g_seen[1].request.mask & (kLgFriString | kLgFriValue | kLgFriPrompt), 0);
    EXPECT_EQ(g_seen[1].request.kind, 5);

    /* Cleared before use: nothing is preset. */
    lg_darudivo_next_file_request(&preset, true);
    // Passing false drops the waiting preset, even though the pointer is the same one.
    lg_darudivo_next_file_request(&preset, false);
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_EQ(g_seen[2].request.mask & kLgFriString, 0);
}

} // namespace

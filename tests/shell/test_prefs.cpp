/* The preferences file on a real volume: made at the first run, read back
 * through the reception chain, rewritten at the end, held read-only when
 * the file is open for writing already, and kept as it was when a save
 * cannot complete. */
#include "tests/shell/shell_test_support.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/model/console.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"

#include "toolbox/core/base.h"
#include "toolbox/files/fs_records.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr ResType kPref = 0x50524546; /* 'PREF' */

// A path that cannot be opened gives an empty string, the same as an empty file, so a caller that
// cares about the difference must check existence separately.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Asks the host file system directly, so the answer does not depend on what the File Manager has
// cached; F_OK tests presence, not permissions.
bool exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Fixture that starts each test with no preferences file on disk and the preferences code freshly
// initialised. A test either lets PfOpenPrefFile make the file or builds one with write_prefs,
// then checks both the open resource map and the bytes on disk.
class Prefs : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        /* The console the preferences read the placement of is a real
         * window. */
        console_window_ = std::make_unique<TestWindow>(documentProc, false);
        (*console_)->fenetre = console_window_->w;
        SInt16 v = 0;
        SInt32 d = 0;
        // kCreateFolder makes the Preferences folder when it is absent, so the volume and
        // directory numbers can be used even on a new volume.
        ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &v, &d), noErr);
        vref_ = v;
        dir_ = d;
        const OSErr made = FSMakeFSSpec(v, d, P("Lorvo Prefs"), &spec_);
        // fnfErr is as good as noErr here: the folder was found and spec_ is filled in, ready for
        // creating the file.
        ASSERT_TRUE(made == noErr || made == fnfErr);
        /* The folder's own path: the file may not exist yet. */
        FSSpec folder{};
        ASSERT_EQ(FSMakeFSSpec(v, d, P(""), &folder), noErr);
        char native[kLgPathMax];
        ASSERT_EQ(lg_darudivo_fsspec_to_native(&folder, native), noErr);
        const std::string dir = native;
        path_ = dir + "/Lorvo Prefs";
        // The name with a % in front is the companion file that holds the resource fork; path_
        // itself is the data fork.
        side_ = dir + "/%Lorvo Prefs";
        /* Through the File Manager, which keeps what it knows of the folder. */
        const OSErr gone = FSpDelete(&spec_);
        ASSERT_TRUE(gone == noErr || gone == fnfErr) << gone;
        ASSERT_FALSE(exists(path_));
        ASSERT_FALSE(exists(side_));
        PfInit();
    }
    void TearDown() override
    {
        PfClosePrefFile();
        (*console_)->fenetre = window();
        // The console already points back at the base fixture's window, so it does not keep a
        // pointer to the window destroyed here. The base TearDown comes afterwards.
        console_window_.reset();
        ShellTest::TearDown();
    }

    /* Puts the console window where a placement of the preferences' form
     * says: its port's global top and left, its port's height and width
     * less 16. */
    void place_console(SInt16 top, SInt16 left, SInt16 height, SInt16 width)
    {
        // MoveWindow takes the horizontal position first, hence left before top; SizeWindow
        // likewise takes width before height. With 384 and 584 the port becomes 400 high and 600
        // wide, and a save writes 384,584 again.
        MoveWindow(console_window_->w, left, top, false);
        SizeWindow(console_window_->w, static_cast<SInt16>(width + 16), static_cast<SInt16>(height + 16), true);
    }

    std::unique_ptr<TestWindow> console_window_;

    /* PREF 128 as the open file holds it. */
    std::string record()
    {
        const SInt16 saved = CurResFile();
        UseResFile(PfGetRefNum());
        // Get1Resource searches the current resource file alone, which is why the preferences file
        // is made current around the call and the earlier one put back. The handle belongs to the
        // resource map, so it is copied and not disposed of.
        Handle h = Get1Resource(kPref, 128);
        UseResFile(saved);
        if (!h)
            return "<none>";
        return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
    }

    /* A preferences file made by hand, with that PREF 128. */
    void write_prefs(const std::string &data)
    {
        // Same type and creator as the first test expects of a file made by PfOpenPrefFile; a file
        // of another type is refused at opening.
        FSpCreateResFile(&spec_, 0x575A4B4D, 0x70726566, -1);
        ASSERT_EQ(ResError(), noErr);
        const SInt16 saved = CurResFile();
        const SInt16 ref = FSpOpenResFile(&spec_, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        // Empty data still adds a PREF 128, of zero length, which is a different case from a file
        // with no such resource.
        Handle h = NewHandle(static_cast<Size>(data.size()));
        if (!data.empty())
            std::memcpy(*h, data.data(), data.size());
        // The resource goes into the file just opened, because opening made it current. From here
        // the map owns the handle, and CloseResFile writes it out and releases it.
        AddResource(h, kPref, 128, P("Register"));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        UseResFile(saved);
    }

    std::string user_name()
    {
        Str255 nom;
        PfCopyName(nom);
        return from_p(nom);
    }

    SInt16 vref_ = 0;
    SInt32 dir_ = 0;
    FSSpec spec_{};
    std::string path_;
    std::string side_;
};

TEST_F(Prefs, TheFirstRunMakesTheDefaultRecordAndTheEndWritesPFThenPG)
{
    ASSERT_FALSE(exists(path_));
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_TRUE(exists(path_));
    // A string is written as its length, a colon and its characters: "Darudivo User" has 13, and
    // an empty string is 0: with nothing after it. A CR ends the line.
    EXPECT_EQ(record(), "PF(13:Darudivo User,0:,0:,0:)\r");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec_, &info), noErr);
    EXPECT_EQ(info.fdType, 0x70726566u);
    EXPECT_EQ(info.fdCreator, 0x575A4B4Du);
    {
        const SInt16 saved = CurResFile();
        UseResFile(PfGetRefNum());
        Handle h = Get1Resource(kPref, 128);
        SInt16 id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        UseResFile(saved);
        EXPECT_EQ(from_p(name), "Register");
    }
    EXPECT_EQ(user_name(), "Darudivo User");
    SInt16 v = 0;
    SInt32 d = 0;
    PfGetPrefDir(&v, &d);
    EXPECT_EQ(v, vref_);
    EXPECT_EQ(d, dir_);
    /* No PG line yet: the settings keep their first values. */
    EXPECT_EQ(PfGetFrameWork(), 2);
    EXPECT_FALSE(PfGetPrintLogo());

    place_console(40, 50, 384, 584);
    PfSetFrameWork(1);
    PfSetLogActivity(true);
    ASSERT_EQ(PfSavePrefs(), noErr);
    PfClosePrefFile();
    // After -3 come top, left, height and width, then the framework, 1, and three flags where 1 is
    // on and 2 is off. Only log activity was switched on, so they read 2,2,1.
    const std::string expected = "PF(13:Darudivo User,0:,0:,0:)\rPG(-3,40,50,384,584,1,2,2,1)\r";
    const std::string side = read_file(side_);
    EXPECT_NE(side.find(expected), std::string::npos) << "the side file holds the record";
    EXPECT_EQ(read_file(path_), "") << "the data fork stays empty";

    /* The next run reads it back. */
    PfInit();
    // PfInit has just reset the settings, so the framework of 1 and the log flag checked below can
    // come only from the file.
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_EQ(record(), expected);
    EXPECT_EQ(user_name(), "Darudivo User");
    EXPECT_EQ(PfGetFrameWork(), 1);
    EXPECT_TRUE(PfGetLogActivity());
    EXPECT_FALSE(PfGetCopyLogo());
}

TEST_F(Prefs, SavingWritesPFFirstWhateverTheOrderRead)
{
    write_prefs("PG(-2,10,20,300,400)\rPF(3:ann,2:b1,0:,1:c)\r");
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_EQ(user_name(), "ann");
    Str255 a, b, c, d;
    PfGetPref1(a, b, c, d);
    EXPECT_EQ(from_p(b) + "|" + from_p(c) + "|" + from_p(d), "b1||c");
    // The save takes the placement from the console window, so the window must stand where the PG
    // line said for the same four numbers to come out.
    place_console(10, 20, 300, 400);
    ASSERT_EQ(PfSavePrefs(), noErr);
    // The -2 line read above carries just a placement. It is saved in the -3 form, with framework
    // 1 and the three flags off, as 1,2,2,2.
    EXPECT_EQ(record(), "PF(3:ann,2:b1,0:,1:c)\rPG(-3,10,20,300,400,1,2,2,2)\r");
}

struct LineCase {
    const char *line;
    OSErr result;
    int framework;        /* -1: unchanged */
    // False means that at least one of the three is off, since the test joins them with a logical
    // and.
    bool flags;           /* print, copy, log all on */
    const char *message;  /* console error, "" none */
};

TEST_F(Prefs, PreferenceCommandsAreTakenOrRefused)
{
    // A first parameter of -2 takes four numbers after it and -3 takes eight; other first values
    // and wrong counts give -50. A framework of 7 is accepted as a line but becomes 2.
    const LineCase cases[] = {
        {"PG(-2,10,20,300,400)", noErr, 1, false, ""},
        {"PG(-3,1,2,3,4,1,1,1,1)", noErr, 1, true, ""},
        {"PG(-3,1,2,3,4,7,1,1,1)", noErr, 2, true, ""},
        {"PG(-1,1,2,3,4)", -50, -1, false, "### Unknown first PG parameter\n"},
        {"PG(-4,1,2,3,4,1,1,1,1)", -50, -1, false, "### Unknown first PG parameter\n"},
        {"PG(-2,1,2,3)", -50, -1, false, ""},
        {"PG(-3,1,2,3,4)", -50, -1, false, ""},
        {"PF(1:a,0:,0:,0:)", noErr, -1, false, ""},
        {"PF(1:a,0:,0:)", -50, -1, false, ""},
        {"PF 1:a", -50, -1, false, ""},
        {"PX(1)", -50, -1, false, ""},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        PfInit();
        // No accepted line in the table yields 5, so finding it afterwards shows that the command
        // left the framework alone.
        PfSetFrameWork(5);
        const std::string line = c.line;
        CaSauveCommande(line.data(), static_cast<SInt32>(line.size()));
        EXPECT_EQ(PfReceptionMessage(nullptr, line.data(), static_cast<SInt32>(line.size())), c.result);
        EXPECT_EQ(PfGetFrameWork(), c.framework == -1 ? 5 : c.framework);
        EXPECT_EQ(PfGetPrintLogo() && PfGetCopyLogo() && PfGetLogActivity(), c.flags);
        const std::string console = take_console();
        // An empty message means the console is not checked for that case, not that it must be
        // silent.
        if (*c.message) {
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        }
    }
}

TEST_F(Prefs, HandEditedFilesAreReadWithoutLosingOrInventingCommands)
{
    /* A last line without CR keeps its last character; a line longer than a
     * command line is refused whole and the next one is still read. */
    const std::string longue = "PF(" + std::string(296, 'x') + ")";
    // The first line is 3 + 296 + 1 = 300 characters, the count the console message must give. The
    // last line has no CR on purpose.
    write_prefs(longue + "\rPG(-2,1,2,3,4)\rPF(3:abc,0:,0:,0:)");
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_EQ(user_name(), "abc");
    EXPECT_EQ(PfGetFrameWork(), 1) << "the PG line after the long one was read";
    const std::string console = take_console();
    EXPECT_NE(console.find("Pf ReadPrefsFile:line of 300 characters ignored"), std::string::npos) << console;
}

TEST_F(Prefs, AnEmptyRecordIsMadeAnewRatherThanStoppingTheStart)
{
    write_prefs("");
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_EQ(record(), "PF(13:Darudivo User,0:,0:,0:)\r");
    EXPECT_EQ(user_name(), "Darudivo User");
    EXPECT_NE(take_console().find("empty PREF 128"), std::string::npos);
}

TEST_F(Prefs, AFileOfAnotherTypeFailsTheOpening)
{
    FSpCreateResFile(&spec_, 0x575A4B4D, 0x54455854, -1); /* 'TEXT' */
    ASSERT_EQ(ResError(), noErr);
    EXPECT_NE(PfOpenPrefFile(), noErr);
    // A failed opening leaves the reference number at 0, so no file counts as open.
    EXPECT_EQ(PfGetRefNum(), 0);
}

TEST_F(Prefs, AFileHeldForWritingIsReadOnlyAndLeftByteForByte)
{
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    place_console(40, 50, 384, 584);
    ASSERT_EQ(PfSavePrefs(), noErr);
    PfClosePrefFile();
    // Read after the close, when the saved record is on disk, so that both forks can be compared
    // byte for byte later.
    const std::string data_before = read_file(path_);
    const std::string side_before = read_file(side_);
    ASSERT_FALSE(side_before.empty());

    SInt16 held = 0;
    // This write access to the resource fork stays open until after the save and close below; it
    // is what forces the preferences to open read-only.
    ASSERT_EQ(FSpOpenRF(&spec_, fsWrPerm, &held), noErr);
    PfInit();
    // Cleared just before the opening so that the alert and its text found below come from that
    // call.
    patched().calls.clear();
    patched().params.clear();
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_TRUE(PfIsReadOnly());
    EXPECT_EQ(patched().params, (std::vector<std::string>{"Another Lorvo is running, preferences will not be saved."}));
    EXPECT_NE(std::find(patched().calls.begin(), patched().calls.end(), "Alert 1024"), patched().calls.end());
    EXPECT_EQ(user_name(), "Darudivo User") << "the preferences are still read";
    PfSetPref1(P("someone else"), P(""), P(""), P(""));
    place_console(30, 2, 300, 400);
    // A read-only save answers noErr although the name and the placement have both changed; the
    // proof that nothing was written is in the two file comparisons.
    EXPECT_EQ(PfSavePrefs(), noErr);
    PfClosePrefFile();
    ASSERT_EQ(FSClose(held), noErr);
    EXPECT_EQ(read_file(path_), data_before);
    EXPECT_EQ(read_file(side_), side_before);
}

/* AddResource answering a failure, as a full map or memory would. */
void failing_addresource(Handle, ResType, SInt16, ConstStr255Param)
{
    LMSetResErr(addResFailed);
}

TEST_F(Prefs, ASaveWhoseRecordCannotBeAddedKeepsTheOldPreferences)
{
    write_prefs("PF(3:old,0:,0:,0:)\r");
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    const std::string side_before = read_file(side_);
    PfSetPref1(P("new"), P(""), P(""), P(""));
    // The low ten bits of the trap word, 0x1AB, are the slot in the Toolbox table. The patch goes
    // in after write_prefs, which itself needs the real AddResource.
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&failing_addresource), 0xA9AB & 0x3FF, kToolboxTrapType);
    EXPECT_EQ(PfSavePrefs(), addResFailed);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA9AB & 0x3FF]), 0xA9AB & 0x3FF,
                    kToolboxTrapType);
    EXPECT_NE(take_console().find("### Pf SavePref:AddResource-194"), std::string::npos);
    // Closing writes out pending changes to the map, so the side file is compared after it: a
    // half-done removal of the old record would show there.
    PfClosePrefFile();
    EXPECT_EQ(read_file(side_), side_before);
    PfInit();
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    EXPECT_EQ(user_name(), "old");
}

TEST_F(Prefs, APFLinePastACommandLineIsRefusedNotCut)
{
    ASSERT_EQ(PfOpenPrefFile(), noErr);
    const std::string before = record();
    // Each string fits a Str255, but four of 80 with their "80:" prefixes, three commas, "PF(" and
    // ")" make 339 characters, past the 255 allowed.
    const std::string s(80, 'n');
    PfSetPref1(P(s), P(s), P(s), P(s));
    EXPECT_EQ(PfSavePrefs(), -50);
    EXPECT_NE(take_console().find("the PF line passes 255 characters"), std::string::npos);
    // The record is read from the still open file, so this shows that the refusal came before the
    // resource in the map was touched.
    EXPECT_EQ(record(), before);
}

} // namespace

/* The file dialogs of the File menu as a user meets them: the real
 * Standard File dialogs on a display under mwm over a folder of the test,
 * answered by keys and clicks sent on the X server while ModalDialog runs
 * (a patch of its trap takes the next scripted step once the dialog whose
 * title the step names is in front and idle); the files on disk and the
 * open-documents events posted are checked afterwards. */
#include "tests/protocol/test_connexion_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/protocol/appleevents.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/ui/window.h"

#include <mac/AppleEvents.h>
#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace lorvo_test;

namespace {

constexpr OSType kModele = 0x6C766631;     /* 'lvf1' */
constexpr OSType kFormalisme = 0x6C766632; /* 'lvf2' */
constexpr OSType kGraf = 0x47524146;       /* 'GRAF' */
constexpr OSType kLorvo = 0x575A4B4D;      /* 'WZKM' */

/* ---- The script that answers the running dialogs -------------------------- */

struct Step {
    std::string title; /* the front window's title begins so */
    std::function<void(DialogPtr)> act;
};
std::deque<Step> g_script;
int g_idle = 0;
std::chrono::steady_clock::time_point g_last;

std::string g_display;

/* xdotool on the test's display, from the program's own thread: the
 * dialog waits in ModalDialog meanwhile. */
void tool(const std::string &arguments)
{
    const std::string out = x_run("DISPLAY='" + g_display + "' " LORVO_XDOTOOL " " + arguments + " 2>&1");
    if (!out.empty())
        ADD_FAILURE() << out;
}

std::string title_of(WindowPtr w)
{
    Str255 t{};
    GetWTitle(w, t);
    return from_p(t);
}

/* Keys go to the window under the pointer: the pointer goes to the front
 * window's top-left corner first. */
void keys(DialogPtr d, const std::string &k)
{
    int rx = 0, ry = 0;
    x_canvas_root_point(lg_window_gui_window(d), 4, 4, &rx, &ry);
    tool("mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " sleep 0.1 key --delay 30 " + k);
}

void click_item(DialogPtr d, SInt16 n)
{
    SInt16 t = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, n, &t, &h, &r);
    int rx = 0, ry = 0;
    x_canvas_root_point(lg_window_gui_window(d), (r.left + r.right) / 2, (r.top + r.bottom) / 2, &rx, &ry);
    tool("mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " sleep 0.1 click 1");
}

void scripted_modal(ModalFilterUPP filter, SInt16 *item)
{
    WindowPtr front = FrontWindow();
    const auto now = std::chrono::steady_clock::now();
    if (front && !g_script.empty() && g_idle >= 3 && now - g_last > std::chrono::milliseconds(250) &&
        title_of(front).rfind(g_script.front().title, 0) == 0) {
        Step step = std::move(g_script.front());
        g_script.pop_front();
        step.act(front);
        g_last = std::chrono::steady_clock::now();
        g_idle = 0;
    }
    using F = void (*)(ModalFilterUPP, SInt16 *);
    reinterpret_cast<F>(lg_toolbox_base_traptable[0xA991 & 0x3FF])(filter, item);
    ++g_idle;
}

void press(const std::string &title, const std::string &k)
{
    g_script.push_back({title, [k](DialogPtr d) { keys(d, k); }});
}

void click(const std::string &title, SInt16 n)
{
    g_script.push_back({title, [n](DialogPtr d) { click_item(d, n); }});
}

std::vector<std::string> g_odoc;
OSErr odoc(const AppleEvent *evenement, AppleEvent *, SRefCon)
{
    AEDescList liste{};
    std::string s = "odoc";
    if (AEGetParamDesc(evenement, keyDirectObject, typeAEList, &liste) == noErr) {
        FSSpec spec{};
        AEKeyword mot = 0;
        DescType type = 0;
        Size taille = 0;
        if (AEGetNthPtr(&liste, 1, typeFSS, &mot, &type, &spec, sizeof spec, &taille) == noErr)
            s += " " + from_p(spec.name);
        (void)AEDisposeDesc(&liste);
    }
    g_odoc.push_back(s);
    return noErr;
}

std::vector<std::string> g_params;
void recording_paramtext(ConstStr255Param a, ConstStr255Param b, ConstStr255Param c, ConstStr255Param d)
{
    g_params.push_back(a ? from_p(a) : "");
    using F = void (*)(ConstStr255Param, ConstStr255Param, ConstStr255Param, ConstStr255Param);
    reinterpret_cast<F>(lg_toolbox_base_traptable[0xA98B & 0x3FF])(a, b, c, d);
}

class FileDialogs : public LinkXTest {
protected:
    void SetUp() override
    {
        LinkXTest::SetUp();
        if (HasFatalFailure())
            return;
        static int serial = 0;
        dir_ = std::string(std::getenv("HOME")) + "/ufdialog" + std::to_string(++serial);
        (void)std::system(("rm -rf '" + dir_ + "'").c_str());
        FSSpec s{};
        ASSERT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &s), fnfErr);
        SInt32 id = 0;
        ASSERT_EQ(FSpDirCreate(&s, 0, &id), noErr);
        vref_ = s.vRefNum;
        id_ = id;
        SFSaveDisk = static_cast<SInt16>(-vref_);
        CurDirStore = id_;
        g_odoc.clear();
        g_params.clear();
        g_display = display_;
        g_script.clear();
        g_idle = 0;
        g_last = std::chrono::steady_clock::now();
        NSetTrapAddress(as_proc(&scripted_modal), 0xA991 & 0x3FF, kToolboxTrapType);
        /* The console takes the messages out of sight: a window shown
         * beside the dialogs keeps their loop from the null events that
         * reach their hook, whose passes the script acts in. */
        HideWindow((*console_window_)->fenetre);
        x_pump(100);
        ASSERT_EQ(AEInstallEventHandler(0x61657674, 0x6F646F63, &odoc, 0, false), noErr);
    }
    void TearDown() override
    {
        (void)AERemoveEventHandler(0x61657674, 0x6F646F63, &odoc, false);
        EXPECT_TRUE(g_script.empty()) << g_script.size() << " steps never ran";
        LinkXTest::TearDown();
    }
    FSSpec spec(const std::string &name)
    {
        FSSpec s{};
        (void)FSMakeFSSpec(vref_, id_, P(name), &s);
        return s;
    }
    /* A file of that creator and type holding the bytes. */
    void make_file(const std::string &name, OSType creator, OSType type, const std::string &bytes = "")
    {
        FSSpec s = spec(name);
        ASSERT_EQ(FSpCreate(&s, creator, type, 0), noErr) << name;
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
        SInt32 n = static_cast<SInt32>(bytes.size());
        ASSERT_EQ(FSWrite(ref, &n, bytes.data()), noErr);
        FSClose(ref);
    }
    std::string read_file(const std::string &name)
    {
        FSSpec s = spec(name);
        SInt16 ref = 0;
        if (FSpOpenDF(&s, fsRdPerm, &ref) != noErr)
            return "<none>";
        SInt32 n = 0;
        (void)GetEOF(ref, &n);
        std::string out(static_cast<std::size_t>(n), '\0');
        (void)FSRead(ref, &n, out.data());
        FSClose(ref);
        return out;
    }

    std::string dir_;
    SInt16 vref_ = 0;
    SInt32 id_ = 0;
};

TEST_F(FileDialogs, SavingOverAFileOfAnotherProgramIsRefusedAndLeavesItAsItWas)
{
    const std::string bytes("not ours\0\x01\x02\xFF", 12);
    make_file("Other", 0x41424344, 0x54455854, bytes);
    FSSpec chosen{};
    ScriptCode script = -1;
    /* Return saves under the default name; OK replaces. */
    press("File Save", "Return");
    click("Existing File", 2);
    EXPECT_EQ(UFPutFile(P("Save the model as:"), P("Other"), &chosen, &script), -128);
    EXPECT_EQ(read_file("Other"), bytes);
    EXPECT_NE(take_console().find("Sorry, I could not replace a file that do not belong to Lorvo"), std::string::npos);
}

TEST_F(FileDialogs, SavingOverAModelOrUnderANewNameAnswersThePlace)
{
    make_file("Ours", kLorvo, kModele, "model");
    struct Case {
        std::string name;
        bool replacing;
    };
    const Case cases[] = {{"Ours", true}, {"Brand new", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FSSpec chosen{};
        ScriptCode script = -1;
        press("File Save", "Return");
        if (c.replacing)
            click("Existing File", 2);
        EXPECT_EQ(UFPutFile(P("Save the model as:"), P(c.name), &chosen, &script), noErr);
        EXPECT_EQ(from_p(chosen.name), c.name);
        EXPECT_EQ(chosen.parID, id_);
        EXPECT_EQ(script, 0);
    }
    EXPECT_EQ(read_file("Ours"), "model") << "the dialog itself writes nothing";
    /* Cancel. */
    FSSpec chosen{};
    ScriptCode script = -1;
    press("File Save", "Escape");
    EXPECT_EQ(UFPutFile(P("Save the model as:"), P("Ours"), &chosen, &script), -128);
}

TEST_F(FileDialogs, OpenPostsTheChosenModelAndRefusesAGrafFile)
{
    make_file("Alpha", kLorvo, kModele, "m");
    make_file("Beta", kLorvo, kGraf, "g");
    make_file("Gamma", kLorvo, kFormalisme, "f");
    /* The first row is chosen: the title says what is asked. */
    press("Select one File", "A");
    press("Select one File", "Return");
    EXPECT_EQ(UfOpenFile(), noErr);
    EXPECT_EQ(g_odoc, (std::vector<std::string>{"odoc Alpha"}));

    press("Select one File", "B");
    press("Select one File", "Return");
    EXPECT_EQ(UfOpenFile(), -128);
    EXPECT_EQ(g_odoc.size(), 1u) << "nothing posted for a GRAF file";
    EXPECT_NE(take_console().find("GRAF"), std::string::npos);

    press("Select one File", "Escape");
    EXPECT_EQ(UfOpenFile(), -128);
    EXPECT_EQ(g_odoc.size(), 1u);
}

TEST_F(FileDialogs, NewPostsTheChosenFormalismAndCancelShowsTheNotice)
{
    make_file("Petri", kLorvo, kFormalisme, "f");
    make_file("Alpha", kLorvo, kModele, "m");
    press("Select one formalism", "P");
    press("Select one formalism", "Return");
    EXPECT_EQ(UfNewFile(), noErr);
    EXPECT_EQ(g_odoc, (std::vector<std::string>{"odoc Petri"})) << "only formalisms are listed";

    NSetTrapAddress(as_proc(&recording_paramtext), 0xA98B & 0x3FF, kToolboxTrapType);
    /* Escape, then Return on the notice, which takes the focus. */
    press("Select one formalism", "Escape");
    keys_later(3000, {"Return"}, picture_path("uf_notice.png"));
    EXPECT_EQ(UfNewFile(), -128);
    join_typist();
    ASSERT_FALSE(g_params.empty());
    EXPECT_EQ(g_params.back().rfind("No formalism was chosen: no new model was made.", 0), 0u);
    EXPECT_EQ(g_odoc.size(), 1u);
}

} // namespace

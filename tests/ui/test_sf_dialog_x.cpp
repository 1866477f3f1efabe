/* The Open and Save dialogs of Standard File shown for real on the shared
 * display over a folder of a Unix volume made by the File Manager: rows
 * clicked and double-clicked, names typed, keys pressed with xdotool while
 * ModalDialog runs (a patch of its trap takes the next scripted step each
 * time the dialog is idle), and the replies, the folders made and the
 * files left on disk checked afterwards. */
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/ImageCompression.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/StandardFile.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/script.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/sf_dialog_state.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace lorvo_test;
using Clock = std::chrono::steady_clock;

// File type given to most of the files made here. In the HFS image test `hls -l` shows it as the
// `lvf1` of `lvf1/WZKM`.
constexpr OSType kModel = 0x6C766631; /* 'lvf1' */
constexpr OSType kText = 0x54455854;  /* 'TEXT' */

// Turns a Pascal string into a std::string: byte 0 is the length and the characters start at byte
// 1, with no terminator to rely on. The bytes 3, 'o', 'n', 'e' give "one"; a length of 0 gives an
// empty string.
std::string text(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

/* ---- The script that drives a running dialog ----------------------------------- */

using Step = std::function<void(DialogPtr)>;
// Declared ahead of its body because scripted_modal, defined first, presses Escape through it.
void keys(DialogPtr d, const std::string &k);
// Steps still to run, front first. A test fills the queue before it opens its dialog, since the
// dialog call blocks until a step closes it. The steps mostly capture the test's locals by
// reference, so they may only run while the test body is active.
std::deque<Step> script;
// Address of ModalDialog as SetUp found it. scripted_modal hands every call on to it and TearDown
// puts it back.
UniversalProcPtr real_modal = nullptr;
// When the last step finished. SetUp sets it to the current time, so the first step also waits its
// 250 ms.
Clock::time_point last_step;
// Start of the 20 and 40 second limits: the moment the queue ran empty, or SetUp for a test that
// queues no step.
Clock::time_point script_done;
// Set once the rescue Escape has been sent, so that it goes out one time and the longer limit
// takes over.
bool escaped = false;
// Idle items (100) returned since the last step. They need not follow one another: another item in
// between leaves the count as it is.
int idle_calls = 0;
std::vector<SInt16> modal_items;

/* ModalDialog as the dialogs call it through its trap: the next step runs
 * once the dialog has answered a few idle items since the last one (so the
 * input the last step sent has been taken), at most every 250 ms. A script
 * that is over while a dialog still runs presses Escape once, and the test
 * fails. */
void scripted_modal(ModalFilterUPP filter, SInt16 *item)
{
    // The window is looked up anew on each call, so a step gets whichever dialog is in front at
    // that moment. That is how one script can drive the Save dialog and then the "Existing File"
    // alert above it.
    WindowPtr front = FrontWindow();
    const auto now = Clock::now();
    // All three conditions must hold. Three idle items that arrive within 90 ms still wait for the
    // 250 ms to pass, and 250 ms without three idle items is not enough either.
    if (front && reinterpret_cast<WindowPeek>(front)->visible && idle_calls >= 3 &&
        now - last_step > std::chrono::milliseconds(250)) {
        if (!script.empty()) {
            // The step is taken off the queue before it runs because a step may put itself back at
            // the front, as press_return does. Popping afterwards would remove that new entry and
            // end the wait early.
            Step step = std::move(script.front());
            script.pop_front();
            step(front);
            // The time is read again after the step, as a step that runs xdotool with delays can
            // take long. The pause counts from its end, not from its start.
            last_step = Clock::now();
            idle_calls = 0;
            // Tested after the step has run: a step that queued itself again leaves the script
            // unfinished, and the limits do not start yet.
            if (script.empty())
                script_done = last_step;
        } else if (!escaped && now - script_done > std::chrono::seconds(20)) {
            // ADD_FAILURE records the failure without returning, so the Escape below is still sent
            // and the dialog gets a chance to close.
            ADD_FAILURE() << "the dialog is still open after its script";
            escaped = true;
            keys(front, "Escape");
        } else if (escaped && now - script_done > std::chrono::seconds(40)) {
            // Both limits count from script_done, so this comes about 20 seconds after the Escape.
            // Without it a dialog that ignores Escape would hold the whole test program for good.
            std::abort();
        }
    }
    // The step ran before this call, so the input it sent is there for the real ModalDialog to
    // pick up. Filter and item pass through unchanged, and the dialog sees the same answers as
    // without the patch.
    reinterpret_cast<void (*)(ModalFilterUPP, SInt16 *)>(real_modal)(filter, item);
    // Item 100 is what the dialogs get when nothing happened, and it alone moves the script
    // forward.
    if (*item == 100)
        ++idle_calls;
    else
        modal_items.push_back(*item);
}

void *gui(DialogPtr d)
{
    return lg_window_gui_window(d);
}

/* Keys go to the window under the pointer: the pointer is moved over the
 * front window's top-left corner first. */
void keys(DialogPtr d, const std::string &k)
{
    // xdotool works in root window coordinates, so the point (4, 4) of the dialog's canvas is
    // converted first. This has to be done on each call, since the front window may be another one
    // than for the last keys.
    int rx = 0, ry = 0;
    x_canvas_root_point(gui(d), 4, 4, &rx, &ry);
    x_move(rx, ry);
    x_key(k);
}

/* The row of the list whose name is given, -1 when none. */
int row_named(const std::string &name)
{
    // The index in the rows is also the row number in the list on screen, which click_row and
    // selected_name both rely on. The comparison is exact, including case, and the first match
    // wins.
    const auto &rows = lg_sf::state().rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (text(rows[i].name) == name)
            return static_cast<int>(i);
    return -1;
}

// Copies the names in list order. Steps store the copy because the test compares it after the
// dialog has returned.
std::vector<std::string> row_names()
{
    std::vector<std::string> out;
    for (const lg_sf_entry &e : lg_sf::state().rows)
        out.push_back(text(e.name));
    return out;
}

/* Clicks a row of the list (twice for a double click). */
void click_row(DialogPtr d, const std::string &name, bool twice = false)
{
    const int row = row_named(name);
    // An ASSERT leaves only this helper, not the step that called it. A missing name is reported,
    // nothing is clicked, and the script goes on.
    ASSERT_GE(row, 0) << name;
    ListHandle l = lg_sf::state().list;
    ASSERT_NE(l, nullptr);
    const Rect v = (**l).rView;
    // Vertical position of the row inside the list, allowing for scrolling. With cells 16 high,
    // row 4 and first visible row 1, it is rView.top + 3 * 16 + 8 = rView.top + 56, inside the
    // fourth visible row. Nothing scrolls the list here, so the row must already be in view.
    const int y = v.top + (row - (**l).visible.top) * (**l).cellSize.v + 8;
    int rx = 0, ry = 0;
    x_canvas_root_point(gui(d), v.left + 40, y, &rx, &ry);
    if (twice) {
        x_move(rx, ry);
        // Both clicks come from one xdotool command, 80 ms apart. Two separate commands would add
        // the start of a process between the clicks, and the pair might no longer count as a
        // double click.
        x_run(std::string("DISPLAY=") + x_display() + " " + LORVO_XDOTOOL + " click --repeat 2 --delay 80 1");
    } else {
        x_click(rx, ry);
    }
}

std::string selected_name()
{
    // LGetSelect with true searches from the cell given and stores the one it finds there.
    // Starting at 0, 0 therefore yields the first selected row, whose number then indexes the
    // rows.
    Cell c{0, 0};
    ListHandle l = lg_sf::state().list;
    if (!l || !LGetSelect(true, &c, l))
        return "<none>";
    return text(lg_sf::state().rows[static_cast<std::size_t>(c.v)].name);
}

std::string dialog_title(WindowPtr w)
{
    Str255 t{};
    GetWTitle(w, t);
    return text(t);
}

// Fixture that gives each test an empty folder of its own on a mounted Unix volume and puts
// scripted_modal in place of ModalDialog. A test queues its steps, calls a Standard File routine
// that returns once a step has closed the dialog, and then checks the reply. TearDown removes the
// patch and reports steps that were left over.
class SfDialogX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_menus_start());
        mac_init();
        start_windows();
        lg_control_init();
        // Counts the tests run in this process, so they work in sfdialog1, sfdialog2 and so on,
        // and no test sees the files of another.
        static int serial = 0;
        dir_ = std::string(std::getenv("HOME")) + "/sfdialog" + std::to_string(++serial);
        // A folder left by an earlier run would make the next check fail, as that one expects the
        // name to be free.
        run_command("rm -rf '" + dir_ + "'");
        FSSpec s{};
        // fnfErr is the wanted answer: the volume and the parent folder were found and only the
        // last name does not exist yet. The FSSpec is then filled in and can be used to create the
        // folder.
        ASSERT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &s), fnfErr);
        SInt32 id = 0;
        ASSERT_EQ(FSpDirCreate(&s, 0, &id), noErr);
        vref_ = s.vRefNum;
        id_ = id;
        parent_ = s.parID;
        script.clear();
        modal_items.clear();
        escaped = false;
        idle_calls = 0;
        last_step = Clock::now();
        script_done = Clock::now();
        // The old address has to be read before the patch goes in. Read afterwards, real_modal
        // would be scripted_modal itself and the first call would recurse without end.
        real_modal = NGetTrapAddress(0xA991, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&scripted_modal), 0xA991, kToolboxTrapType);
        // Drops clicks and keys still queued from an earlier test, which the first dialog would
        // otherwise take as its own.
        FlushEvents(everyEvent, 0);
        // Comes last because it uses vref_ and id_, set above.
        here();
    }
    void TearDown() override
    {
        // If the patch stayed in, the next SetUp would save it as the real ModalDialog, and
        // scripted_modal would then call itself.
        NSetTrapAddress(real_modal, 0xA991, kToolboxTrapType);
        // The hotlist test stops its second script on its own, but an ASSERT that fails there
        // returns before that line; this call covers that case.
        modal_script_stop();
        // Steps that remain mean that the dialog closed sooner than the test planned, so checks
        // inside those steps were not made.
        EXPECT_TRUE(script.empty()) << script.size() << " steps never ran";
        // The remaining steps refer to locals of a test body that has ended, so they must not
        // reach the next test's dialog.
        script.clear();
    }
    /* The dialogs start in the suite's folder. */
    void here(SInt32 dir = 0)
    {
        // SFSaveDisk holds the volume reference number negated, while CurDirStore holds the
        // directory ID as it is. The two together name the folder, so both are set each time.
        SFSaveDisk = static_cast<SInt16>(-vref_);
        // A dir of 0 stands for the suite's own folder; spec and make_file use the same
        // convention.
        CurDirStore = dir ? dir : id_;
    }
    FSSpec spec(const std::string &name, SInt32 dir = 0)
    {
        FSSpec s{};
        P n(name);
        // fnfErr is accepted along with noErr because the spec is often wanted for a file about to
        // be created, or for one that should not exist.
        const OSErr err = FSMakeFSSpec(vref_, dir ? dir : id_, n, &s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return s;
    }
    void make_file(const std::string &name, OSType type, SInt32 dir = 0)
    {
        // The creator passed below is the one that Get Info and `hls -l` print as WZKM.
        FSSpec s = spec(name, dir);
        ASSERT_EQ(FSpCreate(&s, 0x575A4B4D, type, 0), noErr) << name;
    }
    // Makes the folder directly inside the suite's folder and returns its directory ID, which
    // make_file, spec and here take as dir. A folder further down has to be made by hand, as the
    // directory pop-up test does.
    SInt32 make_folder(const std::string &name)
    {
        FSSpec s = spec(name);
        SInt32 id = 0;
        EXPECT_EQ(FSpDirCreate(&s, 0, &id), noErr) << name;
        return id;
    }
    std::string png(const std::string &name) { return std::string(LORVO_BINARY_DIR) + "/tests/ui/" + name; }

    // Native path of the suite's folder, for shell commands and for paths typed into a dialog.
    // vref_ and id_ name the same folder for the File Manager.
    std::string dir_;
    SInt16 vref_ = 0;
    SInt32 id_ = 0, parent_ = 0;
};

TEST_F(SfDialogX, OpenListsTheFolderInOrderAndAClickAndReturnChooseAFile)
{
    // These files come from the shell, so they were not given a Mac type or creator. "A" and "a"
    // differ only in case.
    run_command("cd '" + dir_ + "' && touch b A a");
    make_file("Model one", kModel);
    std::vector<std::string> listed;
    bool shot = false;
    // Steps look at the result of the input sent by the step before them. A click or key is taken
    // by the dialog only after the step returns, so checking the selection in the same step would
    // see the old state.
    script.push_back([&](DialogPtr d) {
        listed = row_names();
        EXPECT_EQ(dialog_title(d), "File Selection");
        shot = x_window_png(gui(d), png("sf_open_dialog.png"));
        /* The path field shows the folder: "." is selected. */
        EXPECT_EQ(selected_name(), ".");
        click_row(d, "b");
    });
    script.push_back([&](DialogPtr d) {
        EXPECT_EQ(selected_name(), "b");
        keys(d, "Return");
    });
    StandardFileReply reply{};
    // A count of -1 asks for files of every type. The call returns only when the dialog has
    // closed, which is why the locals filled by the steps can be read right after it.
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_TRUE(shot);
    // Four files and two folder entries give five rows, because "A" and "a" share one. "b" ahead
    // of "Model one" shows that the order ignores case: by byte value 'M' (77) would come before
    // 'b' (98).
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0], ".");
    EXPECT_EQ(listed[1], "..");
    EXPECT_TRUE(listed[2] == "A" || listed[2] == "a") << listed[2];
    EXPECT_EQ(listed[3], "b");
    EXPECT_EQ(listed[4], "Model one");
    EXPECT_TRUE(reply.sfGood);
    EXPECT_FALSE(reply.sfReplacing);
    EXPECT_EQ(text(reply.sfFile.name), "b");
    EXPECT_EQ(reply.sfFile.vRefNum, vref_);
    EXPECT_EQ(reply.sfFile.parID, id_);
    EXPECT_FALSE(reply.sfIsFolder);
    // Another window, or none at all, may be in front after the dialog has closed, so only the
    // title is ruled out. The null test comes first because GetWTitle needs a window.
    EXPECT_EQ(FrontWindow() == nullptr || dialog_title(FrontWindow()) != "File Selection", true)
        << "the dialog is gone";
}

// Two of the four files have the wanted type. Typing "g" must select a row of the filtered list,
// and Return must answer with that file and its type.
TEST_F(SfDialogX, TypeSelectWithATypeListPicksTheFileAndItsType)
{
    make_file("alpha", kText);
    make_file("beta model", kModel);
    make_file("bravo", kText);
    make_file("gamma model", kModel);
    std::vector<std::string> listed;
    script.push_back([&](DialogPtr d) {
        listed = row_names();
        keys(d, "g");
    });
    script.push_back([&](DialogPtr d) {
        EXPECT_EQ(selected_name(), "gamma model");
        keys(d, "Return");
    });
    const OSType types[] = {kModel};
    StandardFileReply reply{};
    StandardGetFile(nullptr, 1, types, &reply);
    // "alpha" and "bravo" are text files and stay out. "." and ".." are listed whatever the types
    // asked for.
    EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "beta model", "gamma model"}));
    EXPECT_TRUE(reply.sfGood);
    EXPECT_EQ(text(reply.sfFile.name), "gamma model");
    EXPECT_EQ(reply.sfType, kModel);
    EXPECT_EQ(reply.sfFile.parID, id_);
}

// Goes down into a folder by double click, up again by keyboard, and down once more by Return on
// the folder that is still selected. A file is then chosen with the Open button.
TEST_F(SfDialogX, ADoubleClickedFolderIsEnteredAndCommandUpGoesBack)
{
    const SInt32 inner = make_folder("Inner");
    make_file("deep file", kText, inner);
    SInt32 entered = 0, back = 0;
    std::vector<std::string> inside;
    script.push_back([&](DialogPtr d) { click_row(d, "Inner", true); });
    script.push_back([&](DialogPtr d) {
        // CurDirStore follows the dialog while it runs, so a step can read the current folder from
        // it without waiting for the reply.
        entered = CurDirStore;
        inside = row_names();
        keys(d, "super+Up");
    });
    script.push_back([&](DialogPtr d) {
        back = CurDirStore;
        EXPECT_EQ(selected_name(), "Inner") << "the folder left is selected";
        // With a folder selected, Return enters it and does not answer the dialog. The next step
        // depends on this, since "deep file" is listed only inside "Inner".
        keys(d, "Return");
    });
    script.push_back([&](DialogPtr d) { click_row(d, "deep file"); });
    script.push_back([&](DialogPtr d) { click_item(d, 1); });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_EQ(entered, inner);
    EXPECT_EQ(inside, (std::vector<std::string>{".", "..", "deep file"}));
    EXPECT_EQ(back, id_);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_EQ(text(reply.sfFile.name), "deep file");
    EXPECT_EQ(reply.sfFile.parID, inner);
    EXPECT_EQ(CurDirStore, inner) << "the next dialog starts there";
}

TEST_F(SfDialogX, SaveTakesATypedNameCutTo31AndRefusesAColon)
{
    bool shot = false;
    std::string after_long, after_colon;
    script.push_back([&](DialogPtr d) {
        shot = x_window_png(gui(d), png("sf_save_dialog.png"));
        /* "Untitled" is selected: typing replaces it. 35 letters: the name stops at 31. */
        keys(d, "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i");
    });
    script.push_back([&](DialogPtr d) {
        // Item 10 of the Save dialog is the field with the name. The item's handle is asked for
        // again in each step and its text is copied out for the checks below.
        Str255 t{};
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 10, &type, &h, &r);
        GetDialogItemText(h, t);
        after_long = text(t);
        // Two BackSpaces take the 31 letters to 29. Had the colon been accepted there would be 30
        // characters, so 29 shows that it was refused and not merely cut off by the length limit.
        // A colon separates the parts of a Mac path and cannot be in a name.
        keys(d, "BackSpace BackSpace colon");
    });
    script.push_back([&](DialogPtr d) {
        Str255 t{};
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 10, &type, &h, &r);
        GetDialogItemText(h, t);
        after_colon = text(t);
        keys(d, "Return");
    });
    StandardFileReply reply{};
    StandardPutFile(P("Save the model as:"), P("Untitled"), &reply);
    EXPECT_TRUE(shot);
    EXPECT_EQ(after_long, "abcdefghijklmnopqrstuvwxyzabcde");
    EXPECT_EQ(after_colon, "abcdefghijklmnopqrstuvwxyzabc") << "':' is refused";
    EXPECT_TRUE(reply.sfGood);
    EXPECT_FALSE(reply.sfReplacing);
    EXPECT_EQ(text(reply.sfFile.name), "abcdefghijklmnopqrstuvwxyzabc");
    EXPECT_EQ(reply.sfFile.parID, id_);
    EXPECT_EQ(reply.sfFile.vRefNum, vref_);
    // The spec is made again from the name, and fnfErr for it shows that the dialog only answers
    // where to save.
    FSSpec s = spec("abcdefghijklmnopqrstuvwxyzabc");
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&s, &info), fnfErr) << "the dialog itself writes nothing";
}

// Goes through the question twice: Return at the first alert takes its default, Cancel, and leads
// back to the Save dialog. The second alert is confirmed with item 2, which ends both dialogs with
// sfReplacing set.
TEST_F(SfDialogX, SavingOverAFileAsksFirstAndCancelKeepsTheDialog)
{
    make_file("Existing", kModel);
    std::string asked;
    bool shot = false;
    script.push_back([&](DialogPtr d) { keys(d, "Return"); });
    // This step only notes which dialog is in front. The alert runs through the same trap as the
    // Save dialog, so the script carries on inside it.
    script.push_back([&](DialogPtr d) { asked = dialog_title(d); });
    script.push_back([&](DialogPtr d) {
        shot = x_window_png(gui(d), png("sf_replace_dialog.png"));
        /* "Cancel" is the default: Return keeps the Save dialog. */
        keys(d, "Return");
    });
    script.push_back([&](DialogPtr d) {
        EXPECT_EQ(dialog_title(d), "File Save");
        // The name is still in the field, so a second Return asks the same question again.
        keys(d, "Return");
    });
    script.push_back([&](DialogPtr d) {
        EXPECT_EQ(dialog_title(d), "Existing File");
        click_item(d, 2);
    });
    StandardFileReply reply{};
    StandardPutFile(P("Save as:"), P("Existing"), &reply);
    EXPECT_EQ(asked, "Existing File");
    EXPECT_TRUE(shot);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_TRUE(reply.sfReplacing);
    EXPECT_EQ(text(reply.sfFile.name), "Existing");
}

TEST_F(SfDialogX, CommandNMakesAFolderOnDiskAndMovesIntoIt)
{
    SInt32 inside = 0;
    script.push_back([&](DialogPtr d) {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 12, &type, &h, &r);
        // The top bit of an item's type says that the item is disabled; 0x7F masks it out so that
        // only the kind of item is compared.
        EXPECT_EQ(type & 0x7F, ctrlItem + btnCtrl) << "the New Directory button";
        ASSERT_NE(h, nullptr);
        // A contrlHilite of 255 marks an inactive control. In a folder that cannot be written the
        // New Directory button would carry it.
        EXPECT_NE((**reinterpret_cast<ControlHandle>(h)).contrlHilite, 255) << "the folder is writable";
        keys(d, "super+n");
    });
    script.push_back([&](DialogPtr d) {
        EXPECT_EQ(dialog_title(d), "New Directory");
        // xdotool takes names of keys here, not text, hence "space" and "Return" written as words.
        // The whole name is sent in one command.
        keys(d, "N e w space f o l d e r Return");
    });
    script.push_back([&](DialogPtr d) {
        inside = CurDirStore;
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardPutFile(P("Save as:"), P("x"), &reply);
    EXPECT_FALSE(reply.sfGood) << "Escape cancels";
    // The listing comes from the shell, which shows the folder under its Unix name and without any
    // help from the File Manager.
    const std::string ls = run_command("ls '" + dir_ + "'");
    EXPECT_NE(ls.find("New folder"), std::string::npos) << ls;
    FSSpec s = spec("New folder");
    CInfoPBRec pb;
    // Zeroing the block leaves ioFDirIndex at 0, which makes PBGetCatInfoSync look the item up by
    // its name and parent.
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    pb.dirInfo.ioNamePtr = s.name;
    pb.dirInfo.ioVRefNum = s.vRefNum;
    // This field is used in both directions: the parent's ID goes in, and the folder's own ID
    // comes out. The comparison below uses the second value.
    pb.dirInfo.ioDrDirID = s.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(inside, pb.dirInfo.ioDrDirID) << "the dialog moved into the new folder";
}

TEST_F(SfDialogX, APathTypedInThePathFieldWithReturnMovesThere)
{
    const SInt32 other = make_folder("Other place");
    make_file("there", kText, other);
    SInt32 moved = 0;
    script.push_back([&](DialogPtr d) {
        // Item 6 is the path field. The click gives it the focus, and End moves the insertion
        // point behind the path shown, so that the next step adds to the path.
        click_item(d, 6);
        keys(d, "End");
    });
    script.push_back([&](DialogPtr) {
        /* The field shows the folder; the rest of the path is typed after
         * it. */
        x_run(std::string("DISPLAY=") + x_display() + " " + LORVO_XDOTOOL + " type --delay 60 '/Other place/'");
    });
    std::string typed;
    const std::string expected = dir_ + "/Other place/";
    // Time of the first look at the field, with a zero time point meaning "not yet". It is shared
    // through a pointer because press_return is copied each time it is queued; a plain captured
    // value would start again from zero in each copy and the ten seconds would not run out.
    const auto typing_sent = std::make_shared<Clock::time_point>();
    /* xdotool returns once the server has the keys, not once the dialog has
     * taken them: Return waits for the field to show the whole path (at most
     * ten seconds, then the path as it stands is what the test sees). */
    std::function<void(DialogPtr)> press_return = [&, typing_sent](DialogPtr d) {
        if (*typing_sent == Clock::time_point{})
            *typing_sent = Clock::now();
        TEHandle te = lg_sf::state().path;
        // The text handle has no terminator, so the length must come from teLength.
        Handle h = reinterpret_cast<Handle>(TEGetText(te));
        typed.assign(*h, static_cast<std::size_t>((**te).teLength));
        if (typed != expected && Clock::now() - *typing_sent < std::chrono::seconds(10)) {
            // Queues a copy of itself ahead of the other steps and returns. ModalDialog runs in
            // between, which is what lets the dialog take more of the typed keys; a loop waiting
            // here would block them.
            script.push_front(press_return);
            return;
        }
        keys(d, "Return");
    };
    script.push_back([&](DialogPtr d) { press_return(d); });
    script.push_back([&](DialogPtr d) {
        moved = CurDirStore;
        /* Escape belongs to the path field while it has the focus. */
        click_item(d, 2);
    });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_EQ(typed, dir_ + "/Other place/");
    EXPECT_EQ(moved, other);
    EXPECT_FALSE(reply.sfGood);
}

/* ---- Hooks -------------------------------------------------------------------------- */

std::vector<SInt16> hook_items;
// Number of Opens that custom_hook has turned down. It refuses while this is 0, so the second Open
// goes through.
int opens_refused = 0;
// Makes change_hook send its request once. Without it, each idle item would ask for the change
// again and would undo the user's later moves.
bool change_sent = false;

// Hook of the older calls, which get no data pointer. It notes the items and changes nothing, so
// the list shows what the dialog reports of its own accord.
SInt16 classic_hook(SInt16 item, DialogPtr)
{
    // Idle items arrive all the time and in unpredictable numbers; leaving them out keeps the list
    // fit for exact checks.
    if (item != 100)
        hook_items.push_back(item);
    return item;
}

// Counts every call through the data pointer, idle items included, but notes only the others. The
// difference between the two shows whether idle items reach the hook.
SInt16 custom_hook(SInt16 item, DialogPtr, void *data)
{
    if (item != 100)
        hook_items.push_back(item);
    *static_cast<int *>(data) += 1;
    if (item == 1 && opens_refused == 0) {
        ++opens_refused;
        // What the hook returns replaces the item, so an Open that comes back as 100 is handled as
        // if nothing had happened.
        return 100; /* the first Open is refused: the dialog stays */
    }
    return item;
}

// Returns 110 in place of the first idle item. The dialog then goes to the folder in the reply's
// sfFile and selects the file named there, so the caller must fill in the reply before opening the
// dialog.
SInt16 change_hook(SInt16 item, DialogPtr, void *)
{
    if (item == 100 && !change_sent) {
        change_sent = true;
        return 110;
    }
    return item;
}

TEST_F(SfDialogX, AClassicHookSeesTheFirstCallButNoLastAndEscapeIsItem3)
{
    make_file("one", kText);
    hook_items.clear();
    script.push_back([&](DialogPtr d) { keys(d, "Escape"); });
    SFReply reply{};
    // Set to true beforehand, so that finding it false afterwards proves that the dialog wrote the
    // answer.
    reply.good = true;
    SFGetFile(Point{60, 60}, P("Pick one:"), nullptr, -1, nullptr, &classic_hook, &reply);
    EXPECT_FALSE(reply.good);
    ASSERT_FALSE(hook_items.empty());
    // -1 is the call made at the start, before any user input. Its counterpart at the end, -2,
    // goes to the hooks of the Custom calls but not to this one.
    EXPECT_EQ(hook_items.front(), -1);
    EXPECT_EQ(hook_items.back(), 3) << "Escape is SFGetFile's Cancel";
    EXPECT_EQ(std::count(hook_items.begin(), hook_items.end(), -2), 0);
}

TEST_F(SfDialogX, ACustomHookSeesEveryItemAndCanRefuseOpen)
{
    make_file("one", kText);
    hook_items.clear();
    opens_refused = 0;
    int calls = 0;
    script.push_back([&](DialogPtr d) { click_row(d, "one"); });
    script.push_back([&](DialogPtr d) { keys(d, "Return"); });
    script.push_back([&](DialogPtr d) {
        // The first Return was turned into 100 by the hook. The dialog should still be here with
        // "one" selected, so the same key works now.
        EXPECT_EQ(dialog_title(d), "File Selection") << "the hook kept the dialog open";
        keys(d, "Return");
    });
    StandardFileReply reply{};
    CustomGetFile(nullptr, -1, nullptr, &reply, 0, Point{-1, -1}, &custom_hook, nullptr, nullptr, nullptr, &calls);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_EQ(text(reply.sfFile.name), "one");
    ASSERT_GE(hook_items.size(), 3u);
    EXPECT_EQ(hook_items.front(), -1);
    EXPECT_EQ(hook_items.back(), -2);
    // Two Opens are noted although the dialog answered one: the hook records the item before it
    // decides to refuse it.
    EXPECT_EQ(std::count(hook_items.begin(), hook_items.end(), 1), 2);
    EXPECT_GT(calls, static_cast<int>(hook_items.size())) << "the null items reach it too";
}

TEST_F(SfDialogX, ChangeSelectionGoesToTheFolderAndSelectsTheNamedFile)
{
    // The wanted file is made between "aa" and "zz", so that finding it selected cannot be
    // mistaken for the first or last row of the list.
    const SInt32 inner = make_folder("Target folder");
    make_file("aa", kText, inner);
    make_file("picked", kText, inner);
    make_file("zz", kText, inner);
    struct Case {
        std::string name;
        std::string selected;
    };
    /* An empty name moves only: nothing to type-select. */
    for (const Case &c : {Case{"picked", "picked"}, Case{"", "."}}) {
        // The dialog of the round before ended in the target folder and CurDirStore still points
        // there. Starting from the suite's folder again makes the move in this round a real one.
        here();
        change_sent = false;
        SInt32 moved = 0;
        std::string chosen;
        // An empty step that passes time. The hook acts on an early idle item, and the next step,
        // at least three idle items later, finds the folder changed and its list read.
        script.push_back([&](DialogPtr) {});
        script.push_back([&](DialogPtr d) {
            moved = CurDirStore;
            chosen = selected_name();
            keys(d, "Escape");
        });
        StandardFileReply reply{};
        reply.sfFile.vRefNum = vref_;
        reply.sfFile.parID = inner;
        P n(c.name);
        // Copies the length byte along with the characters: 7 bytes for "picked", and a single 0
        // byte for the empty name.
        std::memcpy(reply.sfFile.name, n.bytes, c.name.size() + 1);
        CustomGetFile(nullptr, -1, nullptr, &reply, 0, Point{-1, -1}, &change_hook, nullptr, nullptr, nullptr,
                      nullptr);
        EXPECT_EQ(moved, inner) << c.name;
        EXPECT_EQ(chosen, c.selected) << "name \"" << c.name << "\"";
        EXPECT_FALSE(reply.sfGood);
    }
}

// The older reply has no directory ID, only a vRefNum. The folder is packed into that number as a
// working directory, which the test opens up again to find the directory ID.
TEST_F(SfDialogX, ClassicSaveAnswersTheNameAndAWorkingDirectory)
{
    // The proposed name "old" starts out selected, so the letters typed replace it.
    script.push_back([&](DialogPtr d) { keys(d, "n o t e s Return"); });
    SFReply reply{};
    SFPutFile(Point{80, 80}, P("Save as:"), P("old"), nullptr, &reply);
    EXPECT_TRUE(reply.good);
    EXPECT_FALSE(reply.copy);
    EXPECT_EQ(text(reply.fName), "notes");
    WDPBRec wd;
    std::memset(static_cast<void *>(&wd), 0, sizeof wd);
    // PBGetWDInfoSync takes the working directory number in ioVRefNum and gives the directory
    // behind it in ioWDDirID.
    wd.ioVRefNum = reply.vRefNum;
    ASSERT_EQ(PBGetWDInfoSync(&wd), noErr);
    EXPECT_EQ(wd.ioWDDirID, id_) << "the working directory names the folder";
}

} // namespace

namespace {

TEST_F(SfDialogX, TheApplicationChoiceListsFoldersAndApplicationsAndRecordsTheChoice)
{
    FSSpec app = spec("Drawing tool");
    // An application is recognised by its file type, so a file of type 'APPL' with an empty
    // resource fork is enough for the list.
    FSpCreateResFile(&app, 0x575A4B4D, 0x4150504C /* 'APPL' */, 0);
    ASSERT_EQ(ResError(), noErr);
    make_file("A letter", kText);
    make_folder("Tools");
    // Drops the list held in memory, so the dialog begins with what is on disk and not with
    // entries loaded earlier.
    lg_file_forget_app_list();
    std::vector<std::string> listed;
    Rect prompt{};
    bool shot = false;
    script.push_back([&](DialogPtr d) {
        listed = row_names();
        prompt = item_rect(d, 10);
        shot = x_window_png(gui(d), png("sf_application_dialog.png"));
        click_row(d, "Drawing tool");
    });
    script.push_back([&](DialogPtr d) { keys(d, "Return"); });
    FSSpec chosen{};
    ASSERT_TRUE(lg_file_get_app_from_user(&chosen, 0, 0, 0));
    EXPECT_TRUE(shot);
    EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "Drawing tool", "Tools"}))
        << "folders and applications, not documents";
    /* Across the top, below the path field. */
    EXPECT_EQ(prompt.top, 36);
    EXPECT_EQ(prompt.left, 10);
    EXPECT_EQ(prompt.bottom, 56);
    EXPECT_EQ(text(chosen.name), "Drawing tool");
    EXPECT_EQ(chosen.parID, id_);
    /* The choice is in the application list, and in DarudivoApps. */
    std::string recorded;
    for (const lg_file_app_entry *e = *lg_file_app_list(); e; e = e->next)
        recorded += text(e->path) + "|";
    // Each entry is a Mac path followed by a bar. The colon in front and the bar behind pin the
    // match to a last component that is exactly "Drawing tool".
    EXPECT_NE(recorded.find(":Drawing tool|"), std::string::npos) << recorded;
    // With the list in memory dropped again, the same entries can only come from the saved file.
    lg_file_forget_app_list();
    std::string again;
    for (const lg_file_app_entry *e = *lg_file_app_list(); e; e = e->next)
        again += text(e->path) + "|";
    EXPECT_EQ(again, recorded) << "read back from the file";
}

} // namespace

namespace {

/* A file whose resource fork holds a picture of the frame given, painted
 * black all over. */
void file_with_picture(const FSSpec &s, const Rect &frame)
{
    FSpCreateResFile(&s, 0x575A4B4D, kModel, 0);
    ASSERT_EQ(ResError(), noErr);
    // The current resource file is remembered here and set again at the end, since opening a file
    // makes it the current one.
    const SInt16 saved = CurResFile();
    const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    // Drawing between OpenPicture and ClosePicture is recorded in the handle and does not appear
    // on the screen.
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    PaintRect(&frame);
    ClosePicture();
    // From here on the handle belongs to the resource file. CloseResFile writes the picture out
    // and releases it, so it must not be disposed of separately.
    AddResource(reinterpret_cast<Handle>(pic), 0x50494354 /* 'PICT' */, 128, P(""));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(ref);
    UseResFile(saved);
}

TEST_F(SfDialogX, ThePreviewDrawsThePictureFittedOrSaysThereIsNone)
{
    // A Rect is given as top, left, bottom, right: this one is 200 high and 400 wide, twice as
    // wide as high so that the fitting to a square pane can be seen.
    const Rect frame{0, 0, 200, 400};
    file_with_picture(spec("with picture"), frame);
    /* A resource fork without a picture. */
    FSSpec bare = spec("no picture");
    FSpCreateResFile(&bare, 0x575A4B4D, kModel, 0);
    ASSERT_EQ(ResError(), noErr);
    make_file("plain", kModel);
    int picture_ink = -1, top_ink = -1, message_ink = -1, plain_ink = -1;
    // Read once in the second step and used by the later ones, because the item's rectangle
    // changes when the pane is hidden.
    Rect pane{};
    bool shot = false, hidden = false;
    script.push_back([&](DialogPtr d) { click_row(d, "with picture"); });
    script.push_back([&](DialogPtr d) {
        pane = item_rect(d, 11);
        picture_ink = x_dark_pixels(gui(d), pane.left, pane.top, pane.right, pane.bottom);
        // The picture covers rows 25 to 75 of the pane, so the first 20 rows are blank only if it
        // is centred and not stretched to the full height.
        top_ink = x_dark_pixels(gui(d), pane.left, pane.top, pane.right, pane.top + 20);
        shot = x_window_png(gui(d), png("sf_preview_dialog.png"));
        click_row(d, "no picture");
    });
    script.push_back([&](DialogPtr d) {
        message_ink = x_dark_pixels(gui(d), pane.left, pane.top, pane.right, pane.bottom);
        click_row(d, "plain");
    });
    script.push_back([&](DialogPtr d) {
        plain_ink = x_dark_pixels(gui(d), pane.left, pane.top, pane.right, pane.bottom);
        /* The box of the check box. */
        const Rect box = item_rect(d, 15);
        click_at(d, box.left + 7, (box.top + box.bottom) / 2);
    });
    script.push_back([&](DialogPtr d) {
        // Hiding a dialog item shifts its rectangle far to the right, by 16384. A left edge of
        // 8192 or more therefore cannot be a place in the dialog.
        hidden = item_rect(d, 11).left >= 8192 && item_rect(d, 12).left >= 8192;
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardGetFilePreview(nullptr, -1, nullptr, &reply);
    EXPECT_TRUE(shot);
    EXPECT_EQ(pane.right - pane.left, 100);
    EXPECT_EQ(pane.bottom - pane.top, 100);
    /* 400 x 200 drawn 100 x 50, centred: the top quarter stays blank. */
    EXPECT_GT(picture_ink, 4500);
    // The expected ink is 100 * 50 = 5000 pixels; 10 percent either way allows for rounding at the
    // edges.
    EXPECT_LT(picture_ink, 5500);
    EXPECT_EQ(top_ink, 0);
    EXPECT_GT(message_ink, 50) << "(No Preview Available)";
    // Text covers only a small part of the pane. A picture left over from the row before would
    // give about 5000 and fail here.
    EXPECT_LT(message_ink, 2000);
    EXPECT_EQ(plain_ink, 0) << "a file without a resource fork leaves the pane blank";
    EXPECT_TRUE(hidden) << "unticking hides the pane and its label";
    EXPECT_FALSE(reply.sfGood);

    /* The choice holds for the next preview dialog. */
    bool hidden_again = false;
    script.push_back([&](DialogPtr d) {
        hidden_again = item_rect(d, 11).left >= 8192;
        // Ticks the box again. The setting outlives the dialog, so leaving it off would hide the
        // pane in later preview dialogs of this process.
        click_item(d, 15);
    });
    script.push_back([&](DialogPtr d) { keys(d, "Escape"); });
    StandardGetFilePreview(nullptr, -1, nullptr, &reply);
    EXPECT_TRUE(hidden_again);
}

/* The Get Info dialog runs its own modal loop, which the script's patch
 * never sees return: its filter's application hook reads it and clicks OK
 * once it has been idle a while. */
std::vector<std::string> g_info_lines;
std::string g_info_title;
// Null events seen while Get Info is in front; the hook waits for the twelfth before it reads the
// dialog.
int g_info_idle = 0;

Boolean get_info_hook(DialogPtr, EventRecord *event, SInt16 *)
{
    WindowPtr front = FrontWindow();
    // Null events are the ones that count, and only with Get Info in front. Once g_info_lines has
    // been filled it works as the mark that the hook is done, so the dialog is read and clicked a
    // single time.
    if (event->what != nullEvent || !front || dialog_title(front) != "Get Info" || !g_info_lines.empty())
        return false;
    if (++g_info_idle < 12)
        return false;
    DialogPtr d = reinterpret_cast<DialogPtr>(front);
    g_info_title = dialog_title(front);
    EXPECT_TRUE(x_window_png(gui(d), std::string(LORVO_BINARY_DIR) + "/tests/ui/sf_get_info.png"));
    // Items 2 to 7 are the six lines of text, stored in order, so item 2 becomes lines[0] in the
    // test. Item 1 is the OK button.
    for (SInt16 item = 2; item <= 7; ++item) {
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, item, &t, &h, &r);
        Str255 line{};
        GetDialogItemText(h, line);
        g_info_lines.push_back(text(line));
    }
    click_item(d, 1);
    // False leaves the event to the dialog's own handling. The click on OK reaches the dialog as
    // an ordinary event later on.
    return false;
}

/* "Get Info…" on a chosen file shows its name, kind, type and creator and
 * the sizes of its forks in a dialog over the Open dialog; OK leaves the
 * Open dialog as it was. */
TEST_F(SfDialogX, GetInfoShowsTheChosenFileAndGoesBackToTheDialog)
{
    make_file("Report", kText);
    FSSpec report = spec("Report");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&report, fsRdWrPerm, &ref), noErr);
    // FSWrite takes the number of bytes here and stores the number written in the same variable.
    // These five bytes are the "Data fork: 5 bytes" expected below.
    SInt32 n = 5;
    ASSERT_EQ(FSWrite(ref, &n, "hello"), noErr);
    FSClose(ref);
    /* The dates are written by the script system's tables. */
    lg_script_init();
    // An old result would make the hook think it had finished, so both its list and its counter
    // are reset before it is installed.
    g_info_lines.clear();
    g_info_idle = 0;
    lg_dialog_set_default_modal_hook(&get_info_hook);
    std::string front_after;
    script.push_back([&](DialogPtr d) { click_row(d, "Report"); });
    script.push_back([&](DialogPtr d) {
        const Rect r = lg_sf::state().get_info_rect;
        click_at(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    // Runs only after Get Info has closed: while that dialog has its own loop, scripted_modal is
    // not called and the script stands still.
    script.push_back([&](DialogPtr d) {
        front_after = dialog_title(d);
        EXPECT_EQ(selected_name(), "Report");
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    // The hook applies to other modal dialogs as well and is taken out before the checks, where a
    // failed ASSERT could leave the function.
    lg_dialog_set_default_modal_hook(nullptr);
    const std::vector<std::string> &lines = g_info_lines;
    EXPECT_EQ(g_info_title, "Get Info");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Name: Report");
    EXPECT_EQ(lines[1], "Kind: file");
    EXPECT_EQ(lines[2], "Type: TEXT   Creator: WZKM");
    // The dates depend on when the test runs, so the check is only that some text follows the
    // label.
    EXPECT_GT(lines[3].size(), std::string("Created: ").size()) << lines[3];
    EXPECT_GT(lines[4].size(), std::string("Modified: ").size()) << lines[4];
    EXPECT_EQ(lines[5], "Data fork: 5 bytes, resource fork: 0 bytes");
    EXPECT_EQ(front_after, "File Selection");
    EXPECT_FALSE(reply.sfGood) << "Escape cancels";
}

/* On an HFS image the list is what hls lists, with "." and ".." first.
 * Eject is for media that leave their drive (the diskette): an image's
 * drive holds its disk for good, so Eject stays dimmed and a click on it
 * leaves the volume where it is. */
TEST_F(SfDialogX, AnHfsImageListsWhatHlsListsAndItsDiskIsNotEjected)
{
    // The process ID in the name keeps two test runs on one machine from using the same image.
    const std::string image = "/tmp/lorvo-sf-image-" + std::to_string(::getpid()) + ".img";
    const std::string home = std::getenv("HOME");
    int status = 0;
    // Makes a blank image of 1440 blocks of 1024 bytes (1,474,560 bytes) and formats it as an HFS
    // volume named Images. The && chain stops at the first command that fails and passes on its
    // status.
    std::string out = run_command("rm -f '" + image + "' && dd if=/dev/zero of='" + image +
                                      "' bs=1k count=1440 2>/dev/null && hformat -l Images '" + image + "' 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    SInt16 drive = 0, v = 0;
    ASSERT_EQ(lg_file_drive(image.c_str(), &drive, nullptr), noErr);
    ASSERT_EQ(lg_file_pb_mount_volume(drive, &v), noErr);
    for (const char *name : {"Zeta", "alpha", "beta model"}) {
        FSSpec f{};
        FSMakeFSSpec(v, fsRtDirID, P(name), &f);
        ASSERT_EQ(FSpCreate(&f, 0x575A4B4D, kModel, 0), noErr) << name;
    }
    FSSpec mid{};
    FSMakeFSSpec(v, fsRtDirID, P("Mid"), &mid);
    SInt32 mid_id = 0;
    ASSERT_EQ(FSpDirCreate(&mid, 0, &mid_id), noErr);
    // The hfsutils read the image file directly, so changes still held in memory by the File
    // Manager have to be written out first.
    ASSERT_EQ(FlushVol(nullptr, v), noErr);
    // hmount keeps its record of the current volume under HOME. A HOME of its own keeps this test
    // away from the state of other hfsutils sessions.
    out = run_command("export HOME='" + home + "/hfs-sf'; mkdir -p \"$HOME\"; hmount '" + image +
                          "' >/dev/null && hls -1 && humount",
                      &status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> hls{".", ".."};
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        hls.push_back(out.substr(at, end - at));
        // Without a final newline, find returns npos; the loop then ends and does not wrap round
        // to the start. The substr above takes the rest of the text in that case.
        at = end == std::string::npos ? out.size() : end + 1;
    }
    here();
    // Replaces the folder set by here() with the root of the image, so the dialog opens there.
    SFSaveDisk = static_cast<SInt16>(-v);
    CurDirStore = fsRtDirID;
    std::vector<std::string> listed;
    bool eject_on = false;
    SInt32 dir_after = 0;
    script.push_back([&](DialogPtr d) {
        listed = row_names();
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 5, &t, &h, &r);
        eject_on = h && (**reinterpret_cast<ControlHandle>(h)).contrlHilite != 255;
        // The button is clicked although it is expected to be dimmed. The next step and the checks
        // after the dialog show that nothing came of it.
        click_item(d, 5);
    });
    script.push_back([&](DialogPtr d) {
        dir_after = CurDirStore;
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_EQ(listed, hls);
    EXPECT_FALSE(eject_on) << "Eject is dimmed";
    const UInt8 *drive_status = lg_file_get_drive_status(drive);
    ASSERT_NE(drive_status, nullptr);
    EXPECT_NE(drive_status[1], 1);
    EXPECT_NE(drive_status[1], 2);
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = v;
    EXPECT_EQ(PBHGetVInfoSync(&pb), noErr) << "the image stays mounted";
    EXPECT_EQ(dir_after, fsRtDirID) << "the dialog stays on the image's root";
    EXPECT_FALSE(reply.sfGood);
    // The volume is let go before its image file is deleted.
    UnmountVol(nullptr, v);
    run_command("rm -f '" + image + "'");
}

} // namespace

namespace {

/* The mounted volumes by name. */
std::vector<std::string> volume_names()
{
    std::vector<std::string> names;
    // Volumes are numbered from 1. The first index that gives an error ends the list, and a fresh
    // parameter block is used each time because the call writes its answers into it.
    for (SInt16 index = 1;; ++index) {
        HParamBlockRec pb{};
        Str255 name{};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr)
            break;
        names.push_back(text(name));
    }
    return names;
}

/* Makes a drive of a native path and mounts it: its vRefNum. */
SInt16 mount_path(const std::string &path)
{
    // Both start at 0, so a failed mount returns 0. Callers check for that, as the EXPECTs here do
    // not stop the test.
    SInt16 drive = 0, v = 0;
    EXPECT_EQ(lg_file_drive(path.c_str(), &drive, nullptr), noErr) << path;
    EXPECT_EQ(lg_file_pb_mount_volume(drive, &v), noErr) << path;
    return v;
}

/* Going up from a volume's root goes to the folder that holds it when
 * another mounted volume holds that folder, and else to the desktop level:
 * it never mounts the folder above as a volume of its own. */
TEST_F(SfDialogX, GoingUpFromAVolumesRootStopsAtTheVolumeThatHoldsItOrAtTheDesktop)
{
    const std::string top = "/tmp/lorvo-sf-up-" + std::to_string(::getpid());
    run_command("rm -rf '" + top + "' && mkdir -p '" + top + "/inner' && touch '" + top + "/inner/leaf'");
    // A mounted "/" would hold the outer folder too, and going up from it would lead there and not
    // to the desktop level expected below.
    for (const std::string &name : volume_names())
        ASSERT_NE(name, "/") << "the root of the machine is mounted already";
    /* The inner folder first: a folder inside a mounted one is refused. */
    const SInt16 inner = mount_path(top + "/inner");
    const SInt16 outer = mount_path(top);
    ASSERT_NE(inner, 0);
    ASSERT_NE(outer, 0);
    const std::vector<std::string> before = volume_names();
    FSSpec folder{};
    ASSERT_EQ(FSMakeFSSpec(outer, fsRtDirID, P("inner"), &folder), noErr);
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    pb.dirInfo.ioNamePtr = folder.name;
    pb.dirInfo.ioVRefNum = outer;
    pb.dirInfo.ioDrDirID = folder.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    // One directory has two names here: the root of the inner volume, and an ordinary folder with
    // this ID on the outer one. Going up must switch from the first to the second.
    const SInt32 inner_folder = pb.dirInfo.ioDrDirID;

    SFSaveDisk = static_cast<SInt16>(-inner);
    CurDirStore = fsRtDirID;
    struct Place {
        SInt16 vref;
        SInt32 dir;
    };
    std::vector<Place> places;
    bool only_volumes = false;
    // Three equal steps note the place and go up; the fourth notes where that led. The expected
    // path is inner root, the folder "inner" on the outer volume, outer root, desktop level.
    for (int i = 0; i < 3; ++i)
        script.push_back([&](DialogPtr d) {
            places.push_back({lg_sf::state().vref, CurDirStore});
            keys(d, "super+Up");
        });
    script.push_back([&](DialogPtr d) {
        places.push_back({lg_sf::state().vref, CurDirStore});
        // Starts out false for an empty list, which would otherwise pass the loop below without a
        // single row being looked at.
        only_volumes = !lg_sf::state().rows.empty();
        for (const lg_sf_entry &e : lg_sf::state().rows)
            only_volumes &= e.kind == -3;
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].vref, inner);
    EXPECT_EQ(places[0].dir, fsRtDirID);
    EXPECT_EQ(places[1].vref, outer) << "the volume that holds the root's folder";
    EXPECT_EQ(places[1].dir, inner_folder);
    EXPECT_EQ(places[2].vref, outer);
    EXPECT_EQ(places[2].dir, fsRtDirID);
    EXPECT_EQ(places[3].dir, fsRtParID) << "nothing holds it: the desktop level";
    EXPECT_TRUE(only_volumes) << "the desktop lists the volumes";
    EXPECT_EQ(volume_names(), before) << "nothing was mounted";
    EXPECT_FALSE(reply.sfGood);
    UnmountVol(nullptr, inner);
    UnmountVol(nullptr, outer);
    run_command("rm -rf '" + top + "'");
}

// Set when climb_hook has asked for the menu, so that the menu pops up once in each dialog. The
// test clears it for each case.
bool climb_sent = false;

/* Pops the directory menu up once, as a hook asks with item 102. */
SInt16 climb_hook(SInt16 item, DialogPtr, void *)
{
    // Answers the first idle item with 102, and the dialog pops up its directory menu as if the
    // user had pressed it.
    if (item == 100 && !climb_sent) {
        climb_sent = true;
        return 102;
    }
    return item;
}

/* The directory menu lists the folders up to the volume's root and the
 * desktop; an item clicked on the Motif pop-up climbs to that level. */
TEST_F(SfDialogX, TheDirectoryPopUpClimbsToTheFolderClickedOrTheDesktop)
{
    const SInt32 inner = make_folder("Inner");
    // make_folder works only in the suite's own folder, so this one, a level further down, is made
    // from the parent's ID.
    const SInt32 deeper = [&] {
        FSSpec s{};
        FSMakeFSSpec(vref_, inner, P("Deeper"), &s);
        SInt32 id = 0;
        EXPECT_EQ(FSpDirCreate(&s, 0, &id), noErr);
        return id;
    }();
    // Last component of the path: a folder ending in "/sfdialog7" gives "sfdialog7", the name its
    // menu item is expected to have.
    const std::string own = dir_.substr(dir_.rfind('/') + 1);
    struct Case {
        std::string item;
        SInt32 expected;
    };
    for (const Case &c : {Case{own, id_}, Case{"Inner", inner}, Case{"Desktop", fsRtParID}}) {
        SCOPED_TRACE(c.item);
        here(deeper);
        climb_sent = false;
        // Arranged before the dialog opens, because the menu is popped up by the hook during the
        // dialog and not by a step of the script.
        choose_from_popup("item", c.item);
        SInt32 moved = 0;
        script.push_back([&](DialogPtr) {});
        script.push_back([&](DialogPtr d) {
            moved = CurDirStore;
            keys(d, "Escape");
        });
        StandardFileReply reply{};
        CustomGetFile(nullptr, -1, nullptr, &reply, 0, Point{-1, -1}, &climb_hook, nullptr, nullptr, nullptr,
                      nullptr);
        // A choice still pending would mean that the menu did not appear or had no such item, and
        // the folder check alone might not tell.
        EXPECT_FALSE(popup_choice_pending()) << "the pop-up showed its item";
        EXPECT_EQ(moved, c.expected);
    }
}

/* "Edit hotlist..." chosen on the Go To pop-up opens File Systems; an HFS
 * image lying in a folder that is a volume already is added there as a
 * volume of its own, Go To then lists it, and choosing it lists what hls
 * lists. The hotlist keeps it: mounted again from the preferences after it
 * is let go. */
TEST_F(SfDialogX, EditHotlistAddsAnImageInsideAVolumeAndGoToReachesIt)
{
    InitMenus();
    desk_drivers_once();
    // Starts a second script, whose steps name the title of the window they are for. It drives
    // File Systems while the first script handles the Open dialog.
    modal_script_start();
    const std::string image = dir_ + "/hot.img";
    const std::string hfs_home = std::string(std::getenv("HOME")) + "/hfs-hot";
    int status = 0;
    // Builds a 1440 KB image named Hot with a file Note and a folder Papers, so that the list
    // compared with hls later has something in it.
    std::string out = run_command("dd if=/dev/zero of='" + image + "' bs=1k count=1440 2>/dev/null && hformat -l Hot '" +
                                      image + "' >/dev/null && export HOME='" + hfs_home + "' && mkdir -p \"$HOME\" && " +
                                      "echo note > \"$HOME/note\" && hmount '" + image + "' >/dev/null && hcopy -r " +
                                      "\"$HOME/note\" :Note && hmkdir Papers && humount 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    {
        FSSpec as_file{};
        ASSERT_EQ(lg_darudivo_native_to_fsspec(image.c_str(), &as_file), noErr);
        // Before it is added, the image is an ordinary file on the folder's volume. After it is
        // added, the same path leads to a volume of its own.
        ASSERT_EQ(as_file.vRefNum, vref_) << "a file of the folder's volume until it is added";
    }
    std::vector<std::string> go_to_items, listed;
    SInt16 listed_vref = 0;
    script.push_back([&](DialogPtr d) {
        // The choice has to be set up before the click, since the click opens the pop-up.
        choose_from_popup("Go To", "Edit hotlist...");
        const Rect r = lg_sf::state().go_to_rect;
        click_at(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    /* The accessory comes in front of the floating Standard File dialog
     * and takes the keys: the path is typed into its field, and Return
     * presses Add. */
    std::vector<std::uintptr_t> stacked, expected_stack;
    std::string typed;
    modal_steps().push_back({"File Systems", [&](DialogPtr d) {
                                 const auto canvas = [](DialogPtr w) {
                                     return static_cast<std::uintptr_t>(
                                         gui_window_get(lg_window_gui_window(w), kGwDrawable));
                                 };
                                 expected_stack = {canvas(d), canvas(lg_sf::state().dlg)};
                                 // Asks for the actual order of the two windows on the display. It
                                 // is compared with the list above, which has File Systems first,
                                 // as the upper one.
                                 stacked = ui_stacking(expected_stack);
                                 EXPECT_TRUE(ui_screenshot(png("sf_edit_hotlist.png")));
                                 // Selects the whole text of the field, whatever its length, so
                                 // that the typed path replaces it.
                                 SelectDialogItemText(d, 6, 0, 32767);
                                 const Rect r = item_rect(d, 6);
                                 int rx = 0, ry = 0;
                                 x_canvas_root_point(gui(d), r.left + 5, r.top + 5, &rx, &ry);
                                 x_move(rx, ry);
                                 x_run(std::string("DISPLAY=") + x_display() + " " + LORVO_XDOTOOL +
                                       " type --delay 40 '" + image + "'");
                             }});
    // A separate step, so that the field is read after the dialog has had time to take the typed
    // path.
    modal_steps().push_back({"File Systems", [&](DialogPtr d) {
                                 TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
                                 typed.assign(*(**te).hText, static_cast<std::size_t>((**te).teLength));
                                 keys(d, "Return");
                             }});
    script.push_back([&](DialogPtr d) {
        // The paths are held as vectors of char and read as C strings up to their terminator.
        for (const std::vector<char> &p : lg_sf::state().go_to_paths)
            go_to_items.emplace_back(p.data());
        choose_from_popup("Go To", image);
        const Rect r = lg_sf::state().go_to_rect;
        click_at(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    script.push_back([&](DialogPtr d) {
        listed = row_names();
        listed_vref = lg_sf::state().vref;
        EXPECT_TRUE(x_window_png(gui(d), png("sf_go_to_image.png")));
        keys(d, "Escape");
    });
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    EXPECT_TRUE(modal_steps().empty()) << "File Systems never ran its steps";
    modal_script_stop();
    EXPECT_EQ(stacked, expected_stack) << "File Systems stands above the Standard File dialog";
    EXPECT_EQ(typed, image);
    EXPECT_FALSE(popup_choice_pending());
    EXPECT_NE(std::find(go_to_items.begin(), go_to_items.end(), image), go_to_items.end())
        << "Go To lists the image after it was added";
    FSSpec root{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(image.c_str(), &root), noErr);
    const SInt16 hot = root.vRefNum;
    ASSERT_NE(hot, vref_);
    EXPECT_EQ(listed_vref, hot);
    out = run_command("export HOME='" + hfs_home + "'; hmount '" + image + "' >/dev/null && hls -1; humount", &status);
    std::vector<std::string> hls{".", ".."};
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        hls.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(listed, hls);
    EXPECT_FALSE(reply.sfGood);

    /* Let go, the image comes back from the hotlist. */
    ASSERT_EQ(UnmountVol(nullptr, hot), noErr);
    std::vector<std::string> names = volume_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Hot"), 0);
    lg_file_pref_vols_mount_all();
    names = volume_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Hot"), 1);
    FSSpec again{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(image.c_str(), &again), noErr);
    EXPECT_NE(again.vRefNum, vref_);
    // Takes the image out of the hotlist while its reference number is still valid, so that later
    // mounts from the preferences do not look for it.
    lg_file_pref_vols_remove_vol(again.vRefNum);
    EXPECT_EQ(UnmountVol(nullptr, again.vRefNum), noErr);
}

} // namespace

namespace {

/* On an HFS image (lying in the suite's folder, itself on a mounted
 * volume): a folder hfsutils made invisible is listed only with
 * show-invisible; a name typed into the Save dialog is where the program
 * saves, and hls then shows the file. */
TEST_F(SfDialogX, OnAnHfsImageAnInvisibleFolderNeedsShowInvisibleAndASavedFileIsInHls)
{
    const std::string image = dir_ + "/shown.img";
    const std::string hfs_home = std::string(std::getenv("HOME")) + "/hfs-shown";
    // Put in front of both hfsutils commands of this test, so that they use the same HOME.
    const std::string hfs = "export HOME='" + hfs_home + "'; mkdir -p \"$HOME\"; ";
    int status = 0;
    // Makes two folders and sets the invisible flag on one, so the list can show the difference
    // between "Open" and "Secret".
    std::string out = run_command(hfs + "dd if=/dev/zero of='" + image + "' bs=1k count=1440 2>/dev/null && hformat -l Shown '" +
                                      image + "' >/dev/null && hmount '" + image +
                                      "' >/dev/null && hmkdir Secret && hattrib +i Secret && hmkdir Open && humount 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    const SInt16 v = mount_path(image);
    ASSERT_NE(v, 0);
    SFSaveDisk = static_cast<SInt16>(-v);
    CurDirStore = fsRtDirID;
    std::vector<std::string> in_save, with_invisible;
    script.push_back([&](DialogPtr d) {
        in_save = row_names();
        // The proposed name is selected, so typing replaces it; Return then saves in the root of
        // the image.
        keys(d, "S a v e d Return");
    });
    StandardFileReply saved{};
    StandardPutFile(P("Save as:"), P("Untitled"), &saved);
    ASSERT_TRUE(saved.sfGood);
    EXPECT_EQ(saved.sfFile.vRefNum, v);
    EXPECT_EQ(saved.sfFile.parID, fsRtDirID);
    EXPECT_EQ(text(saved.sfFile.name), "Saved");
    /* The program saves where the dialog answered. */
    ASSERT_EQ(FSpCreate(&saved.sfFile, 0x575A4B4D, kModel, 0), noErr);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&saved.sfFile, fsRdWrPerm, &ref), noErr);
    SInt32 n = 6;
    ASSERT_EQ(FSWrite(ref, &n, "model\n"), noErr);
    FSClose(ref);
    // Writes the new file into the image, as hls later reads the image from outside.
    ASSERT_EQ(FlushVol(nullptr, v), noErr);

    lg_darudivo_sf_show_invisible_files(true);
    // The start is set again for the second dialog, so that it does not depend on where the first
    // one ended.
    SFSaveDisk = static_cast<SInt16>(-v);
    CurDirStore = fsRtDirID;
    script.push_back([&](DialogPtr d) {
        with_invisible = row_names();
        keys(d, "Escape");
    });
    StandardFileReply none{};
    StandardGetFile(nullptr, -1, nullptr, &none);
    // The switch applies to the dialogs of the whole process and is turned off before the checks,
    // so that later tests see the usual lists.
    lg_darudivo_sf_show_invisible_files(false);
    EXPECT_EQ(in_save, (std::vector<std::string>{".", "..", "Open"})) << "the invisible folder is not listed";
    EXPECT_EQ(with_invisible, (std::vector<std::string>{".", "..", "Open", "Saved", "Secret"}));
    // The image is let go before hmount opens it, so that only one side works on it.
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    out = run_command(hfs + "hmount '" + image + "' >/dev/null && hls -l && humount", &status);
    EXPECT_EQ(status, 0) << out;
    const std::size_t at = out.find("Saved");
    ASSERT_NE(at, std::string::npos) << out;
    // Cuts out the part of the line in front of the name. With "Saved" at 50 and the newline
    // before it at 30, this is the 19 characters from 31 on. On the first line rfind gives npos,
    // and the unsigned arithmetic wraps to a start of 0 and a length of `at`.
    const std::string line = out.substr(out.rfind('\n', at) + 1, at - out.rfind('\n', at) - 1);
    EXPECT_NE(line.find("lvf1/WZKM"), std::string::npos) << "its type and creator: " << line;
}

} // namespace

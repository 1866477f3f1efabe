/* The File Systems desk accessory as the user meets it on the shared
 * display: opened through the Device Manager, its dialog and its alerts
 * from the System file, typed into and clicked with xdotool. The
 * accessory runs its whole dialog inside OpenDeskAcc; a script of steps,
 * each waiting for its window to be the front one, drives it from the
 * application's modal hook, which the accessories' filter calls on every
 * pass. */
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/files/appledouble_reader.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/desk_files_support.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/da_files.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cctype>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace lorvo_test;

// Turns a Pascal string into a std::string. The first byte is the length and the text follows with
// no terminator, so the count comes from s[0]: the bytes 4, 'T', 'r', 'e', 'e' give "Tree". Zero
// bytes inside the text survive.
std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

/* The text of the parameter strings the last alert showed. */
std::string param(int n)
{
    Handle h = lg_dialog_dastrings()[n];
    // A slot with no handle, or a handle whose master pointer is null, reads as an empty string. A
    // test that expected text then fails its comparison instead of dereferencing null.
    if (!h || !*h)
        return {};
    return text_of(reinterpret_cast<ConstStr255Param>(*h));
}

/* Keys that type a text with xdotool's key names. */
std::string keys_of(const std::string &text)
{
    // The key names are joined by single blanks, so "/tm:p" becomes "slash t m colon p". A
    // character with no branch below is typed as a space, so a text with other punctuation needs a
    // branch of its own first.
    std::string out;
    for (char c : text) {
        std::string k;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // above 0x7F can be.
        if (std::isalnum(static_cast<unsigned char>(c)))
            k = std::string(1, c);
        else if (c == '/')
            k = "slash";
        else if (c == '-')
            k = "minus";
        else if (c == '_')
            k = "underscore";
        else if (c == '.')
            k = "period";
        else if (c == '~')
            k = "asciitilde";
        else if (c == ':')
            k = "colon";
        else
            k = "space";
        out += (out.empty() ? "" : " ") + k;
    }
    return out;
}

// Both are references to the script's own queue and log, not copies, so a step pushed by a test is
// the one the modal hook finds, and clearing g_fronts clears the real log.
std::deque<ModalStep> &g_steps = modal_steps();
std::vector<std::string> &g_fronts = modal_fronts();

// Item numbers of the File Systems dialog. They have to agree with the order of the items in the
// dialog's own item list, since clicks and reads address the items by number alone.
enum : SInt16 { kAdd = 1, kRemove = 2, kOptions = 4, kList = 5, kPath = 6, kType = 7, kCancel = 11 };
const char *const kFs = "File Systems";
constexpr ResType kStr = 0x53545220; /* 'STR ' */
const char *const kAlert = "QAlert"; /* the title the Dialog Manager gives alerts */

// Brings up the windows, controls, menus and accessory drivers and starts the modal script for
// each test, with a "Projects" folder in a temporary directory to mount. Mounted volumes outlive
// the fixture object, so TearDown has to take them off or the next test's volume counts and name
// lookups would meet them.
class DeskFilesX : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and gtest skips the test body, so none of the
        // toolbox calls below run after a failed start. TearDown is still called in that case.
        ASSERT_TRUE(x_menus_start());
        mac_init();
        start_windows();
        lg_control_init();
        InitMenus();
        desk_drivers_once();
        modal_script_start();
        ::mkdir(dir_.file("Projects").c_str(), 0777);
    }
    void TearDown() override
    {
        modal_script_stop();
        // Volumes are looked up by a 1-based index until the lookup fails. When one is removed,
        // those after it move down a place, so the index is stepped back to look at the same place
        // again: with removable volumes at 2 and 3, removing 2 brings the other to 2. Without the
        // step back it would be passed over. A volume with a nonzero refusal is left mounted and
        // walked past.
        for (SInt16 index = 1;; ++index) {
            HParamBlockRec pb{};
            Str255 name{};
            pb.volumeParam.ioNamePtr = name;
            pb.volumeParam.ioVolIndex = index;
            if (PBHGetVInfoSync(&pb) != noErr)
                break;
            if (lg_device_volume_refusal(pb.volumeParam.ioVRefNum, false) == 0 &&
                lg_device_remove_volume(pb.volumeParam.ioVRefNum) == noErr)
                --index;
        }
        x_pump(50);
    }
    /* Opens the accessory by its name; what OpenDeskAcc answered. The
     * steps left over say where the script stopped. */
    SInt16 open_file_systems()
    {
        // Clears the log so that g_fronts afterwards holds the windows of this opening alone. The
        // steps must be queued before this method is called, because OpenDeskAcc returns only when
        // the dialog has ended.
        g_fronts.clear();
        // The name is a Pascal string: 0x0f is 15, the length of "File Systems...". The literal is
        // in two pieces because a hex escape takes in every hex digit that follows, and the 'F' of
        // "File" is one.
        const SInt16 ref = OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0f" "File Systems..."));
        // The streamed message is evaluated only when the check fails, that is when a step is left
        // over, so front() is not called on an empty queue.
        EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps never ran; next in \"" << g_steps.front().window
                                     << "\"";
        EXPECT_EQ(FrontWindow(), nullptr) << "the dialog and its alerts are gone";
        return ref;
    }
    static void type_path(DialogPtr d, const std::string &path)
    {
        /* The field is the dialog's only one: typing replaces what it
         * holds, all selected, with the pointer over the dialog. */
        SelectDialogItemText(d, kPath, 0, 32767);
        // The item's rectangle is in the dialog's coordinates and xdotool works in the root
        // window's, hence the conversion. The keys are only sent here and the dialog takes them
        // after the step has returned, so a test that wants the typed text reads it in a later
        // step.
        const Rect r = item_rect(d, kPath);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(d), r.left + 5, r.top + 5, &rx, &ry);
        x_move(rx, ry);
        x_key(keys_of(path));
    }
    static std::string field(DialogPtr d)
    {
        // The Dialog Manager keeps one TextEdit record per dialog for the active editable field,
        // so no item number is needed. The text in hText has no terminator, and teLength says
        // where it ends.
        TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
        return std::string(*(**te).hText, static_cast<std::size_t>((**te).teLength));
    }
    static int volume_count()
    {
        // Counts by asking for volume 1, 2, 3 and so on until the call fails. No name pointer is
        // set, since only the result code matters. Tests compare counts from before and after
        // instead of expecting a fixed number.
        int n = 0;
        for (SInt16 index = 1;; ++index) {
            HParamBlockRec pb{};
            pb.volumeParam.ioVolIndex = index;
            if (PBHGetVInfoSync(&pb) != noErr)
                return n;
            ++n;
        }
    }
    static SInt16 vrefnum_named(const std::string &name)
    {
        // Answers the first volume whose name matches exactly, case included, or 0 when the index
        // runs past the last one. Callers treat 0 as "not mounted", so they check for it before
        // using the number.
        for (SInt16 index = 1;; ++index) {
            HParamBlockRec pb{};
            Str255 n{};
            pb.volumeParam.ioNamePtr = n;
            pb.volumeParam.ioVolIndex = index;
            if (PBHGetVInfoSync(&pb) != noErr)
                return 0;
            if (text_of(n) == name)
                return pb.volumeParam.ioVRefNum;
        }
    }
    /* The row of the list whose cell holds the name. */
    static SInt16 row_of(DialogPtr d, const std::string &name)
    {
        // The File Systems dialog keeps its list handle in the window's refCon. The Copy Files
        // dialog keeps a different structure there, so this method and click_row are for File
        // Systems only.
        ListHandle list = reinterpret_cast<ListHandle>(GetWRefCon(d));
        const SInt16 rows = (**list).dataBounds.bottom;
        for (SInt16 r = 0; r < rows; ++r) {
            char buf[64];
            // LGetCell takes the buffer's size in len and puts the number of bytes copied back
            // into it, so len has to be set again for each row. A name longer than 64 bytes would
            // be cut and would not match.
            SInt16 len = sizeof buf;
            LGetCell(buf, &len, Cell{r, 0}, list);
            if (std::string(buf, static_cast<std::size_t>(len)) == name)
                return r;
        }
        return -1;
    }
    static void click_row(DialogPtr d, SInt16 row)
    {
        // Clicks the middle of the row's height, 20 pixels in from its left edge. Nothing is
        // scrolled first, so the row has to be on view already; click_list_row is the helper that
        // scrolls.
        ListHandle list = reinterpret_cast<ListHandle>(GetWRefCon(d));
        Rect cell{};
        LRect(&cell, Cell{row, 0}, list);
        click_at(d, cell.left + 20, (cell.top + cell.bottom) / 2);
    }
    std::string png(const std::string &name) const
    {
        return std::string(LORVO_BINARY_DIR) + "/tests/ui/" + name + ".png";
    }

    TempDir dir_;
};

TEST_F(DeskFilesX, ARelativePathIsRefusedWithItsAlertAndNothingIsMounted)
{
    const int before = volume_count();
    bool drawn = false;
    // The steps capture the test's locals by reference. That holds because open_file_systems runs
    // them before it returns, while the locals are still alive. The path and the click go out in
    // one step, as the X server keeps their order.
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_file_systems")));
                           drawn = x_non_white_pixels(lg_window_gui_window(d), 20, 29, 260, 130) > 0;
                           type_path(d, "relative/dir");
                           click_item(d, kAdd);
                       }});
    g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
    std::string typed;
    // Once the alert is dismissed the dialog is in front again. Reading the field here shows that
    // the refusal kept the typed text for the user to correct.
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           typed = field(d);
                           click_item(d, kCancel);
                       }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_TRUE(drawn) << "the volume list is drawn";
    EXPECT_EQ(g_fronts, (std::vector<std::string>{kFs, kAlert, kFs}));
    EXPECT_EQ(typed, "relative/dir");
    EXPECT_EQ(param(0), "The supplied path must begin with '/' or '~'.");
    EXPECT_EQ(volume_count(), before);
}

/* A step waits for its window; one that never comes (as after a click
 * lost before the dialog was mapped) fails the test within the step's time
 * limit, naming the window and the windows seen, instead of leaving the
 * test waiting on the dialog. */
bool lost_step_thrown = false;
// Calls OpenDeskAcc directly, since open_file_systems would add checks of its own to the single
// failure the test expects. The timeout exception is caught here, so it unwinds the dialog's loop
// but does not reach gtest as an uncaught one.
void open_with_a_step_that_never_comes()
{
    // The File Systems dialog comes to the front and no alert is provoked, so this step can never
    // be taken. The third value is its time limit in milliseconds.
    g_steps.push_back({kAlert, [](DialogPtr) {}, 1500});
    try {
        OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0f"
                                                       "File Systems..."));
    } catch (const ModalStepTimeout &) {
        lost_step_thrown = true;
    }
}

TEST_F(DeskFilesX, AStepNotTakenInTimeFailsTheTestInsteadOfWaiting)
{
    const auto start = std::chrono::steady_clock::now();
    // The macro passes only if the call makes exactly one non-fatal failure and its message
    // contains this text. A change to the wording of the timeout message therefore has to be made
    // here too.
    EXPECT_NONFATAL_FAILURE(open_with_a_step_that_never_comes(),
                            "modal step 1 for the window \"QAlert\" not taken within 1500 ms (1 steps left); "
                            "front windows seen: \"File Systems\"");
    EXPECT_TRUE(lost_step_thrown) << "the dialog's loop was left";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The message counts one step left, yet the queue is empty afterwards: the timeout must drop
    // the steps it gave up on, or they would run in the next dialog.
    EXPECT_TRUE(g_steps.empty());
}

TEST_F(DeskFilesX, AColonTypedIsRefusedAndAPastedLongPathMeetsItsAlertOnAdd)
{
    const int before = volume_count();
    std::string typed;
    g_steps.push_back({kFs, [&](DialogPtr d) { type_path(d, "/tm:p"); }});
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           typed = field(d);
                           /* Pasted: the field holds 2,000 bytes at once. */
                           const std::string pasted = "/" + std::string(1999, 'x');
                           TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
                           TESetText(pasted.data(), static_cast<SInt32>(pasted.size()), te);
                           click_item(d, kAdd);
                       }});
    g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
    g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kCancel); }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_EQ(typed, "/tmp") << "the ':' key was refused";
    EXPECT_EQ(param(0), "The supplied path is longer than 1023 bytes.");
    EXPECT_EQ(volume_count(), before);
}

TEST_F(DeskFilesX, AddingADirectoryMountsItRecordsItAndEndsTheDialog)
{
    const int before = volume_count();
    const std::string path = dir_.file("Projects");
    // There is no closing Cancel step: a successful Add ends the dialog by itself, and OpenDeskAcc
    // returns after this one step.
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           type_path(d, path);
                           click_item(d, kAdd);
                       }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_EQ(volume_count(), before + 1);
    const SInt16 v = vrefnum_named("Projects");
    ASSERT_NE(v, 0);
    // SFSaveDisk holds the volume reference number with its sign turned, so a volume with number
    // -3 is stored as 3.
    EXPECT_EQ(SFSaveDisk, -v) << "Standard File starts on the new volume";
    /* The hotlist holds it. */
    const std::string hot = std::string(std::getenv("HOME")) + "/.Darudivo/Preferences/HotlistVolumes";
    struct stat st;
    ASSERT_EQ(::stat(hot.c_str(), &st), 0);
    FSSpec spec{};
    // The Resource Manager opens files by FSSpec, so the host path is translated first. Opening
    // the file also makes it the current resource file, which the two "1" calls below depend on,
    // as they look in that file alone.
    ASSERT_EQ(lg_darudivo_native_to_fsspec(hot.c_str(), &spec), noErr);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    bool recorded = false;
    // Resource indexes start at 1. The whole block of each resource is compared with the path, so
    // the path is expected as bare bytes with no length byte in front. One match among the entries
    // is enough, whatever else the hotlist holds.
    for (SInt16 i = 1; i <= Count1Resources(kStr); ++i)
        if (Handle h = Get1IndResource(kStr, i))
            recorded |= std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) == path;
    CloseResFile(ref);
    EXPECT_TRUE(recorded);
}

/* A path typed from the home directory and ended with Return: the key
 * presses Add, and "~" is the HOME the user's environment names (here a
 * folder of the test's own, not the password database's home). */
TEST_F(DeskFilesX, ATildePathEndedWithReturnAddsTheFolderUnderHome)
{
    const std::string home = dir_.file("elsewhere");
    const std::string folder = home + "/Returned";
    ASSERT_EQ(::mkdir(home.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    const std::string saved_home = std::getenv("HOME");
    // The destructor puts HOME back on every way out, including the early return of a failed
    // ASSERT. Without it later tests in the process would look for the hotlist under a temporary
    // folder that is gone.
    struct HomeBack {
        std::string saved;
        ~HomeBack() { setenv("HOME", saved.c_str(), 1); }
    } home_back{saved_home};
    setenv("HOME", home.c_str(), 1);
    const int before = volume_count();
    std::string typed;
    g_steps.push_back({kFs, [&](DialogPtr d) { type_path(d, "~/Returned"); }});
    // Return is sent in a step of its own, so that the field can be read before the key ends the
    // dialog and takes the text with it.
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           typed = field(d);
                           x_key("Return");
                       }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_EQ(g_fronts, (std::vector<std::string>{kFs})) << "no alert and no question on the way";
    EXPECT_EQ(typed, "~/Returned");
    EXPECT_EQ(volume_count(), before + 1);
    const SInt16 v = vrefnum_named("Returned");
    ASSERT_NE(v, 0);
    // The volume's name alone would not prove that "~" was expanded rightly, as a folder called
    // "Returned" anywhere gives the same name. Turning the volume's root back into a host path
    // shows which directory was mounted.
    FSSpec root{};
    char path[kLgPathMax];
    ASSERT_EQ(FSMakeFSSpec(v, fsRtDirID, reinterpret_cast<ConstStr255Param>("\0"), &root), noErr);
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&root, path), noErr);
    EXPECT_EQ(std::string(path), folder);
}

TEST_F(DeskFilesX, TheBootVolumeIsNotRemoved)
{
    const VCB *boot = lg_file_boot_vcb();
    ASSERT_NE(boot, nullptr);
    const std::string boot_name = text_of(boot->vcbVN);
    std::string type_text;
    // Selecting the row and pressing Remove are separate steps, so the dialog can handle the first
    // click before the second is sent.
    g_steps.push_back({kFs, [&](DialogPtr d) { click_row(d, row_of(d, boot_name)); }});
    g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kRemove); }});
    g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           SInt16 type = 0;
                           Handle h = nullptr;
                           Rect r{};
                           GetDialogItem(d, kType, &type, &h, &r);
                           Str255 t{};
                           GetDialogItemText(h, t);
                           type_text = text_of(t);
                           click_item(d, kCancel);
                       }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_EQ(g_fronts, (std::vector<std::string>{kFs, kAlert, kFs}));
    // The alert's sentence is put together from separate parameter strings: the volume's name with
    // its colon, what it is, and what cannot be done to it. Each is checked on its own.
    EXPECT_EQ(param(0), boot_name + ":");
    EXPECT_EQ(param(1), "is the System Volume");
    EXPECT_EQ(param(2), "unmounted");
    // Looks the volume up again by its number. The alert alone would not show that the volume had
    // stayed mounted.
    EXPECT_NE(lg_foreign_vcb_for_vrefnum(boot->vcbVRefNum), nullptr) << "still mounted";
    EXPECT_EQ(type_text, "File System Type: Unix File System");
}

/* The options of a Unix volume through File Systems' "Options…": the radio
 * buttons clicked on the screen, OK keeps them, Cancel leaves what was. */
TEST_F(DeskFilesX, TheOptionsOfAUnixVolumeAreClickedAndKeptOnlyWithOK)
{
    SInt16 v = 0;
    // The volume is mounted through the device layer instead of the dialog, so this test depends
    // on the Options dialog and the list, not on Add.
    ASSERT_EQ(lg_device_add_volume(dir_.file("Projects"), &v), noErr);
    lg_volume_options before{};
    ASSERT_EQ(lg_device_get_volume_options(v, &before), noErr);
    // applies is the item number of the "Applies to" button to click, 5 to 7, and close is the
    // button that ends the dialog, 1 for OK and 2 for Cancel. kept says whether the volume should
    // have the new choice afterwards.
    struct Case {
        const char *what;
        SInt16 applies, close;
        bool kept;
    };
    /* Each case picks the other line break from the one the volume has
     * and one of the three "Applies to" buttons; its pop-up shows the
     * side-file layout (looked at in the screenshot). */
    const Case cases[] = {
        {"OK keeps the choice", 5, 1, true},
        {"Cancel keeps what was", 7, 2, false},
        {"OK again, the other way", 6, 1, true},
    };
    const char *const kOptionsTitle = "UNIX File Systems Options";
    bool shot = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        lg_volume_options was{};
        ASSERT_EQ(lg_device_get_volume_options(v, &was), noErr);
        // Item 3 is the button for lf set and item 4 for lf clear, and the one not in force is
        // picked so that the click is a change. Starting with lf set, the first case clicks 4 and
        // keeps it, the second clicks 3 and cancels, so lf stays clear, and the third clicks 3
        // again and keeps it.
        const SInt16 breaks = was.lf ? 4 : 3;
        std::vector<int> radios;
        g_steps.push_back({kFs, [&](DialogPtr d) { click_row(d, row_of(d, "Projects")); }});
        g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kOptions); }});
        g_steps.push_back({kOptionsTitle, [&](DialogPtr d) {
                               if (!shot)
                                   shot = x_screenshot(lg_window_gui_window(d), png("desk_fs_options"));
                               click_item(d, breaks);
                           }});
        g_steps.push_back({kOptionsTitle, [&](DialogPtr d) { click_item(d, c.applies); }});
        g_steps.push_back({kOptionsTitle, [&](DialogPtr d) {
                               // Items 3 and 4 are the line break pair and 5 to 7 the "Applies to"
                               // group. All five are read in a step after the clicks, so the
                               // vector also shows that choosing one button switched off the
                               // others of its group. A missing item gives -1, which matches
                               // neither state.
                               for (SInt16 n = 3; n <= 7; ++n) {
                                   SInt16 type = 0;
                                   Handle h = nullptr;
                                   Rect r{};
                                   GetDialogItem(d, n, &type, &h, &r);
                                   radios.push_back(h ? GetControlValue(reinterpret_cast<ControlHandle>(h)) : -1);
                               }
                               click_item(d, c.close);
                           }});
        g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kCancel); }});
        EXPECT_LT(open_file_systems(), 0);
        const std::vector<int> shown{breaks == 3, breaks == 4, c.applies == 5, c.applies == 6, c.applies == 7};
        EXPECT_EQ(radios, shown) << "the radio buttons follow the clicks";
        lg_volume_options now{};
        ASSERT_EQ(lg_device_get_volume_options(v, &now), noErr);
        EXPECT_EQ(now.lf, c.kept ? breaks == 3 : was.lf);
        // The volume stores the button's item number itself, so the clicked item is compared
        // directly. After Cancel both fields must equal what was read at the start of this case,
        // which is the result of the cases before it.
        EXPECT_EQ(now.applies, c.kept ? c.applies : was.applies);
        EXPECT_STREQ(now.format, was.format);
    }
    EXPECT_TRUE(shot);
}

/* The side-file layout of a Unix volume chosen on the Options dialog's
 * Motif pop-up with a real click: OK keeps it, the rest stays. */
TEST_F(DeskFilesX, TheDefaultFileFormatIsChosenOnItsPopUp)
{
    SInt16 v = 0;
    ASSERT_EQ(lg_device_add_volume(dir_.file("Projects"), &v), noErr);
    lg_volume_options was{};
    ASSERT_EQ(lg_device_get_volume_options(v, &was), noErr);
    ASSERT_STRCASENE(was.format, "K-ASHARE");
    const char *const kOptionsTitle = "UNIX File Systems Options";
    // Reads the pop-up control's value, the number of the chosen menu item counted from 1. A
    // missing item gives -1, which no real choice can equal.
    const auto popup_value = [](DialogPtr d) {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 11, &type, &h, &r);
        return h ? GetControlValue(reinterpret_cast<ControlHandle>(h)) : SInt16{-1};
    };
    SInt16 before = 0, after = 0;
    g_steps.push_back({kFs, [&](DialogPtr d) { click_row(d, row_of(d, "Projects")); }});
    g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kOptions); }});
    g_steps.push_back({kOptionsTitle, [&](DialogPtr d) {
                           before = popup_value(d);
                           // The choice is announced before the click, because the click on item
                           // 11 opens the menu and the menu then tracks the pointer until
                           // something is chosen. Once it is used up, popup_choice_pending answers
                           // false, which is checked after the dialog.
                           choose_from_popup("Default File Format", "K-AShare (Xinet)");
                           click_item(d, 11);
                       }});
    g_steps.push_back({kOptionsTitle, [&](DialogPtr d) {
                           after = popup_value(d);
                           click_item(d, 1);
                       }});
    g_steps.push_back({kFs, [&](DialogPtr d) { click_item(d, kCancel); }});
    EXPECT_LT(open_file_systems(), 0);
    EXPECT_FALSE(popup_choice_pending()) << "the pop-up showed the item";
    // The volume's format reads K-ASHARE before and after, so the comparison of the format cannot
    // by itself show that the click took. The pop-up's value going from something else to 3 does.
    EXPECT_NE(before, 3);
    EXPECT_EQ(after, 3) << "the third format";
    lg_volume_options now{};
    ASSERT_EQ(lg_device_get_volume_options(v, &now), noErr);
    EXPECT_STRCASEEQ(now.format, "K-ASHARE");
    EXPECT_EQ(now.lf, was.lf);
    EXPECT_EQ(now.applies, was.applies);
}

/* The diskette dialogs on an HFS image's drive, as Disk Initialization
 * shows them when a disk has no volume (a diskette's drive needs the
 * Solaris volume manager, which this system has not): Format, Erase, a
 * typed name, and the image holds a new empty volume of that name; Ignore
 * leaves it as it was. */
TEST_F(DeskFilesX, TheDisketteDialogsFormatAnImageDriveUnderATypedName)
{
    // The process number keeps test runs going on at the same time from sharing an image. The file
    // lies outside the fixture's temporary directory, so the test removes it itself at the end.
    const std::string image = "/tmp/lorvo-diskette-" + std::to_string(::getpid()) + ".img";
    const std::string hfs_home = dir_.file("hfs");
    ::mkdir(hfs_home.c_str(), 0777);
    // hfsutils remembers the mounted volume in a file under HOME. Giving it a folder of the test's
    // own keeps that state out of the user's home and lets one command continue where the last one
    // stopped.
    auto hfs = [&](const std::string &command, int *status) {
        return run_command("export HOME='" + hfs_home + "'; " + command + " 2>&1", status);
    };
    int status = 0;
    // Makes a 1440 K image, 1,474,560 zero bytes, formats it as "Old" and copies in a file named
    // "Kept". That file is the marker: it is there as long as nobody formatted the image and gone
    // afterwards.
    std::string out = hfs("rm -f '" + image + "' && dd if=/dev/zero of='" + image +
                              "' bs=1k count=1440 2>/dev/null && hformat -l Old '" + image + "' && hmount '" + image +
                              "' && hcopy /etc/hostname :Kept && humount",
                          &status);
    ASSERT_EQ(status, 0) << out;
    SInt16 drive = 0;
    ASSERT_EQ(lg_file_drive(image.c_str(), &drive, nullptr), noErr);
    struct Case {
        const char *what;
        SInt16 choice;
        OSErr answer;
        const char *volume;
        bool cancel_erase; /* Format, then Cancel on the erase alert, then Ignore */
    };
    // The order counts, since the three cases share one image. The two that must leave it alone
    // come first and find "Old" with its file; the one that erases it comes last.
    const Case cases[] = {{"Ignore", 2, 1, "Old", false},
                          {"Format then Cancel", 3, 1, "Old", true},
                          {"Format", 3, noErr, "Fresh", false}};
    const char *const kName = "Volume name";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string named;
        // The alerts share one title, so only the order of the steps tells them apart. "Format
        // then Cancel" meets three: Format on the first, Cancel on the erase question, Ignore on
        // the first one asked again. "Format" meets two and then the name dialog.
        g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, c.choice); }});
        if (c.cancel_erase) {
            /* Cancel on "Erase information" asks the first question again. */
            g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 2); }});
            g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 2); }});
        }
        if (c.answer == noErr) {
            g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
            g_steps.push_back({kName, [&](DialogPtr d) {
                                   // Does the work of type_path for this dialog, whose text field
                                   // is item 3. Selecting 0 to 32767 covers the text whatever its
                                   // length, so typing replaces the proposed name.
                                   SelectDialogItemText(d, 3, 0, 32767);
                                   const Rect r = item_rect(d, 3);
                                   int rx = 0, ry = 0;
                                   x_root_point(lg_window_gui_window(d), r.left + 5, r.top + 5, &rx, &ry);
                                   x_move(rx, ry);
                                   x_key(keys_of("Fresh"));
                               }});
            g_steps.push_back({kName, [&](DialogPtr d) {
                                   named = field(d);
                                   click_item(d, 1);
                               }});
        }
        g_fronts.clear();
        EXPECT_EQ(lg_file_badmount_dialog(drive, -1), c.answer);
        EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps never ran";
        g_steps.clear();
        if (c.answer == noErr) {
            EXPECT_EQ(named, "Fresh");
            // A successful format leaves the new volume mounted on the drive. It is unmounted
            // before hfsutils opens the image, so that what is still held in memory has been
            // written and two programs do not work on the image together.
            const SInt16 v = lg_file_vrefnum_for_drive(drive);
            ASSERT_NE(v, 0) << "mounted";
            UnmountVol(nullptr, v);
        }
        out = hfs("hmount '" + image + "' && hvol && hls && humount", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(std::string("\"") + c.volume + "\""), std::string::npos) << out;
        // Both sides are truth values: "Kept" must be listed exactly when the dialog did not
        // format. This catches a format that changed the name but left the old contents, as well
        // as an erase after Cancel.
        EXPECT_EQ(out.find("Kept") != std::string::npos, c.answer != noErr) << out;
    }
    lg_foreign_dispose_drivenum(drive);
    ::unlink(image.c_str());
}

/* ---- Copy Files ---------------------------------------------------------------- */

const char *const kCopy = "Copy Files";
// Item numbers of the Copy Files dialog. Item 1 is Copy All here, while in File Systems it is Add,
// so the constants of the two dialogs must not be mixed.
enum : SInt16 {
    kCopyAll = 1,
    kCopyCancel = 2,
    kCopyAdd = 3,
    kCopyRemove = 4,
    kSourcePath = 8,
    kDestPath = 13,
    kDestFree = 14,
    kCopyGetInfo = 18,
};

/* Whether a text is the whole text, or it cut in the middle where the
 * ellipsis stands. */
bool shown_as(const std::string &shown, const std::string &whole)
{
    // 0xC9 is the ellipsis in Mac Roman. For the whole text "/tmp/abcdef", the shown text "/tm",
    // ellipsis, "def" gives the head "/tm" and the tail "def", which must match its start and its
    // end.
    const std::size_t cut = shown.find('\xC9');
    if (cut == std::string::npos)
        return shown == whole;
    const std::string head = shown.substr(0, cut), tail = shown.substr(cut + 1);
    // The size test has to come first. It makes the tail shorter than the whole text, so the
    // subtraction for the second compare cannot wrap below zero, and it keeps head and tail from
    // overlapping.
    return shown.size() < whole.size() && whole.compare(0, head.size(), head) == 0 &&
           whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0;
}

LgCopyPanes *panes(DialogPtr d)
{
    // The Copy Files window carries a pointer to its panes in the refCon. It belongs to the open
    // dialog, so the steps fetch it anew and do not keep it past the dialog's end.
    return reinterpret_cast<LgCopyPanes *>(GetWRefCon(d));
}

/* The names the rows of a list refer to, in order. */
std::vector<std::string> rows_of(ListHandle l, Handle names)
{
    std::vector<std::string> out;
    // A cell holds a fixed-size entry, not the name. The entry's name field is an offset into the
    // names block, where a Pascal string lies. A cell of the wrong size, a missing block or an
    // offset past its end gives "?", so the row still counts and the failure shows where it is.
    for (SInt16 r = 0; r < (**l).dataBounds.bottom; ++r) {
        LgCopyEntry e{};
        SInt16 len = sizeof e;
        LGetCell(&e, &len, Cell{r, 0}, l);
        if (len != static_cast<SInt16>(sizeof e) || !names || e.name >= static_cast<UInt32>(GetHandleSize(names)))
            out.emplace_back("?");
        else
            out.push_back(text_of(reinterpret_cast<ConstStr255Param>(*names + e.name)));
    }
    return out;
}

int row_named(ListHandle l, Handle names, const std::string &name)
{
    // Answers the first row with exactly this name, or -1. The result can go straight to
    // click_list_row, which fails the test on a negative row.
    const std::vector<std::string> rows = rows_of(l, names);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::vector<int> selected_rows(ListHandle l)
{
    std::vector<int> out;
    for (SInt16 r = 0; r < (**l).dataBounds.bottom; ++r) {
        Cell c{r, 0};
        // With false, LGetSelect answers for this one cell. With true it would move on to the next
        // selected cell and change c, and rows would be reported more than once.
        if (LGetSelect(false, &c, l))
            out.push_back(r);
    }
    return out;
}

/* Clicks a row of a list (twice for a double click), scrolled to first. */
void click_list_row(DialogPtr d, ListHandle l, int row, bool twice = false)
{
    ASSERT_GE(row, 0);
    const SInt16 first = (**l).visible.top;
    const SInt16 shown = static_cast<SInt16>((**l).visible.bottom - first);
    // Scrolls only when the row is out of view. With rows 3 to 10 showing, first is 3 and shown is
    // 8, so row 12 scrolls by 9 to bring it to the top. The cell's rectangle is asked for after
    // this, as it depends on the scroll position.
    if (row < first || row >= first + shown)
        LScroll(0, static_cast<SInt16>(row - first), l);
    Rect cell{};
    LRect(&cell, Cell{static_cast<SInt16>(row), 0}, l);
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(d), cell.left + 30, (cell.top + cell.bottom) / 2, &rx, &ry);
    if (twice) {
        x_move(rx, ry);
        // Both clicks come from one xdotool run, 80 ms apart. Two separate runs would add the
        // start of a process between them and might be taken as two single clicks.
        x_run(std::string("DISPLAY=") + x_display() + " " + LORVO_XDOTOOL + " click --repeat 2 --delay 80 1");
    } else {
        x_click(rx, ry);
    }
}

std::string item_text(DialogPtr d, SInt16 n)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, n, &type, &h, &r);
    Str255 t{};
    GetDialogItemText(h, t);
    return text_of(t);
}

bool item_enabled(DialogPtr d, SInt16 n)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, n, &type, &h, &r);
    // A control's highlight value of 255 means inactive, drawn grey and deaf to clicks. An item
    // without a handle counts as not enabled.
    return h && (**reinterpret_cast<ControlHandle>(h)).contrlHilite != 255;
}

// Adds to the File Systems fixture what copying needs: volumes and folders made without the
// dialogs, a way to choose where the panes open, and a step that moves the destination pane. SetUp
// and TearDown are the inherited ones, so volumes made here are taken off at the end too.
class DeskCopyX : public DeskFilesX {
protected:
    SInt16 add(const std::string &path)
    {
        SInt16 v = 0;
        // A function that returns a value cannot use ASSERT, so a failure is only recorded here.
        // Callers stop on a volume number of 0 themselves.
        EXPECT_EQ(lg_device_add_volume(path, &v), noErr) << path;
        return v;
    }
    SInt16 new_hfs(const std::string &name)
    {
        SInt16 v = 0;
        EXPECT_EQ(lg_device_create_volume(dir_.file(name + ".img"), &hfs_vector, P(name), &v), noErr);
        return v;
    }
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        // One HOME for the whole test means a volume mounted by one call is still the current one
        // in the next, until humount.
        return run_command("export HOME='" + dir_.path() + "'; " + command + " 2>&1", status);
    }
    /* Folders made each inside the one before, from the volume's root:
     * their IDs in the same order. */
    static std::vector<SInt32> folder_chain(SInt16 v, const std::vector<std::string> &names)
    {
        std::vector<SInt32> ids;
        // 2 is the directory ID of an HFS volume's root. With the names "Tree" and "Inner", Tree
        // is made in the root and Inner in Tree, and the result holds their two IDs in that order.
        SInt32 parent = 2;
        for (const std::string &n : names) {
            SInt32 id = 0;
            EXPECT_EQ(DirCreate(v, parent, P(n), &id), noErr) << n;
            ids.push_back(id);
            parent = id;
        }
        return ids;
    }
    /* Both panes open on this folder. */
    static void start_in(SInt16 v, SInt32 dir)
    {
        // These low-memory globals hold the volume, with its sign turned, and the directory where
        // file dialogs begin. They have to be set before the accessory is opened.
        SFSaveDisk = static_cast<SInt16>(-v);
        CurDirStore = dir;
    }
    SInt16 open_copy_files()
    {
        g_fronts.clear();
        // 0x0d is 13, the length of "Copy Files...". The literal is split for the same reason as
        // in open_file_systems: 'C' is a hex digit and would join the escape.
        const SInt16 ref = OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0d" "Copy Files..."));
        EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps never ran; next in \"" << g_steps.front().window
                                     << "\"";
        EXPECT_EQ(FrontWindow(), nullptr) << "the dialog and its alerts are gone";
        return ref;
    }
    /* A step that climbs the destination pane with ".." up to the list of
     * volumes, then opens the volume given (none for 0), by double
     * clicks. */
    static void destination_to_volume(SInt16 v)
    {
        // The step has to queue itself again, so the function lives behind a shared pointer. It
        // captures itself only weakly, as a strong reference would be a cycle that is never freed.
        // The queued step holds the strong one, and each repeat passes it on to the next.
        auto act = std::make_shared<std::function<void(DialogPtr)>>();
        auto climbs = std::make_shared<int>(0);
        *act = [v, climbs, weak = std::weak_ptr<std::function<void(DialogPtr)>>(act)](DialogPtr d) {
            LgCopyPanes *p = panes(d);
            // A destDir of 1 means the pane shows the list of volumes, one level above a root's 2.
            // The pane changes only after the step returns, so each step climbs a single level:
            // from Tree in the root it takes one ".." to 2, another to 1, and the third run opens
            // the volume.
            if (p->destDir != 1) {
                // The limit turns a pane that does not move into a failure instead of a step that
                // queues itself for ever.
                ASSERT_LT(++*climbs, 40) << "the volumes were never reached";
                click_list_row(d, p->destList, row_named(p->destList, p->destNames, ".."), true);
                // The repeat goes to the front of the queue, so the whole climb is done before the
                // steps the test queued behind it.
                g_steps.push_front({kCopy, [self = weak.lock()](DialogPtr next) { (*self)(next); }});
                return;
            }
            if (v == 0)
                return;
            int row = -1;
            for (SInt16 r = 0; r < (**p->destList).dataBounds.bottom; ++r) {
                LgCopyEntry e{};
                SInt16 len = sizeof e;
                LGetCell(&e, &len, Cell{r, 0}, p->destList);
                // The volume is matched by its reference number, so two volumes of the same name
                // cannot be confused. If none matches, row stays -1 and click_list_row fails the
                // test.
                if (e.kind == -3 && e.vref == v)
                    row = r;
            }
            click_list_row(d, p->destList, row, true);
        };
        g_steps.push_back({kCopy, [act](DialogPtr d) { (*act)(d); }});
    }
};

TEST_F(DeskCopyX, ATreeGoesToAnHfsImageAndBackThroughTheDialog)
{
    const SInt16 src = add(dir_.file("Projects"));
    ASSERT_NE(src, 0);
    const std::vector<SInt32> made = folder_chain(src, {"Tree", "Inner"});
    // folder_chain records its failures but cannot stop the test. This check does, before an ID
    // left at 0 is used as a parent folder.
    ASSERT_FALSE(HasFailure());
    const SInt32 tree = made[0], inner = made[1];
    std::string big;
    // The alphabet repeated over 30,000 bytes makes the contents depend on the position, so a
    // block copied to the wrong place or left out is likely to show, which a run of one letter
    // would hide.
    for (int i = 0; i < 30000; ++i)
        big += static_cast<char>('a' + i % 26);
    // The length 18 is given outright because the resource fork begins with zero bytes, at which a
    // plain C string would end: 4 bytes and then the 14 of "resource bytes". The three files
    // differ on purpose: both forks small, both large with the lock set, and no data at all.
    const MacFile doc{"plain data\n", std::string("\0\0\1\0resource bytes", 18), four_cc("TEXT"), four_cc("ttxt"),
                      0x0100, 0xB0000000u, 0xB1000000u, false};
    const MacFile app{big, std::string(3000, '\x7F'), four_cc("APPL"), four_cc("WZKS"), 0, 0xA0000000u, 0xA1000000u,
                      true};
    const MacFile res{"", "just a resource fork", four_cc("rsrc"), four_cc("RSED"), 0, 0xA2000000u, 0xA3000000u, false};
    mac_make(src, tree, "Doc", doc);
    mac_make(src, inner, "App", app);
    mac_make(src, inner, "Res", res);
    const SInt16 image = new_hfs("Copies");
    ASSERT_NE(image, 0);
    ::mkdir(dir_.file("back").c_str(), 0777);
    const SInt16 back = add(dir_.file("back"));
    ASSERT_NE(back, 0);

    /* There: Tree chosen from the Unix volume, the image's root as the
     * destination, Copy All confirmed. */
    start_in(src, 2);
    std::vector<std::string> source_rows, chosen_rows;
    std::string source_path, dest_free, confirm;
    // The starting values are the opposite of what is expected, here and for the list of selected
    // rows below, so a step that never ran cannot let its check pass.
    bool add_before = true, copy_after_add = false;
    std::vector<int> chosen_selected_after{-1};
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_copy_files")));
                           LgCopyPanes *p = panes(d);
                           source_rows = rows_of(p->sourceList, p->sourceNames);
                           source_path = item_text(d, kSourcePath);
                           // Holds whether Copy All, not Add, is enabled while nothing has been
                           // chosen yet.
                           add_before = item_enabled(d, kCopyAll);
                           click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Tree"));
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    // Read in a step after the click on Add, so the dialog has had the chance to handle it. The
    // same reading in the step before would still see the empty list.
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           chosen_rows = rows_of(p->chosenList, p->chosenNames);
                           copy_after_add = item_enabled(d, kCopyAll);
                       }});
    destination_to_volume(image);
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           dest_free = item_text(d, kDestFree);
                           click_item(d, kCopyAll);
                       }});
    g_steps.push_back({kAlert, [&](DialogPtr d) {
                           confirm = param(0);
                           click_item(d, 1);
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_copy_files_done")));
                           LgCopyPanes *p = panes(d);
                           chosen_selected_after = selected_rows(p->chosenList);
                           EXPECT_EQ(rows_of(p->chosenList, p->chosenNames).size(), 1u) << "the chosen list keeps its row";
                           click_item(d, kCopyCancel);
                       }});
    EXPECT_LT(open_copy_files(), 0) << "the accessory's reference number";
    ASSERT_GE(source_rows.size(), 3u);
    EXPECT_EQ(source_rows[0], ".");
    EXPECT_EQ(source_rows[1], "..");
    EXPECT_EQ(source_rows[2], "Tree");
    EXPECT_TRUE(shown_as(source_path, dir_.file("Projects"))) << source_path;
    EXPECT_FALSE(add_before) << "Copy All waits for a chosen entry";
    EXPECT_TRUE(copy_after_add);
    ASSERT_EQ(chosen_rows.size(), 1u);
    EXPECT_TRUE(shown_as(chosen_rows[0], dir_.file("Projects/Tree"))) << chosen_rows[0];
    EXPECT_EQ(confirm, "Copies") << "the destination's full Mac path";
    EXPECT_NE(dest_free.find(" K avail."), std::string::npos) << dest_free;
    EXPECT_TRUE(chosen_selected_after.empty());

    /* And back: from the image into the other Unix volume. */
    start_in(image, 2);
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Tree"));
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    destination_to_volume(back);
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAll); }});
    g_steps.push_back({kAlert, [&](DialogPtr d) {
                           confirm = param(0);
                           click_item(d, 1);
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyCancel); }});
    EXPECT_LT(open_copy_files(), 0);
    EXPECT_EQ(confirm, "back");
    const SInt32 back_tree = mac_folder_id(back, 2, "Tree");
    const SInt32 back_inner = mac_folder_id(back, back_tree, "Inner");
    mac_expect_same(mac_read(back, back_tree, "Doc"), doc, "Doc back");
    mac_expect_same(mac_read(back, back_inner, "App"), app, "App back");
    mac_expect_same(mac_read(back, back_inner, "Res"), res, "Res back");
    // The checks that follow read the copies through the host's file system, past the File
    // Manager, so anything it still holds has to be written out first.
    FlushVol(nullptr, back);
    write_file(dir_.file("app.data"), app.data);
    int status = 0;
    std::string out =
        run_command("cmp '" + dir_.file("back/Tree/Inner/App") + "' '" + dir_.file("app.data") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << "the data fork, byte for byte: " << out;
    EXPECT_EQ(read_file(dir_.file("back/Tree/Doc")), doc.data);
    /* The resource fork lies in the AppleDouble side file "%App". */
    const std::string side = read_file(dir_.file("back/Tree/Inner/%App"));
    const AdHeader h = parse_ad(side);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.magic, 0x00051607u);
    // Entry 2 of an AppleDouble file is the resource fork. The entry gives its offset and length,
    // so the bytes are cut out by those and not by an assumed header size.
    const AdEntry *fork = h.find(2);
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(side.substr(fork->offset, fork->length), app.rsrc);

    /* hfsutils reads the image once the volume is let go. */
    ASSERT_EQ(lg_device_remove_volume(image), noErr);
    out = hfs("hmount '" + dir_.file("Copies.img") + "' && hls -l ':Tree:Inner'", &status);
    ASSERT_EQ(status, 0) << out;
    // hls -l marks a locked file with a capital F and an unlocked one with a small f, so the
    // letter itself shows whether the lock was copied. This mount stays current for the next two
    // calls, and the last one ends it.
    EXPECT_NE(out.find("F  APPL/WZKS"), std::string::npos) << "locked, with its type and creator:\n" << out;
    EXPECT_NE(out.find("f  rsrc/RSED"), std::string::npos) << out;
    out = hfs("hls -l ':Tree'", &status);
    EXPECT_NE(out.find("f  TEXT/ttxt"), std::string::npos) << out;
    // With -r, hcopy copies the data fork raw. Its other modes may translate line ends or wrap the
    // file, and the bytes would no longer compare equal.
    out = hfs("hcopy -r ':Tree:Inner:App' '" + dir_.file("app.hfs") + "' && cmp '" + dir_.file("app.hfs") + "' '" +
                  dir_.file("app.data") + "' && humount",
              &status);
    EXPECT_EQ(status, 0) << "the data fork, byte for byte: " << out;
}

/* A path too long for its pane is cut in the middle, and the ellipsis
 * between its two halves is drawn as three dots where it stands, as wide
 * as the font says it is (the server's Latin-1 fonts have no such
 * character). */
TEST_F(DeskCopyX, AMiddleCutPathShowsItsEllipsisAsThreeDots)
{
    const SInt16 src = add(dir_.file("Projects"));
    ASSERT_NE(src, 0);
    const std::vector<SInt32> made =
        folder_chain(src, {"A folder with a rather long name", "Another folder whose name is long too"});
    ASSERT_FALSE(HasFailure());
    start_in(src, made[1]);
    std::string shown;
    int left = 0, width = -1, period = 0;
    std::vector<int> columns;
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           shown = item_text(d, kSourcePath);
                           const std::size_t cut = shown.find('\xC9');
                           if (cut != std::string::npos) {
                               // StringWidth and CharWidth measure in the font of the current
                               // port, so the dialog has to be made current first. The ellipsis
                               // then begins at the item's left edge plus the width of the text
                               // before it.
                               SetPort(d);
                               const Rect r = item_rect(d, kSourcePath);
                               Str255 head{};
                               lg_device_param_text_of(shown.substr(0, cut), head);
                               left = r.left + StringWidth(head);
                               width = CharWidth(static_cast<CharParameter>(0xC9));
                               period = CharWidth('.');
                               // Counts the dark pixels of each one-pixel column under the
                               // ellipsis over the item's full height. If the path was not cut,
                               // width stays -1 and columns stays empty, and the checks below
                               // fail.
                               for (int x = left; x < left + width; ++x)
                                   columns.push_back(
                                       x_dark_pixels(lg_window_gui_window(d), x, r.top, x + 1, r.bottom));
                           }
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_copy_files_ellipsis")));
                           click_item(d, kCopyCancel);
                       }});
    EXPECT_LT(open_copy_files(), 0);
    const std::string whole =
        dir_.file("Projects/A folder with a rather long name/Another folder whose name is long too");
    ASSERT_NE(shown.find('\xC9'), std::string::npos) << "the path is cut: " << shown;
    EXPECT_TRUE(shown_as(shown, whole)) << shown;
    EXPECT_EQ(width, 3 * period) << "the ellipsis takes the room of three periods";
    /* Three runs of inked columns: the three dots. */
    int runs = 0;
    // A run begins where an inked column follows a blank one. Counts of 0 2 0 0 2 0 0 2 0 give
    // three runs, while a solid box or a single replacement character would give fewer.
    bool inked = false;
    for (int n : columns) {
        if (n > 0 && !inked)
            ++runs;
        inked = n > 0;
    }
    EXPECT_EQ(runs, 3) << "columns from x=" << left << ", " << width << " wide";
}

/* A folder copied into the folder that holds it is refused with -48 and
 * its text, naming the entry; the chosen list keeps it and nothing is made. */
TEST_F(DeskCopyX, AFolderCopiedWhereItAlreadyLiesIsRefusedWithItsText)
{
    ::mkdir(dir_.file("Projects/Tree").c_str(), 0777);
    write_file(dir_.file("Projects/Tree/f"), "file");
    const SInt16 src = add(dir_.file("Projects"));
    ASSERT_NE(src, 0);
    start_in(src, 2);
    std::string error;
    std::vector<std::string> chosen_after;
    // No step moves the destination: both panes open in the root of Projects, so copying Tree
    // there puts it into the folder it is already in.
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Tree"));
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAll); }});
    // The first alert is the confirmation of Copy All and the second the refusal. They have the
    // same title, so the error text is taken in the second step only.
    g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
    g_steps.push_back({kAlert, [&](DialogPtr d) {
                           error = param(0);
                           click_item(d, 1);
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           chosen_after = rows_of(p->chosenList, p->chosenNames);
                           click_item(d, kCopyCancel);
                       }});
    EXPECT_LT(open_copy_files(), 0);
    EXPECT_EQ(error, "Error: -48: An attempt has been made to copy a file onto itself.\r\rCopy failed for: Projects:Tree");
    EXPECT_EQ(chosen_after.size(), 1u) << "the failed entry stays chosen";
    // Lists the folder on the host's side, where a half-made copy or a stray side file would show
    // even if the dialog did not list it.
    EXPECT_EQ(run_command("cd '" + dir_.file("Projects") + "' && find . | sort"), ".\n./Tree\n./Tree/f\n");
}

/* Add and Get Info with nothing selected say so; the same entry added
 * twice is listed once; Remove empties the list and disables Copy All;
 * the destination's files are grey and never selected; the list of
 * volumes cannot be a destination; Get Info of a file shows it. */
TEST_F(DeskCopyX, TheDialogGuidesTheUserAndRefusesWhatCannotBeDone)
{
    write_file(dir_.file("Projects/Note"), "a note");
    const SInt16 src = add(dir_.file("Projects"));
    ASSERT_NE(src, 0);
    start_in(src, 2);
    std::vector<std::string> messages;
    std::string info_title;
    std::vector<std::string> chosen_twice;
    std::vector<int> dest_selected{-1};
    bool copy_all_after_remove = true;
    // The three message alerts are handled alike: keep the text, then press item 1. The text has
    // to be taken at once, since the next alert replaces the parameter strings.
    auto note_message = [&](DialogPtr d) {
        messages.push_back(param(0));
        click_item(d, 1);
    };
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    g_steps.push_back({kAlert, note_message});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyGetInfo); }});
    g_steps.push_back({kAlert, note_message});
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Note"));
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyGetInfo); }});
    g_steps.push_back({"Get Info", [&](DialogPtr d) {
                           Str255 t{};
                           GetWTitle(d, t);
                           info_title = item_text(d, 2);
                           click_item(d, 1);
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           chosen_twice = rows_of(p->chosenList, p->chosenNames);
                           /* A file of the destination clicked: not selected. */
                           click_list_row(d, p->destList, row_named(p->destList, p->destNames, "Note"));
                       }});
    // The selection is read one step after the click on the grey file, when the dialog has handled
    // it. Row 0 of the chosen list is then selected because Remove works on a selected entry.
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           LgCopyPanes *p = panes(d);
                           dest_selected = selected_rows(p->destList);
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_copy_files_grey")));
                           click_list_row(d, p->chosenList, 0);
                       }});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyRemove); }});
    g_steps.push_back({kCopy, [&](DialogPtr d) {
                           copy_all_after_remove = item_enabled(d, kCopyAll);
                           LgCopyPanes *p = panes(d);
                           /* Up to the volumes: the destination is locked. */
                           click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Note"));
                       }});
    // Note is chosen again because Copy All was just seen disabled with an empty list. Without an
    // entry the last click could not reach the refusal of the destination.
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
    // With 0 the step climbs to the list of volumes and stays there, which is the destination that
    // must be refused.
    destination_to_volume(0);
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAll); }});
    g_steps.push_back({kAlert, note_message});
    g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyCancel); }});
    EXPECT_LT(open_copy_files(), 0);
    // The size is asserted before the elements are read. An alert that never came would otherwise
    // have the test index past the end.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Please select an entry from the source list and then press 'Add'.");
    EXPECT_EQ(messages[1], "Please select an entry from the source list and then press 'Get Info\xC9'.");
    EXPECT_EQ(messages[2], "The designated destination is locked. Please choose another destination.");
    EXPECT_EQ(info_title, "Name: Note");
    EXPECT_EQ(chosen_twice.size(), 1u) << "added twice, listed once";
    EXPECT_TRUE(dest_selected.empty()) << "a file is never a destination";
    EXPECT_FALSE(copy_all_after_remove);
}

/* A file already in the destination: the "Existing file" alert asks;
 * Cancel keeps the old file whole, OK replaces it exactly. */
TEST_F(DeskCopyX, AnExistingFileIsAskedAboutAndBothAnswersHold)
{
    ::mkdir(dir_.file("back").c_str(), 0777);
    const SInt16 src = add(dir_.file("Projects"));
    const SInt16 back = add(dir_.file("back"));
    ASSERT_NE(src, 0);
    ASSERT_NE(back, 0);
    const MacFile shorter{"short", "", four_cc("TEXT"), four_cc("ttxt"), 0, 0xB0000000u, 0xB0000001u, false};
    // The old file is larger than the new one in both forks. Writing over it without cutting it
    // would leave "old tail" or the old resource fork behind, and the comparison would show it.
    const MacFile old{std::string(5000, 'o') + "old tail", "an old resource fork that must go", four_cc("BINA"),
                      four_cc("OLD!"), 0, 0xA0000000u, 0xA0000001u, false};
    mac_make(src, 2, "Note", shorter);
    mac_make(back, 2, "Note", old);
    // Cancel goes first, as it must leave the old file whole for the second pass. The other order
    // would have nothing left to keep.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "OK" : "Cancel");
        start_in(src, 2);
        std::string asked;
        g_steps.push_back({kCopy, [&](DialogPtr d) {
                               LgCopyPanes *p = panes(d);
                               click_list_row(d, p->sourceList, row_named(p->sourceList, p->sourceNames, "Note"));
                           }});
        g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAdd); }});
        destination_to_volume(back);
        g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyAll); }});
        g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
        g_steps.push_back({kAlert, [&, replace](DialogPtr d) {
                               asked = param(0);
                               // On this alert item 1 is Cancel and item 2 is OK, the reverse of
                               // the confirmation just before it, where item 1 goes on with the
                               // copy.
                               click_item(d, replace ? 2 : 1);
                           }});
        g_steps.push_back({kCopy, [&](DialogPtr d) { click_item(d, kCopyCancel); }});
        EXPECT_LT(open_copy_files(), 0);
        EXPECT_EQ(asked, "Note");
        mac_expect_same(mac_read(back, 2, "Note"), replace ? shorter : old, "the destination's Note");
    }
    // The last pass replaced the file, so the host sees the five bytes of the new data fork and
    // nothing of the 5,008 that were there.
    EXPECT_EQ(read_file(dir_.file("back/Note")), "short");
}

} // namespace

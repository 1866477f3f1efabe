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
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/menus_x_side.h"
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

#include <cctype>
#include <deque>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace lorvo_test;

std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

std::string title_of(WindowPtr w)
{
    if (!w)
        return {};
    Str255 t{};
    GetWTitle(w, t);
    return text_of(t);
}

/* The text of the parameter strings the last alert showed. */
std::string param(int n)
{
    Handle h = lg_dialog_dastrings()[n];
    if (!h || !*h)
        return {};
    return text_of(reinterpret_cast<ConstStr255Param>(*h));
}

/* Keys that type a text with xdotool's key names. */
std::string keys_of(const std::string &text)
{
    std::string out;
    for (char c : text) {
        std::string k;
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

/* One step of the script: when the window titled so is in front, act. */
struct Step {
    std::string window;
    std::function<void(DialogPtr)> act;
};
std::deque<Step> g_steps;
int g_passes = 0;
std::vector<std::string> g_fronts;

Boolean script_hook(DialogPtr, EventRecord *event, SInt16 *)
{
    /* Input given before is handled first: a step waits for a run of
     * null events. */
    if (event->what != nullEvent) {
        g_passes = 0;
        return false;
    }
    WindowPtr front = FrontWindow();
    const std::string title = title_of(front);
    if (g_fronts.empty() || g_fronts.back() != title) {
        g_fronts.push_back(title);
    }
    if (g_steps.empty() || title != g_steps.front().window)
        return false;
    /* A few passes first, so that the window is drawn. */
    if (++g_passes < 12)
        return false;
    g_passes = 0;
    Step s = g_steps.front();
    g_steps.pop_front();
    s.act(reinterpret_cast<DialogPtr>(front));
    return false;
}

enum : SInt16 { kAdd = 1, kRemove = 2, kOptions = 4, kList = 5, kPath = 6, kType = 7, kCancel = 11 };
const char *const kFs = "File Systems";
constexpr ResType kStr = 0x53545220; /* 'STR ' */
const char *const kAlert = "QAlert"; /* the title the Dialog Manager gives alerts */

class DeskFilesX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_menus_start());
        mac_init();
        start_windows();
        lg_control_init();
        InitMenus();
        static bool drivers = false;
        if (!drivers) {
            drivers = true;
            lg_device_init();
            lg_device_init_drivers();
        }
        lg_dialog_set_default_modal_hook(&script_hook);
        g_steps.clear();
        g_fronts.clear();
        g_passes = 0;
        ::mkdir(dir_.file("Projects").c_str(), 0777);
    }
    void TearDown() override
    {
        lg_dialog_set_default_modal_hook(nullptr);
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
        g_fronts.clear();
        const SInt16 ref = OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0f" "File Systems..."));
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
        const Rect r = item_rect(d, kPath);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(d), r.left + 5, r.top + 5, &rx, &ry);
        x_move(rx, ry);
        x_key(keys_of(path));
    }
    static std::string field(DialogPtr d)
    {
        TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
        return std::string(*(**te).hText, static_cast<std::size_t>((**te).teLength));
    }
    static int volume_count()
    {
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
        ListHandle list = reinterpret_cast<ListHandle>(GetWRefCon(d));
        const SInt16 rows = (**list).dataBounds.bottom;
        for (SInt16 r = 0; r < rows; ++r) {
            char buf[64];
            SInt16 len = sizeof buf;
            LGetCell(buf, &len, Cell{r, 0}, list);
            if (std::string(buf, static_cast<std::size_t>(len)) == name)
                return r;
        }
        return -1;
    }
    static void click_row(DialogPtr d, SInt16 row)
    {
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
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), png("desk_file_systems")));
                           drawn = x_non_white_pixels(lg_window_gui_window(d), 20, 29, 260, 130) > 0;
                           type_path(d, "relative/dir");
                           click_item(d, kAdd);
                       }});
    g_steps.push_back({kAlert, [&](DialogPtr d) { click_item(d, 1); }});
    std::string typed;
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
    g_steps.push_back({kFs, [&](DialogPtr d) {
                           type_path(d, path);
                           click_item(d, kAdd);
                       }});
    EXPECT_LT(open_file_systems(), 0) << "the accessory's reference number";
    EXPECT_EQ(volume_count(), before + 1);
    const SInt16 v = vrefnum_named("Projects");
    ASSERT_NE(v, 0);
    EXPECT_EQ(SFSaveDisk, -v) << "Standard File starts on the new volume";
    /* The hotlist holds it. */
    const std::string hot = std::string(std::getenv("HOME")) + "/.Darudivo/Preferences/HotlistVolumes";
    struct stat st;
    ASSERT_EQ(::stat(hot.c_str(), &st), 0);
    FSSpec spec{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(hot.c_str(), &spec), noErr);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    bool recorded = false;
    for (SInt16 i = 1; i <= Count1Resources(kStr); ++i)
        if (Handle h = Get1IndResource(kStr, i))
            recorded |= std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) == path;
    CloseResFile(ref);
    EXPECT_TRUE(recorded);
}

TEST_F(DeskFilesX, TheBootVolumeIsNotRemoved)
{
    const VCB *boot = lg_file_boot_vcb();
    ASSERT_NE(boot, nullptr);
    const std::string boot_name = text_of(boot->vcbVN);
    std::string type_text;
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
    EXPECT_EQ(param(0), boot_name + ":");
    EXPECT_EQ(param(1), "is the System Volume");
    EXPECT_EQ(param(2), "unmounted");
    EXPECT_NE(lg_foreign_vcb_for_vrefnum(boot->vcbVRefNum), nullptr) << "still mounted";
    EXPECT_EQ(type_text, "File System Type: Unix File System");
}

} // namespace

/* The About and Keyboard Preferences desk accessories as the user meets
 * them: opened through OpenDeskAcc, shown by the real Window and Dialog
 * Managers on the accessories' private display, typed into and clicked
 * with xdotool from a thread of the test while the accessory runs its
 * dialog on the main thread. The main thread watches every pass of the
 * dialog's event loop (desk_test_support.h). */
#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/common/x_user_wait.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/desk_test_support.h"
#include "tests/ui/desk_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/adb.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/desk.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace lorvo_test;
using namespace lorvo_desk;

constexpr UInt8 kShiftKey = 56, kCommandKey = 55;

/* ---- About ------------------------------------------------------------------------------ */

using DeskAbout = DeskX;

/* The about box shows its picture with the System file's short version as
 * ^0, on a colour screen and on a monochrome one alike, is the accessory's
 * window while it shows, and any key ends it. */
TEST_F(DeskAbout, TheAboutBoxShowsItsPictureAndAKeyClosesIt)
{
    ASSERT_NE(MainDevice, nullptr);
    const UInt16 flags = (**MainDevice).gdFlags;
    struct Case {
        bool colour;
        const char *key;
    };
    const Case cases[] = {{true, "a"}, {false, "Escape"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        (**MainDevice).gdFlags = static_cast<UInt16>(c.colour ? flags | 1 : flags & ~1);
        std::string version;
        bool window_of_entry = false;
        on_pass = [&] {
            if (Handle h = lg_dialog_dastrings()[0]; h && *h)
                version = pstr(reinterpret_cast<const unsigned char *>(*h));
            DCtlHandle entry = lg_device_getdctlentry(~6);
            WindowPtr front = FrontWindow();
            window_of_entry = entry && front && (*entry)->dCtlWindow == reinterpret_cast<Ptr>(front);
        };
        struct Colour {
            int r = -1, g = -1, b = -1;
        } band, ground;
        std::thread user([&] {
            int left = 0, top = 0;
            if (!wait_for_front("", &left, &top))
                return;
            /* The box, 329 by 257, drawn before it is looked at. */
            std::string why;
            if (!x_user_wait_still(desk_display(), left, top, 329, 257, &why))
                x_user_give_up("the About box: " + why);
            /* The picture's blue band, the white below its text. */
            desk_pixel(left + 10, top + 10, &band.r, &band.g, &band.b);
            desk_pixel(left + 10, top + 200, &ground.r, &ground.g, &ground.b);
            desk_screen_png(left - 20, top - 20, 370, 300, shots(c.colour ? "desk_about.png" : "desk_about_mono.png"));
            desk_xdotool("mousemove " + std::to_string(left + 160) + " " + std::to_string(top + 200) +
                         " sleep 0.3 key " + c.key);
        });
        const SInt16 ref = OpenDeskAcc(P("About Darudivo..."));
        user.join();
        EXPECT_EQ(ref, ~6);
        EXPECT_EQ(version, "7.0") << "the short version of 'vers' 1";
        EXPECT_TRUE(window_of_entry);
        EXPECT_LT(band.r, 64);
        EXPECT_LT(band.g, 64);
        EXPECT_GT(band.b, 192) << "the blue band of the picture";
        EXPECT_EQ(ground.r + ground.g + ground.b, 3 * 255) << "white below the band";
        int width = 0, height = 0;
        front_size(&width, &height);
        EXPECT_EQ(width, 329);
        EXPECT_EQ(height, 257);
        EXPECT_EQ(lg_device_getdctlentry(~6) ? (*lg_device_getdctlentry(~6))->dCtlWindow : nullptr, nullptr);
    }
    (**MainDevice).gdFlags = flags;
}

/* A click released outside the box leaves it open; one released inside
 * closes it. */
TEST_F(DeskAbout, OnlyAClickReleasedInsideClosesTheBox)
{
    std::atomic<bool> outside_done{false};
    std::atomic<int> passes_after_outside{0};
    on_pass = [&] {
        if (outside_done && FrontWindow())
            ++passes_after_outside;
    };
    std::thread user([&] {
        int left = 0, top = 0;
        if (!wait_for_front("", &left, &top))
            return;
        const std::string inside = std::to_string(left + 160) + " " + std::to_string(top + 120);
        const std::string away = std::to_string(left + 500) + " " + std::to_string(top + 120);
        const int ups = events_handed(mouseUp);
        desk_xdotool("mousemove " + inside + " sleep 0.3 mousedown 1 sleep 0.3 mousemove " + away +
                     " sleep 0.3 mouseup 1");
        if (!wait_events_handed(mouseUp, ups))
            x_user_give_up("the release outside the About box handed to its loop");
        outside_done = true;
        /* Still in front for passes after the release, or closed by it. */
        if (!wait_for_front("", &left, &top, front_passes()))
            return;
        desk_xdotool("mousemove " + inside + " sleep 0.3 click 1");
    });
    const SInt16 ref = OpenDeskAcc(P("About Darudivo..."));
    user.join();
    EXPECT_EQ(ref, ~6);
    EXPECT_GT(passes_after_outside.load(), 0) << "the box stayed open after the click released outside";
}

/* The box moved on the screen by its frame, as the window system moves it
 * (a plain dialog box has no title bar: nothing of the box itself drags
 * it), follows to its new place and stays open; a key then closes it. */
TEST_F(DeskAbout, TheBoxMovedByItsFrameFollowsAndStaysOpen)
{
    std::atomic<int> passes_after_move{0};
    std::atomic<bool> moved{false};
    on_pass = [&] {
        if (moved && FrontWindow())
            ++passes_after_move;
    };
    int left = 0, top = 0, new_left = 0, new_top = 0;
    bool found = false, arrived = false;
    constexpr int kDx = 120, kDy = 70;
    std::thread user([&] {
        if (!wait_for_front("", &left, &top))
            return;
        found = desk_move_window_at(left + 160, top + 120, kDx, kDy);
        moved = true;
        /* The new place, once the loop has seen it a few passes. */
        for (int i = 0; i < 300 && !arrived; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (wait_for_front("", &new_left, &new_top))
                arrived = new_left == left + kDx && new_top == top + kDy;
        }
        desk_screen_png(new_left - 20, new_top - 20, 370, 300, shots("desk_about_moved.png"));
        desk_xdotool("mousemove " + std::to_string(new_left + 160) + " " + std::to_string(new_top + 200) +
                     " sleep 0.3 key a");
    });
    const SInt16 ref = OpenDeskAcc(P("About Darudivo..."));
    user.join();
    EXPECT_EQ(ref, ~6);
    EXPECT_TRUE(found) << "the box is on the screen";
    EXPECT_TRUE(arrived) << "from " << left << "," << top << " the box is at " << new_left << "," << new_top;
    EXPECT_GT(passes_after_move.load(), 0) << "the box stayed open after the move";
    EXPECT_EQ(FrontWindow(), nullptr) << "the key closed it";
}

/* The prime, control and status entries stop the program with their
 * messages, read from the "Fatal Error" box; control and status are
 * reached through PBControl and PBStatus once the driver is open. */
class DeskAboutDeath : public DeskX {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DeskX::SetUp();
    }
};

TEST_F(DeskAboutDeath, ItsPrimeControlAndStatusCallsStopWithTheirMessages)
{
    RomMapInsert = 1;
    Handle driver = GetNamedResource(0x44525652, P("About Darudivo..."));
    ASSERT_NE(driver, nullptr);
    const lg_device_vector *v = lg_device_vector_of(driver);
    ASSERT_NE(v, nullptr);
    /* Open as OpenDeskAcc leaves it, without showing the box again. */
    if (!lg_device_getdctlentry(~6)) {
        ASSERT_EQ(DrvrInstall(driver, ~6), noErr);
    }
    DCtlHandle entry = lg_device_getdctlentry(~6);
    ASSERT_NE(entry, nullptr);
    (*entry)->dCtlFlags = static_cast<UInt16>(v->flags | dOpenedMask);
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            ParamBlockRec pb{};
            DCtlEntry dce{};
            v->prime(&pb, &dce);
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|about_prime: read/write to about not implemented\n");
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            ParamBlockRec pb{};
            pb.cntrlParam.ioCRefNum = ~6;
            PBControlSync(&pb);
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|about_ctl: control to about not implemented\n");
    EXPECT_EXIT(
        {
            x_arm_message_box_reader();
            ParamBlockRec pb{};
            pb.cntrlParam.ioCRefNum = ~6;
            PBStatusSync(&pb);
        },
        ::testing::ExitedWithCode(1), "^BOX Fatal Error\\|about_ctl: status to about not implemented\n");
}

/* ---- Keyboard Preferences ------------------------------------------------------------- */

FSSpec preference(const char *name)
{
    SInt16 v = 0;
    SInt32 d = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &v, &d), noErr);
    FSSpec s{};
    Str255 n;
    lg_base_strc2p(name, n);
    FSMakeFSSpec(v, d, n, &s);
    return s;
}

bool exists(const FSSpec &s)
{
    FInfo info{};
    return FSpGetFInfo(&s, &info) == noErr;
}

class DeskKeyboard : public DeskX {
protected:
    void SetUp() override
    {
        DeskX::SetUp();
        remove_files();
        ASSERT_EQ(lg_adb_load_keyboard(nullptr), fnfErr) << "no keyboard file: the server's map";
        server_shift_ = lg_adb_native_key_name(kShiftKey);
        server_command_ = lg_adb_native_key_name(kCommandKey);
        ASSERT_FALSE(server_shift_.empty());
    }
    void TearDown() override
    {
        lg_darudivo_file_dialog_callback(nullptr);
        remove_files();
        lg_adb_load_keyboard(nullptr);
        DeskX::TearDown();
    }
    static void remove_files()
    {
        for (const char *name : {"Default Keyboard", "imported", ":~Default Keyboard:inside", "~Default Keyboard"}) {
            const FSSpec s = preference(name);
            FSpDelete(&s);
        }
    }
    /* Clicks the item's centre (its rectangle in the dialog) once the
     * dialog is in front. */
    static bool click_item(const std::string &dialog, int top, int left, int bottom, int right)
    {
        int h = 0, v = 0;
        if (!wait_for_front(dialog, &h, &v))
            return false;
        return desk_click(h + (left + right) / 2, v + (top + bottom) / 2);
    }
    static std::string shift_keys() { return lg_adb_native_key_name(kShiftKey); }
    std::string server_shift_, server_command_;
};

/* Two keys pressed together while "Press Keys" shows both become Shift,
 * and the keys that were Shift lose it; Apply writes the keyboard file,
 * Cancel reloads the saved map and writes nothing. */
TEST_F(DeskKeyboard, TwoKeysPressedTogetherBothBecomeShiftAndApplyKeepsThemWhileCancelDropsThem)
{
    ASSERT_NE(desk_native_key("F5"), 0);
    ASSERT_NE(desk_native_key("F6"), 0);
    struct Case {
        const char *end_key;
        bool applied;
    };
    const Case cases[] = {{"Return", true}, {"Escape", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end_key);
        std::string shown_while_open;
        std::atomic<bool> keys_done{false};
        on_pass = [&] {
            /* The first pass once the keys were taken. */
            if (keys_done && shown_while_open.empty())
                shown_while_open = shift_keys();
        };
        std::atomic<bool> acted{false};
        std::thread user([&] {
            /* "Shift…" at 70, 30, 90, 120. */
            if (!click_item("Keyboard Preferences", 70, 30, 90, 120))
                return;
            int h = 0, v = 0;
            if (!wait_for_front("Press Keys", &h, &v))
                return;
            if (c.applied)
                desk_screen_png(h - 130, v - 90, 500, 280, shots("desk_press_keys.png"));
            desk_xdotool("mousemove " + std::to_string(h + 60) + " " + std::to_string(v + 20) +
                         " sleep 0.3 keydown F5 sleep 0.1 keydown F6 sleep 0.2 keyup F6 sleep 0.1 keyup F5");
            if (!wait_for_front("Keyboard Preferences", &h, &v))
                return;
            keys_done = true;
            std::string why;
            if (!x_user_wait_still(desk_display(), h, v, 460, 240, &why))
                x_user_give_up("Keyboard Preferences after the keys: " + why);
            if (c.applied)
                desk_screen_png(h - 20, v - 20, 500, 280, shots("desk_keyboard.png"));
            desk_xdotool("mousemove " + std::to_string(h + 200) + " " + std::to_string(v + 60) + " sleep 0.3 key " +
                         c.end_key);
            acted = true;
        });
        const SInt16 ref = OpenDeskAcc(P("Keyboard Preferences..."));
        user.join();
        ASSERT_TRUE(acted);
        EXPECT_EQ(ref, ~11);
        EXPECT_EQ(shown_while_open, "F5, F6") << "the dialog's map while it showed";
        EXPECT_EQ(shift_keys(), c.applied ? "F5, F6" : server_shift_);
        EXPECT_EQ(exists(preference("Default Keyboard")), c.applied);
        if (c.applied) {
            /* What Apply wrote is what the next start loads. */
            lg_adb_remap_keyboard(static_cast<UInt8>(desk_native_key("F7")), kShiftKey);
            ASSERT_EQ(lg_adb_load_keyboard(nullptr), noErr);
            EXPECT_EQ(shift_keys(), "F5, F6");
            remove_files();
            lg_adb_load_keyboard(nullptr);
        }
    }
}

/* Import… asks Standard File for a keyboard file and loads the one chosen
 * (here an embedding application answers the request with its path). */
const char *imported_path = nullptr;
std::vector<OSType> asked_types;
std::atomic<bool> import_asked{false};
const char *answer_with_imported(const lg_darudivo_file_request *request)
{
    import_asked = true;
    asked_types.clear();
    if (request && (request->mask & kLgFriTypeList) && request->typeList)
        asked_types.assign(request->typeList, request->typeList + std::max<SInt16>(request->numTypes, 0));
    return imported_path;
}

TEST_F(DeskKeyboard, ImportLoadsTheChosenKeyboardFile)
{
    const int f9 = desk_native_key("F9");
    ASSERT_NE(f9, 0);
    const FSSpec file = preference("imported");
    lg_adb_remap_keyboard(static_cast<UInt8>(f9), kCommandKey);
    ASSERT_EQ(lg_adb_save_keyboard(&file), noErr);
    lg_adb_load_keyboard(nullptr);
    ASSERT_EQ(lg_adb_native_key_name(kCommandKey), server_command_);
    static char path[1024];
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&file, path), noErr);
    imported_path = path;
    lg_darudivo_file_dialog_callback(&answer_with_imported);
    import_asked = false;

    std::thread user([&] {
        /* "Import…" at 70, 360, 90, 450. */
        if (!click_item("Keyboard Preferences", 70, 360, 90, 450))
            return;
        if (!wait_flag(import_asked))
            x_user_give_up("Import… asking for the keyboard file");
        /* The dialog's loop again once the chosen file is loaded. */
        int h = 0, v = 0;
        if (wait_for_front("Keyboard Preferences", &h, &v, front_passes()))
            desk_xdotool("mousemove " + std::to_string(h + 200) + " " + std::to_string(v + 60) +
                         " sleep 0.3 key Return");
    });
    const SInt16 ref = OpenDeskAcc(P("Keyboard Preferences..."));
    user.join();
    EXPECT_EQ(ref, ~11);
    EXPECT_EQ(asked_types, std::vector<OSType>{0x4C6B6264}) << "only keyboard files are offered";
    EXPECT_NE(std::string(lg_adb_native_key_name(kCommandKey)).find("F9"), std::string::npos);
    Str255 name{};
    lg_adb_keyboard_name(name);
    EXPECT_EQ(pstr(name), "imported");
    EXPECT_TRUE(exists(preference("Default Keyboard"))) << "Apply saved the imported map";
}

/* Factory Defaults puts the X server's own map back under the default
 * name, whatever the map held before. */
TEST_F(DeskKeyboard, FactoryDefaultsBringsBackTheServersMap)
{
    const int f7 = desk_native_key("F7");
    ASSERT_NE(f7, 0);
    lg_adb_clear_key(kShiftKey);
    lg_adb_remap_keyboard(static_cast<UInt8>(f7), kShiftKey);
    ASSERT_EQ(shift_keys(), "F7");
    /* "Export…" and "Test…" are hidden: their rectangles lie far off. */
    std::vector<SInt16> hidden_lefts;
    std::atomic<bool> clicked{false}, defaults_back{false};
    on_pass = [&] {
        if (clicked && shift_keys() == server_shift_)
            defaults_back = true;
        WindowPtr front = FrontWindow();
        if (!hidden_lefts.empty() || !front || reinterpret_cast<WindowPeek>(front)->windowKind != dialogKind)
            return;
        for (SInt16 item : {4, 5}) {
            SInt16 type = 0;
            Handle h = nullptr;
            Rect box{};
            GetDialogItem(front, item, &type, &h, &box);
            hidden_lefts.push_back(box.left);
        }
    };
    std::thread user([&] {
        /* "Factory Defaults" at 200, 29, 220, 179. */
        if (!click_item("Keyboard Preferences", 200, 29, 220, 179))
            return;
        clicked = true;
        /* The server's map in the dialog before Apply. */
        if (!wait_flag(defaults_back))
            x_user_give_up("Factory Defaults bringing back the server's map");
        int h = 0, v = 0;
        if (wait_for_front("Keyboard Preferences", &h, &v, front_passes()))
            desk_xdotool("mousemove " + std::to_string(h + 200) + " " + std::to_string(v + 60) +
                         " sleep 0.3 key Return");
    });
    const SInt16 ref = OpenDeskAcc(P("Keyboard Preferences..."));
    user.join();
    EXPECT_EQ(ref, ~11);
    EXPECT_EQ(shift_keys(), server_shift_);
    Str255 name{};
    lg_adb_keyboard_name(name);
    EXPECT_EQ(pstr(name), "Default Keyboard");
    ASSERT_EQ(hidden_lefts.size(), 2u);
    EXPECT_GT(hidden_lefts[0], 8192);
    EXPECT_GT(hidden_lefts[1], 8192);
}

/* A save that fails on Apply shows the alert with the error's number and
 * leaves the dialog open; Cancel then ends it. */
TEST_F(DeskKeyboard, AFailedApplyShowsTheErrorAndLeavesTheDialogOpen)
{
    /* An old keyboard file, and the place of the new one taken by a folder
     * that cannot be removed. */
    ASSERT_EQ(lg_adb_save_keyboard(nullptr), noErr);
    const FSSpec blocker = preference("~Default Keyboard");
    SInt32 id = 0;
    ASSERT_EQ(FSpDirCreate(&blocker, smSystemScript, &id), noErr);
    const FSSpec inside = preference(":~Default Keyboard:inside");
    ASSERT_EQ(FSpCreate(&inside, 0x74747874, 0x54455854, smSystemScript), noErr);
    const OSErr failure = lg_adb_save_keyboard(nullptr);
    ASSERT_NE(failure, noErr);

    std::vector<std::string> fronts;
    std::string number;
    on_pass = [&] {
        WindowPtr front = FrontWindow();
        if (!front)
            return;
        Str255 title{};
        GetWTitle(front, title);
        if (fronts.empty() || fronts.back() != pstr(title))
            fronts.push_back(pstr(title));
        if (pstr(title) != "Keyboard Preferences")
            if (Handle h = lg_dialog_dastrings()[0]; h && *h)
                number = pstr(reinterpret_cast<const unsigned char *>(*h));
    };
    std::thread user([&] {
        int h = 0, v = 0;
        if (!wait_for_front("Keyboard Preferences", &h, &v))
            return;
        const std::string over = std::to_string(h + 200) + " " + std::to_string(v + 60);
        desk_xdotool("mousemove " + over + " sleep 0.3 key Return");
        /* The alert in front (the title the Dialog Manager gives alerts,
         * never shown: an alert has no title bar) and drawn. */
        int left = 0, top = 0, width = 0, height = 0;
        if (!wait_for_front_seen("QAlert", &left, &top))
            x_user_give_up("the alert of the failed Apply in front (the front window is \"" + front_title() + "\")");
        front_size(&width, &height);
        std::string why;
        if (!x_user_wait_still(desk_display(), left, top, width, height, &why))
            x_user_give_up("the alert of the failed Apply drawn: " + why);
        desk_screen_png(0, 0, 1280, 1024, shots("desk_keyboard_failed.png"));
        desk_xdotool("key Return");
        if (wait_for_front("Keyboard Preferences", &h, &v))
            desk_xdotool("mousemove " + over + " sleep 0.3 key Escape");
    });
    const SInt16 ref = OpenDeskAcc(P("Keyboard Preferences..."));
    user.join();
    EXPECT_EQ(ref, ~11);
    ASSERT_EQ(fronts.size(), 3u) << "the dialog, the alert, the dialog again";
    EXPECT_EQ(fronts[0], "Keyboard Preferences");
    EXPECT_EQ(fronts[2], "Keyboard Preferences");
    EXPECT_EQ(number, std::to_string(failure));
}

/* The close box is Cancel: the saved map comes back (here the server's,
 * no file having been written) and nothing is written. */
TEST_F(DeskKeyboard, TheCloseBoxDropsTheChangesLikeCancel)
{
    const int f7 = desk_native_key("F7");
    ASSERT_NE(f7, 0);
    lg_adb_clear_key(kShiftKey);
    lg_adb_remap_keyboard(static_cast<UInt8>(f7), kShiftKey);
    ASSERT_EQ(shift_keys(), "F7");
    std::atomic<bool> closed{false};
    std::thread user([&] {
        int h = 0, v = 0;
        if (wait_for_front("Keyboard Preferences", &h, &v))
            closed = desk_close_window("Keyboard Preferences");
    });
    const SInt16 ref = OpenDeskAcc(P("Keyboard Preferences..."));
    user.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(ref, ~11);
    EXPECT_EQ(shift_keys(), server_shift_);
    EXPECT_FALSE(exists(preference("Default Keyboard")));
}

} // namespace

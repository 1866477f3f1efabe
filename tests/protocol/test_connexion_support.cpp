/*
 * Runs real toolbox dialogs and the program's console window on an X display for tests that derive
 * from LinkXTest. SetUp starts the display side, points the trap table back at the base calls and
 * wraps ModalDialog, so that each pass records the front dialog in one shared DialogLook. Input
 * comes from a single background thread running shell commands, because the test's own thread is
 * held inside the dialog loop meanwhile. Tests then read the console field, which is emptied by
 * reading, or count its pixels. A temporary resource file can stand in for the platform's settings
 * until platform_gone closes and deletes it.
 */
#include "tests/protocol/test_connexion_support.h"

#include "tests/gui/mac_side.h"
#include "tests/shell/shell_test_support.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lorvo_test {

namespace {

// Global because a trap replacement is a plain function with no fixture to reach; it outlives a
// test, so SetUp clears it.
DialogLook g_look;

/* The trap slots of TextEdit's calls, which the model suites' fixture
 * points at its recorders, and of ModalDialog. */
enum : std::size_t { kSetSelect = 0xA9D1 & 0x3FF, kDelete = 0xA9D7 & 0x3FF, kInsert = 0xA9DE & 0x3FF,
                     // The low ten bits of a trap word index the table: 0xA991 & 0x3FF gives
                     // 0x191.
                     kDispatch = 0xA83D & 0x3FF, kModal = 0xA991 & 0x3FF };

template <typename F>
F base(std::size_t slot)
{
    // Reads the base table, not the patched one, so a replacement can call what it replaces
    // without calling itself again.
    return reinterpret_cast<F>(lg_toolbox_base_traptable[slot]);
}

std::string item_text(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, item, &type, &h, &r);
    // A disabled item has itemDisable (128) added to its type: a disabled static text is 136, and
    // masking gives 8, statText. Items of other kinds yield an empty string, which keeps the list
    // of texts aligned with the item numbers.
    const SInt16 t = static_cast<SInt16>(type & ~itemDisable);
    if (t != statText && t != editText)
        return "";
    Str255 s{};
    GetDialogItemText(h, s);
    return from_p(s);
}

/* ModalDialog as it is, with a look at the front dialog before each pass. */
void looking_modaldialog(ModalFilterUPP filter, SInt16 *item)
{
    if (DialogPtr d = FrontWindow()) {
        // The texts are taken on the first pass only. A second dialog in the same test adds none
        // unless the look is reset in between.
        if (g_look.passes == 0)
            for (SInt16 i = 1; i <= CountDITL(d); ++i)
                g_look.texts.push_back(item_text(d, i));
        ++g_look.passes;
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, 1, &type, &h, &r);
        g_look.ok_enabled.push_back(!(type & itemDisable));
        // Overwritten on every pass, so the last values seen remain readable after the dialog has
        // gone.
        if (CountDITL(d) >= 7) {
            g_look.last_item6 = item_text(d, 6);
            g_look.last_item7 = item_text(d, 7);
        }
    }
    base<void (*)(ModalFilterUPP, SInt16 *)>(kModal)(filter, item);
}

} // namespace

// Hands out the shared record itself: assigning a fresh DialogLook to it restarts the recording
// before another dialog.
DialogLook &dialog_look()
{
    return g_look;
}

std::string picture_path(const char *name)
{
    const char *dir = std::getenv("LORVO_SCREENSHOT_DIR");
    return (dir ? std::string(dir) + "/" : ::testing::TempDir()) + name;
}

// A failed ASSERT only leaves this function, so a derived SetUp has to test HasFatalFailure before
// it goes on.
void LinkXTest::SetUp()
{
    ModelTest::SetUp();
    ASSERT_TRUE(ui_start_x("X11_MWM"));
    mac_init();
    const SInt16 programme = open_programme_resources();
    ASSERT_GT(programme, 0);
    start_ui();
    mac_flush_events();
    UseResFile(programme);
    display_ = x_display();
    /* The real port calls: the dialogs draw. */
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA874 & 0x3FF]), 0xA874 & 0x3FF,
                    kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA873 & 0x3FF]), 0xA873 & 0x3FF,
                    kToolboxTrapType);
    /* TextEdit itself, for the dialogs' fields and the console's. */
    for (const std::size_t slot : {kSetSelect, kDelete, kInsert, kDispatch})
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[slot]), slot,
                        kToolboxTrapType);
    NSetTrapAddress(as_proc(&looking_modaldialog), kModal, kToolboxTrapType);
    g_look = DialogLook{};
    /* The version, the region and the bullet as start-up reads them. */
    SqReadVersion();
    SqReadLorvoVersion();
    PfSetFrameWork(2);
    SqMenusInit();
    /* The console window, shown, as start-up makes it: every message of
     * the link goes into its field. */
    SqEnvironInit();
    TxInit();
    console_window_ = TxGetConsole();
    ASSERT_NE(console_window_, nullptr);
    ASSERT_NE(console_window_, console_) << "the console is the window's, not the model suites' field";
    x_pump(100);
}

void LinkXTest::TearDown()
{
    // The typing thread is joined first, so no key is still being sent while the window and the
    // fixture are taken down.
    join_typist();
    x_pump(100);
    platform_gone();
    if (console_window_)
        TxDisposeWindow(console_window_);
    console_window_ = nullptr;
    ModelTest::TearDown();
}

std::string LinkXTest::take_console()
{
    if (!console_window_)
        return "";
    TEHandle te = DiTEGetTE((*console_window_)->champ);
    if (!te)
        return "";
    // The text is copied before TEDelete empties the field; a second call therefore returns only
    // what was written since.
    std::string text(*(*te)->hText, static_cast<std::size_t>((*te)->teLength));
    // TextEdit ends lines with a carriage return, while take_messages splits on newlines.
    std::replace(text.begin(), text.end(), '\r', '\n');
    TESetSelect(0, (*te)->teLength, te);
    TEDelete(te);
    return text;
}

// Empties the console as take_console does. "a\rb\r" gives two lines, with no empty one after the
// last return.
std::vector<std::string> LinkXTest::take_messages()
{
    std::vector<std::string> lines;
    std::istringstream text(take_console());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

int LinkXTest::console_ink()
{
    if (!console_window_)
        return 0;
    x_pump(100);
    TEHandle te = DiTEGetTE((*console_window_)->champ);
    if (!te)
        return 0;
    const Rect r = (*te)->viewRect;
    // Leaves out a one-pixel border on each side: a view 100 wide is counted over 98 pixels.
    return x_non_white_pixels(lg_window_gui_window((*console_window_)->fenetre), r.left + 1, r.top + 1,
                              r.right - r.left - 2, r.bottom - r.top - 2);
}

bool LinkXTest::console_picture(const char *name)
{
    if (!console_window_)
        return false;
    x_pump(100);
    return x_screenshot(lg_window_gui_window((*console_window_)->fenetre), picture_path(name));
}

// Returns at once; the clicks and keys happen while the caller runs its dialog. Titles, texts and
// picture paths go between single quotes in a shell command, so they must not contain one.
void LinkXTest::type_into(const std::string &title, int h, int v, const std::vector<std::string> &steps,
                          const std::string &picture)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous typist
    // is waited for first.
    join_typist();
    const std::string x = "DISPLAY='" + display_ + "' ";
    const std::string search = x + "timeout 20 " LORVO_XDOTOOL " search --sync --onlyvisible --name '^" + title + "'";
    std::string command;
    if (!picture.empty())
        command = search + " >/dev/null; sleep 1.5; " + x + "xwd -root -silent | convert xwd:- -crop 640x400+0+0 '" +
                  picture + "'; ";
    /* A window of that title that is going away fails the search: again. */
    command += "for i in $(seq 20); do " + search + " mousemove --window %1 " + std::to_string(h) + " " +
               std::to_string(v) + " click 1 sleep 0.6 2>/dev/null && break; sleep 0.5; done";
    /* Each step is a command of its own: xdotool's type takes every word
     * after it as text. */
    const std::string tool = "; " + x + "timeout 20 " LORVO_XDOTOOL;
    // The prefix chooses the command, and a step with none of these prefixes is skipped.
    // "wait:1500" sleeps 1.5 seconds. "click:Title 10 20" is cut at its first space into the title
    // and " 10 20", so that title must be a single word followed by coordinates.
    for (const std::string &s : steps) {
        if (s.rfind("key:", 0) == 0)
            command += tool + " key --delay 60 " + s.substr(4) + " sleep 0.1";
        else if (s.rfind("type:", 0) == 0)
            command += tool + " type --delay 30 '" + s.substr(5) + "'; sleep 0.1";
        else if (s.rfind("wait:", 0) == 0)
            command += "; sleep " + std::to_string(std::atoi(s.c_str() + 5) / 1000.0);
        else if (s.rfind("click:", 0) == 0) /* "click:Title 10 20": once that window shows */
            command += tool + " search --sync --onlyvisible --name '^" + s.substr(6, s.find(' ', 6) - 6) +
                       "' sleep 1 mousemove --window %1" + s.substr(s.find(' ', 6)) + " sleep 0.3 click 1 sleep 0.3";
    }
    command += " 2>&1";
    // The command is captured by copy because the local string is gone before the thread finishes.
    typist_ = std::thread([command] {
        const std::string out = x_run(command);
        if (!out.empty())
            std::fprintf(stderr, "%s\n", out.c_str());
    });
}

// Waits a fixed time instead of looking for a window, and sends to whatever has the focus then.
// With 3000 the command starts with a 3 second sleep.
void LinkXTest::keys_later(int ms, const std::vector<std::string> &keys, const std::string &picture)
{
    join_typist();
    const std::string x = "DISPLAY='" + display_ + "' ";
    std::string command = "sleep " + std::to_string(ms / 1000.0) + "; ";
    if (!picture.empty())
        command += x + "xwd -root -silent | convert xwd:- -crop 640x400+0+0 '" + picture + "'; ";
    command += x + LORVO_XDOTOOL;
    for (const std::string &k : keys)
        command += " key --delay 60 " + k + " sleep 0.1";
    command += " 2>&1";
    typist_ = std::thread([command] {
        const std::string out = x_run(command);
        if (!out.empty())
            std::fprintf(stderr, "%s\n", out.c_str());
    });
}

void LinkXTest::join_typist()
{
    // After a join the thread is no longer joinable, so repeated calls, or one with nothing
    // started, do nothing.
    if (typist_.joinable())
        typist_.join();
}

void LinkXTest::platform_gone()
{
    // Zero means no platform file is open, which lets TearDown call this whether or not the test
    // used platform_at.
    if (!ports_file_)
        return;
    CloseResFile(ports_file_);
    UseResFile(saved_file_);
    (void)FSpDelete(&ports_spec_);
    ports_file_ = 0;
}

// Call platform_gone before using this again, since ports_file_ and saved_file_ hold one platform
// only.
void LinkXTest::platform_at(UInt16 port)
{
    SInt16 v = 0;
    SInt32 d = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &v, &d), noErr);
    (void)FSMakeFSSpec(v, d, P("platform under test"), &ports_spec_);
    (void)FSpDelete(&ports_spec_);
    // Noted before the open, which makes the new file current; AddResource below relies on that,
    // and platform_gone puts the old one back.
    saved_file_ = CurResFile();
    FSpCreateResFile(&ports_spec_, 0x3F3F3F3F, 0x3F3F3F3F, -1);
    ASSERT_EQ(ResError(), noErr);
    ports_file_ = FSpOpenResFile(&ports_spec_, fsRdWrPerm);
    ASSERT_GT(ports_file_, 0);
    // The port is stored high byte first: 5000 (0x1388) becomes 0x13, 0x88.
    const UInt8 ports[] = {0, 2, static_cast<UInt8>(port >> 8), static_cast<UInt8>(port),
                           static_cast<UInt8>(port >> 8), static_cast<UInt8>(port)};
    // Once AddResource succeeds the handle belongs to the resource file and is released when that
    // closes, so it must not be disposed of here.
    Handle h = NewHandle(sizeof ports);
    std::memcpy(*h, ports, sizeof ports);
    AddResource(h, 0x4E425223, 131, P("")); /* 'NBR#' */
    ASSERT_EQ(ResError(), noErr);
    const UInt8 hosts[] = {0, 1, 9, 'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't', 127, 0, 0, 1};
    Handle hh = NewHandle(sizeof hosts);
    std::memcpy(*hh, hosts, sizeof hosts);
    AddResource(hh, 0x54435020, 0, P("")); /* 'TCP ' */
    ASSERT_EQ(ResError(), noErr);
}

} // namespace lorvo_test

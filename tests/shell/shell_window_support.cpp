/*
 * Starts the Toolbox and the shell once per process over the X application, then gives each test
 * new shell lists, a full event mask and an empty record of calls. SetUp opens the program's
 * resources before the managers and the shell start, and ends by emptying the event queue. The
 * helpers drive the shell by passes of its main loop or by a key handed straight to its
 * dispatcher, and read back pixels, text and beeps.
 */
#include "tests/shell/shell_window_support.h"

#include "tests/gui/mac_side.h"
#include "tests/shell/shell_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"

#include "resources/startup_table.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/script.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/gui/adb.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/packages.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cstdlib>
#include <sys/stat.h>

namespace lorvo_test {

DialogConventionCalls &dialog_conventions()
{
    static DialogConventionCalls c;
    return c;
}

namespace {

/* The beeps asked before the test began. */
UInt32 g_beeps_before = 0;

Boolean noter_menus_du_dialogue(Boolean on)
{
    dialog_conventions().calls.push_back(on ? "menus off" : "menus on");
    return true;
}

} // namespace

void ShellWindowTest::SetUp()
{
    TrapTablesTest::SetUp();
    ASSERT_TRUE(ui_start_x("X11"));
    mac_init();
    static SInt16 programme = 0;
    // The reference stays in a static, so later tests find it non-zero and do not open the file
    // again.
    if (!programme) {
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f)
            if (f->kind == kLgMemfileApplication) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &programme), noErr);
            }
    }
    ASSERT_GT(programme, 0);
    static const OSErr utilitaires = lg_osutil_initutil();
    (void)utilitaires;
    // Set again for each test, as the current resource file is global state.
    UseResFile(programme);
    /* The program's start-up of the Toolbox and of the shell, once. */
    static bool demarre = false;
    if (!demarre) {
        demarre = true;
        /* What the emulation's start-up does before the program's own
         * start-up (which probes the Drag Manager). */
        mac_init_input();
        lg_util_cursor_init();
        lg_script_init();
        lg_package_initallpacks();
        lg_control_init();
        /* QuickDraw's screen and the Window Manager as start-up makes
         * them, before the program's own InitGraf. */
        start_windows();
        lg_drag_init();
        SqInit();
    }
    x_arm_message_box_reader();
    SqTachesInit();
    SqWindowsInit();
    SqSetFiltre(false);
    SqSetEventMask(0xFFFF);
    SqOublieClics();
    dialog_conventions() = DialogConventionCalls{};
    g_countBeginDialog = 0;
    SqSetAdjustMenuForDialog(&noter_menus_du_dialogue);
    // The count runs for the whole process, so a test's own beeps are the difference from this
    // mark.
    g_beeps_before = lg_osutil_beep_count();
    FlushEvents(everyEvent, 0);
}

void ShellWindowTest::TearDown()
{
    SqSetAdjustMenuForDialog(nullptr);
    x_pump(30);
    TrapTablesTest::TearDown();
}

void ShellWindowTest::run_loop(int ms)
{
    // Each pass counts as 20 whatever time it took, so 400 makes 20 passes.
    for (int t = 0; t < ms; t += 20) {
        SqMainStep();
        x_pump(10);
    }
}

std::uintptr_t ShellWindowTest::drawable(WindowPtr w)
{
    /* The canvas: what the window shows on the screen. */
    return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
}

std::vector<std::uint32_t> ShellWindowTest::pixels(WindowPtr w, const Rect &r)
{
    x_pump(30);
    // A Rect lists top, left, bottom, right, the last two excluded: {42, 32, 68, 68} reads 36 by
    // 26 pixels from x 32, y 42.
    return sx_rgb_pixels(drawable(w), r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string ShellWindowTest::screenshot(WindowPtr w, const std::string &name)
{
    const char *dir = std::getenv("LORVO_SHOTS");
    const std::string base = dir && *dir ? dir : "/tmp";
    ::mkdir(base.c_str(), 0777);
    const std::string png = base + "/" + name + ".png";
    x_pump(50);
    return sx_screenshot(drawable(w), png) ? png : std::string();
}

void ShellWindowTest::key(char c, std::uint16_t modifiers, std::uint8_t key_code)
{
    EventRecord e{};
    e.what = keyDown;
    // The character fills the low byte and the key code the next one: '\r' with code 0x24 gives
    // 0x240D. Going through unsigned char keeps a character above 0x7F from spreading its sign
    // over the key code.
    e.message = static_cast<std::uintptr_t>(static_cast<unsigned char>(c)) | (std::uintptr_t{key_code} << 8);
    e.modifiers = modifiers;
    e.when = TickCount();
    SqDispatchEvent(&e);
}

std::string ShellWindowTest::te_text(TEHandle te)
{
    if (!te || !(*te)->hText)
        return {};
    return std::string(*(*te)->hText, static_cast<std::size_t>((*te)->teLength));
}

int ShellWindowTest::beeps()
{
    return static_cast<int>(lg_osutil_beep_count() - g_beeps_before);
}

SInt16 ShellWindowTest::last_beep_length()
{
    // The last duration may come from an earlier test, so it counts only once this test has
    // beeped.
    return beeps() > 0 ? lg_osutil_last_beep_duration() : 0;
}

} // namespace lorvo_test

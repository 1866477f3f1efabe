/* Shared by the shell's window suites: the whole Toolbox started as the
 * program starts it (the X application on the fixture's display, the
 * System and the program's resources, the shell's SqInit), the shell's
 * lists made anew for every test, a recorder of what the shell's dialog
 * conventions ask of the menus (through their hook), and helpers to run the main loop, type keys
 * and read a window's pixels. */
#ifndef LORVO_TESTS_SHELL_SHELL_WINDOW_SUPPORT_H
#define LORVO_TESTS_SHELL_SHELL_WINDOW_SUPPORT_H

#include "tests/traps/trap_test_support.h"

#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* What the dialog conventions asked of the menus: "menus off" when a
 * modal-level dialog began, "menus on" when the last one ended. */
struct DialogConventionCalls {
    std::vector<std::string> calls;
};
DialogConventionCalls &dialog_conventions();

class ShellWindowTest : public TrapTablesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Runs passes of the main loop (events, updates, idle) for about ms. */
    void run_loop(int ms);
    /* The window's X drawable, its pixels as 0xRRGGBB. */
    static std::uintptr_t drawable(WindowPtr w);
    static std::vector<std::uint32_t> pixels(WindowPtr w, const Rect &r);
    /* A PNG of the window under the test's shots directory; its path. */
    static std::string screenshot(WindowPtr w, const std::string &name);
    /* Sends a key to the shell's dispatcher as a key-down event. */
    static void key(char c, std::uint16_t modifiers = 0, std::uint8_t key_code = 0);
    /* The text of a TextEdit record. */
    static std::string te_text(TEHandle te);
    /* The beeps the real SysBeep rang since the test started, and the
     * duration the last of them asked for (0 when none rang). */
    static int beeps();
    static SInt16 last_beep_length();
};

} // namespace lorvo_test

#endif

/* Shared by the shell's suites: the emulation started on the shared display
 * (files, resources, events, QuickDraw, the Window, Menu and Dialog
 * Managers, TextEdit), the console over the model suites' field (its
 * TextEdit record recorded), the shell's lists
 * made anew for every test, and two patched slots: Alert records what it
 * would show, and WaitNextEvent answers the events a test scripts and
 * counts the sleeps it is asked for. */
#ifndef LORVO_TESTS_SHELL_SHELL_TEST_SUPPORT_H
#define LORVO_TESTS_SHELL_SHELL_TEST_SUPPORT_H

#include "tests/model/model_test_support.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lorvo_test {

/* A Pascal string kept alive for the call. */
struct P {
    unsigned char bytes[256];
    explicit P(const std::string &s);
    operator const unsigned char *() const { return bytes; }
    operator unsigned char *() { return bytes; }
};
std::string from_p(const unsigned char *p);

/* What the patched slots saw and answer. */
struct PatchedCalls {
    std::vector<std::string> calls;           /* "ParamText a|b|c|d", "Alert 1024" */
    std::vector<std::string> params;          /* the alert's ^0 text */
    /* WaitNextEvent through its slot: the events to answer, then null
     * events; the sleep of every call. */
    std::deque<EventRecord> events;
    std::vector<std::uint32_t> sleeps;
    bool real_wait = false;                   /* use the real Event Manager */
};
PatchedCalls &patched();

/* A window of the real Window Manager, shown, at a place of its own on
 * the screen, disposed of at the end of the scope. */
struct TestWindow {
    explicit TestWindow(SInt16 procID = documentProc, bool visible = true);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;
    WindowPtr ptr() const { return w; }
    WindowPtr w = nullptr;
};

/* A dialog of the real Dialog Manager over items of static text (type
 * each, item 1 first), disposed of at the end of the scope. */
struct TestDialog {
    TestDialog(SInt16 procID, const std::vector<SInt16> &types);
    ~TestDialog();
    TestDialog(const TestDialog &) = delete;
    TestDialog &operator=(const TestDialog &) = delete;
    DialogPtr ptr() const { return d; }
    DialogPtr d = nullptr;
};

class ShellTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* Alert and WaitNextEvent through their patched slots. */
    void patch_slots();
};

/* The program's own resource file opened above the System file, as the
 * launch of the program opens it; once per process. Its reference. */
SInt16 open_programme_resources();

/* A key-down event of the character with those modifiers. */
EventRecord key_event(char c, std::uint16_t modifiers, std::uint8_t key_code = 0);

/* QuickDraw, the Font and Window Managers and TextEdit started, once per
 * process. */
void start_toolbox_once();

/* The port calls back in their slots as QuickDraw's own, where the model
 * suites' console field put its own. */
void use_quickdraw_port_calls();

/* An empty menu bar, and the shell's tasks, windows and menus started with
 * its event filter off, every event wanted, and no click remembered. */
void start_shell_events();

} // namespace lorvo_test

#endif

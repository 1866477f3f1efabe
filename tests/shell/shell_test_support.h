/* Shared by the shell's suites without a display: the emulation's core
 * started (files, resources, events, menus), the console over the model
 * suites' fake text field (the console window's text field is not built
 * yet), the shell's lists made anew for every test, and recorders for the
 * Toolbox calls whose managers are not built yet (the Window and Dialog
 * Managers), patched into their trap slots. */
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

/* A window record made by hand (the Window Manager is not built yet):
 * kind, visibility and variant are what the shell reads of it. */
struct HandWindow {
    WindowRecord record{};
    SInt16 variant = 0;
    WindowPtr ptr() { return reinterpret_cast<WindowPtr>(&record); }
};

/* What the recorders of the unbuilt managers' calls saw and answer. */
struct UnbuiltCalls {
    std::vector<std::string> calls;           /* "Alert 1024", "ParamText <text>" ... */
    std::vector<std::string> params;          /* ParamText's first string */
    WindowPtr front = nullptr;                /* FrontWindow's answer */
    std::vector<HandWindow *> windows;        /* for GetWVariant */
    bool dialog_event = false;                /* IsDialogEvent's answer */
    DialogPtr dialog_hit = nullptr;           /* DialogSelect's dialog */
    SInt16 item_hit = 0;                      /* and item */
    SInt16 item_type = 8 + 128;               /* GetDialogItem's type */
    WindowPtr found = nullptr;                /* FindWindow's window */
    SInt16 part = 0;                          /* and part */
    /* WaitNextEvent through its slot: the events to answer, then null
     * events; the sleep of every call. */
    std::deque<EventRecord> events;
    std::vector<std::uint32_t> sleeps;
    bool real_wait = false;                   /* use the real Event Manager */
};
UnbuiltCalls &unbuilt();

class ShellTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* The Window Manager's and Dialog Manager's calls the shell makes,
     * recorded in their slots; WaitNextEvent through its recorder. */
    void patch_unbuilt();
};

/* The program's own resource file opened above the System file, as the
 * launch of the program opens it; once per process. Its reference. */
SInt16 open_programme_resources();

/* A key-down event of the character with those modifiers. */
EventRecord key_event(char c, std::uint16_t modifiers, std::uint8_t key_code = 0);

} // namespace lorvo_test

#endif

/* Shared by the input suites: a start of the emulation as far as the
 * keyboard needs it (volumes over a directory of the test, the System file
 * compiled into the program, the Event Manager and the ADB bus), and the
 * events the drivers queued. */
#ifndef LORVO_TESTS_GUI_INPUT_TEST_SUPPORT_H
#define LORVO_TESTS_GUI_INPUT_TEST_SUPPORT_H

#include "resources/startup_table.h"
#include "tests/common/test_support.h"
#include "tests/gui/window_manager_spy.h"
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/core/base.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace lorvo_test {

/* A queued event as the drivers left it. */
struct QueuedEvent {
    UInt16 what;
    std::uintptr_t message;
    WindowPtr window;
    UInt16 tag;
    Point where;
    std::uintptr_t extra;
};

/* Every queued event, oldest first; the queue is emptied. */
inline std::vector<QueuedEvent> take_events()
{
    std::vector<QueuedEvent> out;
    for (QElemPtr q = EventQueue.qHead; q; q = q->qLink) {
        const EvQEl *e = reinterpret_cast<const EvQEl *>(q);
        out.push_back({e->evtQWhat, e->evtQMessage, e->evtQWindow, e->evtQTag, e->evtQWhere, e->evtQExtra});
    }
    lg_event_flusheventstrap(0xFFFF);
    return out;
}

/* Their messages only. */
inline std::vector<std::uintptr_t> take_messages(UInt16 what)
{
    std::vector<std::uintptr_t> out;
    for (const QueuedEvent &e : take_events())
        if (e.what == what)
            out.push_back(e.message);
    return out;
}

/* The volumes, the System file and the Preferences folder are set up once
 * per process (mac_init: the File Manager keeps its drives for the life of
 * the process); each test starts with a fresh event queue and bus and
 * without a keyboard file. */
/* The application's display, hidden from the keyboard for a test that
 * builds its map without one (the application started by another suite of
 * the process stays open), and given back; in gui_test_support.cpp. */
void *hide_app_display();
void restore_app_display(void *display);

class InputTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        if (!display())
            hidden_display_ = hide_app_display();
        mac_init();
        remove_keyboard_files();
        InitEvents();
        SysEvtMask = static_cast<SInt16>(0xFFFF); /* key-ups too */
        input_calls() = InputCalls{};
        gui_kmap_set_display(display(), false);
        lg_adb_init();
        take_events();
    }
    void TearDown() override
    {
        take_events();
        remove_keyboard_files();
        gui_kmap_set_display(nullptr, false);
        restore_app_display(hidden_display_);
        hidden_display_ = nullptr;
        TrapTablesTest::TearDown();
    }
    void *hidden_display_ = nullptr;
    /* The display the keyboard map is built from; none here. */
    virtual struct _XDisplay *display() { return nullptr; }
    /* A file or folder of the Preferences folder. */
    static FSSpec preference(const char *name)
    {
        SInt16 v = 0;
        SInt32 d = 0;
        EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &v, &d), noErr);
        FSSpec s{};
        Str255 n;
        lg_base_strc2p(name, n);
        FSMakeFSSpec(v, d, n, &s); /* the caller's call reports a missing item */
        return s;
    }
    /* Through the File Manager, so that its cache sees them go. */
    static void remove_keyboard_files()
    {
        for (const char *name : {"Default Keyboard", ":~Default Keyboard:inside", "~Default Keyboard"}) {
            const FSSpec s = preference(name);
            FSpDelete(&s);
        }
    }

};

} // namespace lorvo_test

#endif

/* The editor's windows while a modal dialog runs: an update of one of them
 * that reaches the dialog's filter, or the default modal hook the editor
 * gives the library's dialogs, is drawn at once through the window's
 * update procedure; the dialog's own update and other events are left to
 * the Dialog Manager. */
#include "tests/shell/shell_test_support.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

int g_updates = 0;

void souris(Point *, UInt32, EventModifiers) {}
void touche(SInt16, EventModifiers, std::uintptr_t, UInt32) {}
void mise_a_jour(UInt8)
{
    ++g_updates;
}
void fermeture(EventModifiers) {}

using Filter = Boolean (*)(DialogPtr, EventRecord *, SInt16 *);

class ModalUpdates : public ShellTest {};

TEST_F(ModalUpdates, AnotherWindowsUpdateIsDrawnUnderTheDialog)
{
    TestWindow document;
    TestDialog dialogue(dBoxProc, {statText});
    ASSERT_NE(document.ptr(), nullptr);
    ASSERT_NE(dialogue.ptr(), nullptr);
    SqAddWindow(document.ptr(), &souris, &touche, &mise_a_jour, &fermeture, nullptr, nullptr, false);
    struct Case {
        const char *name;
        Filter filter;
        EventKind what;
        WindowPtr window;
        int updates;
    };
    const Case cases[] = {
        {"the filter, the document's update", &SdStandardFilter, updateEvt, document.ptr(), 1},
        {"the hook, the document's update", &SqDefaultModalHook, updateEvt, document.ptr(), 1},
        {"the filter, the dialog's update", &SdStandardFilter, updateEvt, dialogue.ptr(), 0},
        {"the hook, the dialog's update", &SqDefaultModalHook, updateEvt, dialogue.ptr(), 0},
        {"the hook, an activation of the document", &SqDefaultModalHook, activateEvt, document.ptr(), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        g_updates = 0;
        EventRecord e{};
        e.what = k.what;
        e.message = static_cast<long>(reinterpret_cast<std::uintptr_t>(k.window));
        SInt16 item = 0;
        EXPECT_FALSE(k.filter(dialogue.ptr(), &e, &item)) << "no item chosen";
        EXPECT_EQ(item, 0);
        EXPECT_EQ(g_updates, k.updates);
    }
    SqRmveWind(document.ptr());
}

/* A window the shell keeps no record of (a palette of its own making):
 * its update is taken, so that it does not come back at every turn ahead
 * of the windows behind it. */
TEST_F(ModalUpdates, AnUnrecordedWindowsUpdateIsTakenAllTheSame)
{
    TestWindow palette;
    TestDialog dialogue(dBoxProc, {statText});
    ASSERT_NE(palette.ptr(), nullptr);
    for (Filter filter : {&SdStandardFilter, &SqDefaultModalHook}) {
        SetPort(palette.ptr());
        InvalRect(&palette.ptr()->portRect);
        ASSERT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(palette.ptr())->updateRgn));
        EventRecord e{};
        e.what = updateEvt;
        e.message = static_cast<long>(reinterpret_cast<std::uintptr_t>(palette.ptr()));
        SInt16 item = 0;
        EXPECT_FALSE(filter(dialogue.ptr(), &e, &item));
        EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(palette.ptr())->updateRgn)) << "the update was taken";
    }
}

} // namespace

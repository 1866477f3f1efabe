/* The shell's small dialogs as a user meets them: real dialogs of the
 * Dialog Manager on the display under mwm, run by ModalDialog with the
 * shell's standard filter, answered by keys that xdotool types into them
 * from beside the program. */
#include "tests/gui/mac_side.h"
#include "tests/shell/shell_test_support.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/esthetic.h"
#include "editor/model/modelfile.h"
#include "editor/model/objetpi.h"
#include "editor/shell/sq_conventions.h"

#include "toolbox/core/lowmem.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/LowMem.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

/* What the dialog showed when ModalDialog first ran in it. */
std::string g_item4;
std::string g_item6;
bool g_ok_enabled = true;
int g_modal_calls = 0;
std::string g_screenshot;

/* Where the pictures of the dialogs go: LORVO_SCREENSHOT_DIR when set (to
 * keep them), else the test's own temporary directory. */
std::string picture(const char *name)
{
    const char *dir = std::getenv("LORVO_SCREENSHOT_DIR");
    return (dir ? std::string(dir) + "/" : ::testing::TempDir()) + name;
}

std::string item_text(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, item, &type, &h, &r);
    Str255 t{};
    GetDialogItemText(h, t);
    return from_p(t);
}

/* ModalDialog as it is, with a look at the front dialog before each pass. */
void looking_modaldialog(ModalFilterUPP filter, SInt16 *item)
{
    DialogPtr d = FrontWindow();
    if (d && g_modal_calls++ == 0)
        g_item4 = item_text(d, 4);
    if (d) {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, 1, &type, &h, &r);
        g_ok_enabled = !(type & itemDisable);
    }
    using Real = void (*)(ModalFilterUPP, SInt16 *);
    reinterpret_cast<Real>(lg_toolbox_base_traptable[0xA991 & 0x3FF])(filter, item);
}

class ShellDialogsX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11_MWM"));
        mac_init();
        ASSERT_GT(open_programme_resources(), 0);
        start_ui();
        mac_flush_events();
        display_ = x_display();
        g_item4.clear();
        g_modal_calls = 0;
        g_ok_enabled = true;
        g_screenshot.clear();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&looking_modaldialog), 0xA991 & 0x3FF,
                        kToolboxTrapType);
    }
    void TearDown() override
    {
        if (typist_.joinable())
            typist_.join();
        x_pump(100);
        TrapTablesTest::TearDown();
    }

    /* Once a window whose title begins so shows, clicks a label of it at
     * (h, v) of the window, which gives it the focus, and types the keys
     * (xdotool key names, one after the other), from a thread of its own
     * while the dialog runs. */
    void type_into(const std::string &title, int h, int v, const std::vector<std::string> &keys)
    {
        const std::string x = "DISPLAY='" + display_ + "' ";
        std::string command;
        /* The first dialog of a test is photographed once it shows. */
        if (!g_screenshot.empty()) {
            command = x + LORVO_XDOTOOL " search --sync --onlyvisible --name '^" + title + "' >/dev/null; sleep 2; " +
                      x + "xwd -root -silent | convert xwd:- -crop 640x400+0+0 '" + g_screenshot + "'; ";
            g_screenshot.clear();
        }
        command += x + LORVO_XDOTOOL " search --sync --onlyvisible --name '^" +
                              title + "' mousemove --window %1 " + std::to_string(h) + " " +
                              std::to_string(v) + " click 1 sleep 0.3";
        for (const std::string &k : keys)
            command += " key --delay 60 " + k + " sleep 0.1";
        command += " 2>&1";
        typist_ = std::thread([command] {
            const std::string out = x_run(command);
            if (!out.empty())
                std::fprintf(stderr, "%s\n", out.c_str());
        });
    }

    std::string display_;
    std::thread typist_;
};

TEST_F(ShellDialogsX, TheCloseQuestionAnswersSaveCancelAndDontSave)
{
    struct Case {
        std::vector<std::string> keys;
        SInt16 answer;
    };
    const Case cases[] = {
        {{"Return"}, 2},          /* Save, the default */
        {{"KP_Enter"}, 2},
        {{"Escape"}, 1},          /* Cancel */
        {{"super+period"}, 1},
    };
    g_screenshot = picture("close_question.png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.front());
        g_modal_calls = 0;
        type_into("Close$", 40, 30, c.keys);
        const SInt16 answer = FlDialogClose(nullptr);
        typist_.join();
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(g_item4, "Before Leaving/Closing, Save File \xCA?") << "an unnamed file";
}

TEST_F(ShellDialogsX, TheScaleIsStoredOnlyWithinItsRange)
{
    struct Case {
        std::vector<std::string> keys;
        SInt16 answer;
        UInt16 after;
    };
    const Case cases[] = {
        {{"4", "Return"}, 1, 4},
        {{"3", "2", "0", "0", "Return"}, 1, 3200},
        {{"3", "Return"}, 0, 100},
        {{"3", "2", "0", "1", "Return"}, 0, 100},
        {{"a", "b", "c", "Return"}, 0, 100},
        {{"9", "9", "9", "9", "9", "Return"}, 0, 100},
        {{"5", "0", "Escape"}, 0, 100},
    };
    g_screenshot = picture("scale.png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.front() + std::to_string(c.keys.size()));
        UInt16 echelle = 100;
        type_into("Scale$", 30, 30, c.keys);
        EXPECT_EQ(StGetEchelle(&echelle), c.answer);
        typist_.join();
        EXPECT_EQ(echelle, c.after);
    }
}

TEST_F(ShellDialogsX, TheRoundingAnswersTheTypedValueAndRefusesAbove99)
{
    struct Case {
        std::vector<std::string> keys;
        SInt16 answer;
    };
    const Case cases[] = {
        {{"2", "0", "Return"}, 20},
        {{"Return"}, -1},                          /* unchanged */
        {{"3", "0", "Escape"}, -1},                /* Cancel */
        {{"1", "2", "0", "Return", "Escape"}, -1}, /* OK disabled: Return is refused */
    };
    g_screenshot = picture("rounding.png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.front() + std::to_string(c.keys.size()));
        type_into("Round Corners", 30, 20, c.keys);
        EXPECT_EQ(PIDialogueArrondi(16), c.answer);
        typist_.join();
    }
    EXPECT_FALSE(g_ok_enabled) << "120 disabled OK";
}

} // namespace

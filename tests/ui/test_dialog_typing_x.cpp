/* Keys typed into a dialog's text field while the program runs it: xdotool
 * gives the dialog's window the focus as a user would and presses the keys
 * one at a time, under the Motif window manager, while ModalDialog waits
 * and answers them. Every letter arrives once, in order, and Return
 * answers the default button without adding a letter. */
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/typing_x_side.h"
#include "tests/ui/ui_start.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

enum : SInt16 { kOK = 1, kField = 2 };

const std::vector<RItem> kItems = {
    {80, 200, 100, 270, ctrlItem + btnCtrl, "OK"},
    {20, 20, 36, 270, editText, ""},
};

/* What the filter saw: the character of every key and auto-key event. */
std::string seen;
// Counted in ticks, 60 to the second. The filter and the test's loop both read it, so a run whose
// Return never arrives ends in both places.
UInt32 deadline = 0;

// Notes the character and then hands the event on, so Return is in seen as well although it must
// not reach the field.
Boolean typing_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    if (event->what == keyDown || event->what == autoKey) {
        seen += event->what == autoKey ? "(auto)" : "";
        seen += static_cast<char>(event->message & charCodeMask);
    }
    // Taking the event with item 0 makes ModalDialog come back without a choice. The test's loop
    // then finds the deadline passed and stops instead of waiting for ever.
    if (TickCount() > deadline) {
        *item = 0;
        return true;
    }
    return StdFilterProc(d, event, item);
}

struct Typing {
    const char *text;
    int delay_ms;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it when a case
// fails.
void PrintTo(const Typing &t, std::ostream *out)
{
    *out << '"' << t.text << "\" every " << t.delay_ms << " ms";
}

class TypingIntoAField : public ::testing::TestWithParam<Typing> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_typing_start());
        mac_init();
        start_windows();
        lg_control_init();
        FlushEvents(everyEvent, 0);
        const Rect bounds{100, 100, 220, 400};
        dialog_ = NewDialog(nullptr, &bounds, P("Typing"), true, movableDBoxProc, reinterpret_cast<WindowPtr>(-1),
                            false, 0, handle_of(ditl_bytes(kItems)));
        ASSERT_NE(dialog_, nullptr);
        ASSERT_EQ(SetDialogDefaultItem(dialog_, kOK), noErr);
        SetPort(dialog_);
        DrawDialog(dialog_);
        /* Shown on the server, its exposure taken, before keys are typed. */
        bool drawn = false;
        EventRecord e;
        // Up to 1000 looks 10 ms apart, about ten seconds. EventAvail lets pending events be taken
        // in but leaves them in the queue.
        for (int i = 0; i < 1000 && !drawn; ++i) {
            EventAvail(everyEvent, &e);
            drawn = x_window_drawn(lg_window_gui_window(dialog_));
            if (!drawn)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(drawn) << "the dialog viewable and its exposure taken";
    }
    void TearDown() override
    {
        // Still null when SetUp stopped at an assertion before the dialog was made.
        if (dialog_)
            DisposeDialog(dialog_);
        x_handle_sent();
    }
    std::string field_text()
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dialog_, kField, &type, &h, &r);
        return text_of(h);
    }
    DialogPtr dialog_ = nullptr;
};

TEST_P(TypingIntoAField, EveryLetterArrivesOnceAndReturnAnswersOK)
{
    const Typing t = GetParam();
    // xdotool wants key names parted by spaces: "alice" becomes " a l i c e Return".
    std::string keys;
    for (const char *c = t.text; *c; ++c)
        keys += std::string(" ") + *c;
    keys += " Return";
    seen.clear();
    // 60 * 30 is 1800 ticks, about thirty seconds. It is set before the typing starts because the
    // filter compares against it from the first event.
    deadline = TickCount() + 60 * 30;
    const int pid = x_type_in_background(x_shell_window(lg_window_gui_window(dialog_)), keys, t.delay_ms);
    ASSERT_GT(pid, 0);
    SInt16 item = 0;
    // The field is an enabled item, so ModalDialog returns for typing in it too. Only kOK or the
    // deadline ends the loop.
    do
        ModalDialog(&typing_filter, &item);
    while (item != kOK && TickCount() <= deadline);
    bool ok = false;
    // The typing process is waited for before the checks, so its result is known and no key of
    // this case can fall into the next one's dialog.
    while (!x_typing_ended(pid, &ok))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ok) << "xdotool";
    EXPECT_EQ(item, kOK) << "Return answers the default button; keys seen: " << seen;
    EXPECT_EQ(field_text(), t.text) << "keys seen: " << seen;
    DrawDialog(dialog_);
    EXPECT_TRUE(x_window_png(lg_window_gui_window(dialog_),
                             std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_typed_" + t.text + ".png"));
}

INSTANTIATE_TEST_SUITE_P(DialogTypingX, TypingIntoAField,
                         ::testing::Values(Typing{"secret", 250}, Typing{"alice", 250}, Typing{"trials", 250},
                                           Typing{"excellence", 40}),
                         [](const ::testing::TestParamInfo<Typing> &i) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "secret_every_250ms".
                             return std::string(i.param.text) + "_every_" + std::to_string(i.param.delay_ms) + "ms";
                         });

} // namespace

/* What a shown dialog puts on the screen after it changes, read back from
 * the X server: a push button retitled while its dialog shows (the default
 * one with its ring too) draws its new title; a document window behind a
 * modal dialog that needs drawing is drawn while the dialog still runs,
 * by the application's default modal hook. */
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_start.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* The rows a title's capitals take at the least. */
constexpr int kTextRows = 6;

/* How many rows of the rectangle of the window's canvas hold ink: a line
 * of text fills several, a frame's or a ring's edge one or two. */
int inked_rows(void *gw, const Rect &r)
{
    int rows = 0;
    for (int y = r.top; y < r.bottom; ++y)
        if (x_dark_pixels(gw, r.left, y, r.right, y + 1) > 0)
            ++rows;
    return rows;
}

/* Whether a line of text shows in the rectangle within ms milliseconds. */
bool text_within(void *gw, const Rect &r, int ms)
{
    return x_until([&] { return inked_rows(gw, r) >= kTextRows; }, ms);
}

enum : SInt16 { kAct = 1, kOther = 2 };

const std::vector<RItem> kItems = {
    {90, 200, 110, 280, ctrlItem + btnCtrl, "Print"},
    {90, 100, 110, 180, ctrlItem + btnCtrl, "Cancel"},
};

class RedrawX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_dialogs_x());
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override
    {
        lg_darudivo_app_info.defaultModalHook = nullptr;
        if (dialog_)
            DisposeDialog(dialog_);
        if (window_)
            DisposeWindow(window_);
        x_handle_sent();
    }
    DialogPtr dialog(const Rect &bounds)
    {
        dialog_ = NewDialog(nullptr, &bounds, P("Job"), true, movableDBoxProc, reinterpret_cast<WindowPtr>(-1),
                            false, 0, handle_of(ditl_bytes(kItems)));
        EXPECT_NE(dialog_, nullptr);
        if (!dialog_)
            return nullptr;
        EXPECT_TRUE(x_until([this] { return x_window_drawn(lg_window_gui_window(dialog_)); }))
            << "waited for the dialog viewable and its exposure taken";
        SetPort(dialog_);
        DrawDialog(dialog_);
        return dialog_;
    }
    ControlHandle button(SInt16 n, Rect *r)
    {
        SInt16 type = 0;
        Handle h = nullptr;
        GetDialogItem(dialog_, n, &type, &h, r);
        return reinterpret_cast<ControlHandle>(h);
    }
    DialogPtr dialog_ = nullptr;
    WindowPtr window_ = nullptr;
};

/* The middle of a button's item, where its title is and no frame. */
Rect title_area(Rect r)
{
    InsetRect(&r, 8, 5);
    return r;
}

TEST_F(RedrawX, ARetitledButtonDrawsItsNewTitle)
{
    struct Case {
        SInt16 item;
        bool made_default;
        const char *title;
    };
    const Case cases[] = {
        {kAct, true, "Save"},
        {kOther, false, "Stop"},
        {kAct, true, "Print"},
    };
    DialogPtr d = dialog(Rect{80, 80, 200, 380});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(SetDialogDefaultItem(d, kAct), noErr);
    void *gw = lg_window_gui_window(d);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        Rect r{};
        ControlHandle c = button(k.item, &r);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(text_within(gw, title_area(r), 2000)) << "the title drawn before the change";
        SetControlTitle(c, P(k.title));
        /* The button's exposure, which draws the new title, handled. */
        x_handle_sent();
        Str255 now;
        GetControlTitle(c, now);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(now + 1), now[0]), k.title);
        EXPECT_TRUE(text_within(gw, title_area(r), 2000))
            << "the new title is on the screen; inked rows " << inked_rows(gw, title_area(r));
        /* The button stays where its item is: the click in its middle. */
        const XCanvasWidget w = x_canvas_widget(gw, k.item == kAct ? "Print" : "Cancel");
        ASSERT_TRUE(w.found);
        EXPECT_TRUE(w.managed);
        EXPECT_LE(w.x, r.left);
        EXPECT_LE(w.y, r.top);
        EXPECT_GE(w.x + w.width, r.right);
        EXPECT_GE(w.y + w.height, r.bottom);
    }
    EXPECT_TRUE(x_window_png(gw, std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_retitled.png"));
}

/* The application's update of its own windows, as a program gives it in
 * its start-up block: its window painted black between BeginUpdate and
 * EndUpdate. */
WindowPtr painted_window = nullptr;
int hook_updates = 0;
Boolean paint_updates(DialogPtr, EventRecord *event, SInt16 *)
{
    if (event->what != updateEvt || reinterpret_cast<WindowPtr>(event->message) != painted_window)
        return false;
    ++hook_updates;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(painted_window);
    BeginUpdate(painted_window);
    const Rect all = painted_window->portRect;
    PaintRect(&all);
    EndUpdate(painted_window);
    SetPort(saved);
    return false;
}

/* The print dialogs' filter: the standard dragging filter; the loop ends
 * at the first null event after the window was drawn, or after enough
 * turns. */
int filter_turns = 0;
Boolean until_drawn(DialogPtr d, EventRecord *event, SInt16 *item)
{
    ++filter_turns;
    ModalFilterUPP standard = nullptr;
    lg_dialog_get_sfp_with_drag(&standard);
    if (standard && standard(d, event, item))
        return true;
    if ((event->what == nullEvent && hook_updates > 0) || filter_turns > 400) {
        *item = 99;
        return true;
    }
    return false;
}

TEST_F(RedrawX, AWindowBehindAModalDialogIsDrawnWhileItRuns)
{
    const Rect bounds{60, 400, 200, 600};
    window_ = NewWindow(nullptr, &bounds, P("model"), true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(window_, nullptr);
    painted_window = window_;
    hook_updates = 0;
    filter_turns = 0;
    lg_darudivo_app_info.defaultModalHook = reinterpret_cast<ProcPtr>(&paint_updates);
    ASSERT_TRUE(x_until([this] { return x_window_drawn(lg_window_gui_window(window_)); }))
        << "waited for the window viewable and its exposure taken";
    /* Served now, as the application's main loop would. */
    EventRecord e{};
    while (GetNextEvent(updateMask, &e))
        paint_updates(nullptr, &e, nullptr);
    DialogPtr d = dialog(Rect{80, 80, 200, 380});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(FrontWindow(), d);
    /* The window is cleared and must be drawn again under the dialog. */
    hook_updates = 0;
    SetPort(window_);
    const Rect all = window_->portRect;
    EraseRect(&all);
    InvalRect(&all);
    SetPort(d);
    void *gw = lg_window_gui_window(window_);
    const Rect middle{20, 20, 60, 60};
    ASSERT_EQ(x_dark_pixels(gw, middle.left, middle.top, middle.right, middle.bottom), 0) << "cleared first";
    SInt16 item = 0;
    ModalDialog(&until_drawn, &item);
    EXPECT_EQ(item, 99);
    EXPECT_GE(hook_updates, 1) << "the update went to the application's hook";
    EXPECT_EQ(FrontWindow(), d) << "the dialog still up";
    EXPECT_EQ(x_dark_pixels(gw, middle.left, middle.top, middle.right, middle.bottom), 40 * 40)
        << "the window drawn while the dialog runs";
}

} // namespace

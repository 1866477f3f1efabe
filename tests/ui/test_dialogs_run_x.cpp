/* Dialogs and alerts run for real on the shared display: a dialog built
 * from 'DLOG', 'DITL', 'dctb' and 'ictb' resources of a file on disk,
 * shown by the Window Manager, typed into and clicked with xdotool, run by
 * ModalDialog with and without filters; items hidden, shown, appended and
 * removed while it shows; alerts drawn as dialogs with their icon, and as
 * native message boxes; the colour picker. */
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Notification.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/common/x_user_wait.h"
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_x_side.h"
#include "tests/ui/ui_start.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/script.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"
#include "toolbox/ui/window_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr ResType kDLOG = 0x444C4F47, kDITL = 0x4449544C, kALRT = 0x414C5254, kICON = 0x49434F4E;
constexpr ResType kDctb = 0x64637462, kIctb = 0x69637462;

enum : SInt16 { kOK = 1, kCancel = 2, kPrompt = 3, kName = 4, kPlace = 5, kKeep = 6, kUser = 7 };

/* The items of the dialog the suite runs. */
const std::vector<RItem> kItems = {
    {160, 240, 180, 320, ctrlItem + btnCtrl, "OK"},
    {160, 140, 180, 220, ctrlItem + btnCtrl, "Cancel"},
    {8, 10, 36, 320, statText + itemDisable, "Name of ^0:"},
    {44, 20, 60, 200, editText, ""},
    {74, 20, 90, 200, editText, "init"},
    {104, 20, 122, 200, ctrlItem + chkCtrl, "Keep"},
    {104, 250, 144, 320, userItem + itemDisable, ""},
};

std::vector<UInt8> be(std::initializer_list<int> words)
{
    std::vector<UInt8> out;
    for (int w : words)
        put_be16(out, w);
    return out;
}

/* Runs the application's X loop until the window is shown on the server
 * with its exposure taken (10 s at most). */
bool until_drawn(WindowPtr w)
{
    return x_until([w] { return x_window_drawn(lg_window_gui_window(w)); });
}

/* Thrown out of a modal loop that ran past its limit. */
struct ModalTimeout {};

/* While it lives, every pass of a modal loop through the WaitNextEvent
 * trap looks at the clock first, and past the limit leaves the loop by
 * ModalTimeout: a key or click the dialog never took then fails the test
 * at once instead of leaving ModalDialog to the test's time-out. */
using WaitNextEventProc = Boolean (*)(EventMask, EventRecord *, UInt32, RgnHandle);
WaitNextEventProc real_wait_next_event = nullptr;
std::chrono::steady_clock::time_point modal_deadline;

Boolean bounded_wait_next_event(EventMask mask, EventRecord *event, UInt32 sleep, RgnHandle region)
{
    if (std::chrono::steady_clock::now() > modal_deadline)
        throw ModalTimeout{};
    return real_wait_next_event(mask, event, sleep, region);
}

class BoundedModal {
public:
    explicit BoundedModal(int ms) : saved_(slot_of(kWaitNextEventTrap))
    {
        real_wait_next_event = reinterpret_cast<WaitNextEventProc>(saved_);
        modal_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        slot_of(kWaitNextEventTrap) = reinterpret_cast<lg_trap_proc>(&bounded_wait_next_event);
    }
    ~BoundedModal() { slot_of(kWaitNextEventTrap) = saved_; }
    BoundedModal(const BoundedModal &) = delete;
    BoundedModal &operator=(const BoundedModal &) = delete;

private:
    static constexpr UInt16 kWaitNextEventTrap = 0xA860;
    lg_trap_proc saved_;
};

std::vector<SInt16> user_item_calls;
void record_user_item(DialogPtr, SInt16 item)
{
    user_item_calls.push_back(item);
}

class RunDialogX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_dialogs_x());
        SInt32 dir = 0;
        ASSERT_EQ(HGetVol(nullptr, &vref_, &dir), noErr);
        dir_ = dir;
        HDelete(vref_, dir_, P("dialogs"));
        HCreateResFile(vref_, dir_, P("dialogs"));
        ref_ = HOpenResFile(vref_, dir_, P("dialogs"), fsRdWrPerm);
        ASSERT_NE(ref_, -1);
        /* The dialog: movable, shown, items 500. */
        std::vector<UInt8> dlog = be({60, 80, 260, 420, movableDBoxProc});
        dlog.insert(dlog.end(), {1, 0, 0, 0, 0, 0, 0, 0});
        put_be16(dlog, 500);
        dlog.insert(dlog.end(), {8, 'S', 'e', 't', 't', 'i', 'n', 'g', 's'});
        add(kDLOG, 500, dlog);
        add(kDITL, 500, ditl_bytes(kItems));
        /* Its colours: a seed, flags, one entry (the content, pale). */
        add(kDctb, 500, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xDD, 0xDD});
        /* Its item styles: the prompt (item 3) 24 points. */
        std::vector<UInt8> ictb(7 * 4, 0);
        ictb[8] = 0x00;
        ictb[9] = 0x04; /* size */
        ictb[10] = 0;
        ictb[11] = static_cast<UInt8>(ictb.size());
        const std::vector<UInt8> style = be({0, 0, 24, 0, 0, 0, 0, 0, 0, 0});
        ictb.insert(ictb.end(), style.begin(), style.end());
        add(kIctb, 500, ictb);
        /* The stop icon: its upper half black. */
        std::vector<UInt8> icon(128, 0);
        for (int i = 0; i < 64; ++i)
            icon[static_cast<std::size_t>(i)] = 0xFF;
        add(kICON, 0, icon);
        ParamText(P("file"), P(""), P(""), P(""));
        user_item_calls.clear();
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override
    {
        for (DialogPtr d : made_)
            DisposeDialog(d);
        lg_darudivo_use_native_alerts(false, false);
        if (ref_ != -1)
            CloseResFile(ref_);
        HDelete(vref_, dir_, P("dialogs"));
        x_handle_sent();
    }
    void add(ResType type, SInt16 id, const std::vector<UInt8> &bytes)
    {
        AddResource(handle_of(bytes), type, id, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    void add_alert(SInt16 id, UInt16 stages, const std::vector<RItem> &items)
    {
        std::vector<UInt8> alrt = be({60, 100, 160, 440, id});
        put_be16(alrt, stages);
        add(kALRT, id, alrt);
        add(kDITL, id, ditl_bytes(items));
    }
    /* The dialog of the suite, shown and drawn. */
    DialogPtr dialog()
    {
        DialogPtr d = GetNewDialog(500, nullptr, reinterpret_cast<WindowPtr>(-1));
        EXPECT_NE(d, nullptr);
        if (!d)
            return nullptr;
        made_.push_back(d);
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kUser, &type, &h, &r);
        SetDialogItem(d, kUser, type, reinterpret_cast<Handle>(&record_user_item), &r);
        EXPECT_TRUE(until_drawn(d)) << "the dialog viewable and its exposure taken";
        SetPort(d);
        DrawDialog(d);
        return d;
    }
    void *gui(DialogPtr d) { return lg_window_gui_window(d); }
    /* Clicks the middle of an item with xdotool. */
    void click_item(DialogPtr d, SInt16 n)
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, n, &type, &h, &r);
        int x = 0, y = 0;
        x_canvas_root_point(gui(d), (r.left + r.right) / 2, (r.top + r.bottom) / 2, &x, &y);
        x_click(x, y);
    }
    /* Moves the pointer over the dialog, where its keys then go. */
    void point_at(DialogPtr d)
    {
        int x = 0, y = 0;
        x_canvas_root_point(gui(d), 330, 190, &x, &y);
        x_move(x, y);
    }
    std::string item_text(DialogPtr d, SInt16 n)
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, n, &type, &h, &r);
        return text_of(h);
    }
    Rect item_rect(DialogPtr d, SInt16 n, SInt16 *type = nullptr)
    {
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, n, &t, &h, &r);
        if (type)
            *type = t;
        return r;
    }
    /* Runs ModalDialog until it answers one of the stops, 20 s at most;
     * every answer. Past the limit the test fails naming the items awaited
     * and the answers seen, and the loop is left at its next pass. */
    static std::vector<SInt16> modal_until(ModalFilterUPP filter, std::initializer_list<SInt16> stops)
    {
        std::vector<SInt16> hits;
        const BoundedModal bound(20000);
        try {
            for (;;) {
                SInt16 item = 0;
                ModalDialog(filter, &item);
                hits.push_back(item);
                for (SInt16 s : stops)
                    if (item == s)
                        return hits;
            }
        } catch (const ModalTimeout &) {
            std::string awaited, seen;
            for (SInt16 s : stops)
                awaited += " " + std::to_string(s);
            for (SInt16 h : hits)
                seen += " " + std::to_string(h);
            ADD_FAILURE() << "ModalDialog answered none of the items" << awaited << " within 20 s; answers:"
                          << (seen.empty() ? " none" : seen);
        }
        return hits;
    }
    /* One answer of ModalDialog, 10 s at most (0 and a failure naming
     * what was typed when none came). */
    static SInt16 modal_once(const std::string &after)
    {
        SInt16 item = 0;
        const BoundedModal bound(10000);
        try {
            ModalDialog(nullptr, &item);
        } catch (const ModalTimeout &) {
            ADD_FAILURE() << "ModalDialog answered nothing within 10 s after " << after;
        }
        return item;
    }
    std::vector<DialogPtr> made_;
    SInt16 vref_ = 0;
    SInt32 dir_ = 0;
    SInt16 ref_ = -1;
};

TEST_F(RunDialogX, ResourcesBuildAShownDialogWithItsObjects)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<WindowPeek>(d)->windowKind, dialogKind);
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(d)->visible);
    EXPECT_EQ(FrontWindow(), d);
    EXPECT_EQ(CountDITL(d), 7);
    /* 'dctb': a colour window carrying the table. */
    EXPECT_EQ(d->portBits.rowBytes & 0xC000, 0xC000) << "a colour port";
    /* The buttons and the check box are Motif widgets at their items. */
    for (const auto &[name, n] : {std::pair<const char *, SInt16>{"OK", kOK}, {"Cancel", kCancel}, {"Keep", kKeep}}) {
        const XCanvasWidget w = x_canvas_widget(gui(d), name);
        ASSERT_TRUE(w.found) << name;
        EXPECT_TRUE(w.managed) << name;
        const Rect r = item_rect(d, n);
        EXPECT_EQ(w.x, r.left) << name;
        EXPECT_EQ(w.y, r.top) << name;
    }
    /* The first edit item is active, its text in the TextEdit record. */
    EXPECT_EQ(reinterpret_cast<DialogPeek>(d)->editField, kName - 1);
    /* The prompt is drawn with its parameter, 24 points from the 'ictb':
     * ink lower than a 12-point line reaches. */
    const Rect prompt = item_rect(d, kPrompt);
    EXPECT_GT(x_dark_pixels(gui(d), prompt.left, prompt.top, prompt.right, prompt.top + 14), 0);
    EXPECT_GT(x_dark_pixels(gui(d), prompt.left, prompt.top + 18, prompt.right, prompt.bottom), 0)
        << "the 'ictb' size makes the text taller than a 12-point line";
    EXPECT_FALSE(user_item_calls.empty()) << "the user item's procedure draws it";
    EXPECT_TRUE(x_window_png(gui(d), std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_shown.png"));

    /* A missing 'DLOG', and a 'DLOG' whose 'DITL' is missing: nil. */
    EXPECT_EQ(GetNewDialog(501, nullptr, reinterpret_cast<WindowPtr>(-1)), nullptr);
    EXPECT_EQ(ResError(), noErr);
    std::vector<UInt8> dlog = be({60, 80, 260, 420, 0});
    dlog.insert(dlog.end(), {1, 0, 0, 0, 0, 0, 0, 0});
    put_be16(dlog, 502);
    dlog.push_back(0);
    add(kDLOG, 502, dlog);
    EXPECT_EQ(GetNewDialog(502, nullptr, reinterpret_cast<WindowPtr>(-1)), nullptr);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(FrontWindow(), d);
}

TEST_F(RunDialogX, TypingTabAndReturnFillTheFieldsAndChooseTheDefault)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    click_item(d, kName);
    x_key("h e l p Tab w o r l d Return");
    const std::vector<SInt16> hits = modal_until(nullptr, {kOK, kCancel});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back(), kOK);
    EXPECT_EQ(item_text(d, kName), "help");
    EXPECT_EQ(item_text(d, kPlace), "world") << "Tab selected all of the next field";
    for (std::size_t i = 0; i + 1 < hits.size(); ++i)
        EXPECT_TRUE(hits[i] == kName || hits[i] == kPlace) << i << ": " << hits[i];

    /* With the default item disabled Return is a key of the field, and
     * only the click on "Cancel" ends the dialog. */
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, kOK, &type, &h, &r);
    SetDialogItem(d, kOK, static_cast<SInt16>(type | itemDisable), h, &r);
    SelectDialogItemText(d, kPlace, 5, 5);
    point_at(d);
    x_key("Return");
    click_item(d, kCancel);
    const std::vector<SInt16> then = modal_until(nullptr, {kOK, kCancel});
    ASSERT_FALSE(then.empty());
    EXPECT_EQ(then.back(), kCancel);
    EXPECT_EQ(item_text(d, kPlace), "world\r");
}

TEST_F(RunDialogX, CommandAndFunctionKeysCutCopyAndPasteInTheField)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, kName, &type, &h, &r);
    SetDialogItemText(h, P("abcdef"));
    point_at(d);
    struct Step {
        SInt16 start, end;
        const char *keys;
        const char *text;
    };
    /* The X key of the Mac Command key is Super; F2, F3 and F4 are the
     * Mac key codes 0x78, 0x63 and 0x76. */
    const Step steps[] = {
        {0, 3, "super+x", "def"},   {3, 3, "super+v", "defabc"},  {0, 3, "F3", "defabc"},
        {6, 6, "F4", "defabcdef"}, {0, 3, "F2", "abcdef"},        {0, 1, "super+c", "abcdef"},
        {6, 6, "super+v", "abcdefa"},
    };
    for (const Step &s : steps) {
        SelectDialogItemText(d, kName, s.start, s.end);
        x_key(s.keys);
        EXPECT_EQ(modal_once(s.keys), kName) << s.keys;
        EXPECT_EQ(item_text(d, kName), s.text) << s.keys;
    }
}

int filter_calls = 0;
Boolean counting_filter(DialogPtr dlg, EventRecord *event, SInt16 *item)
{
    ++filter_calls;
    return StdFilterProc(dlg, event, item);
}

TEST_F(RunDialogX, AFilterWithTheStandardFilterTakesEnterAndEscape)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(SetDialogDefaultItem(d, kOK), noErr);
    ASSERT_EQ(SetDialogCancelItem(d, kCancel), noErr);
    point_at(d);
    filter_calls = 0;
    x_key("Escape");
    EXPECT_EQ(modal_until(&counting_filter, {kOK, kCancel}).back(), kCancel);
    x_key("KP_Enter");
    EXPECT_EQ(modal_until(&counting_filter, {kOK, kCancel}).back(), kOK);
    EXPECT_GE(filter_calls, 2);

    /* A disabled default item: Enter is the field's, Escape still cancels. */
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, kOK, &type, &h, &r);
    SetDialogItem(d, kOK, static_cast<SInt16>(type | itemDisable), h, &r);
    x_key("KP_Enter Escape");
    const std::vector<SInt16> hits = modal_until(&counting_filter, {kOK, kCancel});
    EXPECT_EQ(hits, (std::vector<SInt16>{kName, kCancel}));

    /* Without a filter Enter is no default key. */
    GetDialogItem(d, kOK, &type, &h, &r);
    SetDialogItem(d, kOK, static_cast<SInt16>(type & ~itemDisable), h, &r);
    x_key("KP_Enter");
    click_item(d, kCancel);
    EXPECT_EQ(modal_until(nullptr, {kOK, kCancel}), (std::vector<SInt16>{kName, kCancel}));
}

TEST_F(RunDialogX, HiddenItemsLeaveTheWindowAndComeBack)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    const Rect keep = item_rect(d, kKeep);
    const Rect prompt = item_rect(d, kPrompt);
    ASSERT_GT(x_dark_pixels(gui(d), prompt.left, prompt.top, prompt.right, prompt.bottom), 0);

    HideDialogItem(d, kKeep);
    HideDialogItem(d, kPrompt);
    EXPECT_TRUE(x_until([&] { return x_dark_pixels(gui(d), prompt.left, prompt.top, prompt.right, prompt.bottom) == 0; }))
        << "waited for the hidden prompt's place to be blank";
    EXPECT_EQ(item_rect(d, kKeep).left, keep.left + 16384);
    EXPECT_EQ(item_rect(d, kPrompt).left, prompt.left + 16384);
    const XCanvasWidget hidden = x_canvas_widget(gui(d), "Keep");
    EXPECT_TRUE(!hidden.managed || hidden.x >= 8192) << "the check box left the window";
    HideDialogItem(d, kKeep);
    EXPECT_EQ(item_rect(d, kKeep).left, keep.left + 16384) << "hiding twice shifts once";

    /* The active edit item hidden: the next one becomes active. */
    HideDialogItem(d, kName);
    EXPECT_EQ(reinterpret_cast<DialogPeek>(d)->editField, kPlace - 1);

    ShowDialogItem(d, kKeep);
    ShowDialogItem(d, kPrompt);
    ShowDialogItem(d, kName);
    ShowDialogItem(d, kKeep);
    DrawDialog(d);
    EXPECT_TRUE(x_until([&] { return x_dark_pixels(gui(d), prompt.left, prompt.top, prompt.right, prompt.bottom) > 0; }))
        << "waited for the prompt shown again to be drawn";
    EXPECT_EQ(item_rect(d, kKeep).left, keep.left);
    const XCanvasWidget shown = x_canvas_widget(gui(d), "Keep");
    EXPECT_TRUE(shown.managed);
    EXPECT_EQ(shown.x, keep.left);
    EXPECT_EQ(reinterpret_cast<DialogPeek>(d)->editField, kPlace - 1) << "an active field stays active";
}

TEST_F(RunDialogX, AppendedItemsGrowTheShownDialogAndShortenedOnesGo)
{
    DialogPtr d = dialog();
    ASSERT_NE(d, nullptr);
    const Rect port = d->portRect;
    Handle below = handle_of(ditl_bytes({{4, 10, 24, 90, ctrlItem + btnCtrl, "More"}, {30, 10, 46, 110, editText, "extra"}}));
    AppendDITL(d, below, appendDITLBottom);
    Handle right = handle_of(ditl_bytes({{10, 4, 30, 64, ctrlItem + btnCtrl, "Side"}}));
    AppendDITL(d, right, appendDITLRight);
    DisposeHandle(below);
    DisposeHandle(right);
    EXPECT_TRUE(until_drawn(d)) << "the grown dialog's exposure taken";
    EXPECT_EQ(CountDITL(d), 10);
    EXPECT_EQ(d->portRect.bottom - d->portRect.top, port.bottom - port.top + 46);
    EXPECT_EQ(d->portRect.right - d->portRect.left, port.right - port.left + 64);
    int width = 0, height = 0;
    x_canvas_size(gui(d), &width, &height);
    EXPECT_EQ(width, port.right - port.left + 64);
    EXPECT_EQ(height, port.bottom - port.top + 46);
    const XCanvasWidget more = x_canvas_widget(gui(d), "More");
    ASSERT_TRUE(more.found);
    EXPECT_EQ(more.y, port.bottom + 4);
    const XCanvasWidget side = x_canvas_widget(gui(d), "Side");
    ASSERT_TRUE(side.found);
    EXPECT_EQ(side.x, port.right + 4);
    EXPECT_EQ(item_text(d, 9), "extra");

    /* The appended button answers a click. */
    click_item(d, 8);
    EXPECT_EQ(modal_until(nullptr, {8}).back(), 8);

    ShortenDITL(d, 3);
    EXPECT_TRUE(x_until([&] { return !x_canvas_widget(gui(d), "More").found && !x_canvas_widget(gui(d), "Side").found; }))
        << "waited for the appended buttons' widgets to go";
    EXPECT_EQ(CountDITL(d), 7);
    SInt16 type = -1;
    item_rect(d, 8, &type);
    EXPECT_EQ(type, 0);
    ShortenDITL(d, 100);
    EXPECT_EQ(CountDITL(d), 0);
    EXPECT_EQ(reinterpret_cast<DialogPeek>(d)->editField, -1);
}

/* A window's X window exists only once it is first shown: shown at once
 * or later, the port's ink reaches the screen. */
TEST_F(RunDialogX, AWindowDrawsOnTheScreenOnceShown)
{
    const Rect bounds{100, 100, 200, 300};
    for (bool at_once : {true, false}) {
        WindowPtr w =
            NewWindow(nullptr, &bounds, P("ink"), at_once, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        ASSERT_NE(w, nullptr);
        if (!at_once)
            ShowWindow(w);
        ASSERT_TRUE(until_drawn(w)) << "waited for the window viewable and its exposure taken; " << at_once;
        SetPort(w);
        const Rect r{10, 10, 50, 50};
        PaintRect(&r);
        MoveTo(60, 30);
        DrawString(P("Hello"));
        /* The ink went straight to the window: what the server has now. */
        EXPECT_EQ(x_dark_pixels(lg_window_gui_window(w), 10, 10, 50, 50), 40 * 40) << at_once;
        EXPECT_GT(x_dark_pixels(lg_window_gui_window(w), 60, 10, 120, 40), 0) << at_once;
        EXPECT_EQ(x_dark_pixels(lg_window_gui_window(w), 130, 60, 190, 90), 0) << at_once;
        DisposeWindow(w);
    }
}

/* ---- Alerts ------------------------------------------------------------------------------ */

struct AlertLook {
    int calls = 0;
    bool visible = false;
    int icon_top = -1, icon_bottom = -1;
    SInt16 answer = kOK;
};
AlertLook look;

Boolean looking_filter(DialogPtr dlg, EventRecord *, SInt16 *item)
{
    if (++look.calls < 5)
        return false;
    look.visible = reinterpret_cast<WindowPeek>(dlg)->visible;
    void *gw = lg_window_gui_window(dlg);
    look.icon_top = x_dark_pixels(gw, 20, 10, 52, 26);
    look.icon_bottom = x_dark_pixels(gw, 20, 26, 52, 42);
    x_window_png(gw, std::string(LORVO_BINARY_DIR) + "/tests/ui/alert_shown.png");
    *item = look.answer;
    return true;
}

TEST_F(RunDialogX, AnAlertIsADialogWithItsIconAtItsPlace)
{
    add_alert(600, 0x4444, {{70, 260, 90, 330, ctrlItem + btnCtrl, "OK"}, {10, 70, 60, 330, statText, "^0 is full."}});
    look = AlertLook{};
    EXPECT_EQ(StopAlert(600, &looking_filter), kOK);
    EXPECT_TRUE(look.visible);
    EXPECT_EQ(look.icon_top, 32 * 16) << "the icon's black half at 10,20,26,52";
    EXPECT_EQ(look.icon_bottom, 0);
    EXPECT_EQ(FrontWindow(), nullptr) << "the alert is gone";

    /* Native alerts on, but a disabled default item: the dialog path. */
    add_alert(601, 0x4444,
              {{70, 260, 90, 330, ctrlItem + btnCtrl + itemDisable, "OK"},
               {70, 180, 90, 250, ctrlItem + btnCtrl, "Cancel"}});
    lg_darudivo_use_native_alerts(true, false);
    look = AlertLook{};
    look.answer = kCancel;
    EXPECT_EQ(Alert(601, &looking_filter), kCancel);
    EXPECT_TRUE(look.visible) << "shown as a dialog, not as a message box";
}

SInt16 native_case = 0;
bool native_acted = false;
std::string native_message;
Boolean native_filter(DialogPtr, EventRecord *, SInt16 *)
{
    if (native_acted || !x_alert_viewable(1))
        return false;
    native_acted = true;
    native_message = x_alert_message(1);
    if (native_case == 0) {
        int x = 0, y = 0;
        if (x_widget_centre(x_alert_button(1, 2), &x, &y))
            x_click(x, y);
    } else {
        x_alert_close_by_wm(1);
    }
    return false;
}

TEST_F(RunDialogX, NativeAlertsShowTheResolvedTextAndAnswerTheItem)
{
    lg_darudivo_use_native_alerts(true, false);
    ParamText(P("disk"), nullptr, nullptr, nullptr);
    const std::vector<RItem> ok_cancel = {{70, 260, 90, 330, ctrlItem + btnCtrl, "OK"},
                                          {70, 180, 90, 250, ctrlItem + btnCtrl, "Cancel"},
                                          {10, 70, 60, 330, statText, "^0 is full."}};
    const std::vector<RItem> yes_no = {{70, 260, 90, 330, ctrlItem + btnCtrl, "Yes"},
                                       {70, 180, 90, 250, ctrlItem + btnCtrl, "No"},
                                       {10, 70, 60, 330, statText, "Save ^0?"}};
    add_alert(610, 0x4444, ok_cancel);
    add_alert(611, 0x4444, yes_no);
    struct Case {
        SInt16 id;
        SInt16 how; /* 0 click the second button, 1 close through the window manager */
        SInt16 expected;
        const char *message;
    };
    const Case cases[] = {
        {610, 0, kCancel, "disk is full."},
        {610, 1, kCancel, "disk is full."}, /* the cancel item */
        {611, 1, kOK, "Save disk?"},        /* no cancel item: the default */
        {611, 0, 2, "Save disk?"},
    };
    for (const Case &c : cases) {
        native_case = c.how;
        native_acted = false;
        native_message.clear();
        EXPECT_EQ(NoteAlert(c.id, &native_filter), c.expected) << c.id << " " << c.how;
        EXPECT_TRUE(native_acted);
        EXPECT_EQ(native_message, c.message);
        EXPECT_EQ(FrontWindow(), nullptr);
    }
}

/* Without a filter an alert called through its own trap runs
 * ModalDialog's own handling; called directly by library code it runs the
 * library's filter, whose keyboard shortcuts choose a button by its first
 * letter. */
TEST_F(RunDialogX, TheLibrarysAlertFilterRunsOnlyForDirectCalls)
{
    add_alert(630, 0x4444,
              {{70, 260, 90, 330, ctrlItem + btnCtrl, "OK"},
               {70, 180, 90, 250, ctrlItem + btnCtrl, "Discard"},
               {10, 70, 60, 330, statText, "Unsaved changes."}});
    lg_darudivo_use_native_alerts(false, true);
    struct Case {
        bool direct;
        const char *keys;
        SInt16 expected;
    };
    const Case cases[] = {
        {true, "d", 2},            /* the shortcut of "Discard" */
        {false, "d Return", kOK}, /* no shortcut: "d" goes nowhere */
    };
    for (const Case &c : cases) {
        const XUserWatch watch = x_user_watch(x_display());
        std::thread user([&] {
            /* The alert, placed at 60,80, shown and drawn before the keys. */
            std::string why;
            if (!x_user_wait_new_window(watch, 100 + 40, 60 + 80, &why))
                x_user_give_up("the alert before \"" + std::string(c.keys) + "\": " + why);
            x_move(100 + 40, 60 + 80);
            x_key(c.keys);
        });
        const SInt16 item = c.direct ? lg_dialog_alert(630, nullptr) : Alert(630, nullptr);
        user.join();
        EXPECT_EQ(item, c.expected) << c.keys;
        EXPECT_EQ(FrontWindow(), nullptr);
    }
}

/* A notification with a string shows it in the notification alert, which
 * a click on its button ends. */
TEST_F(RunDialogX, ANotificationWithAStringShowsTheNotificationAlert)
{
    static unsigned char text[] = "\x0b" "Backup done";
    NMRec rec{};
    rec.qType = 8;
    rec.nmStr = text;
    rec.nmResp = reinterpret_cast<NMUPP>(-1);
    ASSERT_EQ(lg_notification_nminstall(&rec), noErr);
    const XUserWatch watch = x_user_watch(x_display());
    std::thread user([&watch] {
        std::string why;
        if (!x_user_wait_new_window(watch, 80 + 315, 60 + 80, &why))
            x_user_give_up("the notification alert: " + why);
        x_screen_png(500, 300, std::string(LORVO_BINARY_DIR) + "/tests/ui/notification.png");
        /* "OK" at 70,280,90,350 of the alert placed at 60,80. */
        x_click(80 + 315, 60 + 80);
    });
    SystemTask();
    user.join();
    EXPECT_EQ(ANumber, -4001);
    EXPECT_EQ(rec.nmFlags & 1, 1) << "shown once";
    EXPECT_EQ(FrontWindow(), nullptr);
}

WindowPtr plain_front = nullptr;
WindowPtr patched_front_window()
{
    return plain_front;
}

TEST_F(RunDialogX, WithoutADialogInFrontModalDialogAndAlertsReturn)
{
    const Rect bounds{300, 300, 400, 500};
    plain_front = NewWindow(nullptr, &bounds, P("plain"), true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(plain_front, nullptr);
    add_alert(620, 0x4444, {{70, 260, 90, 330, ctrlItem + btnCtrl, "OK"}});
    const lg_trap_proc saved = slot_of(0xA924);
    slot_of(0xA924) = reinterpret_cast<lg_trap_proc>(&patched_front_window);
    SInt16 item = 99;
    ModalDialog(nullptr, &item);
    const SInt16 alert = Alert(620, nullptr);
    slot_of(0xA924) = saved;
    EXPECT_EQ(item, 0);
    EXPECT_EQ(alert, -1) << "the alert loop ends with no item instead of waiting forever";
    DisposeWindow(plain_front);
}

/* ---- The colour picker ----------------------------------------------------------------------- */

TEST_F(RunDialogX, TheColourPickerAnswersTheColourTypedOrNothingWhenCancelled)
{
    struct Case {
        const char *keys;
        bool chosen;
        RGBColor expected;
    };
    const RGBColor in{100, 200, 300};
    const Case cases[] = {
        {"6 5 4 3 2 Tab 1 2", true, {65432, 12, 300}},
        {"1", false, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        const XUserWatch watch = x_user_watch(x_display());
        std::thread user([&] {
            std::string why;
            if (!x_user_wait_new_window(watch, 100 + 160, 120 + 100, &why))
                x_user_give_up("the colour picker before \"" + std::string(c.keys) + "\": " + why);
            x_move(100 + 160, 120 + 100);
            x_key(c.keys);
            /* "OK" at 136,236,156,306 of the dialog, "Cancel" at
             * 136,150,156,220. */
            x_click(100 + (c.chosen ? 271 : 185), 120 + 146);
        });
        RGBColor out{1, 1, 1};
        const Boolean chosen = lg_colorpicker_getcolor(Point{120, 100}, P("Pick one"), &in, &out);
        user.join();
        EXPECT_EQ(chosen != 0, c.chosen) << c.keys;
        EXPECT_EQ(out.red, c.expected.red) << c.keys;
        EXPECT_EQ(out.green, c.expected.green) << c.keys;
        EXPECT_EQ(out.blue, c.expected.blue) << c.keys;
        EXPECT_EQ(FrontWindow(), nullptr);
    }
}

/* The break a line of the port's text takes at a width: the code and the
 * offset the line ends at. */
struct LineBreak {
    int code;
    SInt32 offset;
    bool operator==(const LineBreak &o) const { return code == o.code && offset == o.offset; }
};
std::ostream &operator<<(std::ostream &out, const LineBreak &b)
{
    return out << "code " << b.code << " at " << b.offset;
}

LineBreak break_line(const std::string &text, SInt32 start, Fixed width, SInt32 first_run)
{
    std::string copy = text;
    SInt32 offset = first_run;
    const StyledLineBreakCode code = lg_script_styledlinebreak(copy.data(), static_cast<SInt32>(copy.size()), start,
                                                               static_cast<SInt32>(copy.size()), 0, &width, &offset);
    return LineBreak{code, offset};
}

/* The volume-back alert's message ends its first line before the volume's
 * name, not inside it, whether or not the script system has read its word
 * tables yet: without them the words are told apart by their blanks. Only
 * a word longer than the line is cut, and only in the line's first run. */
TEST_F(RunDialogX, LinesBreakBetweenWordsAndCutOnlyAWordLongerThanTheLine)
{
    const Rect bounds{60, 60, 200, 500};
    WindowPtr w = NewWindow(nullptr, &bounds, P("Lines"), false, plainDBox, reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(w, nullptr);
    SetPort(w);
    TextFont(systemFont);
    TextSize(12);
    const std::string message = "Please put back the medium of the volume \"Shelf\".";
    const std::string long_word = "Supercalifragilistic";
    const std::string spaced = "ab   cdefgh";
    /* A width that reaches one pixel into the character at n. */
    auto into = [](const std::string &t, SInt32 from, SInt32 n) {
        return static_cast<Fixed>((TextWidth(t.data(), static_cast<SInt16>(from), static_cast<SInt16>(n - from)) + 1)
                                  << 16);
    };
    const SInt32 name = static_cast<SInt32>(message.find('"'));
    const SInt32 volume = static_cast<SInt32>(message.find("volume"));
    const struct {
        const char *what;
        const std::string &text;
        SInt32 start;
        Fixed width;
        SInt32 first_run;
        LineBreak want;
    } cases[] = {
        {"inside the name: before it", message, 0, into(message, 0, name + 3), -1, {smBreakWord, name}},
        {"inside \"volume\": before it", message, 0, into(message, 0, volume + 3), -1, {smBreakWord, volume}},
        {"on the blank before the name: after it", message, 0, into(message, 0, name - 1), -1, {smBreakWord, name}},
        {"the second line starts with the name", message, name, into(message, name, name + 3), -1,
         {smBreakChar, name + 3}},
        {"everything fits", message, 0, (TextWidth(message.data(), 0, static_cast<SInt16>(message.size())) + 2) << 16,
         -1, {smBreakOverflow, static_cast<SInt32>(message.size())}},
        {"a word longer than the line is cut", long_word, 0, into(long_word, 0, 8), -1, {smBreakChar, 8}},
        {"but not in a later run of the line", long_word, 0, into(long_word, 0, 8), 0, {smBreakWord, 0}},
        {"blanks stay on the line they end", spaced, 0, into(spaced, 0, 7), -1, {smBreakWord, 5}},
    };
    OffPair offsets[3];
    lg_script_findword(const_cast<char *>(message.data()), static_cast<SInt16>(message.size()), name + 3, true,
                       reinterpret_cast<BreakTablePtr>(-1), offsets);
    ASSERT_EQ(offsets[0].offSecond, 0) << "the script system has not read its word tables yet in this process";
    for (const char *state : {"without the script's word tables", "with them"}) {
        SCOPED_TRACE(state);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(break_line(c.text, c.start, c.width, c.first_run), c.want);
        }
        lg_script_init();
        SetPort(w);
    }
    lg_script_findword(const_cast<char *>(message.data()), static_cast<SInt16>(message.size()), name + 3, true,
                       reinterpret_cast<BreakTablePtr>(-1), offsets);
    EXPECT_GT(offsets[0].offSecond, name + 3) << "the second pass ran with the word tables";
    DisposeWindow(w);
}

/* ---- Floating ---------------------------------------------------------------------------- */

bool alert_floated = false;
Boolean floating_filter(DialogPtr dlg, EventRecord *, SInt16 *item)
{
    gui_window *gw = lg_window_gui_window(dlg);
    alert_floated = gw && gui_window_get(gw, kGwFloating) == 1;
    *item = kOK;
    return true;
}

/* Hands out the application's events as a program does (a click in a
 * window's content selects it, updates are drawn: the document black, a
 * dialog its items) until done(clicked) holds between two events, 10 s at
 * most; whether it held. clicked tells whether a click came. */
bool run_events(WindowPtr doc, const std::function<bool(bool clicked)> &done)
{
    bool clicked = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
    for (;;) {
        if (done(clicked))
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        EventRecord e{};
        if (!WaitNextEvent(everyEvent, &e, 1, nullptr))
            continue;
        if (e.what == mouseDown) {
            WindowPtr w = nullptr;
            if (FindWindow(e.where, &w) == inContent && w) {
                SelectWindow(w);
                clicked = true;
            }
        } else if (e.what == updateEvt) {
            WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
            SetPort(w);
            BeginUpdate(w);
            if (w == doc)
                PaintRect(&w->portRect);
            else
                DrawDialog(w);
            EndUpdate(w);
        }
    }
}

std::string title_of(WindowPtr w)
{
    Str255 t{};
    if (w)
        GetWTitle(w, t);
    return std::string(reinterpret_cast<const char *>(t + 1), t[0]);
}

/* What keeps the document and the windows given from being drawn: one
 * not shown or with an exposure untaken, or the document's content not
 * painted where it is clicked; "" when nothing does. */
std::string not_drawn(WindowPtr doc, std::initializer_list<WindowPtr> windows)
{
    for (WindowPtr w : windows)
        if (!x_window_drawn(lg_window_gui_window(w)))
            return "\"" + title_of(w) + "\" not viewable or an exposure untaken";
    if (x_dark_pixels(lg_window_gui_window(doc), 340, 240, 360, 260) != 20 * 20)
        return "the document not painted black where it is clicked";
    return "";
}

/* A modeless dialog over a document window, then a real click on the
 * document: the document comes first in the window list, and the dialog
 * stays above it on the screen unless the start-up settings say dialogs do
 * not float. A floating window has a transient shell, and so has a dialog
 * that does not float when the transient setting is on. The
 * document stays the front non-floating window under a floating dialog.
 * An alert floats whatever the settings. */
TEST_F(RunDialogX, ADialogFloatsAboveTheClickedDocumentAsTheSettingsSay)
{
    const struct {
        const char *what;
        UInt8 do_not_float, transient;
        bool floats, transient_shell;
    } cases[] = {
        {"by default", 0, 0, true, true},
        {"dialogsDoNotFloat", 1, 0, false, false},
        {"dialogsTransient", 0, 1, true, true},
        {"both", 1, 1, false, true},
    };
    const LgAppInfo saved = lg_darudivo_app_info;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lg_darudivo_app_info.dialogsDoNotFloat = c.do_not_float;
        lg_darudivo_app_info.dialogsTransient = c.transient;
        const Rect bounds{100, 100, 400, 500};
        WindowPtr doc =
            NewWindow(nullptr, &bounds, P("Document"), true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(run_events(doc, [&](bool) { return not_drawn(doc, {doc}).empty(); }))
            << "waited for the document shown and drawn: " << not_drawn(doc, {doc});
        DialogPtr d = dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(run_events(doc, [&](bool) { return not_drawn(doc, {doc, d}).empty(); }))
            << "waited for the document and the dialog shown and drawn: " << not_drawn(doc, {doc, d});
        gui_window *dg = lg_window_gui_window(d);
        EXPECT_EQ(gui_window_get(dg, kGwFloating) == 1, c.floats);
        EXPECT_EQ(lg_darudivo_front_non_floating_window(), c.floats ? doc : d);
        const std::uintptr_t dialog_shell = x_shell_window(dg), doc_shell = x_shell_window(lg_window_gui_window(doc));
        ASSERT_NE(dialog_shell, 0u);
        EXPECT_EQ(ui_is_transient(dialog_shell), c.transient_shell);

        /* A click on the document where the dialog does not cover it. */
        int x = 0, y = 0;
        x_canvas_root_point(lg_window_gui_window(doc), 350, 250, &x, &y);
        x_click(x, y);
        const std::vector<std::uintptr_t> front_first =
            c.floats ? std::vector<std::uintptr_t>{dialog_shell, doc_shell}
                     : std::vector<std::uintptr_t>{doc_shell, dialog_shell};
        /* Where they overlap, a blank of the dialog (white) over the black
         * document, or the document over it. */
        int ox = 0, oy = 0;
        x_canvas_root_point(dg, 40, 125, &ox, &oy);
        const int overlap_dark = c.floats ? 0 : 160 * 30;
        /* The click taken, the windows restacked and drawn again where the
         * restacking uncovered them. */
        bool clicked = false;
        EXPECT_TRUE(run_events(doc, [&](bool c_) {
            clicked = c_;
            return clicked && ui_stacking({dialog_shell, doc_shell}) == front_first &&
                   not_drawn(doc, {doc, d}).empty() && ui_root_dark_pixels(ox, oy, 160, 30) == overlap_dark;
        })) << "waited for the click on the document, the windows stacked as the settings say and drawn where "
               "they overlap; clicked: "
            << clicked << "; " << not_drawn(doc, {doc, d});
        EXPECT_TRUE(clicked) << "the click reached the document";
        EXPECT_EQ(FrontWindow(), doc) << "the document is first in the window list";
        EXPECT_EQ(lg_darudivo_front_non_floating_window(), doc);
        EXPECT_EQ(ui_stacking({dialog_shell, doc_shell}), front_first);
        EXPECT_EQ(ui_root_dark_pixels(ox, oy, 160, 30), overlap_dark);
        if (c.floats && !c.transient)
            ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_floats.png");
        if (!c.floats && !c.transient_shell)
            ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_does_not_float.png");

        add_alert(610, 0x4444, {{70, 260, 90, 330, ctrlItem + btnCtrl, "OK"}});
        alert_floated = false;
        EXPECT_EQ(Alert(610, &floating_filter), kOK);
        EXPECT_TRUE(alert_floated) << "the alert floats";

        made_.clear();
        DisposeDialog(d);
        DisposeWindow(doc);
        x_handle_sent();
    }
    lg_darudivo_app_info = saved;
}

/* The modal question's filter: a floating palette comes up over the
 * question while it runs (made after it, so first in the window list), its
 * content painted black; the screen is read where they overlap on the
 * null events of a while, then the loop ends. */
struct PaletteWatch {
    WindowPtr palette = nullptr;
    DialogPtr question = nullptr;
    int worst = -1, samples = 0;
    std::chrono::steady_clock::time_point until;
};
PaletteWatch palette_watch;

Boolean palette_over_question(DialogPtr, EventRecord *event, SInt16 *item)
{
    PaletteWatch &w = palette_watch;
    if (!w.palette) {
        LgNextWindowOptions next{};
        next.flags = kLgNextFloating;
        next.floating = 1;
        lg_darudivo_next_window(&next);
        const Rect bounds{120, 120, 260, 300};
        w.palette =
            NewWindow(nullptr, &bounds, P("Palette"), true, noGrowDocProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        w.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        return false;
    }
    if (event->what == updateEvt) {
        WindowPtr u = reinterpret_cast<WindowPtr>(event->message);
        if (u == w.palette) {
            SetPort(u);
            BeginUpdate(u);
            PaintRect(&u->portRect);
            EndUpdate(u);
            SetPort(w.question);
        }
        return false;
    }
    if (event->what != nullEvent)
        return false;
    int x = 0, y = 0;
    x_canvas_root_point(lg_window_gui_window(w.question), 60, 100, &x, &y);
    const int dark = ui_root_dark_pixels(x, y, 30, 30);
    ++w.samples;
    w.worst = std::max(w.worst, dark);
    if (std::chrono::steady_clock::now() < w.until)
        return false;
    ui_screenshot(std::string(LORVO_BINARY_DIR) + "/tests/ui/dialog_modal_over_palette.png");
    *item = 99;
    return true;
}

/* A modal dialog floats, and a floating palette that comes up while it
 * runs is first in the window list: the question still stands above it on
 * the screen, where the user can answer it. */
TEST_F(RunDialogX, AModalDialogStaysAboveAFloaterShownWhileItRuns)
{
    const Rect bounds{80, 80, 300, 420};
    const std::vector<RItem> items = {{180, 260, 200, 330, ctrlItem + btnCtrl, "OK"}};
    DialogPtr question = NewDialog(nullptr, &bounds, P("Question"), true, dBoxProc, reinterpret_cast<WindowPtr>(-1),
                                   false, 0, handle_of(ditl_bytes(items)));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(until_drawn(question)) << "waited for the question viewable and its exposure taken";
    palette_watch = PaletteWatch{};
    palette_watch.question = question;
    SInt16 item = 0;
    ModalDialog(&palette_over_question, &item);
    EXPECT_EQ(item, 99);
    ASSERT_NE(palette_watch.palette, nullptr);
    EXPECT_EQ(FrontWindow(), palette_watch.palette) << "the palette is first in the window list";
    EXPECT_GT(palette_watch.samples, 0);
    EXPECT_EQ(palette_watch.worst, 0) << "the palette covered the question while it ran";
    DisposeWindow(palette_watch.palette);
    DisposeDialog(question);
    x_handle_sent();
}

} // namespace

/* The editor's menus and cursors as the user sees them on the X server:
 * each menu of the bar opened with a click, its Motif items read back
 * (texts, separators, submenus, accelerator texts) against the editor's
 * MENU resources as the menus hold them; and the cursors that the cursor
 * module sets (the System's watch, a tool's cursor of the editor, the
 * arrow) read back from the server with XFixes, pixel by pixel against
 * their 'CURS' resources. */
#include "tests/shell/cursor_seen.h"
#include "tests/shell/menubar_x_side.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/console.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/shell/graphwin.h"
#include "toolbox/ui/control.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/menus.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/vu_vues.h"
#include "toolbox/gui/adb.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Traps.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace lorvo_test {
namespace {

constexpr SInt16 kBarMenus[] = {1001, 1002, 1003, 1006, 1008};
constexpr UInt8 kSubmenuKey = 0x1B;
constexpr UInt8 kCheck = 18;

/* An item of a Mac menu record as it stands. */
struct MacItem {
    std::string text;
    UInt8 key = 0, mark = 0;
};

/* The title and items of a menu record: after its fixed fields, the
 * title, then text, icon, key, mark and style for each item up to a zero
 * length. */
std::string mac_menu(MenuHandle m, std::vector<MacItem> *items)
{
    const auto *p = reinterpret_cast<const UInt8 *>(*reinterpret_cast<Handle>(m));
    const Size size = GetHandleSize(reinterpret_cast<Handle>(m));
    Size at = static_cast<Size>(offsetof(MenuInfo, menuData));
    const std::string title(reinterpret_cast<const char *>(p + at + 1), p[at]);
    at += 1 + p[at];
    while (at < size && p[at] != 0 && at + 1 + p[at] + 4 <= size) {
        MacItem it;
        it.text.assign(reinterpret_cast<const char *>(p + at + 1), p[at]);
        at += 1 + p[at];
        it.key = p[at + 1];
        it.mark = p[at + 2];
        at += 4;
        items->push_back(it);
    }
    return title;
}

/* Where a picture goes: LORVO_SCREENSHOT_DIR when set, to keep it. */
std::string picture_path(const char *name)
{
    const char *dir = std::getenv("LORVO_SCREENSHOT_DIR");
    return (dir ? std::string(dir) + "/" : testing::TempDir()) + name;
}

std::string modifier(UInt8 code)
{
    Str255 name;
    lg_adb_modifier_name(code, name);
    return std::string(reinterpret_cast<char *>(name + 1), name[0]);
}

std::string describe(const XMenuEntry &e)
{
    if (e.separator)
        return "-";
    return (e.cascade ? "> " : "") + e.label + (e.accelerator.empty() ? "" : " [" + e.accelerator + "]");
}

class MenuBarOnScreen : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        patched().real_wait = true;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]),
                        0xA860 & 0x3FF, kToolboxTrapType);
        static const bool xdo = x_menus_start();
        ASSERT_TRUE(xdo);
        /* In the program's order: the View menu's submenus come with the
         * views' module. */
        MnInit();
        VuInit();
        MnInitEnd();
        DrawMenuBar();
        x_pump(300);
    }
    /* Opens a menu of the bar with a click, as the user does: Motif fills
     * its pane as it opens. */
    static std::vector<XMenuEntry> open_and_read(std::uintptr_t cascade)
    {
        int x = 0, y = 0;
        if (!x_widget_centre(cascade, &x, &y)) {
            ADD_FAILURE() << "the title is not on the screen";
            return {};
        }
        x_click(x, y);
        x_pump(400);
        return x_pane_entries(cascade);
    }
    static void close_menu()
    {
        x_key("Escape Escape");
        x_pump(300);
    }
    /* The shell's loop, as the program's, until done (4 s at most, or 20
     * ms for each of the rounds given): a time, not a count of events, so
     * that a loaded machine's late input still arrives inside it. The X
     * input is read by WaitNextEvent alone, as in the program: a loop of
     * the test's own beside it would hand Motif what the Event Manager
     * holds for the program. */
    template <typename Done>
    static bool loop_until(Done done, int rounds = 200)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20 * rounds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            EventRecord e{};
            if (WaitNextEvent(everyEvent, &e, 1, nullptr))
                SqDispatchEvent(&e);
            else
                usleep(10000);
        }
        return done();
    }
    /* The loop until every event the server had sent when called is
     * handled: what a check that something does not happen waits for. */
    static bool loop_until_handled()
    {
        x_round_trip();
        return loop_until([] {
            EventRecord e{};
            return x_queue_empty() && !EventAvail(everyEvent, &e);
        });
    }
};

TEST_F(MenuBarOnScreen, EveryMenuShowsItsItemsAndCommandKeys)
{
    /* The Apple menu, titled by its character 20, is Motif's help cascade
     * (named so, its label from the configuration); the others show their
     * titles. */
    const std::vector<std::uintptr_t> cascades = x_bar_cascades();
    std::vector<std::string> bar;
    for (std::uintptr_t c : cascades)
        bar.push_back(x_widget_name(c) == "helpButton" ? "\x14" : x_widget_label(c));
    /* The shell's menus stand in the bar in the order they were added. */
    std::size_t next = 0;
    const std::string command = modifier(0x37), shift = modifier(0x38);
    ASSERT_FALSE(command.empty());
    for (SInt16 id : kBarMenus) {
        MenuHandle m = GetMenuHandle(id);
        ASSERT_NE(m, nullptr) << id;
        std::vector<MacItem> before;
        const std::string title = mac_menu(m, &before);
        SCOPED_TRACE(title);
        const std::string shown_title = title == "\x14" ? title : x_label_of(title);
        while (next < bar.size() && bar[next] != shown_title)
            ++next;
        ASSERT_LT(next, bar.size()) << "the title is in the bar after the menus before it: " << testing::PrintToString(bar);
        const std::vector<XMenuEntry> shown = open_and_read(cascades[next]);
        if (id == 1002) {
            EXPECT_TRUE(x_screen_png(700, 450, picture_path("file_menu.png")));
        }
        /* As the menu stands once opened: its adjusting may have marked
         * items. */
        std::vector<MacItem> items;
        (void)mac_menu(m, &items);
        close_menu();
        ASSERT_EQ(shown.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MacItem &it = items[i];
            SCOPED_TRACE(it.text);
            XMenuEntry want;
            if (it.text == "-") {
                want.separator = true;
            } else if (it.key == kSubmenuKey) {
                want.cascade = true;
                want.label = x_label_of(it.text);
            } else {
                want.label = x_label_of(it.mark && it.mark != kCheck ? std::string(1, static_cast<char>(it.mark)) +
                                                                          " " + it.text
                                                                    : it.text);
                if (it.key) {
                    /* Save As and Page Setup take Shift beside Save and
                     * Print under the Appearance. */
                    const bool shifted = id == 1002 && (i + 1 == 6 || i + 1 == 12) && SqEnvAppearanceVersion() != 0;
                    want.accelerator = command + (shifted ? shift : "") + std::string(1, static_cast<char>(it.key));
                }
            }
            EXPECT_EQ(describe(shown[i]), describe(want));
        }
        ++next;
    }
}

TEST_F(MenuBarOnScreen, TheFileAndEditMenusReadAsTheirResourcesWrite)
{
    /* A few items spelt out, so that a fault shared by the menus and the
     * reading of them above cannot pass unseen. */
    const std::vector<std::uintptr_t> cascades = x_bar_cascades();
    std::uintptr_t file = 0, edit = 0;
    for (std::uintptr_t c : cascades) {
        if (x_widget_label(c) == "File")
            file = c;
        if (x_widget_label(c) == "Edit")
            edit = c;
    }
    ASSERT_NE(file, 0u);
    ASSERT_NE(edit, 0u);
    const std::string command = modifier(0x37);
    std::vector<XMenuEntry> shown = open_and_read(file);
    close_menu();
    ASSERT_GE(shown.size(), 15u);
    EXPECT_EQ(shown[3].label, "Close");
    EXPECT_EQ(shown[3].accelerator, command + "W");
    EXPECT_TRUE(shown[2].separator);
    EXPECT_EQ(shown[7].label, "Redraw");
    EXPECT_EQ(shown[7].accelerator, command + "R");
    EXPECT_EQ(shown[14].label, "Quit");
    EXPECT_EQ(shown[14].accelerator, command + "Q");
    shown = open_and_read(edit);
    close_menu();
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(describe(shown[0]), "Undo [" + command + "Z]");
    EXPECT_EQ(describe(shown[2]), "Cut [" + command + "X]");
    EXPECT_EQ(describe(shown[3]), "Copy [" + command + "C]");
    EXPECT_EQ(describe(shown[4]), "Paste [" + command + "V]");
    EXPECT_EQ(describe(shown[5]), "Clear");
}

/* A menu of the test's own, registered with the shell: what its adjusting
 * and its procedure saw, in order. */
std::vector<std::string> g_seen;
void probe_adjust(MenuHandle, EventRecord *)
{
    g_seen.push_back("adjust, input trace " + std::to_string(gTraceVEKO_IN));
}
void probe_do(SInt16 item, EventRecord *)
{
    g_seen.push_back("probe item " + std::to_string(item));
}

/* The probe menu with one item, in the bar; the trace off and nothing
 * seen yet. */
MenuHandle add_probe(SInt16 id, const char *title, const char *item)
{
    gTraceVEKO_IN = 0;
    g_seen.clear();
    MenuHandle probe = NewMenu(id, P(title));
    if (!probe)
        return nullptr;
    AppendMenu(probe, P(item));
    SqAddMenu(probe, &probe_adjust, &probe_do, nullptr);
    DrawMenuBar();
    return probe;
}

TEST_F(MenuBarOnScreen, AClickOnAnItemReachesItsProcedureAfterTheAdjusting)
{
    ASSERT_NE(add_probe(251, "Probe", "Ping"), nullptr);
    x_pump(300);
    std::uintptr_t debug = 0, mine = 0;
    for (std::uintptr_t c : x_bar_cascades()) {
        if (x_widget_label(c) == "Debug")
            debug = c;
        if (x_widget_label(c) == "Probe")
            mine = c;
    }
    ASSERT_NE(debug, 0u);
    ASSERT_NE(mine, 0u);
    /* The shell's loop takes what the user chose, as the program's. */
    auto choose = [this](std::uintptr_t cascade, std::size_t index, const std::string &label) {
        const std::vector<XMenuEntry> shown = open_and_read(cascade);
        ASSERT_GT(shown.size(), index);
        ASSERT_EQ(shown[index].label, label);
        int x = 0, y = 0;
        ASSERT_TRUE(x_widget_centre(x_pane_widget(cascade, index), &x, &y));
        x_click(x, y);
    };
    /* Debug > Trace of VEKO Inputs, the eighth item. */
    ASSERT_NO_FATAL_FAILURE(choose(debug, 7, "Trace of VEKO Inputs"));
    ASSERT_TRUE(loop_until([] { return gTraceVEKO_IN != 0; })) << "the Debug menu's procedure switched the trace";
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front(), "adjust, input trace 0") << "the menus were adjusted before the choice was made";
    g_seen.clear();
    ASSERT_NO_FATAL_FAILURE(choose(mine, 0, "Ping"));
    ASSERT_TRUE(loop_until([] { return !g_seen.empty() && g_seen.back().rfind("probe", 0) == 0; }));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"adjust, input trace 1", "probe item 1"}));
    gTraceVEKO_IN = 0;
}

/* Command and the item's key typed on the server, in a window of the
 * program: the adjusting runs first, then the menu's procedure, once. */
TEST_F(MenuBarOnScreen, ACommandKeyReachesItsProcedureAfterTheAdjusting)
{
    MenuHandle probe = add_probe(253, "Keyed", "Ping/J");
    ASSERT_NE(probe, nullptr);
    TestWindow w;
    /* The window brought forward and shown, clicked once; the key is
     * typed once the click has been taken (the window in front) and the
     * server sends keys to it. */
    SelectWindow(w.w);
    ASSERT_TRUE(loop_until([&w] { return x_gui_window_viewable(lg_window_gui_window(w.w)); }))
        << "the window is shown";
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w.w), 60, 60, &rx, &ry);
    x_click(rx, ry);
    ASSERT_TRUE(loop_until([&w] {
        return FrontWindow() == w.w && x_gui_window_has_keyboard(lg_window_gui_window(w.w));
    })) << "the clicked window in front, with the keyboard";
    g_seen.clear();
    x_key("super+j");
    ASSERT_TRUE(loop_until([] { return !g_seen.empty() && g_seen.back().rfind("probe", 0) == 0; }))
        << "Command-J, typed once, reached the menu's procedure: " << testing::PrintToString(g_seen);
    /* Every menu's adjusting runs (a probe menu of an earlier test too, in
     * one process), all of it before the procedure. */
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[g_seen.size() - 2], "adjust, input trace 0");
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "probe item 1"), 1);
    SqRmveMenu(probe);
}

/* A menu whose title and item only its adjusting enables, as the
 * platform's menus stand until the program learns they may be used. */
std::vector<std::string> g_late;
/* A title the adjusting gives the menu (of the same length), or none. */
const char *g_late_title = nullptr;
void late_adjust(MenuHandle menu, EventRecord *)
{
    g_late.push_back("adjust");
    EnableItem(menu, 0);
    EnableItem(menu, 1);
    if (g_late_title && std::memcmp((**menu).menuData + 1, g_late_title, (**menu).menuData[0]) != 0) {
        std::memcpy((**menu).menuData + 1, g_late_title, (**menu).menuData[0]);
        DrawMenuBar();
    }
}
void late_do(SInt16 item, EventRecord *)
{
    g_late.push_back("item " + std::to_string(item));
}

class LateMenu : public MenuBarOnScreen {
protected:
    void SetUp() override
    {
        MenuBarOnScreen::SetUp();
        g_late.clear();
        g_late_title = nullptr;
        late = NewMenu(252, P("Late"));
        ASSERT_NE(late, nullptr);
        AppendMenu(late, P("Ping"));
        DisableItem(late, 0);
        DisableItem(late, 1);
        SqAddMenu(late, &late_adjust, &late_do, nullptr);
        DrawMenuBar();
        x_pump(300);
        for (std::uintptr_t c : x_bar_cascades())
            if (x_widget_label(c) == "Late")
                title = c;
        ASSERT_NE(title, 0u);
        ASSERT_FALSE(x_item_sensitive(title)) << "the title shows disabled until the menus are adjusted";
    }
    void TearDown() override
    {
        g_late_title = nullptr;
        if (late)
            SqRmveMenu(late);
        MenuBarOnScreen::TearDown();
    }
    /* The item of the pane, once shown and enabled. */
    std::uintptr_t ping() const
    {
        const std::uintptr_t item = x_pane_widget(title, 0);
        int x = 0, y = 0;
        return item && x_item_sensitive(item) && x_widget_centre(item, &x, &y) ? item : 0;
    }
    void expect_chosen_once()
    {
        ASSERT_TRUE(loop_until([] { return !g_late.empty() && g_late.back() == "item 1"; }))
            << testing::PrintToString(g_late);
        ASSERT_FALSE(g_late.empty());
        EXPECT_EQ(g_late.front(), "adjust");
        EXPECT_EQ(std::count(g_late.begin(), g_late.end(), "item 1"), 1);
    }
    MenuHandle late = nullptr;
    std::uintptr_t title = 0;
};

TEST_F(LateMenu, OneClickOnATitleEnabledByTheAdjustingOpensItsPaneAndOneOnTheItemChoosesIt)
{
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(title, &x, &y));
    x_click(x, y);
    /* No second try: the pane shows the adjusted states. */
    ASSERT_TRUE(loop_until([this] { return ping() != 0; })) << "the pane opened with its item enabled";
    EXPECT_TRUE(x_item_sensitive(title));
    EXPECT_TRUE(x_screen_png(800, 300, picture_path("late_menu.png")));
    ASSERT_TRUE(x_widget_centre(ping(), &x, &y));
    x_click(x, y);
    expect_chosen_once();
}

/* The adjusting renames the title: the bar is built again while the press
 * waits, under the pointer, and the press still opens the pane. */
TEST_F(LateMenu, OneClickOpensThePaneWhenTheAdjustingRenamesItsTitle)
{
    g_late_title = "Soon";
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(title, &x, &y));
    x_click(x, y);
    ASSERT_TRUE(loop_until([] { return !g_late.empty(); })) << "the program adjusted its menus";
    std::uintptr_t renamed = 0;
    ASSERT_TRUE(loop_until([&renamed] {
        for (std::uintptr_t c : x_bar_cascades())
            if (x_widget_label(c) == "Soon")
                renamed = c;
        return renamed != 0;
    })) << "the bar shows the new title";
    title = renamed;
    /* No second try: the press that waited opens the renamed menu. */
    ASSERT_TRUE(loop_until([this] { return ping() != 0; })) << "the pane opened with its item enabled";
    /* The click's release, which X reports on the title that was there,
     * leaves the pane posted, as after a click on a title kept. */
    ASSERT_TRUE(loop_until_handled()) << "the click's release handled";
    ASSERT_NE(ping(), 0u) << "the pane stays open";
    EXPECT_TRUE(x_screen_png(800, 300, picture_path("late_menu_renamed.png")));
    ASSERT_TRUE(x_widget_centre(ping(), &x, &y));
    x_click(x, y);
    expect_chosen_once();
}

TEST_F(LateMenu, TheKeyboardTakingTheBarHasTheMenusAdjustedFirst)
{
    ASSERT_TRUE(x_focus_menu_bar());
    x_key("F10");
    ASSERT_TRUE(loop_until([] { return !g_late.empty(); })) << "the program adjusted its menus";
    ASSERT_TRUE(loop_until([this] { return x_item_sensitive(title); }));
    /* The last title, from the first (the traversal passes over disabled
     * titles), and its pane. */
    x_key("Left");
    ASSERT_TRUE(loop_until([this] { return x_bar_traversed() == title; })) << "the traversal on the last title";
    x_key("Down");
    ASSERT_TRUE(loop_until([this] { return ping() != 0; })) << "the pane opened with its item enabled";
    EXPECT_TRUE(x_screen_png(800, 300, picture_path("late_menu_keyboard.png")));
    x_key("Return");
    expect_chosen_once();
}

/* ---- The cursor on the server ------------------------------------------- */

TEST_F(MenuBarOnScreen, TheCursorsSetByTheEditorAreWhatTheServerShows)
{
    TestWindow w;
    SelectWindow(w.w);
    x_pump(200);
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w.w), 60, 60, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_pump(200);
    CuInit();
    struct Case {
        SInt16 id;
        const char *what;
    };
    for (const Case &c : {Case{4, "the System's watch"}, Case{357, "the label tool's cursor"}}) {
        SCOPED_TRACE(c.what);
        CursHandle h = GetCursor(c.id);
        ASSERT_NE(h, nullptr);
        const Curs expected = curs_of(h);
        CuSetCursor(c.id);
        /* The next reading of the mouse, as the loop's, shows it. */
        Point p;
        GetMouse(&p);
        x_pump(200);
        XCursorSeen seen;
        ASSERT_TRUE(x_cursor_seen(&seen));
        EXPECT_EQ(seen.width, 16);
        EXPECT_EQ(seen.height, 16);
        EXPECT_EQ(seen.xhot, expected.h);
        EXPECT_EQ(seen.yhot, expected.v);
        EXPECT_EQ(mismatches(seen, expected), 0) << picture(seen);
    }
    /* The end of a wait puts the arrow back: neither of those any more. */
    CuWait(3);
    CuEndWait(3);
    Point p;
    GetMouse(&p);
    x_pump(200);
    XCursorSeen arrow;
    ASSERT_TRUE(x_cursor_seen(&arrow));
    for (SInt16 id : {4, 357}) {
        CursHandle h = GetCursor(id);
        ASSERT_NE(h, nullptr);
        EXPECT_GT(mismatches(arrow, curs_of(h)), 0) << id << picture(arrow);
    }
    EXPECT_TRUE(x_screen_png(400, 300, picture_path("cursor_window.png")));
}

/* The cursor task run once, then the cursor the server shows once the
 * next reading of the mouse, as the loop's, has passed it on. */
bool seen_after_the_cursor_task(XCursorSeen *seen)
{
    (void)CuUpdateCursor();
    Point p;
    GetMouse(&p);
    x_pump(200);
    return x_cursor_seen(seen);
}

/* The console in front: the pointer moved over its text shows the text
 * cursor ('CURS' 1), and over its scroll bar the arrow ('CURS' 0), each
 * in place of the watch shown before. */
TEST_F(MenuBarOnScreen, OverTheConsoleTheCursorIsTheTextCursorAndOverItsScrollBarTheArrow)
{
    /* The Control Manager's definitions, for the console's scroll bars. */
    static const bool definitions = (lg_control_init(), true);
    (void)definitions;
    /* The screen's size, read at start-up, places the console. */
    SqEnvironInit();
    TxInit();
    TextStruct console = TxGetConsole();
    ASSERT_NE(console, nullptr);
    WindowPtr w = (*console)->fenetre;
    ASSERT_NE(w, nullptr);
    SelectWindow(w);
    x_pump(300);
    ASSERT_EQ(SqFrontWindow(), w);
    ASSERT_TRUE(TxIsIt(w));
    CuInit();
    Rect port;
    SqGetWindowPortRect(&port, w);
    const int middle_v = (port.top + port.bottom) / 2;
    CursHandle watch = GetCursor(4);
    ASSERT_NE(watch, nullptr);
    const Curs waiting = curs_of(watch);
    struct Case {
        int h, v;
        SInt16 cursor;
        const char *what;
    };
    const Case cases[] = {{(port.left + port.right) / 2, middle_v, 1, "over the text"},
                          {(port.left + port.right) / 2, port.bottom - 7, 0, "over the scroll bar"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CursHandle h = GetCursor(c.cursor);
        ASSERT_NE(h, nullptr);
        const Curs expected = curs_of(h);
        CuSetCursor(4);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(w), c.h, c.v, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_pump(200);
        XCursorSeen seen;
        ASSERT_TRUE(seen_after_the_cursor_task(&seen));
        EXPECT_GT(mismatches(seen, waiting), 0) << picture(seen);
        EXPECT_EQ(seen.xhot, expected.h);
        EXPECT_EQ(seen.yhot, expected.v);
        EXPECT_EQ(mismatches(seen, expected), 0) << picture(seen);
    }
    EXPECT_TRUE(x_screen_png(1280, 1024, picture_path("cursor_console.png")));
    TxDisposeWindow(console);
}

} // namespace
/* ---- The cursor task over graph windows -------------------------------- */

/* The cursor task's calls, noted; the real calls then run. */
std::vector<std::string> g_cursor_calls;
void spying_initcursor()
{
    g_cursor_calls.push_back("InitCursor");
    reinterpret_cast<void (*)()>(lg_toolbox_base_traptable[0xA850 & 0x3FF])();
}
void spying_setcursor(const Cursor *c)
{
    g_cursor_calls.push_back("SetCursor");
    reinterpret_cast<void (*)(const Cursor *)>(lg_toolbox_base_traptable[0xA851 & 0x3FF])(c);
}

/* Two graph windows side by side: over the one behind, the cursor task
 * shows the arrow (InitCursor), whatever was shown before; over the front
 * one it shows its own. */
TEST_F(MenuBarOnScreen, OverAGraphWindowBehindTheFrontOneTheCursorIsTheArrow)
{
    start_graph_modules();
    /* A formalism for each document: each goes with its document. */
    Formalism *back_formalism = MFNewFormalism(), *front_formalism = MFNewFormalism();
    ASSERT_NE(back_formalism, nullptr);
    ASSERT_NE(front_formalism, nullptr);
    ASSERT_NO_FATAL_FAILURE(hide_palette(back_formalism));
    ASSERT_NO_FATAL_FAILURE(hide_palette(front_formalism));
    Fichier *back = nullptr, *front = nullptr;
    MContext back_context{}, front_context{};
    Fenetre *back_view = nullptr, *front_view = nullptr;
    Feuille *sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(back_formalism, &back, &back_context, &back_view, &sheet, "Back",
                                                "WI(-1,100,62,20,381,581,0,0,5,5)"));
    ASSERT_NO_FATAL_FAILURE(open_graph_document(front_formalism, &front, &front_context, &front_view, &sheet, "Front",
                                                "WI(-1,100,62,620,381,1181,0,0,5,5)"));
    x_pump(300);
    ASSERT_EQ(SqFrontWindow(), FnGetWindow(front_view));
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&spying_initcursor), 0xA850 & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&spying_setcursor), 0xA851 & 0x3FF, kToolboxTrapType);
    CuInit();
    struct Case {
        Fenetre *view;
        const char *what;
        std::vector<std::string> calls;
    };
    const Case cases[] = {{back_view, "behind", {"InitCursor"}}, {front_view, "in front", {"SetCursor"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CuSetCursor(4); /* the watch, shown before */
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(FnGetWindow(c.view)), 150, 150, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_pump(200);
        g_cursor_calls.clear();
        (void)CuUpdateCursor();
        EXPECT_EQ(g_cursor_calls, c.calls);
    }
    /* On the server: the arrow over the window behind, not the watch. */
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(FnGetWindow(back_view)), 150, 150, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    CuSetCursor(4);
    XCursorSeen seen;
    ASSERT_TRUE(seen_after_the_cursor_task(&seen));
    CursHandle watch = GetCursor(4);
    ASSERT_NE(watch, nullptr);
    EXPECT_GT(mismatches(seen, curs_of(watch)), 0) << picture(seen);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA850 & 0x3FF]), 0xA850 & 0x3FF,
                    kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA851 & 0x3FF]), 0xA851 & 0x3FF,
                    kToolboxTrapType);
    close_graph_document(front);
    close_graph_document(back);
    WiTerminate();
}

} // namespace lorvo_test

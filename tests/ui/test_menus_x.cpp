/* The menu bar shown as Motif menus on the shared display: cascades named
 * after the Mac menus, items filled when a menu opens (accelerators,
 * disabled items, separators, submenus), a choice made with the mouse
 * answered by MenuSelect, the quit request, an unchanged bar left alone,
 * a pop-up menu shown at a point; and the Drag Manager's Gestalt answer on
 * this server. */
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/common/x_user_wait.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

const unsigned char *P(const char *s)
{
    return reinterpret_cast<const unsigned char *>(s);
}

/* Runs the Mac event loop for about ms milliseconds. */
void run_events(int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        MacEvent e;
        mac_wait_next_event(1, &e);
    }
}

class MenusX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_menus_start());
        mac_init();
        mac_init_input();
        InitMenus();
        ClearMenuBar();
        MenuSelect(Point{0, 0});
        file = NewMenu(128, P("\x04" "File"));
        AppendMenu(file, P("\x17" "Open/O;(Close;(-;Quit/Q"));
        edit = NewMenu(129, P("\x04" "Edit"));
        AppendMenu(edit, P("\x0b" "Undo/Z;Font"));
        SetItemCmd(edit, 2, 0x1b);
        SetItemMark(edit, 2, 130);
        fonts = NewMenu(130, P("\x05" "Fonts"));
        AppendMenu(fonts, P("\x0c" "Geneva;Times"));
        InsertMenu(file, 0);
        InsertMenu(edit, 0);
        InsertMenu(fonts, -1);
        DrawMenuBar();
        run_events(200);
        ready = true;
    }
    void TearDown() override
    {
        if (!ready)
            return;
        ClearMenuBar();
        DrawMenuBar();
        for (MenuHandle m : {file, edit, fonts})
            DisposeMenu(m);
        run_events(50);
    }
    /* Opens a title's pane with a click and waits for it to show. */
    void open(const char *title)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(x_widget_centre(x_bar_cascade(title), &x, &y)) << title;
        x_click(x, y);
        run_events(400);
    }
    MenuHandle file = nullptr, edit = nullptr, fonts = nullptr;
    bool ready = false;
};

TEST_F(MenusX, TheBarShowsCascadesNamedAfterTheMenus)
{
    const std::uintptr_t file_button = x_bar_cascade("File");
    ASSERT_NE(file_button, 0u);
    ASSERT_NE(x_bar_cascade("Edit"), 0u);
    EXPECT_EQ(x_bar_cascade("Fonts"), 0u) << "a hierarchical menu is no title";
    auto *menus = reinterpret_cast<gui_menu **>(gui_app_get(kGaMenuList));
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus[0], (*lg_menu_gui_find(file))->guiMenu);
    EXPECT_EQ(menus[1], (*lg_menu_gui_find(edit))->guiMenu);
    EXPECT_EQ(menus[2], nullptr);
    /* An unchanged bar keeps its cascades. */
    DrawMenuBar();
    run_events(50);
    EXPECT_EQ(x_bar_cascade("File"), file_button);
    /* A changed title rebuilds it. */
    SetMenuItemText(file, 1, P("\x04" "Load"));
    std::memcpy((**file).menuData + 1, "Fil2", 4);
    DrawMenuBar();
    run_events(50);
    EXPECT_EQ(x_bar_cascade("File"), 0u);
    EXPECT_NE(x_bar_cascade("Fil2"), 0u);
}

TEST_F(MenusX, ChoosingAnItemWithTheMouseAnswersMenuSelect)
{
    open("File");
    const std::uintptr_t quit = x_pane_item("File", "Quit");
    ASSERT_NE(quit, 0u) << "the pane was filled when it opened";
    Str255 command{};
    lg_adb_modifier_name(0x37, command);
    const std::string name(reinterpret_cast<const char *>(command + 1), command[0]);
    EXPECT_EQ(x_item_accelerator(quit), name + "Q");
    EXPECT_EQ(x_item_accelerator(x_pane_item("File", "Open")), name + "O");
    EXPECT_FALSE(x_item_sensitive(x_pane_item("File", "Close")));
    EXPECT_NE(x_pane_item("File", "separator"), 0u);
    EXPECT_TRUE(x_screen_png(400, 200, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_file_pane.png"));
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(quit, &x, &y));
    x_click(x, y);
    run_events(400);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (128 << 16) | 4);
    EXPECT_EQ(MenuSelect(Point{0, 0}), 0);
}

/* The check mark shows as a toggle set beside the item, any other mark
 * stands before the item's text; taken off, the item is a plain one
 * again. A marked item is chosen as any other. */
TEST_F(MenusX, MarksShowAsASetToggleOrBeforeTheText)
{
    SetItemMark(file, 1, checkMark);
    SetItemMark(file, 4, diamondMark);
    open("File");
    const std::uintptr_t marked = x_pane_item("File", "Open");
    ASSERT_NE(marked, 0u) << "the pane was filled when it opened";
    EXPECT_TRUE(x_item_checked(marked));
    EXPECT_EQ(x_item_label(marked), "Open");
    EXPECT_FALSE(x_item_checked(x_pane_item("File", "Quit")));
    /* The diamond, which the server's Latin-1 lacks, shows as the
     * multiplication sign. */
    EXPECT_EQ(x_item_label(x_pane_item("File", "Quit")), "\xD7 Quit");
    EXPECT_TRUE(x_screen_png(400, 200, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_marks.png"));
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(marked, &x, &y));
    x_click(x, y);
    run_events(400);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (128 << 16) | 1);

    SetItemMark(file, 1, noMark);
    SetItemMark(file, 4, noMark);
    open("File");
    const std::uintptr_t plain = x_pane_item("File", "Open");
    ASSERT_NE(plain, 0u);
    EXPECT_FALSE(x_item_checked(plain));
    const std::uintptr_t quit = x_pane_item("File", "Quit");
    EXPECT_EQ(x_item_label(quit), "Quit");
    ASSERT_TRUE(x_widget_centre(quit, &x, &y));
    x_click(x, y);
    run_events(400);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (128 << 16) | 4);
}

TEST_F(MenusX, SubmenusAreCascadesOfTheirParentItems)
{
    open("Edit");
    const std::uintptr_t font = x_pane_item("Edit", "Font");
    ASSERT_NE(font, 0u);
    EXPECT_TRUE(x_item_is_cascade(font));
    EXPECT_EQ(x_item_accelerator(font), "") << "no key shown for a submenu";
    EXPECT_EQ(x_item_accelerator(x_pane_item("Edit", "Undo")).back(), 'Z');
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(font, &x, &y));
    x_click(x, y);
    run_events(400);
    EXPECT_TRUE(x_screen_png(500, 250, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_edit_submenu.png"));
    const std::uintptr_t times = x_cascade_item(font, "Times");
    ASSERT_NE(times, 0u) << "the submenu was filled when it opened";
    ASSERT_TRUE(x_widget_centre(times, &x, &y)) << "the submenu is shown";
    x_click(x, y);
    run_events(400);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (130 << 16) | 2);
}

TEST_F(MenusX, ItemIconsComeFromIconAndSicnResources)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
    const unsigned char *file_name = P("\x0a" "menu icons");
    HDelete(vref, dir, file_name);
    HCreateResFile(vref, dir, file_name);
    const SInt16 ref = HOpenResFile(vref, dir, file_name, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    struct Icon {
        ResType type;
        SInt16 id;
        Size size;
    };
    for (const Icon &i : {Icon{0x49434F4E, 257, 128}, Icon{0x5349434E, 258, 32}}) {
        Handle h = NewHandle(i.size);
        for (Size b = 0; b < i.size; ++b)
            (*h)[b] = static_cast<char>(b % 2 ? 0xF0 : 0x0F);
        AddResource(h, i.type, i.id, P("\0"));
        ASSERT_EQ(ResError(), noErr);
    }
    /* A large icon (key 29), a small one (30), and an icon that is
     * missing. */
    MenuHandle pics = NewMenu(135, P("\x04" "Pics"));
    AppendMenu(pics, P("\x14" "Big^1;Small^2;Gone^9"));
    SetItemCmd(pics, 1, 29);
    SetItemCmd(pics, 2, 30);
    InsertMenu(pics, 0);
    DrawMenuBar();
    run_events(100);
    open("Pics");
    EXPECT_TRUE(x_screen_png(400, 200, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_icons.png"));
    ASSERT_NE(x_pane_item("Pics", "Big"), 0u);
    ASSERT_NE(x_pane_item("Pics", "Gone"), 0u);
    EXPECT_TRUE(x_item_has_icon(x_pane_item("Pics", "Big")));
    EXPECT_TRUE(x_item_has_icon(x_pane_item("Pics", "Small")));
    EXPECT_FALSE(x_item_has_icon(x_pane_item("Pics", "Gone")));
    EXPECT_EQ(x_item_accelerator(x_pane_item("Pics", "Big")), "") << "the icon form's key shows nothing";
    x_click(700, 500); /* away from the pane: it closes */
    run_events(200);
    DeleteMenu(135);
    DisposeMenu(pics);
    CloseResFile(ref);
}

TEST_F(MenusX, TheQuitRequestChoosesFileQuit)
{
    lg_menu_post_quit();
    run_events(100);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (128 << 16) | 4);
    /* Without such an item nothing is chosen. */
    SetMenuItemText(file, 4, P("\x04" "Exit"));
    lg_menu_post_quit();
    run_events(100);
    EXPECT_EQ(MenuSelect(Point{0, 0}), 0);
}

TEST_F(MenusX, KeysThatAreMacRomanLettersAreShownAsThemselvesBesideCommand)
{
    /* 255, 254 and 239 are the characters that name Shift, Option and
     * Control in a modifier prefix; as keys they stay what they are. */
    MenuHandle keys = NewMenu(136, P("\x04" "Keys"));
    AppendMenu(keys, P("\x13" "Caron;Ogonek;Ocirc"));
    const UInt8 codes[] = {0xFF, 0xFE, 0xEF};
    for (SInt16 i = 1; i <= 3; ++i)
        SetItemCmd(keys, i, static_cast<CharParameter>(codes[i - 1]));
    InsertMenu(keys, 0);
    DrawMenuBar();
    run_events(100);
    open("Keys");
    Str255 command{};
    lg_adb_modifier_name(0x37, command);
    const std::string name(reinterpret_cast<const char *>(command + 1), command[0]);
    const char *items[] = {"Caron", "Ogonek", "Ocirc"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i]);
        const std::uintptr_t item = x_pane_item("Keys", items[i]);
        ASSERT_NE(item, 0u);
        const char mac[2] = {static_cast<char>(codes[i]), 0};
        EXPECT_EQ(x_item_accelerator(item), name + gui_string_remap(mac, 0, 0, 0, 0));
    }
    x_key("Escape Escape");
    run_events(200);
    DeleteMenu(136);
    DisposeMenu(keys);
}

TEST_F(MenusX, APopUpMenuIsShownAtThePointAndAnswersTheChoice)
{
    MenuHandle pop = NewMenu(140, P("\x03" "Pop"));
    AppendMenu(pop, P("\x0b" "Red;Green;B"));
    InsertMenu(pop, -1);
    /* The user chooses "Green", the item shown under the point, while
     * PopUpMenuSelect tracks. */
    const XUserWatch watch = x_user_watch(x_display());
    std::thread user([&watch] {
        std::string why;
        if (!x_user_wait_new_window(watch, 230, 152, &why))
            x_user_give_up("the pop-up menu's pane: " + why);
        lorvo_test::x_screen_png(500, 300, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_popup.png");
        lorvo_test::x_click(230, 152);
    });
    const SInt32 chosen = PopUpMenuSelect(pop, 150, 200, 2);
    user.join();
    EXPECT_EQ(chosen, (140 << 16) | 2);
    DeleteMenu(140);
    DisposeMenu(pop);
}

/* The next event of a kind within about ms milliseconds, through the
 * program's WaitNextEvent; false when none came. */
bool next_event_of(EventKind what, EventRecord *event, int ms = 3000)
{
    for (int i = 0; i < ms / 10; ++i)
        if (WaitNextEvent(everyEvent, event, 1, nullptr) && event->what == what)
            return true;
    return false;
}

/* A click at a root point of the window: the program hears it as a
 * mouse-down in its content, then the mouse-up. */
void expect_a_click_in(WindowPtr w, int rx, int ry)
{
    ASSERT_TRUE(x_pointer_to(rx, ry));
    run_events(100);
    mac_flush_events();
    x_button(1, true);
    x_button(1, false);
    EventRecord event{};
    ASSERT_TRUE(next_event_of(mouseDown, &event)) << "a click in the window";
    WindowPtr under = nullptr;
    EXPECT_EQ(FindWindow(event.where, &under), inContent);
    EXPECT_EQ(under, w);
    EXPECT_TRUE(next_event_of(mouseUp, &event));
}

/* The user's hand while a pop-up pane tracks: once the pane shows its item
 * "Green", the pointer goes onto it and the button held since the press
 * is let go there. */
bool let_go_done = false;
void let_go_on_green()
{
    int x = 0, y = 0;
    if (let_go_done || !x_widget_centre(x_popup_item("Pop", "Green"), &x, &y))
        return;
    let_go_done = true;
    x_screen_png(800, 400, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_popup_during_press.png");
    x_pointer_to(x, y);
    x_button(1, false);
}

/* A press held in a window that the program answers with a pop-up menu
 * at the point, as a pop-up on a press does: the user moves onto an item
 * and lets go there. The item is the answer, the program sees the button
 * up, and the next click in the window is its mouse-down. */
TEST_F(MenusX, APopUpMenuShownDuringAPressInAWindowIsChosenWhereTheButtonIsLetGo)
{
    start_windows();
    const Rect bounds{150, 400, 350, 700};
    WindowPtr w = NewWindow(nullptr, &bounds, P("\x04" "Held"), true, documentProc, reinterpret_cast<WindowPtr>(-1),
                            false, 0);
    ASSERT_NE(w, nullptr);
    MenuHandle pop = NewMenu(140, P("\x03" "Pop"));
    AppendMenu(pop, P("\x0b" "Red;Green;B"));
    InsertMenu(pop, -1);
    run_events(300);
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w), 100, 100, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    run_events(100);
    mac_flush_events();

    x_button(1, true);
    EventRecord event{};
    ASSERT_TRUE(next_event_of(mouseDown, &event)) << "the press in the window";
    WindowPtr under = nullptr;
    EXPECT_EQ(FindWindow(event.where, &under), inContent);
    EXPECT_EQ(under, w);
    let_go_done = false;
    MenuHook = reinterpret_cast<UniversalProcPtr>(&let_go_on_green);
    const SInt32 chosen = PopUpMenuSelect(pop, event.where.v, event.where.h, 1);
    MenuHook = nullptr;
    EXPECT_TRUE(let_go_done) << "the pane showed while the button was held";
    EXPECT_EQ(chosen, (140 << 16) | 2);
    run_events(200);
    EXPECT_FALSE(Button()) << "the program still sees the button down";

    ASSERT_NO_FATAL_FAILURE(expect_a_click_in(w, rx, ry));
    DeleteMenu(140);
    DisposeMenu(pop);
    DisposeWindow(w);
    run_events(100);
}

/* A window that goes while the user has a pane of the bar open (a line
 * from the platform or a timer closes it): the pane stays, its item
 * chosen is the answer, and a click in the window left is its mouse-down. */
TEST_F(MenusX, AWindowDisposedWhileAPaneIsOpenLeavesThePaneToChooseFrom)
{
    start_windows();
    const Rect back_bounds{150, 400, 350, 700}, doomed_bounds{180, 450, 300, 650};
    WindowPtr back = NewWindow(nullptr, &back_bounds, P("\x04" "Back"), true, documentProc,
                               reinterpret_cast<WindowPtr>(-1), false, 0);
    WindowPtr doomed = NewWindow(nullptr, &doomed_bounds, P("\x06" "Doomed"), true, documentProc,
                                 reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(doomed, nullptr);
    run_events(300);
    mac_flush_events();
    /* The title clicked; the program answers the press in the bar with
     * MenuSelect, and the pane opens. */
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(x_bar_cascade("File"), &x, &y));
    x_click(x, y);
    EventRecord event{};
    ASSERT_TRUE(next_event_of(mouseDown, &event)) << "the press on the title";
    WindowPtr under = nullptr;
    ASSERT_EQ(FindWindow(event.where, &under), inMenuBar);
    EXPECT_EQ(MenuSelect(event.where), 0) << "nothing chosen yet";
    run_events(400);
    const std::uintptr_t quit = x_pane_item("File", "Quit");
    ASSERT_TRUE(x_widget_centre(quit, &x, &y)) << "the pane is open";
    DisposeWindow(doomed);
    run_events(200);
    EXPECT_TRUE(x_screen_png(800, 400, std::string(LORVO_BINARY_DIR) + "/tests/ui/menus_pane_window_gone.png"));
    ASSERT_TRUE(x_widget_centre(quit, &x, &y)) << "the pane stays open";
    x_click(x, y);
    run_events(400);
    EXPECT_EQ(MenuSelect(Point{0, 0}), (128 << 16) | 4);
    EXPECT_FALSE(Button()) << "the program still sees the button down";

    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(back), 150, 60, &rx, &ry);
    ASSERT_NO_FATAL_FAILURE(expect_a_click_in(back, rx, ry));
    DisposeWindow(back);
    run_events(100);
}

/* A pop-up menu of more than 64 items is the "Choose From List" dialog:
 * one row per item, a submenu's items in place of their parent item, no
 * row for a separator or a missing submenu, disabled items kept; the
 * pop-up item's row selected; the row selected when "OK" is clicked (or
 * Return is pressed) is the answer. */
TEST_F(MenusX, ALongPopUpMenuIsChosenFromAScrollingList)
{
    start_windows();
    lg_control_init();
    MenuHandle sub = NewMenu(151, P("\x03" "Sub"));
    AppendMenu(sub, P("\x0a" "Alpha;Beta"));
    InsertMenu(sub, -1);
    MenuHandle pop = NewMenu(150, P("\x04" "Long"));
    for (int i = 1; i <= 70; ++i) {
        const std::string text = i == 3 ? "(-" : "N" + std::to_string(i);
        unsigned char item[16] = {static_cast<unsigned char>(text.size())};
        std::memcpy(item + 1, text.data(), text.size());
        AppendMenu(pop, item);
    }
    SetItemCmd(pop, 5, 0x1b);
    SetItemMark(pop, 5, 151);
    SetItemCmd(pop, 6, 0x1b);
    SetItemMark(pop, 6, 152); /* no such menu */
    DisableItem(pop, 8);
    InsertMenu(pop, -1);
    CalcMenuSize(pop);
    const int width = std::max<int>((**pop).menuWidth, 120);
    const int top = 100, left = 150;
    /* Rows are 16 pixels high from the list's top, 8 pixels into the
     * dialog; "OK" is centred on the dialog's width, 208 to 228 down. */
    const auto row = [&](int n) { return std::pair<int, int>{left + 30, top + 8 + 16 * n + 8}; };
    const std::pair<int, int> ok{left + width / 2, top + 218};
    const std::string png = std::string(LORVO_BINARY_DIR) + "/tests/ui/choose_from_list.png";

    struct Case {
        const char *what;
        int click_row; /* -1: none */
        bool by_return;
        SInt32 expected;
    };
    const Case cases[] = {
        {"the pop-up item's row, preselected", -1, false, (150 << 16) | 9},
        {"a submenu's second item", 4, false, (151 << 16) | 2},
        {"a disabled item, chosen with Return", 6, true, (150 << 16) | 8},
        {"the first item", 0, false, (150 << 16) | 1},
    };
    for (const Case &c : cases) {
        const XUserWatch watch = x_user_watch(x_display());
        std::thread user([&] {
            /* The dialog shown and drawn (for the screenshot too). */
            std::string why;
            if (!x_user_wait_new_window(watch, ok.first, ok.second, &why))
                x_user_give_up(std::string("the list's dialog for ") + c.what + ": " + why);
            if (&c == &cases[0])
                x_screen_png(500, 400, png);
            if (c.click_row >= 0) {
                /* The row clicked, then its highlight drawn (a disabled
                 * row takes none: Return then follows the click in the
                 * server's order of input). */
                const std::pair<int, int> r = row(c.click_row);
                const std::vector<unsigned long> before = x_user_pixels(x_display(), left, r.second - 8, width, 16);
                x_click(r.first, r.second);
                if (!c.by_return && !x_user_wait_redrawn(x_display(), left, r.second - 8, width, 16, before, &why))
                    x_user_give_up(std::string("the row clicked for ") + c.what + ": " + why);
            }
            if (c.by_return)
                x_key("Return");
            else
                x_click(ok.first, ok.second);
        });
        const SInt32 chosen = PopUpMenuSelect(pop, top, left, 9);
        user.join();
        EXPECT_EQ(chosen, c.expected) << c.what;
        EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is gone: " << c.what;
    }
    DeleteMenu(150);
    DeleteMenu(151);
    DisposeMenu(pop);
    DisposeMenu(sub);
}

/* A window that may carry the menu bar, named as the menu-bar target: the
 * program's menus show in the window's own bar, above its content; a
 * title clicked there opens its pane, the item chosen is MenuSelect's
 * answer, the menu bar's key typed in the window takes that bar, and a
 * click in the content lands where the user clicked. The window closed,
 * the menus are in the application's bar again. */
class WindowMenuBarX : public MenusX {
protected:
    /* The program's event loop for about ms milliseconds, as an
     * application runs it: its windows updated, a press in the menu bar
     * answered with MenuSelect, the moves and resizes the GUI reports
     * followed, a press in a window's content kept. The last choice
     * MenuSelect answered, 0 when none. */
    SInt32 serve(int ms)
    {
        SInt32 chosen = 0;
        for (int i = 0; i < ms / 10; ++i) {
            EventRecord event{};
            if (!WaitNextEvent(everyEvent, &event, 1, nullptr))
                continue;
            if (event.what == updateEvt) {
                auto *window = reinterpret_cast<WindowPtr>(event.message);
                BeginUpdate(window);
                EndUpdate(window);
            } else if (event.what == mouseDown) {
                WindowPtr under = nullptr;
                const SInt16 part = FindWindow(event.where, &under);
                if (part == inMenuBar) {
                    ++bar_presses;
                    if (const SInt32 c = MenuSelect(event.where))
                        chosen = c;
                } else if (part == inDrag) {
                    const Rect limits{-32000, -32000, 32000, 32000};
                    DragWindow(under, event.where, &limits);
                } else if (part == inGrow) {
                    const Rect limits{20, 20, 32000, 32000};
                    const SInt32 size = GrowWindow(under, event.where, &limits);
                    if (size)
                        SizeWindow(under, static_cast<SInt16>(size & 0xFFFF), static_cast<SInt16>(size >> 16), true);
                } else if (part == inContent) {
                    press = event;
                    press_window = under;
                }
            }
        }
        return chosen;
    }
    EventRecord press{};
    WindowPtr press_window = nullptr;
    int bar_presses = 0;
};

TEST_F(WindowMenuBarX, TheMenusShowInTheWindowsOwnBarAndAChoiceThereIsMenuSelectsAnswer)
{
    start_windows();
    LgNextWindowOptions options{};
    options.flags = kLgNextKind;
    /* Title bar and activation, grow and close boxes, a document that may
     * carry the menu bar. */
    options.kindFlags = 0x10 | 0x20 | 0x40 | 0x8000 | 0x4000;
    lg_darudivo_next_window(&options);
    const Rect bounds{150, 400, 350, 700};
    WindowPtr w = NewWindow(nullptr, &bounds, P("\x08" "Bar here"), true, documentProc,
                            reinterpret_cast<WindowPtr>(-1), true, 0);
    ASSERT_NE(w, nullptr);
    serve(300);
    lg_darudivo_affect_menubar_in_window(w);
    DrawMenuBar();
    serve(300);
    gui_window *gw = lg_window_gui_window(w);
    const std::uintptr_t file = x_window_bar_cascade(gw, "File");
    ASSERT_NE(file, 0u) << "the window's own bar holds the File title";
    EXPECT_NE(x_window_bar_cascade(gw, "Edit"), 0u);
    EXPECT_EQ(x_bar_cascade("File"), 0u) << "the application's bar gave it up";
    EXPECT_GT(x_title_ink(file), 5) << "the title's text is drawn";
    int x = 0, y = 0, rx = 0, ry = 0;
    ASSERT_TRUE(x_widget_centre(file, &x, &y)) << "the title is shown";
    x_root_point(gw, 0, 0, &rx, &ry);
    EXPECT_LT(y, ry) << "the title stands above the content";

    x_click(x, y);
    EXPECT_EQ(serve(400), 0) << "nothing chosen yet";
    const std::uintptr_t quit = x_cascade_item(file, "Quit");
    ASSERT_NE(quit, 0u) << "the pane was filled when it opened";
    ASSERT_TRUE(x_widget_centre(quit, &x, &y)) << "the pane is open";
    EXPECT_TRUE(x_screen_png(800, 450, std::string(LORVO_BINARY_DIR) + "/tests/ui/window_menu_bar_pane.png"));
    x_click(x, y);
    EXPECT_EQ(serve(400), (128 << 16) | 4);

    /* The menu bar's key typed in the window takes its bar. */
    ASSERT_TRUE(x_focus_window(gw));
    const int presses = bar_presses;
    x_key("F10");
    serve(300);
    EXPECT_GT(bar_presses, presses) << "the program heard of the bar taken, to adjust its menus first";
    x_key("Down");
    serve(300);
    ASSERT_TRUE(x_widget_centre(x_cascade_item(file, "Open"), &x, &y)) << "the pane opened from the keyboard";
    x_key("Return");
    EXPECT_EQ(serve(400), (128 << 16) | 1);

    /* The program's idea of its content is where the canvas is. */
    x_root_point(gw, 30, 20, &rx, &ry);
    x_click(rx, ry);
    serve(300);
    EXPECT_EQ(press_window, w) << "a press in the content";
    SetPort(w);
    Point local = press.where;
    GlobalToLocal(&local);
    EXPECT_EQ(local.h, 30);
    EXPECT_EQ(local.v, 20);

    DisposeWindow(w);
    serve(200);
    EXPECT_EQ(gui_app_get(kGaMenuBarWindow), 0);
    ASSERT_TRUE(x_widget_centre(x_bar_cascade("File"), &x, &y)) << "the menus are back in the application's bar";
    x_click(x, y);
    EXPECT_EQ(serve(400), 0);
    ASSERT_TRUE(x_widget_centre(x_pane_item("File", "Quit"), &x, &y));
    x_click(x, y);
    EXPECT_EQ(serve(400), (128 << 16) | 4);
}

TEST(GestaltDragX, FollowsTheServersDragSupport)
{
    ASSERT_TRUE(x_menus_start());
    mac_init();
    lg_drag_init();
    std::intptr_t answer = -1;
    EXPECT_EQ(Gestalt(0x64726167, &answer), noErr);
    EXPECT_EQ(answer, gui_app_get(kGaSgiServer));
    EXPECT_EQ(answer, 0) << "this X server is not one with desktop drag and drop";
    EXPECT_EQ(Gestalt(0x74656174, &answer), noErr);
    EXPECT_EQ(answer, 0);
}

} // namespace

/* Input from the X server to the Mac side, with the display locked: keys
 * and clicks injected with XTest, the focus, the pointer warp and the
 * keyboard LEDs, read back from the server. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/gui/window_manager_spy.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>


#include <algorithm>
#include <ctime>

namespace {

using namespace lorvo_test;

// Plays the part of the user with XTest on a second connection and looks at the result on the Mac
// side. A test starts with the focus on a widget of the program, an empty event queue and an empty
// record of calls.
class XInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        /* Windows of their own, away from where the other suites on the
         * display put theirs. */
        ASSERT_TRUE(start_gui_app("X11", {"-xrm", "*menuShell.geometry: +700+640"}));
        own = own_display();
        ASSERT_NE(own, nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(own, &ev, &err, &major, &minor));
        area = focus_widget(900, 300);
        // The focus is set by another client, as a window manager would do it. The server answers
        // BadMatch for a window that is not viewable, so the widget has to be on the screen by
        // now.
        XSetInputFocus(own, XtWindow(area), RevertToParent, CurrentTime);
        XSync(own, False);
        pump(50);
        /* What the GUI windows' focus handling does when one of them takes
         * the focus: the program knows it holds it (attribute 27). */
        gui_app_check_wm_focus();
        ASSERT_EQ(gui_app_get(kGaFocusWidget), reinterpret_cast<std::intptr_t>(area));
        // The start and the change of focus may leave events behind; they are dropped so that the
        // tests can compare whole sequences.
        mac_flush_events();
        input_calls() = InputCalls{};
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT does not reach its gui_window_free. Emptying the
        // list keeps the next test from finding that window in it.
        gui_globals.window_list = nullptr;
        XSetInputFocus(own, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(own, False);
    }
    void key(KeySym sym, bool press)
    {
        // The keysym is turned into the key that carries it, without its modifiers; a test that
        // needs Shift presses that key itself.
        XTestFakeKeyEvent(own, XKeysymToKeycode(own, sym), press ? True : False, CurrentTime);
        XSync(own, False);
    }
    /* The Mac events that come within ms milliseconds. */
    std::vector<MacEvent> events_for(int ms)
    {
        std::vector<MacEvent> out;
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        // The time is looked at after the wait, so there is at least one wait and the last may run
        // a little past ms.
        for (;;) {
            MacEvent e;
            if (mac_wait_next_event(3, &e))
                out.push_back(e);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // The difference in nanoseconds may be negative and still adds up: from 1.9 s to 2.1 s
            // it is 1000 - 800 = 200 milliseconds.
            if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= ms)
                break;
        }
        return out;
    }
    Display *own = nullptr;
    Widget area = nullptr;
};

TEST_F(XInputTest, KeysOfTheFocusedWidgetArriveAsMacKeyEvents)
{
    key(XK_a, true);
    key(XK_a, false);
    key(XK_b, true);
    key(XK_b, false);
    std::vector<MacEvent> events = events_for(400);
    std::vector<int> whats;
    // Other kinds of event may come in between and are left out; the order of the downs and ups is
    // what counts.
    for (const MacEvent &e : events)
        if (e.what == kMacKeyDown || e.what == kMacKeyUp)
            whats.push_back(e.what);
    EXPECT_EQ(whats, (std::vector<int>{kMacKeyDown, kMacKeyUp, kMacKeyDown, kMacKeyUp}));
    std::string typed;
    for (const MacEvent &e : events)
        if (e.what == kMacKeyDown)
            typed += static_cast<char>(e.message & 0xFF);
    // The low byte of a key event's message is the character.
    EXPECT_EQ(typed, "ab");
}

TEST_F(XInputTest, AHeldKeyGivesOneKeyDownThenAutoKeys)
{
    // The delay and the interval are in milliseconds: repeats begin after 100 and follow every 30,
    // so the 1.5 seconds below leave room for many.
    XkbSetAutoRepeatRate(own, XkbUseCoreKbd, 100, 30);
    XAutoRepeatOn(own);
    key(XK_c, true);
    std::vector<MacEvent> events = events_for(1500);
    key(XK_c, false);
    // The release comes after the long wait, so it is gathered separately and joined on to
    // complete the sequence.
    for (const MacEvent &e : events_for(200))
        events.push_back(e);
    std::vector<int> whats;
    for (const MacEvent &e : events)
        if (e.what == kMacKeyDown || e.what == kMacKeyUp || e.what == kMacAutoKey) {
            EXPECT_EQ(static_cast<char>(e.message & 0xFF), 'c');
            whats.push_back(e.what);
        }
    // The shortest correct sequence is a key-down, one auto-key and a key-up. It also makes front
    // and back valid to read.
    ASSERT_GE(whats.size(), 3u);
    EXPECT_EQ(whats.front(), kMacKeyDown);
    EXPECT_EQ(whats.back(), kMacKeyUp);
    EXPECT_EQ(std::count(whats.begin(), whats.end(), kMacKeyDown), 1) << "X's repeats are not Mac key-downs";
    EXPECT_GE(std::count(whats.begin(), whats.end(), kMacAutoKey), 1);
}

TEST_F(XInputTest, ClicksInTheMenuBarGoToTheMenuDriver)
{
    gui_app_set(kGaMenuBarShow);
    pump(100);
    // The shell is raised because a window lying over the bar would receive the click in its
    // place.
    XRaiseWindow(gui_globals.display, XtWindow(gui_globals.menu_shell->shell));
    XSync(gui_globals.display, False);
    Widget bar = gui_globals.menu_shell->menu_bar;
    ASSERT_TRUE(XtIsRealized(bar));
    XWindowAttributes attrs{};
    XGetWindowAttributes(own, XtWindow(bar), &attrs);
    int rx = 0, ry = 0;
    Window child = None;
    // Five pixels from the right end at half height, where the bar is expected to be free of
    // buttons; the result is in root coordinates, as XTest needs them.
    XTranslateCoordinates(own, XtWindow(bar), DefaultRootWindow(own), attrs.width - 5, attrs.height / 2, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(own, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(own, 1, True, CurrentTime);
    XTestFakeButtonEvent(own, 1, False, CurrentTime);
    XSync(own, False);
    mac_menu_select();
    const std::vector<MacEvent> events = events_for(300);
    /* A press on the bar itself, not on a pane's button: the pull-down of
     * no menu, reported through the mouse driver as a press in the bar,
     * with no choice for MenuSelect. */
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const MacEvent &e) { return e.what == 1; }));
    EXPECT_EQ(mac_menu_select(), 0);
    EXPECT_TRUE(input_calls().window_mice.empty());
    /* A click leaves a Motif menu bar posted, holding the pointer: Escape
     * lets it go, so that the next test's clicks reach their window. */
    key(XK_Escape, true);
    key(XK_Escape, false);
    events_for(200);
    const Window root = DefaultRootWindow(own);
    // The grab succeeds if no other client holds the pointer, which proves that the menu bar has
    // let go of it. It is released again at once.
    EXPECT_EQ(XGrabPointer(own, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(own, CurrentTime);
    XSync(own, False);
}

TEST_F(XInputTest, ClicksInAGuiWindowGoToTheWindowManager)
{
    gui_window *w = gui_window_create("Clicked", 0, 0, 0);
    const std::int16_t size[2] = {120, 90}, at[2] = {400, 300};
    gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
    gui_window_set(w, kGwMapped, 1);
    XSync(gui_globals.display, False);
    events_for(200);
    // Showing the window may have been recorded already; from here on the record holds the click
    // alone.
    input_calls().window_mice.clear();
    int rx = 0, ry = 0;
    Window child = None;
    // The point 30, 40 is inside the window of 120 by 90. The record below is in root coordinates,
    // so the converted values are also the expected ones.
    XTranslateCoordinates(own, gui_drawable_from_window(w), DefaultRootWindow(own), 30, 40, &rx, &ry, &child);
    XTestFakeMotionEvent(own, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(own, 1, True, CurrentTime);
    XTestFakeButtonEvent(own, 1, False, CurrentTime);
    XSync(own, False);
    events_for(300);
    // One entry for the press and one for the release; the test has to stop here if they are
    // missing, since both are read below. Bit 16 of the flags tells them apart.
    ASSERT_EQ(input_calls().window_mice.size(), 2u);
    EXPECT_EQ(mac_menu_select(), 0);
    EXPECT_EQ(input_calls().window_mice[0].window, w);
    EXPECT_EQ(input_calls().window_mice[0].h, rx);
    EXPECT_EQ(input_calls().window_mice[0].v, ry);
    EXPECT_EQ(input_calls().window_mice[0].flags & (1u << 16), 0u) << "a press";
    EXPECT_NE(input_calls().window_mice[1].flags & (1u << 16), 0u) << "a release";
    gui_window_free(w);
    events_for(50);
}

TEST_F(XInputTest, WarpMovesThePointerOnlyWhileTheProgramHasTheFocus)
{
    // The horizontal position comes first.
    const std::int16_t point[2] = {321, 234};
    gui_app_set(kGaPointer, reinterpret_cast<std::intptr_t>(point), 0);
    XSync(gui_globals.display, False);
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(own, DefaultRootWindow(own), &root, &child, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, 321);
    EXPECT_EQ(ry, 234);
    std::uint32_t time = 0;
    auto *where = reinterpret_cast<const std::int16_t *>(gui_app_get(kGaPointer, reinterpret_cast<std::intptr_t>(&time)));
    EXPECT_EQ(where[0], 321);
    EXPECT_EQ(where[1], 234);

    /* Another client takes the focus: no warp. */
    const Window other = XCreateSimpleWindow(own, DefaultRootWindow(own), 500, 500, 50, 50, 0, 0, 0);
    XMapWindow(own, other);
    XSync(own, False);
    // Gives the new window time to become viewable before the focus is set on it.
    pump(50);
    XSetInputFocus(own, other, RevertToPointerRoot, CurrentTime);
    XSync(own, False);
    const std::int16_t elsewhere[2] = {50, 60};
    gui_app_set(kGaPointer, reinterpret_cast<std::intptr_t>(elsewhere), 0);
    XSync(gui_globals.display, False);
    XQueryPointer(own, DefaultRootWindow(own), &root, &child, &rx, &ry, &wx, &wy, &mask);
    // The pointer still stands where the first warp left it, so the second request was ignored and
    // not merely delayed: the sync above has already carried out what was sent.
    EXPECT_EQ(rx, 321);
    EXPECT_EQ(ry, 234);
    EXPECT_EQ(gui_app_get(kGaFocusWidget), 0) << "no widget of the program holds the focus";
    XDestroyWindow(own, other);
    XSync(own, False);
}

// The bits of the register are inverted, so 0 means lit or pressed. Writing 0xFFFE clears bit 0
// and lights the LED, and 0xFFFF puts it out.
TEST_F(XInputTest, KeyboardRegisterReadsTheLedAndTheModifiers)
{
    gui_app_set(kGaKeyboardRegister, 0xFFFF);
    XSync(gui_globals.display, False);
    EXPECT_EQ(gui_app_get(kGaKeyboardRegister), 0xFFFF) << "no modifier and no LED";
    gui_app_set(kGaKeyboardRegister, 0xFFFE);
    XSync(gui_globals.display, False);
    XKeyboardState state{};
    XGetKeyboardControl(own, &state);
    // The mask counts LEDs from bit 0, so LED 3 is bit 2.
    EXPECT_TRUE(state.led_mask & (1u << 2)) << "LED 3 lit";
    EXPECT_EQ(gui_app_get(kGaKeyboardRegister), 0xFFFE);
    gui_app_set(kGaKeyboardRegister, 0xFFFF);
    XSync(gui_globals.display, False);
    XGetKeyboardControl(own, &state);
    EXPECT_FALSE(state.led_mask & (1u << 2));

    key(XK_Shift_L, true);
    key(XK_d, true);
    events_for(150);
    EXPECT_EQ(gui_app_get(kGaKeyboardRegister) & 0x400, 0) << "Shift held clears bit 10";
    key(XK_d, false);
    key(XK_Shift_L, false);
    // A key pressed after Shift was released must bring the register back to 0xFFFF, with no
    // modifier left over from the keys before.
    key(XK_e, true);
    key(XK_e, false);
    events_for(150);
    EXPECT_EQ(gui_app_get(kGaKeyboardRegister), 0xFFFF);
}

} // namespace

/* The X event loop on the shared display: the wait WaitNextEvent sleeps
 * in and the posting that wakes it, the translator's handling of
 * synthesized X events (key state, auto-repeat, caps lock, keyboard
 * remapping), filters, and the bounded expose wait. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/gui/window_manager_spy.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <X11/Shell.h>


#include <algorithm>
#include <ctime>

namespace {

using namespace lorvo_test;

// The tests subtract two readings of the same clock, so only differences matter. 2 s and 500000000
// ns give 2.5. CLOCK_MONOTONIC is not moved by a change of the system time.
double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Each test begins with the GUI started and both records empty: the Mac event queue and the input
// calls noted by the spies.
class XLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        ASSERT_TRUE(start_gui_app());
        mac_init();
        input_calls() = InputCalls{};
        // The pump comes before the flush, so that events caused by starting up are already queued
        // when the queue is emptied. The calls are cleared again because pumping may have added
        // some.
        pump(20);
        mac_flush_events();
        input_calls() = InputCalls{};
    }
};

// Timer callback. The message 0x1234 lets the waiting test tell this event from another.
void post_app4(void *, std::uintptr_t)
{
    mac_post_event(kMacApp4, 0x1234);
}

TEST_F(XLoopTest, EventPostedFromATimerEndsTheWaitAtOnce)
{
    // The timer is due long before the wait of 600 ticks ends. The lower bound of 0.15 s leaves
    // some slack for the timer, and the upper one of 3 s allows a slow machine while staying well
    // under ten seconds.
    gui_app_add_timer_entry(200, post_app4, nullptr);
    const double start = seconds(CLOCK_MONOTONIC);
    MacEvent e;
    ASSERT_TRUE(mac_wait_next_event(600, &e));
    const double took = seconds(CLOCK_MONOTONIC) - start;
    EXPECT_EQ(e.what, kMacApp4);
    EXPECT_EQ(e.message, 0x1234u);
    EXPECT_GE(took, 0.15);
    EXPECT_LT(took, 3.0) << "WaitNextEvent(600) would sleep ten seconds";
}

// Compares elapsed time with processor time: a wait that polled would use up nearly as much of the
// second as it lasted.
TEST_F(XLoopTest, IdleWaitSleepsInTheXLoopWithoutSpinning)
{
    const double wall = seconds(CLOCK_MONOTONIC);
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    MacEvent e;
    // Starts as true so that the check after the loop passes only if a wait really returned
    // without an event.
    bool got = true;
    /* Null events may come before the time is up; the wait as a whole
     * lasts its second. */
    while (seconds(CLOCK_MONOTONIC) - wall < 0.9) {
        // A wait that ends early is repeated. One begun just before 0.9 s lasts about another
        // second, to some 1.9 s, which is still within the limit of 3.
        got = mac_wait_next_event(60, &e);
        if (got)
            break;
    }
    const double wall_used = seconds(CLOCK_MONOTONIC) - wall;
    const double cpu_used = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    EXPECT_FALSE(got);
    EXPECT_EQ(e.what, kMacNullEvent);
    EXPECT_GE(wall_used, 0.9);
    EXPECT_LE(wall_used, 3.0);
    EXPECT_LT(cpu_used, 0.1);
}

// Ends a block from a timer without posting a Mac event.
void wake(void *, std::uintptr_t)
{
    gui_unblock();
}

TEST_F(XLoopTest, BlockOfTheLongestWaitComputesItsTimeoutIn64Bits)
{
    /* 0xFFFFFFFF ticks is two years; the wait must not come back early
     * from an overflowed timeout, only from the wake-up. */
    gui_app_add_timer_entry(300, wake, nullptr);
    const double start = seconds(CLOCK_MONOTONIC);
    // At 60 ticks a second this is 71,582,788,250 ms, far beyond the 4,294,967,295 that 32 bits
    // hold.
    gui_block(0xFFFFFFFFu);
    const double took = seconds(CLOCK_MONOTONIC) - start;
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 5.0);
}

// 120 ticks are two seconds, so a return within 0.1 s shows that the block did not sleep at all.
TEST_F(XLoopTest, BlockOfZeroAndBlockInsideDispatchingReturnAtOnce)
{
    double start = seconds(CLOCK_MONOTONIC);
    gui_block(0);
    EXPECT_LT(seconds(CLOCK_MONOTONIC) - start, 0.1);
    // Set by hand to put the loop in the state of a call made from inside a handler. It is cleared
    // again before the next case, which must return at once for its own reason.
    gui_loop.in_progress = true;
    start = seconds(CLOCK_MONOTONIC);
    gui_block(120);
    EXPECT_LT(seconds(CLOCK_MONOTONIC) - start, 0.1);
    gui_loop.in_progress = false;
    // The argument 0 stops dispatching and answers 1. The later call with 1 lifts the stop, so
    // that it does not reach past this test.
    EXPECT_EQ(gui_event_stop_dispatching(0), 1);
    start = seconds(CLOCK_MONOTONIC);
    gui_block(120);
    EXPECT_LT(seconds(CLOCK_MONOTONIC) - start, 0.1);
    EXPECT_EQ(gui_event_stop_dispatching(1), 0);
    /* Waking with no wait in progress does nothing. */
    const int queued = XEventsQueued(gui_globals.display, QueuedAlready);
    gui_unblock();
    EXPECT_EQ(XEventsQueued(gui_globals.display, QueuedAlready), queued);
}

// Builds a key event in memory for a direct call of the translator. The zeroed state field means
// no modifiers are held, so the a key types a small 'a'.
XEvent key_event(int type, unsigned keycode, Time time)
{
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = gui_globals.display;
    e.xkey.window = XtWindow(gui_globals.app_shell);
    e.xkey.root = gui_globals.root;
    e.xkey.keycode = keycode;
    e.xkey.time = time;
    e.xkey.x_root = 10;
    e.xkey.y_root = 20;
    return e;
}

/* The key events the drivers queued: what and character, oldest first. */
std::vector<std::pair<int, char>> key_events()
{
    // Taking empties the queue, so a second call returns only what came since; events of other
    // kinds are dropped. The low byte of a key message is the character: 0x61 is 'a'.
    std::vector<std::pair<int, char>> out;
    for (const MacEvent &e : mac_take_events())
        if (e.what == kMacKeyDown || e.what == kMacKeyUp || e.what == kMacAutoKey)
            out.emplace_back(e.what, static_cast<char>(e.message & 0xFF));
    return out;
}
using KeyEvents = std::vector<std::pair<int, char>>;

// Five key events go in, and a single key down and key up must come out.
TEST_F(XLoopTest, XAutoRepeatIsDroppedAndTheKeyStaysDown)
{
    const unsigned a = XKeysymToKeycode(gui_globals.display, XK_a);
    // Cleared so that the 1200 expected at the end can only come from the events of this test.
    gui_globals.pointer_time = 0;
    XEvent press = key_event(KeyPress, a, 1000);
    EXPECT_EQ(gui_event_translate(&press), 1);
    /* With detectable auto-repeat the server repeats the press alone. */
    XEvent again = key_event(KeyPress, a, 1050);
    EXPECT_EQ(gui_event_translate(&again), 0);
    /* Without it, a release followed by a press of the same key at the
     * same time: neither reaches the drivers. */
    XEvent repeat_press = key_event(KeyPress, a, 1100);
    // Put at the head of the local queue, where the translator can find it while it handles the
    // release. The equal time, 1100, marks the two as a repeat.
    XPutBackEvent(gui_globals.display, &repeat_press);
    XEvent repeat_release = key_event(KeyRelease, a, 1100);
    EXPECT_EQ(gui_event_translate(&repeat_release), 0);
    // The press must be consumed along with its release; left in the queue, it would be translated
    // later.
    EXPECT_EQ(XEventsQueued(gui_globals.display, QueuedAlready), 0);
    EXPECT_EQ(gui_event_non_caps_lock_key_down(), 1);
    XEvent release = key_event(KeyRelease, a, 1200);
    gui_event_translate(&release);
    EXPECT_EQ(key_events(), (KeyEvents{{kMacKeyDown, 'a'}, {kMacKeyUp, 'a'}}));
    EXPECT_EQ(gui_event_non_caps_lock_key_down(), 0);
    EXPECT_EQ(gui_globals.pointer_time, 1200u);
}

// A KeymapNotify carries the state of all keys, so the translator has to compare it with what it
// believes is down and post an event for each difference.
TEST_F(XLoopTest, KeymapOnFocusPostsTheMissingChanges)
{
    const unsigned a = XKeysymToKeycode(gui_globals.display, XK_a);
    const unsigned b = XKeysymToKeycode(gui_globals.display, XK_b);
    XEvent press = key_event(KeyPress, a, 2000);
    gui_event_translate(&press);
    EXPECT_EQ(key_events(), (KeyEvents{{kMacKeyDown, 'a'}}));
    /* Focus comes back with a up and b down. */
    XEvent map{};
    map.xkeymap.type = KeymapNotify;
    map.xkeymap.display = gui_globals.display;
    // The vector has one bit for each keycode, eight to a byte. Keycode 56 would be bit 0 of byte
    // 7.
    map.xkeymap.key_vector[b >> 3] = static_cast<char>(1 << (b & 7));
    gui_event_translate(&map);
    KeyEvents got = key_events();
    // The test does not depend on the order in which the two changes are posted. Sorting puts key
    // down before key up.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (KeyEvents{{kMacKeyDown, 'b'}, {kMacKeyUp, 'a'}}));
    EXPECT_EQ(gui_event_non_caps_lock_key_down(), 1);
    // An all-zero vector means no key is held. Only b was still down, so only b gets a key up.
    XEvent none{};
    none.xkeymap.type = KeymapNotify;
    none.xkeymap.display = gui_globals.display;
    gui_event_translate(&none);
    EXPECT_EQ(key_events(), (KeyEvents{{kMacKeyUp, 'b'}}));
    EXPECT_EQ(gui_event_non_caps_lock_key_down(), 0);
}

TEST_F(XLoopTest, CapsLockChangesReachTheMacSideOncePerChange)
{
    // Keycode 0 is no key in X, so without this the later checks would have no caps lock key to
    // work on.
    ASSERT_NE(gui_globals.caps_lock_key, 0u);
    gui_event_recalc_state(nullptr, nullptr, 0, 0, 0);
    EXPECT_FALSE(mac_key_down(kMacCapsLockCode));
    gui_event_recalc_state(nullptr, nullptr, LockMask, 1, 1);
    EXPECT_TRUE(mac_key_down(kMacCapsLockCode));
    // Shift joins while the lock bit stays set: a change in another modifier must not release caps
    // lock.
    gui_event_recalc_state(nullptr, nullptr, LockMask | ShiftMask, 2, 2);
    EXPECT_TRUE(mac_key_down(kMacCapsLockCode));
    gui_event_recalc_state(nullptr, nullptr, 0, 3, 3);
    EXPECT_FALSE(mac_key_down(kMacCapsLockCode));
    // The position passed with the state is kept as well; this is the 3 of the last call.
    EXPECT_EQ(gui_globals.root_x, 3);
}

TEST_F(XLoopTest, ARemappingBurstIsTakenInOneGo)
{
    XEvent m{};
    m.xmapping.type = MappingNotify;
    m.xmapping.display = gui_globals.display;
    m.xmapping.request = MappingKeyboard;
    m.xmapping.first_keycode = static_cast<int>(gui_globals.min_keycode);
    m.xmapping.count = 1;
    // Two copies wait in the queue and a third is passed directly, so one translation has to
    // swallow all three.
    XPutBackEvent(gui_globals.display, &m);
    XPutBackEvent(gui_globals.display, &m);
    EXPECT_EQ(gui_event_translate(&m), 0);
    XEvent left;
    // This check does not block; it also looks at events that can be read from the connection, so
    // no leftover notice is missed.
    EXPECT_FALSE(XCheckTypedEvent(gui_globals.display, MappingNotify, &left));
    EXPECT_TRUE(gui_globals.flags & kGuiFlagKeyboardMapBuilt);
    /* The keyboard still types. */
    const unsigned a = XKeysymToKeycode(gui_globals.display, XK_a);
    XEvent press = key_event(KeyPress, a, 3000);
    gui_event_translate(&press);
    XEvent release = key_event(KeyRelease, a, 3001);
    gui_event_translate(&release);
    EXPECT_EQ(key_events(), (KeyEvents{{kMacKeyDown, 'a'}, {kMacKeyUp, 'a'}}));
}

// Filters get nothing but the event, so they count in a global, which the test sets to zero first.
int filter_calls = 0;
Boolean refuse(XEvent *)
{
    ++filter_calls;
    return False;
}
Boolean accept(XEvent *)
{
    ++filter_calls;
    return True;
}

TEST_F(XLoopTest, FiltersSeeEventsFirstAndCanKeepThemFromTheTranslation)
{
    filter_calls = 0;
    ASSERT_EQ(lg_darudivo_register_event_filter(PropertyNotify, refuse), 1);
    // Type -1 takes events whatever their type, so both filters see the PropertyNotify below.
    ASSERT_EQ(lg_darudivo_register_event_filter(-1, accept), 1);
    XEvent p{};
    p.xproperty.type = PropertyNotify;
    p.xproperty.display = gui_globals.display;
    p.xproperty.time = 0x7FFFFFF0u;
    const std::uint32_t before = gui_globals.pointer_time;
    EXPECT_EQ(gui_event_translate(&p), 1);
    // One refusal is enough to keep the event back, yet the other filter is still called.
    EXPECT_EQ(filter_calls, 2);
    EXPECT_EQ(gui_globals.pointer_time, before) << "the refused event was not translated";
    EXPECT_EQ(lg_darudivo_remove_event_filter(PropertyNotify, refuse), 1);
    // The first removal took the entry away, so the second finds nothing and answers 0.
    EXPECT_EQ(lg_darudivo_remove_event_filter(PropertyNotify, refuse), 0);
    gui_event_translate(&p);
    EXPECT_EQ(gui_globals.pointer_time, 0x7FFFFFF0u);
    EXPECT_EQ(lg_darudivo_remove_event_filter(-1, accept), 1);
    // Puts back the earlier time, as the large one would stay in the shared state.
    gui_globals.pointer_time = before;
}

TEST_F(XLoopTest, ExposeWaitForAWindowThatNeverShowsGivesUp)
{
    Widget shell = XtVaCreatePopupShell("hiddenShell", topLevelShellWidgetClass, gui_globals.app_shell, XmNwidth,
                                        50, XmNheight, 50, nullptr);
    Widget area = XtVaCreateManagedWidget("hiddenArea", xmDrawingAreaWidgetClass, shell, XmNwidth, 50, XmNheight,
                                          50, nullptr);
    // Realizing creates the window but does not map it, so the server never sends the expose and
    // the wait must end by its own limit.
    XtRealizeWidget(shell);
    const double start = seconds(CLOCK_MONOTONIC);
    gui_event_wait_for_window_expose(area);
    EXPECT_LT(seconds(CLOCK_MONOTONIC) - start, 20.0);
    EXPECT_FALSE(gui_loop.expose_wait);
    XtDestroyWidget(shell);
}

/* The handler of the awaited expose shows the window again, as a repaint
 * does before the window is marked shown: the wait it starts must leave
 * the events to the wait already under way instead of polling for them. */
struct NestedExpose {
    Widget area = nullptr;
    // Above zero only while the nested wait runs.
    int depth = 0;
    // Exposes handled during the nested wait; the test expects none.
    int during_nested = 0;
    // Keeps later exposes from starting the nested wait again.
    bool spare_sent = false;
};

void expose_shows_again(Widget, XtPointer client, XEvent *event, Boolean *)
{
    auto *n = static_cast<NestedExpose *>(client);
    if (event->type != Expose)
        return;
    if (n->depth > 0) {
        ++n->during_nested;
        return;
    }
    if (n->spare_sent)
        return;
    /* A second expose queued for the window before the nested wait. */
    XEvent spare{};
    spare.xexpose.type = Expose;
    spare.xexpose.window = XtWindow(n->area);
    spare.xexpose.width = 1;
    spare.xexpose.height = 1;
    XSendEvent(gui_globals.display, XtWindow(n->area), False, ExposureMask, &spare);
    // Once the sync returns, the server has handled the send and the expose is in the local queue.
    // A nested wait that polled would therefore find it.
    XSync(gui_globals.display, False);
    n->spare_sent = true;
    ++n->depth;
    gui_event_wait_for_window_expose(n->area);
    --n->depth;
}

TEST_F(XLoopTest, ShowingAgainFromTheAwaitedExposeDoesNotWaitASecondTime)
{
    Widget shell = XtVaCreatePopupShell("nestedShell", topLevelShellWidgetClass, gui_globals.app_shell, XmNwidth,
                                        60, XmNheight, 60, nullptr);
    NestedExpose n;
    n.area = XtVaCreateManagedWidget("nestedArea", xmDrawingAreaWidgetClass, shell, XmNwidth, 60, XmNheight, 60,
                                     nullptr);
    // Added before the window is shown, so that the first expose already reaches the handler.
    XtAddEventHandler(n.area, ExposureMask, False, expose_shows_again, &n);
    XtRealizeWidget(shell);
    XtPopup(shell, XtGrabNone);
    gui_event_wait_for_window_expose(n.area);
    ASSERT_TRUE(n.spare_sent) << "the awaited expose came";
    EXPECT_EQ(n.during_nested, 0) << "the nested wait took events for itself";
    EXPECT_FALSE(gui_loop.expose_wait);
    // None is a plain number macro; the cast gives both sides the same type.
    EXPECT_EQ(gui_loop.awaited, static_cast<Window>(None));
    XEvent left{};
    // The spare expose must still be queued, neither handled nor lost during the two waits.
    EXPECT_TRUE(XCheckTypedWindowEvent(gui_globals.display, XtWindow(n.area), Expose, &left))
        << "the second expose is still the loop's";
    XtDestroyWidget(shell);
}

TEST_F(XLoopTest, NativeChildOutsideAGuiWindowIsRefused)
{
    EXPECT_EQ(lg_darudivo_add_mac_events_for_native_child(nullptr), 0);
    Widget area = focus_widget();
    EXPECT_EQ(lg_darudivo_add_mac_events_for_native_child(area), 0) << "no GUI window holds it";
    EXPECT_EQ(lg_darudivo_remove_mac_events_for_native_child(area), 0);
}

// The forced flush sets the countdown to 99 and unforced calls lower it by one. The call that
// finds 0 starts again at 99, which makes it the hundredth.
TEST_F(XLoopTest, UnforcedFlushesSendOncePerHundredCalls)
{
    gui_flush(1);
    EXPECT_EQ(gui_loop.flush_countdown, 99);
    XDrawPoint(gui_globals.display, gui_globals.root, DefaultGC(gui_globals.display, 0), 0, 0);
    const int pending = XQLength(gui_globals.display);
    (void)pending;
    gui_flush(0);
    EXPECT_EQ(gui_loop.flush_countdown, 98);
    // Skips the 98 calls that would bring the countdown here.
    gui_loop.flush_countdown = 0;
    gui_flush(0);
    EXPECT_EQ(gui_loop.flush_countdown, 99);
}

} // namespace

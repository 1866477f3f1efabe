/* The Event Manager on the real X application: the 64-slot queue and the X
 * input it holds back while full, the order in which a fetch consults its
 * sources, the OS calls' results, the tick clock, waits of 0, of a while and
 * of "for ever" and what wakes them, and key translation through a
 * U.S.-style 'KCHR' with dead keys. */
#include "tests/core/events_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/hlevents.h"
#include "toolbox/gui/events.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/Notification.h>
#include <mac/PPCToolbox.h>

#include <gtest/gtest.h>

#include <mac/Menus.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/menu.h"

#include <cstring>
#include <time.h>
#include <vector>

namespace {

using namespace lorvo_test;

/* A window record of the Window Manager's list, visible, without GUI
 * window: the real update check walks it. Its update region is emptied by
 * each test's set-up. */
WindowPtr update_window()
{
    static WindowRecord record{};
    if (!record.updateRgn) {
        record.updateRgn = NewRgn();
        record.visible = 1;
    }
    return reinterpret_cast<WindowPtr>(&record);
}

/* Puts the window alone in the window list with something to update. */
void needs_update(WindowPtr w)
{
    WindowList = w;
    SetRectRgn(reinterpret_cast<WindowPeek>(w)->updateRgn, 0, 0, 10, 10);
}

WindowPtr window_at(std::uintptr_t n)
{
    return reinterpret_cast<WindowPtr>(kHighAddress + n * 16);
}

/* The codes and messages of the queued events, head first. */
std::vector<std::uintptr_t> queued_messages()
{
    std::vector<std::uintptr_t> out;
    for (QElemPtr q = EventQueue.qHead; q; q = q->qLink)
        out.push_back(reinterpret_cast<EvQEl *>(q)->evtQMessage);
    return out;
}

using EventsQueueTest = EventsTest;

TEST_F(EventsQueueTest, SixtyFifthPostDropsTheOldest)
{
    for (std::uintptr_t i = 1; i <= 65; ++i)
        ASSERT_EQ(PostEvent(keyDown, i), noErr);
    std::vector<std::uintptr_t> expected;
    for (std::uintptr_t i = 2; i <= 65; ++i)
        expected.push_back(i);
    EXPECT_EQ(queued_messages(), expected);
    EXPECT_EQ(EvtBufCnt, 64);
    EXPECT_FALSE(x_dispatching()) << "a full queue stops X dispatching";
    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.message, 2u);
    EXPECT_FALSE(x_dispatching()) << "one free slot is not enough";
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_TRUE(x_dispatching()) << "two free slots let X dispatch again";
}

TEST_F(EventsQueueTest, AFullQueueLeavesXInputWaitingUntilItDrains)
{
    SystemTask();
    for (std::uintptr_t i = 1; i <= 63; ++i)
        ASSERT_EQ(PostEvent(keyDown, i), noErr);
    nudge_application();
    ASSERT_TRUE(x_input_waiting());
    SystemTask();
    EXPECT_TRUE(x_input_waiting()) << "one free slot: the X loop takes nothing";
    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(keyDownMask, &r));
    EXPECT_EQ(r.message, 1u);
    SystemTask();
    EXPECT_FALSE(x_input_waiting()) << "two free slots: the X loop takes its input again";
}

TEST_F(EventsQueueTest, ANewDriveIsAnnouncedByADiskInsertedEventWithItsNumber)
{
    ASSERT_EQ(lg_event_post_disk_inserted(5), noErr);
    ASSERT_EQ(lg_event_post_disk_inserted(-3), noErr);
    /* The drive number as its 16 bits; the high word (the mount's result)
     * is the event layer's to fill. */
    EXPECT_EQ(queued_messages(), (std::vector<std::uintptr_t>{5u, 0xFFFDu}));
    for (QElemPtr q = EventQueue.qHead; q; q = q->qLink)
        EXPECT_EQ(reinterpret_cast<EvQEl *>(q)->evtQWhat, diskEvt);
    /* A system mask without disk events refuses it, as PostEvent does. */
    FlushEvents(everyEvent, 0);
    SetEventMask(everyEvent & ~diskMask);
    EXPECT_EQ(lg_event_post_disk_inserted(5), 1);
    EXPECT_EQ(EventQueue.qHead, nullptr);
}

TEST_F(EventsQueueTest, KeyUpIsRefusedByTheDefaultSystemMask)
{
    EXPECT_EQ(PostEvent(keyUp, 1), 1);
    EXPECT_EQ(EventQueue.qHead, nullptr);
    SetEventMask(everyEvent);
    EXPECT_EQ(PostEvent(keyUp, 1), noErr);
    EXPECT_NE(EventQueue.qHead, nullptr);
}

TEST_F(EventsQueueTest, PostEventReachesTheQueueThroughSlot2F)
{
    recorded = Recorded{};
    recorded_answer = 0;
    slot_of(0xA02F) = handler_of(PPostEvent);
    EXPECT_EQ(PostEvent(mouseDown, kHighAddress), noErr);
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.trap, 0xA12F);
    EXPECT_EQ(recorded.args, (std::vector<std::intptr_t>{1, static_cast<std::intptr_t>(kHighAddress), 0}));
    EXPECT_EQ(EventQueue.qHead, nullptr) << "the patched slot took the event";
}

TEST_F(EventsQueueTest, PostingGivesTheElementAndReadsTheMouseWithXStopped)
{
    EvQElPtr el = nullptr;
    put_mouse_at(Point{12, 34});
    SystemTask();
    nudge_application();
    ASSERT_TRUE(x_input_waiting());
    ASSERT_EQ(PPostEvent(keyDown, 0x0E65, &el), noErr);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(el->qType, evType);
    EXPECT_EQ(el->evtQWhat, keyDown);
    EXPECT_EQ(el->evtQWhere.v, 12);
    EXPECT_EQ(el->evtQWhere.h, 34);
    EXPECT_EQ(el->evtQModifiers, btnState);
    EXPECT_TRUE(x_input_waiting()) << "the mouse is read with X stopped: the refresh took no X input";
    EXPECT_TRUE(x_dispatching()) << "and X is let go again after it";
    SystemTask();
    EXPECT_FALSE(x_input_waiting());

    /* Stopped by the caller, X stays stopped. */
    gui_event_stop_dispatching(0);
    ASSERT_EQ(PPostEvent(keyDown, 1, nullptr), noErr);
    EXPECT_FALSE(x_dispatching());
}

TEST_F(EventsQueueTest, PostingFromAnXTimerWakesTheWait)
{
    TimedPost post{keyDown, 0x0E65};
    const std::uintptr_t id = gui_app_add_timer_entry(50, post_from_timer, &post);
    const UInt32 start = TickCount();
    EventRecord r{};
    /* Twenty seconds of sleep: without the wake the X loop would wait for
     * all of it, as no X event comes. */
    EXPECT_TRUE(WaitNextEvent(keyDownMask, &r, 1200, nullptr));
    const UInt32 waited = TickCount() - start;
    gui_app_remove_timer_entry(id);
    EXPECT_EQ(post.runs, 1);
    EXPECT_EQ(r.what, keyDown);
    EXPECT_EQ(r.message, 0x0E65u);
    EXPECT_GE(waited, 2u) << "the timer's 50 ms passed";
    EXPECT_LT(waited, 600u) << "the post ended the wait long before its sleep";
}

TEST_F(EventsQueueTest, OsCallsAnswerZeroWhenFoundAnd255WhenNone)
{
    EventRecord r{};
    EXPECT_EQ(OSEventAvail(everyEvent, &r), 255);
    EXPECT_EQ(GetOSEvent(everyEvent, &r), 255);
    PostEvent(mouseDown, 7);
    EXPECT_EQ(OSEventAvail(mDownMask, &r), 0);
    EXPECT_EQ(r.message, 7u);
    EXPECT_EQ(OSEventAvail(keyDownMask, &r), 255);
    EXPECT_EQ(GetOSEvent(mDownMask, &r), 0);
    EXPECT_EQ(r.what, mouseDown);
    EXPECT_EQ(GetOSEvent(mDownMask, &r), 255);
}

TEST_F(EventsQueueTest, FlushEventsRemovesMatchingEventsBehindTheStopEventToo)
{
    PostEvent(keyDown, 1);
    PostEvent(mouseDown, 2);
    PostEvent(keyDown, 3);
    PostEvent(autoKey, 4);
    FlushEvents(keyDownMask | autoKeyMask, mDownMask);
    EXPECT_EQ(queued_messages(), (std::vector<std::uintptr_t>{2}));
}

TEST_F(EventsQueueTest, SetWindowWithOnlyATagKeepsTheWindow)
{
    lg_event_set_window(nullptr, 0, nullptr, 0);
    PostEvent(mouseDown, 1);
    lg_event_set_window(window_at(1), 0, nullptr, 0);
    lg_event_set_window(nullptr, 3, nullptr, 0);
    EvQEl *el = reinterpret_cast<EvQEl *>(EventQueue.qTail);
    EXPECT_EQ(el->evtQWindow, window_at(1));
    EXPECT_EQ(el->evtQTag, 3);
    lg_event_remove_window(window_at(1));
    EXPECT_EQ(EventQueue.qHead, nullptr);
}

TEST_F(EventsQueueTest, TrackedClickFlushesItsTrackerOnMouseUp)
{
    lg_darudivo_tracker_flush(0);
    PostEvent(mouseDown, 0);
    lg_event_set_window(nullptr, 3, nullptr, 0);
    /* The track's first sample ties the mouse-down to a new tracker. */
    LgTrackerSample start{};
    lg_window_tracker_postevent(nullptr, 0, &start);
    const std::uintptr_t track = reinterpret_cast<EvQElPtr>(EventQueue.qTail)->evtQMessage;
    ASSERT_NE(track, 0u);
    LgTrackerSample *samples = nullptr;
    SInt32 count = 0;
    EXPECT_FALSE(lg_darudivo_tracker_get_motion(&samples, &count)) << "the track goes on";
    EXPECT_EQ(count, 1);
    PostEvent(mouseUp, 0);
    lg_event_set_window(nullptr, 3, nullptr, 0);
    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.message, track);
    ASSERT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_TRUE(lg_darudivo_tracker_get_motion(&samples, &count)) << "no tracker left";
    EXPECT_EQ(count, 0);
}

TEST_F(EventsQueueTest, NotificationsWithABadRecordAreRefused)
{
    NMRec rec{};
    rec.qType = 7;
    EXPECT_EQ(lg_notification_nminstall(nullptr), nmTypErr);
    EXPECT_EQ(lg_notification_nminstall(&rec), nmTypErr);
    rec.qType = nmType;
    rec.nmFlags = 1;
    rec.nmResp = reinterpret_cast<NMUPP>(static_cast<std::intptr_t>(-1));
    EXPECT_EQ(lg_notification_nminstall(&rec), noErr);
    EXPECT_EQ(rec.nmFlags & 1, 0);
    SystemTask();
    EXPECT_EQ(lg_notification_nmremove(&rec), qErr) << "a response of -1 removed it";
}

/* ---- The order of the sources ----------------------------------------- */

struct Sources {
    bool deactivate, activate, queued, autokey, high_level, update, moved;
};

void arrange(const Sources &s)
{
    if (s.deactivate)
        CurDeactive = window_at(1);
    if (s.activate)
        CurActivate = window_at(2);
    if (s.queued)
        PostEvent(keyDown, 0x61);
    if (s.autokey) {
        KeyLast = 0x62;
        KeyTime = KeyRepTime = TickCount() - 100;
    }
    if (s.update)
        needs_update(update_window());
    /* A mouse-moved event comes only where the last one did not: each
     * arrangement puts the pointer somewhere new, whatever ran before. */
    static SInt16 h = 50;
    put_mouse_at(Point{50, h++});
}

struct OrderCase {
    const char *name;
    Sources sources;
    std::vector<UInt16> expected; /* codes of successive fetches */
};

using EventsFetchTest = EventsTest;

TEST_F(EventsFetchTest, SourcesAreConsultedInOrder)
{
    /* A region that never holds the mouse: PtInRgn answers false. */
    slot_of(0xA8E8) = as_proc(+[](Point, RgnHandle) -> Boolean { return false; });
    /* Auto-key needs the X keyboard focus on the application. */
    ASSERT_TRUE(take_x_focus());
    /* The last position a mouse-moved event reported lives as long as the
     * process: one elsewhere first, so that the cases' position is new. */
    put_mouse_at(Point{1, 1});
    EventRecord settle{};
    WaitNextEvent(osMask, &settle, 0, reinterpret_cast<RgnHandle>(kHighAddress));
    EXPECT_EQ(settle.what, osEvt);
    const std::vector<OrderCase> cases = {
        {"deactivate before activate", {true, true, false, false, false, false, false}, {8, 8}},
        {"activate before the queue", {false, true, true, false, false, false, false}, {8, 3}},
        {"queue before auto-key", {false, false, true, true, false, false, false}, {3, 5}},
        {"auto-key before update", {false, false, false, true, false, true, false}, {5, 6}},
        {"update before mouse-moved", {false, false, false, false, false, true, true}, {6, 6}},
        {"mouse-moved alone, once", {false, false, false, false, false, false, true}, {15, 0}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        arrange(c.sources);
        std::vector<UInt16> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            /* Without high-level events, which another test's launched
             * process may have left waiting in a whole-process run. */
            EventRecord r{};
            WaitNextEvent(static_cast<EventMask>(everyEvent & ~highLevelEventMask), &r, 0,
                          reinterpret_cast<RgnHandle>(kHighAddress));
            got.push_back(r.what);
            if (r.what == autoKey) {
                EXPECT_EQ(r.message, 0x62u);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_TRUE(drop_x_focus());
}

TEST_F(EventsFetchTest, HighLevelEventsComeAfterAutoKeyAndBeforeUpdates)
{
    /* The high-level queue needs a current process: without one, or with
     * its queue empty, the scan finds nothing and the update stands. (In a
     * whole-process run another test's launched process may still have
     * events waiting: they are taken first.) */
    EventRecord r{};
    for (int i = 0; i < 64 && GetNextEvent(highLevelEventMask, &r); ++i)
        EXPECT_EQ(r.what, kHighLevelEvent);
    needs_update(update_window());
    EXPECT_TRUE(GetNextEvent(everyEvent, &r));
    EXPECT_EQ(r.what, updateEvt);
    EXPECT_EQ(r.message, reinterpret_cast<std::uintptr_t>(update_window()));
}

TEST_F(EventsFetchTest, UpdateNeedsItsMaskBit)
{
    needs_update(update_window());
    EventRecord r{};
    EXPECT_FALSE(EventAvail(static_cast<EventMask>(everyEvent & ~updateMask), &r));
    EXPECT_EQ(r.what, nullEvent);
    EXPECT_TRUE(EventAvail(updateMask, &r));
    EXPECT_EQ(r.what, updateEvt);
}

TEST_F(EventsFetchTest, AutoKeyWaitsForBothThresholds)
{
    ASSERT_TRUE(take_x_focus());
    KeyLast = 0x62;
    struct Case {
        UInt32 since_down, since_repeat;
        bool expected;
    };
    for (const Case &c : {Case{50, 100, false}, Case{51, 6, false}, Case{60, 7, true}}) {
        /* The clock is the real one: a case is asked again when a tick
         * passed while it was asked, which would move it past its edge. */
        bool avail = false;
        for (int tries = 0; tries < 10; ++tries) {
            const UInt32 at = TickCount();
            KeyTime = at - c.since_down;
            KeyRepTime = at - c.since_repeat;
            EventRecord r{};
            avail = EventAvail(autoKeyMask, &r) != 0;
            if (TickCount() == at)
                break;
        }
        EXPECT_EQ(avail, c.expected) << c.since_down << " " << c.since_repeat;
    }
    ASSERT_TRUE(drop_x_focus());
    const UInt32 now = TickCount();
    KeyTime = now - 60;
    KeyRepTime = now - 7;
    EventRecord r{};
    EXPECT_FALSE(EventAvail(autoKeyMask, &r)) << "no auto-key without the X focus";
}

TEST_F(EventsFetchTest, ModifiersComeFromTheKeyMapAndTheButton)
{
    KeyMapLM[6] = 0x80; /* command */
    KeyMapLM[7] = 0x04; /* option (0x3A) */
    MBState = 0;
    lg_event_set_mouse_button_number(3);
    EventRecord r{};
    EventAvail(0, &r);
    EXPECT_EQ(r.modifiers, cmdKey | optionKey | 0x40);
    MBState = 0x80;
    EventAvail(0, &r);
    EXPECT_EQ(r.modifiers, cmdKey | optionKey | btnState);
    EXPECT_EQ(lg_event_get_mouse_button_number(), 0);
}

TEST_F(EventsFetchTest, ANullFetchRedrawsAPendingMenuBar)
{
    /* A bar of one menu whose title changed since its GUI menu was made:
     * the redraw gives the GUI menu the new title. */
    MenuHandle menu = NewMenu(7, reinterpret_cast<const unsigned char *>("\x03" "Old"));
    ASSERT_NE(menu, nullptr);
    MenuGuiHandle companion = lg_menu_gui_find(menu);
    ASSERT_NE(companion, nullptr);
    const Handle saved_list = MenuList;
    const std::size_t entry = sizeof(Handle) + 2;
    Handle bar = NewHandleClear(static_cast<Size>(6 + 2 * entry));
    ASSERT_NE(bar, nullptr);
    const SInt16 last = 6;
    std::memcpy(*bar, &last, 2);
    std::memcpy(*bar + 6, &menu, sizeof menu);
    MenuList = NewHandleClear(static_cast<Size>(6 + entry));
    SetMenuBar(bar);
    std::memcpy((**menu).menuData + 1, "New", 3);
    auto gui_title = [&] { return std::string(reinterpret_cast<const char *>(gui_menu_get((*companion)->guiMenu, kGmTitle))); };
    ASSERT_EQ(gui_title(), "Old");
    take_menubar_press_ignored();
    lg_event_set_menu_bar_update();
    EventRecord r{};
    EXPECT_FALSE(EventAvail(everyEvent, &r));
    EXPECT_FALSE(take_menubar_press_ignored()) << "a look without removal leaves the menu bar alone";
    EXPECT_FALSE(GetNextEvent(everyEvent, &r));
    EXPECT_TRUE(take_menubar_press_ignored()) << "a null fetch ignores the next press on the menu bar";
    EXPECT_FALSE(GetNextEvent(everyEvent, &r));
    EXPECT_TRUE(take_menubar_press_ignored());
    EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 0, nullptr));
    EXPECT_TRUE(take_menubar_press_ignored()) << "so does WaitNextEvent's";
    EXPECT_EQ(gui_title(), "New");
    DisposeHandle(MenuList);
    MenuList = saved_list;
    DisposeHandle(bar);
    lg_menu_free(reinterpret_cast<Handle>(menu));
    DisposeHandle(reinterpret_cast<Handle>(menu));
}

TEST_F(EventsFetchTest, DiskEventOnDriveZeroOpensTheFileSystemsAccessory)
{
    static std::string opened;
    opened.clear();
    slot_of(0xA9B6) = as_proc(+[](ConstStr255Param name) -> SInt16 {
        opened.assign(reinterpret_cast<const char *>(name + 1), name[0]);
        return 0;
    });
    PostEvent(diskEvt, 0);
    EventRecord r{};
    EXPECT_FALSE(GetNextEvent(everyEvent, &r)) << "SystemEvent handled it";
    EXPECT_EQ(opened, "File Systems...");
}

/* ---- Waiting and the clock --------------------------------------------- */

TEST_F(EventsFetchTest, WaitWithSleepZeroFetchesOnceAndDoesNotBlock)
{
    /* An event a timer posts in a third of a second: a call that waited
     * would get it. */
    TimedPost post{keyDown, 9};
    const std::uintptr_t id = gui_app_add_timer_entry(300, post_from_timer, &post);
    EventRecord r{};
    EXPECT_FALSE(WaitNextEvent(keyDownMask, &r, 0, nullptr));
    EXPECT_EQ(post.runs, 0) << "no wait";
    EXPECT_TRUE(WaitNextEvent(keyDownMask, &r, 600, nullptr)) << "a wait gets it";
    gui_app_remove_timer_entry(id);
    EXPECT_EQ(post.runs, 1);
    EXPECT_EQ(r.message, 9u);
}

TEST_F(EventsFetchTest, ASleepNearTheTopWaitsInsteadOfWrapping)
{
    /* A deadline that wrapped would lie in the past: the call would answer
     * at once, before the timer's post. */
    TimedPost post{mouseDown, 5};
    const std::uintptr_t id = gui_app_add_timer_entry(100, post_from_timer, &post);
    EventRecord r{};
    EXPECT_TRUE(WaitNextEvent(mDownMask, &r, 0xFFFFFFFFu, nullptr));
    gui_app_remove_timer_entry(id);
    EXPECT_EQ(post.runs, 1);
    EXPECT_EQ(r.what, mouseDown);
    EXPECT_EQ(r.message, 5u);
}

TEST_F(EventsFetchTest, ShortSleepBlocksForTheRestOfIt)
{
    EventRecord r{};
    UInt32 start = TickCount();
    EXPECT_FALSE(WaitNextEvent(keyDownMask, &r, 30, nullptr));
    UInt32 waited = TickCount() - start;
    EXPECT_GE(waited, 30u) << "no event: the whole sleep";
    EXPECT_LT(waited, 30u + 600u);

    TimedPost post{keyDown, 9};
    const std::uintptr_t id = gui_app_add_timer_entry(50, post_from_timer, &post);
    start = TickCount();
    EXPECT_TRUE(WaitNextEvent(keyDownMask, &r, 1200, nullptr));
    waited = TickCount() - start;
    gui_app_remove_timer_entry(id);
    EXPECT_EQ(r.message, 9u);
    EXPECT_GE(waited, 2u);
    EXPECT_LT(waited, 600u) << "an event ends the sleep early";
}

TEST_F(EventsFetchTest, TicksFollowTheMonotonicClockAndDatesTheWallClock)
{
    struct timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    const UInt32 ticks = TickCount();
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_GE(ticks, lg_event_ticks_at(before));
    EXPECT_LE(ticks, lg_event_ticks_at(after));
    struct timespec later = after;
    later.tv_sec += 10;
    EXPECT_EQ(lg_event_ticks_at(later) - lg_event_ticks_at(after), 600u);
    std::int64_t seconds = 0;
    lg_base_native_time(&seconds, nullptr);
    const std::int64_t mac_now = seconds + lg_base_native_to_mac_time;
    EXPECT_LE(static_cast<std::int64_t>(TimeLM), mac_now);
    EXPECT_GE(static_cast<std::int64_t>(TimeLM), mac_now - 2);
}

TEST_F(EventsFetchTest, StillDownWhileNoMouseUpIsQueued)
{
    MBState = 0;
    EXPECT_EQ(StillDown(), 255);
    PostEvent(mouseUp, 0);
    EXPECT_EQ(StillDown(), 0);
    MBState = 0x80;
    EXPECT_FALSE(StillDown());
}

/* ---- Key translation ---------------------------------------------------- */

/* A U.S.-style 'KCHR': plain, shift and option tables; option-e is a dead
 * key completed by e (0x8E) and a (0x87), alone an acute accent (0xAB). */
std::vector<UInt8> us_kchr()
{
    std::vector<UInt8> k(260 + 3 * 128, 0);
    k[1] = 2; /* version */
    k[2 + 0x02] = 1;
    k[2 + 0x08] = 2;
    k[258] = 0;
    k[259] = 3;
    const UInt8 keys[][2] = {{0x00, 'a'}, {0x0E, 'e'}, {0x07, 'x'}};
    for (const auto &kc : keys) {
        k[260 + kc[0]] = kc[1];
        k[260 + 128 + kc[0]] = static_cast<UInt8>(kc[1] - 0x20);
        k[260 + 256 + kc[0]] = 0xC0;
    }
    k[260 + 256 + 0x0E] = 0; /* option-e: dead */
    const UInt8 dead[] = {0, 1, 2, 0x0E, 0, 2, 'e', 0x8E, 'a', 0x87, 0, 0xAB};
    k.insert(k.end(), std::begin(dead), std::end(dead));
    return k;
}

Handle as_handle(const std::vector<UInt8> &bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

using EventsKchrTest = EventsTest;

TEST_F(EventsKchrTest, DeadKeysComposeAndFallBack)
{
    Handle h = as_handle(us_kchr());
    struct Step {
        UInt16 keycode;
        UInt32 expected;
        bool pending_after;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{0x0800 | 0x0E, 0, true}, {0x0E, 0x8E, false}},
        {{0x0800 | 0x0E, 0, true}, {0x00, 0x87, false}},
        {{0x0800 | 0x0E, 0, true}, {0x07, 0x00AB0000u | 'x', false}},
        {{0x0800 | 0x0E, 0, true}, {0x0800 | 0x0E, 0x00AB0000u, true}},
        {{0x0200 | 0x00, 'A', false}},
        {{0x0800 | 0x0E | 0x80, 0x00AB, false}},
        {{0x0800 | 0x0E, 0, true}, {0x30, 0, true}, {0x0E, 0x8E, false}},
    };
    for (const auto &seq : sequences) {
        UInt32 state = 0;
        for (const Step &s : seq) {
            SCOPED_TRACE(s.keycode);
            EXPECT_EQ(KeyTranslate(*h, s.keycode, &state), s.expected);
            EXPECT_EQ(state != 0, s.pending_after);
        }
    }
    DisposeHandle(h);
}

TEST_F(EventsKchrTest, EveryIndexIsBoundedByTheTableSize)
{
    std::vector<UInt8> full = us_kchr();
    /* Cut inside the dead-key record, then before the tables end. */
    for (std::size_t cut : {full.size() - 3, std::size_t{300}, std::size_t{100}}) {
        SCOPED_TRACE(cut);
        Handle h = as_handle(std::vector<UInt8>(full.begin(), full.begin() + static_cast<long>(cut)));
        UInt32 state = 0;
        EXPECT_EQ(KeyTranslate(*h, 0x0800 | 0x0E, &state), 0u);
        EXPECT_EQ(state, 0u);
        DisposeHandle(h);
    }
    Handle h = as_handle(full);
    UInt32 state = 0x7FFFFFF0; /* a state no record sits at */
    EXPECT_EQ(KeyTranslate(*h, 0x0E, &state), static_cast<UInt32>('e'));
    full[2 + 0x10] = 9; /* a modifier combination naming a missing table */
    DisposeHandle(h);
    h = as_handle(full);
    EXPECT_EQ(KeyTranslate(*h, 0x1000 | 0x0E, &state), 0u);
    DisposeHandle(h);
}

} // namespace

/* The Event Manager over its 64-slot queue. The X event loop posts into the
 * queue through the keyboard and mouse drivers; every reader goes through
 * lg_event_get_next. */
#include "toolbox/gui/events.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/hlevents.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/process.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/gui/gui.h"
#include "toolbox/gui/gui_hooks.h"

#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Processes.h>
#include <mac/Quickdraw.h>

#include <cstring>
#include <time.h>

// Collects events from several sources and hands them out one at a time as EventRecords.
// lg_event_ppostevent puts an element into a slot of SysEvtBuf, stamped with time, mouse position
// and modifiers, and lg_event_set_window can then add a window to it. A fetch starts from a null
// event of the current state and stops at the first source that has something: activation, suspend
// or resume, the queue, key repeat, high-level events, updates, mouse movement. The element last
// looked at stays in `state` for lg_event_current_window. lg_event_initevents has to run before
// anything is posted, as it allocates the slots. Key translation through a 'KCHR' table and the
// notification queue, served by lg_event_systemtask, stand beside this.
UInt8 MBState = 0x80;
UInt32 MBTicks = 0;
Point Mouse = {0, 0};
Point MTemp = {0, 0};
Point RawMouse = {0, 0};
UInt8 KeyMapLM[16] = {};
UInt16 KeyLast = 0;
UInt16 HiKeyLast = 0;
UInt32 KeyTime = 0;
UInt32 KeyRepTime = 0;
UInt8 ScrDmpType = 0;
SInt16 EvtBufCnt = 0;
Ptr SysEvtBuf = nullptr;
UInt8 CrsrObscure = 0;
UInt8 CrsrNew = 0;
SInt16 CrsrState = 0;
UInt8 CrsrVis = 0;
// 68 bytes are one Cursor: 32 of image, 32 of mask and 4 of hot spot, so the array can be passed
// as a Cursor pointer.
UInt8 TheCrsr[68] = {};

namespace {

enum : UInt16 { kTagTracker = 3 };
// Messages of an osEvt: the high byte is 0xFA for mouse-moved and 0x01 for suspend or resume;
// within the latter, bit 0 set means resume.
enum : std::uintptr_t {
    kMouseMovedMessage = 0xFA000000u,
    kSuspendMessage = 0x01000002u,
    kResumeMessage = 0x01000003u,
};
enum : UInt32 { kModeWantsSuspendResume = 0x4000, kModeActivatesOnSwitch = 0x800 };

/* The Event Manager's own state beside the low-memory globals. */
struct EventState {
    EvQEl current{};          /* copy of the element last taken */
    std::uintptr_t tracker = 0;
    SInt8 button = 0;         /* X button of the current click */
    UInt8 receipt_pending = 0;
    UInt8 menu_bar_update = 0;
    UInt8 focus_lock = 0;
    // A corner the mouse is not expected at, so that the first position outside a caller's region
    // counts as new.
    Point last_moved = {-32768, -32768};
    UInt32 suspend = 0;       /* 0 running, 1 suspend posted, 2 suspended */
    // Has to stay in step with the queue: posting raises it, lg_event_dequeue lowers it and
    // reset_queue zeroes it. An element unlinked in another way would leave free_slots wrong.
    SInt16 used = 0;          /* slots in the queue */
    QHdr notifications{};
};
EventState state;

bool clock_started = false;
struct timespec clock_base {};

EvQEl *slots()
{
    return reinterpret_cast<EvQEl *>(SysEvtBuf);
}

std::uintptr_t bit_of(UInt16 what)
{
    // Kinds of 16 and above have no mask bit, and shifting by them blindly would give bits that
    // the 16-bit mask cannot hold. They yield 0, so mask_has refuses them; high-level events are
    // therefore tested through highLevelEventMask in the fetch.
    return what < 16 ? (std::uintptr_t{1} << what) : 0;
}

bool mask_has(EventMask mask, UInt16 what)
{
    return (static_cast<UInt16>(mask) & bit_of(what)) != 0;
}

SInt16 free_slots()
{
    return static_cast<SInt16>(EvtBufCnt - state.used);
}

/* Bits 8-15 of the modifier word: key codes 0x37 to 0x3E, which sit in
 * bit 7 of KeyMap byte 6 and bits 0-6 of byte 7. */
UInt16 modifier_keys()
{
    const UInt16 word = static_cast<UInt16>(KeyMapLM[6] << 8 | KeyMapLM[7]);
    // Rotating left by one brings key 0x37 from bit 15 to bit 0 and moves keys 0x38 to 0x3E up to
    // bits 1 to 7. With byte 6 = 0x80 and byte 7 = 0x01 the word is 0x8001, rotated 0x0003, and
    // the result 0x0300: command and shift.
    const UInt16 rotated = static_cast<UInt16>(word << 1 | word >> 15);
    return static_cast<UInt16>((rotated & 0xFF) << 8);
}

/* GetMouse's refresh of Mouse and the cursor, without the conversion to
 * the port's coordinates. */
void refresh_mouse()
{
    // Runs first because it dispatches pending GUI work, which may change MTemp and MBState read
    // below.
    lg_event_systemtask();
    WindowPtr under = lg_gui_hooks.window_under_mouse(&MTemp);
    // While the button is held, leaving the window of the current event drops that window from the
    // state.
    if (MBState == 0 && under != state.current.evtQWindow)
        state.current.evtQWindow = nullptr;
    // An obscured cursor comes back at the next refresh: the flag is cleared and CrsrNew forces
    // the cursor to be set again below.
    if (CrsrObscure) {
        CrsrObscure = 0;
        CrsrNew = 1;
    }
    RawMouse = Mouse = MTemp;
    if (CrsrNew) {
        CrsrNew = 0;
        CrsrVis = (CrsrState == 0 && CrsrObscure == 0) ? 1 : 0;
        lg_util_set_gui_cursor(CrsrVis ? reinterpret_cast<const Cursor *>(TheCrsr) : nullptr);
    }
}

/* Step 1 of the fetch: the current state as a null event. */
void current_state(EventRecord *record)
{
    refresh_mouse();
    record->what = nullEvent;
    record->message = 0;
    record->when = lg_event_tickcount();
    record->where = Mouse;
    // MBState is 0x80 with the button up and 0 with it down, so it can be merged as the modifier
    // word's button bit without conversion.
    UInt16 modifiers = static_cast<UInt16>(modifier_keys() | MBState);
    if (MBState == 0) {
        // The X button number shows in the modifiers only while the button is down: button 2 adds
        // 0x20, button 3 adds 0x40, others add nothing.
        if (state.button == 2)
            modifiers |= 0x20;
        else if (state.button == 3)
            modifiers |= 0x40;
    } else {
        state.button = 0;
    }
    record->modifiers = modifiers;
    // Window and tag belong to one event only. They are cleared here so that a null event does not
    // report those of the event before; from_queue or an activation fills them again.
    state.current.evtQWindow = nullptr;
    state.current.evtQTag = 0;
    state.current.evtQWhere = Mouse;
}

void free_slot(EvQEl *el)
{
    el->evtQWhat = kLgFreeSlot;
}

void reset_queue()
{
    // A slot is free by its evtQWhat alone, so each one must be marked. EvtBufCnt and SysEvtBuf
    // have to be set before this runs.
    for (SInt16 i = 0; i < EvtBufCnt; ++i)
        free_slot(&slots()[i]);
    EventQueue.qHead = nullptr;
    EventQueue.qTail = nullptr;
    state.used = 0;
}

EvQEl *queued(QElemPtr q)
{
    // The cast relies on EvQEl beginning with the same link and type fields as a QElem.
    return reinterpret_cast<EvQEl *>(q);
}

/* The first queued element of the mask, copied into the record; nil when
 * the queue holds none. */
EvQEl *first_of_mask(EventMask mask, EventRecord *record)
{
    // Searches from the oldest element. With no match the record is left untouched, so the null
    // event from current_state stands. The element stays queued; taking it off is up to the
    // caller.
    for (QElemPtr q = EventQueue.qHead; q; q = q->qLink) {
        EvQEl *el = queued(q);
        if (!mask_has(mask, el->evtQWhat))
            continue;
        record->what = el->evtQWhat;
        record->message = el->evtQMessage;
        record->when = el->evtQWhen;
        record->where = el->evtQWhere;
        record->modifiers = el->evtQModifiers;
        return el;
    }
    return nullptr;
}

/* Step 10 of the fetch: suspend and resume events. */
void suspend_resume(EventMask mask, EventRecord *record, Boolean remove)
{
    record->what = nullEvent;
    ProcessSerialNumber psn{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (lg_process_getcurrentprocess(&psn) != noErr || lg_process_getprocessinformation(&psn, &info) != noErr)
        return;
    const UInt32 mode = info.processMode;
    const std::intptr_t busy = gui_app_get(21);
    const bool os_wanted = mask_has(mask, osEvt);
    // With removal, one fetch goes from 0 to 1 and may give the suspend event, the next goes from
    // 1 to 2 and calls gui_scrap_ready, and later ones wait in state 2 until something is queued.
    // The resume event comes first then; the queued event that caused it stays for the following
    // fetch.
    switch (state.suspend) {
    case 0: {
        // Suspension is for an idle application only: a queued event, the focus lock, a nonzero
        // attribute 21 or a mask without osEvt puts it off.
        if (busy != 0 || state.focus_lock != 0 || !os_wanted || EventQueue.qHead != nullptr)
            return;
        WindowPtr front = lg_gui_hooks.front_window();
        // Variant 1 is the modal dialog box; while one is in front the application is not
        // suspended.
        if (front && lg_gui_hooks.window_variant(front) == 1)
            return;
        // The state advances even when the application's mode asks for no suspend events; it then
        // goes through the same steps without being told.
        if (remove)
            state.suspend = 1;
        if (mode & kModeWantsSuspendResume) {
            record->what = osEvt;
            record->message = kSuspendMessage;
            // An application without this mode bit expects separate activate events on a switch,
            // so the front window is deactivated here; one with the bit does that itself on the
            // suspend event. The resume branch mirrors this.
            if (remove && !(mode & kModeActivatesOnSwitch))
                lg_gui_hooks.change_active(front, nullptr);
        }
        return;
    }
    case 1:
        state.suspend = 2;
        gui_scrap_ready();
        return;
    default:
        if (busy == 0) {
            // Waits at most 15 ticks, a quarter of a second, per fetch, so a suspended application
            // neither spins nor stays away from its caller for long.
            gui_block(15);
            if (EventQueue.qHead == nullptr)
                return;
        }
        if (remove)
            state.suspend = 0;
        if (os_wanted && (mode & kModeWantsSuspendResume)) {
            record->what = osEvt;
            record->message = kResumeMessage;
            if (remove && !(mode & kModeActivatesOnSwitch))
                lg_gui_hooks.change_active(nullptr, lg_gui_hooks.front_window());
        }
        return;
    }
}

/* Step 4 of the fetch: the first queued element of the mask. */
bool from_queue(EventMask mask, EventRecord *record, Boolean remove)
{
    EvQEl *el = first_of_mask(mask, record);
    if (!el)
        return false;
    // Copied before the dequeue, which marks the slot free for the next post. A peek updates the
    // copy too, so lg_event_current_window also answers for events that are still queued.
    state.current = *el;
    if (remove) {
        // These are saved because lg_event_dequeue overwrites evtQWhat, and the slot may be filled
        // again afterwards.
        const UInt16 what = el->evtQWhat;
        const UInt16 tag = el->evtQTag;
        const std::uintptr_t message = el->evtQMessage;
        lg_event_dequeue(el);
        // A tagged mouse-down carries its tracker in the message. It is kept until the tagged
        // mouse-up is taken, which flushes that tracker once and forgets it.
        if (what == mouseDown && tag == kTagTracker) {
            state.tracker = message;
        } else if (what == mouseUp && tag == kTagTracker && state.tracker != 0) {
            lg_gui_hooks.tracker_flush(state.tracker);
            state.tracker = 0;
        }
    }
    return true;
}

bool auto_key(EventMask mask, EventRecord *record, Boolean remove)
{
    if (!mask_has(mask, autoKey) || gui_app_get(27) == 0)
        return false;
    if (KeyLast == 0)
        return false;
    // The unsigned subtraction followed by the signed cast keeps the differences right when Ticks
    // wraps past 0xFFFFFFFF.
    const SInt32 since_down = static_cast<SInt32>(Ticks - KeyTime);
    const SInt32 since_repeat = static_cast<SInt32>(Ticks - KeyRepTime);
    // Both limits must be exceeded, not just reached. With thresholds of 50 and 6, a key pressed
    // at tick 1000 can repeat from 1051 on; if that repeat is taken at 1051, the next one can come
    // at 1058.
    if (since_down <= KeyThresh || since_repeat <= KeyRepThresh)
        return false;
    record->what = autoKey;
    record->message = static_cast<std::uintptr_t>(HiKeyLast) << 16 | KeyLast;
    // A peek leaves the repeat time alone, so the same auto-key can still be fetched afterwards.
    if (remove)
        KeyRepTime = Ticks;
    return true;
}

bool mouse_moved(EventMask mask, EventRecord *record, RgnHandle mouseRgn)
{
    if (!mask_has(mask, osEvt) || mouseRgn == nullptr)
        return false;
    if (PtInRgn(record->where, mouseRgn))
        return false;
    // A mouse resting outside the region is reported once, not on every fetch.
    if (record->where.v == state.last_moved.v && record->where.h == state.last_moved.h)
        return false;
    record->what = osEvt;
    record->message = kMouseMovedMessage;
    state.last_moved = record->where;
    return true;
}

/* The first fetch with removal after a high-level event was taken
 * finishes it. */
void finish_high_level()
{
    if (state.receipt_pending) {
        state.receipt_pending = 0;
        lg_eppc_deliver_receipt();
    }
}

} // namespace

/* ---- Clock --------------------------------------------------------------- */

UInt32 lg_event_ticks_at(const struct timespec &monotonic)
{
    // The first reading becomes tick 0, so ticks count from the first call and not from the
    // machine's start.
    if (!clock_started) {
        clock_started = true;
        clock_base = monotonic;
    }
    std::int64_t seconds = static_cast<std::int64_t>(monotonic.tv_sec) - clock_base.tv_sec;
    std::int64_t nanos = static_cast<std::int64_t>(monotonic.tv_nsec) - clock_base.tv_nsec;
    // Borrows a second when the nanoseconds come out negative. From base 10.9 s to 12.1 s the
    // differences are 2 s and -0.8 s, which become 1 s and 0.2 s: 60 + 12 = 72 ticks.
    if (nanos < 0) {
        nanos += 1000000000;
        seconds -= 1;
    }
    return static_cast<UInt32>(60 * seconds + nanos / 1000 * 60 / 1000000);
}

UInt32 lg_event_tickcount()
{
    /* Ticks run from the monotonic clock, so that setting the wall clock
     * back never makes them run backwards; dates stay on the wall clock. */
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    Ticks = lg_event_ticks_at(now);
    std::int64_t seconds = 0;
    lg_base_native_time(&seconds, nullptr);
    TimeLM = static_cast<UInt32>(seconds + lg_base_native_to_mac_time);
    return Ticks;
}

/* ---- Queue ---------------------------------------------------------------- */

void lg_event_initevents()
{
    MBState = 0x80;
    CaretTime = 30;
    DoubleTime = 20;
    KeyRepThresh = 6;
    KeyThresh = 50;
    ScrDmpEnb = 0;
    ScrDmpType = 255;
    SEvtEnb = 1;
    // Every event kind but bit 4, keyUp, is let into the queue; lg_event_ppostevent refuses
    // key-ups until the mask is changed.
    SysEvtMask = static_cast<SInt16>(0xFFEF);
    std::memset(KeyMapLM, 0, sizeof KeyMapLM);
    EvtBufCnt = kLgEventQueueSlots;
    // A second call keeps the block it already has and only empties the queue.
    if (SysEvtBuf == nullptr)
        SysEvtBuf = NewPtr(static_cast<Size>(sizeof(EvQEl) * kLgEventQueueSlots));
    if (SysEvtBuf == nullptr)
        lg_error("%s", "InitEvents: no room for the event queue");
    reset_queue();
    lg_event_tickcount();
    char *lock = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayFocusLock, &lock, 0);
    state.focus_lock = (lock && (lock[0] == 'T' || lock[0] == 't')) ? 1 : 0;
    state.menu_bar_update = 0;
}

OSErr lg_event_dequeue(EvQElPtr element)
{
    OSErr err = lg_osutil_dequeue(reinterpret_cast<QElemPtr>(element), &EventQueue);
    if (err == noErr) {
        state.used--;
        // Counterpart of the check at the end of lg_event_ppostevent: the setting goes to 0 when
        // fewer than two slots are free and back to 1 once at least two are.
        if (free_slots() > 1)
            gui_event_stop_dispatching(1);
        free_slot(element);
    }
    return err;
}

OSErr lg_event_ppostevent(SInt16 what, std::uintptr_t message, EvQElPtr *element)
{
    const UInt16 code = static_cast<UInt16>(what);
    // 1 is evtNotEnb: the mask refuses this kind and nothing is queued.
    if (!mask_has(SysEvtMask, code))
        return 1;
    EvQEl *slot = nullptr;
    for (SInt16 i = 0; i < EvtBufCnt && !slot; ++i)
        if (slots()[i].evtQWhat == kLgFreeSlot)
            slot = &slots()[i];
    if (!slot) {
        lg_warning("%s", "PPostEvent: event queue overflow (discarding old event)");
        slot = queued(EventQueue.qHead);
        // With no free slot the oldest event gives way. If the queue is empty or holds a single
        // element although no slot is free, slots and links disagree, and the whole queue is
        // started afresh.
        if (slot == nullptr || EventQueue.qHead == EventQueue.qTail) {
            reset_queue();
            slot = &slots()[0];
        }
    }
    // A reused oldest element must leave the list before it is filled and enqueued again, or the
    // links would run through it twice.
    if (slot->evtQWhat != kLgFreeSlot && lg_osutil_dequeue(reinterpret_cast<QElemPtr>(slot), &EventQueue) == noErr)
        state.used--;

    EventRecord now{};
    // current_state dispatches GUI work while the chosen slot is not yet filled. The dispatch
    // setting is held at 0 for that call and then put back to what it was.
    const int previous = gui_event_stop_dispatching(0);
    current_state(&now);
    gui_event_stop_dispatching(previous);

    slot->qType = evType;
    slot->evtQWhat = code;
    slot->evtQMessage = message;
    slot->evtQWhen = now.when;
    slot->evtQWhere = now.where;
    slot->evtQModifiers = now.modifiers;
    slot->evtQWindow = nullptr;
    slot->evtQTag = 0;
    slot->evtQExtra = 0;
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(slot), &EventQueue);
    if (state.used < EvtBufCnt)
        state.used++;
    if (free_slots() < 2)
        gui_event_stop_dispatching(0);
    if (element)
        *element = slot;
    gui_unblock();
    return noErr;
}

OSErr lg_event_post_disk_inserted(SInt16 drive_number)
{
    // Narrowing to 16 bits keeps the high word zero even for a negative number, which
    // lg_event_systemevent reads as a volume still to be mounted.
    return lg_event_ppostevent(diskEvt, static_cast<UInt16>(drive_number), nullptr);
}

OSErr lg_event_flusheventstrap(SInt32 masks)
{
    // Only the low 16 bits select kinds: 0x0006 removes mouse-downs (bit 1) and mouse-ups (bit 2)
    // and leaves the rest.
    const EventMask mask = static_cast<EventMask>(masks & 0xFFFF);
    QElemPtr q = EventQueue.qHead;
    while (q) {
        // The link is read first because the dequeue gives the element's slot back.
        QElemPtr next = q->qLink;
        if (mask_has(mask, queued(q)->evtQWhat))
            lg_event_dequeue(queued(q));
        q = next;
    }
    return noErr;
}

void lg_event_set_window(WindowPtr window, UInt16 tag, const Point *point, std::uintptr_t extra)
{
    // Works on the newest element, so it must directly follow the post it belongs to. Null or zero
    // arguments keep what the post stored, including the mouse position.
    EvQEl *tail = queued(EventQueue.qTail);
    if (!tail)
        return;
    if (window)
        tail->evtQWindow = window;
    if (tag)
        tail->evtQTag = tag;
    if (point)
        tail->evtQWhere = *point;
    if (extra)
        tail->evtQExtra = extra;
}

void lg_event_current_window(WindowPtr *window, UInt16 *tag, Point *point, std::uintptr_t *extra)
{
    // Describes the element last fetched or peeked at. Read it before the next fetch or post,
    // since both go through current_state, which clears window and tag.
    if (window)
        *window = state.current.evtQWindow;
    if (tag)
        *tag = state.current.evtQTag;
    if (point)
        *point = state.current.evtQWhere;
    if (extra)
        *extra = state.current.evtQExtra;
}

void lg_event_remove_window(WindowPtr window)
{
    // Every place that keeps the window's pointer is cleared, so no later activate, current or
    // queued event names a window that has gone. The window must not be null: elements without a
    // window would match.
    if (CurActivate == window)
        CurActivate = nullptr;
    if (CurDeactive == window)
        CurDeactive = nullptr;
    if (state.current.evtQWindow == window)
        state.current.evtQWindow = nullptr;
    QElemPtr q = EventQueue.qHead;
    while (q) {
        QElemPtr next = q->qLink;
        if (queued(q)->evtQWindow == window)
            lg_event_dequeue(queued(q));
        q = next;
    }
}

void lg_event_flush_synthesized(WindowPtr window, UInt16 tag)
{
    QElemPtr q = EventQueue.qHead;
    while (q) {
        QElemPtr next = q->qLink;
        EvQEl *el = queued(q);
        // A null window matches elements of any window with the tag.
        if (el->evtQTag == tag && (window == nullptr || el->evtQWindow == window))
            lg_event_dequeue(el);
        q = next;
    }
}

void lg_event_set_menu_bar_update()
{
    state.menu_bar_update = 1;
}

void lg_event_set_mouse_button_number(SInt8 n)
{
    state.button = n;
}

SInt8 lg_event_get_mouse_button_number()
{
    return state.button;
}

Boolean lg_event_queued()
{
    return EventQueue.qHead != nullptr;
}

/* ---- Fetch ----------------------------------------------------------------- */

Boolean lg_event_get_next(EventMask mask, EventRecord *record, Boolean remove, RgnHandle mouseRgn)
{
    current_state(record);
    bool found = false;
    if (mask_has(mask, activateEvt)) {
        // Deactivation goes first, so when both are pending the old front window hears of it one
        // fetch before the new one is activated. Neither passes through the queue, and both
        // outrank it.
        if (CurDeactive) {
            record->what = activateEvt;
            record->message = reinterpret_cast<std::uintptr_t>(CurDeactive);
            record->modifiers &= static_cast<UInt16>(~activeFlag);
            state.current.evtQWindow = CurDeactive;
            if (remove)
                CurDeactive = nullptr;
            found = true;
        } else if (CurActivate) {
            record->what = activateEvt;
            record->message = reinterpret_cast<std::uintptr_t>(CurActivate);
            record->modifiers |= activeFlag;
            state.current.evtQWindow = CurActivate;
            if (remove)
                CurActivate = nullptr;
            found = true;
        }
    }
    if (!found) {
        suspend_resume(mask, record, remove);
        found = record->what != nullEvent;
    }
    if (!found)
        found = from_queue(mask, record, remove);
    if (!found)
        found = auto_key(mask, record, remove);
    if (!found && (static_cast<UInt16>(mask) & static_cast<UInt16>(highLevelEventMask)))
        found = lg_eppc_scan_event_queue(record, remove) != 0;
    if (!found) {
        const bool update = lg_gui_hooks.check_update(record) != 0;
        found = update && mask_has(mask, updateEvt);
        // Mouse movement is looked at only when no window needs an update, even if the mask
        // refuses update events.
        if (!update)
            found = mouse_moved(mask, record, mouseRgn);
    }
    // The update check may have filled the record for an event that the mask excludes; it is
    // turned back into a null event.
    if (record->what == updateEvt && !mask_has(mask, updateEvt))
        record->what = nullEvent;
    // An event that the system has dealt with itself, such as a disk event of drive 0, is reported
    // as no event.
    if (record->what != nullEvent)
        return lg_event_systemevent(record) == 0;
    // A requested menu bar redraw waits for a fetch that finds nothing, so several requests made
    // meanwhile cost one drawing.
    if (state.menu_bar_update) {
        state.menu_bar_update = 0;
        lg_gui_hooks.draw_menu_bar();
    }
    return false;
}

Boolean lg_event_getnextevent(EventMask mask, EventRecord *record)
{
    finish_high_level();
    Boolean got = lg_event_get_next(mask, record, true, nullptr);
    // The receipt is delivered at the start of the next GetNextEvent or WaitNextEvent, which
    // leaves the application time to handle the event first.
    if (got && record->what == kHighLevelEvent)
        state.receipt_pending = 1;
    if (record->what == nullEvent || record->what == updateEvt)
        gui_ignore_menubar_mousedown();
    return got;
}

Boolean lg_event_eventavail(EventMask mask, EventRecord *record)
{
    return lg_event_get_next(mask, record, false, nullptr);
}

Boolean lg_event_waitnextevent(EventMask mask, EventRecord *record, UInt32 sleep, RgnHandle mouseRgn)
{
    const UInt32 start = lg_event_tickcount();
    finish_high_level();
    /* The deadline is kept in 64 bits: a sleep near 0xFFFFFFFF waits for
     * ever instead of wrapping to a deadline already passed. */
    const std::uint64_t deadline = static_cast<std::uint64_t>(start) + sleep;
    Boolean got = lg_event_get_next(mask, record, true, mouseRgn);
    while (!got) {
        const std::uint64_t now = lg_event_tickcount();
        // A sleep of 0 makes one fetch and returns; otherwise each wait covers only the ticks left
        // until the deadline.
        if (sleep == 0 || now >= deadline)
            break;
        const std::uint64_t left = deadline - now;
        gui_block(left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(left));
        got = lg_event_get_next(mask, record, true, mouseRgn);
    }
    if (got && record->what == kHighLevelEvent)
        state.receipt_pending = 1;
    if (record->what == nullEvent || record->what == updateEvt)
        gui_ignore_menubar_mousedown();
    return got;
}

Boolean lg_event_oseventavail(EventMask mask, EventRecord *record)
{
    current_state(record);
    // Here 0 means found and 255 means none, the opposite sense to lg_event_eventavail. Only the
    // queue is searched: activations, updates and key repeats do not appear.
    return first_of_mask(mask, record) ? 0 : 255;
}

Boolean lg_event_getosevent(EventMask mask, EventRecord *record)
{
    current_state(record);
    EvQEl *el = first_of_mask(mask, record);
    if (!el)
        return 255;
    state.current = *el;
    lg_event_dequeue(el);
    return 0;
}

/* ---- Mouse and keys ------------------------------------------------------------ */

Boolean lg_event_button()
{
    lg_event_systemtask();
    return MBState == 0;
}

Boolean lg_event_stilldown()
{
    if (!lg_event_button())
        return false;
    EventRecord record{};
    // 255, no mouse-up in the queue, counts as true here. If one is queued, the button was
    // released and pressed again, and the answer is false.
    return lg_event_oseventavail(mUpMask, &record);
}

Boolean lg_event_waitmouseup()
{
    EventRecord record{};
    // Takes the mouse-up that ended the click off the queue, so the application does not get it
    // later.
    lg_event_getosevent(mUpMask, &record);
    if (MBState != 0)
        return false;
    // The button is down, but if a mouse-up was just taken this is already a new press; only an
    // untouched null event means the same press goes on.
    return record.what == nullEvent;
}

void lg_event_getmouse(Point *point)
{
    refresh_mouse();
    Point local = Mouse;
    GlobalToLocal(&local);
    if (point)
        *point = local;
}

void lg_event_getkeys(UInt32 *keys)
{
    // Copies the whole 16-byte map, so the caller needs room for four UInt32.
    if (keys)
        std::memcpy(keys, KeyMapLM, sizeof KeyMapLM);
}

/* ---- System events and tasks ------------------------------------------------------ */

void lg_event_systemtask()
{
    /* Notifications are posted once each: bit 0 of the flags marks the
     * ones already shown. */
    QElemPtr q = state.notifications.qHead;
    while (q) {
        // Saved because the steps below can remove the request from the queue.
        QElemPtr next = q->qLink;
        NMRec *rec = reinterpret_cast<NMRec *>(q);
        if ((rec->nmFlags & 1) == 0) {
            // Set before the alert, which fetches events of its own and so comes back to this
            // function; the same request would otherwise be shown again inside itself.
            rec->nmFlags |= 1;
            if (rec->nmStr) {
                static const unsigned char empty[1] = {0};
                ParamText(rec->nmStr, empty, empty, empty);
                NoteAlert(-4001, nullptr);
            }
            // A response of -1 asks for the request to be taken off the queue instead of a
            // procedure being called.
            if (reinterpret_cast<std::intptr_t>(rec->nmResp) == -1) {
                lg_notification_nmremove(rec);
            } else if (rec->nmResp) {
                ProcPtr proc = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(rec->nmResp));
                if (proc)
                    reinterpret_cast<NMProcPtr>(proc)(rec);
            }
        }
        q = next;
    }
    gui_dispatch();
}

Boolean lg_event_systemevent(const EventRecord *record)
{
    if (!record || SEvtEnb == 0 || record->what != diskEvt)
        return false;
    /* A disk event's message is rewritten with the mount's result, as the
     * caller reads it afterwards. */
    EventRecord *event = const_cast<EventRecord *>(record);
    const UInt16 drive = static_cast<UInt16>(event->message & 0xFFFF);
    if (drive == 0) {
        static const unsigned char name[] = "\x0F" "File Systems...";
        OpenDeskAcc(name);
        return true;
    }
    // A high word of 0 means that no mount result has been written yet. The watch cursor covers
    // the mount, and the cursor saved before it is set again afterwards.
    if (((event->message >> 16) & 0xFFFF) == 0) {
        UInt8 saved[sizeof TheCrsr];
        std::memcpy(saved, TheCrsr, sizeof saved);
        CursHandle watch = GetCursor(4);
        if (watch && *watch)
            SetCursor(*watch);
        ParamBlockRec pb;
        std::memset(&pb, 0, sizeof pb);
        pb.ioParam.ioVRefNum = static_cast<SInt16>(drive);
        const OSErr err = PBMountVol(&pb);
        SetCursor(reinterpret_cast<const Cursor *>(saved));
        // The result goes into the high word over the drive. It passes through UInt16 first so
        // that a negative error does not spread its sign: drive 8 with error -57 gives 0xFFC70008.
        event->message = static_cast<std::uintptr_t>(static_cast<UInt16>(err)) << 16 | drive;
    }
    return false;
}

void lg_event_systemclick(const EventRecord *, WindowPtr)
{
}

/* ---- Key translation --------------------------------------------------------------- */

namespace {

/* A 'KCHR' table read with every index checked against its size. */
struct Kchr {
    const UInt8 *data;
    std::size_t size;

    // Compares against size - offset, not offset + count, so a huge offset cannot wrap round and
    // pass.
    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    int byte(std::size_t offset) const { return has(offset, 1) ? data[offset] : -1; }
    // Words are big-endian and signed. Missing data reads as -1, so callers treat any negative
    // value as a broken table.
    int word(std::size_t offset) const
    {
        return has(offset, 2) ? static_cast<int>(static_cast<SInt16>(data[offset] << 8 | data[offset + 1])) : -1;
    }
};

// Byte offsets in the table: 256 bytes that map modifiers to a character table start at 2, the
// number of tables is at 258, and the tables of 128 characters follow from 260.
enum : std::size_t { kKchrIndex = 2, kKchrCount = 258, kKchrTables = 260, kKchrTableSize = 128 };

/* The offset of the dead-key record of (table, key), 0 when none. */
std::size_t dead_key_record(const Kchr &k, int table, int key)
{
    const int tables = k.word(kKchrCount);
    if (tables < 0)
        return 0;
    // The dead-key records follow the last character table. With 8 tables their count is at 260 +
    // 8 * 128 = 1284 and the first record at 1286.
    std::size_t at = kKchrTables + static_cast<std::size_t>(tables) * kKchrTableSize;
    const int records = k.word(at);
    if (records < 0)
        return 0;
    at += 2;
    for (int i = 0; i < records; ++i) {
        const int t = k.byte(at);
        const int kk = k.byte(at + 1);
        const int completers = k.word(at + 2);
        if (t < 0 || kk < 0 || completers < 0)
            return 0;
        // A record is table, key and a completer count (4 bytes), two bytes per completer and a
        // closing no-match pair. With 5 completers it takes 4 + 10 + 2 = 16 bytes.
        const std::size_t end = at + 4 + static_cast<std::size_t>(completers) * 2 + 2;
        if (!k.has(at, end - at))
            return 0;
        if (t == table && kk == key)
            return at;
        at = end;
    }
    return 0;
}

UInt32 no_match_pair(const Kchr &k, std::size_t record)
{
    // The record must come from dead_key_record, which has checked that it lies wholly inside the
    // table; nothing is checked again here.
    const std::size_t pair = record + 4 + static_cast<std::size_t>(k.word(record + 2)) * 2;
    return static_cast<UInt32>(k.byte(pair) << 8 | k.byte(pair + 1));
}

} // namespace

UInt32 lg_event_keytranslate(const void *transData, UInt16 keycode, UInt32 *state_word)
{
    if (!transData)
        return 0;
    /* The table's size comes from its handle when it is a resource; a bare
     * pointer is read as far as its header says. */
    Handle h = RecoverHandle(static_cast<Ptr>(const_cast<void *>(transData)));
    Size size = 0;
    if (h && MemError() == noErr)
        size = GetHandleSize(h);
    if (size <= 0)
        size = GetPtrSizeTrap(static_cast<Ptr>(const_cast<void *>(transData)));
    if (size <= 0)
        return 0;
    const Kchr k{static_cast<const UInt8 *>(transData), static_cast<std::size_t>(size)};

    // The low 7 bits are the key, bit 7 marks a key-up and the high byte holds the modifiers.
    // 0x0200 is key 0 with shift: the table number is read from offset 2 + 2 = 4.
    const int key = keycode & 0x7F;
    const bool up = (keycode & 0x80) != 0;
    const int modifiers = keycode >> 8;
    const int table = k.byte(kKchrIndex + static_cast<std::size_t>(modifiers));
    const int tables = k.word(kKchrCount);
    if (table < 0 || tables < 0 || table >= tables)
        return 0;
    const int ch = k.byte(kKchrTables + static_cast<std::size_t>(table) * kKchrTableSize + static_cast<std::size_t>(key));
    if (ch < 0)
        return 0;
    // A zero character is either a dead key or a key without any character; only a matching record
    // tells them apart.
    const std::size_t dead = ch == 0 ? dead_key_record(k, table, key) : 0;
    UInt32 pending = state_word ? *state_word : 0;
    // The state word is the offset of the pending dead key's record, kept by the caller. It counts
    // only if searching for the table and key stored there leads back to the same offset; a value
    // left from another table is dropped, which also keeps the reads below in bounds.
    if (pending != 0 && (!k.has(pending, 6) || dead_key_record(k, k.byte(pending), k.byte(pending + 1)) != pending))
        pending = 0;

    // A key-up never touches the pending dead key, so releasing the accent key does not lose the
    // accent.
    if (up)
        return dead ? no_match_pair(k, dead) : static_cast<UInt32>(ch);
    if (pending == 0) {
        // A dead key gives no character yet; its record is remembered for the next key-down.
        if (dead && state_word)
            *state_word = static_cast<UInt32>(dead);
        return dead ? 0 : static_cast<UInt32>(ch);
    }
    // A key without a character leaves the pending dead key waiting.
    if (ch == 0 && dead == 0)
        return 0;
    UInt32 result;
    const int completers = k.word(pending + 2);
    int i = 0;
    for (; i < completers; ++i) {
        const std::size_t pair = pending + 4 + static_cast<std::size_t>(i) * 2;
        if (k.byte(pair) == ch) {
            result = static_cast<UInt32>(k.byte(pair + 1));
            break;
        }
    }
    // With no completer for the character, both come out: the accent's no-match pair in the high
    // word and the character in the low. A pair of 0x00AB followed by 0x78 gives 0x00AB0078.
    if (i == completers)
        result = no_match_pair(k, pending) << 16 | static_cast<UInt32>(ch);
    // Normally clears the pending key with 0; if this key was dead as well, it becomes the pending
    // one.
    if (state_word)
        *state_word = static_cast<UInt32>(dead);
    return result;
}

/* ---- Notification Manager -------------------------------------------------------------- */

OSErr lg_notification_nminstall(NMRecPtr request)
{
    if (!request || request->qType != nmType)
        return nmTypErr;
    // Clearing bit 0 lets a request that was shown and removed be shown again when it is
    // reinstalled.
    request->nmFlags &= ~1;
    // The caller's record itself is linked into the queue, so it must stay allocated until it is
    // removed.
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(request), &state.notifications);
    return noErr;
}

OSErr lg_notification_nmremove(NMRecPtr request)
{
    if (!request || request->qType != nmType)
        return nmTypErr;
    return lg_osutil_dequeue(reinterpret_cast<QElemPtr>(request), &state.notifications);
}

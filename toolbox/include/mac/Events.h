/* Event Manager: the event record, the event queue element, event codes,
 * masks and modifier bits, and the calls that read and post events.
 *
 * An event's message is address-sized: update and activate events carry
 * the window itself. */
#ifndef LORVO_MAC_EVENTS_H
#define LORVO_MAC_EVENTS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

/* Records of other managers that only pass through here by address. */
typedef GrafPtr WindowPtr;
typedef WindowPtr WindowRef;
struct QElem;
typedef QElem *QElemPtr;

/* ---- Codes, masks and modifiers ---------------------------------------- */

/* The event code of a record; 0xFFFF marks a free queue slot. */
typedef UInt16 EventKind;
/* Masks travel as 16-bit signed words: everyEvent is -1. */
typedef SInt16 EventMask;
typedef UInt16 EventModifiers;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

/* One bit per event code: 1 << code, as 16-bit signed words. */
enum : EventMask {
    mDownMask = 0x0002,
    mUpMask = 0x0004,
    keyDownMask = 0x0008,
    keyUpMask = 0x0010,
    autoKeyMask = 0x0020,
    updateMask = 0x0040,
    diskMask = 0x0080,
    activMask = 0x0100,
    highLevelEventMask = 0x0400,
    osMask = -32768, /* bit 15 */
    everyEvent = -1,
};

/* The message of a key event: character code in the low byte, key code in
 * the next. The high byte of an OS event's message tells its kind. */
enum : std::uintptr_t {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
    osEvtMessageMask = 0xFF000000,
};
enum : UInt8 { mouseMovedMessage = 0xFA, suspendResumeMessage = 0x01 };
enum : std::uintptr_t { resumeFlag = 1, convertClipboardFlag = 2 };

enum : EventModifiers {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
    rightShiftKey = 0x2000,
    rightOptionKey = 0x4000,
    rightControlKey = 0x8000,
};

/* ---- Records ---------------------------------------------------------- */

struct EventRecord {
    EventKind what;
    std::uintptr_t message;
    UInt32 when;      /* ticks at posting */
    Point where;      /* global coordinates */
    EventModifiers modifiers;
};

/* One slot of the OS event queue. After the Toolbox fields it keeps what the
 * emulation adds to a synthesized event: its target window, a part code or
 * tag, and a further word for the window manager (0 = none each). */
struct EvQEl {
    QElemPtr qLink;
    SInt16 qType; /* always evType */
    EventKind evtQWhat;
    std::uintptr_t evtQMessage;
    UInt32 evtQWhen;
    Point evtQWhere;
    EventModifiers evtQModifiers;
    WindowPtr evtQWindow;
    UInt16 evtQTag;
    std::uintptr_t evtQExtra;
};
typedef EvQEl *EvQElPtr;
enum : SInt16 { evType = 4 };

/* The down state of each Mac key code: bit (code & 7) of byte (code >> 3),
 * byte order as stored. GetKeys copies 16 bytes into it. */
typedef UInt32 KeyMap[4];
typedef UInt8 KeyMapByteArray[16];

/* ---- Entry points ----------------------------------------------------- */

#include <mac/entries/Events.def>

/* ---- Glue over the low-memory globals (no trap word) --------------------- */

/* DoubleTime: the longest interval, in ticks, between the clicks of a
 * double click. */
UInt32 GetDblTime();
/* CaretTime: the blink interval of the insertion point, in ticks. */
UInt32 GetCaretTime();
/* SysEvtMask: the events the queue accepts. */
EventMask GetEventMask();
void SetEventMask(EventMask value);

#endif

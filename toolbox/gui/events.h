/* The Event Manager: the OS event queue of 64 slots, posting into it, the
 * calls that read it and the other sources consulted beside it (activate,
 * suspend and resume, auto-key, high-level events, update, mouse-moved,
 * disk), the tick clock, mouse and keyboard state, key translation through
 * a 'KCHR' table, and the Notification Manager queue. Main thread only.
 *
 * This file includes no X header: the X event loop only feeds the queue. */
#ifndef LORVO_GUI_EVENTS_H
#define LORVO_GUI_EVENTS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Notification.h>
#include <mac/OSUtils.h>

#include <cstdint>
#include <ctime>

/* ---- Low-memory globals of the Event Manager and the cursor ----------- */

extern UInt8 MBState; /* 0x80 while the button is up, 0 while it is down */
extern UInt32 MBTicks;
extern Point Mouse;
extern Point MTemp;
extern Point RawMouse;
/* KeyMap: the down state of every key code, 16 bytes. */
extern UInt8 KeyMapLM[16];
extern UInt16 KeyLast;
extern UInt16 HiKeyLast;
extern UInt32 KeyTime;
extern UInt32 KeyRepTime;
extern UInt8 ScrDmpType;
extern SInt16 EvtBufCnt;
extern Ptr SysEvtBuf;
extern UInt8 CrsrObscure;
extern UInt8 CrsrNew;
extern SInt16 CrsrState;
extern UInt8 CrsrVis;
/* The current cursor: 16 rows of data, 16 of mask, the hot spot (68
 * bytes, the cursor record's published size). */
extern UInt8 TheCrsr[68];

enum : SInt16 { kLgEventQueueSlots = 64 };
enum : UInt16 { kLgFreeSlot = 0xFFFF };

/* ---- Handlers --------------------------------------------------------- */

void lg_event_initevents();
/* Queues an event (result 0), or refuses it when SysEvtMask lacks its bit
 * (result 1); never fails for lack of room: the oldest event is dropped. */
OSErr lg_event_ppostevent(SInt16 what, std::uintptr_t message, EvQElPtr *element);
/* A drive made once start-up is over is announced by a disk-inserted
 * event (code 7) whose message is the drive number, so that the event
 * layer mounts it. The File Manager's answer is PostEvent's. */
OSErr lg_event_post_disk_inserted(SInt16 drive_number);
Boolean lg_event_getnextevent(EventMask mask, EventRecord *record);
Boolean lg_event_eventavail(EventMask mask, EventRecord *record);
Boolean lg_event_waitnextevent(EventMask mask, EventRecord *record, UInt32 sleep, RgnHandle mouseRgn);
/* 0 when an event was found, 255 when none. */
Boolean lg_event_getosevent(EventMask mask, EventRecord *record);
Boolean lg_event_oseventavail(EventMask mask, EventRecord *record);
OSErr lg_event_flusheventstrap(SInt32 masks);
Boolean lg_event_button();
Boolean lg_event_stilldown();
Boolean lg_event_waitmouseup();
void lg_event_getmouse(Point *point);
void lg_event_getkeys(UInt32 *keys);
UInt32 lg_event_tickcount();
void lg_event_systemtask();
Boolean lg_event_systemevent(const EventRecord *record);
void lg_event_systemclick(const EventRecord *record, WindowPtr window);
UInt32 lg_event_keytranslate(const void *transData, UInt16 keycode, UInt32 *state);
OSErr lg_notification_nminstall(NMRecPtr request);
OSErr lg_notification_nmremove(NMRecPtr request);

/* ---- Calls for the other managers ------------------------------------- */

/* The core of GetNextEvent, EventAvail and WaitNextEvent. */
Boolean lg_event_get_next(EventMask mask, EventRecord *record, Boolean remove, RgnHandle mouseRgn);
/* Writes each non-zero argument (point: non-nil) into the most recently
 * posted element; nothing when the queue is empty. */
void lg_event_set_window(WindowPtr window, UInt16 tag, const Point *point, std::uintptr_t extra);
void lg_event_current_window(WindowPtr *window, UInt16 *tag, Point *point, std::uintptr_t *extra);
void lg_event_remove_window(WindowPtr window);
void lg_event_flush_synthesized(WindowPtr window, UInt16 tag);
void lg_event_set_menu_bar_update();
void lg_event_set_mouse_button_number(SInt8 n);
SInt8 lg_event_get_mouse_button_number();
/* Whether the event queue holds any event. */
Boolean lg_event_queued();
/* Takes an element out of the queue and frees its slot. */
OSErr lg_event_dequeue(EvQElPtr element);
/* The tick of a reading of the monotonic clock: 60 per second since the
 * first reading the Event Manager made. */
UInt32 lg_event_ticks_at(const struct timespec &monotonic);

#endif

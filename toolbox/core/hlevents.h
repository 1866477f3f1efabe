/* High-level events and the PPC Toolbox. High-level events (kind 23) are
 * delivered only within the program's own process: a post to any other
 * receiver is refused with destPortErr (-906). Of the PPC Toolbox only
 * initialise, open and close act; every other call ends the program. */
#ifndef LORVO_CORE_HLEVENTS_H
#define LORVO_CORE_HLEVENTS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/PPCToolbox.h>
#include <mac/Processes.h>

/* ---- Handlers --------------------------------------------------------- */

OSErr lg_eppc_posthighlevelevent(const EventRecord *event, void *receiver, UInt32 refcon, void *buffer,
                                 UInt32 length, UInt32 options);
OSErr lg_eppc_accepthighlevelevent(TargetID *sender, UInt32 *refcon, void *buffer, UInt32 *length);
Boolean lg_eppc_getspecifichighlevelevent(GetSpecificFilterUPP filter, void *data, OSErr *err);
OSErr lg_eppc_getportnamefromprocessserialnumber(PPCPortRec *port, const ProcessSerialNumber *psn);
OSErr lg_eppc_getprocessserialnumberfromportname(const PPCPortRec *port, ProcessSerialNumber *psn);

OSErr lg_ppc_ppcinit();
OSErr lg_ppc_ppcopentrap(PPCOpenPBRec *pb);
OSErr lg_ppc_ppcclosetrap(PPCClosePBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcstarttrap(PPCStartPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcinformtrap(PPCInformPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcaccepttrap(PPCAcceptPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcrejecttrap(PPCRejectPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcwritetrap(PPCWritePBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcreadtrap(PPCReadPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcendtrap(PPCEndPBRec *pb);
[[noreturn]] OSErr lg_ppc_ipclistportstrap(IPCListPortsPBRec *pb);
[[noreturn]] OSErr lg_ppc_ppcbrowser(ConstStr255Param prompt, ConstStr255Param defaultName, Boolean visible,
                                    LocationNamePtr location, PortInfoPtr port, PPCFilterUPP filter,
                                    const unsigned char *typeName);

/* Empties the high-level queue, drops the current event and puts the PPC
 * Toolbox back as before PPCInit (ports numbered from 1000 again): a fresh
 * start for a program that starts its event managers over. */
void lg_eppc_reset();

/* ---- Calls for the Event Manager -------------------------------------- */

/* 1 when an event waits (its record copied out; with remove it becomes the
 * current event, not yet accepted), else 0. */
int lg_eppc_scan_event_queue(EventRecord *record, Boolean remove);
/* Finishes the current event: its return receipt when it asked for one,
 * then it is freed. */
void lg_eppc_deliver_receipt();
/* Takes the queued event whose header is msg out of the queue and makes it
 * the current event, as a fetch would (its record copied out); false when
 * msg heads no queued event. */
bool lg_eppc_take_event(const HighLevelEventMsg *msg, EventRecord *record);

#endif

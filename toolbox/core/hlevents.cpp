/* The high-level event queue of the own process and the three PPC calls
 * that act. */
#include "toolbox/core/hlevents.h"

#include "toolbox/core/base.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/process.h"

#include <mac/Memory.h>

#include <cstddef>
#include <cstring>

namespace {

/* One queued event: link, sender, header, then the message bytes. */
struct Element {
    // Must stay the first member: the code casts freely between Element and QElemPtr, and the
    // queue walks read this field as qLink.
    QElemPtr link;
    TargetID sender;
    HighLevelEventMsg msg;
};

QHdr queue{};
// Holds the event last taken out of the queue. It is no longer linked there, so this pointer is
// what keeps its block reachable until it is disposed.
Element *current = nullptr;
// 0 until the current event is accepted, 1 once its message was copied out, 2 after a buffer
// proved too small. The return receipt carries it in its modifiers.
UInt16 accept_state = 0;
UInt16 port_counter = 1000;
bool ppc_ready = false;

UInt8 *message_of(Element *e)
{
    // The message lies in the same block, directly behind the Element, so one DisposePtr frees
    // both.
    return reinterpret_cast<UInt8 *>(e) + sizeof(Element);
}

OSType signature_of(const void *receiver)
{
    const UInt8 *b = static_cast<const UInt8 *>(receiver);
    OSType sig = 0;
    // Copied bytewise because the receiver pointer need not be aligned for an OSType.
    std::memcpy(&sig, b, sizeof sig);
    return sig;
}

[[noreturn]] void unimplemented()
{
    lg_error("%s", "PPC unimplemented");
}

} // namespace

OSErr lg_eppc_posthighlevelevent(const EventRecord *event, void *receiver, UInt32 refcon, void *buffer,
                                 UInt32 length, UInt32 options)
{
    ProcessSerialNumber self{0, kCurrentProcess};
    OSErr err = lg_process_getcurrentprocess(&self);
    if (err != noErr)
        return err;
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    err = lg_process_getprocessinformation(&self, &info);
    if (err != noErr)
        return err;
    // Tested after the process lookups, so an error from those wins over destPortErr.
    if (!event || !receiver)
        return destPortErr;

    ProcessSerialNumber target{};
    switch (options & receiverIDMask) {
    case receiverIDisSignature:
        if (signature_of(receiver) != info.processSignature)
            return destPortErr;
        target = self;
        break;
    case receiverIDisPSN:
        std::memcpy(&target, receiver, sizeof target);
        break;
    default:
        /* Connection identifiers and target IDs name no process here. */
        return destPortErr;
    }
    Boolean same = false;
    // Both receiver forms end here; a signature has already set target to self, while a serial
    // number may name another process and is refused.
    if (lg_process_sameprocess(&target, &self, &same) != noErr || !same)
        return destPortErr;
    if (!(info.processMode & kLgModeHighLevelEvents))
        return destPortErr;
    if (length > 0 && !buffer)
        return paramErr;

    // Cleared memory leaves the sender all zero, since nothing below fills it in.
    Element *e = reinterpret_cast<Element *>(NewPtrClear(static_cast<Size>(sizeof(Element) + length)));
    if (!e)
        return MemError() != noErr ? MemError() : static_cast<OSErr>(memFullErr);
    e->msg.HighLevelEventMsgHeaderLength = 4;
    e->msg.version = 1;
    e->msg.theMsgEvent = *event;
    e->msg.userRefcon = refcon;
    e->msg.postingOptions = options;
    e->msg.msgLength = length;
    if (length)
        std::memcpy(message_of(e), buffer, length);
    // A high-priority event goes in front of the head, so two such posts A then B are fetched as
    // B, A. On an empty queue the tail must be set too, or a later append would start from a nil
    // tail.
    if ((options & priorityMask) == kHighLevelPriority) {
        e->link = queue.qHead;
        queue.qHead = reinterpret_cast<QElemPtr>(e);
        if (!queue.qTail)
            queue.qTail = queue.qHead;
    } else {
        lg_osutil_enqueue(reinterpret_cast<QElemPtr>(e), &queue);
    }
    return noErr;
}

int lg_eppc_scan_event_queue(EventRecord *record, Boolean remove)
{
    Element *head = reinterpret_cast<Element *>(queue.qHead);
    if (!head)
        return 0;
    if (record)
        *record = head->msg.theMsgEvent;
    if (remove) {
        // Unlinked before it becomes current: an element left in the queue would be freed while
        // still linked when the next event replaces it.
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(head), &queue);
        /* A current event not finished yet is dropped with it. */
        if (current)
            DisposePtr(reinterpret_cast<Ptr>(current));
        current = head;
        accept_state = 0;
    }
    return 1;
}

bool lg_eppc_take_event(const HighLevelEventMsg *msg, EventRecord *record)
{
    for (QElemPtr q = queue.qHead; q; q = q->qLink) {
        Element *e = reinterpret_cast<Element *>(q);
        // Matched by address, not content: msg must be the header pointer that a filter was
        // handed.
        if (&e->msg != msg)
            continue;
        lg_osutil_dequeue(q, &queue);
        if (current)
            DisposePtr(reinterpret_cast<Ptr>(current));
        current = e;
        accept_state = 0;
        if (record)
            *record = e->msg.theMsgEvent;
        return true;
    }
    return false;
}

OSErr lg_eppc_accepthighlevelevent(TargetID *sender, UInt32 *refcon, void *buffer, UInt32 *length)
{
    if (!current)
        return noOutstandingHLE;
    // Sender and refcon are given out before the length checks, so the caller has them even when
    // the call then fails.
    if (sender)
        *sender = current->sender;
    if (refcon)
        *refcon = current->msg.userRefcon;
    if (!length)
        return paramErr;
    // A 100-byte message offered a 40-byte buffer sets the length to 100 and returns
    // bufferIsSmall. The event stays current, so the caller can try again with enough room. An
    // empty message needs no buffer.
    if (*length < current->msg.msgLength || (current->msg.msgLength > 0 && !buffer)) {
        *length = current->msg.msgLength;
        accept_state = 2;
        return bufferIsSmall;
    }
    if (current->msg.msgLength)
        std::memcpy(buffer, message_of(current), current->msg.msgLength);
    *length = current->msg.msgLength;
    accept_state = 1;
    return noErr;
}

void lg_eppc_deliver_receipt()
{
    if (!current)
        return;
    // Runs before the disposal below, because the receipt takes its address and refcon from the
    // current event.
    if ((current->msg.postingOptions & 0xF00) == nReturnReceipt) {
        EventRecord receipt{};
        receipt.what = kHighLevelEvent;
        receipt.message = 0x6A61796D; /* 'jaym' */
        receipt.where.v = 0x7274;     /* 'rt' */
        receipt.where.h = 0x726E;     /* 'rn' */
        receipt.modifiers = accept_state;
        /* Addressed by target ID, which names no process here: the post is
         * refused and the receipt goes nowhere. */
        lg_eppc_posthighlevelevent(&receipt, &current->sender, current->msg.userRefcon, nullptr, 0,
                                   receiverIDisTargetID);
    }
    DisposePtr(reinterpret_cast<Ptr>(current));
    current = nullptr;
}

Boolean lg_eppc_getspecifichighlevelevent(GetSpecificFilterUPP filter, void *data, OSErr *err)
{
    // Reports only whether the queue was empty on entry. A result of false with noErr means no
    // filter was usable or none of the events was chosen.
    if (err)
        *err = queue.qHead ? static_cast<OSErr>(noErr) : static_cast<OSErr>(noOutstandingHLE);
    ProcPtr proc = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(filter));
    if (!proc)
        return false;
    for (QElemPtr q = queue.qHead; q;) {
        // Read before the filter runs, since the filter may take this event out of the queue and
        // so change its link.
        QElemPtr next = q->qLink;
        Element *e = reinterpret_cast<Element *>(q);
        if (reinterpret_cast<GetSpecificFilterUPP>(proc)(data, &e->msg, &e->sender))
            return true;
        q = next;
    }
    return false;
}

OSErr lg_eppc_getportnamefromprocessserialnumber(PPCPortRec *port, const ProcessSerialNumber *psn)
{
    if (!port)
        return paramErr;
    ProcessInfoRec info{};
    Str63 name = {0};
    info.processInfoLength = sizeof info;
    // The name is written through this pointer, so it must be set before the information call.
    info.processName = name;
    OSErr err = lg_process_getprocessinformation(psn, &info);
    if (err != noErr)
        return err;
    std::memset(port, 0, sizeof *port);
    port->nameScript = 0;
    // Clipped to 32 characters: a 40-character process name gives a port name of length 32.
    const UInt8 n = name[0] > 32 ? 32 : name[0];
    port->name[0] = n;
    std::memcpy(port->name + 1, name + 1, n);
    port->portKindSelector = ppcByString;
    port->u.portTypeStr[0] = 8;
    // Shifts of 24, 16, 8 and 0 store the signature high byte first whatever the host's byte
    // order: 0x41424344 becomes "ABCD". With the four characters below it fills the 8 bytes
    // counted in portTypeStr[0].
    for (int i = 0; i < 4; ++i)
        port->u.portTypeStr[1 + i] = static_cast<UInt8>(info.processSignature >> (24 - 8 * i));
    std::memcpy(port->u.portTypeStr + 5, "ep01", 4);
    return noErr;
}

OSErr lg_eppc_getprocessserialnumberfromportname(const PPCPortRec *, ProcessSerialNumber *)
{
    return destPortErr;
}

void lg_eppc_reset()
{
    // The head is read afresh each round, and each element is unlinked before its block, which
    // holds the link, is freed.
    while (QElemPtr e = queue.qHead) {
        lg_osutil_dequeue(e, &queue);
        DisposePtr(reinterpret_cast<Ptr>(e));
    }
    if (current)
        DisposePtr(reinterpret_cast<Ptr>(current));
    current = nullptr;
    accept_state = 0;
    port_counter = 1000;
    ppc_ready = false;
}

OSErr lg_ppc_ppcinit()
{
    ppc_ready = true;
    return noErr;
}

OSErr lg_ppc_ppcopentrap(PPCOpenPBRec *pb)
{
    if (!ppc_ready)
        return notInitErr;
    if (!pb)
        return paramErr;
    if (pb->serviceType != ppcServiceRealTime)
        return badServiceMethodErr;
    if (!pb->portName || (pb->portName->portKindSelector != ppcByCreatorAndType &&
                          pb->portName->portKindSelector != ppcByString))
        return badPortNameErr;
    if (pb->networkVisible)
        return nbpDuplicate;
    pb->nbpRegistered = 0;
    pb->ioResult = noErr;
    // Only a successful open uses up a number: the first after a reset gets 1000, the next 1001.
    pb->portRefNum = port_counter++;
    return noErr;
}

OSErr lg_ppc_ppcclosetrap(PPCClosePBRec *)
{
    // Succeeds for any block without reading it; the port's number is not handed back to the
    // counter.
    return noErr;
}

// This and the calls below need no return value, because unimplemented() does not return.
OSErr lg_ppc_ppcstarttrap(PPCStartPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcinformtrap(PPCInformPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcaccepttrap(PPCAcceptPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcrejecttrap(PPCRejectPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcwritetrap(PPCWritePBRec *) { unimplemented(); }
OSErr lg_ppc_ppcreadtrap(PPCReadPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcendtrap(PPCEndPBRec *) { unimplemented(); }
OSErr lg_ppc_ipclistportstrap(IPCListPortsPBRec *) { unimplemented(); }
OSErr lg_ppc_ppcbrowser(ConstStr255Param, ConstStr255Param, Boolean, LocationNamePtr, PortInfoPtr, PPCFilterUPP,
                        const unsigned char *)
{
    unimplemented();
}

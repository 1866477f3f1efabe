/* The Apple Event Manager: descriptors, lists, records and the event format
 * (aedesc.cpp), handler tables, coercion, sending and dispatch
 * (aedispatch.cpp).
 *
 * Everything inside the handles is in host order. An Apple event's handle
 * starts with the native header below: its pointer and handle slots are
 * pointer-sized, so every size derived from the header uses sizeof, and the
 * address bytes follow at kAEHeaderSize. Events travel only within the
 * process, from the 'aevt' marker on. */
#ifndef LORVO_CORE_APPLEEVENTS_H
#define LORVO_CORE_APPLEEVENTS_H

#include <mac/AppleEvents.h>
#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Processes.h>

#include <cstddef>
#include <cstdint>

/* The head of an Apple event's handle. */
struct AEEventHeader {
    UInt32 cacheIndex;  /* 0 = none */
    UInt32 cacheOffset;
    UInt32 paramOffset; /* just after the terminator */
    UInt32 attrCount;
    SInt32 paramCount;  /* negative: a reply that did not arrive intact */
    UInt8 inDispatch;   /* the handle belongs to a direct call in progress */
    UInt8 replyPending;
    Handle nextWaiting; /* list of events waiting for a reply */
    std::uintptr_t readBits; /* the bits for up to 32 parameters, else a handle */
    ProcessSerialNumber frontProcess; /* brought to the front when done */
    UInt32 resumed;
    Handle previousCurrent; /* suspend chain */
    SInt32 refcon;          /* 'refc' */
    AEEventClass eventClass;
    AEEventID eventID;
    SInt32 returnID;
    DescType addressType;
    UInt32 addressSize;
};
enum : Size { kAEHeaderSize = static_cast<Size>(sizeof(AEEventHeader)) };
static_assert(sizeof(AEEventHeader) % 2 == 0, "the address bytes start at an even offset");

/* Header fields read and written by value: the handle's bytes are not
 * assumed aligned. */
template <typename T>
inline T lg_ae_read(Handle h, std::size_t offset)
{
    T v;
    __builtin_memcpy(&v, *h + offset, sizeof v);
    return v;
}
template <typename T>
inline void lg_ae_write(Handle h, std::size_t offset, T v)
{
    __builtin_memcpy(*h + offset, &v, sizeof v);
}
#define LG_AE_FIELD(field) offsetof(AEEventHeader, field)

constexpr Size lg_ae_even(Size n)
{
    return n + (n & 1);
}

/* ---- Handlers of _Pack8 ------------------------------------------------- */

OSErr lg_ae_aecreatedesc(DescType typeCode, const void *dataPtr, Size dataSize, AEDesc *result);
OSErr lg_ae_aedisposedesc(AEDesc *desc);
OSErr lg_ae_aeduplicatedesc(const AEDesc *source, AEDesc *result);
OSErr lg_ae_aecreatelist(const void *factoringPtr, Size factoredSize, Boolean isRecord, AEDescList *result);
OSErr lg_ae_aecountitems(const AEDescList *list, SInt32 *count);
OSErr lg_ae_aeputptr(const AEDescList *list, SInt32 index, DescType typeCode, const void *dataPtr, Size dataSize);
OSErr lg_ae_aeputdesc(const AEDescList *list, SInt32 index, const AEDesc *desc);
OSErr lg_ae_aeputparamptr(const AppleEvent *event, AEKeyword key, DescType typeCode, const void *dataPtr,
                          Size dataSize);
OSErr lg_ae_aeputparamdesc(const AppleEvent *event, AEKeyword key, const AEDesc *desc);
OSErr lg_ae_aedeleteitem(const AEDescList *list, SInt32 index);
OSErr lg_ae_aedeleteparam(const AppleEvent *event, AEKeyword key);
OSErr lg_ae_aegetnthptr(const AEDescList *list, SInt32 index, DescType desiredType, AEKeyword *key,
                        DescType *typeCode, void *dataPtr, Size maximumSize, Size *actualSize);
OSErr lg_ae_aegetnthdesc(const AEDescList *list, SInt32 index, DescType desiredType, AEKeyword *key,
                         AEDesc *result);
OSErr lg_ae_aesizeofnthitem(const AEDescList *list, SInt32 index, DescType *typeCode, Size *dataSize);
OSErr lg_ae_aegetparamptr(const AppleEvent *event, AEKeyword key, DescType desiredType, DescType *typeCode,
                          void *dataPtr, Size maximumSize, Size *actualSize);
OSErr lg_ae_aegetparamdesc(const AppleEvent *event, AEKeyword key, DescType desiredType, AEDesc *result);
OSErr lg_ae_aesizeofparam(const AppleEvent *event, AEKeyword key, DescType *typeCode, Size *dataSize);
OSErr lg_ae_aegetarray(const AEDescList *list, AEArrayType arrayType, AEArrayDataPointer arrayPtr,
                       Size maximumSize, DescType *itemType, Size *itemSize, SInt32 *itemCount);
OSErr lg_ae_aeputarray(const AEDescList *list, AEArrayType arrayType, const AEArrayData *arrayPtr,
                       DescType itemType, Size itemSize, SInt32 itemCount);
OSErr lg_ae_aeputattributeptr(const AppleEvent *event, AEKeyword key, DescType typeCode, const void *dataPtr,
                              Size dataSize);
OSErr lg_ae_aeputattributedesc(const AppleEvent *event, AEKeyword key, const AEDesc *desc);
OSErr lg_ae_aegetattributeptr(const AppleEvent *event, AEKeyword key, DescType desiredType, DescType *typeCode,
                              void *dataPtr, Size maximumSize, Size *actualSize);
OSErr lg_ae_aegetattributedesc(const AppleEvent *event, AEKeyword key, DescType desiredType, AEDesc *result);
OSErr lg_ae_aesizeofattribute(const AppleEvent *event, AEKeyword key, DescType *typeCode, Size *dataSize);
OSErr lg_ae_aecreateappleevent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc *target,
                               AEReturnID returnID, AETransactionID transactionID, AppleEvent *result);

OSErr lg_ae_aeinstalleventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                  SRefCon refcon, Boolean isSysHandler);
OSErr lg_ae_aeremoveeventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                 Boolean isSysHandler);
OSErr lg_ae_aegeteventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP *handler,
                              SRefCon *refcon, Boolean isSysHandler);
OSErr lg_ae_aeinstallcoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                                     SRefCon refcon, Boolean fromTypeIsDesc, Boolean isSysHandler);
OSErr lg_ae_aeremovecoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                                    Boolean isSysHandler);
OSErr lg_ae_aegetcoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP *handler,
                                 SRefCon *refcon, Boolean *fromTypeIsDesc, Boolean isSysHandler);
OSErr lg_ae_aeinstallspecialhandler(AEKeyword functionClass, AEEventHandlerUPP handler, Boolean isSysHandler);
OSErr lg_ae_aeremovespecialhandler(AEKeyword functionClass, AEEventHandlerUPP handler, Boolean isSysHandler);
OSErr lg_ae_aegetspecialhandler(AEKeyword functionClass, AEEventHandlerUPP *handler, Boolean isSysHandler);
OSErr lg_ae_aesetinteractionallowed(AEInteractAllowed level);
OSErr lg_ae_aegetinteractionallowed(AEInteractAllowed *level);
OSErr lg_ae_aecoerceptr(DescType typeCode, const void *dataPtr, Size dataSize, DescType toType, AEDesc *result);
OSErr lg_ae_aecoercedesc(const AEDesc *desc, DescType toType, AEDesc *result);
OSErr lg_ae_aesend(const AppleEvent *event, AppleEvent *reply, AESendMode sendMode, AESendPriority priority,
                   SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);
OSErr lg_ae_aeprocessappleevent(const EventRecord *event);
OSErr lg_ae_aeresumethecurrentevent(const AppleEvent *event, const AppleEvent *reply, AEEventHandlerUPP dispatcher,
                                    SRefCon refcon);
OSErr lg_ae_aesuspendthecurrentevent(const AppleEvent *event);
void lg_ae_aesetthecurrentevent(const AppleEvent *event);
OSErr lg_ae_aegetthecurrentevent(AppleEvent *event);
OSErr lg_ae_aeresettimer(const AppleEvent *reply);
OSErr lg_ae_aeinteractwithuser(SInt32 timeOutInTicks, NMRecPtr notification, AEIdleUPP idleProc);

/* The standard dispatcher: the pre-dispatch handler, then the application
 * table's handlers by (class, ID) with wildcards, then the system table's. */
OSErr lg_ae_aeeventhandler(const AppleEvent *event, AppleEvent *reply, SRefCon refcon);

/* The Edition Manager's package-version call (_Pack11 0x0100): the only
 * one of its calls with an implementation, which does nothing. */
OSErr lg_edition_initeditionpackversion(SInt16 unused);

/* ---- Between the two halves --------------------------------------------- */

/* Checks an event handle and sets its counts and parameter offset. */
OSErr lg_ae_validate(Handle event);
/* Forgets both handler tables with their handlers, the waiting and current
 * events' links, the return-ID counter and the interaction level, as before
 * the first call: a fresh start for a program that starts its event managers
 * over. The events themselves belong to their callers. */
void lg_ae_reset();
/* A requested return ID of -1 replaced by a generated one. */
SInt32 lg_ae_return_id(SInt32 requested);
/* Calls a special handler of the application table with the event (and a
 * null reply); false when none is installed. */
bool lg_ae_call_special(AEKeyword key, const AppleEvent *event);
/* Takes an event handle off the list of events waiting for a reply. */
void lg_ae_unlink_waiting(Handle event);

#endif

/* The Apple Event Manager: descriptors, lists, records, Apple events, their
 * handlers and their dispatch. Apple events travel only inside the process. */
#ifndef LORVO_MAC_APPLEEVENTS_H
#define LORVO_MAC_APPLEEVENTS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

typedef ResType DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt16 AEReturnID;
typedef SInt32 AETransactionID;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;
/* One byte at the interface. */
typedef SInt8 AEInteractAllowed;
typedef SInt8 AEArrayType;

/* A descriptor: its type and its data in a Memory Manager handle (nil for a
 * descriptor of type 'null'). */
struct AEDesc {
    DescType descriptorType;
    Handle dataHandle;
};
typedef AEDesc AEAddressDesc;
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AppleEvent;

struct AEKeyDesc {
    AEKeyword descKey;
    AEDesc descContent;
};

union AEArrayData;
typedef AEArrayData *AEArrayDataPointer;

struct EventRecord;
struct NMRec;
typedef NMRec *NMRecPtr;

/* Handlers: the reference constant travels unchanged and may hold an
 * address, so it is pointer-sized. */
typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent *theAppleEvent, AppleEvent *reply, SRefCon handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
typedef OSErr (*AECoercionHandlerProcPtr)(const AEDesc *fromDesc, DescType toType, SRefCon handlerRefcon,
                                          AEDesc *toDesc);
typedef AECoercionHandlerProcPtr AECoercionHandlerUPP;
typedef Boolean (*AEIdleProcPtr)(EventRecord *theEvent, SInt32 *sleepTime, RgnHandle *mouseRgn);
typedef AEIdleProcPtr AEIdleUPP;
typedef Boolean (*AEFilterProcPtr)(EventRecord *theEvent, SInt32 returnID, SInt32 transactionID,
                                   const AEAddressDesc *sender);
typedef AEFilterProcPtr AEFilterUPP;

#include <mac/entries/AppleEvents.def>

#endif

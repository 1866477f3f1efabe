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

/* Descriptor types, keywords and the result codes of the manager. */
enum : DescType {
    typeNull = 0x6E756C6C,          /* 'null' */
    typeWildCard = 0x2A2A2A2A,      /* '****' */
    typeAppleEvent = 0x61657674,    /* 'aevt' */
    typeAEList = 0x6C697374,        /* 'list' */
    typeAERecord = 0x7265636F,      /* 'reco' */
    typeLongInteger = 0x6C6F6E67,   /* 'long' */
    typeShortInteger = 0x73686F72,  /* 'shor' */
    typeMagnitude = 0x6D61676E,     /* 'magn' */
    typeSMFloat = 0x73696E67,       /* 'sing' */
    typeLongFloat = 0x646F7562,     /* 'doub' */
    typeExtended = 0x65787465,      /* 'exte' */
    typeComp = 0x636F6D70,          /* 'comp' */
    typeBoolean = 0x626F6F6C,       /* 'bool' */
    typeTrue = 0x74727565,          /* 'true' */
    typeFalse = 0x66616C73,         /* 'fals' */
    typeEnumerated = 0x656E756D,    /* 'enum' */
    typeChar = 0x54455854,          /* 'TEXT' */
    typeType = 0x74797065,          /* 'type' */
    typeKeyword = 0x6B657977,       /* 'keyw' */
    typeSectionH = 0x73656374,      /* 'sect' */
    typeTargetID = 0x74617267,      /* 'targ' */
    typeProcessSerialNumber = 0x70736E20, /* 'psn ' */
    typeSessionID = 0x73736964,     /* 'ssid' */
    typeApplSignature = 0x7369676E, /* 'sign' */
    typeAppParameters = 0x61707061, /* 'appa' */
    typeAlias = 0x616C6973,         /* 'alis' */
    typeFSS = 0x66737320,           /* 'fss ' */
};
enum : AEKeyword {
    keyDirectObject = 0x2D2D2D2D,       /* '----' */
    keyErrorNumber = 0x6572726E,        /* 'errn' */
    keyTransactionIDAttr = 0x7472616E,  /* 'tran' */
    keyReturnIDAttr = 0x72746964,       /* 'rtid' */
    keyEventClassAttr = 0x6576636C,     /* 'evcl' */
    keyEventIDAttr = 0x65766964,        /* 'evid' */
    keyAddressAttr = 0x61646472,        /* 'addr' */
    keyOptionalKeywordAttr = 0x6F70746B, /* 'optk' */
    keyTimeoutAttr = 0x74696D6F,        /* 'timo' */
    keyInteractLevelAttr = 0x696E7465,  /* 'inte' */
    keyEventSourceAttr = 0x65737263,    /* 'esrc' */
    keyMissedKeywordAttr = 0x6D697373,  /* 'miss' */
    keyReplyRequestedAttr = 0x72657071, /* 'repq' */
    keyRefconAttr = 0x72656663,         /* 'refc' */
    keyPreDispatch = 0x70686163,        /* 'phac' */
    keyBlockFunction = 0x626C636B,      /* 'blck' */
    keyUnblockFunction = 0x756E626B,    /* 'unbk' */
    keyNonAppleEvent = 0x6E617674,      /* 'navt' */
    kCoreEventClass = 0x61657674,       /* 'aevt' */
    kAEAnswer = 0x616E7372,             /* 'ansr' */
    kAEOpenApplication = 0x6F617070,    /* 'oapp' */
    kAEOpenDocuments = 0x6F646F63,      /* 'odoc' */
    kAEPrintDocuments = 0x70646F63,     /* 'pdoc' */
    kAEQuitApplication = 0x71756974,    /* 'quit' */
    kAENeverInteract = 0x6E657669,      /* 'nevi' */
    kAECanInteract = 0x63616E69,        /* 'cani' */
    kAEAlwaysInteract = 0x616C7769,     /* 'alwi' */
    kAECanSwitchLayer = 0x63616E73,     /* 'cans' */
    kAEAlwaysSwitchLayer = 0x616C7773,  /* 'alws' */
};
/* Send modes: the reply mode in the low four bits, the interaction level
 * in 0x70, "do not retry" 0x80, a return receipt 0x200. */
enum : AESendMode {
    kAENoReply = 1,
    kAEQueueReply = 2,
    kAEWaitReply = 3,
    kAENeverInteractMode = 0x10,
    kAECanInteractMode = 0x20,
    kAEAlwaysInteractMode = 0x30,
    kAECanSwitchLayerMode = 0x40,
    kAEDontReconnect = 0x80,
    kAEWantReceipt = 0x200,
};
enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };
enum : SInt32 { kAEDefaultTimeout = -1, kNoTimeOut = -2 };
enum : AESendPriority { kAENormalPriority = 0, kAEHighPriority = 1 };
enum : AEArrayType {
    kAEDataArray = 0,
    kAEPackedArray = 1,
    kAEHandleArray = 2,
    kAEDescArray = 3,
    kAEKeyDescArray = 4,
};
enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAENewerVersion = -1706,
    errAENotAppleEvent = -1707,
    errAEEventNotHandled = -1708,
    errAEReplyNotValid = -1709,
    errAEUnknownSendMode = -1710,
    errAEWaitCanceled = -1711,
    errAETimeout = -1712,
    errAENoUserInteraction = -1713,
    errAENotASpecialFunction = -1714,
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEReplyNotArrived = -1718,
    errAEIllegalIndex = -1719,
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

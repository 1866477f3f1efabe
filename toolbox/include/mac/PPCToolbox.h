/* PPC Toolbox and high-level event types. The emulation delivers
 * high-level events only to its own process and answers only the PPC
 * initialise, open and close calls; the other PPC calls end the program.
 * No entry point of the program calls the PPC Toolbox: its calls reach the
 * _PPC and _Pack9 dispatchers only through their trap slots. */
#ifndef LORVO_MAC_PPCTOOLBOX_H
#define LORVO_MAC_PPCTOOLBOX_H

#include <mac/Events.h>
#include <mac/MacTypes.h>

/* Parameter blocks of the _PPC calls; only the open call's block is read. */
struct PPCOpenPBRec;
typedef PPCOpenPBRec *PPCOpenPBPtr;
struct PPCInformPBRec;
typedef PPCInformPBRec *PPCInformPBPtr;
struct PPCStartPBRec;
typedef PPCStartPBRec *PPCStartPBPtr;
struct PPCAcceptPBRec;
typedef PPCAcceptPBRec *PPCAcceptPBPtr;
struct PPCRejectPBRec;
typedef PPCRejectPBRec *PPCRejectPBPtr;
struct PPCWritePBRec;
typedef PPCWritePBRec *PPCWritePBPtr;
struct PPCReadPBRec;
typedef PPCReadPBRec *PPCReadPBPtr;
struct PPCEndPBRec;
typedef PPCEndPBRec *PPCEndPBPtr;
struct PPCClosePBRec;
typedef PPCClosePBRec *PPCClosePBPtr;
struct IPCListPortsPBRec;
typedef IPCListPortsPBRec *IPCListPortsPBPtr;

/* A Pascal string of at most 32 characters in an even-sized field. */
typedef UInt8 Str32Field[34];

/* A port name: script, name, and the port's type as a string (kind 1) or
 * as creator and type (kind 2). */
struct PPCPortRec {
    SInt16 nameScript;
    Str32Field name;
    SInt16 portKindSelector;
    union {
        Str32Field portTypeStr;
        struct {
            OSType portCreator;
            OSType portType;
        } port;
    } u;
};
typedef PPCPortRec *PPCPortPtr;
enum : SInt16 { ppcByCreatorAndType = 1, ppcByString = 2 };

struct EntityName {
    Str32Field objStr;
    Str32Field typeStr;
    Str32Field zoneStr;
};

struct LocationNameRec {
    SInt16 locationKindSelector;
    union {
        EntityName nbpEntity;
        Str32Field nbpType;
    } u;
};
typedef LocationNameRec *LocationNamePtr;

struct PortInfoRec;
typedef PortInfoRec *PortInfoPtr;

/* The sender of a high-level event. */
struct TargetID {
    SInt32 sessionID;
    PPCPortRec name;
    LocationNameRec location;
    PPCPortRec recvrName;
};
typedef TargetID *TargetIDPtr;

/* The header of a queued high-level event, followed by its message. */
struct HighLevelEventMsg {
    UInt16 HighLevelEventMsgHeaderLength;
    UInt16 version;
    UInt32 reserved1;
    EventRecord theMsgEvent;
    UInt32 userRefcon;
    UInt32 postingOptions;
    UInt32 msgLength;
};
typedef HighLevelEventMsg *HighLevelEventMsgPtr;

typedef void (*PPCCompProcPtr)(void *pb);
struct PPCOpenPBRec {
    void *qLink;
    UInt16 csCode;
    UInt16 intUse;
    Ptr intUsePtr;
    PPCCompProcPtr ioCompletion;
    OSErr ioResult;
    UInt32 reserved[5];
    UInt16 portRefNum;
    SInt32 filler1;
    UInt8 serviceType;
    UInt8 resFlag;
    PPCPortPtr portName;
    LocationNamePtr locationName;
    Boolean networkVisible;
    Boolean nbpRegistered;
};
enum : UInt8 { ppcServiceRealTime = 1 };

/* Posting options: the receiver's kind, the return receipt, the priority. */
enum : UInt32 {
    receiverIDMask = 0xF000,
    receiverIDisPSN = 0x8000,
    receiverIDisSignature = 0x7000,
    receiverIDisSessionID = 0x6000,
    receiverIDisTargetID = 0x5000,
    nReturnReceipt = 0x0200,
    priorityMask = 0x00FF,
    kHighLevelPriority = 1,
};

/* PPCBrowser's filter: true keeps the port in the list. */
typedef Boolean (*PPCFilterProcPtr)(LocationNamePtr locationName, PortInfoPtr thePortInfo);
typedef PPCFilterProcPtr PPCFilterUPP;

/* GetSpecificHighLevelEvent's filter: true takes the event. */
typedef Boolean (*GetSpecificFilterProcPtr)(void *contextPtr, HighLevelEventMsgPtr msgBuff, const TargetID *sender);
typedef GetSpecificFilterProcPtr GetSpecificFilterUPP;

enum : OSErr {
    notInitErr = -900,
    nameTypeErr = -902,
    noPortErr = -903,
    noGlobalsErr = -904,
    localOnlyErr = -905,
    destPortErr = -906,
    noUserNameErr = -910,
    badServiceMethodErr = -930,
    badPortNameErr = -919,
    nbpDuplicate = -931,
    bufferIsSmall = -607,
    noOutstandingHLE = -608,
};

#endif

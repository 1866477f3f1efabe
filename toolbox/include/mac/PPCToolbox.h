/* PPC Toolbox and high-level event types. The emulation delivers
 * high-level events only to its own process and answers only the PPC
 * initialise, open and close calls; the other PPC calls end the program.
 * No entry point of the program calls the PPC Toolbox: its calls reach the
 * _PPC and _Pack9 dispatchers only through their trap slots. */
#ifndef LORVO_MAC_PPCTOOLBOX_H
#define LORVO_MAC_PPCTOOLBOX_H

#include <mac/MacTypes.h>

/* Parameter blocks of the _PPC calls; the PPC Toolbox defines their fields. */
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

/* Port and location names, and the sender of a high-level event. */
struct PPCPortRec;
typedef PPCPortRec *PPCPortPtr;
struct LocationNameRec;
typedef LocationNameRec *LocationNamePtr;
struct PortInfoRec;
typedef PortInfoRec *PortInfoPtr;
struct TargetID;
typedef TargetID *TargetIDPtr;
struct HighLevelEventMsg;
typedef HighLevelEventMsg *HighLevelEventMsgPtr;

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
    bufferIsSmall = -607,
    noOutstandingHLE = -608,
};

#endif

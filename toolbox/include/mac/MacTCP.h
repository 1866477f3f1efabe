/* The MacTCP driver interface: the driver ".IPP", its parameter block
 * TCPiopb with the parameters of each control call, the write data
 * structure, the notifier and its ICMP report, and the result codes.
 *
 * The records are native: fields in the MacTCP order, each at its own width,
 * and every field that holds an address (the stream, buffers, the write data
 * structure, procedures, user data) pointer-sized. The driver and the
 * editor's transport share this one definition.
 *
 * A stream is named by an opaque value that the driver hands out at create
 * time and never hands out again; 0 (kTCPNoStream) is never a stream, so a
 * caller may use it for "none". */
#ifndef LORVO_MAC_MACTCP_H
#define LORVO_MAC_MACTCP_H

#include <mac/MacTypes.h>

#include <cstdint>

struct QElem;
typedef QElem *QElemPtr;

typedef std::uintptr_t StreamPtr;
typedef UInt32 ip_addr;
typedef UInt16 tcp_port;

enum : StreamPtr { kTCPNoStream = 0 };

/* ---- Control calls (csCode) -------------------------------------------- */

enum : SInt16 {
    TCPCreate = 30,
    TCPPassiveOpen = 31,
    TCPActiveOpen = 32,
    TCPSend = 34,
    TCPNoCopyRcv = 35,
    TCPRcvBfrReturn = 36,
    TCPRcv = 37,
    TCPClose = 38,
    TCPAbort = 39,
    TCPStatus = 40,
    TCPExtendedStat = 41,
    TCPRelease = 42,
};

/* ---- Result codes ------------------------------------------------------ */

enum : OSErr {
    inProgress = 1,
    ipBadLapErr = -23000,
    connectionClosing = -23005,
    invalidLength = -23006,
    connectionExists = -23007,
    connectionDoesntExist = -23008,
    insufficientResources = -23009,
    invalidStreamPtr = -23010,
    streamAlreadyOpen = -23011,
    connectionTerminated = -23012,
    invalidBufPtr = -23013,
    invalidRDS = -23014,
    invalidWDS = -23014,
    openFailed = -23015,
    commandTimeout = -23016,
    duplicateSocket = -23017,
    cacheFault = -23042,
};

/* ---- Connection states (status call) ----------------------------------- */

enum : UInt8 {
    TCPConnectionClosed = 0,
    /* An active open is waiting for the remote host's answer. */
    TCPConnectionSynSent = 6,
    TCPConnectionEstablished = 8,
    /* The peer has ended its side of the stream; everything it sent before
     * has been read. */
    TCPConnectionCloseWait = 14,
};

/* ---- Open parameters ---------------------------------------------------- */

/* validityFlags: which of the optional open and send parameters are set. */
enum : UInt8 {
    timeoutValue = 0x80,
    timeoutAction = 0x40,
};

/* ulpTimeoutAction */
enum : UInt8 { TCPULPTimeoutReport = 0, TCPULPTimeoutAbort = 1 };

/* ---- Notifier ------------------------------------------------------------ */

/* Event codes handed to a stream's notifier. */
enum : UInt16 {
    TCPClosing = 1,
    TCPULPTimeout = 2,
    TCPTerminate = 3,
    TCPDataArrival = 4,
    TCPUrgent = 5,
    TCPICMPReceived = 6,
};

/* Reasons of a TCPTerminate event. */
enum : UInt16 {
    TCPRemoteAbort = 2,
    TCPNetworkFailure = 3,
    TCPSecPrecMismatch = 4,
    TCPULPTimeoutTerminate = 5,
    TCPULPAbort = 6,
    TCPULPClose = 7,
    TCPServiceError = 8,
};

/* Report types of an ICMP report. */
enum : SInt16 {
    netUnreach = 0,
    hostUnreach = 1,
    protocolUnreach = 2,
    portUnreach = 3,
    fragReqd = 4,
    sourceRouteFailed = 5,
    timeExceeded = 6,
    parmProblem = 7,
    missingOption = 8,
};

struct ICMPReport {
    StreamPtr streamPtr;
    ip_addr localHost;
    tcp_port localPort;
    ip_addr remoteHost;
    tcp_port remotePort;
    SInt16 reportType;
    UInt16 optionalAddlInfo;
    Ptr optionalAddlInfoPtr;
};

typedef void (*TCPNotifyProcPtr)(StreamPtr tcpStream, UInt16 eventCode, Ptr userDataPtr,
                                 UInt16 terminReason, ICMPReport *icmpMsg);
typedef TCPNotifyProcPtr TCPNotifyUPP;

/* ---- Write and read data structures ------------------------------------- */

/* A run of entries ended by one whose length is 0. */
struct wdsEntry {
    UInt16 length;
    Ptr ptr;
};

struct rdsEntry {
    UInt16 length;
    Ptr ptr;
};

/* ---- The parameter block ------------------------------------------------- */

struct TCPCreatePB {
    Ptr rcvBuff;
    UInt32 rcvBuffLen;
    TCPNotifyUPP notifyProc;
    Ptr userDataPtr;
};

struct TCPOpenPB {
    UInt8 ulpTimeoutValue;     /* seconds */
    UInt8 ulpTimeoutAction;
    UInt8 validityFlags;
    UInt8 commandTimeoutValue; /* seconds; 0 leaves the ULP timeout in force */
    ip_addr remoteHost;        /* IPv4 address as a number */
    tcp_port remotePort;
    ip_addr localHost;
    tcp_port localPort;
    UInt8 tosFlags;
    UInt8 precedence;
    Boolean dontFrag;
    UInt8 timeToLive;
    UInt8 security;
    UInt8 optionCnt;
    UInt8 options[40];
    Ptr userDataPtr;
};

struct TCPSendPB {
    UInt8 ulpTimeoutValue;
    UInt8 ulpTimeoutAction;
    UInt8 validityFlags;
    Boolean pushFlag;
    Boolean urgentFlag;
    UInt8 filler;
    /* On a return other than noErr after part of the data went, rewritten
     * in place to describe exactly the bytes that did not go. */
    wdsEntry *wdsPtr;
    Ptr userDataPtr;
};

struct TCPReceivePB {
    UInt8 commandTimeoutValue; /* seconds, synchronous calls; 0 waits */
    UInt8 filler;
    Boolean markFlag;
    Boolean urgentFlag;
    Ptr rcvBuff;
    UInt16 rcvBuffLen;         /* capacity in, bytes read out */
    rdsEntry *rdsPtr;
    UInt16 rdsLength;
    UInt16 secondTimeStamp;
    Ptr userDataPtr;
};

struct TCPClosePB {
    UInt8 ulpTimeoutValue;
    UInt8 ulpTimeoutAction;
    UInt8 validityFlags;
    Ptr userDataPtr;
};

struct TCPAbortPB {
    Ptr userDataPtr;
};

struct TCPStatusPB {
    UInt8 ulpTimeoutValue;
    UInt8 ulpTimeoutAction;
    SInt32 unused;
    ip_addr remoteHost;
    tcp_port remotePort;
    ip_addr localHost;
    tcp_port localPort;
    UInt8 tosFlags;
    UInt8 precedence;
    UInt8 connectionState;
    UInt16 sendWindow;
    UInt16 rcvWindow;
    UInt16 amtUnackedData;
    UInt16 amtUnreadData;
    Ptr userDataPtr;
};

struct TCPReleasePB {
    Ptr rcvBuff;
    UInt32 rcvBuffLen;
    Ptr userDataPtr;
};

struct TCPiopb;
typedef void (*TCPIOCompletionProcPtr)(TCPiopb *iopb);
typedef TCPIOCompletionProcPtr TCPIOCompletionUPP;

struct TCPiopb {
    QElemPtr qLink;
    SInt16 qType;
    UInt16 ioTrap;
    Ptr ioCmdAddr;
    TCPIOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    SInt16 ioCRefNum;
    SInt16 csCode;
    StreamPtr tcpStream;
    union {
        TCPCreatePB create;
        TCPOpenPB open;
        TCPSendPB send;
        TCPReceivePB receive;
        TCPClosePB close;
        TCPAbortPB abort;
        TCPStatusPB status;
        TCPReleasePB release;
    } csParam;
};

/* ---- Calls ------------------------------------------------------------ */

/* The driver name is a Pascal string: ".IPP" answers noErr and the
 * reference number 1; any other name -26 and 0. */
OSErr MacTCPOpenDriver(ConstStr255Param name, SInt16 *refNum);
/* Both perform the call named by csCode before they return and leave its
 * result in ioResult as well as returning it; nothing stays pending and no
 * completion routine or notifier is called. A synchronous transfer waits for
 * the socket; an asynchronous one takes only what the socket accepts or
 * holds at once. */
OSErr MacTCPPBControlSync(TCPiopb *pb);
OSErr MacTCPPBControlAsync(TCPiopb *pb);

#endif

/* ADB Manager: the Apple Desktop Bus device table and its calls. The
 * emulation's bus holds a keyboard at address 2 and a mouse at address 3. */
#ifndef LORVO_MAC_DESKBUS_H
#define LORVO_MAC_DESKBUS_H

#include <mac/MacTypes.h>

typedef SInt8 ADBAddress;

/* A device's service routine and a completion routine share one form: the
 * data buffer, the completion routine, the data area and the command byte. */
typedef void (*ADBCompletionProcPtr)(Ptr buffer, Ptr completion, Ptr dataArea, SInt32 command);
typedef ADBCompletionProcPtr ADBCompletionUPP;
typedef void (*ADBServiceRoutineProcPtr)(Ptr buffer, ADBCompletionUPP completion, Ptr dataArea,
                                         SInt32 command);
typedef ADBServiceRoutineProcPtr ADBServiceRoutineUPP;

struct ADBDataBlock {
    SInt8 devType;
    SInt8 origADBAddr;
    ADBServiceRoutineUPP dbServiceRtPtr;
    Ptr dbDataAreaAddr;
};
typedef ADBDataBlock *ADBDBlkPtr;

struct ADBSetInfoBlock {
    ADBServiceRoutineUPP siService;
    Ptr siDataAreaAddr;
};
typedef ADBSetInfoBlock *ADBSInfoPtr;

/* ADBOp's block: the buffer (a length byte, then the register's bytes),
 * the routine called when the operation completes, and its data area. */
struct ADBOpBlock {
    Ptr dataBuffPtr;
    ADBCompletionUPP opServiceRtPtr;
    Ptr opDataAreaPtr;
};
typedef ADBOpBlock *ADBOpBPtr;

/* The command byte: address in bits 4-7, kind in bits 2-3, register in
 * bits 0-1. */
enum : UInt8 {
    kADBResetCmd = 0,
    kADBFlushCmd = 1,
    kADBListenCmd = 8,
    kADBTalkCmd = 12,
};

#endif

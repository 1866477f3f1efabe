/* Process Manager. The emulation runs one Mac application in the Unix
 * process; these calls answer from its process list. */
#ifndef LORVO_MAC_PROCESSES_H
#define LORVO_MAC_PROCESSES_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* Records of other families that only pass by address here. */
struct FSSpec;
typedef FSSpec *FSSpecPtr;
/* The launch parameters that LaunchApplication posts as a high-level event;
 * the Process Manager completes it. */
struct AppParameters;
typedef AppParameters *AppParametersPtr;

/* A live process is ('TWIT', an index into the process table). */
struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
typedef ProcessSerialNumber *ProcessSerialNumberPtr;

enum : UInt32 {
    kNoProcess = 0,
    kSystemProcess = 1,
    kCurrentProcess = 2,
};

/* What GetProcessInformation fills; processInfoLength says how much of it
 * the caller has (sizeof(ProcessInfoRec)). */
struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    FSSpecPtr processAppSpec;
};
typedef ProcessInfoRec *ProcessInfoRecPtr;

typedef UInt16 LaunchFlags;

/* The launch block. An old-style block (launchBlockID other than 'LC',
 * 0x4C43) holds the address of the application's name in its first field,
 * which is address-sized for that reason. */
struct LaunchParamBlockRec {
    std::uintptr_t reserved1;
    UInt16 reserved2;
    UInt16 launchBlockID;
    UInt32 launchEPBLength;
    UInt16 launchFileFlags;
    LaunchFlags launchControlFlags;
    FSSpecPtr launchAppSpec;
    ProcessSerialNumber launchProcessSN;
    UInt32 launchPreferredSize;
    UInt32 launchMinimumSize;
    UInt32 launchAvailableSize;
    AppParametersPtr launchAppParameters;
};
typedef LaunchParamBlockRec *LaunchPBPtr;

enum : UInt16 { extendedBlock = 0x4C43, extendedBlockLen = 32 };

#include <mac/entries/Processes.def>

#endif

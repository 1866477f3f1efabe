/* Start Manager: start-up device, video and operating-system defaults kept
 * in parameter RAM. The emulation has no parameter RAM: apart from
 * GetDefaultStartup (no entry point), these calls land on empty slots and
 * stop with the unimplemented-trap report. */
#ifndef LORVO_MAC_START_H
#define LORVO_MAC_START_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* The start-up device: a slot device, or a SCSI device by its driver's
 * reference number. */
union DefStartRec {
    struct {
        SInt8 sdExtDevID;
        SInt8 sdPartition;
        SInt8 sdSlotNum;
        SInt8 sdSRsrcID;
    } slotDev;
    struct {
        SInt8 sdReserved1;
        SInt8 sdReserved2;
        SInt16 sdRefNum;
    } scsiDev;
};
typedef DefStartRec *DefStartPtr;
struct DefVideoRec;
typedef DefVideoRec *DefVideoPtr;
struct DefOSRec;
typedef DefOSRec *DefOSPtr;

#include <mac/entries/Start.def>

#endif

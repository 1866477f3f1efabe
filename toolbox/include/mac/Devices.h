/* Device Manager: control, status and kill calls of drivers, driver
 * installation and removal, and desk accessories. Open, close, read and
 * write serve files and drivers alike and come with the File Manager. */
#ifndef LORVO_MAC_DEVICES_H
#define LORVO_MAC_DEVICES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/OSUtils.h>

#include "toolbox/traps/trap_frame.h"

enum : OSErr {
    controlErr = -17,
    statusErr = -18,
    readErr = -19,
    writErr = -20,
    badUnitErr = -21,
    unitEmptyErr = -22,
    openErr = -23,
    closErr = -24,
    dRemovErr = -25,
    dInstErr = -26,
    abortErr = -27,
    notOpenErr = -28,
};

/* The device control entry of an installed unit: a relocatable block that
 * the unit table's slot holds. Its first field is the driver's 'DRVR'
 * resource, whose content leads to the driver's record. */
struct DCtlEntry {
    Handle dCtlDriver;
    UInt16 dCtlFlags;
    QHdr dCtlQHdr;
    SInt32 dCtlPosition;
    Handle dCtlStorage;
    SInt16 dCtlRefNum;
    SInt32 dCtlCurTicks;
    Ptr dCtlWindow; /* a WindowPtr: the accessory's window */
    SInt16 dCtlDelay;
    SInt16 dCtlEMask;
    SInt16 dCtlMenu;
};
typedef DCtlEntry *DCtlPtr;
typedef DCtlPtr *DCtlHandle;

/* Bits of dCtlFlags. */
enum : UInt16 {
    dOpenedMask = 0x0020,
    dCtlEnableMask = 0x0400,
    dStatEnableMask = 0x0800,
};

/* csCode of the kill call, which the Device Manager performs as a control
 * call. */
enum : SInt16 { killCode = 1 };

#include <mac/entries/Devices.def>

#endif

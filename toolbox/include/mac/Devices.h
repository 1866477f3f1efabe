/* Device Manager: control, status and kill calls of drivers, driver
 * installation and removal, and desk accessories. Open, close, read and
 * write serve files and drivers alike and come with the File Manager. */
#ifndef LORVO_MAC_DEVICES_H
#define LORVO_MAC_DEVICES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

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

/* csCode of the kill call, which the Device Manager performs as a control
 * call. */
enum : SInt16 { killCode = 1 };

#include <mac/entries/Devices.def>

#endif

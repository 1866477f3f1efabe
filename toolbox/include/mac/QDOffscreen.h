/* Offscreen graphics worlds: a colour port with its own device and pixels,
 * reached through _QDExtensions. */
#ifndef LORVO_MAC_QDOFFSCREEN_H
#define LORVO_MAC_QDOFFSCREEN_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* A world is a colour port whose portVersion marks it offscreen. */
typedef CGrafPtr GWorldPtr;
typedef UInt32 GWorldFlags;
typedef SInt16 QDErr;

#include <mac/entries/QDOffscreen.def>

#endif

/* QuickDraw. Point and Rect come from MacTypes.h. */
#ifndef LORVO_MAC_QUICKDRAW_H
#define LORVO_MAC_QUICKDRAW_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/Quickdraw.def>

#endif

/* Picture utilities (_Pack15): colour and font information about pictures
 * and pixel maps. The emulation implements none of it: the trap's slot is
 * empty, so each call stops with the unimplemented-trap report. */
#ifndef LORVO_MAC_PICTUTILS_H
#define LORVO_MAC_PICTUTILS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

typedef SInt32 PictInfoID;
struct PictInfo;

#include <mac/entries/PictUtils.def>

#endif

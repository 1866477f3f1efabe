/* The Disk Initialization package (_Pack2): the dialog for a disk that could
 * not be mounted, formatting, verifying and zeroing. */
#ifndef LORVO_MAC_DISKINIT_H
#define LORVO_MAC_DISKINIT_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/DiskInit.def>

#endif

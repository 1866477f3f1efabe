/* Wide (64-bit) and further fixed-point arithmetic of the fixed-point
 * package, trap 0xABC2. The emulation implements none of it: the trap's slot
 * is empty and has no name, so each call stops with the unimplemented-trap
 * report for 0xabc2. (The classic fixed-point calls FixMul, FixRatio,
 * Fix2X ... have slots of their own in the Toolbox utilities.) */
#ifndef LORVO_MAC_FIXMATH_H
#define LORVO_MAC_FIXMATH_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/FixMath.def>

#endif

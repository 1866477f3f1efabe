/* Toolbox utilities. The packing, bit and fixed-point calls are reached
 * through the Toolbox trap table only (their handlers are lg_util_<call>,
 * toolbox/core/toolutils.h); what the interface adds is glue. */
#ifndef LORVO_MAC_TOOLUTILS_H
#define LORVO_MAC_TOOLUTILS_H

#include <mac/MacTypes.h>

/* The signed 64-bit product of multiplicand and multiplier, stored in
 * *result and answered; a nil result is answered as it is. */
wide *WideMultiply(SInt32 multiplicand, SInt32 multiplier, wide *result);

#endif

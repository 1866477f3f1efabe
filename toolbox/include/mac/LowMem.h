/* Low-memory accessors. They store no trap word: each calls the low-memory
 * service of the same name in lower case directly (LMGetTicks calls
 * lg_lowmem_lmgetticks). A 16-bit value is passed and returned
 * sign-extended, an 8-bit value zero-extended; the parameter and result
 * types do the narrowing. */
#ifndef LORVO_MAC_LOWMEM_H
#define LORVO_MAC_LOWMEM_H

#include <mac/MacTypes.h>

#include "toolbox/core/lowmem.h"

/* One LMGet and one LMSet accessor per row of LG_LOWMEM_MAC_ACCESSORS. */
#define LG_LM_ACCESSORS(X) LG_LOWMEM_MAC_ACCESSORS(X)

#define LG_LM_DEFINE_ACCESSORS(name, lower, type, ...) \
    inline type LMGet##name()                     \
    {                                             \
        return lg_lowmem_lmget##lower();          \
    }                                             \
    inline void LMSet##name(type value)           \
    {                                             \
        lg_lowmem_lmset##lower(value);            \
    }
LG_LM_ACCESSORS(LG_LM_DEFINE_ACCESSORS)
#undef LG_LM_DEFINE_ACCESSORS

/* Accessors without a setter. */
inline StringPtr LMGetCurApName()
{
    return lg_lowmem_lmgetcurapname();
}

inline QHdrPtr LMGetEventQueue()
{
    return lg_lowmem_lmgeteventqueue();
}

inline void LMGetHiliteRGB(RGBColor *hiliteRGBValue)
{
    lg_lowmem_lmgethilitergb(hiliteRGBValue);
}

#endif

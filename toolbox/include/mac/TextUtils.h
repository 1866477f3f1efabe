/* Text utilities: conversion between 32-bit numbers and decimal Pascal
 * strings (_DECSTR68K, 0xA9EE), byte search and replace in handles (Munger)
 * and the 'STR ' string calls. */
#ifndef LORVO_MAC_TEXTUTILS_H
#define LORVO_MAC_TEXTUTILS_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/TextUtils.def>

/* "0" for 0; "-" for a negative number, then its digits without leading
 * zeros. theString must hold a Str255 (12 bytes suffice). */
inline void NumToString(SInt32 theNum, unsigned char *theString)
{
    NumToStringTrap(theNum, theString);
}

/* An optional "-" or "+", then every character adds its low four bits as a
 * decimal digit; the result wraps in 32 bits. A nil theNum is not written. */
inline void StringToNum(ConstStr255Param theString, SInt32 *theNum)
{
    SInt32 n = StringToNumTrap(theString);
    if (theNum)
        *theNum = n;
}

/* The string at index of the 'STR#' resource strListID; what an index of 0
 * or past the list's count gives is the lookup's own rule. */
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

#endif

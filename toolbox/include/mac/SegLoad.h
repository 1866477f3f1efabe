/* Segment Loader: the application parameters (the documents to open or
 * print at launch) and the cache-control calls of HWPrivTrap (0xA098).
 * Code segments do not exist: the application is native code. */
#ifndef LORVO_MAC_SEGLOAD_H
#define LORVO_MAC_SEGLOAD_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* The messages of the application parameters. */
enum : SInt16 { appOpen = 0, appPrint = 1 };

/* One entry of the application parameters, in native layout. Entries are
 * packed one after another, each 11 bytes plus the name's length rounded up
 * to a multiple of 4, so only the leading bytes of fName are present. */
struct AppFile {
    SInt16 vRefNum;
    OSType fType;
    SInt16 versNum;
    Str255 fName;
};
static_assert(offsetof(AppFile, fType) == 4 && offsetof(AppFile, versNum) == 8 && offsetof(AppFile, fName) == 10,
              "the entry layout of the application parameters");

#include <mac/entries/SegLoad.def>

/* The cache calls: each stores 0xA098 and hands HWPrivTrap its argument
 * block and selector; caches do not exist here, so they change nothing. */
enum : UInt16 { kHWPrivTrap = 0xA098 };

inline void FlushInstructionCache()
{
    lg_trap_entry<kHWPrivTrap, OSErr, void *, UInt32>(nullptr, 1);
}

inline void FlushDataCache()
{
    lg_trap_entry<kHWPrivTrap, OSErr, void *, UInt32>(nullptr, 3);
}

/* Selector 9 is outside the set the handler serves: it answers -50, which
 * this call does not return. */
inline void FlushCodeCacheRange(void *address, UInt32 count)
{
    struct {
        void *address;
        UInt32 count;
    } block{address, count};
    lg_trap_entry<kHWPrivTrap, OSErr, void *, UInt32>(&block, 9);
}

#endif

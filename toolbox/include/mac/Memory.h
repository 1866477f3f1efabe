/* Memory Manager. */
#ifndef LORVO_MAC_MEMORY_H
#define LORVO_MAC_MEMORY_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

struct Zone;
typedef Zone *THz;

/* A grow-zone procedure answers how many bytes it made available. */
typedef SInt32 (*GrowZoneProcPtr)(Size cbNeeded);
typedef GrowZoneProcPtr GrowZoneUPP;
/* Called with a handle whose block is about to be purged. */
typedef void (*PurgeProcPtr)(Handle blockToPurge);
typedef PurgeProcPtr PurgeUPP;

/* The zone header at the start of a zone's memory, in the field order of the
 * Mac zone header; pointers are address-sized. Blocks are not carved out of
 * the zone's memory: every block is its own C heap allocation, and zcbFree is
 * a running count only. */
struct Zone {
    Ptr bkLim;            /* block limit: (limit & ~7) - 20, raised as the zone grows */
    Ptr purgePtr;
    Ptr hFstFree;         /* head of the free master pointers, chained by their first word */
    SInt32 zcbFree;       /* free-space counter */
    GrowZoneUPP gzProc;
    SInt16 moreMast;      /* master pointers added by each MoreMasters */
    SInt16 flags;         /* 32 in the system zone */
    SInt16 cntRel;
    SInt16 maxRel;
    SInt16 cntNRel;
    SInt8 heapType;       /* 0xFF */
    SInt8 unused;
    SInt16 cntEmpty;
    SInt16 cntHandles;    /* master pointers handed out and not yet disposed */
    SInt32 minCBFree;
    PurgeUPP purgeProc;   /* called by EmptyHandle before a block is purged */
    Ptr sparePtr;
    Ptr allocPtr;         /* the staging block that ReserveMem prepares (its header), or nil */
    SInt16 heapData;
};

/* What InitZoneTrap receives, in this order. */
struct InitZoneRec {
    Ptr startPtr;
    Ptr limitPtr;
    SInt16 cMoreMasters;
    GrowZoneUPP pGrowZone;
};
typedef InitZoneRec *InitZonePtr;

/* Bits of the handle state (HGetState, HSetState). */
enum : SInt8 {
    kHandleIsResourceBit = 5,
    kHandlePurgeableBit = 6,
    kHandleLockedBit = 7,
};
enum : UInt8 {
    kHandleIsResourceMask = 0x20,
    kHandlePurgeableMask = 0x40,
    kHandleLockedMask = 0x80,
};

#include <mac/entries/Memory.def>

/* ---- Glue without a trap word of its own ----------------------------- */

/* The globals that the glue reads directly, as the low-memory service
 * declares them. */
extern SInt16 MemErr;
extern THz ApplZone;
extern THz SysZone;
extern Handle GZRootHnd;
extern Ptr ApplLimit;
extern Ptr MemTop;

/* The result code of the last Memory Manager call. */
inline OSErr MemError()
{
    return MemErr;
}

inline THz ApplicationZone()
{
    return ApplZone;
}

inline THz SystemZone()
{
    return SysZone;
}

/* The handle that the grow-zone procedure must not move or purge. */
inline Handle GZSaveHnd()
{
    return GZRootHnd;
}

inline Ptr GetApplLimit()
{
    return ApplLimit;
}

inline Ptr TopMem()
{
    return MemTop;
}

/* MoveHHi then HLock, each through its own slot with its own trap word, so
 * that 0xA029 is what the last call leaves behind. The result is in MemErr. */
inline void HLockHi(Handle h)
{
    MoveHHi(h);
    HLock(h);
}

/* InlineGetHandleSize answers a negative result code for a bad or empty
 * handle; the glue makes that 0. */
inline Size GetHandleSize(Handle h)
{
    Size size = InlineGetHandleSize(h);
    return size < 0 ? 0 : size;
}

#endif

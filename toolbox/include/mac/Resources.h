/* Resource Manager: resource files and the search chain, getting, adding,
 * changing, writing and releasing resources, their attributes and IDs. */
#ifndef LORVO_MAC_RESOURCES_H
#define LORVO_MAC_RESOURCES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* Resource attributes (GetResAttrs, SetResAttrs). */
enum : SInt16 {
    resSysHeap = 0x40,
    resPurgeable = 0x20,
    resLocked = 0x10,
    resProtected = 0x08,
    resPreload = 0x04,
    resChanged = 0x02,
};

/* Resource file attributes (GetResFileAttrs, SetResFileAttrs). */
enum : SInt16 {
    mapReadOnly = 0x80,
    mapCompact = 0x40,
    mapChanged = 0x20,
};

/* Result codes left in ResErr. */
enum : OSErr {
    resourceInMemory = -188,
    writingPastEnd = -189,
    inputOutOfBounds = -190,
    resNotFound = -192,
    resFNotFound = -193,
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,
    mapReadErr = -199,
};

#include <mac/entries/Resources.def>

/* ---- Glue without a trap word of its own ----------------------------- */

/* The older names of two calls, on the same traps. */
inline SInt32 SizeResource(Handle theResource)
{
    return GetResourceSizeOnDisk(theResource);
}

inline SInt32 MaxSizeRsrc(Handle theResource)
{
    return GetMaxResourceSize(theResource);
}

#endif

/* Alias Manager: records that remember a file or folder so that it can be
 * found again, through _AliasDispatch. */
#ifndef LORVO_MAC_ALIASES_H
#define LORVO_MAC_ALIASES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

typedef const unsigned char *ConstStr32Param;

/* The head of an alias record; the Alias Manager's own data follow it in
 * the same block. Applications keep the record opaque. */
struct AliasRecord {
    OSType userType;
    UInt16 aliasSize;
};
typedef AliasRecord *AliasPtr;
typedef AliasPtr *AliasHandle;

/* GetAliasInfo: negative indexes name the record's zone, server and
 * volume; 0 and above the folders of the target's path. */
typedef SInt16 AliasInfoType;
enum : AliasInfoType {
    asiZoneName = -3,
    asiServerName = -2,
    asiVolumeName = -1,
    asiAliasName = 0,
    asiParentName = 1,
};

/* MatchAlias rules. */
enum : UInt32 {
    kARMMountVol = 0x00000001,
    kARMNoUI = 0x00000002,
    kARMMultVols = 0x00000008,
    kARMSearch = 0x00000100,
    kARMSearchMore = 0x00000200,
    kARMSearchRelFirst = 0x00000400,
};

/* Called by MatchAlias for each candidate with its catalog block; true
 * accepts it. *quitFlag set to true ends the search. */
typedef Boolean (*AliasFilterProcPtr)(CInfoPBPtr cpbPtr, Boolean *quitFlag, Ptr myDataPtr);
typedef AliasFilterProcPtr AliasFilterUPP;

#include <mac/entries/Aliases.def>

#endif

/* Icon utilities: 'ICON' and 'cicn' icons, icon suites and caches, plotting
 * with alignment and transforms, hit-testing and icon outlines. */
#ifndef LORVO_MAC_ICONS_H
#define LORVO_MAC_ICONS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* A colour icon: its pixel map, mask and one-bit image; the mask's bits and
 * then the one-bit image's follow the record from iconMaskData on (the
 * handle is sized for them); the pixel data are in iconData. */
struct CIcon {
    PixMap iconPMap;
    BitMap iconMask;
    BitMap iconBMap;
    Handle iconData;
    SInt16 iconMaskData[1];
};
typedef CIcon *CIconPtr;
typedef CIconPtr *CIconHandle;

typedef SInt16 IconAlignmentType;
enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = 0x05,
    kAlignCenterTop = 0x06,
    kAlignCenterBottom = 0x07,
    kAlignLeft = 0x08,
    kAlignCenterLeft = 0x09,
    kAlignTopLeft = 0x0A,
    kAlignBottomLeft = 0x0B,
    kAlignRight = 0x0C,
    kAlignCenterRight = 0x0D,
    kAlignTopRight = 0x0E,
    kAlignBottomRight = 0x0F,
};

typedef SInt16 IconTransformType;
enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformSelected = 0x4000,
};

/* Which members of a family an icon suite holds. */
typedef UInt32 IconSelectorValue;
enum : IconSelectorValue {
    kSelectorLarge1Bit = 0x00000001,
    kSelectorLarge4Bit = 0x00000002,
    kSelectorLarge8Bit = 0x00000004,
    kSelectorSmall1Bit = 0x00000100,
    kSelectorSmall4Bit = 0x00000200,
    kSelectorSmall8Bit = 0x00000400,
    kSelectorMini1Bit = 0x00010000,
    kSelectorMini4Bit = 0x00020000,
    kSelectorMini8Bit = 0x00040000,
    kSelectorAllLargeData = 0x000000FF,
    kSelectorAllSmallData = 0x0000FF00,
    kSelectorAllMiniData = 0x00FF0000,
    kSelectorAllAvailableData = 0xFFFFFFFF,
};

/* Called for each icon of a suite by ForEachIconDo. */
typedef OSErr (*IconActionProcPtr)(ResType theType, Handle *theIcon, void *yourDataPtr);
typedef IconActionProcPtr IconActionUPP;
/* Supplies the icon data of one type for a cache or an icon method. */
typedef Handle (*IconGetterProcPtr)(ResType theType, void *yourDataPtr);
typedef IconGetterProcPtr IconGetterUPP;

#include <mac/entries/Icons.def>

#endif

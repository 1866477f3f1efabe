/* Folder Manager: the special folders of a volume (System Folder,
 * Preferences, Fonts ...), found through _AliasDispatch. */
#ifndef LORVO_MAC_FOLDERS_H
#define LORVO_MAC_FOLDERS_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

enum : SInt16 {
    kOnSystemDisk = -32768, /* the volume of the System Folder */
};

enum : Boolean {
    kDontCreateFolder = 0,
    kCreateFolder = 1,
};

/* Four-character codes, written in hexadecimal. */
enum : OSType {
    kSystemFolderType = 0x6D616373, /* 'macs' */
    kDesktopFolderType = 0x6465736B, /* 'desk' */
    kTrashFolderType = 0x74727368, /* 'trsh' */
    kWhereToEmptyTrashFolderType = 0x656D7074, /* 'empt' */
    kPrintMonitorDocsFolderType = 0x70726E74, /* 'prnt' */
    kStartupFolderType = 0x73747274, /* 'strt' */
    kShutdownFolderType = 0x73686466, /* 'shdf' */
    kAppleMenuFolderType = 0x616D6E75, /* 'amnu' */
    kControlPanelFolderType = 0x6374726C, /* 'ctrl' */
    kExtensionFolderType = 0x6578746E, /* 'extn' */
    kFontsFolderType = 0x666F6E74, /* 'font' */
    kPreferencesFolderType = 0x70726566, /* 'pref' */
    kTemporaryFolderType = 0x74656D70, /* 'temp' */
};

#include <mac/entries/Folders.def>

#endif

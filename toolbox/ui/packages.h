/* The Package Manager: the packages are native code reached through their
 * traps' dispatchers. Its start-up, and the Disk Initialization package
 * (_Pack2), which hands every drive operation to the file system. */
#ifndef LORVO_UI_PACKAGES_H
#define LORVO_UI_PACKAGES_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>

/* The low-memory package tables: the handle of 'PACK' n for packages 0 to
 * 7 (AppPacks) and 8 to 15 (App2Packs), nil for a package without one. */
extern Handle AppPacks[8];
extern Handle App2Packs[8];

/* Start-up (InitAllPacks): the 'PACK' code resources, every package's
 * InitPack and the packages' Gestalt selectors. */
void lg_package_initallpacks();
/* InitPack: the handle of 'PACK' n into its table entry (n outside 0 to 15
 * is ignored). */
void lg_package_initpack(SInt16 n);
/* The Gestalt routine of the package selectors ('evnt', 'edtn', 'dbac',
 * 'help', 'icmp', 'stdf'): -5550 and a zero response for what it does not
 * know. */
OSErr lg_package_gestalt(OSType selector, std::intptr_t *response);

/* ---- Disk Initialization ---------------------------------------------- */

/* The file system's handling of a failed mount for the event message (the
 * mount error in the high half, the drive in the low half). where is kept
 * for the dialogs that the handling shows. */
SInt16 lg_package_dibadmount(Point where, UInt32 evtMessage);
void lg_package_diload();
void lg_package_diunload();
OSErr lg_package_diformat(SInt16 drvNum);
OSErr lg_package_diverify(SInt16 drvNum);
OSErr lg_package_dizero(SInt16 drvNum, ConstStr255Param volName);
/* Where the last DIBadMount asked its dialogs to be; (-1, -1) centres them. */
Point lg_package_badmount_where();

#endif

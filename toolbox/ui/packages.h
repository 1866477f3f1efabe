/* The Package Manager: the packages are native code reached through their
 * traps' dispatchers. */
#ifndef LORVO_UI_PACKAGES_H
#define LORVO_UI_PACKAGES_H

/* Start-up (InitAllPacks): the 'PACK' code resources, every package's
 * InitPack and the packages' Gestalt selectors. */
void lg_package_initallpacks();

#endif

/* The packages: Standard File (_Pack3), Disk Initialization (_Pack2), the
 * Color Picker (_Pack12) and the International Utilities (_Pack6), whose
 * types come with the Script Manager's. */
#ifndef LORVO_MAC_PACKAGES_H
#define LORVO_MAC_PACKAGES_H

#include <mac/ColorPicker.h>
#include <mac/DiskInit.h>
#include <mac/Script.h>
#include <mac/StandardFile.h>

#endif

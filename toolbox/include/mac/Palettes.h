/* The Palette Manager: palettes of colours attached to windows. Its calls
 * with trap words of their own have no entry points in this system (they are
 * reached only through the trap table); the few behind _PaletteDispatch are
 * reached through its dispatcher. */
#ifndef LORVO_MAC_PALETTES_H
#define LORVO_MAC_PALETTES_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* The Palette Manager's own records. */
struct ColorInfo {
    RGBColor ciRGB;
    SInt16 ciUsage;
    SInt16 ciTolerance;
    SInt16 ciDataFields[3];
};
/* pmEntries entries follow the header (the handle is sized for them). */
struct Palette {
    SInt16 pmEntries;
    SInt16 pmDataFields[7];
    ColorInfo pmInfo[1];
};
typedef Palette *PalettePtr;
typedef PalettePtr *PaletteHandle;

#endif

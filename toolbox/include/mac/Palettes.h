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

/* How an entry is used (ciUsage). */
enum : SInt16 {
    pmCourteous = 0x0000,
    pmDithered = 0x0001,
    pmTolerant = 0x0002,
    pmAnimated = 0x0004,
    pmExplicit = 0x0008,
    pmWhite = 0x0010,
    pmBlack = 0x0020
};
/* What a change of the device's colours brings a window (NSetPalette's
 * and SetPaletteUpdates' argument). */
enum : UInt16 {
    pmNoUpdates = 0x8000,
    pmBkUpdates = 0xA000,
    pmFgUpdates = 0xC000,
    pmAllUpdates = 0xE000
};

#endif

/* The Palette Manager: palettes of colours attached to windows. Its calls
 * with trap words of their own have no entry points in this system (they are
 * reached only through the trap table); the few behind _PaletteDispatch are
 * reached through its dispatcher. */
#ifndef LORVO_MAC_PALETTES_H
#define LORVO_MAC_PALETTES_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* The Palette Manager's own records. */
struct ColorInfo;
struct Palette;
typedef Palette *PalettePtr;
typedef PalettePtr *PaletteHandle;

#endif

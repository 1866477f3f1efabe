/* The Palette Manager: palettes made from colour tables, one per window,
 * brought into the screen device's colour table when their window comes to
 * the front, animated entries on cells of the device that they hold alone,
 * and the port colours taken from a palette's entries.
 *
 * The calls with trap words of their own have no entry points in this
 * system (a program reaches them through the trap table); the rest are the
 * selectors of _PaletteDispatch. The Window Manager's calls are declared in
 * window.h. */
#ifndef LORVO_UI_PALETTE_H
#define LORVO_UI_PALETTE_H

#include <mac/MacTypes.h>
#include <mac/Palettes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* ---- Toolbox traps -------------------------------------------------------- */

/* A palette of entries entries: the colours of srcColors (black past its
 * end, or all black without one), each with srcUsage and srcTolerance. Nil
 * when memory fails or entries is negative. */
PaletteHandle lg_palette_newpalette(SInt16 entries, CTabHandle srcColors, SInt16 srcUsage, SInt16 srcTolerance);
/* Takes the palette from every window that has it and gives back the cells
 * its animated entries held. */
void lg_palette_disposepalette(PaletteHandle srcPalette);
/* The window's palette, nil when it has none; (WindowPtr) -1 names the
 * application's default palette ('pltt' 0), which windows without a palette
 * of their own use. */
PaletteHandle lg_palette_getpalette(WindowPtr srcWindow);
/* The current colour port's foreground or background from an entry of its
 * window's palette: an animated entry by the cell it holds, an explicit one
 * by the device index entry mod the table's size, any other by its colour.
 * An entry the palette lacks changes nothing. */
void lg_palette_pmforecolor(SInt16 dstEntry);
void lg_palette_pmbackcolor(SInt16 dstEntry);
/* Gives an animated entry of the window's palette a new colour, and the
 * cell it holds at once (what that cell shows changes on the screen with
 * no drawing). Other entries change nothing. */
void lg_palette_animateentry(WindowPtr dstWindow, SInt16 dstEntry, const RGBColor *srcRGB);
/* The same for dstLength entries from dstEntry, the colours read from
 * srcCTab from srcIndex. */
void lg_palette_animatepalette(WindowPtr dstWindow, CTabHandle srcCTab, SInt16 srcIndex, SInt16 dstEntry,
                               SInt16 dstLength);
void lg_palette_getentrycolor(PaletteHandle srcPalette, SInt16 srcEntry, RGBColor *dstRGB);
void lg_palette_setentrycolor(PaletteHandle dstPalette, SInt16 dstEntry, const RGBColor *srcRGB);
void lg_palette_getentryusage(PaletteHandle srcPalette, SInt16 srcEntry, SInt16 *dstUsage, SInt16 *dstTolerance);
/* A usage or tolerance of 0xFFFF leaves that field as it is. */
void lg_palette_setentryusage(PaletteHandle dstPalette, SInt16 dstEntry, SInt16 srcUsage, SInt16 srcTolerance);
/* The palette made the table's size, with its colours, srcUsage and
 * srcTolerance. */
void lg_palette_ctab2palette(CTabHandle srcCTab, PaletteHandle dstPalette, SInt16 srcUsage, SInt16 srcTolerance);
/* The table made the palette's size, with its colours (values 0, 1 ...),
 * and a new seed. */
void lg_palette_palette2ctab(PaletteHandle srcPalette, CTabHandle dstCTab);
/* Copies dstLength entries (colour, usage, tolerance) of src from srcEntry
 * to dst from dstEntry, dst growing when it is too short; the copy stops at
 * src's end. */
void lg_palette_copypalette(PaletteHandle srcPalette, PaletteHandle dstPalette, SInt16 srcEntry, SInt16 dstEntry,
                            SInt16 dstLength);

/* ---- _PaletteDispatch selectors ------------------------------------------- */

/* The index in the current device of an entry of the current port's
 * palette, as PmForeColor would use it. */
SInt32 lg_palette_entry2index(SInt16 entry);
/* Gives the device (nil: every device) back the colours it had before any
 * palette changed them, and every cell palettes held. */
void lg_palette_restoredeviceclut(GDHandle gd);
/* Sets the number of entries; new ones are black and courteous. */
void lg_palette_resizepalette(PaletteHandle p, SInt16 size);
SInt16 lg_palette_pmgrversion();
/* SaveFore keeps the port's foreground as the palette entry PmForeColor
 * set (ciUsage 1, the entry in ciTolerance) or as its colour (ciUsage 0,
 * ciRGB); RestoreFore and RestoreBack set it back the same way. */
void lg_palette_savefore(ColorInfo *c);
void lg_palette_restorefore(const ColorInfo *c);
void lg_palette_restoreback(const ColorInfo *c);
SInt16 lg_palette_getpaletteupdates(PaletteHandle p);
void lg_palette_setpaletteupdates(PaletteHandle p, SInt16 updates);
/* The depth of an X screen is its visual's: the one depth a device has is
 * its own, and SetDepth changes nothing. HasDepth answers the device's mode
 * for that depth when the colour bit of flags (where whichFlags asks) is the
 * device's, else 0. */
void lg_palette_setdepth(GDHandle gd, SInt16 depth, SInt16 whichFlags, SInt16 flags);
SInt16 lg_palette_hasdepth(GDHandle gd, SInt16 depth, SInt16 whichFlags, SInt16 flags);
/* The colour of the device (nil: the current one) nearest the mean of
 * background and *foreground, in *foreground; false, *foreground
 * unchanged, when that colour is the device's colour of either. */
Boolean lg_palette_getgray(GDHandle gd, const RGBColor *background, RGBColor *foreground);
Boolean lg_palette_getgraytrap(GDHandle gd, const RGBColor *background, RGBColor *foreground);

#endif

/* QuickDraw and Color QuickDraw: ports, pens, shapes, regions, pictures,
 * colour tables, pixel maps and patterns, graphics devices, cursors and text.
 *
 * The records QuickDraw keeps in its own native layout (ports, bitmaps,
 * pixel maps, regions, colour tables, devices ...) are declared here by name
 * only; QuickDraw defines them. Point and Rect come from MacTypes.h. */
#ifndef LORVO_MAC_QUICKDRAW_H
#define LORVO_MAC_QUICKDRAW_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* ---- Records ------------------------------------------------------------ */

/* An 8 x 8 one-bit pattern: eight rows of eight pixels, top row first. */
struct Pattern {
    UInt8 pat[8];
};
typedef Pattern *PatPtr;
typedef PatPtr *PatHandle;

/* A colour as 16-bit components, 0 to 65535. */
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

struct BitMap;
typedef BitMap *BitMapPtr;
typedef BitMapPtr *BitMapHandle;

struct Cursor;
typedef Cursor *CursPtr;
typedef CursPtr *CursHandle;

struct PenState;
struct FontInfo;

struct Region;
typedef Region *RgnPtr;
typedef RgnPtr *RgnHandle;

struct Polygon;
typedef Polygon *PolyPtr;
typedef PolyPtr *PolyHandle;

struct Picture;
typedef Picture *PicPtr;
typedef PicPtr *PicHandle;

struct QDProcs;
typedef QDProcs *QDProcsPtr;
struct CQDProcs;
typedef CQDProcs *CQDProcsPtr;

struct GrafPort;
typedef GrafPort *GrafPtr;
struct CGrafPort;
typedef CGrafPort *CGrafPtr;

struct ColorSpec;
typedef ColorSpec *ColorSpecPtr;
typedef ColorSpec *CSpecArray;
struct ColorTable;
typedef ColorTable *CTabPtr;
typedef CTabPtr *CTabHandle;

struct ITab;
typedef ITab *ITabPtr;
typedef ITabPtr *ITabHandle;

struct PixMap;
typedef PixMap *PixMapPtr;
typedef PixMapPtr *PixMapHandle;

struct PixPat;
typedef PixPat *PixPatPtr;
typedef PixPatPtr *PixPatHandle;

struct CCrsr;
typedef CCrsr *CCrsrPtr;
typedef CCrsrPtr *CCrsrHandle;

struct GDevice;
typedef GDevice *GDPtr;
typedef GDPtr *GDHandle;

struct ReqListRec;
struct OpenCPicParams;

/* The drawing verb of the shape bottlenecks: frame 0, paint 1, erase 2,
 * invert 3, fill 4. A signed byte at the interface. */
typedef SInt8 GrafVerb;

/* Text runs: a pair of offsets, three of them for a highlight. */
struct OffPair {
    SInt16 offFirst;
    SInt16 offSecond;
};
typedef OffPair OffsetTable[3];

/* Where a style run lies on its line, for the justified-text calls. */
typedef SInt16 JustStyleCode;

/* Colour search and complement procedures of a graphics device. */
typedef Boolean (*ColorSearchProcPtr)(RGBColor *rgb, SInt32 *position);
typedef ColorSearchProcPtr ColorSearchUPP;
typedef void (*ColorComplementProcPtr)(RGBColor *rgb);
typedef ColorComplementProcPtr ColorComplementUPP;

/* DeviceLoop calls its drawing procedure once per device under the region;
 * the user data travels unchanged and may hold an address. */
typedef UInt32 DeviceLoopFlags;
typedef void (*DeviceLoopDrawingProcPtr)(SInt16 depth, SInt16 deviceFlags, GDHandle targetDevice, SRefCon userData);
typedef DeviceLoopDrawingProcPtr DeviceLoopDrawingUPP;

/* ---- Entry points ------------------------------------------------------- */

#include <mac/entries/Quickdraw.def>

/* ---- Glue without a trap word ---------------------------------------- */

/* The screen resolution in pixels per inch, from the low-memory globals
 * ScrHRes and ScrVRes. */
void ScreenRes(SInt16 *scrnHRes, SInt16 *scrnVRes);

/* Copies pattern number index (from 1) of the 'PAT#' resource patternListID
 * into thePattern. A missing list clears ResErr; an index outside 1..count,
 * or a list shorter than its count says, leaves the pattern as it was. */
void GetIndPattern(Pattern *thePattern, SInt16 patternListID, SInt16 index);

#endif

/* QuickDraw and Color QuickDraw: ports, pens, shapes, regions, pictures,
 * colour tables, pixel maps and patterns, graphics devices, cursors and text.
 *
 * The records QuickDraw keeps in its own native layout (ports, regions,
 * devices ...) are declared here by name only; QuickDraw defines them. The
 * records built from resources (bitmaps, pixel maps, colour tables, pixel
 * patterns, colour cursors) are defined here, fields in the Toolbox order.
 * Point and Rect come from MacTypes.h. */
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

/* A one-bit image: rowBytes bytes per row over bounds. */
struct BitMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
};
typedef BitMap *BitMapPtr;
typedef BitMapPtr *BitMapHandle;

struct Cursor;
typedef Cursor *CursPtr;
typedef CursPtr *CursHandle;

/* The pen of the current port: location, size, mode and pattern. */
struct PenState {
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
};
/* The metrics of the port's font, as GetFontInfo answers them; a line of
 * text takes ascent + descent + leading pixels. */
struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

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

/* One entry of a colour table: its pixel value and colour. */
struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};
typedef ColorSpec *ColorSpecPtr;
typedef ColorSpec *CSpecArray;
/* A colour table: ctSize + 1 entries follow the header (the handle is
 * sized for them; ctTable declares the first). */
struct ColorTable {
    SInt32 ctSeed;
    SInt16 ctFlags;
    SInt16 ctSize;
    ColorSpec ctTable[1];
};
typedef ColorTable *CTabPtr;
typedef CTabPtr *CTabHandle;

struct ITab;
typedef ITab *ITabPtr;
typedef ITabPtr *ITabHandle;

/* A pixel image and its description. */
struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes; /* the two high bits are flags */
    Rect bounds;
    SInt16 pmVersion;
    SInt16 packType;
    SInt32 packSize;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;
    SInt16 pixelSize;
    SInt16 cmpCount;
    SInt16 cmpSize;
    SInt32 planeBytes;
    CTabHandle pmTable;
    SInt32 pmReserved;
};
typedef PixMap *PixMapPtr;
typedef PixMapPtr *PixMapHandle;

/* A 16 x 16 one-bit image, one word per row. */
typedef SInt16 Bits16[16];

/* A pixel pattern: its pixel map and pixel data, and the one-bit pattern
 * used on one-bit devices. */
struct PixPat {
    SInt16 patType;
    PixMapHandle patMap;
    Handle patData;
    Handle patXData;
    SInt16 patXValid;
    Handle patXMap;
    Pattern pat1Data;
};
typedef PixPat *PixPatPtr;
typedef PixPatPtr *PixPatHandle;

/* A colour cursor. */
struct CCrsr {
    SInt16 crsrType;
    PixMapHandle crsrMap;
    Handle crsrData;
    Handle crsrXData;
    SInt16 crsrXValid;
    Handle crsrXHandle;
    Bits16 crsr1Data;
    Bits16 crsrMask;
    Point crsrHotSpot;
    SInt32 crsrXTable;
    SInt32 crsrID;
};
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

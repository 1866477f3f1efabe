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

#include <cstddef>

#include "toolbox/traps/trap_frame.h"

/* ---- Constants ---------------------------------------------------------- */

/* The eight classic colours of old-style ports. */
enum : SInt32 {
    whiteColor = 30,
    blackColor = 33,
    yellowColor = 69,
    magentaColor = 137,
    redColor = 205,
    cyanColor = 273,
    greenColor = 341,
    blueColor = 409,
};

/* Result codes that QuickDraw leaves in QDError. */
enum : OSErr {
    pixmapTooDeepErr = -148,
    cRangeErr = -153,
    cProtectErr = -154,
    cDepthErr = -157,
    rgnTooBigErr = -500,
};

/* Transfer modes: the source modes, then the pattern modes. */
enum : SInt16 {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
};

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

/* A 16 x 16 one-bit image, one word per row. */
typedef SInt16 Bits16[16];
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

/* A region: its size in bytes and bounding box, then its form's data. A
 * size of 10 is a rectangle region (the box; all zeros when empty); the
 * X back end's native form is marked by size 20 (see regions.h); any other
 * size holds scan lines. */
struct Region {
    UInt16 rgnSize;
    Rect rgnBBox;
};
typedef Region *RgnPtr;
typedef RgnPtr *RgnHandle;

struct Polygon;
typedef Polygon *PolyPtr;
typedef PolyPtr *PolyHandle;

/* A picture: its header in the native layout (the 'PICT' resource's
 * layout descriptor and the scrap turn it to and from the big-endian
 * form), then the opcodes and their data exactly as the picture format
 * has them, big-endian, through to the end opcode. picSize is the low 16
 * bits of the whole size; the handle's size is the true one. */
struct Picture {
    SInt16 picSize;
    Rect picFrame;
};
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

/* An inverse table: for each cell of a cube of 2^iTabRes steps per
 * component (red most significant), the index of the nearest colour of the
 * table whose seed it remembers. The handle is sized for the cells. */
struct ITab {
    SInt32 iTabSeed;
    SInt16 iTabRes;
    UInt8 iTTable[1];
};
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

/* Colour search and complement procedures of a graphics device. */
typedef Boolean (*ColorSearchProcPtr)(RGBColor *rgb, SInt32 *position);
typedef ColorSearchProcPtr ColorSearchUPP;
typedef Boolean (*ColorComplementProcPtr)(RGBColor *rgb);
typedef ColorComplementProcPtr ColorComplementUPP;

/* One element of a device's list of search (complement) procedures. */
struct SProcRec {
    Handle nxtSrch;
    ColorSearchUPP srchProc;
};
typedef SProcRec *SProcPtr;
typedef SProcPtr *SProcHndl;
struct CProcRec {
    Handle nxtComp;
    ColorComplementUPP compProc;
};
typedef CProcRec *CProcPtr;
typedef CProcPtr *CProcHndl;

struct GDevice;
typedef GDevice *GDPtr;
typedef GDPtr *GDHandle;

/* A graphics device: its pixel map, inverse table and search procedures.
 * gdType 0 indexed with a changeable table, 1 fixed table, 2 direct. */
struct GDevice {
    SInt16 gdRefNum;
    SInt16 gdID;
    SInt16 gdType;
    ITabHandle gdITable;
    SInt16 gdResPref;
    SProcHndl gdSearchProc;
    CProcHndl gdCompProc;
    UInt16 gdFlags;
    PixMapHandle gdPMap;
    SRefCon gdRefCon;
    GDHandle gdNextGD;
    Rect gdRect;
    SInt32 gdMode;
    SInt16 gdCCBytes;
    SInt16 gdCCDepth;
    Handle gdCCXData;
    Handle gdCCXMask;
    SInt32 gdReserved;
};

/* A 16 x 16 one-bit cursor: image, mask and hot spot. */
struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};

/* A graphics port in the emulation's native layout. The 16-bit word after
 * the first pointer tells the kinds apart: a colour port has its two top
 * bits set (portVersion), a classic port holds its row bytes there.
 *
 * Every field that both kinds share lies at the same offset in both: the
 * classic port's bitmap and patterns are padded to the room the colour
 * port's pixel map, handles and RGB colours take, so that QuickDraw may read
 * the shared fields of either through a GrafPtr. */
struct GrafPort {
    SInt16 device;
    BitMap portBits;
    SInt16 portBitsPad[2];
    Rect portRect;
    RgnHandle visRgn;
    RgnHandle clipRgn;
    Pattern bkPat;
    Pattern fillPat;
    SInt16 patPad[2];
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
    SInt16 pnPatPad[5];
    SInt16 pnVis;
    SInt16 txFont;
    UInt8 txFace;
    SInt16 txMode;
    SInt16 txSize;
    Fixed spExtra;
    SInt32 fgColor;
    SInt32 bkColor;
    SInt16 colrBit;
    SInt16 patStretch;
    Handle picSave;
    Handle rgnSave;
    Handle polySave;
    QDProcsPtr grafProcs;
};

/* A colour port: the classic frame, with the pixel map, the colour
 * patterns and the RGB colours in the slots of the bitmap and patterns. */
struct CGrafPort {
    SInt16 device;
    PixMapHandle portPixMap;
    SInt16 portVersion;
    Handle grafVars;
    SInt16 chExtra;
    SInt16 pnLocHFrac;
    Rect portRect;
    RgnHandle visRgn;
    RgnHandle clipRgn;
    PixPatHandle bkPixPat;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    PixPatHandle pnPixPat;
    PixPatHandle fillPixPat;
    SInt16 pnVis;
    SInt16 txFont;
    UInt8 txFace;
    SInt16 txMode;
    SInt16 txSize;
    Fixed spExtra;
    SInt32 fgColor;
    SInt32 bkColor;
    SInt16 colrBit;
    SInt16 patStretch;
    Handle picSave;
    Handle rgnSave;
    Handle polySave;
    CQDProcsPtr grafProcs;
};

#define LG_QD_SAME_OFFSET(field) static_assert(offsetof(GrafPort, field) == offsetof(CGrafPort, field), #field)
LG_QD_SAME_OFFSET(portRect);
LG_QD_SAME_OFFSET(visRgn);
LG_QD_SAME_OFFSET(clipRgn);
LG_QD_SAME_OFFSET(pnLoc);
LG_QD_SAME_OFFSET(pnSize);
LG_QD_SAME_OFFSET(pnMode);
LG_QD_SAME_OFFSET(pnVis);
LG_QD_SAME_OFFSET(txFont);
LG_QD_SAME_OFFSET(txFace);
LG_QD_SAME_OFFSET(txMode);
LG_QD_SAME_OFFSET(txSize);
LG_QD_SAME_OFFSET(spExtra);
LG_QD_SAME_OFFSET(fgColor);
LG_QD_SAME_OFFSET(bkColor);
LG_QD_SAME_OFFSET(colrBit);
LG_QD_SAME_OFFSET(patStretch);
LG_QD_SAME_OFFSET(picSave);
LG_QD_SAME_OFFSET(rgnSave);
LG_QD_SAME_OFFSET(polySave);
LG_QD_SAME_OFFSET(grafProcs);
#undef LG_QD_SAME_OFFSET
static_assert(offsetof(GrafPort, portBits.rowBytes) == offsetof(CGrafPort, portVersion), "port kind word");
static_assert(sizeof(GrafPort) == sizeof(CGrafPort), "one size for both kinds of port");

/* The bottleneck procedures of a port. Each slot holds a procedure pointer
 * as Mac code stores it (a registered stub or a native procedure), resolved
 * before every call. */
struct QDProcs {
    ProcPtr textProc;
    ProcPtr lineProc;
    ProcPtr rectProc;
    ProcPtr rRectProc;
    ProcPtr ovalProc;
    ProcPtr arcProc;
    ProcPtr polyProc;
    ProcPtr rgnProc;
    ProcPtr bitsProc;
    ProcPtr commentProc;
    ProcPtr txMeasProc;
    ProcPtr getPicProc;
    ProcPtr putPicProc;
};
/* The colour port's bottlenecks: the thirteen, then seven more. */
struct CQDProcs {
    ProcPtr textProc;
    ProcPtr lineProc;
    ProcPtr rectProc;
    ProcPtr rRectProc;
    ProcPtr ovalProc;
    ProcPtr arcProc;
    ProcPtr polyProc;
    ProcPtr rgnProc;
    ProcPtr bitsProc;
    ProcPtr commentProc;
    ProcPtr txMeasProc;
    ProcPtr getPicProc;
    ProcPtr putPicProc;
    ProcPtr opcodeProc;
    ProcPtr newProc1;
    ProcPtr glyphsProc;
    ProcPtr printerStatusProc;
    ProcPtr newProc4;
    ProcPtr newProc5;
    ProcPtr newProc6;
};

/* A polygon: its size in bytes (10 plus 4 per point), its bounding box,
 * then its points (polyPoints declares the first). */
struct Polygon {
    SInt16 polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
static_assert(offsetof(Polygon, polyPoints) == 10, "points follow the box unpadded");

/* The colour variables of a colour port (its grafVars handle). */
struct GrafVars {
    RGBColor rgbOpColor;
    RGBColor rgbHiliteColor;
    Handle pmFgColor;
    SInt16 pmFgIndex;
    Handle pmBkColor;
    SInt16 pmBkIndex;
    SInt16 pmFlags;
};

/* A request list: reqLSize requests follow, each an entry index (one that
 * cannot be served is overwritten with -153). */
struct ReqListRec {
    SInt16 reqLSize;
    SInt16 reqLData[1];
};
/* What OpenCPicture records: the frame at the picture's resolution, the
 * resolution, and the header version (-2). */
struct OpenCPicParams {
    Rect srcRect;
    Fixed hRes;
    Fixed vRes;
    SInt16 version;
    SInt16 reserved1;
    SInt32 reserved2;
};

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

/* DeviceLoop calls its drawing procedure once per device under the region;
 * the user data travels unchanged and may hold an address. */
typedef UInt32 DeviceLoopFlags;
typedef void (*DeviceLoopDrawingProcPtr)(SInt16 depth, SInt16 deviceFlags, GDHandle targetDevice, SRefCon userData);
typedef DeviceLoopDrawingProcPtr DeviceLoopDrawingUPP;

/* ---- Entry points ------------------------------------------------------- */

/* CloseCPort reaches ClosePort's handler, which takes the port as a GrafPtr. */
template <>
struct lg::handler_arg<0xA87D, CGrafPtr> {
    using type = GrafPtr;
};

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

/* Font Manager: font families by number and name, the font swap that gives
 * QuickDraw its strike, outline-font preferences and metrics. */
#ifndef LORVO_MAC_FONTS_H
#define LORVO_MAC_FONTS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* Font family numbers of the system. */
enum : SInt16 {
    systemFont = 0,
    applFont = 1,
    kFontIDNewYork = 2,
    kFontIDGeneva = 3,
    kFontIDMonaco = 4,
    kFontIDTimes = 20,
    kFontIDHelvetica = 21,
    kFontIDCourier = 22,
    kFontIDSymbol = 23,
};

typedef unsigned char Style;

/* What FMSwapFont is asked for. */
struct FMInput {
    SInt16 family;
    SInt16 size;
    Style face;
    Boolean needBits;
    SInt16 device;
    Point numer;
    Point denom;
};

/* What FMSwapFont answers: the font and how to draw its styles. */
struct FMOutput {
    SInt16 errNum;
    Handle fontHandle;
    UInt8 boldPixels;
    UInt8 italicPixels;
    UInt8 ulOffset;
    UInt8 ulShadow;
    UInt8 ulThick;
    UInt8 shadowPixels;
    SInt8 extra;
    UInt8 ascent;
    UInt8 descent;
    UInt8 widMax;
    SInt8 leading;
    SInt8 curStyle;
    Point numer;
    Point denom;
};
typedef FMOutput *FMOutPtr;
typedef FMOutput *FMOutputPtr;

/* FontMetrics: the current port's font measured in Fixed values. */
struct FMetricRec {
    Fixed ascent;
    Fixed descent;
    Fixed leading;
    Fixed widMax;
    Handle wTabHandle;
};
typedef FMetricRec *FMetricRecPtr;
typedef FMetricRecPtr *FMetricRecHandle;

#include <mac/entries/Fonts.def>

/* ---- Glue over the low-memory globals (no trap word) --------------------- */

/* ApFontID: the application font's family. */
SInt16 GetAppFont();
/* SysFontFam: the system font's family. */
SInt16 GetSysFont();

#endif

/* The Font Manager: font families by number and name from the 'FOND'
 * resources of the font cache, the font swap that gives QuickDraw the width
 * table of a font, and what printing asks of a font. The fonts themselves
 * are X server fonts: the X font back end (toolbox/quickdraw/x) opens and
 * measures them behind opaque keys, and StdText draws with them. */
#ifndef LORVO_QUICKDRAW_FONTS_H
#define LORVO_QUICKDRAW_FONTS_H

#include <mac/Fonts.h>
#include <mac/MacTypes.h>

#include <cstdint>

#include "toolbox/quickdraw/x/xfont.h"

/* The width table FMSwapFont answers (WidthPtr points at it): a Fixed
 * advance for every character code, the font's metrics as Fixed values and
 * the horizontal scale factor the widths are multiplied by. */
struct lg_font_width_table {
    Fixed widths[256];
    Fixed ascent;
    Fixed descent;
    Fixed widMax;
    Fixed leading;
    Fixed FScaleHFact;
    SInt16 family;
    SInt16 size;
    UInt8 face;
    /* The X font behind the table (lg_shape_font_open), 0 for none. */
    std::uintptr_t server_font;
    /* The family's bitmap font when it has one of that size: QuickDraw
     * draws its strike instead of the X font. */
    Handle strike;
};

/* A bitmap font ('NFNT' or 'FONT') as its record lays it out: the character
 * range, the metrics, and where its strike, location table and
 * offset-width table start (big-endian words). */
struct lg_font_strike {
    SInt16 first, last;
    SInt16 widMax, kernMax, height;
    SInt16 ascent, descent, leading;
    SInt16 rowBytes;
    const UInt8 *image;
    const UInt8 *loc;
    const UInt8 *ow;
};
/* Whether the handle holds a whole bitmap font record (every table within
 * the block), and its layout. */
bool lg_font_strike_of(Handle font, lg_font_strike *out);
/* The glyph of a character: its columns in the strike [*left, *right), its
 * offset from the pen (kern included) and its advance; false when neither
 * it nor the missing-character glyph exists. */
bool lg_font_strike_glyph(const lg_font_strike &s, UInt8 c, SInt16 *left, SInt16 *right, SInt16 *offset,
                          SInt16 *advance);
extern lg_font_width_table lg_font_widths;
/* What the last FMSwapFont was asked and answered. */
extern FMInput CurFMInput;
extern FMOutput FOutRec;

/* The system size a size of 0 stands for. */
enum : SInt16 { kLgFontSystemSize = 12 };

void lg_font_initfonts();
void lg_font_getfontname(SInt16 familyID, StringPtr name);
void lg_font_getfnum(ConstStr255Param name, SInt16 *familyID);
FMOutPtr lg_font_fmswapfont(const FMInput *inRec);
Boolean lg_font_realfont(SInt16 fontNum, SInt16 size);
void lg_font_setfontlock(Boolean lockFlag);
void lg_font_setfractenable(Boolean fractEnable);
void lg_font_setfscaledisable(Boolean fscaleDisable);
void lg_font_fontmetrics(FMetricRecPtr theMetrics);
Boolean lg_font_isoutline(Point numer, Point denom);
void lg_font_setoutlinepreferred(Boolean outlinePreferred);
OSErr lg_font_outlinemetrics(SInt16 byteCount, const void *textPtr, Point numer, Point denom, SInt16 *yMax,
                             SInt16 *yMin, Fixed *awArray, Fixed *lsbArray, Rect *boundsArray);
Boolean lg_font_getoutlinepreferred();
void lg_font_setpreserveglyph(Boolean preserveGlyph);
Boolean lg_font_getpreserveglyph();
OSErr lg_font_flushfonts();

/* The family that a number resolves to for drawing: the system and
 * application fonts become their families, a number that names no family
 * the system font's. */
SInt16 lg_font_real_family(SInt16 family);

/* The X font that draws the family at the size and face (size 0: the
 * system size); 0 without a display. */
std::uintptr_t lg_font_server_id(SInt16 family, SInt16 size, UInt8 face);

/* One glyph of a re-encoding: the character code and its PostScript glyph
 * name. */
struct lg_font_reencoding {
    UInt8 code;
    const char *glyph;
};

/* What printing needs of a family in a face. */
struct lg_font_ps {
    /* The PostScript font name, as a C string. */
    char name[64];
    /* The face bits that the PostScript font itself carries (bold, italic):
     * the printer needs not draw them. */
    UInt8 face;
    /* The printer holds an outline font for it. */
    Boolean outline;
    /* 2 serif (printed with Times), 3 sans serif (Helvetica), 4 fixed
     * width (Courier), 0 another. */
    SInt16 family_class;
    /* 0x0002: the font is re-encoded to Mac Roman when downloaded. */
    UInt16 flags;
    /* The glyphs of Mac Roman that differ from the standard encoding. */
    const lg_font_reencoding *reencoding;
    SInt16 reencoding_count;
};
/* False (and *out cleared) for a number that names no family. */
Boolean lg_font_psinfo(SInt16 family, UInt8 face, lg_font_ps *out);

/* ---- The X font back end ------------------------------------------------- */

/* lg_shape_font_open, lg_shape_font_get_metrics, lg_shape_font_name and
 * lg_shape_text_draw: toolbox/quickdraw/x/xfont.h. */

/* ---- What StdText needs of the port-to-X bridge (the X back end) -------- */

/* The X drawable the port draws on, the device position of its local
 * (0, 0), and the pixels of its foreground and background colours; false
 * when the port has no X drawable. */
Boolean lg_qd_text_target(GrafPtr port, std::uintptr_t *drawable, SInt32 *dx, SInt32 *dy, std::uint32_t *foreground,
                          std::uint32_t *background);

#endif

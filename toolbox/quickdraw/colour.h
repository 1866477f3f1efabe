/* Colour QuickDraw: colour tables, pixel maps, pixel patterns, cursors and
 * graphics devices; colour matching through inverse tables; conversions of
 * pixel byte order, depth and size; dithering; the colour models of the
 * Color Picker. The handlers of the Toolbox traps carry the lg_qd_ names of
 * their rows; the rest of the emulation calls the others directly. */
#ifndef LORVO_QUICKDRAW_COLOUR_H
#define LORVO_QUICKDRAW_COLOUR_H

#include <mac/ColorPicker.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstddef>
#include <cstdint>

/* ---- QuickDraw's colour globals ------------------------------------------ */

/* The low-memory QDErr: the last Colour QuickDraw error (-50, -108,
 * -153, -154, -157, or 0); QDError answers it. */
extern SInt16 lg_qd_err;
/* QDError: lg_qd_err. */
SInt16 lg_qd_qderror();
/* The last seed handed out by GetCTSeed; it starts at 1024. */
extern SInt32 TableSeed;
extern const RGBColor RGBWhite;
extern const RGBColor RGBBlack;
/* The screen size in Mac pixels, set when the screen is set up. */
extern SInt16 RowBits;
extern SInt16 ColLines;

/* The byte order of direct pixels on the screen (1 to 4, 0 the default
 * 0x00RRGGBB), set when the screen is set up. */
SInt16 lg_darudivo_pixel_byte_order();
void lg_qd_set_screen_pixel_byte_order(SInt16 order);

/* The black and white indexes of the main device, as the X colormap gives
 * them; -1 until it does (the rule of every other device then holds). */
extern SInt16 lg_qd_black_index;
extern SInt16 lg_qd_white_index;

/* How 16-bit direct pixels hold their components: the masks of the X
 * visual when the screen is 16 bits deep, else 0x7C00, 0x03E0, 0x001F. */
struct lg_qd_pixel_masks {
    UInt32 red;
    UInt32 green;
    UInt32 blue;
};
extern lg_qd_pixel_masks lg_qd_direct16_masks;

/* The colour of a direct pixel of that size (16, 24 or 32) and byte order
 * (32-bit pixels) or in the 16-bit masks; each component's bits repeated
 * to 16. */
RGBColor lg_qd_direct_rgb(UInt32 pixel, SInt16 pixelSize, SInt32 order);
/* The direct pixel of a colour at that size and byte order: the inverse of
 * lg_qd_direct_rgb. */
UInt32 lg_qd_direct_pixel(const RGBColor &rgb, SInt16 pixelSize, SInt32 order);

/* Bytes of a colour table of n entries, of an inverse table at resolution
 * res, and the index-bytes offset of an inverse table. */
constexpr std::size_t lg_qd_ctab_bytes(std::size_t n)
{
    return offsetof(ColorTable, ctTable) + n * sizeof(ColorSpec);
}
constexpr std::size_t kLgITabHeader = offsetof(ITab, iTTable);
constexpr std::size_t lg_qd_itab_bytes(int res)
{
    return kLgITabHeader + (std::size_t{1} << (3 * res));
}

/* The base address a screen pixel map holds: drawing goes to X. */
inline Ptr lg_qd_screen_base()
{
    return reinterpret_cast<Ptr>(std::uintptr_t{0xFFFF0000u});
}

/* Device table entry flags. */
enum : UInt16 {
    kLgEntryProtected = 0x8000,
    kLgEntryReserved = 0x4000,
    kLgEntryShared = 0x2000, /* not alone in its inverse-table cell */
};

/* ---- Records and devices (Toolbox calls) --------------------------------- */

CTabHandle lg_qd_getctable(SInt16 id);
void lg_qd_disposectable(CTabHandle h);
PixMapHandle lg_qd_newpixmap();
void lg_qd_disposepixmap(PixMapHandle h);
void lg_qd_copypixmap(PixMapHandle src, PixMapHandle dst);
PixPatHandle lg_qd_newpixpat();
void lg_qd_disposepixpat(PixPatHandle h);
void lg_qd_copypixpat(PixPatHandle src, PixPatHandle dst);
PixPatHandle lg_qd_getpixpat(SInt16 id);
/* Frees the X form of a pixel pattern (held in patXData) and leaves none:
 * the next drawing with the pattern makes it again. */
void lg_qd_pixpat_drop_x_form(PixPatHandle pp);
CCrsrHandle lg_qd_getccursor(SInt16 id);
void lg_qd_setccursor(CCrsrHandle h);
void lg_qd_disposeccursor(CCrsrHandle h);
PatHandle lg_qd_getpattern(SInt16 id);
CursHandle lg_qd_getcursor(SInt16 id);
PicHandle lg_qd_getpicture(SInt16 id);

GDHandle lg_qd_newgdevice(SInt16 refNum, SInt32 mode);
void lg_qd_initgdevice(SInt16 refNum, SInt32 mode, GDHandle gdh);
void lg_qd_disposegdevice(GDHandle h);
GDHandle lg_qd_getdevicelist();
GDHandle lg_qd_getmaindevice();
GDHandle lg_qd_getgdevice();
void lg_qd_setgdevice(GDHandle h);
GDHandle lg_qd_getnextdevice(GDHandle h);
GDHandle lg_qd_getmaxdevice(const Rect *rect);
void lg_qd_setdeviceattribute(GDHandle gdh, SInt16 bit, Boolean value);
Boolean lg_qd_testdeviceattribute(GDHandle gdh, SInt16 bit);
void lg_qd_deviceloop(RgnHandle rgn, DeviceLoopDrawingUPP proc, SRefCon userData, DeviceLoopFlags flags);
void lg_qd_addsearch(ColorSearchUPP proc);
void lg_qd_addcomp(ColorComplementUPP proc);
void lg_qd_delsearch(ColorSearchUPP proc);
void lg_qd_delcomp(ColorComplementUPP proc);

/* ---- Colour matching (Toolbox calls) ------------------------------------- */

SInt32 lg_qd_getctseed();
void lg_qd_ctabchanged(CTabHandle ctab);
void lg_qd_pixpatchanged(PixPatHandle ppat);
void lg_qd_portchanged(GrafPtr port);
void lg_qd_gdevicechanged(GDHandle gdh);
SInt32 lg_qd_color2index(const RGBColor *rgb);
void lg_qd_index2color(SInt32 index, RGBColor *rgb);
Boolean lg_qd_realcolor(const RGBColor *rgb);
void lg_qd_invertcolor(RGBColor *rgb);
void lg_qd_getsubtable(CTabHandle myColors, SInt16 iTabRes, CTabHandle targetTbl);
void lg_qd_makeitable(CTabHandle cTabH, ITabHandle iTabH, SInt16 res);

/* Empties the lookup cache of Color2Index; every disposal of a device, a
 * pixel map or a colour table does, so that a new record at the address of
 * a freed one never meets the old one's answers. */
void lg_qd_colour_cache_flush();

/* The inverse-table cell of a colour at resolution res. */
inline UInt32 lg_qd_itable_index(const RGBColor &c, int res)
{
    const int s = 16 - res;
    return (static_cast<UInt32>(c.red >> s) << (2 * res)) | (static_cast<UInt32>(c.green >> s) << res) |
           static_cast<UInt32>(c.blue >> s);
}

/* Fills the 2^(3 bits) cells of rgbmap with the index of the entry of
 * colormap (colors entries) nearest to each cell's centre in 8-bit space;
 * dist_buf is a work area of as many 32-bit words. */
void lg_qd_inv_cmap(int colors, const ColorSpec *colormap, int bits, UInt32 *dist_buf, UInt8 *rgbmap);

/* ---- Colours and patterns of the current port (Toolbox calls) ------------ */

void lg_qd_rgbforecolor(const RGBColor *rgb);
void lg_qd_rgbbackcolor(const RGBColor *rgb);
void lg_qd_forecolor(SInt32 colour);
void lg_qd_backcolor(SInt32 colour);
void lg_qd_getforecolor(RGBColor *rgb);
void lg_qd_getbackcolor(RGBColor *rgb);
void lg_qd_opcolor(const RGBColor *rgb);
void lg_qd_hilitecolor(const RGBColor *rgb);
void lg_qd_penpixpat(PixPatHandle pp);
void lg_qd_fillpixpat(PixPatHandle pp);
void lg_qd_backpixpat(PixPatHandle pp);
void lg_qd_charextra(Fixed extra);
void lg_qd_pennormal();
void lg_qd_setportpix(PixMapHandle pm);
void lg_qd_opencport(CGrafPtr port);
void lg_qd_initcport(CGrafPtr port);

/* The highlight colour as three floats 0-1: the current colour port's,
 * else the low-memory HiliteRGB. */
void lg_qd_get_hilite_color(float out[3]);
/* A classic colour (33 black ... 30 white, 8-11 the window's colours) as
 * RGB, and the classic colour of an RGB colour. */
RGBColor lg_qd_classic_rgb(SInt32 colour);
SInt32 lg_qd_rgb_classic(const RGBColor &rgb);

/* ---- Pixel conversions --------------------------------------------------- */

/* Direct 32-bit pixels from one byte order to another, in place or into a
 * new image (base, rowBytes and rect then describe it). */
void lg_qd_convert_byte_order(Ptr *base, SInt16 *rowBytes, Rect *rect, SInt16 srcDepth, SInt16 srcOrder,
                              SInt16 dstDepth, SInt16 dstOrder, Boolean newImage);
/* An image to the destination's depth and colour table; base, rowBytes,
 * rect, depth and ctab then describe the new image. False when memory ran
 * out (QDError set; the image is as it was). */
Boolean lg_qd_convert_depth(Ptr *base, SInt16 *rowBytes, Rect *rect, SInt16 *depth, CTabHandle *ctab,
                            SInt16 srcOrder, const Rect *dstRect, SInt16 dstDepth, CTabHandle dstCtab);
/* One-bit rows to eight-bit rows through the two values of table. */
void lg_qd_convert_depth_1_to_8(const UInt8 *src, SInt32 srcRowBytes, UInt8 *dst, SInt32 dstRowBytes,
                                SInt32 width, SInt32 height, const UInt8 table[2]);

/* ---- Dithering and RGB patterns ------------------------------------------ */

/* A deep pixel map dithered to one bit (newDepth 1), in a work pixel map
 * kept until the next call; anything else comes back unchanged. bits is a
 * BitMap, a PixMap or a colour port's pixel map. */
BitMap *lg_qd_dither(BitMap *bits, SInt16 newDepth);
void lg_qd_makergbpat(PixPatHandle ppat, const RGBColor *rgb);

struct lg_ps_rect {
    SInt16 x;
    SInt16 y;
    SInt16 width;
    SInt16 height;
};
void lg_qd_mac_to_ps_rect(const Rect *r, lg_ps_rect *out);
void lg_qd_ps_to_mac_rect(const lg_ps_rect *r, Rect *out);
void lg_qd_mac_to_ps_rgb(const RGBColor *rgb, float out[3]);
void lg_qd_ps_to_mac_rgb(const float f[3], RGBColor *rgb);

/* ---- Image scaling -------------------------------------------------------- */

/* Scales an image (depth 1, 2, 4, 8, 16 or 32) to newWidth x newHeight by
 * nearest neighbour into new image memory, which the caller frees with
 * lg_shape_imagem_free; 8-bit images shrunk on a 256-colour device keep the
 * darkest pixel. base addresses the image's first row and its pixels count
 * from the start of each row; the rectangle gives the size. Other depths,
 * equal sizes and empty sizes: nothing happens. */
void lg_qd_scale_image(Ptr *base, SInt16 *rowBytes, SInt16 *top, SInt16 *left, SInt16 *bottom, SInt16 *right,
                       SInt16 depth, SInt16 newWidth, SInt16 newHeight);

/* ---- Colour models (the Color Picker's conversions) ---------------------- */

SmallFract lg_colorpicker_fix2smallfract(Fixed f);
Fixed lg_colorpicker_smallfract2fix(SmallFract s);
void lg_colorpicker_cmy2rgb(const CMYColor *cmy, RGBColor *rgb);
void lg_colorpicker_rgb2cmy(const RGBColor *rgb, CMYColor *cmy);
void lg_colorpicker_hsl2rgb(const HSLColor *hsl, RGBColor *rgb);
void lg_colorpicker_rgb2hsl(const RGBColor *rgb, HSLColor *hsl);
void lg_colorpicker_hsv2rgb(const HSVColor *hsv, RGBColor *rgb);
void lg_colorpicker_rgb2hsv(const RGBColor *rgb, HSVColor *hsv);

#endif

/* QuickDraw's ports and graphics state, its bottleneck procedures and shape
 * verbs, and its text calls. The handlers of the Toolbox traps carry the
 * lg_qd_ names of their rows; the rest of the emulation calls the others
 * directly. Every call does nothing (or answers 0) while there is no
 * current port. */
#ifndef LORVO_QUICKDRAW_PORTS_H
#define LORVO_QUICKDRAW_PORTS_H

#include <mac/Fonts.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>

/* ---- Globals --------------------------------------------------------------- */

extern GrafPtr thePort;
extern BitMap screenBits;
extern Pattern white, black, gray, ltGray, dkGray;
extern Cursor arrow;
extern UInt8 QDExist;
/* The screen's row bytes, without the pixel map flag bits. */
extern SInt16 ScreenRow;
/* The cursor words (TheCrsr, CrsrState, CrsrObscure, CrsrNew) are the
 * Event Manager's globals (toolbox/gui/events.h): QuickDraw keeps them, the
 * event layer shows the cursor they describe. */

/* The X screen area that Mac coordinates map onto, and the Mac-to-device
 * transform: device = mac * numer / denom + origin. */
struct lg_qd_device_rect {
    SInt16 x, y, width, height;
};
extern lg_qd_device_rect lg_window_device;
struct lg_qd_xform {
    SInt32 h_numer, h_denom, v_numer, v_denom;
    SInt32 x, y;
};
extern lg_qd_xform lg_xform_mac_to_dev;

/* The procedures a bottleneck slot of lg_qd_standard_procs holds. */
extern CQDProcs lg_qd_standard_procs;

/* ---- Start-up and ports ---------------------------------------------------- */

void lg_qd_init_screen();
/* A new empty port list in place of the old one (which is disposed). */
void lg_qd_port_list_reset();
/* Disposes the port list; the list is nil until the next reset. */
void lg_qd_port_list_dispose();
void lg_qd_initgraf(void *globalPtr);
void lg_qd_initport(GrafPtr port);
void lg_qd_openport(GrafPtr port);
void lg_qd_closeport(GrafPtr port);
void lg_qd_closecporttrap(GrafPtr port);
void lg_qd_setport(GrafPtr port);
void lg_qd_getport(GrafPtr *port);
void lg_qd_setportbits(const BitMap *bm);
void lg_qd_grafdevice(SInt16 device);
void lg_qd_colorbit(SInt16 bit);
void lg_qd_setclientid(SInt16 id);

/* ---- Pen, patterns and text settings --------------------------------------- */

void lg_qd_pensize(SInt16 width, SInt16 height);
void lg_qd_penmode(SInt16 mode);
void lg_qd_penpat(const Pattern *pat);
void lg_qd_backpat(const Pattern *pat);
void lg_qd_fillpat(const Pattern *pat);
void lg_qd_hidepen();
void lg_qd_showpen();
void lg_qd_getpen(Point *pt);
void lg_qd_getpenstate(PenState *ps);
void lg_qd_setpenstate(const PenState *ps);
void lg_qd_move(SInt16 dh, SInt16 dv);
void lg_qd_moveto(SInt16 h, SInt16 v);
void lg_qd_textfont(SInt16 font);
void lg_qd_textface(SInt16 face);
void lg_qd_textmode(SInt16 mode);
void lg_qd_textsize(SInt16 size);
void lg_qd_spaceextra(Fixed extra);

/* ---- Coordinates and clipping ---------------------------------------------- */

void lg_qd_setorigin(SInt16 h, SInt16 v);
void lg_qd_globaltolocal(Point *pt);
void lg_qd_localtoglobal(Point *pt);
void lg_qd_moveportto(SInt16 left, SInt16 top);
void lg_qd_portsize(SInt16 width, SInt16 height);
void lg_qd_cliprect(const Rect *r);
void lg_qd_setclip(RgnHandle rgn);
void lg_qd_getclip(RgnHandle rgn);
void lg_qd_scrollrect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn);

/* ---- Polygons, cursor words, miscellany ------------------------------------ */

PolyHandle lg_qd_openpoly();
void lg_qd_closepoly();
void lg_qd_killpoly(PolyHandle poly);

void lg_qd_initcursor();
void lg_qd_setcursor(const Cursor *cursor);
void lg_qd_hidecursor();
void lg_qd_showcursor();
void lg_qd_obscurecursor();
/* Hides the cursor as HideCursor does: the emulation has no cursor drawn in
 * the screen's pixels to keep out of a rectangle. */
void lg_qd_shieldcursor(const Rect *shieldRect, Point offsetPt);

void lg_qd_stuffhex(void *ptr, ConstStr255Param hexString);
Boolean lg_qd_getpixel(SInt16 h, SInt16 v);
Ptr lg_qd_getmasktable();

/* The port's bounds: of portBits, or of the pixel map of a colour port. */
Rect lg_qd_port_bounds(GrafPtr port);
/* The port's pixel base address, likewise. */
Ptr lg_qd_port_base(GrafPtr port);
/* Both in one reading of the port, for what asks for them at every shape. */
void lg_qd_port_pixels(GrafPtr port, Rect *bounds, Ptr *base);

/* ---- Bottlenecks and shape verbs ------------------------------------------- */

enum : GrafVerb { kLgFrame = 0, kLgPaint = 1, kLgErase = 2, kLgInvert = 3, kLgFill = 4 };

void lg_qd_setstdprocs(QDProcs *procs);
void lg_qd_setstdcprocs(CQDProcs *procs);
/* A call of the old drawing interface that this system has no use for:
 * stops the program. */
[[noreturn]] void lg_qd_show();
/* The native procedure of a bottleneck slot (0 text ... 12 putPic) of the
 * current port's table, or of the standard one; nil when there is none. */
ProcPtr lg_qd_bottleneck_proc(int slot);
/* Fills lg_qd_standard_procs from the current Toolbox trap table. */
void lg_qd_fill_standard_procs();

#define LG_QD_VERBS(shape, ...)                     \
    void lg_qd_frame##shape(__VA_ARGS__);           \
    void lg_qd_paint##shape(__VA_ARGS__);           \
    void lg_qd_erase##shape(__VA_ARGS__);           \
    void lg_qd_invert##shape(__VA_ARGS__);
LG_QD_VERBS(rect, const Rect *r)
LG_QD_VERBS(roundrect, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight)
LG_QD_VERBS(oval, const Rect *r)
LG_QD_VERBS(arc, const Rect *r, SInt16 startAngle, SInt16 arcAngle)
LG_QD_VERBS(poly, PolyHandle poly)
LG_QD_VERBS(rgn, RgnHandle rgn)
#undef LG_QD_VERBS
void lg_qd_fillrect(const Rect *r, const Pattern *pat);
void lg_qd_fillroundrect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight, const Pattern *pat);
void lg_qd_filloval(const Rect *r, const Pattern *pat);
void lg_qd_fillarc(const Rect *r, SInt16 startAngle, SInt16 arcAngle, const Pattern *pat);
void lg_qd_fillpoly(PolyHandle poly, const Pattern *pat);
void lg_qd_fillrgn(RgnHandle rgn, const Pattern *pat);
void lg_qd_fillcrect(const Rect *r, PixPatHandle pp);
void lg_qd_fillcroundrect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight, PixPatHandle pp);
void lg_qd_fillcoval(const Rect *r, PixPatHandle pp);
void lg_qd_fillcarc(const Rect *r, SInt16 startAngle, SInt16 arcAngle, PixPatHandle pp);
void lg_qd_fillcpoly(PolyHandle poly, PixPatHandle pp);
void lg_qd_fillcrgn(RgnHandle rgn, PixPatHandle pp);

void lg_qd_line(SInt16 dh, SInt16 dv);
void lg_qd_lineto(SInt16 h, SInt16 v);
void lg_qd_piccomment(SInt16 kind, SInt16 dataSize, Handle dataHandle);

void lg_qd_stdrect(GrafVerb verb, const Rect *r);
void lg_qd_stdrrect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void lg_qd_stdoval(GrafVerb verb, const Rect *r);
void lg_qd_stdarc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void lg_qd_stdpoly(GrafVerb verb, PolyHandle poly);
void lg_qd_stdrgn(GrafVerb verb, RgnHandle rgn);
void lg_qd_stdline(Point newPt);
void lg_qd_stdcomment(SInt16 kind, SInt16 dataSize, Handle dataHandle);

/* ---- Text ------------------------------------------------------------------ */

void lg_qd_drawchar(CharParameter ch);
void lg_qd_drawstring(ConstStr255Param s);
void lg_qd_drawtext(const void *buffer, SInt16 firstByte, SInt16 byteCount);
SInt16 lg_qd_charwidth(CharParameter ch);
SInt16 lg_qd_stringwidth(ConstStr255Param s);
SInt16 lg_qd_textwidth(const void *buffer, SInt16 firstByte, SInt16 byteCount);
SInt16 lg_qd_stdtxmeas(SInt16 count, const void *text, Point *numer, Point *denom, FontInfo *info);
void lg_qd_stdtext(SInt16 count, const void *text, Point numer, Point denom);
void lg_qd_getfontinfo(FontInfo *info);
void lg_qd_measuretext(SInt16 count, const void *text, void *locs);
void lg_qd_measurejustified(Ptr text, SInt32 count, Fixed slop, Ptr charLocs, JustStyleCode styleRunPosition,
                            Point numer, Point denom);
SInt16 lg_qd_pixeltochar(Ptr text, SInt32 length, Fixed slop, Fixed pixelWidth, Boolean *leadingEdge,
                         Fixed *widthRemaining, JustStyleCode styleRunPosition, Point numer, Point denom);
SInt16 lg_qd_chartopixel(Ptr text, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                         JustStyleCode styleRunPosition, Point numer, Point denom);
void lg_qd_drawjustified(Ptr text, SInt32 count, Fixed slop, JustStyleCode styleRunPosition, Point numer,
                         Point denom);
Fixed lg_qd_portionline(Ptr text, SInt32 length, JustStyleCode styleRunPosition, Point numer, Point denom);
/* The older forms of the justified calls (no style run, unit scaling). */
SInt16 lg_qd_pixel2char(Ptr text, SInt16 length, SInt16 slop, SInt16 pixelWidth, Boolean *leadingEdge);
SInt16 lg_qd_char2pixel(Ptr text, SInt16 length, SInt16 slop, SInt16 offset, SInt16 direction);
void lg_qd_hilitetext(Ptr text, SInt16 length, SInt16 firstOffset, SInt16 secondOffset, OffPair *offsets);
void lg_qd_drawjust(Ptr text, SInt16 length, SInt16 slop);
void lg_qd_measurejust(Ptr text, SInt16 length, SInt16 slop, Ptr charLocs);
Fixed lg_qd_portiontext(Ptr text, SInt32 length);
SInt32 lg_qd_visiblelength(Ptr text, SInt32 length);

#endif

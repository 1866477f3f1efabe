/* The flat drawing state (the ink) that QuickDraw derives from the current
 * port before it draws, and the X back end's drawing calls that consume it.
 * No X type appears here: drawables and shapes are opaque, X pixel
 * patterns are integers. */
#ifndef LORVO_QUICKDRAW_INK_H
#define LORVO_QUICKDRAW_INK_H

#include <mac/MacTypes.h>

#include "toolbox/quickdraw/shape.h"

/* The Toolbox records the ink names, declared only: the X back end cannot
 * see the Toolbox's QuickDraw header, whose Cursor and Region are X's names
 * too. */
struct GrafPort;
struct Region;

#include <cstdint>

/* An X window or pixmap that mirrors Mac pixels, with its graphics
 * context. */
struct lg_shape_drawable;

struct lg_shape_ink {
    lg_shape_drawable *drawable; /* nil: software only */
    UInt8 verb;                  /* GrafVerb, or 15 and 16 for the X back end's own */
    SInt16 mode;                 /* pnMode, or 50 (hilite) */
    UInt32 fore;
    UInt32 back;
    UInt32 hilite;
    UInt8 backPat[8]; /* 8 x 8 one-bit patterns, top row first */
    UInt8 fillPat[8];
    UInt8 penPat[8];
    std::uintptr_t backPixPat; /* X pixmaps of full-colour patterns, or 0 */
    std::uintptr_t fillPixPat;
    std::uintptr_t penPixPat;
    Rect clipBox;
    Region **clipRgn;
    lg_shape *clipShape; /* passes to the drawable at the next push */
    Point penSize;
    SInt32 hNum, hDen, vNum, vDen, hOff, vOff;
    SInt32 clipXform[8];
    UInt16 hiliteRGB[3];
    GrafPort *port;
};

/* An offscreen X pixmap of that size and depth (32 made 24); nil with
 * lg_shape_error 4 when the X server cannot give it, so that callers draw
 * without a mirror. */
lg_shape_drawable *lg_shape_pixmap_drawable(SInt16 width, SInt16 height, SInt16 depth);
/* Frees a drawable, its context, stipple and clip shape, and the pixmap or
 * window it owns. */
void lg_shape_drawable_free(lg_shape_drawable *drawable);
/* The drawables of windows, for the Window Manager: the X window of a GUI
 * window (not owned) at the display depth given, nil when memory ran out;
 * and the same drawable pointed at a new X window when the GUI window is
 * made again (its graphics context is made anew). */
struct gui_window;
lg_shape_drawable *lg_shape_init_drawable(gui_window *window, SInt16 depth);
void lg_shape_update_drawable(lg_shape_drawable *drawable, std::uintptr_t xWindow);
/* Writes width x height pixels of memory (rowBytes a row, depth matching
 * the drawable's, 32 counting as 24) to the drawable's top left through its
 * context, as the last ink pushed left it: 1, or 0 when it cannot. */
int lg_shape_drawable_put_pixels(lg_shape_drawable *drawable, const void *base, SInt32 rowBytes, SInt16 depth,
                                 SInt16 width, SInt16 height);
/* Whether the drawable holds a clip shape: a new one holds none until an
 * ink with a clip is pushed. */
Boolean lg_shape_drawable_has_clip(lg_shape_drawable *drawable);
/* The X pixmap of a full-colour pixel pattern: width x height pixels of
 * that depth (32 made 24) from data (rowBytes a row); the data stay the
 * caller's. 0 when there is no display or the server refuses it. */
std::uintptr_t lg_shape_pixpat_create(const void *data, SInt32 rowBytes, SInt16 width, SInt16 height, SInt16 depth);
/* Frees the X pixmap of a full-colour pixel pattern (the value its
 * patXData handle holds); 0 is ignored. */
void lg_shape_pixpat_free(std::uintptr_t pixmap);

/* The X drawable (an XID) of a drawable, and its graphics context (an
 * Xlib GC). */
std::uintptr_t lg_shape_drawable_xid(lg_shape_drawable *drawable);
std::uintptr_t lg_shape_drawable_gc(lg_shape_drawable *drawable);

/* Loads the drawable's graphics context from the ink; 0, or 2 (a mode X
 * cannot draw: the context is untouched) or 4 (memory), also left in
 * lg_shape_error. */
int lg_shape_push_ink(lg_shape_ink *ink);
/* Draws the shape with the ink; the caller frees the shape (after an error,
 * 2, its software path draws it first). */
void lg_shape_draw(lg_shape_ink *ink, lg_shape *shape);
Boolean lg_shape_ink_has_drawable(const lg_shape_ink *ink);
/* The area the ink's verb covers of the shape, clipped by the ink's clip
 * shape, as boxes for the software rasteriser: a frame is the outline of
 * the pen's size (a framed line its pen sweep, the ink's verb then paint;
 * a framed arc its wedge of the oval's frame). The boxes are the shape's
 * own (valid until it changes or is freed). Framing a polygon of other
 * than two points is fatal. */
void lg_shape_to_rectangles(lg_shape_ink *ink, lg_shape *shape, SInt32 *count, const lg_shape_box **boxes);
/* A device rectangle of the X back end: origin and size. */
struct lg_shape_xrect {
    SInt16 x, y, width, height;
};

/* Sends src (image coordinates: the top-left pixel of the memory at base
 * is (0, 0); the image imageWidth x imageHeight pixels of depth 1, 8, 16,
 * 24 or 32) to dst of the ink's drawable with the ink's mode and clip. A
 * deep source must match the drawable's depth and is sent in the copy
 * modes (0, 8, 64); a one-bit source onto a deeper drawable paints through
 * a stipple in the ink's foreground and background (modes 0, 1, 3, 4 and
 * their pattern forms). 1 when drawn, 0 when X cannot do it (sizes differ,
 * depth, mode, or a deep source to colourise). */
int lg_shape_copy_bits_to_drawable(lg_shape_ink *ink, const void *base, SInt32 rowBytes, SInt16 depth,
                                   SInt16 imageWidth, SInt16 imageHeight, const Rect *src, const lg_shape_xrect *dst,
                                   Boolean colourise);
/* Copies src of the drawable `from` to dst (top, left, bottom, right) of
 * the ink's drawable on the server, under the same rules. */
int lg_shape_copy_drawable_to_drawable(lg_shape_ink *ink, lg_shape_drawable *from, const lg_shape_xrect *src,
                                       const Rect *dst, Boolean colourise);
/* Reads the drawable's width x height pixels from its origin into memory
 * at base (row bytes, depth 1, 2, 4, 8, 16 or 32; leftmost pixel in the
 * most significant bits); nothing when they cannot be read. */
void lg_shape_read_drawable(lg_shape_drawable *drawable, void *base, SInt32 rowBytes, SInt16 depth, SInt16 width,
                            SInt16 height);
/* The depth of a drawable's X pixels (24 for 32-bit Mac pixels). */
SInt16 lg_shape_drawable_depth(lg_shape_drawable *drawable);

/* 0 at depths up to 8; else the order of the first visual of the display's
 * depth: 1 for 0x00RRGGBB, 2, 3 or 4 for the others. */
SInt16 lg_shape_preferred_pixel_byte_order();

#endif

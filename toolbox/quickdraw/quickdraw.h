/* QuickDraw's internal calls for the rest of the emulation: the table of X
 * drawables that mirror pixel base addresses (the Memory Manager forgets
 * an address for every pointer it disposes of), the drawing state that the
 * bridge derives from a port, and what QuickDraw needs of the X back end
 * and the pixels, without X types (what it asks of the managers above it
 * is in qd_hooks.h). */
#ifndef LORVO_QUICKDRAW_QUICKDRAW_H
#define LORVO_QUICKDRAW_QUICKDRAW_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/core/base.h"

#include <cstddef>
#include <cstdint>

/* The X drawable that mirrors a port's pixels (the X drawing back end). */
struct lg_shape_drawable;

/* Frees a drawable and its X resources (the X drawing back end). */
void lg_shape_drawable_free(lg_shape_drawable *drawable);

/* Initialises the X font back end from the font resources reachable from
 * the current resource file (the font cache while it is being built). */
void lg_shape_font_init();
/* Writes the family name of the X back end's preferred system font into
 * name (a Pascal string of up to 255 characters); flags is 0. */
void lg_shape_sys_pref_font_family(StringPtr name, SInt16 flags);

/* The text font (txFont) of a graphics port. */
SInt16 lg_qd_port_text_font(GrafPtr port);

/* Image memory of the X back end for pixels built in memory: from the
 * shared-memory segment when it can, else from the C heap; nil when memory
 * ran out. Freed with lg_shape_imagem_free. */
void *lg_shape_imagem_alloc(std::size_t size);
void lg_shape_imagem_free(void *image);

/* The list of open ports (QuickDraw ports): a handle holding a 16-bit count
 * and, from the alignment of a pointer, that many port pointers, newest
 * first; nil before InitGraf. */
Handle lg_qd_port_list();
/* Puts a new port at the head of the port list (count + 1). */
void lg_qd_port_list_insert(GrafPtr port);
/* The size of the current port's font from the current font metrics
 * (QuickDraw text): 0 when there is none. */
SInt16 lg_qd_current_font_size();

/* Brings the bits of a bitmap or pixel map up to date from the X pixmap
 * that mirrors them (the pixels of CopyBits). */
void lg_qd_flush_bits(const BitMap *bits);

/* From pixel base address (an integer key) to the drawable that mirrors
 * those pixels; nil until QuickDraw sets up the screen. */
extern Object *lg_qd_drawable_table;

/* The last address looked up, its drawable (or none) and the table that
 * answered; cleared whenever the entry for that address is added or
 * removed. */
struct lg_qd_drawable_cache_entry {
    std::uintptr_t base;
    lg_shape_drawable *drawable;
    Object *table;
};
extern lg_qd_drawable_cache_entry lg_qd_drawable_cache;

/* Forgets baseAddr as the pixel base address of an offscreen image: removes
 * its entry, frees its drawable and clears the cache if it held the
 * address. Any other address: nothing happens. */
void lg_qd_remove_baseaddr(const void *baseAddr);
/* Enters the drawable that mirrors the pixels at baseAddr, in place of an
 * earlier one (which its owner frees); clears the cache if it held the
 * address. */
void lg_qd_new_port_info(const void *baseAddr, lg_shape_drawable *drawable);
/* The drawable that mirrors the pixels at baseAddr, or nil. */
lg_shape_drawable *lg_qd_drawable_for_base(const void *baseAddr);

/* The byte order of the direct pixels of new offscreen worlds: set sets it
 * and answers the one before. */
SInt16 lg_darudivo_gworld_byte_order(SInt16 order);
SInt16 lg_qd_gworld_byte_order_get();
/* Converts the pixels of a direct pixel map (deeper than 8 bits) in place
 * to the byte order given (1 to 4) and records it in the map: 0, or -50
 * for a map QuickDraw cannot draw, one of 8 bits or less, or an order
 * that is none of the four. */
OSErr lg_darudivo_change_byte_order(PixMapHandle pixMap, SInt16 order);
/* A drawing scale for a port: the Window Manager's for the screen (1), the
 * horizontal resolution of a colour port's pixel map (1), nothing for any
 * other classic port (0). */
SInt16 lg_darudivo_scale_for_dpi(GrafPtr port, double scale);

/* ---- The X drawing back end and the pixels, seen from QuickDraw ----------
 * The X back end builds these (shapes, the drawing state of a port, X
 * regions, fonts); the pixel code builds CopyBits, the colour table's
 * mirror in the X colormap and the software rasteriser. QuickDraw reaches
 * them through these declarations only: X objects are opaque here. */

/* A device-space shape (rectangle, oval, round rectangle, arc, polygon,
 * region) and the flat drawing state derived from a port. */
struct lg_shape;
struct lg_shape_ink;
struct lg_qd_pixels;

lg_shape *lg_shape_rect(const Rect *r);
lg_shape *lg_shape_oval(const Rect *r);
lg_shape *lg_shape_rrect(const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
lg_shape *lg_shape_arc(const Rect *r, SInt16 startAngle, SInt16 arcAngle);
/* A polygon of count points (v, h pairs). */
lg_shape *lg_shape_poly(const Point *points, SInt32 count);
void lg_shape_free(lg_shape *shape);
/* Draws the shape with the ink on the ink's X drawable. */
void lg_shape_draw(lg_shape_ink *ink, lg_shape *shape);
/* Whether the ink has an X drawable to draw on. */
Boolean lg_shape_ink_has_drawable(const lg_shape_ink *ink);
/* The soft failure of the last back-end call: 0, 2 (a transfer mode X
 * cannot draw), 4 (an allocation failed). */
extern SInt16 lg_shape_error;
/* The byte order of direct pixels the X server prefers (1 to 4). */
SInt16 lg_shape_preferred_pixel_byte_order();

/* The drawing state of the current port for a verb, nil when the port
 * cannot be drawn on (no port, no visible region, empty bounds, an empty
 * clip). With pixels, *pixels is set to what lg_qd_bits_pixels answers
 * for the port's pixels when that is known from the state kept (valid
 * until the port or its pixels change), else to nil. */
lg_shape_ink *lg_qd_state_from_port(GrafVerb verb, const lg_qd_pixels **pixels = nullptr);
/* 1 when the BitMap, PixMap or colour port's pixel map (bits as a port's
 * portBits) can be drawn by QuickDraw, with its pixels' base address, row
 * bytes (flags cleared), bounds, depth, colour table and byte order; 0
 * otherwise. Any output may be nil. A short colour table of an indexed
 * depth is grown to the depth's size. */
Boolean lg_qd_valid_pixmap(const BitMap *bits, Ptr *baseAddr, SInt16 *rowBytes, Rect *bounds, SInt16 *depth,
                           CTabHandle *ctab, SInt16 *byteOrder);
/* The 8-byte pattern and the X pixel pattern (0: none) with which a pixel
 * pattern draws; which is 0 for the pen, 1 the background, 2 the fill. An
 * RGB pattern used by the verb sets *pixel to its colour's index. */
void lg_qd_get_pixel_pattern(PixPatHandle pp, UInt8 pattern[8], std::uintptr_t *xPattern, GrafVerb verb,
                             int which, UInt32 *pixel);
/* The X mirror of the pixels of bits: with create set, an X pixmap made,
 * registered under the pixels' base address and (unless skipCopy) given
 * the current pixels; an existing mirror is answered as it is. Nil without
 * create, for the screen, for bits that are not valid (a warning) or when
 * the server cannot give the pixmap (the caller draws without it). */
lg_shape_drawable *lg_qd_drawable(const BitMap *bits, Boolean create, SInt32 skipCopy);
/* Drops the X mirror of the pixels of bits, for callers that changed the
 * pixels behind QuickDraw's back. */
void lg_darudivo_pixmap_changed(const BitMap *bits);
/* The region's area as a new shape the caller frees (copy set). */
lg_shape *lg_qd_rgn_shape(RgnHandle rgn, Boolean copy);
/* Adds the outline of a framed shape to the region being recorded. */
void lg_qd_rgn_append_shape(Handle rgn, lg_shape *shape);
/* 1 when both are the same handle or hold the same bytes; 0 for nil. */
Boolean lg_qd_equalrgn_quick(RgnHandle a, RgnHandle b);
/* The common tail of the shape bottlenecks: adds a frame to the region
 * being recorded, then draws the shape with the ink (through X, or in
 * software when X cannot draw the transfer mode) and frees it. */
void lg_qd_draw_shape(lg_shape *shape, lg_shape_ink *ink, GrafVerb verb);
/* Rasters the shape in software into the port's pixel memory. */
void lg_qd_tile_bits(lg_shape_ink *ink, lg_shape *shape);
/* Rasters a plain rectangle (port coordinates) in software into the port's
 * pixel memory without making a shape, when the ink maps the port one to
 * one onto its pixels and clips to a rectangle or not at all: true when it
 * drew, false when the shape must take the general path. pixels, when
 * given, is what lg_qd_state_from_port gave with the ink. */
bool lg_qd_tile_rect(lg_shape_ink *ink, const Rect &r, const lg_qd_pixels *pixels = nullptr);
/* Mirrors a changeable colour table of the device into the X colormap. */
void lg_qd_synchronize_color_table(GDHandle gd);
/* The picture recorder: appends an opcode and the call's arguments (the
 * arguments as the bottleneck received them, packed in order) to the
 * picture held in picSave. */
void lg_qd_pic_record(Handle picSave, UInt16 opcode, const void *args, std::size_t size);

#endif

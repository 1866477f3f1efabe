/* QuickDraw's internal calls for the rest of the emulation. For now only the
 * table of X drawables that mirror pixel base addresses, and the call that
 * forgets an address, which the Memory Manager makes for every pointer it
 * disposes of; QuickDraw fills the table when it makes offscreen images. */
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
/* Frees the X pixmap of a full-colour pixel pattern (the word its patXMap
 * handle holds). */
void lg_shape_pixpat_free(std::uint32_t pixmap);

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

/* The last address the bridge looked up and its drawable; cleared whenever
 * the entry for that address is added or removed. */
struct lg_qd_drawable_cache_entry {
    std::uintptr_t base;
    lg_shape_drawable *drawable;
};
extern lg_qd_drawable_cache_entry lg_qd_drawable_cache;

/* Forgets baseAddr as the pixel base address of an offscreen image: removes
 * its entry, frees its drawable and clears the cache if it held the
 * address. Any other address: nothing happens. */
void lg_qd_remove_baseaddr(const void *baseAddr);

#endif

/* The drawables of the X back end and the X objects they share, for the
 * back end's own files. */
#ifndef LORVO_QUICKDRAW_X_DRAWABLE_X_H
#define LORVO_QUICKDRAW_X_DRAWABLE_X_H

#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/x/shape_x.h"

struct lg_shape_drawable {
    std::uint32_t marker;
    Drawable xd;
    int depth, width, height;
    Pixmap stipple;
    lg_shape *clip;
    int kind; /* 0 a GUI window's X window, 1 an owned pixmap, 2 an owned window, 3 an image pixmap */
    void *window;
    GC gc;
    XGCValues cache;
    UInt8 pat[8];
    bool pat_inverted; /* the stipple holds the inverse of pat */
    bool inverted;
};

namespace lg_x {

/* The GUI layer's display, taken on first use; all planes of its depth. */
extern Display *display;
extern unsigned long all_planes;
/* The shared stipple context and the two 8 x 8 one-bit images (XYBitmap and
 * ZPixmap) over stipple_bits through which stipples are written. */
extern GC stipple_gc;
extern char stipple_bits[8];
extern XImage *xy_image;
extern XImage *z_image;
/* The contexts through which pixel patterns are written into their X
 * pixmaps, one per depth (a context serves only its own depth), made on
 * the first pattern of that depth. */
constexpr int kTileDepths = 33;
extern GC tile_gc[kTileDepths];
/* The depth of the X pixmap of a pixel pattern made here, 0 for any other
 * value: a tile is used only on drawables of its own depth. */
int pixpat_depth(std::uintptr_t pixmap);
void pixpat_remember(std::uintptr_t pixmap, int depth);
/* Forgets the pixel patterns and tile contexts of a display that is gone. */
void pixpat_forget();
/* An X pixmap on the root window, or None when the server cannot give it
 * (BadAlloc, or BadValue for a depth it has no pixmaps of). */
Pixmap create_pixmap_or_none(unsigned width, unsigned height, unsigned depth);

/* Takes the GUI layer's display (dropping the shared objects of an earlier
 * one); false when there is none. */
bool ensure_display();
/* The ink's transform as a shape transform. */
lg_shape_xform xform_of(const lg_shape_ink *ink);
/* Stops the program unless the drawable is alive. */
void check_drawable(const lg_shape_drawable *d);

} // namespace lg_x

#endif

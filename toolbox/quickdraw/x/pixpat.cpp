/* The X pixmaps of full-colour pixel patterns, which the graphics context
 * uses as tiles. The pixels come converted to the screen's depth and
 * colour table; pixels deeper than 8 bits are host-order words, as
 * QuickDraw keeps them in memory. */
#include "toolbox/quickdraw/x/drawable_x.h"

using namespace lg_x;

std::uintptr_t lg_shape_pixpat_create(const void *data, SInt32 rowBytes, SInt16 width, SInt16 height, SInt16 depth)
{
    lg_shape_error = 0;
    const int xdepth = depth == 32 ? 24 : depth;
    if (!data || rowBytes <= 0 || width <= 0 || height <= 0 || xdepth <= 0 || xdepth >= kTileDepths ||
        !ensure_display())
        return 0;
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    XImage *image = XCreateImage(display, visual, static_cast<unsigned>(xdepth), ZPixmap, 0,
                                 static_cast<char *>(const_cast<void *>(data)), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), xdepth <= 8 ? 16 : 32, rowBytes);
    if (!image) {
        lg_shape_error = 4;
        return 0;
    }
    image->byte_order = xdepth <= 8 ? MSBFirst : LSBFirst;
    image->bitmap_bit_order = MSBFirst;
    /* A server without pixmaps of that depth refuses it: no tile then, the
     * pattern's one-bit form draws instead. */
    const Pixmap pixmap = create_pixmap_or_none(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                                      static_cast<unsigned>(xdepth));
    if (!pixmap) {
        image->data = nullptr;
        XDestroyImage(image);
        lg_shape_error = 4;
        return 0;
    }
    if (!tile_gc[xdepth])
        tile_gc[xdepth] = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, tile_gc[xdepth], image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr;
    XDestroyImage(image);
    pixpat_remember(pixmap, xdepth);
    return pixmap;
}

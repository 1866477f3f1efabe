/* The X drawables that mirror Mac pixels: offscreen pixmaps with their
 * graphics contexts, freed with their X objects; the display they share;
 * the byte order of the display's pixels. */
#include "toolbox/quickdraw/x/drawable_x.h"

#include "toolbox/core/base.h"
#include "toolbox/gui/gui.h"

#include <cstdlib>
#include <cstring>

namespace lg_x {


bool ensure_display()
{
    Display *now = gui_get_display();
    if (display && display == now)
        return true;
    /* A new display: the shared objects of the old one are dropped. */
    display = now;
    stipple_gc = nullptr;
    pixpat_forget();
    for (XImage **im : {&xy_image, &z_image})
        if (*im) {
            (*im)->data = nullptr;
            XDestroyImage(*im);
            *im = nullptr;
        }
    if (!display)
        return false;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    all_planes = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
    return true;
}


void new_gc(lg_shape_drawable *d)
{
    d->marker = kLgShapeLive;
    d->cache = XGCValues{};
    d->cache.function = GXcopy;
    d->cache.plane_mask = AllPlanes;
    d->cache.foreground = 0;
    d->cache.background = 1;
    d->cache.line_width = 0;
    d->cache.fill_style = FillSolid;
    d->cache.stipple = None;
    d->cache.graphics_exposures = True;
    std::memset(d->pat, 0xFF, sizeof d->pat);
    d->clip = nullptr;
    XGCValues v{};
    v.graphics_exposures = True;
    /* A window not shown yet has no X window: no context until it has. */
    d->gc = d->xd ? XCreateGC(display, d->xd, GCGraphicsExposures, &v) : nullptr;
}

bool alloc_failed = false;
int (*previous_handler)(Display *, XErrorEvent *) = nullptr;
int alloc_error_handler(Display *dpy, XErrorEvent *e)
{
    if (e->error_code == BadAlloc || e->error_code == BadValue) {
        alloc_failed = true;
        return 0;
    }
    return previous_handler ? previous_handler(dpy, e) : 0;
}

Pixmap create_pixmap_or_none(unsigned width, unsigned height, unsigned depth)
{
    XSync(display, False);
    alloc_failed = false;
    previous_handler = XSetErrorHandler(alloc_error_handler);
    const Pixmap p = XCreatePixmap(display, DefaultRootWindow(display), width, height, depth);
    XSync(display, False);
    XSetErrorHandler(previous_handler);
    return alloc_failed ? None : p;
}

/* A zero-filled drawable record on the GUI layer's display; nil with
 * lg_shape_error 4 without a display or memory. */
lg_shape_drawable *new_record()
{
    lg_shape_error = 0;
    auto *d = ensure_display() ? static_cast<lg_shape_drawable *>(std::calloc(1, sizeof(lg_shape_drawable))) : nullptr;
    if (!d)
        lg_shape_error = 4;
    return d;
}

} // namespace lg_x

using namespace lg_x;

/* ---- Drawables ----------------------------------------------------------- */

lg_shape_drawable *lg_shape_pixmap_drawable(SInt16 width, SInt16 height, SInt16 depth)
{
    lg_shape_drawable *d = width > 0 && height > 0 ? new_record() : nullptr;
    if (!d)
        return nullptr;
    const int xdepth = depth == 32 ? 24 : depth;
    /* A server that cannot give a large mirror answers BadAlloc: the
     * callers draw without one. */
    const Pixmap p = create_pixmap_or_none(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                           static_cast<unsigned>(xdepth));
    if (p == None) {
        std::free(d);
        lg_warning("Failed to allocate pixmap");
        lg_shape_error = 4;
        return nullptr;
    }
    d->kind = 1;
    d->xd = p;
    d->depth = xdepth;
    d->width = width;
    d->height = height;
    new_gc(d);
    return d;
}

lg_shape_drawable *lg_shape_init_drawable(gui_window *window, SInt16 depth)
{
    lg_shape_drawable *d = new_record();
    if (!d)
        return nullptr;
    d->kind = 0;
    d->xd = static_cast<Drawable>(gui_window_get(window, kGwDrawable));
    d->depth = depth == 32 ? 24 : depth;
    d->window = window;
    new_gc(d);
    return d;
}

void lg_shape_update_drawable(lg_shape_drawable *d, std::uintptr_t xWindow)
{
    check_drawable(d);
    /* The context was made for the old window: a new one, with a cache of
     * its default values; the clip and stipple go with the old one. */
    if (d->gc)
        XFreeGC(display, d->gc);
    if (d->stipple)
        XFreePixmap(display, d->stipple);
    d->stipple = None;
    if (d->clip)
        lg_shape_free(d->clip);
    d->xd = static_cast<Drawable>(xWindow);
    new_gc(d);
}

int lg_shape_drawable_put_pixels(lg_shape_drawable *d, const void *base, SInt32 rowBytes, SInt16 depth,
                                 SInt16 width, SInt16 height)
{
    check_drawable(d);
    const int xdepth = depth == 32 ? 24 : depth;
    if (!base || !d->gc || rowBytes <= 0 || width <= 0 || height <= 0 || xdepth != d->depth ||
        (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return 0;
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    XImage *image = XCreateImage(display, visual, static_cast<unsigned>(xdepth), depth == 1 ? XYBitmap : ZPixmap, 0,
                                 static_cast<char *>(const_cast<void *>(base)), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 8, rowBytes);
    if (!image)
        return 0;
    /* Deep pixels are host-order words in memory; one-bit rows have their
     * leftmost pixel in the top bit. */
    image->byte_order = depth > 8 ? LSBFirst : MSBFirst;
    image->bitmap_bit_order = MSBFirst;
    XPutImage(display, d->xd, d->gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    image->data = nullptr;
    XDestroyImage(image);
    return 1;
}

Boolean lg_shape_drawable_has_clip(lg_shape_drawable *d)
{
    check_drawable(d);
    return d->clip ? 1 : 0;
}

std::uintptr_t lg_shape_drawable_xid(lg_shape_drawable *d)
{
    check_drawable(d);
    return d->xd;
}

std::uintptr_t lg_shape_drawable_gc(lg_shape_drawable *d)
{
    check_drawable(d);
    return reinterpret_cast<std::uintptr_t>(d->gc);
}


SInt16 lg_shape_preferred_pixel_byte_order()
{
    if (!ensure_display())
        return 0;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    if (depth <= 8)
        return 0;
    XVisualInfo want{};
    want.depth = depth;
    int n = 0;
    XVisualInfo *list = XGetVisualInfo(display, VisualDepthMask, &want, &n);
    SInt16 order = 2;
    if (list && n > 0) {
        const unsigned long green = list[0].green_mask, red = list[0].red_mask;
        if (green == 0xFF00)
            order = red == 0xFF0000 ? 1 : 2;
        else if (green == 0xFF0000)
            order = red == 0xFF000000ul ? 3 : 4;
        else
            lg_warning("lg_shape_preferred_pixel_byte_order: green mask 0x%lx", green);
    }
    if (list)
        XFree(list);
    return order;
}

/* What every drawable shares, and the freeing of a drawable: apart from
 * making drawables, so that code that only frees them (the Memory
 * Manager, through the table of pixel base addresses) does not bring in
 * the GUI layer. */
#include "toolbox/quickdraw/x/drawable_x.h"

#include "toolbox/core/base.h"

#include <cstdlib>

namespace lg_x {

Display *display = nullptr;
unsigned long all_planes = 0;
GC stipple_gc = nullptr;
char stipple_bits[8];
XImage *xy_image = nullptr;
XImage *z_image = nullptr;

void check_drawable(const lg_shape_drawable *d)
{
    if (!d || d->marker != kLgShapeLive)
        lg_error("attempt to draw on dead drawable");
}

} // namespace lg_x

using namespace lg_x;

void lg_shape_drawable_free(lg_shape_drawable *d)
{
    check_drawable(d);
    if (d->stipple)
        XFreePixmap(display, d->stipple);
    if (d->gc)
        XFreeGC(display, d->gc);
    if (d->clip)
        lg_shape_free(d->clip);
    if (d->kind == 1 || d->kind == 3)
        XFreePixmap(display, d->xd);
    else if (d->kind == 2)
        XDestroyWindow(display, d->xd);
    d->marker = 0;
    std::free(d);
}

/* What every drawable shares, and the freeing of a drawable: apart from
 * making drawables, so that code that only frees them (the Memory
 * Manager, through the table of pixel base addresses) does not bring in
 * the GUI layer. */
#include "toolbox/quickdraw/x/drawable_x.h"

#include "toolbox/core/base.h"

#include <cstdlib>
#include <unordered_map>

namespace lg_x {

Display *display = nullptr;
unsigned long all_planes = 0;
GC stipple_gc = nullptr;
char stipple_bits[8];
XImage *xy_image = nullptr;
XImage *z_image = nullptr;

GC tile_gc[kTileDepths] = {};

namespace {

std::unordered_map<std::uintptr_t, int> &pattern_depths()
{
    static std::unordered_map<std::uintptr_t, int> depths;
    return depths;
}

} // namespace

int pixpat_depth(std::uintptr_t pixmap)
{
    const auto &depths = pattern_depths();
    const auto it = depths.find(pixmap);
    return it == depths.end() ? 0 : it->second;
}

void pixpat_remember(std::uintptr_t pixmap, int depth)
{
    pattern_depths()[pixmap] = depth;
}

void pixpat_forget()
{
    pattern_depths().clear();
    for (GC &gc : tile_gc)
        gc = nullptr;
}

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

void lg_shape_pixpat_free(std::uintptr_t pixmap)
{
    /* Only a pattern made on this display: a value left from another one
     * (or none at all) names nothing of ours. */
    if (!pixmap || !display || !pixpat_depth(pixmap))
        return;
    pattern_depths().erase(pixmap);
    XFreePixmap(display, static_cast<Pixmap>(pixmap));
}

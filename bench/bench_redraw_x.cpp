/* The X side of the graph-window redraw benchmark, on the display the
 * program's GUI layer opened: the baseline draws the same node frames
 * directly with Xlib into a pixmap and copies it to the window once, and
 * scrolls by copying the window's pixels within itself. */
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct RedrawFrame {
    short top, left, bottom, right;
};

namespace {
Pixmap pixmap = 0;
GC gc = nullptr;
int pixmap_w = 0, pixmap_h = 0;
} // namespace

bool x_redraw_open(std::uintptr_t window, int width, int height)
{
    Display *d = gui_globals.display;
    if (!d)
        return false;
    const int screen = DefaultScreen(d);
    pixmap = XCreatePixmap(d, static_cast<Drawable>(window), static_cast<unsigned>(width),
                           static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(d, screen)));
    gc = XCreateGC(d, static_cast<Drawable>(window), 0, nullptr);
    pixmap_w = width;
    pixmap_h = height;
    XSync(d, False);
    return pixmap != 0 && gc != nullptr;
}

void x_redraw_direct(std::uintptr_t window, const std::vector<RedrawFrame> &frames)
{
    Display *d = gui_globals.display;
    const int screen = DefaultScreen(d);
    XSetForeground(d, gc, WhitePixel(d, screen));
    XFillRectangle(d, pixmap, gc, 0, 0, static_cast<unsigned>(pixmap_w), static_cast<unsigned>(pixmap_h));
    XSetForeground(d, gc, BlackPixel(d, screen));
    for (const RedrawFrame &f : frames)
        XDrawRectangle(d, pixmap, gc, f.left, f.top, static_cast<unsigned>(f.right - f.left - 1),
                       static_cast<unsigned>(f.bottom - f.top - 1));
    XCopyArea(d, pixmap, static_cast<Drawable>(window), gc, 0, 0, static_cast<unsigned>(pixmap_w),
              static_cast<unsigned>(pixmap_h), 0, 0);
    XSync(d, False);
}

void x_redraw_scroll(std::uintptr_t window, int dh, int dv)
{
    Display *d = gui_globals.display;
    XCopyArea(d, static_cast<Drawable>(window), static_cast<Drawable>(window), gc, 0, 0,
              static_cast<unsigned>(pixmap_w), static_cast<unsigned>(pixmap_h), dh, dv);
    XSync(d, False);
}

void x_redraw_sync()
{
    XSync(gui_globals.display, False);
}

void x_redraw_close()
{
    Display *d = gui_globals.display;
    if (!d)
        return;
    if (gc)
        XFreeGC(d, gc);
    if (pixmap)
        XFreePixmap(d, pixmap);
    gc = nullptr;
    pixmap = 0;
    XSync(d, False);
}

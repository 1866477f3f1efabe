/* The X side of the graph-window redraw benchmark, on the display the
 * program's GUI layer opened: the baseline draws the same node frames
 * directly with Xlib into a pixmap and copies it to the window once, and
 * scrolls by copying the window's pixels within itself. */
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

// bench_redraw.cpp defines this struct again and passes vectors of it here, so the two definitions
// must stay identical. Right and bottom are exclusive.
struct RedrawFrame {
    short top, left, bottom, right;
};

namespace {
// Set by x_redraw_open and used unchecked by the drawing functions, so a successful open must come
// before them.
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
    // Waits for the server to handle the creation requests, keeping them out of the first timed
    // round.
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
    // XDrawRectangle inks one pixel more than the width and height it is given, hence the minus 1:
    // a frame from left 0 to right 30 passes 29 and covers columns 0 to 29.
    for (const RedrawFrame &f : frames)
        XDrawRectangle(d, pixmap, gc, f.left, f.top, static_cast<unsigned>(f.right - f.left - 1),
                       static_cast<unsigned>(f.bottom - f.top - 1));
    XCopyArea(d, pixmap, static_cast<Drawable>(window), gc, 0, 0, static_cast<unsigned>(pixmap_w),
              static_cast<unsigned>(pixmap_h), 0, 0);
    // Xlib only queues requests; waiting here makes the caller's elapsed time include the server's
    // drawing.
    XSync(d, False);
}

// Moves along one axis per call: a nonzero dh replaces the strip worked out from dv. With a height
// of 600 and dv = -16, the pixels move up and the strip is rows 584 to 599.
void x_redraw_scroll(std::uintptr_t window, int dh, int dv, int originV, const std::vector<RedrawFrame> &frames)
{
    Display *d = gui_globals.display;
    XCopyArea(d, static_cast<Drawable>(window), static_cast<Drawable>(window), gc, 0, 0,
              static_cast<unsigned>(pixmap_w), static_cast<unsigned>(pixmap_h), dh, dv);
    /* The strip the copy uncovers, erased and drawn again: what a scroll
     * must do besides moving pixels. */
    XRectangle strip{0, static_cast<short>(dv > 0 ? 0 : pixmap_h + dv), static_cast<unsigned short>(pixmap_w),
                     static_cast<unsigned short>(dv > 0 ? dv : -dv)};
    if (dh)
        strip = {static_cast<short>(dh > 0 ? 0 : pixmap_w + dh), 0, static_cast<unsigned short>(dh > 0 ? dh : -dh),
                 static_cast<unsigned short>(pixmap_h)};
    const int screen = DefaultScreen(d);
    // Frames that straddle the strip's edge are drawn whole, so the clip keeps them off the pixels
    // just moved.
    XSetClipRectangles(d, gc, 0, 0, &strip, 1, Unsorted);
    XSetForeground(d, gc, WhitePixel(d, screen));
    XFillRectangle(d, static_cast<Drawable>(window), gc, strip.x, strip.y, strip.width, strip.height);
    XSetForeground(d, gc, BlackPixel(d, screen));
    for (const RedrawFrame &f : frames) {
        // From sheet to window coordinates: with originV 16, a frame at 590 to 610 lands at 574 to
        // 594 and crosses a strip starting at 584.
        const int top = f.top - originV, bottom = f.bottom - originV;
        if (bottom <= strip.y || top >= strip.y + strip.height || f.right <= strip.x || f.left >= strip.x + strip.width)
            continue;
        XDrawRectangle(d, static_cast<Drawable>(window), gc, f.left, top, static_cast<unsigned>(f.right - f.left - 1),
                       static_cast<unsigned>(bottom - top - 1));
    }
    // The GC is shared, so a clip left in place would confine the next copy or redraw to this
    // strip.
    XSetClipMask(d, gc, None);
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
    // Cleared so that a second close frees nothing twice.
    gc = nullptr;
    pixmap = 0;
    XSync(d, False);
}

/* The pixels of the window that are not white: what a redraw put there. */
long x_redraw_dark_pixels(std::uintptr_t window)
{
    Display *d = gui_globals.display;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, static_cast<Window>(window), &a))
        return -1;
    // The server handles a connection's requests in order, so the image includes drawing already
    // requested on this display.
    XImage *image = XGetImage(d, static_cast<Drawable>(window), 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long dark = 0;
    // The mask keeps the low 24 bits, so anything above them does not make a white pixel count as
    // dark.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++dark;
    XDestroyImage(image);
    return dark;
}

/*
 * Keeps one X connection for the process, hands it to the GUI layer through gui_globals, and uses
 * it to draw and to read back what tests compare. Apart from x_picture and x_hilited, which work
 * on pixel vectors alone, the drawing and reading functions need x_display_open to have succeeded
 * first. Pixels travel as one vector, row by row. Reference drawings are made on a scratch pixmap
 * and read through the same x_pixels as any other drawable, so the vectors can be compared
 * directly.
 */
#include "tests/common/x_display_support.h"

#include "tests/common/test_support.h"
#include "toolbox/gui/xapp.h"

#include <cstdio>
#include <cstdlib>

namespace lorvo_test {

namespace {

Display *display = nullptr;
// Set by record_error and cleared by x_drawable_alive just before its query, so that it speaks of
// that query alone.
bool x_error = false;

// Stands in for Xlib's default handler, which would print the error and end the process. Xlib
// ignores the value returned.
int record_error(Display *, XErrorEvent *)
{
    x_error = true;
    return 0;
}

} // namespace

// Once the connection is open, later calls reuse it whatever fixture they name; after a failed
// open the next call tries again.
bool x_display_open(const std::string &fixture)
{
    /* One connection for the whole process: the X back end keeps objects
     * of the display it first used. */
    if (!display)
        display = XOpenDisplay(display_name(fixture).c_str());
    gui_globals.display = display;
    return display != nullptr;
}

// The connection itself stays open, so a later x_display_open only puts the pointer back. The sync
// first lets the server finish the requests still queued.
void x_display_close()
{
    if (display)
        XSync(display, False);
    gui_globals.display = nullptr;
}

int x_display_depth()
{
    return DefaultDepth(display, DefaultScreen(display));
}

bool x_drawable_alive(std::uintptr_t xid)
{
    // Errors of earlier requests must reach the handler already in place before the flag is
    // cleared, or a stale one would make a living drawable look gone.
    XSync(display, False);
    x_error = false;
    auto previous = XSetErrorHandler(record_error);
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    XGetGeometry(display, xid, &root, &x, &y, &w, &h, &border, &depth);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !x_error;
}

std::vector<std::uint32_t> x_pixels(std::uintptr_t xid, int x, int y, int w, int h)
{
    XSync(display, False);
    // Without an image the loop is skipped and the answer is empty, not w * h long.
    XImage *im = XGetImage(display, xid, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    for (int r = 0; im && r < h; ++r)
        for (int c = 0; c < w; ++c)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(im, c, r)));
    if (im)
        XDestroyImage(im);
    return out;
}

void x_fill(std::uintptr_t xid, int w, int h, std::uint32_t pixel)
{
    GC gc = XCreateGC(display, xid, 0, nullptr);
    XSetForeground(display, gc, pixel);
    XFillRectangle(display, xid, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(display, gc);
}

// The list a holds x, y, width and height for a rectangle; for an arc also the start and extent in
// 64ths of a degree (90 degrees is 5760); for a line its two end points. The caller must pass that
// many values.
std::vector<std::uint32_t> x_reference(XRef what, int w, int h, std::uint32_t back, std::uint32_t fore,
                                       const std::vector<int> &a)
{
    Pixmap p = XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(w), static_cast<unsigned>(h),
                             static_cast<unsigned>(x_display_depth()));
    // A new pixmap's contents are undefined, so every pixel is set before the shape is drawn.
    x_fill(p, w, h, back);
    GC gc = XCreateGC(display, p, 0, nullptr);
    XSetForeground(display, gc, fore);
    switch (what) {
    case XRef::fill_rect:
        XFillRectangle(display, p, gc, a[0], a[1], static_cast<unsigned>(a[2]), static_cast<unsigned>(a[3]));
        break;
    case XRef::fill_arc:
        XFillArc(display, p, gc, a[0], a[1], static_cast<unsigned>(a[2]), static_cast<unsigned>(a[3]), a[4], a[5]);
        break;
    case XRef::line:
        // Width 1 asks for the line whose pixels the X protocol defines exactly; the default width
        // 0 leaves them to the server.
        XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
        XDrawLine(display, p, gc, a[0], a[1], a[2], a[3]);
        break;
    }
    XFreeGC(display, gc);
    std::vector<std::uint32_t> out = x_pixels(p, 0, 0, w, h);
    XFreePixmap(display, p);
    return out;
}

// Each rectangle is drawn on a pixmap of its own and only its fore pixels are copied over, so
// overlaps merge and an empty list gives all back.
std::vector<std::uint32_t> x_reference_rects(int w, int h, std::uint32_t back, std::uint32_t fore,
                                             const std::vector<std::vector<int>> &rects)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h), back);
    for (const std::vector<int> &r : rects) {
        const std::vector<std::uint32_t> one = x_reference(XRef::fill_rect, w, h, back, fore, r);
        for (std::size_t i = 0; i < out.size() && i < one.size(); ++i)
            if (one[i] == fore)
                out[i] = fore;
    }
    return out;
}

std::string x_picture(const std::vector<std::uint32_t> &p, int w, std::uint32_t back, std::uint32_t fore,
                      std::uint32_t hilite)
{
    std::string s;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Tested in this order: if back and fore are the same value, the pixel prints as '.'.
        s += p[i] == back ? '.' : p[i] == fore ? '#' : p[i] == hilite ? 'h' : '?';
        if ((i + 1) % static_cast<std::size_t>(w) == 0)
            s += '\n';
    }
    return s;
}

std::vector<std::uint32_t> x_hilited(std::vector<std::uint32_t> p, int w, const std::vector<int> &box,
                                     std::uint32_t back, std::uint32_t hilite)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        // With w = 10, index 23 is x 3, y 2; a box of 3, 2, 5, 4 takes in x 3 to 4 and y 2 to 3,
        // so that pixel is exchanged.
        const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        if (x < box[0] || x >= box[2] || y < box[1] || y >= box[3])
            continue;
        if (p[i] == back)
            p[i] = hilite;
        else if (p[i] == hilite)
            p[i] = back;
    }
    return p;
}

XGcState x_gc_state(std::uintptr_t gc)
{
    XGCValues v{};
    XGetGCValues(display, reinterpret_cast<GC>(gc),
                 GCFunction | GCForeground | GCBackground | GCFillStyle | GCLineWidth | GCTileStipXOrigin |
                     GCTileStipYOrigin,
                 &v);
    return {v.function, v.foreground, v.background, v.fill_style, v.line_width, v.ts_x_origin, v.ts_y_origin};
}

std::vector<std::uint8_t> x_gc_stipple(std::uintptr_t gc)
{
    XGCValues v{};
    XGetGCValues(display, reinterpret_cast<GC>(gc), GCStipple, &v);
    std::vector<std::uint8_t> rows;
    // Xlib keeps all bits set for a stipple that was never given; that is no pixmap, and reading
    // it would raise an X error.
    if (!v.stipple || v.stipple == static_cast<Pixmap>(~0ul))
        return rows;
    XSync(display, False);
    XImage *im = XGetImage(display, v.stipple, 0, 0, 8, 8, 1, ZPixmap);
    for (int y = 0; im && y < 8; ++y) {
        std::uint8_t row = 0;
        // The leftmost pixel is shifted furthest: a row with only its first and last pixels set
        // becomes 0x81.
        for (int x = 0; x < 8; ++x)
            row = static_cast<std::uint8_t>(row << 1 | (XGetPixel(im, x, y) & 1));
        rows.push_back(row);
    }
    if (im)
        XDestroyImage(im);
    return rows;
}

bool x_screenshot(std::uintptr_t xid, int w, int h, const std::string &png)
{
    XSync(display, False);
    XImage *im = XGetImage(display, xid, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!im)
        return false;
    // The picture is written as a PPM first, which stays beside the PNG after the conversion.
    const std::string ppm = png + ".ppm";
    FILE *f = std::fopen(ppm.c_str(), "wb");
    if (!f) {
        XDestroyImage(im);
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    Colormap cmap = DefaultColormap(display, DefaultScreen(display));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            XColor colour{};
            colour.pixel = XGetPixel(im, c, r);
            if (visual->c_class == TrueColor) {
                colour.red = static_cast<unsigned short>(((colour.pixel >> 16) & 0xFF) * 257);
                colour.green = static_cast<unsigned short>(((colour.pixel >> 8) & 0xFF) * 257);
                colour.blue = static_cast<unsigned short>((colour.pixel & 0xFF) * 257);
            } else {
                XQueryColor(display, cmap, &colour);
            }
            // X colour channels have 16 bits and this PPM takes 8, so the high byte is kept: 0x80
            // * 257 is 0x8080, which gives 0x80 again.
            const unsigned char rgb[3] = {static_cast<unsigned char>(colour.red >> 8),
                                          static_cast<unsigned char>(colour.green >> 8),
                                          static_cast<unsigned char>(colour.blue >> 8)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
    XDestroyImage(im);
    const std::string cmd = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

} // namespace lorvo_test

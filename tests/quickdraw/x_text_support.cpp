/*
 * Draws, reads back and measures through Xlib on the connection the X application opened.
 * xtext_open has to succeed first, as it sets the display pointer that the pixmap, pixel and font
 * helpers use unchecked. Pixmaps and drawables travel as plain integers, and the caller frees the
 * pixmaps it asked for. xtext_font_loads stands apart, with a connection it opens and closes
 * itself.
 */
#include "tests/quickdraw/x_text_support.h"
#include "tests/quickdraw/x_app_support.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lorvo_test {

namespace {

Display *dpy = nullptr;

} // namespace

bool xtext_open(const std::string &display_name)
{
    if (display_name.empty())
        return false;
    // An empty string means success, also when the application already runs on this same display,
    // so opening twice is harmless; another display name gives false.
    if (!start_gui_application(display_name).empty())
        return false;
    dpy = gui_globals.display;
    return dpy != nullptr;
}

void xtext_close()
{
    /* The X font back end keeps its fonts for the life of the display it
     * opened them on, which is the process's: the connection stays. */
}

std::uintptr_t xtext_pixmap(int width, int height, bool black)
{
    const int screen = DefaultScreen(dpy);
    Pixmap p = XCreatePixmap(dpy, RootWindow(dpy, screen), static_cast<unsigned>(width),
                             static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(dpy, screen)));
    // The contents of a new pixmap are undefined until something is drawn, so it is filled before
    // the caller sees it.
    xtext_fill(p, width, height, black);
    return p;
}

void xtext_fill(std::uintptr_t drawable, int width, int height, bool black)
{
    const int screen = DefaultScreen(dpy);
    GC gc = XCreateGC(dpy, static_cast<Drawable>(drawable), 0, nullptr);
    XSetForeground(dpy, gc, black ? BlackPixel(dpy, screen) : WhitePixel(dpy, screen));
    XFillRectangle(dpy, static_cast<Drawable>(drawable), gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XFreeGC(dpy, gc);
    XSync(dpy, False);
}

int xtext_depth()
{
    return DefaultDepth(dpy, DefaultScreen(dpy));
}

void xtext_free_pixmap(std::uintptr_t pixmap)
{
    XFreePixmap(dpy, static_cast<Pixmap>(pixmap));
}

std::uint32_t xtext_black()
{
    return static_cast<std::uint32_t>(BlackPixel(dpy, DefaultScreen(dpy)));
}

std::uint32_t xtext_white()
{
    return static_cast<std::uint32_t>(WhitePixel(dpy, DefaultScreen(dpy)));
}

std::uint32_t xtext_pixel(std::uintptr_t drawable, int x, int y)
{
    XSync(dpy, False);
    XImage *image = XGetImage(dpy, static_cast<Drawable>(drawable), x, y, 1, 1, AllPlanes, ZPixmap);
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

int xtext_count(std::uintptr_t drawable, int x0, int y0, int x1, int y1, std::uint32_t pixel)
{
    // An empty or inverted rectangle counts nothing; its negative size would otherwise become a
    // huge unsigned one. With x0 = 10 and x1 = 13, columns 10, 11 and 12 are read.
    if (x1 <= x0 || y1 <= y0)
        return 0;
    XSync(dpy, False);
    XImage *image = XGetImage(dpy, static_cast<Drawable>(drawable), x0, y0, static_cast<unsigned>(x1 - x0),
                              static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    int n = 0;
    // The image has its own origin, so the loops start at 0 and not at x0, y0.
    for (int y = 0; y < y1 - y0; ++y)
        for (int x = 0; x < x1 - x0; ++x)
            if (XGetPixel(image, x, y) == pixel)
                ++n;
    XDestroyImage(image);
    return n;
}

int xtext_width(const std::string &font, const std::string &text)
{
    XFontStruct *f = XLoadQueryFont(dpy, font.c_str());
    // -1 tells a font that did not load from an empty text, whose width is 0.
    if (!f)
        return -1;
    const int w = XTextWidth(f, text.data(), static_cast<int>(text.size()));
    XFreeFont(dpy, f);
    return w;
}

void xtext_extents(const std::string &font, int *ascent, int *descent)
{
    XFontStruct *f = XLoadQueryFont(dpy, font.c_str());
    *ascent = f ? f->ascent : -1;
    *descent = f ? f->descent : -1;
    if (f)
        XFreeFont(dpy, f);
}

unsigned long xtext_next_request()
{
    // Reading the number sends nothing itself, so two readings can be subtracted: 120 and then 123
    // mean three requests in between.
    return dpy ? NextRequest(dpy) : 0;
}

bool xtext_font_loads(const std::string &display_name, const std::string &font)
{
    // Being a separate connection, it leaves the numbers of xtext_next_request alone and works
    // before xtext_open.
    Display *own = XOpenDisplay(display_name.c_str());
    if (!own)
        return false;
    XFontStruct *f = XLoadQueryFont(own, font.c_str());
    if (f)
        XFreeFont(own, f);
    XCloseDisplay(own);
    return f != nullptr;
}

} // namespace lorvo_test

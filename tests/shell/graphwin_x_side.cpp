/*
 * Reads back from the X server what a window shows and where it lies, over the toolbox's own
 * display connection.
 */
#include "tests/shell/graphwin_x_side.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lorvo_test {

std::vector<std::uint32_t> gw_pixels(std::uintptr_t xid, int x, int y, int w, int h)
{
    std::vector<std::uint32_t> p;
    Display *d = gui_get_display();
    XSync(d, False);
    XImage *im = XGetImage(d, static_cast<Drawable>(xid), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                           AllPlanes, ZPixmap);
    // A rectangle the server cannot deliver gives an empty vector, so callers must check the size
    // before indexing.
    if (!im)
        return p;
    p.reserve(static_cast<std::size_t>(w * h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            p.push_back(static_cast<std::uint32_t>(XGetPixel(im, i, j)));
    XDestroyImage(im);
    return p;
}

std::uint32_t gw_black()
{
    Display *d = gui_get_display();
    return static_cast<std::uint32_t>(BlackPixel(d, DefaultScreen(d)));
}

std::uint32_t gw_white()
{
    Display *d = gui_get_display();
    return static_cast<std::uint32_t>(WhitePixel(d, DefaultScreen(d)));
}

bool gw_covered_rect(std::uintptr_t over, std::uintptr_t in, int *x, int *y, int *w, int *h)
{
    Display *d = gui_get_display();
    XSync(d, False);
    Window haut = static_cast<Window>(over);
    // Climbs to the ancestor just below the root, since a window manager may have put the window
    // inside its frame.
    for (;;) {
        Window racine = 0, parent = 0, *enfants = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, haut, &racine, &parent, &enfants, &n))
            return false;
        if (enfants)
            XFree(enfants);
        if (parent == racine || parent == 0)
            break;
        haut = parent;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, haut, &a))
        return false;
    Window enfant = 0;
    int gx = 0, gy = 0;
    // The attributes give the border's outer corner relative to the root, but a width and height
    // without the border: 100 wide with a border of 2 covers 104.
    if (!XTranslateCoordinates(d, a.root, static_cast<Window>(in), a.x, a.y, &gx, &gy, &enfant))
        return false;
    *x = gx;
    *y = gy;
    *w = a.width + 2 * a.border_width;
    *h = a.height + 2 * a.border_width;
    return true;
}

} // namespace lorvo_test

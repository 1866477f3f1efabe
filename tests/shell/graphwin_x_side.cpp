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

} // namespace lorvo_test

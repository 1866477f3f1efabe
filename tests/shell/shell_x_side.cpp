/* The X side of the shell's window suites. */
#include "tests/shell/shell_x_side.h"

#include "toolbox/gui/gui.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace lorvo_test {

namespace {

/* The value of one colour channel of a pixel, widened to 8 bits. */
std::uint32_t canal(unsigned long pixel, unsigned long masque)
{
    // An empty mask has no set bit for the loop below to stop at.
    if (!masque)
        return 0;
    int decalage = 0;
    while (!((masque >> decalage) & 1))
        ++decalage;
    const unsigned long max = masque >> decalage;
    // Scaling by the channel's own maximum makes full intensity 255 at any depth: mask 0xF800
    // gives a shift of 11 and a maximum of 31, so 31 becomes 255 and 16 becomes 131.
    return static_cast<std::uint32_t>(((pixel & masque) >> decalage) * 255 / max);
}

} // namespace

std::vector<std::uint32_t> sx_rgb_pixels(std::uintptr_t xid, int x, int y, int w, int h)
{
    std::vector<std::uint32_t> out;
    Display *d = gui_get_display();
    if (!d || !xid || w <= 0 || h <= 0)
        return out;
    // Requests still buffered must be carried out first, or the image could show what the drawable
    // held before them.
    XSync(d, False);
    XImage *image = XGetImage(d, static_cast<Drawable>(xid), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return out;
    Visual *v = DefaultVisual(d, DefaultScreen(d));
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            // Rows follow one another from the top, so pixel (i, j) lands at index j * w + i.
            out.push_back(canal(p, v->red_mask) << 16 | canal(p, v->green_mask) << 8 | canal(p, v->blue_mask));
        }
    XDestroyImage(image);
    return out;
}

bool sx_screenshot(std::uintptr_t xid, const std::string &png)
{
    Display *d = gui_get_display();
    if (!d)
        return false;
    XSync(d, False);
    const std::string cmd = "xwd -silent -display '" + std::string(DisplayString(d)) + "' -id " +
                            std::to_string(xid) + " | convert xwd:- '" + png + "' 2>/dev/null";
    // The shell reports the status of the pipe's last command, convert.
    return std::system(cmd.c_str()) == 0;
}

} // namespace lorvo_test

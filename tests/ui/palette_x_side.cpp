/* The second client of palette_x_side.h. */
#include "tests/ui/palette_x_side.h"

#include "tests/common/test_support.h"
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lorvo_test {

namespace {

// Shared by the px_ calls; px_open must have succeeded before the others, which use the connection
// without a check.
Display *other = nullptr;

/* The server has every request the application made before the read: a
 * round trip on the application's connection, no wait for time. */
void sync_application()
{
    XSync(gui_globals.display, False);
}

// Asked of the server on each call, so the answer is the colormap the window has now.
Colormap colormap_of(std::uintptr_t window)
{
    XWindowAttributes a{};
    XGetWindowAttributes(other, static_cast<Window>(window), &a);
    return a.colormap;
}

} // namespace

bool px_open(const char *fixture)
{
    // Opened once and kept: later calls ignore fixture. A failed open leaves null, so the next
    // call tries again.
    if (!other)
        other = XOpenDisplay(display_name(fixture).c_str());
    return other != nullptr;
}

std::uint32_t px_pixel(std::uintptr_t window, int x, int y)
{
    sync_application();
    XImage *image = XGetImage(other, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    // All ones reports a failed read.
    if (!image)
        return 0xFFFFFFFFu;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

void px_cell(std::uintptr_t window, std::uint32_t pixel, std::uint16_t rgb[3])
{
    sync_application();
    XColor c{};
    c.pixel = pixel;
    XQueryColor(other, colormap_of(window), &c);
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
}

int px_cell_tolerance()
{
    const int bits = DefaultVisual(other, DefaultScreen(other))->bits_per_rgb;
    // With 8 significant bits the tolerance is 0xFFFF >> 8 = 0x00FF, all that the lost low byte
    // can hold; with 16 nothing is lost.
    return bits >= 16 ? 0 : (0xFFFF >> bits);
}

std::string px_visual_class(std::uintptr_t window)
{
    XWindowAttributes a{};
    XGetWindowAttributes(other, static_cast<Window>(window), &a);
    // -1 is no X visual class, so a missing visual ends in "none".
    switch (a.visual ? a.visual->c_class : -1) {
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case StaticColor: return "StaticColor";
    case GrayScale: return "GrayScale";
    case StaticGray: return "StaticGray";
    case DirectColor: return "DirectColor";
    default: return "none";
    }
}

} // namespace lorvo_test

/* gtest is not used here: Xlib's macros stay in this file. */
#include "tests/quickdraw/x_colormap_support.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

namespace lorvo_test {

std::string xcm_hold_cells(const std::string &display, const std::uint16_t (*rgb)[3], int count,
                           std::uint32_t *pixels)
{
    /* Kept open for the life of the process, as a client that holds cells. */
    static Display *other = nullptr;
    if (!other)
        other = XOpenDisplay(display.c_str());
    if (!other)
        return "cannot open " + display;
    const Colormap map = DefaultColormap(other, DefaultScreen(other));
    for (int i = 0; i < count; ++i) {
        XColor c{};
        c.red = rgb[i][0];
        c.green = rgb[i][1];
        c.blue = rgb[i][2];
        if (!XAllocColor(other, map, &c))
            return "XAllocColor refused";
        pixels[i] = static_cast<std::uint32_t>(c.pixel);
    }
    XSync(other, False);
    return "";
}

void xcm_query(std::uint32_t pixel, std::uint16_t rgb[3])
{
    XColor c{};
    c.pixel = pixel;
    XQueryColor(gui_globals.display, gui_globals.colormap, &c);
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
}

int xcm_bits_per_rgb()
{
    return DefaultVisual(gui_globals.display, DefaultScreen(gui_globals.display))->bits_per_rgb;
}

} // namespace lorvo_test

/* The X side of the desk accessory suites. */
#include "tests/ui/desk_x_side.h"

#include "tests/gui/app_start.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace lorvo_test {
namespace {

std::string display;

} // namespace

bool desk_start_x()
{
    if (!display.empty())
        return true;
    configure_for_start_up();
    if (!start_gui_app("X11_DESK"))
        return false;
    display = DisplayString(gui_globals.display);
    return true;
}

bool desk_xdotool(const std::string &arguments)
{
    const std::string command = "DISPLAY=" + display + " " + LORVO_XDOTOOL + " " + arguments;
    return std::system(command.c_str()) == 0;
}

bool desk_click(int x, int y)
{
    return desk_xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
}

bool desk_screen_png(int x, int y, int w, int h, const std::string &png)
{
    const std::string command = "DISPLAY=" + display + " import -window root -crop " + std::to_string(w) + "x" +
                                std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) + " " + png;
    return std::system(command.c_str()) == 0;
}

bool desk_pixel(int x, int y, int *red, int *green, int *blue)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XImage *image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    bool read = false;
    if (image) {
        XColor c{};
        c.pixel = XGetPixel(image, 0, 0);
        XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
        *red = c.red >> 8;
        *green = c.green >> 8;
        *blue = c.blue >> 8;
        XDestroyImage(image);
        read = true;
    }
    XCloseDisplay(d);
    return read;
}

int desk_native_key(const char *keysym)
{
    const KeySym sym = XStringToKeysym(keysym);
    if (sym == NoSymbol || !gui_globals.display)
        return 0;
    const int keycode = XKeysymToKeycode(gui_globals.display, sym);
    int lowest = 0, highest = 0;
    XDisplayKeycodes(gui_globals.display, &lowest, &highest);
    return keycode ? keycode - lowest : 0;
}

} // namespace lorvo_test

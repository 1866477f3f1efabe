/* The X side of the desk accessory suites. */
#include "tests/ui/desk_x_side.h"

#include "tests/gui/app_start.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace lorvo_test {
namespace {

// Starts the GUI application on its X display and then acts on that display from outside, as a
// user or a window manager would. desk_start_x has to succeed first, since it stores the display
// name that the other functions put into shell commands or open connections with. Clicks and
// screenshots run external tools; reading pixels and closing or moving windows use a short-lived
// connection of their own. desk_native_key instead asks the application's own connection.
std::string display;

} // namespace

bool desk_start_x()
{
    // A stored name means the application is already up. After a failed start it stays empty, so
    // the next call tries again.
    if (!display.empty())
        return true;
    configure_for_start_up();
    if (!start_gui_app("X11_DESK"))
        return false;
    display = DisplayString(gui_globals.display);
    return true;
}

// The shell splits the text, so an argument with spaces must come quoted. The call returns when
// xdotool has ended, true for exit status 0.
bool desk_xdotool(const std::string &arguments)
{
    const std::string command = "DISPLAY=" + display + " " + LORVO_XDOTOOL + " " + arguments;
    return std::system(command.c_str()) == 0;
}

bool desk_click(int x, int y)
{
    // The pause leaves the program time to notice the pointer's new place before the button goes
    // down.
    return desk_xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
}

bool desk_screen_png(int x, int y, int w, int h, const std::string &png)
{
    // For x 10, y 20, w 300 and h 200 the crop reads 300x200+10+20.
    const std::string command = "DISPLAY=" + display + " import -window root -crop " + std::to_string(w) + "x" +
                                std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) + " " + png;
    return std::system(command.c_str()) == 0;
}

// The point must lie on the screen, or XGetImage raises an X error. The colour values are written
// only when the result is true.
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
        // Turns the pixel value into 16-bit channels, of which the high byte is kept: 0xFFFF
        // becomes 255.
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

// Looks only at direct children of the root and stops at the first with the title. True means the
// request was sent; closing is left to the program.
bool desk_close_window(const std::string &title)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        for (unsigned i = 0; i < count && !sent; ++i) {
            char *name = nullptr;
            if (XFetchName(d, children[i], &name) && name) {
                if (title == name) {
                    // The message a window manager sends for its close button.
                    XEvent e{};
                    e.xclient.type = ClientMessage;
                    e.xclient.window = children[i];
                    e.xclient.message_type = protocols;
                    e.xclient.format = 32;
                    e.xclient.data.l[0] = static_cast<long>(del);
                    e.xclient.data.l[1] = CurrentTime;
                    sent = XSendEvent(d, children[i], False, NoEventMask, &e) != 0;
                }
                XFree(name);
            }
        }
        if (children)
            XFree(children);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

bool desk_move_window_at(int x, int y, int dx, int dy)
{
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    Window top = None;
    int at_x = 0, at_y = 0;
    bool moved = false;
    XWindowAttributes a{};
    // Translating from root to root leaves the point alone but names the top-level window under
    // it, None over bare background.
    if (XTranslateCoordinates(d, root, root, x, y, &at_x, &at_y, &top) && top != None &&
        XGetWindowAttributes(d, top, &a)) {
        XMoveWindow(d, top, a.x + dx, a.y + dy);
        moved = true;
    }
    XSync(d, False);
    XCloseDisplay(d);
    return moved;
}

int desk_native_key(const char *keysym)
{
    const KeySym sym = XStringToKeysym(keysym);
    if (sym == NoSymbol || !gui_globals.display)
        return 0;
    const int keycode = XKeysymToKeycode(gui_globals.display, sym);
    int lowest = 0, highest = 0;
    XDisplayKeycodes(gui_globals.display, &lowest, &highest);
    // Counts from the server's lowest keycode: with 8 as the lowest, keycode 38 gives 30.
    return keycode ? keycode - lowest : 0;
}

std::string desk_display()
{
    return display;
}

} // namespace lorvo_test

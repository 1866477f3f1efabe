/* The X side of the offscreen-redraw benchmark: the display handed to the
 * GUI layer, and the baseline, each shape one Xlib request on a window of
 * its own connection. */
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <mac/MacTypes.h>

struct SceneShape {
    int kind;
    Rect r;
    std::uint32_t pixel;
};

namespace {
Display *display = nullptr;
Window window = 0;
GC gc = nullptr;
} // namespace

bool x_scene_open(const std::string &name, int width, int height)
{
    display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    gui_globals.display = display;
    gui_globals.visual = DefaultVisual(display, screen);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display, window);
    gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    return true;
}

std::uintptr_t x_scene_window()
{
    return window;
}

int x_scene_depth()
{
    return display ? DefaultDepth(display, DefaultScreen(display)) : 0;
}

void x_scene_draw(const std::vector<SceneShape> &shapes, int width, int height)
{
    XSetForeground(display, gc, 0xFFFFFF);
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    for (const SceneShape &s : shapes) {
        XSetForeground(display, gc, s.pixel);
        const unsigned w = static_cast<unsigned>(s.r.right - s.r.left), h = static_cast<unsigned>(s.r.bottom - s.r.top);
        switch (s.kind) {
        case 0: XFillRectangle(display, window, gc, s.r.left, s.r.top, w, h); break;
        case 1: XFillArc(display, window, gc, s.r.left, s.r.top, w, h, 0, 360 * 64); break;
        default: XDrawRectangle(display, window, gc, s.r.left, s.r.top, w - 1, h - 1); break;
        }
    }
}

void x_scene_sync()
{
    XSync(display, False);
}

void x_scene_close()
{
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
}

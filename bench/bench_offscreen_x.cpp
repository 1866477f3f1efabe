/* The X side of the offscreen-redraw benchmark: the display handed to the
 * GUI layer, and the baseline, each shape one Xlib request on the same
 * drawable. */
#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Keeps one display connection, window and graphics context in file-level variables, which the
// drawing, sync and close functions use unchecked, so x_scene_open must have succeeded first.
// Drawing only queues requests; x_scene_sync then waits for the server to carry them out. The
// shape struct is declared again in bench_offscreen.cpp, and both declarations must match field
// for field because vectors of it cross between the two.
struct SceneShape {
    int kind;
    short top, left, bottom, right;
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
    // Made for the window, yet also used on the caller's drawable, which must therefore share its
    // screen and depth.
    gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    return true;
}

int x_scene_depth()
{
    return display ? DefaultDepth(display, DefaultScreen(display)) : 0;
}

void x_scene_draw(std::uintptr_t target, const std::vector<SceneShape> &shapes, int width, int height)
{
    const auto drawable = static_cast<Drawable>(target);
    XSetForeground(display, gc, 0xFFFFFF);
    XFillRectangle(display, drawable, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    for (const SceneShape &s : shapes) {
        XSetForeground(display, gc, s.pixel);
        const unsigned w = static_cast<unsigned>(s.right - s.left), h = static_cast<unsigned>(s.bottom - s.top);
        switch (s.kind) {
        case 0: XFillRectangle(display, drawable, gc, s.left, s.top, w, h); break;
        // Xlib counts angles in 64ths of a degree, so 23040 is the full oval.
        case 1: XFillArc(display, drawable, gc, s.left, s.top, w, h, 0, 360 * 64); break;
        // An outline covers one pixel more than its given size: left 10, right 30 gives w 20, and
        // asking for 19 touches columns 10 to 29.
        default: XDrawRectangle(display, drawable, gc, s.left, s.top, w - 1, h - 1); break;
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

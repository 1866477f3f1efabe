/* The baseline of the drawing benchmark: the frame of a rectangle as its
 * four one-pixel bands in one XFillRectangles request, on the same pixmap
 * through a connection and context of its own. */
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace {
Display *display = nullptr;
Drawable target = 0;
GC gc = nullptr;
} // namespace

void x_plain_open(const std::string &name, std::uintptr_t drawable)
{
    display = XOpenDisplay(name.c_str());
    target = drawable;
    gc = XCreateGC(display, target, 0, nullptr);
    XSetForeground(display, gc, 0);
}

void x_plain_frame_rects(int count)
{
    /* The frame of left 10, top 10, 140 wide and 80 high: top, bottom,
     * left and right edges. */
    XRectangle bands[4] = {{10, 10, 140, 1}, {10, 89, 140, 1}, {10, 11, 1, 78}, {149, 11, 1, 78}};
    for (int i = 0; i < count; ++i)
        XFillRectangles(display, target, gc, bands, 4);
    XSync(display, False);
}

void x_plain_close()
{
    XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr;
}

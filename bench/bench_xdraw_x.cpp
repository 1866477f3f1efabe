/* The baseline of the drawing benchmark: XFillRectangle on the same pixmap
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

void x_plain_fill_rects(int count)
{
    for (int i = 0; i < count; ++i)
        XFillRectangle(display, target, gc, 10, 10, 140, 80);
    XSync(display, False);
}

void x_plain_close()
{
    XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr;
}

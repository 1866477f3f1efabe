/* The baseline's drawing side of the TextEdit benchmark: XDrawString of the
 * same lines on the same pixmap through a connection and context of its
 * own. */
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace {
Display *display = nullptr;
Drawable target = 0;
GC gc = nullptr;
XFontStruct *font = nullptr;
} // namespace

bool x_text_plain_open(const std::string &name, std::uintptr_t drawable, const std::string &font_name)
{
    display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    target = drawable;
    font = XLoadQueryFont(display, font_name.c_str());
    gc = XCreateGC(display, target, 0, nullptr);
    if (font)
        XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    return font != nullptr;
}

void x_text_plain_draw(const char *const *lines, const int *lengths, int count, int line_height)
{
    for (int i = 0; i < count; ++i)
        XDrawString(display, target, gc, 1, (i + 1) * line_height, lines[i], lengths[i]);
    XSync(display, False);
}

void x_text_plain_close()
{
    if (font)
        XFreeFont(display, font);
    XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr;
}

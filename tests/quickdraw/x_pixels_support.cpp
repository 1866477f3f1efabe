/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/quickdraw/x_pixels_support.h"

#include "toolbox/gui/gui.h"
#include "toolbox/gui/xapp.h"

#include <chrono>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace lorvo_test {

// The tally is one object for the whole process, and the reference lets a test zero it by
// assignment before the drawing it wants to measure.
XImageCalls &x_image_calls()
{
    static XImageCalls calls;
    return calls;
}

namespace {
// x_read_pixels clears this around its own XGetImage, so that the test's read leaves get_images as
// it was; the other counters do not look at it.
bool counting = true;
}

} // namespace lorvo_test

using lorvo_test::x_image_calls;

extern "C" {
int __real_XPutImage(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned);
// With the linker's --wrap option a call to XPutImage lands here, and the __real_ name leads to
// Xlib's function. C linkage keeps both names unmangled, as the linker matches them literally.
int __wrap_XPutImage(Display *d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned wd,
                     unsigned ht)
{
    ++x_image_calls().put_images;
    return __real_XPutImage(d, w, gc, i, sx, sy, dx, dy, wd, ht);
}
Bool __real_XShmPutImage(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned, Bool);
Bool __wrap_XShmPutImage(Display *d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned wd,
                         unsigned ht, Bool ev)
{
    ++x_image_calls().shm_put_images;
    return __real_XShmPutImage(d, w, gc, i, sx, sy, dx, dy, wd, ht, ev);
}
XImage *__real_XGetImage(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int);
XImage *__wrap_XGetImage(Display *d, Drawable w, int x, int y, unsigned wd, unsigned ht, unsigned long planes,
                         int format)
{
    if (lorvo_test::counting)
        ++x_image_calls().get_images;
    return __real_XGetImage(d, w, x, y, wd, ht, planes, format);
}
int __real_XCopyArea(Display *, Drawable, Drawable, GC, int, int, unsigned, unsigned, int, int);
int __wrap_XCopyArea(Display *d, Drawable s, Drawable t, GC gc, int sx, int sy, unsigned w, unsigned h, int dx,
                     int dy)
{
    ++x_image_calls().copy_areas;
    return __real_XCopyArea(d, s, t, gc, sx, sy, w, h, dx, dy);
}
}

namespace lorvo_test {

void x_sync()
{
    if (gui_globals.display)
        XSync(gui_globals.display, False);
}

std::vector<std::uint32_t> x_read_pixels(std::uintptr_t drawable, int x, int y, int w, int h)
{
    std::vector<std::uint32_t> out;
    Display *d = gui_globals.display;
    XSync(d, False);
    counting = false;
    XImage *img = XGetImage(d, static_cast<Drawable>(drawable), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
    counting = true;
    if (!img)
        return out;
    // Row order puts pixel (i, j) at out[j * w + i]: with w = 4, pixel (1, 2) is out[9].
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(img, i, j)));
    XDestroyImage(img);
    return out;
}

void x_fill(std::uintptr_t drawable, int x, int y, int w, int h, std::uint32_t pixel)
{
    Display *d = gui_globals.display;
    GC gc = XCreateGC(d, static_cast<Drawable>(drawable), 0, nullptr);
    XSetForeground(d, gc, pixel);
    XFillRectangle(d, static_cast<Drawable>(drawable), gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(d, gc);
    XSync(d, False);
}

} // namespace lorvo_test

namespace lorvo_test {

XServerHeld::XServerHeld(int ms)
{
    Display *other = gui_globals.display ? XOpenDisplay(DisplayString(gui_globals.display)) : nullptr;
    if (!other)
        return;
    XGrabServer(other);
    // The round trip puts the grab in force before the constructor returns; a grab left in Xlib's
    // output buffer would hold nothing.
    XSync(other, False);
    other_ = other;
    // The thread works on its own copies of the pointer and the delay, and has the connection to
    // itself until wait() has joined it.
    releaser_ = std::thread([other, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        XUngrabServer(other);
        XSync(other, False);
    });
}

void XServerHeld::wait()
{
    // The join comes before the close, since the thread still sends its ungrab on this connection.
    // A second call finds nothing to join or close.
    if (releaser_.joinable())
        releaser_.join();
    if (other_)
        XCloseDisplay(static_cast<Display *>(other_));
    other_ = nullptr;
}

XServerHeld::~XServerHeld()
{
    // A std::thread destroyed while joinable ends the program, so the destructor joins even when
    // the test did not call wait().
    wait();
}

} // namespace lorvo_test

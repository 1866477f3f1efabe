/* Proves the private X server of the test run: a window drawn through Xlib
 * reads back the pixel that was drawn. */
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

TEST(X11Smoke, DrawnPixelReadsBack)
{
    std::string name = lorvo_test::display_name();
    ASSERT_FALSE(name.empty());
    Display *dpy = XOpenDisplay(name.c_str());
    ASSERT_NE(dpy, nullptr) << "cannot open " << name;
    int screen = DefaultScreen(dpy);
    // The expected values below are full 24-bit pixels, so another depth stops the test here,
    // before a window exists.
    ASSERT_EQ(DefaultDepth(dpy, screen), 24);

    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 10, 10, 40, 30, 0, BlackPixel(dpy, screen),
                                   WhitePixel(dpy, screen));
    // Exposure is selected before the window is mapped. The other way round, the Expose event of
    // the mapping could pass undelivered and XWindowEvent would block for good.
    XSelectInput(dpy, w, ExposureMask);
    XMapWindow(dpy, w);
    XEvent ev;
    XWindowEvent(dpy, w, ExposureMask, &ev); /* drawn only once viewable */

    XColor red;
    red.red = 0xFFFF;
    red.green = 0;
    red.blue = 0;
    red.flags = DoRed | DoGreen | DoBlue;
    // XAllocColor fills in red.pixel for this colormap, and that same value is both drawn and
    // compared.
    ASSERT_TRUE(XAllocColor(dpy, DefaultColormap(dpy, screen), &red));
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XSetForeground(dpy, gc, WhitePixel(dpy, screen));
    XFillRectangle(dpy, w, gc, 0, 0, 40, 30);
    XSetForeground(dpy, gc, red.pixel);
    XDrawPoint(dpy, w, gc, 7, 5);
    XSync(dpy, False);

    XImage *img = XGetImage(dpy, w, 0, 0, 40, 30, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(XGetPixel(img, 7, 5), red.pixel);
    // The neighbours to the right and below must keep the white of the fill, so a shifted or
    // oversized point fails as well.
    EXPECT_EQ(XGetPixel(img, 8, 5), WhitePixel(dpy, screen));
    EXPECT_EQ(XGetPixel(img, 7, 6), WhitePixel(dpy, screen));
    XDestroyImage(img);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
}

} // namespace

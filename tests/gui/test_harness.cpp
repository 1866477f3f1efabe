/* Proves the private X servers that the GUI suites run on: each fixture's
 * display has the depth, visual and window manager that its name promises. */
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct DisplayCloser {
    void operator()(Display *d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr open_fixture(const std::string &fixture)
{
    const std::string name = lorvo_test::display_name(fixture);
    if (name.empty())
        return nullptr;
    return DisplayPtr(XOpenDisplay(name.c_str()));
}

TEST(XHarnessDepth8, DefaultVisualIsPseudoColorAtDepth8)
{
    DisplayPtr dpy = open_fixture("X11_DEPTH8");
    ASSERT_NE(dpy, nullptr);
    const int screen = DefaultScreen(dpy.get());
    EXPECT_EQ(DefaultDepth(dpy.get(), screen), 8);
    Visual *v = DefaultVisual(dpy.get(), screen);
    EXPECT_EQ(v->c_class, PseudoColor);
    EXPECT_EQ(v->map_entries, 256);
}

TEST(XHarnessDepth16, DefaultVisualIsTrueColorWith565Masks)
{
    DisplayPtr dpy = open_fixture("X11_DEPTH16");
    ASSERT_NE(dpy, nullptr);
    const int screen = DefaultScreen(dpy.get());
    EXPECT_EQ(DefaultDepth(dpy.get(), screen), 16);
    Visual *v = DefaultVisual(dpy.get(), screen);
    EXPECT_EQ(v->c_class, TrueColor);
    EXPECT_EQ(v->red_mask, 0xF800u);
    EXPECT_EQ(v->green_mask, 0x07E0u);
    EXPECT_EQ(v->blue_mask, 0x001Fu);
}

/* The words of _MOTIF_WM_INFO on the root window; empty when no Motif
 * window manager has announced itself. */
std::vector<unsigned long> motif_wm_info(Display *dpy)
{
    std::vector<unsigned long> words;
    const Atom info = XInternAtom(dpy, "_MOTIF_WM_INFO", True);
    if (info == None)
        return words;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), info, 0, 2, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32)
        words.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
    if (data)
        XFree(data);
    return words;
}

TEST(XHarnessMwm, MotifWindowManagerHasAnnouncedItself)
{
    DisplayPtr dpy = open_fixture("X11_MWM");
    ASSERT_NE(dpy, nullptr);
    const std::vector<unsigned long> words = motif_wm_info(dpy.get());
    ASSERT_EQ(words.size(), 2u);
    /* The second word is the manager's own window, which exists. */
    XWindowAttributes attrs;
    EXPECT_NE(XGetWindowAttributes(dpy.get(), words[1], &attrs), 0);
}

TEST(XHarnessShared, SharedDisplayIsDepth24WithoutWindowManager)
{
    DisplayPtr dpy = open_fixture("X11");
    ASSERT_NE(dpy, nullptr);
    EXPECT_EQ(DefaultDepth(dpy.get(), DefaultScreen(dpy.get())), 24);
    EXPECT_TRUE(motif_wm_info(dpy.get()).empty());
}

TEST(XHarnessScript, RefusesAnUnknownDepthAndWindowManager)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    int status = 0;
    lorvo_test::run_command(script + " start " + dir.path() + " 12 2>/dev/null", &status);
    EXPECT_NE(status, 0);
    lorvo_test::run_command(script + " start " + dir.path() + " 24 twm 2>/dev/null", &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(lorvo_test::read_file(dir.file("display")), "");
}

TEST(XHarnessScript, StartReportsADisplayThatStopEnds)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    int status = 0;
    lorvo_test::run_command(script + " start " + dir.path() + " 16", &status);
    ASSERT_EQ(status, 0);
    std::string name = lorvo_test::read_file(dir.file("display"));
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    ASSERT_FALSE(name.empty());
    {
        DisplayPtr dpy(XOpenDisplay(name.c_str()));
        ASSERT_NE(dpy, nullptr);
        EXPECT_EQ(DefaultDepth(dpy.get(), DefaultScreen(dpy.get())), 16);
    }
    lorvo_test::run_command(script + " stop " + dir.path(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lorvo_test::read_file(dir.file("display")), "");
    /* The server is gone: the display no longer opens. */
    for (int i = 0; i < 100; ++i) {
        Display *d = XOpenDisplay(name.c_str());
        if (!d)
            break;
        XCloseDisplay(d);
        usleep(20000);
    }
    Display *d = XOpenDisplay(name.c_str());
    EXPECT_EQ(d, nullptr);
    if (d)
        XCloseDisplay(d);
}

} // namespace

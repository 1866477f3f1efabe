/* The X side of window_parent_x_side.h. */
#include "tests/ui/window_parent_x_side.h"

#include "tests/ui/ui_x_side.h"
#include "toolbox/gui/window_x.h"
#include "toolbox/gui/xapp.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/DrawingA.h>
#include <Xm/DropSMgr.h>

#include <chrono>

namespace lorvo_test {

namespace {

/* Bounded wait for the server to show the widget. */
bool shows(Widget widget)
{
    Display *d = gui_globals.display;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to five seconds on the steady clock, so a change of the system time cannot stretch
    // or cut the wait.
    while (std::chrono::steady_clock::now() < end) {
        XWindowAttributes a{};
        XSync(d, False);
        // The realized test comes first because an unrealized widget has no X window to query.
        // IsViewable also requires every ancestor to be mapped, so a shell still unmapped keeps
        // its area waiting.
        if (XtIsRealized(widget) && XGetWindowAttributes(d, XtWindow(widget), &a) && a.map_state == IsViewable)
            return true;
        x_pump(20);
    }
    return false;
}

} // namespace

bool wp_make_host(int x, int y, int width, int height, HostWidgets *out)
{
    GuiGlobals &g = gui_globals;
    // Visual, depth and colormap are passed together since the server refuses a window whose three
    // do not match.
    Widget shell = XtVaAppCreateShell("hostShell", "HostShell", topLevelShellWidgetClass, g.display, XtNx, x, XtNy, y,
                                      XtNdepth, g.depth, XtNcolormap, g.colormap, XtNvisual, g.visual, nullptr);
    Widget area = XtVaCreateManagedWidget("hostArea", xmDrawingAreaWidgetClass, shell, XtNwidth, width, XtNheight,
                                          height, nullptr);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    // Filled in before the wait, so that a caller given false can still pass the host to
    // wp_destroy_host.
    out->shell = shell;
    out->area = area;
    return shows(area);
}

void *wp_add_area(void *parent, int x, int y, int width, int height)
{
    Widget area = XtVaCreateManagedWidget("innerArea", xmDrawingAreaWidgetClass, static_cast<Widget>(parent), XtNx,
                                          x, XtNy, y, XtNwidth, width, XtNheight, height, nullptr);
    // On nil the area still exists as a child of its parent and goes when that is destroyed.
    return shows(area) ? area : nullptr;
}

void wp_destroy_host(const HostWidgets &host)
{
    if (host.shell)
        XtDestroyWidget(static_cast<Widget>(host.shell));
    x_pump(20);
}

bool wp_drop_site(void *widget)
{
    return widget && XmDropSiteRegistered(static_cast<Widget>(widget));
}

std::uintptr_t wp_window_of(void *widget)
{
    // A widget not yet realized also gives 0.
    return widget ? static_cast<std::uintptr_t>(XtWindow(static_cast<Widget>(widget))) : 0;
}

void *wp_shell_parent(gui_window *window)
{
    Widget shell = gui_window_shell(window);
    return shell ? XtParent(shell) : nullptr;
}

long wp_decorations(gui_window *window)
{
    Display *d = gui_globals.display;
    Widget shell = gui_window_shell(window);
    if (!shell || !XtIsRealized(shell))
        return -1;
    XSync(d, False);
    const Atom hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    long out = -1;
    // Xlib hands back format 32 items as longs, even where a long is 64 bits, hence the cast. The
    // words run flags, functions, decorations, so index 2 needs at least three items; otherwise -1
    // stands.
    if (XGetWindowProperty(d, XtWindow(shell), hints, 0, 5, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 32 && n >= 3)
        out = reinterpret_cast<long *>(data)[2];
    if (data)
        XFree(data);
    return out;
}

std::vector<unsigned char> wp_icon_bits(gui_window *window)
{
    Display *d = gui_globals.display;
    if (!window || !window->icon)
        return {};
    XSync(d, False);
    XImage *image = XGetImage(d, window->icon, 0, 0, 32, 32, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned char> out(128, 0);
    const unsigned long black = BlackPixel(d, DefaultScreen(d));
    // Each row takes 4 bytes, leftmost pixel in the high bit: x = 10, y = 3 sets 0x80 >> 2 = 0x20
    // in byte 3 * 4 + 1 = 13.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (XGetPixel(image, x, y) == black)
                out[static_cast<std::size_t>(y * 4 + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    XDestroyImage(image);
    return out;
}

void wp_expose(std::uintptr_t window, int x, int y, int width, int height)
{
    Display *d = gui_globals.display;
    // The final True asks for the Expose events; a width or height of 0 would reach to the
    // window's edge. Nothing is dispatched here, so the caller must still run the loop.
    XClearArea(d, static_cast<Window>(window), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
               True);
    XSync(d, False);
}

} // namespace lorvo_test

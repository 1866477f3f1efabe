#include "tests/shell/palette_x_side.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>

namespace lorvo_test {

MapWatch::MapWatch(gui_window *window)
{
    Display *app = gui_get_display();
    if (!app || !window)
        return;
    window_ = gui_window_x_window(window, GuiWindowPart::Shell);
    Display *d = XOpenDisplay(DisplayString(app));
    if (!d || !window_) {
        if (d)
            XCloseDisplay(d);
        return;
    }
    XSelectInput(d, window_, StructureNotifyMask);
    /* Selected before the application's next request is made. */
    XSync(d, False);
    XSync(app, False);
    display_ = d;
}

MapWatch::~MapWatch()
{
    if (display_)
        XCloseDisplay(static_cast<Display *>(display_));
}

void MapWatch::read()
{
    if (!display_)
        return;
    Display *d = static_cast<Display *>(display_);
    /* The application's requests done, the server has sent their notices
     * before it answers this connection's round trip. */
    XSync(gui_get_display(), False);
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == window_)
            ++maps_;
        else if (e.type == UnmapNotify && e.xunmap.window == window_)
            ++unmaps_;
    }
}

} // namespace lorvo_test

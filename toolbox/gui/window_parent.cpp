/* Windows placed in widgets of the application's own: the parent of the
 * next shell, or a widget that the next window is built into. */
#include "toolbox/gui/gui.h"
#include "toolbox/gui/window_x.h"
#include "toolbox/gui/xapp.h"

#include <X11/Intrinsic.h>

namespace {

Widget next_parent = nullptr;
Widget next_popup_canvas = nullptr;

} // namespace

void lg_darudivo_set_next_window_parent(void *widget)
{
    next_parent = static_cast<Widget>(widget);
}

void lg_darudivo_set_next_popup_parent(void *widget)
{
    next_popup_canvas = static_cast<Widget>(widget);
}

Widget gui_window_take_next_parent()
{
    Widget w = next_parent;
    next_parent = nullptr;
    return w;
}

Widget gui_window_take_next_popup_canvas()
{
    Widget w = next_popup_canvas;
    next_popup_canvas = nullptr;
    return w;
}

void gui_window_embed(gui_window *w, Widget canvas, XtEventHandler exposures)
{
    GuiGlobals &g = gui_globals;
    w->canvas = canvas;
    XtAddEventHandler(canvas, ExposureMask, False, exposures, w);
    /* There is no shell to show: the window draws into the widget's
     * window from the start. */
    if (XtIsRealized(canvas))
        w->drawable = XtWindow(canvas);
    w->max_size[0] = DisplayWidth(g.display, DefaultScreen(g.display));
    w->max_size[1] = DisplayHeight(g.display, DefaultScreen(g.display));
}

void gui_window_unembed(gui_window *w, XtEventHandler exposures)
{
    /* The widget is the application's: only what the window put on it
     * goes. Its controls went before. */
    XtRemoveEventHandler(w->canvas, ExposureMask, False, exposures, w);
    w->canvas = nullptr;
    w->drawable = 0;
}

/* What Xlib offers only through its internal header: whether it still
 * holds output for the server (no public call tells), and a look at the
 * stacking notices as it reads them from the connection (only its
 * conversion of each event from the wire comes before the queue, parking
 * and dispatch). This file alone includes that header. */
#include <X11/Xlibint.h>

#include "toolbox/gui/xapp.h"

#include <initializer_list>

namespace {

using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);
WireToEvent converters[LASTEvent] = {};
void (*on_stacking_notice)(unsigned long serial, Window window) = nullptr;

Bool stacking_notice(Display *display, XEvent *event, xEvent *wire)
{
    const Bool kept = converters[wire->u.u.type & 0x7F](display, event, wire);
    if (!on_stacking_notice)
        return kept;
    /* The window changed, not the one told. */
    Window window = None;
    switch (event->type) {
    case ConfigureNotify: window = event->xconfigure.window; break;
    case MapNotify: window = event->xmap.window; break;
    case UnmapNotify: window = event->xunmap.window; break;
    case ReparentNotify: window = event->xreparent.window; break;
    case CirculateNotify: window = event->xcirculate.window; break;
    case DestroyNotify: window = event->xdestroywindow.window; break;
    default: break;
    }
    on_stacking_notice(event->xany.serial, window);
    return kept;
}

} // namespace

bool gui_output_empty(Display *display)
{
    return display->bufptr == display->buffer;
}

void gui_watch_stacking_notices(Display *display, void (*notice)(unsigned long serial, Window window))
{
    on_stacking_notice = notice;
    for (int type : {ConfigureNotify, MapNotify, UnmapNotify, ReparentNotify, CirculateNotify, DestroyNotify}) {
        const WireToEvent before = XESetWireToEvent(display, type, stacking_notice);
        /* Watched already (the same display opened again): the first
         * converter stays the one called. */
        if (before != stacking_notice)
            converters[type] = before;
    }
}

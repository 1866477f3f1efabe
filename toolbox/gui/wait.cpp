/* The X loop's calls that the Event Manager makes besides the wait: handle
 * the X input waiting now, wake a wait when an event is posted, stop and
 * start dispatching, and let one menu-bar press pass. */
#include "toolbox/gui/xapp.h"

void gui_dispatch()
{
    /* While the program adjusts its menus for a press on the bar, the
     * input behind that press waits with it. */
    if (!gui_event_dispatch_possible() || gui_menu_event_held())
        return;
    gui_loop.in_progress = true;
    /* Timers are left to the blocking wait. What is pending is asked once
     * an event: each asking looks at every input of the loop again. */
    while ((gui_globals.flags & kGuiFlagDispatchAllowed) && gui_loop.enabled && !gui_loop.menu_event_held) {
        /* Each time: handling an event may park what came before it. */
        gui_event_unpark();
        const XtInputMask pending = XtAppPending(gui_globals.app) & (XtIMXEvent | XtIMAlternateInput);
        if (!pending)
            break;
        if (!(pending & XtIMXEvent)) {
            XtAppProcessEvent(gui_globals.app, XtIMAlternateInput);
            continue;
        }
        XEvent event;
        XtAppNextEvent(gui_globals.app, &event);
        if (gui_event_translate(&event))
            XtDispatchEvent(&event);
    }
    gui_loop.in_progress = false;
}

void gui_unblock()
{
    GuiGlobals &g = gui_globals;
    if (!gui_loop.blocked || !g.display || !g.app_shell || !XtIsRealized(g.app_shell))
        return;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.send_event = True;
    wake.xclient.display = g.display;
    wake.xclient.window = XtWindow(g.app_shell);
    wake.xclient.message_type = 1;
    wake.xclient.format = 32;
    XPutBackEvent(g.display, &wake);
}

int gui_event_stop_dispatching(int enabled)
{
    const int previous = gui_loop.enabled;
    gui_loop.enabled = enabled;
    return previous;
}

void gui_ignore_menubar_mousedown()
{
    GuiGlobals &g = gui_globals;
    if (g.menubar_mode != 4)
        return;
    g.ignore_next_menubar_press = true;
    g.menubar_word = 0;
    g.flags |= kGuiFlagDispatchAllowed | kGuiFlagMenuBarPressPending;
}

/* The bell. In an object of its own, so that a test can link a fake of it
 * alone. */
#include "toolbox/gui/xapp.h"

void gui_beep()
{
    GuiGlobals &g = gui_globals;
    if (!g.display)
        return;
    XBell(g.display, 100);
    if ((g.flags & kGuiFlagMapBarOnBeep) && g.menu_shell && XtIsRealized(g.menu_shell->shell))
        XMapRaised(g.display, XtWindow(g.menu_shell->shell));
    gui_window_stacking_changed();
    gui_flush(1);
}

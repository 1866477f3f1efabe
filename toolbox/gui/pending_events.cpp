/* Calls of the GUI layer's event loop and attributes that the Event Manager
 * and the Process Manager make, not built yet: each stops the program
 * naming itself. It is apart from pending.cpp so that a test can link fakes
 * of these alone. */
#include "toolbox/gui/gui.h"

#include "toolbox/core/base.h"

void gui_unblock()
{
    lg_error("%s is not built yet", "gui_unblock");
}

int gui_event_stop_dispatching(int)
{
    lg_error("%s is not built yet", "gui_event_stop_dispatching");
}

void gui_dispatch()
{
    lg_error("%s is not built yet", "gui_dispatch");
}

void gui_ignore_menubar_mousedown()
{
    lg_error("%s is not built yet", "gui_ignore_menubar_mousedown");
}

void gui_scrap_ready()
{
    lg_error("%s is not built yet", "gui_scrap_ready");
}

void gui_app_set(unsigned, std::intptr_t, std::intptr_t)
{
    lg_error("%s is not built yet", "gui_app_set");
}

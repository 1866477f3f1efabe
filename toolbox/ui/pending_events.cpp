/* Functions of the Window Manager that the Event Manager calls
 * but whose manager is not built yet. Each stops the program naming
 * itself; this file goes when the manager lands. It is apart from
 * pending.cpp so that a test can link fakes of these alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

Boolean lg_window_checkupdate(EventRecord *)
{
    lg_error("%s is not built yet", "lg_window_checkupdate");
}

WindowPtr lg_window_mouse_get(Point *)
{
    lg_error("%s is not built yet", "lg_window_mouse_get");
}

void lg_window_change_active(WindowPtr, WindowPtr)
{
    lg_error("%s is not built yet", "lg_window_change_active");
}

WindowPtr lg_window_frontwindow()
{
    lg_error("%s is not built yet", "lg_window_frontwindow");
}

SInt16 lg_window_getwvariant(WindowPtr)
{
    lg_error("%s is not built yet", "lg_window_getwvariant");
}

void lg_darudivo_tracker_flush(std::uintptr_t)
{
    lg_error("%s is not built yet", "lg_darudivo_tracker_flush");
}

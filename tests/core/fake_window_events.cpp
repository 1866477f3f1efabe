/* The Window and Menu Managers' calls that the Event Manager makes, faked
 * until they land: a screen without windows, with the pointer at the
 * origin. The Thread Manager's yield asks the Event Manager
 * whether an operating-system event waits. */
#include "toolbox/core/toolutils.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/window.h"

Boolean lg_window_checkupdate(EventRecord *)
{
    return 0;
}

WindowPtr lg_window_mouse_get(Point *point)
{
    if (point)
        *point = Point{0, 0};
    return nullptr;
}

void lg_window_change_active(WindowPtr, WindowPtr) {}

WindowPtr lg_window_frontwindow()
{
    return nullptr;
}

SInt16 lg_window_getwvariant(WindowPtr)
{
    return 0;
}

void lg_darudivo_tracker_flush(std::uintptr_t) {}

void lg_menu_drawmenubar(SInt16) {}



/* The window under the pointer, for the Event Manager. */
#include "toolbox/ui/window_internal.h"

WindowPtr lg_window_mouse_get(Point *point)
{
    return lg_wm::pointer_window(point);
}

/* The window under a global rectangle, for QuickDraw's ports that span
 * windows. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/quickdraw/quickdraw.h"

GrafPtr lg_window_global_rect_to_window(const Rect *r)
{
    return lg_wm::window_for_global_rect(r);
}

/* The drawable of the window under a global rectangle. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/quickdraw/quickdraw.h"

lg_shape_drawable *lg_window_global_rect_to_drawable(const Rect *r)
{
    return lg_window_drawable_for_window(lg_wm::window_for_global_rect(r));
}

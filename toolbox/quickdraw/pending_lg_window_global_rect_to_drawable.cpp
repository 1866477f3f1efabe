/* Not built yet: stops the program naming itself (issue 38 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

lg_shape_drawable *lg_window_global_rect_to_drawable(const Rect *)
{
    lg_error("%s is not built yet (issue %d)", "lg_window_global_rect_to_drawable", 38);
}

/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

Boolean lg_shape_ink_has_drawable(const lg_shape_ink *)
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_ink_has_drawable", 34);
}

/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_shape_drawable_free(lg_shape_drawable *)
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_drawable_free", 34);
}

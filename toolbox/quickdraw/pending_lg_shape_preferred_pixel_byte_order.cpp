/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

SInt16 lg_shape_preferred_pixel_byte_order()
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_preferred_pixel_byte_order", 34);
}

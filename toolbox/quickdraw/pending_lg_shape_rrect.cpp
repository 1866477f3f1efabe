/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

lg_shape *lg_shape_rrect(const Rect *, SInt16, SInt16)
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_rrect", 34);
}

/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

lg_shape *lg_qd_rgn_shape(RgnHandle, Boolean)
{
    lg_error("%s is not built yet (issue %d)", "lg_qd_rgn_shape", 34);
}

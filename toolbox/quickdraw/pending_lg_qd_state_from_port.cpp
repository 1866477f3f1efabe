/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

lg_shape_ink *lg_qd_state_from_port(GrafVerb)
{
    lg_error("%s is not built yet (issue %d)", "lg_qd_state_from_port", 34);
}

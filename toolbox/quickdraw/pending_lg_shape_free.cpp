/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_shape_free(lg_shape *)
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_free", 34);
}

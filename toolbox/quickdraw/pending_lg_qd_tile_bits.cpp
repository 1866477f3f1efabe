/* Not built yet: stops the program naming itself (issue 35 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_qd_tile_bits(lg_shape_ink *, lg_shape *)
{
    lg_error("%s is not built yet (issue %d)", "lg_qd_tile_bits", 35);
}

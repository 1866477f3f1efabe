/* Calls of the pixel transfer code (CopyBits and the X mirrors of offscreen
 * pixels, issue 35) that QuickDraw's regions make and that are not built
 * yet: each stops the program naming itself. */
#include "toolbox/quickdraw/quickdraw.h"

void lg_qd_flush_bits(const BitMap *)
{
    lg_error("%s is not built yet", "lg_qd_flush_bits");
}

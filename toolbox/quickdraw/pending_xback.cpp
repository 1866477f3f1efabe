/* Calls of the X drawing back end that Colour QuickDraw makes and that are
 * not built yet (X pixel patterns): each stops the
 * program naming itself. */
#include "toolbox/quickdraw/quickdraw.h"

void lg_shape_pixpat_free(std::uint32_t)
{
    lg_error("%s is not built yet", "lg_shape_pixpat_free");
}

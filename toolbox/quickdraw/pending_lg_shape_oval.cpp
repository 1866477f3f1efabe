/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

lg_shape *lg_shape_oval(const Rect *)
{
    lg_error("%s is not built yet (issue %d)", "lg_shape_oval", 34);
}

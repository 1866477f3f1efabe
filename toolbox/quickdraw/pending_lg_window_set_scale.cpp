/* Not built yet: stops the program naming itself (issue 38 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_window_set_scale(double)
{
    lg_error("%s is not built yet (issue %d)", "lg_window_set_scale", 38);
}

/* Not built yet: stops the program naming itself (issue 38 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_window_local_to_device(GrafPtr, const Rect *, Rect *)
{
    lg_error("%s is not built yet (issue %d)", "lg_window_local_to_device", 38);
}

/* Not built yet: stops the program naming itself (issue 38 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

Boolean lg_window_rrect_default_button(GrafPtr, const Rect *)
{
    lg_error("%s is not built yet (issue %d)", "lg_window_rrect_default_button", 38);
}

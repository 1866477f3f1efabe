/* The Window Manager's auxiliary window records, which Colour QuickDraw
 * reads for the colours of a window; not built yet: it stops the program
 * naming itself. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

CTabHandle lg_window_port_ctab(GrafPtr)
{
    lg_error("%s is not built yet", "lg_window_port_ctab");
}

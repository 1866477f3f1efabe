/* The colour table of a window's port, for Colour QuickDraw's window
 * colours. */
#include "toolbox/ui/window_internal.h"

CTabHandle lg_window_port_ctab(GrafPtr port)
{
    AuxWinHandle a = lg_wm::aux(port);
    return a ? (**a).awCTable : nullptr;
}

/* Calls of QuickDraw's ports and text that Colour QuickDraw makes and that
 * are not built yet: each stops the program naming itself. */
#include "toolbox/quickdraw/quickdraw.h"

Handle lg_qd_port_list()
{
    lg_error("%s is not built yet", "lg_qd_port_list");
}

SInt16 lg_qd_current_font_size()
{
    lg_error("%s is not built yet", "lg_qd_current_font_size");
}

void lg_qd_port_list_insert(GrafPtr)
{
    lg_error("%s is not built yet", "lg_qd_port_list_insert");
}

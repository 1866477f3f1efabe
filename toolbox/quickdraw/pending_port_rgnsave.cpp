/* The region being recorded in a port, which QuickDraw's ports keep (issue
 * 33) and which is not built yet: it stops the program naming itself. */
#include "toolbox/quickdraw/regions.h"

#include "toolbox/core/base.h"

Handle *lg_qd_port_rgnsave(GrafPtr)
{
    lg_error("%s is not built yet", "lg_qd_port_rgnsave");
}

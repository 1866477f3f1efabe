/* The Script Manager asks for the current port's font; the tests that link
 * this never have a port (QuickDraw's ports are not built yet). */
#include "toolbox/quickdraw/quickdraw.h"

SInt16 lg_qd_port_text_font(GrafPtr)
{
    return 0;
}

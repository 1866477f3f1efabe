/* Calls of the QuickDraw subsystem that are declared but not built yet: each
 * stops the program naming itself. This file shrinks as they land. */
#include "toolbox/quickdraw/quickdraw.h"

void lg_shape_font_init()
{
    lg_error("lg_shape_font_init: the X drawing back end is not built yet");
}

void lg_shape_sys_pref_font_family(StringPtr, SInt16)
{
    lg_error("lg_shape_sys_pref_font_family: the X drawing back end is not built yet");
}

SInt16 lg_qd_port_text_font(GrafPtr)
{
    lg_error("%s is not built yet", "lg_qd_port_text_font");
}

/* A drawing scale handed over for the screen: it becomes the display scale
 * of the window whose port is current (72 = 1:1). */
#include "toolbox/ui/window_internal.h"

#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_window_set_scale(double scale)
{
    if (scale >= 1 && scale <= 32767)
        lg_window_set_scale(thePort, static_cast<SInt16>(scale + 0.5));
}

/* The Window Manager's frame in the window's GUI colours (it comes with the
 * Window Manager's binding to GUI windows), not built yet: it stops the
 * program naming itself. Kept in an object of its own so that a test can
 * link a stand-in of it alone. */
#include "toolbox/ui/control.h"

#include "toolbox/core/base.h"

void lg_darudivo_frame_gui_color(const Rect *, Boolean)
{
    lg_error("%s is not built yet", "lg_darudivo_frame_gui_color");
}

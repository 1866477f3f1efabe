/* The Window Manager binding's call that turns a window's GUI drop support
 * on or off, not built yet (it comes with the Window Manager, issue 38): it
 * stops the program naming itself. Kept in an object of its own so that a
 * test can link a fake of it alone. */
#include "toolbox/ui/drag.h"

#include "toolbox/core/base.h"

void lg_window_drag_support(WindowPtr, Boolean)
{
    lg_error("%s is not built yet", "lg_window_drag_support");
}

/* The Window Manager's notice of an exposed part of a GUI window (it comes
 * with the Window Manager, issue 38), not built yet: it stops the program
 * naming itself. Kept in an object of its own so that a test can link a fake
 * of it alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

void lg_window_gui_update(gui_window *, SInt16, SInt16, SInt16, SInt16)
{
    lg_error("%s is not built yet", "lg_window_gui_update");
}

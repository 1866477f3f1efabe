/* The Window Manager's answer to a close request (it comes with the Window
 * Manager, issue 38), not built yet: it stops the program naming itself.
 * Kept in an object of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

void lg_window_gui_dismiss(gui_window *)
{
    lg_error("%s is not built yet", "lg_window_gui_dismiss");
}

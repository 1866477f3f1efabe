/* The GUI window of a Mac window, not built yet (it comes with the Window
 * Manager, issue 38): it stops the program naming itself. Kept in an object
 * of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

gui_window *lg_window_gui_window(WindowPtr)
{
    lg_error("%s is not built yet", "lg_window_gui_window");
}

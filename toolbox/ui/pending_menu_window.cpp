/* The Window Manager binding's call that shows a GUI menu at a point, not
 * built yet (it comes with the Window Manager, issue 38): it stops the
 * program naming itself. Kept in an object of its own so that a test can
 * link a fake of it alone. */
#include "toolbox/ui/menu.h"

#include "toolbox/core/base.h"

void lg_window_menu_show(gui_menu *, Point)
{
    lg_error("%s is not built yet", "lg_window_menu_show");
}

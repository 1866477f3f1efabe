/* A call that the X application makes, not built yet (it comes with
 * the GUI menus, issue 40): it stops the program naming itself. Kept in an
 * object of its own so that a test can link a fake of it alone. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

Widget gui_menu_create_pane(gui_menu *)
{
    lg_error("%s is not built yet", "gui_menu_create_pane");
}

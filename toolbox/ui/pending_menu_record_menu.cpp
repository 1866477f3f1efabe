/* A Menu Manager call that the GUI layer makes, not built yet (it comes
 * with the menus, issue 40): it stops the program naming itself. Kept in an
 * object of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/menu.h"

#include "toolbox/core/base.h"

void lg_menu_record_menu(std::intptr_t)
{
    lg_error("%s is not built yet", "lg_menu_record_menu");
}

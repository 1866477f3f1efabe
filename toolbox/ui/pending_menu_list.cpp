/* The "Choose From List" dialog of pop-up menus of more than 64 items runs
 * on the Dialog Manager, not built yet (it comes with the dialogs, issue
 * 42): it stops the program naming itself. Kept in an object of its own so
 * that a test can link a fake of it alone. */
#include "toolbox/ui/menu.h"

#include "toolbox/core/base.h"

SInt32 lg_menu_choose_from_list(MenuHandle, SInt16, SInt16, SInt16)
{
    lg_error("%s is not built yet", "lg_menu_choose_from_list");
}

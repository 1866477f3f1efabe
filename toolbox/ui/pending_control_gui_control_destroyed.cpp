/* The Control Manager's notice of a control whose window goes away (it comes
 * with the Control Manager, issue 39), not built yet: it stops the program
 * naming itself. Kept in an object of its own so that a test can link a fake
 * of it alone. */
#include "toolbox/ui/control.h"

#include "toolbox/core/base.h"

void lg_control_gui_control_destroyed(gui_control *)
{
    lg_error("%s is not built yet", "lg_control_gui_control_destroyed");
}

/* The Dialog Manager's default item named by a control (it comes with the
 * dialogs, issue 42), not built yet: it stops the program naming itself.
 * Kept in an object of its own so that a test can link a fake of it
 * alone. */
#include "toolbox/ui/dialog.h"

#include "toolbox/core/base.h"

void lg_dialog_default_item_from_control(DialogPtr, ControlHandle)
{
    lg_error("%s is not built yet (issue %d)", "lg_dialog_default_item_from_control", 42);
}

/* The Dialog Manager's filter stack, not built yet (it comes with the
 * dialogs, issue 42): each call stops the program naming itself. Kept in an
 * object of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/dialog.h"

#include "toolbox/core/base.h"

void lg_dialog_register_filter_proc(DialogPtr, ModalFilterUPP)
{
    lg_error("%s is not built yet", "lg_dialog_register_filter_proc");
}

void lg_dialog_deregister_filter_proc(DialogPtr)
{
    lg_error("%s is not built yet", "lg_dialog_deregister_filter_proc");
}

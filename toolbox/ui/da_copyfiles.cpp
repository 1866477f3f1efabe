/* The Copy Files desk accessory. Its dialog is not built yet: opening it
 * stops the program naming the entry. */
#include "toolbox/print/device.h"
#include "toolbox/ui/desk.h"

#include "toolbox/core/base.h"

void lg_da_copyfiles_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_copyfiles_open");
}

/* The Keyboard Preferences desk accessory. Its dialog is not built yet:
 * opening it stops the program naming the entry. */
#include "toolbox/print/device.h"
#include "toolbox/ui/desk.h"

#include "toolbox/core/base.h"

void lg_da_keyboard_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_keyboard_open");
}

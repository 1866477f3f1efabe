/* Entries of the built-in drivers that later parts of the library bring:
 * the desk accessories' dialogs come with the desk accessories (issue 59).
 * Each stops the program naming itself. Tests register recording drivers
 * of their own under the same names instead. */
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include "toolbox/core/base.h"

void lg_da_about_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_about_open");
}

void lg_da_filesystems_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_filesystems_open");
}

void lg_da_copyfiles_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_copyfiles_open");
}

void lg_da_keyboard_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_keyboard_open");
}

/* Calls of the GUI layer that are declared but not built yet: each stops
 * the program naming itself. This file shrinks as they land. */
#include "toolbox/gui/gui.h"

#include "toolbox/core/base.h"

void lg_adb_set_kchr(void **)
{
    lg_error("%s is not built yet", "lg_adb_set_kchr");
}

void *lg_adb_get_kchrcache()
{
    lg_error("%s is not built yet", "lg_adb_get_kchrcache");
}

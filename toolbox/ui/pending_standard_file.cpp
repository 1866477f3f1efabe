/* The Standard File dialogs themselves are not built yet: a call that is
 * not answered by an embedding application's routine stops the program
 * naming the dialog. Kept in an object of its own so that a test links a
 * stand-in of it alone. */
#include "toolbox/ui/sf_private.h"

#include "toolbox/core/base.h"

void lg_package_sf_run_dialog(const lg_sf_call &)
{
    lg_error("%s is not built yet", "lg_package_sf_run_dialog");
}

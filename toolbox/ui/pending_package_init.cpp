/* The Package Manager's start-up comes with the Standard File and Disk
 * Initialization packages; until then it stops the program naming itself.
 * Kept in an object of its own so that a test links a stand-in of it
 * alone. */
#include "toolbox/ui/packages.h"

#include "toolbox/core/base.h"

void lg_package_initallpacks()
{
    lg_error("%s is not built yet", "lg_package_initallpacks");
}

/* The emulation's whole start-up, not built yet (it comes with the
 * emulation's start-up and shut-down): it stops the program naming
 * itself. Kept in an object of its own so that a test can link a fake of
 * it alone. */
#include "toolbox/core/startup.h"

#include "toolbox/core/base.h"

int lg_darudivo_init(int, char **, const lg_darudivo_init_block *)
{
    lg_error("%s is not built yet", "lg_darudivo_init");
}

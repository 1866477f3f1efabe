/* The emulation's whole start-up, not built yet (it comes with the
 * emulation's start-up and shut-down): what of it stands runs (the trap
 * tables, the configuration, the table of in-memory files), then it stops
 * the program naming itself. Kept in an object of its own so that a test
 * can link a fake of it alone. */
#include "toolbox/core/startup.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/resources.h"

int lg_darudivo_init(int argc, char **argv, const lg_darudivo_init_block *block)
{
    lg_darudivo_pre_init();
    const bool nomme = block && (block->flags & kLgInitName) && block->name;
    lg_base_init_values(argc, argv, nomme ? block->name : "Darudivo");
    if (block && (block->flags & kLgInitMemfiles))
        lg_resource_memres_init(block->memfiles);
    lg_error("%s is not built yet", "lg_darudivo_init");
}

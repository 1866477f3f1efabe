/* Lorvo: the editor's program. The emulation's start-up grows here as its
 * managers land; for now it prepares the trap tables and reads the
 * configuration, then ends. */
#include "resources/startup_table.h"
#include "toolbox/core/config.h"
#include "toolbox/core/startup.h"

int main(int argc, char **argv)
{
    lg_darudivo_pre_init();
    lg_base_init_values(argc, argv, "lorvo");
    lg_resource_memres_init(lorvo_startup_table());
    return 0;
}

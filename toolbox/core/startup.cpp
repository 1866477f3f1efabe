#include "toolbox/core/startup.h"

#include "toolbox/core/memory.h"
#include "toolbox/traps/trap_frame.h"

void lg_darudivo_pre_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lg_traps_init_tables();
    lg_memory_init_globals();
}

UInt8 lg_base_init_complete = 0;

#include "toolbox/core/startup.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/traps/trap_frame.h"

#include <cstring>

void lg_darudivo_pre_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CPUFlag = 0;
    /* The scrap is set up on its first use (InfoScrap, LoadScrap). */
    ScrapInfo.scrapState = -1;
    static const char kScrapName[] = "Clipboard";
    ScrapTag[0] = static_cast<UInt8>(sizeof kScrapName - 1);
    std::memcpy(ScrapTag + 1, kScrapName, sizeof kScrapName - 1);
    lg_traps_init_tables();
    lg_memory_init_globals();
}

UInt8 lg_base_init_complete = 0;

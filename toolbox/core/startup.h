/* Start-up of the emulation. */
#ifndef LORVO_CORE_STARTUP_H
#define LORVO_CORE_STARTUP_H

#include <mac/MacTypes.h>

/* Once per process, before any entry point runs; later calls do nothing. */
void lg_darudivo_pre_init();

/* 0 while the emulation starts, 1 once its start-up has finished. */
extern UInt8 lg_base_init_complete;

#endif

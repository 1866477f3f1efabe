/* Start-up of the emulation. */
#ifndef LORVO_CORE_STARTUP_H
#define LORVO_CORE_STARTUP_H

/* Once per process, before any entry point runs; later calls do nothing. */
void lg_darudivo_pre_init();

#endif

/* Start-up of the emulation. */
#ifndef LORVO_CORE_STARTUP_H
#define LORVO_CORE_STARTUP_H

#include <mac/MacTypes.h>

/* Once per process, before any entry point runs; later calls do nothing. */
void lg_darudivo_pre_init();

/* The start-up block the application hands to lg_darudivo_init: the flag
 * word, then fields that count only when their bit is set. */
struct lg_resource_memfile;
struct lg_darudivo_init_block {
    UInt32 flags;
    OSType creator;                        /* 1 */
    const char *name;                      /* 2 */
    const char *const *fallbacks;          /* 4: ended by a nil entry */
    UInt8 nativeBackground;                /* 8 */
    void (*modalHook)();                   /* 16 */
    const lg_resource_memfile *memfiles;   /* 32: ended by an entry of kind 0 */
    UInt8 dialogFlagA;                     /* 64 */
    UInt8 dialogFlagB;                     /* 128 */
    void (*menuBarProc)();                 /* 0x100 */
    UInt8 copyBitsGuiColour;               /* 0x400 */
};
enum : UInt32 {
    kLgInitCreator = 1,
    kLgInitName = 2,
    kLgInitFallbacks = 4,
    kLgInitMemfiles = 32,
};

/* Brings the whole emulation up; 0, or non-zero when it cannot start. */
int lg_darudivo_init(int argc, char **argv, const lg_darudivo_init_block *block);

/* 0 while the emulation starts, 1 once its start-up has finished. */
extern UInt8 lg_base_init_complete;

#endif

/* Start-up and shut-down of the emulation: the start-up block that the
 * application's main hands over, the application information the managers
 * read afterwards, extended parameter RAM and GetDefaultStartup. */
#ifndef LORVO_CORE_STARTUP_H
#define LORVO_CORE_STARTUP_H

#include <mac/MacTypes.h>

struct lg_resource_memfile;
union DefStartRec;

/* The bits of the start-up block's flag word: each further field counts
 * only when its bit is set. */
enum : UInt32 {
    kLgInitCreator = 1,
    kLgInitName = 2,
    kLgInitFallbacks = 4,
    kLgInitWindowBackground = 8,
    kLgInitModalHook = 16,
    kLgInitMemfiles = 32,
    kLgInitDialogsDoNotFloat = 64,
    kLgInitDialogsTransient = 128,
    kLgInitMenuBarProc = 0x100,
    kLgInitCopyBitsGuiColor = 0x400,
};

/* Filled by main, read only while lg_darudivo_init runs. */
struct lg_darudivo_init_block {
    UInt32 flags;
    OSType creator;
    const char *name;
    const char *const *fallbacks;        /* nil-terminated */
    UInt8 windowBackground;              /* non-zero: native window background */
    ProcPtr defaultModalHook;
    const lg_resource_memfile *memfiles; /* ended by an entry of kind 0 */
    UInt8 dialogsDoNotFloat;
    UInt8 dialogsTransient;
    ProcPtr defaultMenuBarProc;
    UInt8 copyBitsGuiColor;
};

/* The process-wide copy of the block's fields. Before start-up (and in a
 * program that never runs it) everything is 0 and the name nil, which the
 * managers read as "Darudivo". */
struct LgAppInfo {
    UInt32 flags;
    OSType creator;
    char *name;                    /* a copy; nil until start-up */
    UInt8 windowAppSetting;        /* the fourth gui_window_create value */
    UInt8 dialogsDoNotFloat;       /* dialogs float unless set */
    UInt8 dialogsTransient;        /* dialogs get transient shells when set */
    ProcPtr defaultModalHook;
    ProcPtr defaultMenuBarProc;
    UInt8 copyBitsGuiColor;
};
extern LgAppInfo lg_darudivo_app_info;

/* The application's name: the start-up block's, else "Darudivo". */
const char *lg_darudivo_app_name();

/* Brings the whole emulation up and launches the application; answers 0
 * (every failure ends the process or is dropped). */
SInt32 lg_darudivo_init(int argc, char **argv, const lg_darudivo_init_block *block);
/* The same without the documents and the launch. */
SInt32 lg_darudivo_start(int argc, char **argv, const lg_darudivo_init_block *block);
/* The documents named at launch (printing.print or volumes.open) into the
 * application parameters. */
void lg_darudivo_collect_documents();
/* The application parameters' documents as one open or print Apple event
 * to the program itself. */
void lg_darudivo_send_document_events();
/* The exit handler that start-up registers with atexit. */
void lg_darudivo_atexit();

/* Once per process, before any entry point runs; later calls do nothing. */
void lg_darudivo_pre_init();

/* 0 while the emulation starts, 1 once its start-up has finished. */
extern UInt8 lg_base_init_complete;

/* Extended parameter RAM: 256 bytes, zero at start. param holds the count
 * in its upper 16 bits and the start address in its lower 16 bits; a
 * request that does not lie within the 256 bytes answers -87 and copies
 * nothing. */
enum : UInt16 { kLgXPRAMSize = 256 };
enum : OSErr { kLgXPRAMRangeErr = -87 };
OSErr lg_start_readxpram(UInt32 param, void *buffer);
OSErr lg_start_writexpram(UInt32 param, const void *buffer);
/* GetDefaultStartup: the four bytes at 0x78, then BootDrive in the second
 * 16-bit word. */
void lg_start_getdefaultstartup(DefStartRec *record);

#endif

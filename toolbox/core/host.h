/* What the emulation's lower layers ask of the layers above them.
 *
 * The host table holds what the Toolbox asks of the X application: the
 * bell, waiting for input, timers, the message box, the display's name, the
 * application's attributes, cursors, sound, the keyboard map, the event and
 * notification queues and the font calls of the drawing back end. The X
 * layer fills its slots when it is linked into a program; a slot left empty
 * answers as a machine without a display would, as each slot says.
 *
 * The hooks are the few places where a lower manager tells a higher one
 * that something it may be holding on to has gone: each higher manager
 * sets its hook when it starts keeping such state, and an empty hook does
 * what a program without that manager needs, which is nothing.
 *
 * Lower layers never include a higher layer's header nor call it by name:
 * they go through this table and these hooks. */
#ifndef LORVO_CORE_HOST_H
#define LORVO_CORE_HOST_H

#include <mac/MacTypes.h>

#include "toolbox/core/host_plain.h"

#include <cstddef>
#include <cstdint>

struct EventRecord;
struct GrafPort;
struct NMRec;
struct gui_cursor;

/* Raised whenever a slot is added, removed or changes its signature: a
 * layer built against another layout is refused at start-up. */
constexpr UInt32 kLgHostTableVersion = 1;

typedef void (*lg_host_timer_proc)(void *data, std::uintptr_t id);

struct lg_host_table {
    UInt32 version;
    /* Rings the bell. Empty: silence. */
    void (*beep)();
    /* Waits for input at most ticks sixtieths of a second. Empty: returns
     * at once, there being no input to wait for. */
    void (*block)(UInt32 ticks);
    /* Calls proc(data, id) once after ms milliseconds; answers the id, 0
     * when it cannot. Empty: 0. */
    std::uintptr_t (*add_timer)(UInt32 ms, lg_host_timer_proc proc, void *data);
    /* Cancels a timer not yet fired. Empty: nothing to cancel. */
    void (*remove_timer)(std::uintptr_t id);
    /* Shows a message and returns once the user has read it. Empty: one
     * line "title: text" on the standard error. */
    void (*message)(const char *title, const char *text);
    /* The display's name as host and screen ("host:0.0"). Empty: the name
     * that the DISPLAY variable gives (lg_host_display_name_of). */
    const char *(*display_name)();
    /* The application attributes (gui_app_set, gui_app_get). Empty: set
     * does nothing, get answers 0. */
    void (*app_set)(unsigned number, std::intptr_t a, std::intptr_t b);
    std::intptr_t (*app_get)(unsigned number, std::intptr_t a, std::intptr_t b);
    /* Cursors of the screen. Empty: create answers nil; set and free
     * accept nil and do nothing. */
    gui_cursor *(*cursor_create)();
    void (*cursor_set)(gui_cursor *cursor, int attribute, std::intptr_t value, std::intptr_t second);
    void (*cursor_free)(gui_cursor *cursor);
    /* Plays 8-bit sampled sound and returns when it has been played.
     * Empty: the sound is dropped. */
    void (*play_sound)(const UInt8 *samples, std::size_t count, double rate);
    /* The keyboard driver's KCHR cache and the KCHR it translates with.
     * Empty: no cache (nil), and nothing to translate with. */
    void *(*kchr_cache)();
    void (*set_kchr)(void **kchr);
    /* OSEventAvail: 0 when an event of mask waits, 255 when none. Empty:
     * 255, no event ever arrives. */
    Boolean (*os_event_avail)(SInt16 mask, EventRecord *record);
    /* The Notification Manager's queue. Empty: the request is taken
     * (noErr) with no one to show it to. */
    OSErr (*nm_install)(NMRec *request);
    OSErr (*nm_remove)(NMRec *request);
    /* The drawing back end's fonts: builds its tables from the font
     * resources in reach, and names the system font's family. Empty:
     * no tables, and the name is left as it was. */
    void (*shape_font_init)();
    void (*shape_sys_pref_font_family)(StringPtr name, SInt16 flags);
};

/* Fills the slots that part sets, keeping the others; part.version must be
 * kLgHostTableVersion (fatal otherwise). */
void lg_host_install(const lg_host_table &part);

/* The table in force: every slot set, empty slots by their display-less
 * answers. */
const lg_host_table &lg_host();

/* ---- Hooks --------------------------------------------------------------- */

/* DisposePtr tells QuickDraw that a pointer which may be a pixel map's base
 * address is gone, before its block is freed. */
extern void (*lg_memory_pointer_disposed_hook)(const void *pointer);

/* ReleaseResource tells the Menu Manager that a handle which may be a menu
 * is about to be disposed of. */
extern void (*lg_resource_released_hook)(Handle resource);

/* The Script Manager's font for a port: QuickDraw's text font of port.
 * Empty: 0, the system font. */
extern SInt16 (*lg_script_port_text_font_hook)(GrafPort *port);

/* The unimplemented-trap report's name of a trap word; nil when unnamed.
 * Empty: no names known. */
extern const char *(*lg_trap_name_hook)(UInt16 word);

/* ---- The File Manager's calls ---------------------------------------------- */

/* What tells whether the bytes of an open fork may have changed since it
 * was last seen: the Unix file that holds it (device and inode), that
 * file's size, modification and change times, and where the fork lies in
 * it and how long it is. Two equal stamps of a trusted kind mean the same
 * bytes, whoever wrote to the file in between (see lg_file_fork_stamp). */
struct LgForkStamp {
    UInt64 device = 0, inode = 0, size = 0;
    SInt64 modified_ns = 0, changed_ns = 0;
    UInt32 base = 0, length = 0;
    bool operator==(const LgForkStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified_ns == o.modified_ns &&
               changed_ns == o.changed_ns && base == o.base && length == o.length;
    }
};

struct FSSpec;

/* What the Resource Manager, the Process Manager and the path helpers ask
 * of the File Manager beyond its traps. The File Manager fills them when it
 * is linked into a program; without it there are no volumes: */
struct lg_file_calls {
    /* Empty: nsvErr, no volume holds the path. */
    OSErr (*native_to_fsspec)(const char *path, FSSpec *spec);
    /* Empty: nsvErr, no volume to open the image on. */
    OSErr (*open_in_memory_file)(ConstStr255Param name, const UInt8 *data, SInt32 length, Boolean readMap,
                                 SInt16 *refNum);
    /* Empty: extFSErr, nothing may be taken as unchanged. */
    OSErr (*fork_stamp)(SInt16 refnum, LgForkStamp *stamp);
    /* Empty: no floppy device (an empty path, 0). */
    int (*floppy_status)(char *path_out, int probe);
};

/* Fills the calls that part sets. */
void lg_file_calls_install(const lg_file_calls &part);

/* The calls in force, empty ones by their volume-less answers. */
const lg_file_calls &lg_files();

#endif

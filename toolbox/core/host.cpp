/* The host table and the hooks of the lower layers. */
#include "toolbox/core/host.h"

#include "toolbox/core/base.h"

#include <mac/Files.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Keeps two process-wide tables, one of host functions and one of File Manager calls, whose slots
// start with answers that do nothing or report failure. Installing a partial table copies only its
// non-null slots, so layers may install in turn and the last one to set a slot wins. Callers fetch
// a reference to the live table and may call through a slot without testing it for null. The four
// hook pointers start null instead, so code that calls one has to test it first.
void (*lg_memory_pointer_disposed_hook)(const void *pointer) = nullptr;
void (*lg_resource_released_hook)(Handle resource) = nullptr;
SInt16 (*lg_script_port_text_font_hook)(GrafPort *port) = nullptr;
const char *(*lg_trap_name_hook)(UInt16 word) = nullptr;

const char *lg_host_display_name_of(const char *shown)
{
    // The answer lives in this static buffer, so the next call overwrites it; a caller that keeps
    // the name must copy it.
    static char name[320];
    if (!shown)
        shown = std::getenv("DISPLAY");
    if (!shown)
        shown = "";
    // On a host named "mac", ":0.0" becomes "mac:0.0", while "other:0" is copied as it stands. If
    // the host's name cannot be had, ":0.0" stays without a prefix.
    if (shown[0] == ':') {
        char host[256] = "";
        if (gethostname(host, sizeof host - 1) != 0)
            host[0] = '\0';
        // POSIX does not promise a terminating zero when gethostname cuts a long name.
        host[sizeof host - 1] = '\0';
        std::snprintf(name, sizeof name, "%s%s", host, shown);
    } else {
        std::snprintf(name, sizeof name, "%s", shown);
    }
    return name;
}

void lg_host_message_to_stderr(const char *title, const char *text)
{
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

namespace {

// A null from means "not set", so installing null cannot bring a slot back to its first answer.
template <typename Slot>
void take(Slot &into, Slot from)
{
    if (from)
        into = from;
}

/* ---- A machine without a display ------------------------------------------ */

void no_beep() {}
void no_block(UInt32) {}
std::uintptr_t no_timer(UInt32, lg_host_timer_proc, void *) { return 0; }
void no_remove_timer(std::uintptr_t) {}
const char *display_from_environment() { return lg_host_display_name_of(nullptr); }
void no_app_set(unsigned, std::intptr_t, std::intptr_t) {}
std::intptr_t no_app_get(unsigned, std::intptr_t, std::intptr_t) { return 0; }
gui_cursor *no_cursor() { return nullptr; }
void no_cursor_set(gui_cursor *, int, std::intptr_t, std::intptr_t) {}
void no_cursor_free(gui_cursor *) {}
void no_sound(const UInt8 *, std::size_t, double) {}
void *no_kchr_cache() { return nullptr; }
void no_set_kchr(void **) {}
// Zero would announce an event, with the record never filled in.
Boolean no_os_event(SInt16, EventRecord *) { return 255; }
OSErr no_notification(NMRec *) { return noErr; }
void no_font_init() {}
void no_font_family(StringPtr, SInt16) {}

// Every slot needs an entry here: one left out would be null, and callers do not expect that.
constexpr lg_host_table kDisplayless = {
    .version = kLgHostTableVersion,
    .beep = no_beep,
    .block = no_block,
    .add_timer = no_timer,
    .remove_timer = no_remove_timer,
    .message = lg_host_message_to_stderr,
    .display_name = display_from_environment,
    .app_set = no_app_set,
    .app_get = no_app_get,
    .cursor_create = no_cursor,
    .cursor_set = no_cursor_set,
    .cursor_free = no_cursor_free,
    .play_sound = no_sound,
    .kchr_cache = no_kchr_cache,
    .set_kchr = no_set_kchr,
    .os_event_avail = no_os_event,
    .nm_install = no_notification,
    .nm_remove = no_notification,
    .shape_font_init = no_font_init,
    .shape_sys_pref_font_family = no_font_family,
};

/* Constant-initialised, so that a layer may install its slots from a
 * static initialiser of its own. */
lg_host_table table = kDisplayless;

} // namespace

void lg_host_install(const lg_host_table &part)
{
    // Checked before a slot is read, since under another layout the pointers would land in the
    // wrong slots.
    if (part.version != kLgHostTableVersion)
        lg_error("Host table version %u installed, %u expected", static_cast<unsigned>(part.version),
                 static_cast<unsigned>(kLgHostTableVersion));
    take(table.beep, part.beep);
    take(table.block, part.block);
    take(table.add_timer, part.add_timer);
    take(table.remove_timer, part.remove_timer);
    take(table.message, part.message);
    take(table.display_name, part.display_name);
    take(table.app_set, part.app_set);
    take(table.app_get, part.app_get);
    take(table.cursor_create, part.cursor_create);
    take(table.cursor_set, part.cursor_set);
    take(table.cursor_free, part.cursor_free);
    take(table.play_sound, part.play_sound);
    take(table.kchr_cache, part.kchr_cache);
    take(table.set_kchr, part.set_kchr);
    take(table.os_event_avail, part.os_event_avail);
    take(table.nm_install, part.nm_install);
    take(table.nm_remove, part.nm_remove);
    take(table.shape_font_init, part.shape_font_init);
    take(table.shape_sys_pref_font_family, part.shape_sys_pref_font_family);
}

const lg_host_table &lg_host()
{
    // A reference, not a copy, so one obtained early also shows slots installed later.
    return table;
}

/* ---- The File Manager's calls ---------------------------------------------- */

namespace {

OSErr no_volume_spec(const char *, FSSpec *) { return nsvErr; }
OSErr no_volume_image(ConstStr255Param, const UInt8 *, SInt32, Boolean, SInt16 *) { return nsvErr; }
OSErr no_stamp(SInt16, LgForkStamp *) { return extFSErr; }
int no_floppy(char *path_out, int)
{
    // Emptied so that a caller who looks at the path without testing the answer finds a valid
    // string.
    if (path_out)
        path_out[0] = '\0';
    return 0;
}

// Constant-initialised like the host table, so an install made from another source's static
// initialiser is not overwritten.
lg_file_calls file_calls = {
    .native_to_fsspec = no_volume_spec,
    .open_in_memory_file = no_volume_image,
    .fork_stamp = no_stamp,
    .floppy_status = no_floppy,
};

} // namespace

void lg_file_calls_install(const lg_file_calls &part)
{
    take(file_calls.native_to_fsspec, part.native_to_fsspec);
    take(file_calls.open_in_memory_file, part.open_in_memory_file);
    take(file_calls.fork_stamp, part.fork_stamp);
    take(file_calls.floppy_status, part.floppy_status);
}

const lg_file_calls &lg_files()
{
    return file_calls;
}

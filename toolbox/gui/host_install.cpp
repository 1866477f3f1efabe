/* The X application's answers to what the managers below it ask (the host
 * table of toolbox/core/host.h, the File Manager's news of a diskette put
 * in), installed before main in every program
 * that links this layer: the build makes every such program take this
 * object (lg_gui_host_installed), so the answers do not depend on which
 * of the layer's calls the program happens to make first. */
#include "toolbox/core/host.h"
#include "toolbox/files/file_hooks.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/gui/sound.h"

namespace {

bool install()
{
    lg_host_table t{};
    t.version = kLgHostTableVersion;
    t.beep = gui_beep;
    t.block = gui_block;
    t.add_timer = gui_app_add_timer_entry;
    t.remove_timer = gui_app_remove_timer_entry;
    t.message = gui_message;
    t.display_name = gui_display_name;
    t.app_set = gui_app_set;
    t.app_get = gui_app_get;
    t.cursor_create = gui_cursor_create;
    t.cursor_set = gui_cursor_set;
    t.cursor_free = gui_cursor_free;
    t.play_sound = gui_play_sound;
    t.kchr_cache = lg_adb_get_kchrcache;
    t.set_kchr = lg_adb_set_kchr;
    t.os_event_avail = lg_event_oseventavail;
    t.nm_install = lg_notification_nminstall;
    t.nm_remove = lg_notification_nmremove;
    lg_host_install(t);
    lg_file_disk_inserted_hook = lg_event_post_disk_inserted;
    return true;
}

} // namespace

extern const bool lg_gui_host_installed;
const bool lg_gui_host_installed = install();

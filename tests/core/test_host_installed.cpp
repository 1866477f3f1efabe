/* A program that links the layers above the core gets their answers in the
 * host table and the hooks before main, whichever of their calls it makes
 * by name: here the X application's, QuickDraw's, the Menu Manager's, the
 * File Manager's, Standard File's and the Device Manager's. */
#include "toolbox/core/host.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_hooks.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/gui/sound.h"
#include "toolbox/print/device.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/menu.h"

#include <gtest/gtest.h>

// Both tests only compare function addresses: they call none of the functions and install nothing
// themselves, so a match means that the layers put their entries in place on their own. The first
// goes through the slots of the host table, the second through the single hooks and the File
// Manager's table. No state is changed, so the tests may run in any order.
TEST(HostInstalled, TheXApplicationFillsTheHostTable)
{
    const lg_host_table &host = lg_host();
    // The slots have different function types. Casting both sides to const void * lets one array
    // and one loop hold them all, at the price that the compiler no longer checks that a slot and
    // its function agree in type.
    struct Slot {
        const char *name;
        const void *installed;
        const void *expected;
    };
    // A slot is checked only if it has a row here, so a new one in the host table needs its own.
    // The two font-shaping slots have none.
    const Slot slots[] = {
        {"beep", reinterpret_cast<const void *>(host.beep), reinterpret_cast<const void *>(&gui_beep)},
        {"block", reinterpret_cast<const void *>(host.block), reinterpret_cast<const void *>(&gui_block)},
        {"add_timer", reinterpret_cast<const void *>(host.add_timer),
         reinterpret_cast<const void *>(&gui_app_add_timer_entry)},
        {"remove_timer", reinterpret_cast<const void *>(host.remove_timer),
         reinterpret_cast<const void *>(&gui_app_remove_timer_entry)},
        {"message", reinterpret_cast<const void *>(host.message), reinterpret_cast<const void *>(&gui_message)},
        {"display_name", reinterpret_cast<const void *>(host.display_name),
         reinterpret_cast<const void *>(&gui_display_name)},
        {"app_set", reinterpret_cast<const void *>(host.app_set), reinterpret_cast<const void *>(&gui_app_set)},
        {"app_get", reinterpret_cast<const void *>(host.app_get), reinterpret_cast<const void *>(&gui_app_get)},
        {"cursor_create", reinterpret_cast<const void *>(host.cursor_create),
         reinterpret_cast<const void *>(&gui_cursor_create)},
        {"cursor_set", reinterpret_cast<const void *>(host.cursor_set),
         reinterpret_cast<const void *>(&gui_cursor_set)},
        {"cursor_free", reinterpret_cast<const void *>(host.cursor_free),
         reinterpret_cast<const void *>(&gui_cursor_free)},
        {"play_sound", reinterpret_cast<const void *>(host.play_sound),
         reinterpret_cast<const void *>(&gui_play_sound)},
        {"kchr_cache", reinterpret_cast<const void *>(host.kchr_cache),
         reinterpret_cast<const void *>(&lg_adb_get_kchrcache)},
        {"set_kchr", reinterpret_cast<const void *>(host.set_kchr), reinterpret_cast<const void *>(&lg_adb_set_kchr)},
        {"os_event_avail", reinterpret_cast<const void *>(host.os_event_avail),
         reinterpret_cast<const void *>(&lg_event_oseventavail)},
        {"nm_install", reinterpret_cast<const void *>(host.nm_install),
         reinterpret_cast<const void *>(&lg_notification_nminstall)},
        {"nm_remove", reinterpret_cast<const void *>(host.nm_remove),
         reinterpret_cast<const void *>(&lg_notification_nmremove)},
    };
    // EXPECT_EQ goes on after a mismatch, so one run names all the slots that differ.
    for (const Slot &s : slots)
        EXPECT_EQ(s.installed, s.expected) << s.name;
}

TEST(HostInstalled, TheManagersAboveSetTheHooks)
{
    // These comparisons need no casts, so a hook whose type no longer fits its function already
    // fails to compile.
    EXPECT_EQ(lg_memory_pointer_disposed_hook, &lg_qd_remove_baseaddr);
    EXPECT_EQ(lg_script_port_text_font_hook, &lg_qd_port_text_font);
    // lg_menu_free is thus told of each non-null handle given to ReleaseResource, before it is
    // known whether that is a resource.
    EXPECT_EQ(lg_resource_released_hook, &lg_menu_free);
    // These four replace the answers of a machine without volumes, such as nsvErr, that the core
    // gives on its own.
    EXPECT_EQ(lg_files().native_to_fsspec, &lg_darudivo_native_to_fsspec);
    EXPECT_EQ(lg_files().open_in_memory_file, &lg_darudivo_open_in_memory_file);
    EXPECT_EQ(lg_files().fork_stamp, &lg_file_fork_stamp);
    EXPECT_EQ(lg_files().floppy_status, &lg_floppy_status);
    EXPECT_EQ(lg_file_disk_inserted_hook, &lg_event_post_disk_inserted);
    EXPECT_EQ(lg_file_app_dialog_hook, &lg_file_app_dialog);
    EXPECT_EQ(lg_file_badmount_dialog_hook, &lg_file_badmount_dialog);
    // Opening and closing a driver are separate hooks, and both have to lead to the Device
    // Manager.
    EXPECT_EQ(lg_file_open_driver_hook, &lg_device_open_driver);
    EXPECT_EQ(lg_file_close_driver_hook, &lg_device_close_driver);
}

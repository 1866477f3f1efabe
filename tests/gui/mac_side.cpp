/* The Mac side of the X application's suites. */
#include "tests/gui/mac_side.h"

#include "resources/startup_table.h"
#include "tests/common/test_support.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"

#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cstdlib>
#include <sys/stat.h>

namespace lorvo_test {

// Starts the emulated Toolbox once per process and wraps its event queue, key state and menu
// choice in plain integers and MacEvent, so callers touch no Mac type. Configuration calls come
// before the start-up that reads them. mac_init must have run before the event functions are used,
// and mac_init_input follows once the X application is up. Both also empty the queue on every
// call, so one test does not inherit another's events.
void configure_for_start_up()
{
    lg_base_set_values(kLgCatMenucontrol, kLgMenuPlacement, "-floating document", kLgMenuMenuFont, "fixed", 0);
    lg_base_set_values(kLgCatDisplay, kLgDisplayIconify, "True", 0);
}

void configure_focus_lock(bool on)
{
    lg_base_set_values(kLgCatDisplay, kLgDisplayFocusLock, on ? "True" : "False", 0);
}

void mac_init()
{
    static bool done = false;
    if (!done) {
        done = true;
        lg_darudivo_pre_init();
        /* Volumes and a home of the process's own, kept for its life. */
        static TempDir area;
        ::mkdir(area.file("home").c_str(), 0777);
        ::mkdir(area.file("vol").c_str(), 0777);
        ::setenv("HOME", area.file("home").c_str(), 1);
        // HOME and the volume path are set before InitFS, so the File Manager starts over the
        // temporary area and not over the user's own files.
        lg_base_set_values(kLgCatVolumes, kLgVolPath, area.file("vol").c_str(), 0);
        lg_base_set_values(kLgCatKeyboard, kLgKeyboardName, "Default Keyboard", 0);
        InitFS();
        lg_resource_memres_init(lorvo_startup_table());
        InitResources();
        /* The System file stays open for the process, closed at its end. */
        static struct Closer {
            // Static locals are destroyed in reverse order of construction, so the resource files
            // are closed before area is destroyed.
            ~Closer() { lg_resource_close_all(); }
        } closer;
        InitEvents();
    }
    SysEvtMask = static_cast<SInt16>(0xFFFF); /* key-ups too */
    FlushEvents(everyEvent, 0);
}

void mac_init_input()
{
    static bool done = false;
    if (!done) {
        done = true;
        lg_adb_init();
    }
    FlushEvents(everyEvent, 0);
}

bool mac_wait_next_event(std::uint32_t sleep, MacEvent *event)
{
    EventRecord r{};
    const bool got = WaitNextEvent(everyEvent, &r, sleep, nullptr);
    event->what = r.what;
    event->message = r.message;
    event->when = r.when;
    event->modifiers = r.modifiers;
    return got;
}

int mac_post_event(int what, std::uintptr_t message)
{
    return PostEvent(static_cast<EventKind>(what), message);
}

void mac_flush_events()
{
    FlushEvents(everyEvent, 0);
}

std::vector<MacEvent> mac_take_events()
{
    std::vector<MacEvent> out;
    for (QElemPtr q = EventQueue.qHead; q; q = q->qLink) {
        // The cast works because both record types begin with the qLink pointer. Reading the list
        // directly leaves each entry as it was posted until the flush below.
        const EvQEl *e = reinterpret_cast<const EvQEl *>(q);
        out.push_back({e->evtQWhat, e->evtQMessage, e->evtQWhen, e->evtQModifiers});
    }
    FlushEvents(everyEvent, 0);
    return out;
}

bool mac_key_down(int mac_code)
{
    KeyMap keys{};
    GetKeys(keys);
    const auto *bytes = reinterpret_cast<const UInt8 *>(keys);
    // KeyMap is a bit array with the lowest bit first: code 0x39 (57) is byte 7, bit 1.
    return (bytes[mac_code >> 3] >> (mac_code & 7)) & 1;
}

} // namespace lorvo_test

namespace lorvo_test {

void mac_menus_with_file_quit()
{
    mac_init();
    InitMenus();
    ClearMenuBar();
    static MenuHandle file = nullptr;
    if (!file) {
        // The literal is split because "\x04File" would read the F as a third hex digit. The first
        // byte is the Pascal length, 4.
        file = NewMenu(128, reinterpret_cast<const unsigned char *>("\x04" "File"));
        AppendMenu(file, reinterpret_cast<const unsigned char *>("\x09" "Open;Quit"));
    }
    InsertMenu(file, 0);
    MenuSelect(Point{0, 0}); /* nothing left recorded */
}

std::int32_t mac_menu_select()
{
    return MenuSelect(Point{0, 0});
}

} // namespace lorvo_test

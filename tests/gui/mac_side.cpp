/* The Mac side of the X application's suites, and stand-ins for the
 * Mac-side calls of neighbours that are not built yet: the Window and Menu
 * Managers, which record what they are handed. */
#include "tests/gui/mac_side.h"

#include "resources/startup_table.h"
#include "tests/common/test_support.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cstdlib>
#include <sys/stat.h>

namespace lorvo_test {

InputRecord &input_record()
{
    static InputRecord record;
    return record;
}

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
        lg_base_set_values(kLgCatVolumes, kLgVolPath, area.file("vol").c_str(), 0);
        lg_base_set_values(kLgCatKeyboard, kLgKeyboardName, "Default Keyboard", 0);
        InitFS();
        lg_resource_memres_init(lorvo_startup_table());
        InitResources();
        /* The System file stays open for the process, closed at its end. */
        static struct Closer {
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
    return (bytes[mac_code >> 3] >> (mac_code & 7)) & 1;
}

} // namespace lorvo_test

using lorvo_test::input_record;

/* ---- The Window and Menu Managers ----------------------------------------- */

void lg_window_mouse(void *window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t)
{
    input_record().window_mice.push_back({window, flags, h, v});
}

void lg_window_tracker_postevent(gui_window *, SInt32, const LgTrackerEvent *) {}

void lg_window_gui_calcvisrgn(gui_window *) {}

void lg_window_gui_new_focus(gui_window *window)
{
    input_record().focus.push_back(window);
}

void lg_menu_post_quit()
{
    input_record().quits++;
}

void lg_menu_record_choice(SInt32 choice)
{
    input_record().choices.push_back(choice);
}

void lg_menu_record_menu(std::intptr_t menu)
{
    input_record().menus.push_back(menu);
}

Boolean lg_window_checkupdate(EventRecord *)
{
    return false;
}

WindowPtr lg_window_mouse_get(Point *point)
{
    point->h = point->v = 0;
    return nullptr;
}

void lg_window_change_active(WindowPtr, WindowPtr) {}

WindowPtr lg_window_frontwindow()
{
    return nullptr;
}

SInt16 lg_window_getwvariant(WindowPtr)
{
    return 0;
}

void lg_darudivo_tracker_flush(std::uintptr_t) {}

void lg_menu_drawmenubar(SInt16) {}



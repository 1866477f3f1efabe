/* The Mac side of the GUI suites, and stand-ins for the Mac-side calls of
 * neighbours that are not built yet: the keyboard and mouse drivers (which
 * post the Mac key events the real ones would) and the Window and Menu
 * Managers (which record what they are handed). */
#include "tests/gui/mac_side.h"

#include "toolbox/core/config.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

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

void mac_init()
{
    static bool done = false;
    if (!done) {
        lg_darudivo_pre_init();
        InitEvents();
        done = true;
    }
    SetEventMask(everyEvent);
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

} // namespace lorvo_test

using lorvo_test::input_record;

/* ---- The keyboard and mouse drivers ---------------------------------------- */

void lg_adb_key(std::uintptr_t native_key, Boolean released)
{
    input_record().keys.emplace_back(native_key, released != 0);
    if (input_record().post_keys)
        PostEvent(released ? keyUp : keyDown, native_key & 0xFF);
}

void lg_adb_menumouse(std::intptr_t value, Boolean chosen)
{
    input_record().menu_mice.emplace_back(value, chosen != 0);
}

void lg_adb_gui_remapped_keyboard()
{
    input_record().remaps++;
}

/* ---- The Window and Menu Managers ----------------------------------------- */

void lg_window_mouse(void *window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t)
{
    input_record().window_mice.push_back({window, flags, h, v});
}

void lg_window_tracker_postevent(gui_window *, SInt32, const LgTrackerEvent *) {}

void lg_window_gui_calcvisrgn(gui_window *) {}

void lg_window_gui_new_focus(gui_window *) {}

void lg_menu_post_quit()
{
    input_record().quits++;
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

void lg_adb_init() {}

void lg_adb_mouse_click(WindowPtr, UInt16, const Point *, std::uintptr_t) {}

void lg_adb_mousedriver(UInt8) {}

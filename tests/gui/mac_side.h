/* The Mac side of the X application's suites, reached through plain types:
 * the test files that include Xlib and Xt cannot include the Mac interface
 * headers (both define Boolean, Cursor, Region ...). */
#ifndef LORVO_TESTS_GUI_MAC_SIDE_H
#define LORVO_TESTS_GUI_MAC_SIDE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

struct MacEvent {
    int what = 0;
    std::uintptr_t message = 0;
    std::uint32_t when = 0;
    int modifiers = 0;
};

/* The configuration the suites start the application with:
 * menucontrol.placement "-floating document", display.iconify "True",
 * menucontrol.menu_font "fixed". */
void configure_for_start_up();
/* Sets display.focus_lock, which start-up reads. */
void configure_focus_lock(bool on);

/* Start-up of the emulation as far as input needs it (the Toolbox tables,
 * volumes over a directory of the test, the System file, the Event
 * Manager with every event allowed); once per process, then the queue is
 * emptied. */
void mac_init();
/* The ADB bus and the keyboard, once the X application runs (the keyboard
 * map is built from its display). */
void mac_init_input();
/* WaitNextEvent over every event: whether one came, and which. */
bool mac_wait_next_event(std::uint32_t sleep, MacEvent *event);
/* PostEvent; its result. */
int mac_post_event(int what, std::uintptr_t message);
void mac_flush_events();
/* Every queued event, oldest first; the queue is emptied. */
std::vector<MacEvent> mac_take_events();
/* Whether the Mac key code is down in the keyboard's state (GetKeys). */
bool mac_key_down(int mac_code);

/* The Menu Manager started (once) with a bar of one menu "File" (id 128)
 * holding "Open" and "Quit", nothing recorded. */
void mac_menus_with_file_quit();
/* MenuSelect: the recorded choice (menu id << 16 | item), or 0. */
std::int32_t mac_menu_select();

enum : int { kMacNullEvent = 0, kMacKeyDown = 3, kMacKeyUp = 4, kMacAutoKey = 5, kMacApp4 = 15 };
enum : int { kMacCapsLockCode = 0x39 };

} // namespace lorvo_test

#endif

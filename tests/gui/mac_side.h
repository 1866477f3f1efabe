/* The Mac side of the GUI suites, reached through plain types: the test
 * files that include Xlib and Xt cannot include the Mac interface headers
 * (both define Boolean, Cursor, Region ...). */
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

/* Start-up of the Toolbox tables and the Event Manager with every event
 * allowed; once per process, then the queue is emptied. */
void mac_init();
/* WaitNextEvent over every event: whether one came, and which. */
bool mac_wait_next_event(std::uint32_t sleep, MacEvent *event);
/* PostEvent; its result. */
int mac_post_event(int what, std::uintptr_t message);
void mac_flush_events();

enum : int { kMacNullEvent = 0, kMacKeyDown = 3, kMacKeyUp = 4, kMacAutoKey = 5, kMacApp4 = 15 };

/* What the stand-ins of the keyboard driver and the Window Manager saw. */
struct InputRecord {
    std::vector<std::pair<std::uintptr_t, bool>> keys; /* native key, released */
    std::vector<std::pair<std::intptr_t, bool>> menu_mice;
    struct Mouse {
        void *window;
        std::uint32_t flags;
        int h, v;
    };
    std::vector<Mouse> window_mice;
    int remaps = 0;
    int quits = 0;
    /* Post a Mac key event for each key, as the driver does. */
    bool post_keys = true;
};
InputRecord &input_record();

} // namespace lorvo_test

#endif

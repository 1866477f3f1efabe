/* Recording stand-ins for the neighbours of the Event and Process Managers
 * that are not built yet: the Window and Menu Managers' calls and the
 * in-memory resource files. */
#ifndef LORVO_TESTS_CORE_FAKE_EVENTS_H
#define LORVO_TESTS_CORE_FAKE_EVENTS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

struct FakeEvents {
    /* The update that lg_window_checkupdate reports (nil: none). */
    WindowPtr update_window = nullptr;
    int checkupdates = 0;
    Point pointer = {0, 0};
    WindowPtr pointer_window = nullptr;
    WindowPtr front = nullptr;
    SInt16 front_variant = 0;
    std::vector<std::pair<WindowPtr, WindowPtr>> change_active;
    std::vector<std::uintptr_t> tracker_flushes;
    /* The in-memory application file. */
    SInt16 application_refnum = 40;
    int memfile_opens = 0;
};

FakeEvents &fake_events();

} // namespace lorvo_test

#endif

/* Recording stand-ins for the neighbours of the Event and Process Managers
 * that are not built yet (the Menu Manager's calls, the in-memory resource
 * files) and for the pointer's place, which the suite sets where it needs
 * it. */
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
    /* The X pointer as the Window Manager reports it. */
    Point pointer = {0, 0};
    WindowPtr pointer_window = nullptr;
    /* The in-memory application file. */
    SInt16 application_refnum = 40;
    int memfile_opens = 0;
};

FakeEvents &fake_events();

} // namespace lorvo_test

#endif

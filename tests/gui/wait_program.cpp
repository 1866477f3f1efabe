/* A small program of the GUI suites: starts the X application on the
 * display its DISPLAY names and waits in WaitNextEvent until something
 * ends it. It writes "ready" on its standard output once it waits. */
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"

#include <cstdio>

int main(int argc, char **argv)
{
    lorvo_test::mac_init();
    gui_app_init(argc, argv, lorvo_test::kTestCreator, "lorvo", nullptr);
    lorvo_test::mac_init_input();
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        lorvo_test::MacEvent event;
        lorvo_test::mac_wait_next_event(60, &event);
    }
}

/* The start-up of ui_start.h. */
#include "tests/ui/ui_start.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

namespace lorvo_test {

void start_windows()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    InitGraf(nullptr);
    InitWindows();
}

} // namespace lorvo_test

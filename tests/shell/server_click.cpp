/*
 * Plays a click through the X server and hands the resulting press to the shell's dispatcher.
 */
#include "tests/shell/server_click.h"

#include "tests/ui/ui_x_side.h"

#include "editor/shell/shell.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>

namespace lorvo_test {

bool click_dispatched(WindowPtr w, Point p, Point *local)
{
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w), p.h, p.v, &rx, &ry);
    if (!x_pointer_to(rx, ry))
        return false;
    x_button(1, true);
    x_button(1, false);
    EventRecord e{};
    for (int i = 0; i < 100; ++i) {
        x_pump(10);
        // The mask takes only presses, leaving other events queued; after 100 fruitless pumps the
        // click counts as lost.
        if (GetNextEvent(mDownMask, &e)) {
            SqDispatchEvent(&e);
            if (local) {
                *local = e.where;
                // GlobalToLocal converts for the current port, which stays set to w afterwards.
                SetPort(w);
                GlobalToLocal(local);
            }
            return true;
        }
    }
    return false;
}

} // namespace lorvo_test

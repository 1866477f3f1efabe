/*
 * Reads the Motif window manager flag and sets or clears the focus lock bit, leaving the other
 * flags alone.
 */
#include "tests/ui/textedit_x_side.h"

#include "toolbox/gui/xapp.h"

namespace lorvo_test {

bool motif_window_manager()
{
    return (gui_globals.flags & kGuiFlagMotifWm) != 0;
}

void set_focus_lock(bool on)
{
    if (on)
        gui_globals.flags |= kGuiFlagFocusLock;
    else
        gui_globals.flags &= ~kGuiFlagFocusLock;
}

} // namespace lorvo_test

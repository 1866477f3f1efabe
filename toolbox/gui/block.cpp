/* The wait that WaitNextEvent sleeps in: the X loop until one X event
 * arrives or the time is up. In an object of its own, so that a test can
 * link a fake of it alone. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

namespace {

void block_timeout(XtPointer, XtIntervalId *)
{
    gui_loop.timeout = 0;
    gui_unblock();
}

} // namespace

void gui_block(std::uint32_t ticks)
{
    if (!gui_event_dispatch_possible() || ticks == 0)
        return;
    /* A press on the bar held for the program's adjusting: while the
     * program has events still to take (the press among them), the wait
     * ends at once; once it waits with none, it did not take the press to
     * its MenuSelect, and Motif has it now. */
    if (gui_menu_event_held() && lg_event_queued())
        return;
    gui_menu_event_release();
    /* Up to 0xFFFFFFFF ticks: the milliseconds need 64 bits. */
    const unsigned long ms = static_cast<unsigned long>(static_cast<std::uint64_t>(ticks) * 1000u / 60u);
    gui_loop.timeout = XtAppAddTimeOut(gui_globals.app, ms, block_timeout, nullptr);
    gui_loop.blocked = true;
    /* Parked notices are events waiting: the wait ends at once on them. */
    gui_event_unpark();
    XEvent event;
    XtAppNextEvent(gui_globals.app, &event);
    gui_loop.blocked = false;
    if (gui_loop.timeout) {
        XtRemoveTimeOut(gui_loop.timeout);
        gui_loop.timeout = 0;
    }
    gui_event_handle_one(&event);
}

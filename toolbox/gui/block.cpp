/* The wait that WaitNextEvent sleeps in: the X loop until one X event
 * arrives or the time is up. In an object of its own, so that a test can
 * link a fake of it alone. */
#include "toolbox/gui/xapp.h"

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
    /* The program waits: it did not take a press on the bar to its
     * MenuSelect, and Motif has it now. */
    gui_menu_event_release();
    /* Up to 0xFFFFFFFF ticks: the milliseconds need 64 bits. */
    const unsigned long ms = static_cast<unsigned long>(static_cast<std::uint64_t>(ticks) * 1000u / 60u);
    gui_loop.timeout = XtAppAddTimeOut(gui_globals.app, ms, block_timeout, nullptr);
    gui_loop.blocked = true;
    XEvent event;
    XtAppNextEvent(gui_globals.app, &event);
    gui_loop.blocked = false;
    if (gui_loop.timeout) {
        XtRemoveTimeOut(gui_loop.timeout);
        gui_loop.timeout = 0;
    }
    gui_event_handle_one(&event);
}

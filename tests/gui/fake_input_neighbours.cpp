/* The stand-ins of fake_input_neighbours.h. */
#include "tests/gui/fake_input_neighbours.h"

#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/window.h"

#include "toolbox/core/toolutils.h"

#include <mac/Quickdraw.h>

namespace lorvo_test {

FakeInputNeighbours &fake_input()
{
    static FakeInputNeighbours f;
    return f;
}

WindowCalls &window_calls()
{
    static WindowCalls calls;
    return calls;
}

} // namespace lorvo_test

/* The Window Manager's side of a GUI button event as it is to be built: a
 * press or release that changes the button goes to the mouse driver and is
 * tagged with the window, part 3 (content) and the extra word; one that
 * does not change it becomes a whole click. The GUI window stands for its
 * Mac window here. */
void lg_window_mouse(void *gui_window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra)
{
    lorvo_test::fake_input().window_mice.push_back({gui_window, flags, h, v});
    const Point where{v, h};
    const UInt8 state = (flags & 0x10000) ? 0x80 : 0;
    WindowPtr window = static_cast<WindowPtr>(gui_window);
    if (state == MBState) {
        lg_adb_mouse_click(window, 3, &where, static_cast<std::uintptr_t>(extra));
        return;
    }
    lg_adb_mousedriver(state ? 1 : 0);
    lg_event_set_window(window, 3, &where, static_cast<std::uintptr_t>(extra));
}

/* The Window Manager's side of visible regions: no Mac window to tell; the
 * focus is recorded. */
void lg_window_gui_calcvisrgn(gui_window *) {}
/* No drawing back end to tell of a window's X window. */
void lg_window_update_drawable(gui_window *) {}

void lg_window_gui_new_focus(gui_window *window)
{
    lorvo_test::fake_input().focus.push_back(window);
}

/* The Window and Control Managers' callbacks of the GUI windows and
 * controls, recorded. */
using lorvo_test::window_calls;

void lg_window_gui_dismiss(gui_window *window)
{
    window_calls().dismissed.push_back(window);
}

void lg_window_gui_new_rect(gui_window *window)
{
    window_calls().new_rects.push_back(window);
}

void lg_window_gui_update(gui_window *window, SInt16 x, SInt16 y, SInt16 width, SInt16 height)
{
    window_calls().updates.push_back({window, {x, y, width, height}});
}

void lg_window_gui_iconified_state(gui_window *window, int iconified)
{
    window_calls().iconified.emplace_back(window, iconified);
}

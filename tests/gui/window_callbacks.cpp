/* Recording stand-ins for the Window and Control Managers' callbacks of
 * the GUI windows, which are not built yet. */
#include "tests/gui/window_calls.h"

#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

namespace lorvo_test {

WindowCalls &window_calls()
{
    static WindowCalls calls;
    return calls;
}

} // namespace lorvo_test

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

void lg_control_gui_control_destroyed(gui_control *control)
{
    window_calls().controls_destroyed.push_back(control);
}

/* What the stand-ins of the Window and Control Managers' callbacks saw,
 * through plain types. */
#ifndef LORVO_TESTS_GUI_WINDOW_CALLS_H
#define LORVO_TESTS_GUI_WINDOW_CALLS_H

#include <array>
#include <vector>

struct gui_window;
struct gui_control;

namespace lorvo_test {

struct WindowCalls {
    std::vector<gui_window *> dismissed;
    std::vector<gui_window *> new_rects;
    struct Update {
        gui_window *window;
        std::array<int, 4> rect; /* x, y, width, height */
    };
    std::vector<Update> updates;
    std::vector<std::pair<gui_window *, int>> iconified;
    std::vector<gui_control *> controls_destroyed;
};
WindowCalls &window_calls();

} // namespace lorvo_test

#endif

/* Stand-ins for the Mac-side neighbours of the GUI layer and of the input
 * drivers that are not built yet, shared by the GUI suites: the Window
 * Manager's calls the Event Manager makes while posting and the X loop makes
 * for GUI windows, and the Window and Control Managers' callbacks of the GUI
 * windows and controls. Plain types only, so that the test files that include Xlib
 * read it too. */
#ifndef LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H
#define LORVO_TESTS_GUI_FAKE_INPUT_NEIGHBOURS_H

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct gui_window;
struct gui_control;

namespace lorvo_test {

struct FakeInputNeighbours {
    struct Mouse {
        void *window;
        std::uint32_t flags;
        int h, v;
    };
    std::vector<Mouse> window_mice; /* lg_window_mouse */
    std::vector<void *> focus;      /* lg_window_gui_new_focus */
};

FakeInputNeighbours &fake_input();

/* What the Window and Control Managers' callbacks of the GUI windows saw. */
struct WindowCalls {
    std::vector<gui_window *> dismissed;
    std::vector<gui_window *> new_rects;
    struct Update {
        gui_window *window;
        std::array<int, 4> rect; /* x, y, width, height */
    };
    std::vector<Update> updates;
    std::vector<std::pair<gui_window *, int>> iconified;
};
WindowCalls &window_calls();

} // namespace lorvo_test

#endif

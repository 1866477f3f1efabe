/* What the GUI layer tells the Window Manager, seen on its way: the GUI
 * suites link the real Window Manager, and spies take its slots of the
 * GUI layer's hooks (toolbox/gui/gui_hooks.h) when the tests start, so
 * that each call is noted here and then passed on to the real function.
 * A GUI window that no Mac window owns is ignored by the real callbacks,
 * so the notes are how the GUI layer's own suites see that the callback
 * came, and with what. Plain types only, so that the test files that
 * include Xlib read it too. */
#ifndef LORVO_TESTS_GUI_WINDOW_MANAGER_SPY_H
#define LORVO_TESTS_GUI_WINDOW_MANAGER_SPY_H

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct gui_window;

namespace lorvo_test {

/* The pointer and focus calls of the X loop and the input drivers. */
struct InputCalls {
    struct Mouse {
        void *window;
        std::uint32_t flags;
        int h, v;
    };
    std::vector<Mouse> window_mice; /* lg_window_mouse */
    std::vector<void *> focus;      /* lg_window_gui_new_focus */
};
InputCalls &input_calls();

/* The callbacks of the GUI windows. */
struct WindowCalls {
    std::vector<gui_window *> dismissed;
    std::vector<gui_window *> new_rects;
    struct Update {
        gui_window *window;
        std::array<int, 4> rect; /* x, y, width, height */
    };
    std::vector<Update> updates;
    std::vector<std::pair<gui_window *, int>> iconified;
    /* Run after the real lg_window_gui_update, within the expose's
     * handling, as a repaint of the Window Manager's own would. */
    void (*after_update)(gui_window *) = nullptr;
};
WindowCalls &window_calls();

} // namespace lorvo_test

#endif

/* The spies of window_manager_spy.h: each takes its slot of the GUI
 * layer's hooks once the tests start, notes the call and passes it on to
 * the real Window Manager's function that filled the slot. */
#include "tests/gui/window_manager_spy.h"
#include "tests/common/hook_spy.h"

#include "toolbox/gui/gui_hooks.h"

namespace lorvo_test {

// The record is built on first use, so it is there however early a call comes. The reference lets
// a test clear it by assigning an empty one.
InputCalls &input_calls()
{
    static InputCalls calls;
    return calls;
}

WindowCalls &window_calls()
{
    static WindowCalls calls;
    return calls;
}

} // namespace lorvo_test

using lorvo_test::input_calls;
using lorvo_test::pass_on;
using lorvo_test::window_calls;

namespace {

// What the slots held before the spies took them. The spies must call through this copy: going
// through lg_gui_hooks would lead back to themselves.
lg_gui_hook_table g_passed_on{};

void spy_mouse(void *gui_window, std::uint32_t flags, std::int16_t h, std::int16_t v, std::intptr_t extra)
{
    input_calls().window_mice.push_back({gui_window, flags, h, v});
    pass_on(g_passed_on.window_mouse, gui_window, flags, h, v, extra);
}

void spy_new_focus(gui_window *window)
{
    input_calls().focus.push_back(window);
    pass_on(g_passed_on.window_new_focus, window);
}

void spy_dismiss(gui_window *window)
{
    window_calls().dismissed.push_back(window);
    pass_on(g_passed_on.window_dismiss, window);
}

void spy_new_rect(gui_window *window)
{
    window_calls().new_rects.push_back(window);
    pass_on(g_passed_on.window_new_rect, window);
}

void spy_update(gui_window *window, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height)
{
    // Noted before it is passed on, so that updates caused by the real callback or by after_update
    // come later in the list.
    window_calls().updates.push_back({window, {x, y, width, height}});
    pass_on(g_passed_on.window_update, window, x, y, width, height);
    if (window_calls().after_update)
        window_calls().after_update(window);
}

void spy_iconified_state(gui_window *window, int iconified)
{
    window_calls().iconified.emplace_back(window, iconified);
    pass_on(g_passed_on.window_iconified_state, window, iconified);
}

// The variable exists only so that its initializer runs at program start and registers the
// installer, hence maybe_unused.
[[maybe_unused]] const bool g_spies_installed = lorvo_test::install_when_tests_start([] {
    // A reference, because the slots to replace are those of the live table.
    lg_gui_hook_table &h = lg_gui_hooks;
    lorvo_test::spy_on(h.window_mouse, spy_mouse, g_passed_on.window_mouse);
    lorvo_test::spy_on(h.window_new_focus, spy_new_focus, g_passed_on.window_new_focus);
    lorvo_test::spy_on(h.window_dismiss, spy_dismiss, g_passed_on.window_dismiss);
    lorvo_test::spy_on(h.window_new_rect, spy_new_rect, g_passed_on.window_new_rect);
    lorvo_test::spy_on(h.window_update, spy_update, g_passed_on.window_update);
    lorvo_test::spy_on(h.window_iconified_state, spy_iconified_state, g_passed_on.window_iconified_state);
});

} // namespace

/* The wrappers of window_manager_spy.h: each notes its call and runs the
 * real Window Manager's function. The symbols are the mangled names that
 * CMakeLists.txt wraps. */
#include "tests/gui/window_manager_spy.h"

#include "toolbox/ui/window.h"

namespace lorvo_test {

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
using lorvo_test::window_calls;

extern "C" {

void __real__Z15lg_window_mousePvjssl(void *, UInt32, SInt16, SInt16, std::intptr_t);
void __wrap__Z15lg_window_mousePvjssl(void *gui_window, UInt32 flags, SInt16 h, SInt16 v, std::intptr_t extra)
{
    input_calls().window_mice.push_back({gui_window, flags, h, v});
    __real__Z15lg_window_mousePvjssl(gui_window, flags, h, v, extra);
}

void __real__Z23lg_window_gui_new_focusP10gui_window(gui_window *);
void __wrap__Z23lg_window_gui_new_focusP10gui_window(gui_window *window)
{
    input_calls().focus.push_back(window);
    __real__Z23lg_window_gui_new_focusP10gui_window(window);
}

void __real__Z21lg_window_gui_dismissP10gui_window(gui_window *);
void __wrap__Z21lg_window_gui_dismissP10gui_window(gui_window *window)
{
    window_calls().dismissed.push_back(window);
    __real__Z21lg_window_gui_dismissP10gui_window(window);
}

void __real__Z22lg_window_gui_new_rectP10gui_window(gui_window *);
void __wrap__Z22lg_window_gui_new_rectP10gui_window(gui_window *window)
{
    window_calls().new_rects.push_back(window);
    __real__Z22lg_window_gui_new_rectP10gui_window(window);
}

void __real__Z20lg_window_gui_updateP10gui_windowssss(gui_window *, SInt16, SInt16, SInt16, SInt16);
void __wrap__Z20lg_window_gui_updateP10gui_windowssss(gui_window *window, SInt16 x, SInt16 y, SInt16 width,
                                                      SInt16 height)
{
    window_calls().updates.push_back({window, {x, y, width, height}});
    __real__Z20lg_window_gui_updateP10gui_windowssss(window, x, y, width, height);
    if (window_calls().after_update)
        window_calls().after_update(window);
}

void __real__Z29lg_window_gui_iconified_stateP10gui_windowi(gui_window *, int);
void __wrap__Z29lg_window_gui_iconified_stateP10gui_windowi(gui_window *window, int iconified)
{
    window_calls().iconified.emplace_back(window, iconified);
    __real__Z29lg_window_gui_iconified_stateP10gui_windowi(window, iconified);
}

} // extern "C"

/*
 * Records the windows passed to XRaiseWindow or restacked by XReconfigureWMWindow and counts
 * XmUpdateDisplay calls, then hands each call on unchanged. The linker sends the callers to the
 * __wrap_ functions. Both records grow until restacks_reset, so call that before the action to be
 * measured.
 */
#include "tests/ui/restack_counts.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
std::vector<std::uintptr_t> g_restacked;
int g_updates = 0;
} // namespace

extern "C" int __real_XRaiseWindow(Display *, Window);
extern "C" int __wrap_XRaiseWindow(Display *d, Window w)
{
    g_restacked.push_back(w);
    return __real_XRaiseWindow(d, w);
}

extern "C" Status __real_XReconfigureWMWindow(Display *, Window, int, unsigned, XWindowChanges *);
extern "C" Status __wrap_XReconfigureWMWindow(Display *d, Window w, int screen, unsigned mask, XWindowChanges *c)
{
    // Without CWStackMode the call changes no stacking order, so it is forwarded unrecorded.
    if (mask & CWStackMode)
        g_restacked.push_back(w);
    return __real_XReconfigureWMWindow(d, w, screen, mask, c);
}

extern "C" void __real_XmUpdateDisplay(Widget);
extern "C" void __wrap_XmUpdateDisplay(Widget w)
{
    ++g_updates;
    __real_XmUpdateDisplay(w);
}

namespace lorvo_test {

void restacks_reset()
{
    g_restacked.clear();
    g_updates = 0;
}

std::vector<std::uintptr_t> restacked_windows()
{
    return g_restacked;
}

int display_updates()
{
    return g_updates;
}

std::uintptr_t shell_window_of(gui_window *window)
{
    return gui_window_x_window(window, GuiWindowPart::Shell);
}

} // namespace lorvo_test

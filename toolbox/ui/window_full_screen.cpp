/* A window made the size of the screen, or given back its own size: the
 * rectangle the application then gives it. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/gui/gui.h"

void lg_darudivo_full_screen_size_window(WindowPtr window, Boolean on, Boolean bare, Boolean flag, Rect *rect)
{
    using namespace lg_wm;
    AuxWinHandle a = aux(window);
    gui_window *gw = a ? (**a).awGuiWindow : nullptr;
    if (!gw)
        return;
    /* The height the window manager's frame adds above the content. */
    const auto frame = static_cast<SInt16>(gui_window_get(gw, kGwFrameOffset));
    gui_window_set(gw, kGwMenuBarShown, flag ? 1 : 0);
    SInt16 left = 0, top = 0, right = 0, bottom = 0;
    if (on) {
        gui_window_set(gw, kGwFullScreen, 1);
        const auto *screen = reinterpret_cast<const SInt16 *>(gui_app_get(kGaScreenSize));
        right = screen ? screen[0] : 0;
        bottom = screen ? screen[1] : 0;
        if (flag && gui_window_get(gw, kGwHasMenuBar))
            top = static_cast<SInt16>(top + gui_app_get(kGaMenuBarHeight));
        bottom = static_cast<SInt16>(bottom - frame);
    } else {
        const auto *at = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwPosition));
        left = at ? at[0] : 0;
        top = at ? at[1] : 0;
        const auto *size = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwSize));
        right = static_cast<SInt16>(left + (size ? size[0] : 0));
        bottom = static_cast<SInt16>(top + (size ? size[1] : 0));
        gui_window_set(gw, kGwFullScreen, 0);
    }
    /* Without a frame the window's decorations are its own to choose. */
    if (frame == 0)
        gui_window_set(gw, kGwKind, bare ? 0 : static_cast<std::intptr_t>((**a).awKindFlags));
    if (!rect)
        return;
    const Point tl = lg_window_device_to_global(nullptr, left, top);
    const Point br = lg_window_device_to_global(nullptr, right, bottom);
    *rect = Rect{tl.v, tl.h, br.v, br.h};
}

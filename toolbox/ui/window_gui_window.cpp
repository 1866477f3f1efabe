/* The GUI window of a Mac window, for the managers that address it. */
#include "toolbox/ui/window_internal.h"

gui_window *lg_window_gui_window(WindowPtr window)
{
    return lg_wm::gui(window);
}

/* The GUI's background colour of a window's port, for QuickDraw's copies. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"

Boolean lg_window_port_gui_background(GrafPtr port, RGBColor *rgb)
{
    gui_window *gw = lg_wm::gui(port);
    if (!gw || !rgb)
        return false;
    const auto *f = reinterpret_cast<const float *>(gui_window_get(gw, kGwBackground));
    if (!f)
        return false;
    lg_qd_ps_to_mac_rgb(f, rgb);
    return true;
}

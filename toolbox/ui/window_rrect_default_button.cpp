/* The default-button rule of round rectangles drawn in a window: a push
 * button that the GUI shows as a widget draws its own ring, so QuickDraw's
 * ring around it is left out; in a dialog the ring names the default
 * item. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"

#include <mac/Controls.h>
#include <mac/Quickdraw.h>

using namespace lg_wm;

namespace {

bool pen_is_white(GrafPtr port)
{
    const UInt8 *bytes = port->pnPat.pat;
    if (is_colour(port)) {
        PixPatHandle pp = reinterpret_cast<CGrafPtr>(port)->pnPixPat;
        if (!pp || !*pp)
            return true;
        bytes = (**pp).pat1Data.pat;
    }
    for (int i = 0; i < 8; ++i)
        if (bytes[i])
            return false;
    return true;
}

} // namespace

Boolean lg_window_rrect_default_button(GrafPtr port, const Rect *r)
{
    if (!port || !r)
        return 0;
    const Rect bounds = lg_qd_port_bounds(port);
    Rect global = *r;
    lg_qd_offsetrect(&global, static_cast<SInt16>(-bounds.left), static_cast<SInt16>(-bounds.top));
    WindowPtr w = lg_window_global_rect_to_window(&global);
    if (!w || w->pnSize.h < 2 || w->pnSize.v < 2)
        return 0;
    /* The round rectangle in the window's own coordinates. */
    const Rect wb = lg_qd_port_bounds(w);
    Rect local = global;
    lg_qd_offsetrect(&local, wb.left, wb.top);
    ControlHandle found = nullptr;
    for (ControlHandle c = peek(w)->controlList; c && *c; c = (**c).nextControl) {
        if (!(**c).contrlVis)
            continue;
        Rect both{};
        lg_qd_unionrect(&(**c).contrlRect, &local, &both);
        if (!lg_qd_equalrect(&both, &local))
            continue;
        AuxCtlHandle a = lg_control_get(c);
        if (a && *a && (**a).widget) {
            found = c;
            break;
        }
    }
    if (!found)
        return 0;
    const bool shown = gui_control_get((**lg_control_get(found)).widget, kGcManaged) != 0;
    if (peek(w)->windowKind == dialogKind && !pen_is_white(port))
        lg_dialog_default_item_from_control(w, found);
    return shown ? 1 : 0;
}

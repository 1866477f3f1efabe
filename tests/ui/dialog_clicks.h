/* A running dialog's items clicked on the display as the user clicks them:
 * the pointer taken to a point of the dialog's canvas, at the middle of an
 * item by default, and the button pressed there; and the start of the
 * suites that run dialogs on the shared display. */
#ifndef LORVO_TESTS_UI_DIALOG_CLICKS_H
#define LORVO_TESTS_UI_DIALOG_CLICKS_H

#include "tests/gui/mac_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>

namespace lorvo_test {

/* The X application with its menu bar, the Toolbox over it, and the
 * Window, Dialog and Control Managers started; false when the display is
 * not there. */
inline bool start_dialogs_x()
{
    if (!x_menus_start())
        return false;
    mac_init();
    start_windows();
    lg_control_init();
    return true;
}

inline Rect item_rect(DialogPtr d, SInt16 n)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, n, &type, &h, &r);
    return r;
}

inline void click_at(DialogPtr d, int x, int y)
{
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(d), x, y, &rx, &ry);
    x_click(rx, ry);
}

inline void click_item(DialogPtr d, SInt16 n)
{
    const Rect r = item_rect(d, n);
    click_at(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace lorvo_test

#endif

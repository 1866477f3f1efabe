/* A call that the X application makes, not built yet (it comes with
 * the GUI windows, issue 30): it stops the program naming itself. Kept in
 * an object of its own so that a test can link a fake of it alone. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

int gui_window_frame_offset(gui_window *)
{
    lg_error("%s is not built yet", "gui_window_frame_offset");
}

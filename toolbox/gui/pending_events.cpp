/* The scrap's call that the Event Manager makes, not built yet (it comes
 * with the scrap, issue 30): it stops the program naming itself. It is apart from
 * pending.cpp so that a test can link a fake of it alone. */
#include "toolbox/gui/gui.h"

#include "toolbox/core/base.h"

void gui_scrap_ready()
{
    lg_error("%s is not built yet", "gui_scrap_ready");
}

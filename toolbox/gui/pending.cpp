/* Calls of the GUI layer that are declared but not built yet: each stops the
 * program naming itself. This file shrinks as they land. */
#include "toolbox/gui/gui.h"

#include "toolbox/core/base.h"

void gui_beep()
{
    lg_error("%s is not built yet", "gui_beep");
}

void gui_block(std::uint32_t)
{
    lg_error("%s is not built yet", "gui_block");
}

const char *gui_display_name()
{
    lg_error("%s is not built yet", "gui_display_name");
}

std::intptr_t gui_app_get(unsigned, std::intptr_t, std::intptr_t)
{
    lg_error("%s is not built yet", "gui_app_get");
}

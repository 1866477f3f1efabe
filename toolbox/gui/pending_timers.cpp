/* The X event loop's timers, declared but not built yet: each stops the
 * program naming itself until the X application lands. */
#include "toolbox/gui/app_timers.h"

#include "toolbox/core/base.h"

std::uintptr_t gui_app_add_timer_entry(std::uint32_t, gui_timer_proc, void *)
{
    lg_error("%s is not built yet", "gui_app_add_timer_entry");
}

void gui_app_remove_timer_entry(std::uintptr_t)
{
    lg_error("%s is not built yet", "gui_app_remove_timer_entry");
}

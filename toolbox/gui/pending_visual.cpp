/* The GUI layer's report of its visual, which Colour QuickDraw reads to set
 * up a direct screen device; not built yet: it stops the program naming
 * itself. */
#include "toolbox/gui/gui.h"

#include "toolbox/core/base.h"

void gui_visual_masks(std::uint32_t *, std::uint32_t *, std::uint32_t *)
{
    lg_error("%s is not built yet", "gui_visual_masks");
}

/* What the chosen visual says of a direct pixel: where its red, green and
 * blue bits lie. QuickDraw packs 16-bit screen pixels by these masks. */
#include "toolbox/gui/gui.h"
#include "toolbox/gui/xapp.h"

void gui_visual_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue)
{
    const Visual *v = gui_globals.visual;
    const bool direct = v && (v->c_class == TrueColor || v->c_class == DirectColor);
    *red = direct ? static_cast<std::uint32_t>(v->red_mask) : 0;
    *green = direct ? static_cast<std::uint32_t>(v->green_mask) : 0;
    *blue = direct ? static_cast<std::uint32_t>(v->blue_mask) : 0;
}

/* The keyboard, mouse, tablet and sound calls of the GUI layer, declared but
 * not built yet: each stops the program naming itself. This file shrinks as
 * they land. */
#include "toolbox/gui/adb.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/gui/sound.h"

#include "toolbox/core/base.h"

void gui_play_sound(const UInt8 *, std::size_t, double)
{
    lg_error("%s is not built yet", "gui_play_sound");
}

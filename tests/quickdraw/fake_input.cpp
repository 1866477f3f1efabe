/* The keyboard, mouse, tablet and sound calls of the GUI layer, not built
 * yet: stand-ins that do nothing and answer zero, linked in place of their
 * stops so that the X application can start for the device tests. */
#include "toolbox/gui/adb.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/gui/sound.h"

void lg_adb_init()
{
}

void lg_adb_key(std::uintptr_t, Boolean)
{
}

void lg_adb_mouse_click(WindowPtr, UInt16, const Point *, std::uintptr_t)
{
}

void lg_adb_menumouse(std::intptr_t, Boolean)
{
}

void lg_adb_mousedriver(UInt8)
{
}

void lg_adb_gui_remapped_keyboard()
{
}

void gui_kmap_set_display(struct _XDisplay *, bool)
{
}

void gui_kmap_invalidate()
{
}

unsigned gui_kmap_lowest_keycode()
{
    return 8;
}

std::uintptr_t gui_kmap_caps_lock_key()
{
    return 0;
}

void gui_default_kmap(UInt8 **a, std::size_t *an, UInt8 **b, std::size_t *bn)
{
    *a = *b = nullptr;
    *an = *bn = 0;
}

const char *gui_key_name(std::uintptr_t)
{
    return "";
}

void gui_tablet_open()
{
}

void gui_tablet_close()
{
}

void gui_tablet_select_events(unsigned long)
{
}

void gui_tablet_set_pen_down(bool)
{
}

void gui_tablet_set_pressure(const union _XEvent *)
{
}

int lg_darudivo_get_pressure_info(SInt32 *, SInt32 *)
{
    return 0;
}

SInt32 lg_darudivo_get_pressure()
{
    return 0;
}

void gui_play_sound(const UInt8 *, std::size_t, double)
{
}

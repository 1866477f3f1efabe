/* The keyboard, mouse, tablet and sound calls of the GUI layer, declared but
 * not built yet: each stops the program naming itself. This file shrinks as
 * they land. */
#include "toolbox/gui/adb.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/gui/sound.h"

#include "toolbox/core/base.h"

// Answers calls into the keyboard, keymap, tablet, pressure and sound interfaces by passing the
// called function's own name to lg_error. No body reads an argument, writes through a pointer or
// touches shared state, so there is no order of calls to keep. The name is a string literal beside
// each definition, so a renamed function needs its string changed as well.
void lg_adb_init()
{
    lg_error("%s is not built yet", "lg_adb_init");
}

void lg_adb_key(std::uintptr_t, Boolean)
{
    lg_error("%s is not built yet", "lg_adb_key");
}

void lg_adb_mouse_click(WindowPtr, UInt16, const Point *, std::uintptr_t)
{
    lg_error("%s is not built yet", "lg_adb_mouse_click");
}

void lg_adb_menumouse(std::intptr_t, Boolean)
{
    lg_error("%s is not built yet", "lg_adb_menumouse");
}

void lg_adb_mousedriver(UInt8)
{
    lg_error("%s is not built yet", "lg_adb_mousedriver");
}

void lg_adb_gui_remapped_keyboard()
{
    lg_error("%s is not built yet", "lg_adb_gui_remapped_keyboard");
}

// The elaborated name struct _XDisplay declares the type on the spot, so this signature needs no
// Xlib header.
void gui_kmap_set_display(struct _XDisplay *, bool)
{
    lg_error("%s is not built yet", "gui_kmap_set_display");
}

void gui_kmap_invalidate()
{
    lg_error("%s is not built yet", "gui_kmap_invalidate");
}

// There is no return statement: a function with a result relies on lg_error not coming back, since
// running off its end would be undefined behaviour.
unsigned gui_kmap_lowest_keycode()
{
    lg_error("%s is not built yet", "gui_kmap_lowest_keycode");
}

std::uintptr_t gui_kmap_caps_lock_key()
{
    lg_error("%s is not built yet", "gui_kmap_caps_lock_key");
}

// None of the four output pointers is written before the stop.
void gui_default_kmap(UInt8 **, std::size_t *, UInt8 **, std::size_t *)
{
    lg_error("%s is not built yet", "gui_default_kmap");
}

const char *gui_key_name(std::uintptr_t)
{
    lg_error("%s is not built yet", "gui_key_name");
}

void gui_tablet_open()
{
    lg_error("%s is not built yet", "gui_tablet_open");
}

void gui_tablet_close()
{
    lg_error("%s is not built yet", "gui_tablet_close");
}

void gui_tablet_select_events(unsigned long)
{
    lg_error("%s is not built yet", "gui_tablet_select_events");
}

void gui_tablet_set_pen_down(bool)
{
    lg_error("%s is not built yet", "gui_tablet_set_pen_down");
}

void gui_tablet_set_pressure(const union _XEvent *)
{
    lg_error("%s is not built yet", "gui_tablet_set_pressure");
}

int lg_darudivo_get_pressure_info(SInt32 *, SInt32 *)
{
    lg_error("%s is not built yet", "lg_darudivo_get_pressure_info");
}

SInt32 lg_darudivo_get_pressure()
{
    lg_error("%s is not built yet", "lg_darudivo_get_pressure");
}

void gui_play_sound(const UInt8 *, std::size_t, double)
{
    lg_error("%s is not built yet", "gui_play_sound");
}

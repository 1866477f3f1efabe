/* Stand-ins for the X keyboard map, the tablet and sound output, which
 * are not built yet: the map knows the display's keycode range and its
 * caps lock key, nothing more; there is no tablet. */
#include "toolbox/gui/keymap.h"
#include "toolbox/gui/sound.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

Display *kmap_display = nullptr;
UInt8 map[kGuiKmapSize];
UInt8 kchr[kGuiKchrSize];

} // namespace

void gui_kmap_set_display(struct _XDisplay *display, bool)
{
    kmap_display = display;
}

void gui_kmap_invalidate() {}

unsigned gui_kmap_lowest_keycode()
{
    int lowest = 8, highest = 255;
    if (kmap_display)
        XDisplayKeycodes(kmap_display, &lowest, &highest);
    return static_cast<unsigned>(lowest);
}

std::uintptr_t gui_kmap_caps_lock_key()
{
    if (!kmap_display)
        return 0;
    const KeyCode code = XKeysymToKeycode(kmap_display, XK_Caps_Lock);
    if (!code)
        return 0;
    return (static_cast<std::uintptr_t>(XK_Caps_Lock) << 16) | ((code - gui_kmap_lowest_keycode()) & 0xFFFF);
}

void gui_default_kmap(UInt8 **out_map, std::size_t *map_size, UInt8 **out_kchr, std::size_t *kchr_size)
{
    for (UInt8 &b : map)
        b = kGuiKmapNone;
    *out_map = map;
    *map_size = kGuiKmapSize;
    *out_kchr = kchr;
    *kchr_size = kGuiKchrSize;
}

const char *gui_key_name(std::uintptr_t)
{
    return "";
}

void gui_tablet_open() {}

void gui_tablet_close() {}

void gui_tablet_select_events(unsigned long) {}

void gui_tablet_set_pen_down(bool) {}

void gui_tablet_set_pressure(const union _XEvent *) {}

int lg_darudivo_get_pressure_info(SInt32 *, SInt32 *)
{
    return 0;
}

SInt32 lg_darudivo_get_pressure()
{
    return -1;
}

void gui_play_sound(const UInt8 *, std::size_t, double) {}

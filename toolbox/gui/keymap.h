/* The X side of keyboard and pen input: the default map from X keycodes to
 * Mac virtual key codes and the 'KCHR' table that gives the characters the X
 * server gives, the names of native keys, and the XInput tablet with its pen
 * pressure.
 *
 * No X header and no Mac type header here (the X files include it
 * beside Xt): the display, the X window and the X event pass as the
 * Xlib types' opaque tags (Display is struct _XDisplay, XEvent is union
 * _XEvent, a Window an XID). */
#ifndef LORVO_GUI_KEYMAP_H
#define LORVO_GUI_KEYMAP_H

#include <cstddef>
#include <cstdint>

struct _XDisplay;
union _XEvent;

enum : std::size_t { kGuiKmapSize = 129, kGuiKchrSize = 1422 };
/* A map byte for a keycode without a Mac key. */
enum : std::uint8_t { kGuiKmapNone = 255 };

/* ---- The display the map is built from -------------------------------------- */

/* Start-up hands the display over (nil: the application's) and whether the
 * enableExtraKeys resource is on: keys absent from the standard keyboard
 * then take the free Mac codes. The map is rebuilt on the next call. */
void gui_kmap_set_display(struct _XDisplay *display, bool enable_extra_keys);
/* The keyboard mapping changed (MappingNotify): the map is built afresh.
 * True when what it gives the program (the map, the caps lock key, the
 * 'KCHR') differs from before: a server tells every client of a mapping
 * whenever keys come from another keyboard than the last (a second
 * keyboard, an input of XTEST), with nothing changed. */
bool gui_kmap_rebuild();
/* The display's lowest keycode, and the caps lock key as a native key value
 * (keysym << 16 | keycode - lowest; 0 without one). Valid once the map is
 * built. */
unsigned gui_kmap_lowest_keycode();
std::uintptr_t gui_kmap_caps_lock_key();

/* ---- The map ------------------------------------------------------------------ */

/* The map (kGuiKmapSize bytes, indexed by keycode minus the lowest keycode,
 * kGuiKmapNone for a keycode without a Mac key) and the 'KCHR' (kGuiKchrSize
 * bytes, published layout) of the X server's current mapping. Both live in
 * static storage that the next build overwrites. */
void gui_default_kmap(std::uint8_t **map, std::size_t *map_size, std::uint8_t **kchr, std::size_t *kchr_size);
/* The X keysym name of the native key's column 0 ("Key %d" with the X
 * keycode when it has none; "Ctrl" in place of a leading "Control"). The
 * text lives in a static buffer. */
const char *gui_key_name(std::uintptr_t native_key);

/* ---- The tablet ------------------------------------------------------------------ */

/* Looks for an XInput tablet (type "TABLET" or a name holding "wacom") on
 * the display and opens it. */
void gui_tablet_open();
void gui_tablet_close();
/* With a tablet, selects its press, release and motion events on the X
 * window. */
void gui_tablet_select_events(unsigned long window);
/* Whether the pen is down as the GUI layer tracks it: motion reports
 * pressure only while it is. */
void gui_tablet_set_pen_down(bool down);
/* An XInput event: button 1 and motion set the pressure, the release of
 * button 1 lifts the pen (-1). */
void gui_tablet_set_pressure(const union _XEvent *event);
/* 0 without a tablet; else the pressure range and 1. */
int lg_darudivo_get_pressure_info(std::int32_t *minimum, std::int32_t *maximum);
/* The current pressure, -1 while the pen is up or without a tablet. */
std::int32_t lg_darudivo_get_pressure();

#endif

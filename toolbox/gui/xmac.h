/* The calls of the Mac side that the X-including code of the GUI layer
 * makes, declared with plain C++ types. The Mac interface headers cannot be
 * included beside Xlib and Xt (both sides define Boolean, Cursor, Region,
 * Object and EventMask), so the X files include this instead; each
 * declaration names the same function with the same parameter types as its
 * owner's header (Boolean and UInt8 are unsigned char, SInt8 signed char,
 * SInt16 short, UInt32 unsigned int), so a difference fails at link time. */
#ifndef LORVO_GUI_XMAC_H
#define LORVO_GUI_XMAC_H

#include <cstddef>
#include <cstdint>

struct gui_window;
struct _XDisplay;
union _XEvent;

/* toolbox/core/base.h */
[[noreturn]] void lg_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void lg_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* toolbox/gui/adb.h */
void lg_adb_key(std::uintptr_t native_key, unsigned char released);
void lg_adb_menumouse(std::intptr_t value, unsigned char chosen);
void lg_adb_menukey();
void lg_adb_gui_remapped_keyboard();

/* toolbox/gui/events.h */
void lg_event_set_mouse_button_number(std::int8_t n);
unsigned char lg_event_queued();
unsigned int lg_event_tickcount();

/* toolbox/gui/keymap.h */
void gui_kmap_set_display(struct _XDisplay *display, bool enable_extra_keys);
bool gui_kmap_rebuild();
std::uintptr_t gui_kmap_caps_lock_key();
void gui_default_kmap(std::uint8_t **map, std::size_t *map_size, std::uint8_t **kchr, std::size_t *kchr_size);
void gui_tablet_open();
void gui_tablet_set_pressure(const union _XEvent *event);

/* toolbox/gui/scrap.h (ResType is UInt32, OSErr SInt16) */
short lg_scrap_gui_set_data(const std::uint32_t *type, const void *data, std::int32_t length);
void lg_scrap_gui_get_data(const std::uint32_t *type, const void **data, std::int32_t *length);
void lg_scrap_gui_scrap_changed();
void lg_scrap_update_scrap_info();

/* app_config.cpp: what start-up takes from the configuration. */
/* The fallback resource lines made from the configuration ("*resource:
 * value"), nil-terminated, in storage that lives as long as the program. */
const char *const *gui_app_config_fallbacks();
/* Whether display.focus_lock begins with "T" or "t". */
bool gui_app_config_focus_lock();

#endif

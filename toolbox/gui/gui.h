/* The GUI layer's interface to the rest of the emulation. Only toolbox/gui
 * includes X headers; this header includes none. */
#ifndef LORVO_GUI_GUI_H
#define LORVO_GUI_GUI_H

#include <cstdint>

/* Shows text in a modal message box titled title and returns once it is
 * dismissed; without an open display writes "title: text" on the standard
 * error stream. The fatal-error path relies on it returning. */
void gui_message(const char *title, const char *text);

/* Rings the display's bell at volume 100. */
void gui_beep();
/* Waits in the X event loop for at most ticks sixtieths of a second, or
 * until an X event arrives; 0 returns at once. */
void gui_block(std::uint32_t ticks);

/* Wakes a gui_block wait in progress; nothing while none is. */
void gui_unblock();
/* Stores whether the X event loop may dispatch X input (0 stops it) and
 * answers the previous value. */
int gui_event_stop_dispatching(int enabled);
/* Handles the X input waiting now, when dispatching is allowed. */
void gui_dispatch();
/* Lets the next press on the menu bar of the menu-bar type that needs it
 * pass unseen. */
void gui_ignore_menubar_mousedown();
/* Hands the scrap to the X selection when the program goes to the
 * background. */
void gui_scrap_ready();
/* The application-wide attributes of the GUI layer, by number; a and b are
 * the arguments the attribute takes. */
void gui_app_set(unsigned number, std::intptr_t a = 0, std::intptr_t b = 0);
std::intptr_t gui_app_get(unsigned number, std::intptr_t a = 0, std::intptr_t b = 0);

/* The red, green and blue masks of the application's visual: what a
 * direct pixel of the screen holds where. A visual without masks (colour
 * lookup tables) gives three zeros. */
void gui_visual_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue);

/* The name of the X display in use. */
const char *gui_display_name();

/* Values of the GUI application: 13 the system font's name (a C string),
 * 14 its size, 22 the menu bar's height. */
enum : unsigned { kGuiAppSysFontName = 13, kGuiAppSysFontSize = 14, kGuiAppMenuBarHeight = 22 };

/* The keyboard driver's layout: the 'KCHR' handle it translates keys with,
 * and the address of the layout it uses now. */
void lg_adb_set_kchr(void **kchr);
void *lg_adb_get_kchrcache();

#endif

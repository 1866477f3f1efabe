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

/* The name of the X display in use. */
const char *gui_display_name();

#endif

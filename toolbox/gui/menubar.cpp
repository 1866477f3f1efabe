/* The menu bars that windows carry. No window carries one: the program's
 * menus live in the menu shell's bar alone, so each of these has nothing to
 * build, show, fill or empty beyond it. */
#include "toolbox/gui/xapp.h"

void gui_window_bar_create() {}

void gui_window_bar_show() {}

void gui_window_bar_append(gui_menu *) {}

void gui_window_bar_clear() {}

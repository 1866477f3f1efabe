/* The X side of the menu tests, without X types (the Mac interface headers
 * and Xlib cannot meet in one file): the application started on the shared
 * display and the Motif menu widgets the tests look at. */
#ifndef LORVO_TESTS_UI_MENUS_X_SIDE_H
#define LORVO_TESTS_UI_MENUS_X_SIDE_H

#include <cstdint>
#include <string>

struct gui_window;

namespace lorvo_test {

/* Starts the X application on the shared display (once). */
bool x_menus_start();
/* The cascade button of a menu-bar title, or 0. */
std::uintptr_t x_bar_cascade(const char *title);
/* The cascade button of a title in the own menu bar of a GUI window, or
 * 0. */
std::uintptr_t x_window_bar_cascade(gui_window *window, const char *title);
/* How many pixels of a widget's window show its foreground colour (its
 * text); -1 when it is not viewable. */
int x_title_ink(std::uintptr_t widget);
/* The widget of an item (by name) in the pane of a menu-bar title, or 0. */
std::uintptr_t x_pane_item(const char *title, const char *item);
/* The widget of an item (by name) in the submenu of a cascade item, or
 * 0. */
std::uintptr_t x_cascade_item(std::uintptr_t cascade, const char *item);
/* The widget of an item (by its text) in the shown pop-up pane of a menu
 * (by its title, "item" for an untitled one), or 0; '.', '*' and spaces
 * stand as '_' in widget names, as the GUI layer makes them. */
std::uintptr_t x_popup_item(const char *menu, const char *item);
/* The centre of a widget in root coordinates; false when it is not
 * viewable. */
bool x_widget_centre(std::uintptr_t widget, int *x, int *y);
/* An item's accelerator text and sensitivity, and whether it opens a
 * cascade. */
std::string x_item_accelerator(std::uintptr_t widget);
bool x_item_sensitive(std::uintptr_t widget);
bool x_item_is_cascade(std::uintptr_t widget);
/* Whether an item is a toggle shown set, and the text it shows. */
bool x_item_checked(std::uintptr_t widget);
std::string x_item_label(std::uintptr_t widget);
/* Whether an item shows a pixmap beside its text. */
bool x_item_has_icon(std::uintptr_t widget);
/* Writes a PNG of the top-left w x h of the screen. */
bool x_screen_png(int w, int h, const std::string &png);
/* Clicks button 1 at a root point with xdotool. The move is not waited
 * for with --sync, which waits for ever when the pointer is already
 * there; a short pause lets it land. */
void x_click(int x, int y);
/* Presses keys with xdotool (its names: "Return", "super+c"), to the
 * window that has the keyboard. */
void x_key(const std::string &keys);
/* Moves the pointer to a root point with xdotool. */
void x_move(int x, int y);
/* Gives the keyboard focus to the menu bar's window with xdotool; false
 * when it has none. */
bool x_focus_menu_bar();
/* Gives the keyboard focus to a GUI window's shell with xdotool. */
bool x_focus_window(gui_window *window);

} // namespace lorvo_test

#endif

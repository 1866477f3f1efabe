/* Menu Manager internals called from outside the manager. */
#ifndef LORVO_UI_MENU_H
#define LORVO_UI_MENU_H

#include <mac/MacTypes.h>

#include <cstdint>

/* Drops what the Menu Manager keeps for a menu handle (its GUI menu);
 * nothing for any other handle. ReleaseResource calls it first. */
void lg_menu_free(Handle h);

/* Redraws the menu bar. */
void lg_menu_drawmenubar(SInt16 flag);

/* Posts the quit command (the window manager asked the program to end). */
void lg_menu_post_quit();

/* Remember what the user did in the GUI's menu bar for MenuSelect: the
 * choice (menu id << 16 | item), or the GUI menu pulled down. */
void lg_menu_record_choice(SInt32 choice);
void lg_menu_record_menu(std::intptr_t gui_menu);

#endif

/* Menu Manager internals called from outside the manager. */
#ifndef LORVO_UI_MENU_H
#define LORVO_UI_MENU_H

#include <mac/MacTypes.h>

/* Drops what the Menu Manager keeps for a menu handle (its GUI menu);
 * nothing for any other handle. ReleaseResource calls it first. */
void lg_menu_free(Handle h);

/* Redraws the menu bar. */
void lg_menu_drawmenubar(SInt16 flag);

#endif

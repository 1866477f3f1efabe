/* The editor's menus: their start-up, in two steps around the other
 * modules' (the Debug menu and the console's keys come last). */
#ifndef LORVO_EDITOR_SHELL_MENUS_H
#define LORVO_EDITOR_SHELL_MENUS_H

void MnInit();
void MnInitEnd();

#endif

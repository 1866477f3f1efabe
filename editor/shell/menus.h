/* The editor's menus: their start-up, in two steps around the other
 * modules' (the Debug menu and the console's keys come last). */
#ifndef LORVO_EDITOR_SHELL_MENUS_H
#define LORVO_EDITOR_SHELL_MENUS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>

struct Feuille;

void MnInit();
void MnInitEnd();

/* Starts the quit sequence; true while it runs (the menus are then
 * disabled). */
void MnQuitter();
Boolean MnAreDisable();
/* The quit sequence's task, one state per main-loop pass; always 0. */
SInt16 MnFinProgramme();

/* The menus' procedures: adjust before use, do for a chosen item. */
void MnAdjustFile(MenuHandle menu, EventRecord *event);
void MnDoFile(SInt16 item, EventRecord *event);
void MnAdjustEdit(MenuHandle menu, EventRecord *event);
void MnDoEdit(SInt16 item, EventRecord *event);
void MnAdjustView(MenuHandle menu, EventRecord *event);
void DoMenuVue(SInt16 item, EventRecord *event);
/* The File menu's "New Window Copy Of" text for the sheet, its name cut so
 * that the text fits an item. */
void MnTexteCopieFenetre(Str255 sortie, Feuille *feuille);
/* Items of the View menu, one per named view; the palette of the current
 * sheet shown or hidden. */
void MnAddViewMenu(ConstStr255Param nom);
void MnDelViewMenu(ConstStr255Param nom);
void MnShowHidePalette();

#endif

/* The Menu Manager: the Toolbox menu calls (the handlers of their trap
 * slots), the companions that bind each menu to its GUI menu, and the calls
 * the GUI layer, the Event Manager and the Resource Manager make of it. */
#ifndef LORVO_UI_MENU_H
#define LORVO_UI_MENU_H

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>

#include <cstdint>

struct gui_menu;

/* A colour-table entry of MenuCInfo: 30 bytes in the Mac layout. */
struct MCEntry {
    SInt16 mctID;
    SInt16 mctItem;
    RGBColor mctRGB1;
    RGBColor mctRGB2;
    RGBColor mctRGB3;
    RGBColor mctRGB4;
    SInt16 mctReserved;
};

/* ---- Trap handlers --------------------------------------------------------- */

void lg_menu_initprocmenu(SInt16 resID);
SInt32 lg_menu_popupmenuselect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem);
void lg_menu_invalmenubar();
void lg_menu_insertmenuitem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem);
void lg_menu_getitemcmd(MenuHandle menu, SInt16 item, CharParameter *cmdChar);
void lg_menu_setitemcmd(MenuHandle menu, SInt16 item, CharParameter cmdChar);
void lg_menu_initmenus();
MenuHandle lg_menu_newmenu(SInt16 menuID, ConstStr255Param menuTitle);
void lg_menu_disposemenu(MenuHandle menu);
void lg_menu_appendmenu(MenuHandle menu, ConstStr255Param data);
void lg_menu_clearmenubar();
void lg_menu_insertmenu(MenuHandle menu, SInt16 beforeID);
void lg_menu_deletemenu(SInt16 menuID);
/* DrawMenuBar; the Event Manager calls it after InvalMenuBar. */
void lg_menu_drawmenubar();
void lg_menu_hilitemenu(SInt16 menuID);
void lg_menu_enableitem(MenuHandle menu, SInt16 item);
void lg_menu_disableitem(MenuHandle menu, SInt16 item);
Handle lg_menu_getmenubar();
void lg_menu_setmenubar(Handle menuList);
SInt32 lg_menu_menuselect(Point startPt);
SInt32 lg_menu_menukey(CharParameter ch);
void lg_menu_getitemicon(MenuHandle menu, SInt16 item, SInt16 *iconIndex);
void lg_menu_setitemicon(MenuHandle menu, SInt16 item, SInt16 iconIndex);
void lg_menu_getitemstyletrap(MenuHandle menu, SInt16 item, SInt16 *chStyle);
void lg_menu_setitemstyle(MenuHandle menu, SInt16 item, StyleParameter chStyle);
void lg_menu_getitemmark(MenuHandle menu, SInt16 item, CharParameter *markChar);
void lg_menu_setitemmark(MenuHandle menu, SInt16 item, CharParameter markChar);
void lg_menu_checkitem(MenuHandle menu, SInt16 item, Boolean checked);
void lg_menu_getmenuitemtext(MenuHandle menu, SInt16 item, StringPtr itemString);
void lg_menu_setmenuitemtext(MenuHandle menu, SInt16 item, ConstStr255Param itemString);
void lg_menu_calcmenusize(MenuHandle menu);
MenuHandle lg_menu_getmenuhandle(SInt16 menuID);
void lg_menu_setmenuflash(SInt16 count);
void lg_menu_flashmenubar(SInt16 menuID);
void lg_menu_appendresmenu(MenuHandle menu, ResType theType);
SInt16 lg_menu_countmitems(MenuHandle menu);
void lg_menu_insertresmenu(MenuHandle menu, ResType theType, SInt16 afterItem);
void lg_menu_deletemenuitem(MenuHandle menu, SInt16 item);
void lg_menu_systemmenu(SInt32 menuResult);
MenuHandle lg_menu_getmenu(SInt16 resourceID);
Handle lg_menu_getnewmbar(SInt16 menuBarID);
Boolean lg_menu_systemedit(SInt16 editCmd);
MCTableHandle lg_menu_getmcinfo();
void lg_menu_setmcinfo(MCTableHandle table);
void lg_menu_disposemcinfo(MCTableHandle table);
MCEntryPtr lg_menu_getmcentry(SInt16 menuID, SInt16 menuItem);
void lg_menu_setmcentries(SInt16 numEntries, MCTablePtr entries);
SInt32 lg_menu_menuchoice();

/* ---- Extensions of the emulation -------------------------------------------- */

/* The number of menu-bar menus and of hierarchical menus of a menu list. */
void lg_darudivo_menu_list_count(Handle menuList, SInt16 *barMenus, SInt16 *hierMenus);
/* The index-th menu (from 1, over both parts) of a menu list: the entry's
 * offset (0 when there is none) and its menu handle. */
SInt16 lg_darudivo_get_ind_menu_from_menu_list(Handle menuList, SInt16 index, MenuHandle *menu);
/* Describes a menu item by item (messages 0 to 3). */
void lg_darudivo_custom_mdef(SInt16 message, MenuHandle menu, Rect *rect, Point point, void *data);
/* Hides (hide non-zero) or shows item 1..127, or every item for item 0. */
void lg_darudivo_menu_suppress_item(MenuHandle menu, SInt16 item, Boolean hide);
/* The whole GUI menu bar sensitive or not. */
void lg_darudivo_set_menubar_state(Boolean on);
/* Every menu is drawn as a standard (MDEF 0) menu from now on. */
void lg_menu_ignore_mdefs();
/* The start-up block's procedure that fills the default menu bar. */
typedef void (*LgDefaultMenuBarProc)();
void lg_menu_set_default_menubar_proc(LgDefaultMenuBarProc proc);

/* The definition procedures the Menu Manager registers. */
void lg_menu_mdef0(SInt16 message, MenuHandle menu, Rect *menuRect, Point hitPt, SInt16 *whichItem);
SInt32 lg_menu_mbdf0(SInt16 selector, SInt16 message, SInt16 parameter1, std::intptr_t parameter2);

/* ---- Companions: a menu's GUI menu (the mirroring into GUI menus) ---------- */

struct MenuGuiRec {
    gui_menu *guiMenu;
    Point position;
    UInt8 shown;
    MenuHandle menu;
    Handle next;
    Handle descriptions; /* -1: items from the menu data; else the chain */
    UInt32 suppress[4];
};
typedef MenuGuiRec *MenuGuiPtr;
typedef MenuGuiPtr *MenuGuiHandle;

/* The companion of a menu handle, made when there is none (nil when memory
 * fails). */
MenuGuiHandle lg_menu_gui_record(MenuHandle menu);
/* The companion of a menu handle, or nil. */
MenuGuiHandle lg_menu_gui_find(MenuHandle menu);
/* Whether item (1..127) is hidden by the companion's suppress mask. */
bool lg_menu_item_suppressed(MenuHandle menu, SInt16 item);

/* Drops what the Menu Manager keeps for a menu handle (its companion and
 * GUI menu); nothing for any other handle. ReleaseResource calls it
 * first. */
void lg_menu_free(Handle h);

/* ---- Callbacks of the GUI layer ---------------------------------------------- */

/* A menu pane is about to open: its menu handle. */
Handle lg_menu_change_menu(gui_menu *menu);
/* Fills a GUI menu with its items. */
void lg_menu_generate(gui_menu *menu);
/* The pointer is over an item of an emulation-tracked menu. */
void lg_menu_mouse_on_item(SInt32 choice, Boolean pressed);
/* The desktop asked the program to quit: File/Quit is chosen. */
void lg_menu_post_quit();
/* Calls the default-menu-bar procedure, when one is set. */
void lg_menu_fill_default_menubar();
/* Remember what the user did in the GUI's menu bar for MenuSelect: the
 * choice (menu id << 16 | item), or the GUI menu pulled down. */
void lg_menu_record_choice(SInt32 choice);
void lg_menu_record_menu(std::intptr_t gui_menu);

/* ---- Shared inside the Menu Manager ---------------------------------------------- */

/* The recorded choice (menu id << 16 | item). */
SInt32 lg_menu_recorded_choice();
/* Forgets a menu that goes away (the pulled-down record). */
void lg_menu_forget(MenuHandle menu);

/* The scrolling list of a pop-up menu of more than 64 items (the "Choose
 * From List" dialog): the chosen item as menu id << 16 | item, or 0. */
SInt32 lg_menu_choose_from_list(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem);
/* Its list's user item (draws the list) and its filter (clicks in the list
 * and its scroll bar go to the List Manager; Return and Enter choose
 * "OK"). */
void lg_menu_popupusrproc(DialogPtr dlg, SInt16 item);
Boolean lg_menu_popupmodalfilter(DialogPtr dlg, EventRecord *event, SInt16 *item);

#endif

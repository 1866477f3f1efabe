/* Menu Manager: the menu bar, menus and their items, menu colour tables, and
 * the Appearance-era SetMenuItemModifiers. */
#ifndef LORVO_MAC_MENUS_H
#define LORVO_MAC_MENUS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* A menu's record: the title and the items follow menuData's length byte
 * (the handle is sized for them). menuProc holds the definition
 * procedure's resource ID times 65536 until the Menu Manager resolves it. */
struct MenuInfo {
    SInt16 menuID;
    SInt16 menuWidth;
    SInt16 menuHeight;
    Handle menuProc;
    SInt32 enableFlags;
    Str255 menuData;
};
typedef MenuInfo *MenuPtr;
typedef MenuPtr *MenuHandle;
typedef MenuHandle MenuRef;

/* Menu colour table entries, owned by the Menu Manager. */
struct MCEntry;
typedef MCEntry *MCEntryPtr;
typedef MCEntry *MCTablePtr;
typedef MCTablePtr *MCTableHandle;

/* A QuickDraw style: one bit per face (bold 1, italic 2, underline 4,
 * outline 8, shadow 16, condense 32, extend 64). Calls pass it widened to a
 * 16-bit word. */
typedef unsigned char Style;
typedef SInt16 StyleParameter;

/* Item marks. */
enum : CharParameter { noMark = 0, commandMark = 0x11, checkMark = 0x12, diamondMark = 0x13, appleMark = 0x14 };

/* InsertMenu's beforeID for a hierarchical or pop-up menu. */
enum : SInt16 { hierMenu = -1 };

#include <mac/entries/Menus.def>

/* ---- Glue (no trap word of its own) ----------------------------------- */

/* MBarHeight, 16 bits, sign-extended. */
SInt16 GetMBarHeight();

/* Calls GetItemStyleTrap with a local 16-bit style word and stores that
 * word's low 8 bits into *chStyle. */
void GetItemStyle(MenuHandle theMenu, SInt16 item, Style *chStyle);

/* Appearance stub: stores no trap word, changes nothing, answers noErr. */
OSErr SetMenuItemModifiers(MenuHandle inMenu, SInt16 inItem, UInt8 inModifiers);

#endif

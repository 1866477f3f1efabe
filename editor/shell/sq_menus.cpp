/* The menu registry: every menu of the bar with the procedures that adjust
 * it before use, carry out its items and clean up when it leaves. */
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"

#include <mac/Devices.h>
#include <mac/Memory.h>
#include <mac/Menus.h>

#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void sqRecalculMenu();

namespace {

// Keeps one record per menu ID, and routes menu choices and adjustments to the procedures stored
// in it. SqMenusInit must come first, then SqAddMenu, SqAddMenuH and SqApple register menus. While
// a menu's procedure runs, its record is the current one, which is how SqGetMenuCour and
// SqGetMenuCourRfCon can answer without an argument; outside such a call they answer nil and 0.
// Removing a menu takes it off the bar, runs its clobber procedure and frees the record.
constexpr ResType kDRVR = 0x44525652; /* 'DRVR' */

struct Registre {
    Liste *menus = nullptr;
    // Borrowed from the list, and set only for the duration of a procedure's call.
    SqMenu courant = nullptr;
    MenuHandle pomme = nullptr;
    SqAboutProc aPropos = nullptr;
};
Registre g_menus;

/* The record of a menu ID, or nil. */
SqMenu record_de(SInt16 id)
{
    for (SqMenu m : ListeCopieDe<SqMenu>(g_menus.menus))
        if ((*m)->menuID == id)
            return m;
    return nullptr;
}

/* The menu leaves the bar: its clobber procedure runs with its record
 * current, and the record goes. */
void retire(SqMenu m, MenuHandle menu)
{
    // Taken off the bar first, because the clobber procedure may dispose of the menu, as
    // SqDoMenuClobber does.
    DeleteMenu((*m)->menuID);
    DrawMenuBar();
    if (SqClobberProc clobber = (*m)->clobber) {
        g_menus.courant = m;
        clobber(menu);
        g_menus.courant = nullptr;
    }
    EnleveElement(g_menus.menus, m);
    DisposeHandle(reinterpret_cast<Handle>(m));
}

void ajoute(MenuHandle menu, SqAdjustProc adjust, SqDoMenuProc doMenu, SqClobberProc clobber, SInt16 avant)
{
    if (!menu || !*menu)
        return;
    const SInt16 id = (**menu).menuID;
    // IDs stay unique in the registry: a new menu replaces the one registered under the same ID,
    // whose clobber procedure runs.
    if (SqMenu ancien = record_de(id))
        retire(ancien, (*ancien)->menu);
    SqMenu m = reinterpret_cast<SqMenu>(NewHandleClear(sizeof(SqMenuRec)));
    // Without memory for the record the menu still appears on the bar, but SqDoMenuChoice answers
    // false for its items.
    if (!m || !*m) {
        TxPutErrorMessage(" SqAddMenu NewHandle==NULL");
    } else {
        (*m)->menu = menu;
        (*m)->menuID = id;
        (*m)->doMenu = doMenu;
        (*m)->clobber = clobber;
        (*m)->adjust = adjust;
        (*m)->refCon = 0;
        AjoutFinListe(g_menus.menus, m);
    }
    InsertMenu(menu, avant);
    DrawMenuBar();
}

void menu_pomme(SInt16 item, EventRecord *event)
{
    // Item 1 is the about box only when a procedure was given; every other item is opened by its
    // name as a desk accessory.
    if (item == 1 && g_menus.aPropos) {
        g_menus.aPropos(event);
        return;
    }
    Str255 nom;
    GetMenuItemText(g_menus.pomme, item, nom);
    // Opening an accessory can change the current port, so it is put back afterwards.
    GrafPtr sauve = nullptr;
    GetPort(&sauve);
    (void)OpenDeskAcc(nom);
    SetPort(sauve);
}

} // namespace

Liste *SqGetMenus()
{
    return g_menus.menus;
}

void SqMenusInit()
{
    if (g_menus.menus)
        DetruireListe(g_menus.menus);
    // Also forgets the Apple menu, the about procedure and the current record.
    g_menus = Registre{};
    g_menus.menus = CreerListe();
}

void SqAddMenu(MenuHandle menu, SqAdjustProc adjust, SqDoMenuProc doMenu, SqClobberProc clobber)
{
    // A position of 0 puts the menu after those already on the bar; SqAddMenuH passes -1, which
    // makes it a submenu.
    ajoute(menu, adjust, doMenu, clobber, 0);
}

void SqAddMenuH(MenuHandle menu, SqAdjustProc adjust, SqDoMenuProc doMenu, SqClobberProc clobber)
{
    ajoute(menu, adjust, doMenu, clobber, -1);
}

void SqApple(SInt16 menuID, SqAboutProc about)
{
    MenuHandle menu = GetMenu(menuID);
    if (!menu)
        return;
    g_menus.pomme = menu;
    // A nil procedure keeps the one given earlier.
    if (about)
        g_menus.aPropos = about;
    AppendResMenu(menu, kDRVR);
    SqAddMenu(menu, nullptr, &menu_pomme, &SqDoMenuClobber);
}

MenuHandle SqGetAppleMenu()
{
    return g_menus.pomme;
}

void SqRmveMenu(MenuHandle menu)
{
    if (!menu || !*menu)
        return;
    if (SqMenu m = record_de((**menu).menuID))
        retire(m, menu);
}

void SqDoMenuClobber(MenuHandle menu)
{
    DisposeMenu(menu);
}

void SqAdjustMenus(EventRecord *event)
{
    for (SqMenu m : ListeCopieDe<SqMenu>(g_menus.menus)) {
        if (!(*m)->adjust)
            continue;
        g_menus.courant = m;
        (*m)->adjust((*m)->menu, event);
        g_menus.courant = nullptr;
    }
}

static void sqRecalculMenu()
{
    // The adjust procedures expect an event, so they receive one with all fields zero.
    EventRecord blanc{};
    SqAdjustMenus(&blanc);
    DrawMenuBar();
}

Boolean SqDoMenuChoice(SInt32 choix, EventRecord *event)
{
    // The high word is the menu ID and the low word the item: 0x00800003 is item 3 of menu 128. An
    // ID of 0 means nothing was chosen.
    const SInt16 id = static_cast<SInt16>(choix >> 16);
    if (!id)
        return false;
    SqMenu m = record_de(id);
    if (!m)
        return false;
    g_menus.courant = m;
    if ((*m)->doMenu)
        (*m)->doMenu(static_cast<SInt16>(choix & 0xFFFF), event);
    g_menus.courant = nullptr;
    // True means the menu is registered, even if it has no procedure to carry out the item.
    return true;
}

void SqSetMenuRfCon(MenuHandle menu, std::intptr_t value)
{
    if (!menu || !*menu)
        return;
    if (SqMenu m = record_de((**menu).menuID))
        (*m)->refCon = value;
}

std::intptr_t SqGetMenuCourRfCon()
{
    return g_menus.courant ? (*g_menus.courant)->refCon : 0;
}

MenuHandle SqGetMenuCour()
{
    return g_menus.courant ? (*g_menus.courant)->menu : nullptr;
}

SInt16 SqGetMenuItem(MenuHandle menu, ConstStr255Param text)
{
    if (!menu || !text)
        return 0;
    const SInt16 n = CountMenuItems(menu);
    for (SInt16 i = 1; i <= n; i++) {
        Str255 t;
        GetMenuItemText(menu, i, t);
        // Pascal strings: the lengths are compared first, then the bytes, so upper and lower case
        // differ. Items count from 1, which leaves 0 for "not found".
        if (t[0] == text[0] && std::memcmp(t + 1, text + 1, t[0]) == 0)
            return i;
    }
    return 0;
}

namespace {

// Runs during static initialisation; the variable exists only to make that call happen.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.SqRecalculMenu = sqRecalculMenu;
});

} // namespace

/* The Platform menu: the choice of a host to connect to (the hierarchical
 * hosts' menu of its first item), the detailed results switch, and the
 * connection of the current model to the platform's session. */
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"

#include "editor/model/projet.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Menus.h>

Boolean resultatsDetailles = 0;

namespace {

constexpr SInt16 kMenuPlateforme = 1131;
constexpr SInt16 kMenuHotes = 202;
/* The mode of the program that connects through TCP. */
constexpr SInt16 kModeTCP = 2;

enum : SInt16 { kConnexion = 1, kResultatsDetailles = 3, kConnecterModele = 5, kDeconnecterModele = 6 };

void MACalculMenuPlatform(MenuHandle menu, EventRecord *)
{
    if (MnAreDisable() || g_DialogIsOn) {
        DisableItem(menu, 0);
        return;
    }
    EnableItem(menu, 0);
    EnableItem(menu, kResultatsDetailles);
    if (RmConnexionEffectuee())
        DisableItem(menu, kConnexion);
    else
        EnableItem(menu, kConnexion);
    CheckItem(menu, kResultatsDetailles, resultatsDetailles);
    PjCalculMenuPlatform(menu);
}

void MADoMenuPlatform(SInt16 item, EventRecord *)
{
    if (item == kResultatsDetailles) {
        resultatsDetailles = !resultatsDetailles;
        PfSetLogActivity(resultatsDetailles);
    } else if (item == kConnecterModele || item == kDeconnecterModele) {
        (void)PjDoMenuPlatform(item);
    }
}

} // namespace

void MAInitUI(SInt16 mode)
{
    resultatsDetailles = PfGetLogActivity();
    MenuHandle menu = GetMenu(kMenuPlateforme);
    if (!menu)
        return;
    SqAddMenu(menu, &MACalculMenuPlatform, &MADoMenuPlatform, &SqDoMenuClobber);
    if (mode != kModeTCP)
        return;
    static const unsigned char kTitreHotes[] = "\003TCP";
    MenuHandle hotes = NewMenu(kMenuHotes, kTitreHotes);
    if (!hotes)
        return;
    MAAddTcpHosts(hotes);
    SqAddMenuH(hotes, nullptr, &MADoMenuTcp, &SqDoMenuClobber);
}

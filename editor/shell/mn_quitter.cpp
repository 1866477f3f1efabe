/* The quit sequence, run as the background task "Menu": it lets the output
 * queue drain, closes the platform connection, and ends the main loop.
 * Every wait gives up after 6 seconds, so that a peer that never answers
 * cannot keep the editor from quitting. */
#include "editor/shell/debug.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/shell.h"

#include "editor/model/console.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

namespace {

constexpr UInt32 kAttente = 6;          /* seconds of each wait */
constexpr UInt32 kTicksAvantDeQuitter = 600;
constexpr UInt32 kSommeil = 160;

UInt8 g_etat = 0;
UInt32 g_t = 0;

UInt32 maintenant()
{
    UInt32 s = 0;
    GetDateTime(&s);
    return s;
}

/* The modules that put menus of their own in the menu list take them out
 * before the loop ends. */
void fin()
{
    g_etat = 0;
    OiTerminate();
    SqFinDeProgramme();
}

} // namespace

void MnQuitter()
{
    g_etat = 1;
    SqRecalculMenu();
}

Boolean MnAreDisable()
{
    return g_etat != 0;
}

/* The time stamp is not renewed when the queue drains in time, so the wait
 * for the connection then counts from the start of the sequence. */
SInt16 MnFinProgramme()
{
    switch (g_etat) {
    case 1:
        g_t = maintenant();
        g_etat = 2;
        break;
    case 2:
        if (CaFini() && !RmPlein()) {
            g_etat = 3;
        } else if (const UInt32 now = maintenant(); now - g_t >= kAttente) {
            g_t = now;
            AfficheC("# VEKO Stopped");
            g_etat = 3;
        }
        break;
    case 3:
        RmClose();
        g_etat = 4;
        break;
    case 4:
        if (RmIsTerminated()) {
            g_etat = 6;
        } else if (const UInt32 now = maintenant(); now - g_t >= kAttente) {
            g_t = now;
            AfficheC("# Connection Aborted");
            RmAbort();
            g_etat = 5;
        }
        break;
    case 5:
        if (RmIsTerminated()) {
            g_etat = 6;
        } else if (maintenant() - g_t >= kAttente) {
            AfficheC("###################");
            AfficheC("# Endind problems #");
            AfficheC("###################");
            fin();
        }
        break;
    case 6:
        if (g_attenteAvantDeQuitter) {
            AfficheC("Waiting 10 seconds");
            const UInt32 debut = TickCount();
            while (TickCount() - debut < kTicksAvantDeQuitter)
                (void)WNE(0, nullptr, kSommeil);
        }
        fin();
        break;
    default:
        break;
    }
    return 0;
}

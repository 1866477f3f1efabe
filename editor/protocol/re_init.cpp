/* Start-up of the results protocol: the list of answers and the list of
 * the created objects to lay out. */
#include "editor/protocol/re_etat.h"
#include "editor/protocol/re_resultats.h"

#include "editor/model/console.h"
#include "editor/model/liste.h"

#include <mac/Memory.h>
#include <mac/Script.h>

ReEtat &ReGetEtat()
{
    static ReEtat etat;
    return etat;
}

void ReInit()
{
    ReEtat &g = ReGetEtat();
    if (!g.reponses)
        g.reponses = CreerListe();
    if (!g.aEquilibrer)
        g.aEquilibrer = CreerListe();
    g.reponse = nullptr;
    g.ensemble = nullptr;
    g.echange = false;
    g.interactif = false;
    g.lot = false;
    g.intl = GetIntlResource(1);
    if (!g.intl) {
        TxPutErrorMessage("Re Init:g_intlHandle is NULL");
        return;
    }
    HLock(g.intl);
}

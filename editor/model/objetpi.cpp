/* Bend points: creation, rounding and release. */
#include "editor/model/hooks.h"
#include "editor/model/objetpi.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>

#include <vector>

namespace {

// Makes the bend points of an arc, reads and changes their rounding, and releases them. PIAjoutePI
// runs the whole path: it creates a point, hands it to the arc, passes it to the sheet and routes
// the arc, while CreerObjetPI alone leaves the point attached to nothing. A negative stored
// rounding stands for the curvature of the point's type, so one change of that curvature reaches
// all such points.
ObjetPI *pi(Objet objet)
{
    return reinterpret_cast<ObjetPI *>(*objet);
}

bool verifie(Objet objet, const char *prefixe)
{
    return ObVerifie(objet, kObTagPI, prefixe);
}

} // namespace

Objet CreerObjetPI(TypeObjet *type, Point pos, UInt8 flag, SInt16 arrondi)
{
    // The block comes zeroed, so a field not set below starts at 0.
    Objet objet = NewHandleClear(sizeof(ObjetPI));
    if (!objet) {
        TxPutErrorMessage("PI:NewHandle==NULL");
        return nullptr;
    }
    if (!SqIsEmergencyMemory()) {
        DisposeHandle(objet);
        SqIsMemoryAvailable();
        return nullptr;
    }
    NoCompleteNCTE(objet, type, kObSansIdent, pos);
    // Taken after NoCompleteNCTE: the pointer reaches into a relocatable block and would go stale
    // if a call moved it.
    ObjetPI *p = pi(objet);
    p->c.h.tag = kObTagPI;
    p->flag = flag;
    p->arrondi = arrondi;
    return objet;
}

void PIAjoutePI(Feuille *feuille, Objet arc, SInt16 h, SInt16 v, UInt8 flag, SInt16 arrondi)
{
    TypeObjet *type = CfGetTypeObjetPI(FeGetListeTypeObjet(feuille));
    if (!type)
        return;
    // Point holds v before h, the reverse of this function's parameters.
    Objet pi = CreerObjetPI(type, Point{v, h}, flag, arrondi);
    if (!pi)
        return;
    /* Not inserted: the bend point is nowhere, so it goes. */
    if (!ArInserePI(feuille, pi, arc, ArGetPtcArrivee(arc), flag)) {
        ObDetruirePI(pi);
        return;
    }
    ObSetSel(pi, 0);
    FePasseObjet(pi, feuille, kFeInsere);
    // Under a lock the point is still inserted, but the arc is not routed here.
    if (!FeGetLock(feuille))
        Rt1Routage(arc);
}

SInt16 ObPIGetArrondi(Objet objet)
{
    if (!verifie(objet, "ObPIGetArrondi"))
        return 0;
    // With -1 stored and a type curvature of 12 the answer is 12; a stored 0 stays 0.
    // ObPIGetRealArrondi gives the -1 itself.
    SInt16 arrondi = pi(objet)->arrondi;
    return arrondi < 0 ? CfGetCourbure(pi(objet)->c.h.type) : arrondi;
}

SInt16 ObPIGetRealArrondi(Objet objet)
{
    return verifie(objet, "ObPIGetRealArrondi") ? pi(objet)->arrondi : 0;
}

Objet ObPIGetArc(Objet objet)
{
    if (!verifie(objet, "ObPIGetArc"))
        return nullptr;
    // The arc is reached through the first connection point; a bend point without one gives null.
    Liste *ptcs = pi(objet)->c.h.ptcs;
    Handle ptc = ptcs ? static_cast<Handle>(ListePremier(ptcs)) : nullptr;
    return ptc ? ArGetArc(ptc) : nullptr;
}

void PIChangeArrondi(Objet objet)
{
    if (!verifie(objet, "PIChangeArrondi"))
        return;
    SInt16 valeur = PIDialogueArrondi(ObPIGetArrondi(objet));
    if (valeur < 0)
        return;
    Feuille *feuille = FeGetFeuilleCourante();
    Objet arc = ObPIGetArc(objet);
    FePasseObjet(arc, feuille, kFeAvant);
    // The write must stay between the two passes, which show the sheet the arc with its old and
    // its new rounding.
    pi(objet)->arrondi = valeur;
    FePasseObjet(arc, feuille, kFeApres);
    FnModifEsthe(FeGetLastSelectedFenetre(feuille));
}

void PIChangeArrondiDefaut(TypeObjet *type)
{
    SInt16 valeur = PIDialogueArrondi(CfGetCourbure(type));
    if (valeur < 0)
        return;
    Feuille *feuille = FeGetFeuilleCourante();
    /* The arcs that have bend points; those of a negative rounding all
     * change at once. */
    std::vector<Objet> arcs;
    FeParcoursArc(
        [](void *arc, std::intptr_t out, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            // An arc of one segment has no bend point, so the curvature cannot change it.
            if (ArGetNbSegments(static_cast<Objet>(arc)) > 1)
                reinterpret_cast<std::vector<Objet> *>(out)->push_back(static_cast<Objet>(arc));
            return 0;
        },
        feuille, reinterpret_cast<std::intptr_t>(&arcs));
    // One write alters all the arcs, so each must go through kFeAvant before it; going arc by arc
    // would pass the later ones with the new value already in place.
    for (Objet arc : arcs)
        FePasseObjet(arc, feuille, kFeAvant);
    CfSetCourbure(type, valeur);
    for (Objet arc : arcs)
        FePasseObjet(arc, feuille, kFeApres);
    FnModifEsthe(FeGetLastSelectedFenetre(feuille));
}

void ObDetruirePI(Objet objet)
{
    if (!verifie(objet, "ObDetruirePI"))
        return;
    /* Its alignment groups must not keep pointing at it. */
    CtEnleveContraintes(objet);
    if (NbElementListeAuBesoin(pi(objet)->c.h.ptcs) > 0)
        AfficheC("ObDetruirePI: il reste encore des Ptc");
    /* The tag is cleared with the release, so that the handle fails every
     * test afterwards. */
    ObRelease(objet);
}

void PIInit()
{
}

/* The neighbours of the graph objects, arcs and sheets, linked in place of
 * the pending stops. */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "tests/model/formalism_test_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {

ObjetsFakes g_objets;
std::vector<std::pair<Point, Point>> g_bouts;

std::string nom_de(Objet objet)
{
    auto it = g_objets.noms.find(objet);
    if (it != g_objets.noms.end())
        return it->second;
    return std::to_string(ObGetIdent(objet));
}

namespace {

void appel(const std::string &nom, Objet objet)
{
    g_objets.appels.push_back(nom + " " + nom_de(objet));
}

void bout(const char *nom, Point *segment, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    g_bouts.push_back({segment[0], segment[1]});
    g_objets.appels.push_back(std::string(nom) + " " + std::to_string(aLaFin) + " " + std::to_string(longueur) +
                              " " + std::to_string(largeur) + " " + std::to_string(retrait));
}

/* Views are addresses here: the fakes never look inside. */
long long g_vues[64];

} // namespace

void bout1(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout1", segment, aLaFin, longueur, largeur, retrait);
}

void bout2(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout2", segment, aLaFin, longueur, largeur, retrait);
}

} // namespace lorvo_test

using lorvo_test::appel;
using lorvo_test::g_objets;

SInt16 SqIsEmergencyMemory()
{
    return g_objets.urgence;
}

void TtCalculAndSetTailleText(Handle label)
{
    g_objets.mesures++;
    ObTESetTaille(label, g_objets.tailleTexte);
}

void TtDessine(Handle, const Rect *, UInt8 selection, SInt16 action, Fenetre *)
{
    g_objets.appels.push_back("TtDessine " + std::to_string(selection) + " " + std::to_string(action));
}

UInt8 g_OffScreenAvailable = 0;

SInt16 WiInPrinting()
{
    return g_objets.impression;
}

MiseValeur *DrGetMiseEnValeur()
{
    return g_objets.miseDrag;
}

void DrInit()
{
}

void DrDessineSegments(Objet, SInt16 mode, Fenetre *)
{
    g_objets.appels.push_back("DrDessineSegments " + std::to_string(mode));
}

void FnSetPort(Fenetre *)
{
    g_objets.appels.push_back("FnSetPort");
}

MiseValeur *FnGetMiseValeur(Fenetre *)
{
    return g_objets.miseVue;
}

SInt16 FnGetPixelSize(Fenetre *)
{
    return g_objets.profondeur;
}

void FnMapPointReel(Fenetre *, Point *point)
{
    point->v = static_cast<SInt16>(point->v + g_objets.decalageVue.v);
    point->h = static_cast<SInt16>(point->h + g_objets.decalageVue.h);
}

SInt16 FnGetEchelle(Fenetre *)
{
    g_objets.appels.push_back("FnGetEchelle");
    return g_objets.echelle;
}

Fenetre *FnCreerFenetre(Feuille *feuille, StringPtr, SInt16 numero, UInt8 drapeau, SInt16 echelle, const Rect *, Point *,
                        const Rect *)
{
    g_objets.appels.push_back("FnCreerFenetre " + std::to_string(numero) + " " + std::to_string(drapeau) + " " +
                              std::to_string(echelle));
    if (!g_objets.creerVue)
        return nullptr;
    /* A view starts with its sheet, as the real record does. */
    long long *vue = &lorvo_test::g_vues[g_objets.vuesCreees++ % 64];
    *reinterpret_cast<Feuille **>(vue) = feuille;
    return reinterpret_cast<Fenetre *>(vue);
}

void FnClose(Fenetre *)
{
    g_objets.appels.push_back("FnClose");
}

void FnMAJ(Fenetre *, Objet objet, SInt16 mode)
{
    g_objets.appels.push_back("FnMAJ " + lorvo_test::nom_de(objet) + " " + std::to_string(mode));
}

void FnObInverseSel(Fenetre *, Objet objet)
{
    appel("FnObInverseSel", objet);
    ObSetSel(objet, ObGetSel(objet) ? 0 : 1);
}

void FnPutMessage(Fenetre *, ConstStr255Param texte)
{
    g_objets.appels.push_back("FnPutMessage " + lorvo_test::from_pstr(texte));
}

SInt16 FnFront(Fenetre *)
{
    return 0;
}

SInt16 FnGetVisible(Fenetre *)
{
    return 0;
}

void FnDrawObjectsInLogicalRect(Fenetre *, const Rect *)
{
    g_objets.appels.push_back("FnDrawObjectsInLogicalRect");
}

SInt16 FiGetLock(Fichier *)
{
    return g_objets.verrou;
}

void Rt1Routage(Objet arc)
{
    appel("Rt1Routage", arc);
}

void Rt2Routage(Objet objet)
{
    appel("Rt2Routage", objet);
}

void RtEnleveRoutage(Objet objet)
{
    appel("RtEnleveRoutage", objet);
}

void DiEnleveEquilibre(Objet objet)
{
    appel("DiEnleveEquilibre", objet);
}

void VuEnleveVue(Liste *, Objet objet)
{
    appel("VuEnleveVue", objet);
}

void ReEnleveResultat(Fichier *, Objet objet)
{
    appel("ReEnleveResultat", objet);
}

void ItDelete(Objet objet)
{
    appel("ItDelete", objet);
}

void IfDeleteObject(Objet objet)
{
    appel("IfDeleteObject", objet);
}

void CsDeleteObject(Objet objet)
{
    appel("CsDeleteObject", objet);
}

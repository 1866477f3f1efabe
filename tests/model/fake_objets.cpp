/* The neighbours of the graph objects, linked in place of the pending
 * stops. Arcs do not exist yet: any call that needs one fails the test. */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/objetpi.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/sq.h"

#include <gtest/gtest.h>

namespace lorvo_test {
ObjetsFakes g_objets;
}

using lorvo_test::g_objets;

SInt16 SqIsEmergencyMemory()
{
    return g_objets.urgence;
}

UInt32 FeGetNextIdent(Feuille *)
{
    return g_objets.prochainIdent++;
}

Fenetre *FeGetFnVisible(Feuille *)
{
    return nullptr;
}

SInt16 FeFront(Feuille *)
{
    return 0;
}

void TtCalculAndSetTailleText(Handle label)
{
    g_objets.mesures++;
    ObTESetTaille(label, g_objets.tailleTexte);
}

void ArGetRectApproche(Rect *rect, Objet)
{
    ADD_FAILURE() << "ArGetRectApproche called";
    *rect = {0, 0, 0, 0};
}

Liste *ArGetListText(Objet)
{
    ADD_FAILURE() << "ArGetListText called";
    return nullptr;
}

Liste *ArGetListPosText(Objet)
{
    ADD_FAILURE() << "ArGetListPosText called";
    return nullptr;
}

Objet ArGetArc(Handle ptc)
{
    return ptc;
}

void ArInit()
{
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

void TtDessine(Handle, const Rect *, UInt8 selection, SInt16 action, Fenetre *)
{
    g_objets.appels.push_back("TtDessine " + std::to_string(selection) + " " + std::to_string(action));
}

void ArDessine(Objet, SInt16 mode, Fenetre *)
{
    g_objets.appels.push_back("ArDessine " + std::to_string(mode));
}

void ArDessineFleche(Objet, SInt16 mode, Fenetre *)
{
    g_objets.appels.push_back("ArDessineFleche " + std::to_string(mode));
}

/* The bend point has no arc here: it is only destroyed. */
void ArSupprimePI(Objet pi)
{
    g_objets.appels.push_back("ArSupprimePI");
    ObDetruirePI(pi);
}

/* Arcs are objects of class 2 made as nodes by the tests, which release
 * them: the fakes only record. */
SInt16 ArExtract(Objet)
{
    g_objets.appels.push_back("ArExtract");
    return 1;
}

void ArSupprime(Objet)
{
    g_objets.appels.push_back("ArSupprime");
}

void ArDetruire(Objet)
{
    g_objets.appels.push_back("ArDetruire");
}

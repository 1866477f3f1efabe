/* The neighbours of the graph objects, linked in place of the pending
 * stops. Arcs do not exist yet: any call that needs one fails the test. */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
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

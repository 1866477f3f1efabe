/* The neighbours of the mouse tools that are not built yet: the label
 * editor's and the routing's start-up, the paste position, the platform's
 * announcement of a new object, the label editing. Each records its call
 * and does nothing else. */
#include "tests/shell/tools_neighbours.h"

#include "editor/model/objet.h"
#include "editor/model/texttool.h"

#include <mac/Quickdraw.h>
#include "editor/protocol/resultats.h"
#include "editor/shell/cl_interne.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/routing.h"

namespace lorvo_test {
std::vector<std::string> &tools_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test

namespace {
void note(const std::string &s)
{
    lorvo_test::tools_calls().push_back(s);
}
} // namespace

void TtInit()
{
    note("TtInit");
}
void Rt1Init()
{
    note("Rt1Init");
}
void DrResetPos()
{
    note("DrResetPos");
}
void ItCreate(Objet objet)
{
    note("ItCreate " + std::to_string(ObGetIdent(objet)));
}
/* Of the clipboard: where the user asked to paste, and its moves. */
void DrClicPos(Point p)
{
    note("DrClicPos " + std::to_string(p.v) + "," + std::to_string(p.h));
}
void DrClicMove(SInt16 dh, SInt16 dv)
{
    note("DrClicMove " + std::to_string(dh) + "," + std::to_string(dv));
}
/* Of the label editor: the edit started on a label, and the first free
 * attribute that a test chose. */
namespace lorvo_test {
AttributT *g_attribut_libre = nullptr;
Objet g_label_edite = nullptr;
}
/* Ending the edit gives the label that a test said was being edited. */
Objet TtSetObjetTE(Objet label, Point, UInt8)
{
    note(label ? "TtSetObjetTE " + std::to_string(ObGetIdent(label)) : std::string("TtSetObjetTE none"));
    if (label)
        return nullptr;
    Objet edite = lorvo_test::g_label_edite;
    lorvo_test::g_label_edite = nullptr;
    return edite;
}
AttributT *TtGetAttribTPossible(Objet)
{
    return lorvo_test::g_attribut_libre;
}

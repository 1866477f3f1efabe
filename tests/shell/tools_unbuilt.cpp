/* What the mouse tools' and the graph windows' suites stand in for besides
 * the neighbours shared with the other shell suites (tools_neighbours.cpp):
 * the duplication of one object and the label made with its text, which
 * the suites linking the model's stand-ins get from those. Each records its
 * call in the same place. */
#include "tests/shell/tools_neighbours.h"

#include "editor/model/duplique.h"
#include "editor/model/objet.h"
#include "editor/model/texttool.h"

namespace {
void note(const std::string &s)
{
    lorvo_test::tools_calls().push_back(s);
}
} // namespace

/* Of the duplication of one object (the clipboard's): the copy asked. */
void DuDupliqueObjet(Objet objet, MContext *, Fenetre *, Feuille *, Point *decalage, Point *)
{
    note("DuDupliqueObjet " + std::to_string(ObGetIdent(objet)) + " " + std::to_string(decalage ? decalage->v : 0) +
         "," + std::to_string(decalage ? decalage->h : 0));
}
/* Of the label editor: a label made with its text; none here. */
Handle TtCreateText(Fenetre *, Handle, Point, TypeObjet *, AttributT *, const char *)
{
    note("TtCreateText");
    return nullptr;
}

/* What the clipboard's suite needs of the label editor, which is not built
 * yet: a copied label is recorded, not made (the suite's objects carry no
 * labels, so a call is a failure the suite sees). */
#include "tests/shell/clipboard_neighbours.h"

#include "editor/model/texttool.h"

namespace lorvo_test {
std::vector<std::string> &clipboard_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test

Handle TtCreateText(Fenetre *, Handle, Point position, TypeObjet *, AttributT *, const char *texte)
{
    lorvo_test::clipboard_calls().push_back("TtCreateText " + std::to_string(position.v) + "," +
                                            std::to_string(position.h) + " " + (texte ? texte : ""));
    return nullptr;
}

/* The neighbour of the text tool that is not built yet: the mouse tools'
 * report of a changed label, recorded. */
#include "tests/shell/texttool_neighbours.h"

#include "editor/model/objette.h"
#include "editor/shell/tools.h"

namespace lorvo_test {
std::vector<std::string> &texttool_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test

void ClModifText(Fenetre *, Objet label)
{
    const char *texte = ObTEGetLib(label);
    lorvo_test::texttool_calls().push_back(std::string("ClModifText ") + (texte ? texte : "(null)"));
}

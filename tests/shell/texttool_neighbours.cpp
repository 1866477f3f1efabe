/* The neighbours of the text tool that are not built yet: the mouse tools'
 * report of a changed label and the platform dialogs' Edit menu. Each records its call; the dialogs take no item. */
#include "tests/shell/texttool_neighbours.h"

#include "editor/model/objette.h"
#include "editor/shell/tools.h"
#include "editor/shell/widgets.h"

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

Boolean DiDoMenuEdit(SInt16 item)
{
    lorvo_test::texttool_calls().push_back("DiDoMenuEdit " + std::to_string(item));
    return false;
}

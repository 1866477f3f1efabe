/* The neighbours of the mouse tools that are not built yet: the label
 * editor's and the routing's start-up, the platform's
 * announcement of a new object and the tools of the other classes. Each
 * records its call and does nothing else. */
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

/* Weak: a suite that links the real emission whole records nothing here. */
__attribute__((weak)) void ItCreate(Objet objet)
{
    note("ItCreate " + std::to_string(ObGetIdent(objet)));
}

/* Recording stand-ins for the editor's modules that the menus, the cursor
 * task and the host menu call and that are not built yet: the platform
 * connection and the documents' printing. Each call is noted; the answers
 * are what the suite sets. */
#include "tests/shell/fake_neighbours.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/texttool.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/shell/about.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/tools.h"
#include "editor/shell/widgets.h"

#include <string>

namespace lorvo_test {

Neighbours &neighbours()
{
    static Neighbours n;
    return n;
}

} // namespace lorvo_test

using lorvo_test::neighbours;

namespace {

void note(const std::string &s)
{
    neighbours().calls.push_back(s);
}

} // namespace

/* The connection and its file dialogs: weak, so that a suite that links
 * the real connection whole gets the real ones. */
__attribute__((weak)) Boolean RmPlein()
{
    return neighbours().plein;
}
__attribute__((weak)) void RmClose()
{
    note("RmClose");
}
__attribute__((weak)) Boolean RmIsTerminated()
{
    return neighbours().termine;
}
__attribute__((weak)) void RmAbort()
{
    note("RmAbort");
}
__attribute__((weak)) Boolean RmOpen(UInt32 adresse, Boolean option)
{
    note("RmOpen " + std::to_string(adresse) + " " + std::to_string(option));
    return true;
}
__attribute__((weak)) OSErr UfNewFile()
{
    note("UfNewFile");
    return noErr;
}
__attribute__((weak)) OSErr UfOpenFile()
{
    note("UfOpenFile");
    return noErr;
}

/* A page being printed: the suites print nothing. */

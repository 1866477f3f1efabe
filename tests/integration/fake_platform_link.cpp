/* The platform link as the whole-model suites stand it in: they link no
 * shell and no Toolbox of windows and dialogs, which the login, the carry-on
 * question and the file dialogs of the real link open. No session is ever
 * open; a file's version line is taken and read no further; the save dialog
 * answers the place the test chose, or cancels. The interactive emission,
 * which opens nothing, is the real one. The suites over the shell link the
 * whole real link. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/model/fake_macros.h"

#include "editor/model/voisins.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/resultats.h"

#include <mac/Files.h>

using lorvo_test::g_unbuilt;

LG_NOTHING(UtInit)
LG_NOTHING(UtFin)
LG_NOTHING(UtTransVersion, MContext *, McWriterProc)
LG_EMPTY(SInt16, CcOC, 0, MContext *, SInt32, SInt32)
LG_EMPTY(SInt16, CcSC, 0, MContext *, const char *, SInt32)
LG_EMPTY(SInt16, CcVE, 1, MContext *, const char *, SInt32)
LG_EMPTY(Boolean, MuDemandePoursuite, true, ConstStr255Param)

OSErr UFPutFile(ConstStr255Param, ConstStr255Param, FSSpec *spec, ScriptCode *script)
{
    if (!g_unbuilt.placeChoisie)
        return -128; /* the user cancelled */
    *spec = g_unbuilt.place;
    *script = 0;
    return noErr;
}

/* The neighbours of the graph window that are not built yet, as its suite
 * stands them in: the label editor, the mouse tools, the zoom lens, the
 * tool palette, the drawing of forms and the platform's modules. Each
 * records its call where a test looks, and does nothing else. */
#include "tests/model/fake_macros.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/duplique.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/drawing.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/tools.h"
#include "editor/shell/widgets.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

struct GraphWinCalls {
    std::vector<std::string> calls;
};
GraphWinCalls &graphwin_calls()
{
    static GraphWinCalls c;
    return c;
}

} // namespace lorvo_test

/* ---- Drawing, routing, the palette, the cursors: none ------------------------------ */

UInt8 g_ReverseApply = 0;

/* ---- Records elsewhere, results, questions and the session: none ----------------- */

LG_NOTHING(DiEnleveEquilibre, Objet)
LG_NOTHING(ReEnleveResultat, Fichier *, Objet)
LG_NOTHING(ItDelete, Objet)
LG_EMPTY(SInt16, ReSessionInteractive, 0)
LG_EMPTY(Boolean, ItInteractiveMode, false)
LG_NOTHING(ReDisposeResultFromFichier, MContext *, Fichier *, SInt16)
LG_EMPTY(Boolean, ReSaveVEKO, false, MContext *, const char *, SInt32)
LG_NOTHING(DiPasse, MContext *, Objet, SInt16)
/* The Save As dialog: cancelled, unless a test names the place it answers. */
namespace lorvo_test {
FSSpec *&save_place()
{
    static FSSpec *place = nullptr;
    return place;
}
} // namespace lorvo_test
OSErr UFPutFile(ConstStr255Param, ConstStr255Param, FSSpec *choix, ScriptCode *script)
{
    FSSpec *place = lorvo_test::save_place();
    if (!place)
        return -128;
    if (choix)
        *choix = *place;
    if (script)
        *script = 0;
    return noErr;
}
LG_NOTHING(RmClose)
LG_EMPTY(Boolean, RmPlein, false)
LG_NOTHING(UtInit)
LG_NOTHING(UtTransVersion, MContext *, McWriterProc)
LG_EMPTY(SInt16, CcOC, 0, MContext *, SInt32, SInt32)
LG_EMPTY(SInt16, CcSC, 0, MContext *, const char *, SInt32)
LG_EMPTY(SInt16, CcVE, 1, MContext *, const char *, SInt32)
LG_EMPTY(Handle, QuGetQuestionEnCours, nullptr, Liste *)
LG_NOTHING(QuFree, Liste *)
LG_NOTHING(QuResetQuestions, Liste *)
LG_NOTHING(QuDesactive, Liste *)
LG_NOTHING(QuActive, Liste *)
LG_NOTHING(QuErrorQuestionEnCours, MContext *, Liste *)
LG_NOTHING(QuDisconnect, Liste *)
LG_NOTHING(QuSetFenetreDomaine, Fenetre *)
LG_EMPTY(Boolean, MuDemandePoursuite, true, ConstStr255Param)

/* The menus' commands that the File and Edit menus reach, linked with the
 * View menu that the named views fill: none is chosen in these suites. */
LG_EMPTY(OSErr, UfNewFile, 0)
LG_EMPTY(OSErr, UfOpenFile, 0)
LG_EMPTY(Boolean, RmIsTerminated, true)
LG_NOTHING(RmAbort)

/* What the cursor task asks of the modules not built yet. */

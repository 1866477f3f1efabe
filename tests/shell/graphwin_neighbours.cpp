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
#include "editor/shell/palette.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/tools.h"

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

namespace {
void note(const char *s)
{
    lorvo_test::graphwin_calls().calls.emplace_back(s);
}
} // namespace

void TtKey(SInt16, UInt16, std::uintptr_t, UInt32)
{
    note("TtKey");
}
void TtIdle() {}
void TtUpdate() {}
void TtActivate(Boolean actif)
{
    note(actif ? "TtActivate 1" : "TtActivate 0");
}
void ZoEye(WindowPtr, Fenetre *, const Rect *, SInt16)
{
    note("ZoEye");
}

/* ---- The label editor, the Scale dialog: nothing asked of them ---------------- */

LG_EMPTY(GrafPtr, TtGetLocalGrafPort, nullptr)
LG_NOTHING(TtCalculAndSetTailleText, Handle)
LG_NOTHING(TtPositionneTextInside, Handle)
LG_NOTHING(TtDessine, Handle, const Rect *, UInt8, SInt16, Fenetre *)
LG_EMPTY(Objet, TtCreerText, nullptr, Fenetre *, AttributT *, Objet, const char *)
LG_NOTHING(TtChangerText, Fenetre *, Objet, const char *)
LG_NOTHING(TtTestAttribTPossible, Objet)
LG_NOTHING(ClCalculatePosText, Point *, Objet, SInt16, SInt16, SInt16, SInt16)

/* ---- Drawing, routing, the palette, the cursors: none ------------------------------ */

UInt8 g_ReverseApply = 0;
LG_EMPTY(UInt32, DrGetIdent, ident, UInt32 ident, Feuille *)
LG_NOTHING(DrSetIdent, UInt32, UInt32)
LG_NOTHING(DrGetNewPos, SInt32 *, SInt32 *)
LG_NOTHING(DrAddTranscodeStyle, AttributT *, WaitStyle *)
LG_EMPTY(char *, DrMallocTranscodeText, nullptr, AttributT *, const char *, SInt32)
LG_EMPTY(SInt16, CcRC, 0, SInt16, SInt16, SInt16, SInt16)
LG_NOTHING(Rt1Routage, Objet)
LG_NOTHING(Rt2Routage, Objet)
LG_NOTHING(RtEnleveRoutage, Objet)
LG_NOTHING(RT2ReOrganise, Objet)
LG_NOTHING(RT2ReOrganiseMini, Objet)
LG_NOTHING(RtWaitEndRouting, Feuille *)
LG_NOTHING(MPInit)
LG_EMPTY(Palette *, MPNewPalette, nullptr, Formalism *)
LG_NOTHING(MPDeletePalette, Palette *)
LG_NOTHING(MPAttachToGroup, Palette *, TypeObjet *, UInt16)
LG_NOTHING(MPDetach, Palette *, TypeObjet *)
/* The palette's current type: the tool a test chose. */
namespace lorvo_test {
TypeObjet *g_type_courant = nullptr;
}
TypeObjet *MPGetTypeCourant(Palette *)
{
    return lorvo_test::g_type_courant;
}
LG_NOTHING(MPEnter, Palette *)
LG_NOTHING(MPActive, Palette *)
LG_NOTHING(MPDesactive, Palette *)
LG_EMPTY(SInt16, MPIsVisible, 0, Palette *)
LG_NOTHING(MPShowHide, Palette *, UInt8)
LG_NOTHING(MPUpdateFormalism, Palette *)
LG_NOTHING(MPPutMessage, Palette *, const char *)
LG_EMPTY(SInt16, MPCcWP, 0, Palette *, UInt8, SInt16, SInt16)
LG_NOTHING(MPTransPosPalette, MContext *, Palette *, McWriterProc)

/* ---- Records elsewhere, results, questions and the session: none ----------------- */

LG_NOTHING(DiEnleveEquilibre, Objet)
LG_NOTHING(VuEnleveVue, Liste *, Objet)
LG_NOTHING(ReEnleveResultat, Fichier *, Objet)
LG_NOTHING(ItDelete, Objet)
LG_NOTHING(IfDeleteObject, Objet)
LG_NOTHING(IfClosePage, Feuille *)
LG_EMPTY(SInt16, ReSessionInteractive, 0)
LG_EMPTY(Boolean, ItInteractiveMode, false)
LG_NOTHING(ReDisposeResultFromFichier, MContext *, Fichier *, SInt16)
LG_EMPTY(Boolean, ReSaveVEKO, false, MContext *, const char *, SInt32)
LG_NOTHING(DiPasse, MContext *, Objet, SInt16)
LG_NOTHING(VuActive, Liste *)
LG_NOTHING(VuDesactive, Liste *)
LG_NOTHING(VuCreate, Liste *)
LG_NOTHING(VuItem, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsEnable, 0, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsModified, 0, Liste *, ConstStr255Param)
LG_EMPTY(OSErr, UFPutFile, -128, ConstStr255Param, ConstStr255Param, FSSpec *, ScriptCode *)
LG_NOTHING(RmClose)
LG_EMPTY(Boolean, RmPlein, false)
LG_NOTHING(UtInit)
LG_NOTHING(UtTransVersion, MContext *, McWriterProc)
LG_EMPTY(SInt16, CcOC, 0, MContext *, SInt32, SInt32)
LG_EMPTY(SInt16, CcSC, 0, MContext *, const char *, SInt32)
LG_EMPTY(SInt16, CcVE, 1, MContext *, const char *, SInt32)
LG_EMPTY(SInt16, CcTL, 0, MContext *)
LG_EMPTY(SInt16, CcFL, 0, MContext *)
LG_EMPTY(SInt16, CcVI, 0, MContext *, const char *, SInt32, const char *, SInt32, SInt16, SInt16)
LG_EMPTY(Handle, QuGetQuestionEnCours, nullptr, Liste *)
LG_NOTHING(QuFree, Liste *)
LG_NOTHING(QuResetQuestions, Liste *)
LG_NOTHING(QuDesactive, Liste *)
LG_NOTHING(QuActive, Liste *)
LG_NOTHING(QuErrorQuestionEnCours, MContext *, Liste *)
LG_NOTHING(QuDisconnect, Liste *)
LG_EMPTY(Boolean, MuDemandePoursuite, false)
LG_NOTHING(DiUrgentQuit)

/* What the cursor task asks of the modules not built yet. */
LG_EMPTY(Boolean, DiDialogueFront, false)
LG_EMPTY(Boolean, IfInfoFront, false)
LG_EMPTY(SInt16, IfGetWindowPart, 0, Rect *, WindowPtr, Point)
LG_EMPTY(Boolean, MPIsPalette, false, WindowPtr)
LG_EMPTY(SInt16, MPGetWindowPart, 0, Rect *, WindowPtr, Point)
LG_EMPTY(SInt16, TtGetResIcon, 0, Point *)
LG_EMPTY(SInt16, WiGetWindowIndexAndHotRect, 0, Point)

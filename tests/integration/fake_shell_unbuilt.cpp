/* The editor's shell as the whole-model suites stand it in, apart from the
 * modules that the suites of the shell itself link for real: plenty of
 * memory, no menus, no cursor, no sound, no preferences file, no platform
 * link. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/model/fake_macros.h"

#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/objetpi.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/drawing.h"
#include "editor/shell/impression.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <mac/Events.h>
#include <mac/Memory.h>

#include <gtest/gtest.h>

using lorvo_test::g_unbuilt;

UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 g_OffScreenAvailable = 0;

Str255 g_lorvo = {5, 'L', 'o', 'r', 'v', 'o'};
Str255 g_versionLorvo = {3, '3', '.', '2'};
Str255 g_nomUtilisateur = {5, 'a', 'l', 'i', 'c', 'e'};

/* ---- The shell: plenty of memory, no menus, no cursor, no sound ---------- */

LG_EMPTY(SInt16, SqIsEmergencyMemory, 1)
LG_EMPTY(SInt16, SqEnvAppearanceVersion, 0)
LG_NOTHING(SqEnvGetGrowRect, Rect *)
LG_EMPTY(Boolean, SqEnvMAE_1_0_Present, true)
LG_EMPTY(Boolean, SqMiniLoop, false)
LG_NOTHING(SqRecalculMenu)
LG_NOTHING(SqSysBeep, SInt16)
LG_NOTHING(SqAddBackground2, SqTacheProc, SInt16, const char *)
LG_EMPTY(Boolean, WNE, false, SInt16, EventRecord *, UInt32)
LG_NOTHING(CuWait, SInt16)
LG_NOTHING(CuEndWait, SInt16)
LG_NOTHING(CuSetCurseurRapide, SInt16)
LG_NOTHING(MnQuitter)
LG_EMPTY(SInt16, PfGetFrameWork, 0)
LG_EMPTY(Boolean, PfGetCopyLogo, false)
LG_EMPTY(Boolean, PfGetPrintLogo, false)
void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID)
{
    *vRefNum = g_unbuilt.prefVRefNum;
    *dirID = g_unbuilt.prefDirID;
}
LG_NOTHING(PriCommentLineWidth)
LG_NOTHING(PriInit)
/* A print record of the size the files keep. */
OSErr PriCreer(Handle *h)
{
    *h = NewHandleClear(120);
    return *h ? OSErr{noErr} : OSErr{memFullErr};
}

/* The last link of the reception chain refuses what nobody took. */
OSErr PfReceptionMessage(MContext *, const char *, SInt32)
{
    return -50;
}

LG_NOTHING(RmClose)
LG_EMPTY(Boolean, RmPlein, false)

/* The dialogs of the model's commands: the close question does not save;
 * nothing asks for a rounding. */
SInt16 PIDialogueArrondi(SInt16)
{
    ADD_FAILURE() << "PIDialogueArrondi was not expected";
    return -1;
}
LG_EMPTY(SInt16, FlDialogClose, 3, File *)

/* The change-size windows, which belong to the shell. */
LG_NOTHING(CsDeleteObject, Objet)
LG_NOTHING(CsClosePage, Feuille *)

/* Functions of the editor's shell that other modules already call and whose
 * own module is not built yet: each stops the program, naming itself. The
 * file shrinks as the modules land. */
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/dite.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/palette.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include "toolbox/core/base.h"

TEHandle DiTEGetTE(DiTEHandle)
{
    lg_error("%s is not built yet", "DiTEGetTE");
}

/* The Debug menu's trace switches are plain state, not stops: until the
 * menu exists nothing turns them on, which is what their initial value
 * says. They move to the menu's module with it. */
UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;

#define LG_SHELL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }

/* Off until the debug menu sets it. */
UInt8 g_OffScreenAvailable = 0;

LG_SHELL_STOP(SInt16, WiInPrinting)
LG_SHELL_STOP(void, DrInit)
LG_SHELL_STOP(void, DrDessineSegments, Objet, SInt16, Fenetre *)
LG_SHELL_STOP(void, Rt1Routage, Objet)
LG_SHELL_STOP(void, Rt2Routage, Objet)
LG_SHELL_STOP(void, RtEnleveRoutage, Objet)
LG_SHELL_STOP(void, IfDeleteObject, Objet)
LG_SHELL_STOP(void, CsDeleteObject, Objet)
LG_SHELL_STOP(MiseValeur *, DrGetMiseEnValeur)
LG_SHELL_STOP(void, SqAlert, const char *)
LG_SHELL_STOP(SInt16, SqIsMemoryAvailable)
LG_SHELL_STOP(SInt16, SqIsEmergencyMemory)
LG_SHELL_STOP(SInt16, SqEnvAppearanceVersion)
LG_SHELL_STOP(SInt16, DiGetSmallFontID)
LG_SHELL_STOP(SInt16, DiGetSmallFontSize)
LG_SHELL_STOP(void, DrAddTranscodeStyle, AttributT *, WaitStyle *)
LG_SHELL_STOP(void, RT2ReOrganise, Objet)
LG_SHELL_STOP(void, RT2ReOrganiseMini, Objet)
LG_SHELL_STOP(void, MPInit)
LG_SHELL_STOP(Palette *, MPNewPalette, Formalism *)
LG_SHELL_STOP(void, MPDeletePalette, Palette *)
LG_SHELL_STOP(void, MPAttachToGroup, Palette *, TypeObjet *, UInt16)
LG_SHELL_STOP(void, MPDetach, Palette *, TypeObjet *)
LG_SHELL_STOP(TypeObjet *, MPGetTypeCourant, Palette *)
LG_SHELL_STOP(void, MPEnter, Palette *)
LG_SHELL_STOP(void, MPActive, Palette *)
LG_SHELL_STOP(void, MPDesactive, Palette *)
LG_SHELL_STOP(SInt16, MPIsVisible, Palette *)
LG_SHELL_STOP(void, MPShowHide, Palette *, UInt8)
LG_SHELL_STOP(void, MPUpdateFormalism, Palette *)
LG_SHELL_STOP(void, MPPutMessage, Palette *, const char *)
LG_SHELL_STOP(SInt16, MPCcWP, Palette *, UInt8, SInt16, SInt16)
LG_SHELL_STOP(void, MPTransPosPalette, MContext *, Palette *, McWriterProc)
LG_SHELL_STOP(void, SqAddBackground2, SqTacheProc, SInt16, const char *)
LG_SHELL_STOP(Boolean, SqMiniLoop)
LG_SHELL_STOP(Boolean, SqEnvMAE_1_0_Present)
LG_SHELL_STOP(Boolean, WNE, SInt16, EventRecord *, UInt32)
LG_SHELL_STOP(void, CuWait, SInt16)
LG_SHELL_STOP(void, CuEndWait, SInt16)
LG_SHELL_STOP(void, CuSetCurseurRapide, SInt16)
/* Of the paste: identifiers and positions of pasted objects, their texts. */
LG_SHELL_STOP(UInt32, DrGetIdent, UInt32, Feuille *)
LG_SHELL_STOP(void, DrSetIdent, UInt32, UInt32)
LG_SHELL_STOP(void, DrGetNewPos, SInt32 *, SInt32 *)
LG_SHELL_STOP(char *, DrMallocTranscodeText, AttributT *, const char *, SInt32)
LG_SHELL_STOP(SInt16, CcRC, SInt16, SInt16, SInt16, SInt16)

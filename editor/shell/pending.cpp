/* Functions of the editor's shell that other modules already call and whose
 * own module is not built yet: each stops the program, naming itself. The
 * file shrinks as the modules land. */
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/dite.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/about.h"
#include "editor/shell/tools.h"
#include "editor/shell/cl_interne.h"
#include "editor/shell/palette.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include "toolbox/core/base.h"

#define LG_SHELL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }

LG_SHELL_STOP(void, DrResetPos)
LG_SHELL_STOP(void, Rt1Init)
LG_SHELL_STOP(void, Rt1Routage, Objet)
LG_SHELL_STOP(void, Rt2Routage, Objet)
LG_SHELL_STOP(void, RtEnleveRoutage, Objet)
LG_SHELL_STOP(void, IfDeleteObject, Objet)
LG_SHELL_STOP(UInt32, DrGetIdent, UInt32, Feuille *)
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

/* The preferences and the pages' windows that the views and the documents
 * call. */
LG_SHELL_STOP(void, IfClosePage, Feuille *)
LG_SHELL_STOP(void, RtWaitEndRouting, Feuille *)

/* Of the paste: identifiers and positions of pasted objects, their texts. */
LG_SHELL_STOP(void, DrSetIdent, UInt32, UInt32)
LG_SHELL_STOP(void, DrGetNewPos, SInt32 *, SInt32 *)
LG_SHELL_STOP(char *, DrMallocTranscodeText, AttributT *, const char *, SInt32)
LG_SHELL_STOP(SInt16, CcRC, SInt16, SInt16, SInt16, SInt16)

/* Start-up of the mouse tools and of the object-type dialog: each lands
 * with its module. */
/* What the graph windows ask of the mouse tools (the label editing ended,
 * a click in the content) and of the zoom lens: they land with them. */
/* The paste position that the selector sets and moves: built with the
 * clipboard. */
LG_SHELL_STOP(void, DrClicPos, Point)
LG_SHELL_STOP(void, DrClicMove, SInt16, SInt16)
LG_SHELL_STOP(void, ZoEye, WindowPtr, Fenetre *, const Rect *, SInt16)
LG_SHELL_STOP(void, OiInit)
/* The windows of the console and dialog widgets, the graph windows and the
 * palette as the cursor task and the menus ask them: they land with their
 * modules. */
LG_SHELL_STOP(void, DrCouper, Fenetre *, EventRecord *)
LG_SHELL_STOP(void, DrCopier, Fenetre *, EventRecord *)
LG_SHELL_STOP(void, DrColler, Fenetre *, EventRecord *)
LG_SHELL_STOP(Boolean, IfInfoFront)
LG_SHELL_STOP(SInt16, IfGetWindowPart, Rect *, WindowPtr, Point)
LG_SHELL_STOP(void, IfInfo, Feuille *)
LG_SHELL_STOP(Boolean, MPIsPalette, WindowPtr)
LG_SHELL_STOP(SInt16, MPGetWindowPart, Rect *, WindowPtr, Point)
LG_SHELL_STOP(Boolean, DiDialogueFront)
LG_SHELL_STOP(Boolean, DiDoClose, Boolean)
LG_SHELL_STOP(SInt16, WiGetWindowIndexAndHotRect, Point)

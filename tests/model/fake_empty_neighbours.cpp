/* The neighbours of the model in the benchmarks: each is empty, as it is in
 * a model that has no views, no routing, no constraints, no named views, no
 * balancing, no results and no platform session. The benchmarks measure the
 * model's own work; a neighbour that would draw or ask the user is never
 * reached by them, and stops if it is. */
#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/dite.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/palette.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

#include "tests/model/fake_macros.h"
#include "toolbox/core/base.h"

// Takes the result type, the name and then the bare parameter types, which may be absent:
// LG_UNREACHED(void, FiInit) defines FiInit without parameters. The name is also turned into text
// for the message, so a call to FnGetEchelle reports "FnGetEchelle is not reached by the
// benchmarks". No return follows lg_error, even where a result is due, so the macro relies on that
// call not coming back. Use it where a made-up answer would let a benchmark carry on and measure
// the wrong work.
#define LG_UNREACHED(ret, name, ...) \
    ret name(__VA_ARGS__)        \
    {                            \
        lg_error("%s is not reached by the benchmarks", #name); \
    }

// The benchmarks get this variable here, and tests/model/fake_command_from.cpp defines it too, so
// one program can link only one of the two files. The same goes for
// tests/model/fake_documents.cpp, which shares many function names with the lists below. Nothing
// in this file changes the value: a line being interpreted counts as coming from the user for the
// whole run, unless the linked code sets it otherwise.
SInt16 g_CommandFrom = kFromUser;
// Starts at 0, so code that asks finds no off-screen drawing. In the lists that follow, LG_NOTHING
// serves functions without a result, and LG_EMPTY takes the fixed answer as its third argument,
// before the parameter types: FiGetLock answers 0 for whatever document it is given.
// FnCreerFenetre and MPNewPalette answer null, so the model runs with no view and no palette, and
// the calls that later receive those nulls, such as FnClose or MPDeletePalette, do nothing with
// them. Parameter types must match the headers, or the link misses the function.
UInt8 g_OffScreenAvailable = 0;

/* Memory is plentiful. */
LG_EMPTY(SInt16, SqIsEmergencyMemory, 1)
LG_EMPTY(SInt16, SqIsMemoryAvailable, 1)

/* No views. */
LG_EMPTY(Fenetre *, FnCreerFenetre, nullptr, Feuille *, StringPtr, SInt16, UInt8, SInt16, const Rect *, Point *,
         const Rect *)
LG_EMPTY(SInt16, FiGetLock, 0, Fichier *)
LG_EMPTY(Feuille *, FnGetFeuille, nullptr, Fenetre *)
LG_EMPTY(FiWriteDisableProc, FnGetWriteDisable, nullptr, Fenetre *)
LG_EMPTY(SInt16, FnFront, 0, Fenetre *)
LG_EMPTY(SInt16, FnGetVisible, 0, Fenetre *)
LG_NOTHING(FnClose, Fenetre *)
/* No cursor to show while a sheet goes. */
LG_NOTHING(CuWait, SInt16)
LG_NOTHING(CuEndWait, SInt16)
LG_NOTHING(FnMAJ, Fenetre *, Objet, SInt16)
LG_NOTHING(FnModifEsthe, Fenetre *)
LG_NOTHING(FnModifSyntax, Fenetre *)
LG_NOTHING(FnPutMessage, Fenetre *, ConstStr255Param)

/* No records elsewhere. */
LG_NOTHING(RtEnleveRoutage, Objet)
LG_NOTHING(Rt1Routage, Objet)
LG_NOTHING(Rt2Routage, Objet)
LG_NOTHING(DiEnleveEquilibre, Objet)
LG_NOTHING(CtEnleveContraintes, Objet)
LG_NOTHING(VuEnleveVue, Liste *, Objet)
LG_NOTHING(VuDisposeVues, Liste *)
LG_NOTHING(ReEnleveResultat, Fichier *, Objet)
LG_NOTHING(ItDelete, Objet)
LG_NOTHING(IfDeleteObject, Objet)
LG_NOTHING(CsDeleteObject, Objet)
LG_EMPTY(SInt16, ReSessionInteractive, 0)
LG_NOTHING(DrInit)
LG_EMPTY(Palette *, MPNewPalette, nullptr, Formalism *)
LG_NOTHING(MPDeletePalette, Palette *)
LG_NOTHING(MPAttachToGroup, Palette *, TypeObjet *, UInt16)
LG_NOTHING(MPDetach, Palette *, TypeObjet *)

/* Drawing, text and dialogs: never reached. */
LG_UNREACHED(void, FnSetPort, Fenetre *)
LG_UNREACHED(void, FnTransFenetre, MContext *, McWriterProc, Fenetre *)
LG_UNREACHED(void, FiInit)
LG_UNREACHED(SInt16, FiGetTaillePapier, Point *, Fichier *)
LG_UNREACHED(void, FiGetTailleFeuille, Point *, Fichier *)
LG_UNREACHED(std::uintptr_t, FiGetWriteDisable, Fichier *)
LG_UNREACHED(void, FiSetWriteDisable, Fichier *, std::uintptr_t)
LG_UNREACHED(void, VuCreate, Liste *)
LG_UNREACHED(void, VuItem, Liste *, ConstStr255Param)
LG_UNREACHED(SInt16, VuIsEnable, Liste *, ConstStr255Param)
LG_UNREACHED(SInt16, VuIsModified, Liste *, ConstStr255Param)
LG_UNREACHED(void, FnSelectWindow, Fenetre *)
LG_UNREACHED(UInt16, FnGetNoFenetre, Fenetre *)
LG_UNREACHED(void, FnHide, Fenetre *)
LG_UNREACHED(void, FnRedessineTout, Fenetre *)
LG_UNREACHED(void, FnDrawIcons, Fenetre *)
LG_UNREACHED(void, FnChangeNom, Fenetre *, ConstStr255Param)
LG_UNREACHED(SInt16, FnGetNLine, Fenetre *)
LG_UNREACHED(SInt16, FnGetLigneNb, StringPtr, Fenetre *, SInt16)
LG_UNREACHED(Fichier *, FiAskClose, Fichier *, Feuille *)
LG_UNREACHED(void, FnGetRectLogi, Rect *, Fenetre *)
LG_UNREACHED(void, FnGetRectReel, Rect *, Fenetre *)
LG_UNREACHED(SInt16, PIDialogueArrondi, SInt16)
LG_UNREACHED(void, FnDrawVisibleObjects, Fenetre *)
LG_UNREACHED(SInt16, FnGetRealNumberOfPages, Fenetre *, const Rect *)
LG_UNREACHED(void, FiGetNom, StringPtr, Fichier *)
LG_UNREACHED(Boolean, FiEnCreation)
LG_UNREACHED(void, FiActive, Fichier *)
LG_UNREACHED(void, VuActive, Liste *)
LG_UNREACHED(void, VuDesactive, Liste *)
LG_UNREACHED(MiseValeur *, FnGetMiseValeur, Fenetre *)
LG_UNREACHED(SInt16, FnGetPixelSize, Fenetre *)
LG_UNREACHED(void, FnMapPointReel, Fenetre *, Point *)
LG_UNREACHED(SInt16, FnGetEchelle, Fenetre *)
LG_UNREACHED(void, FnObInverseSel, Fenetre *, Objet)
LG_UNREACHED(void, FnDrawObjectsInLogicalRect, Fenetre *, const Rect *)
LG_UNREACHED(void, DrDessineSegments, Objet, SInt16, Fenetre *)
LG_UNREACHED(MiseValeur *, DrGetMiseEnValeur)
LG_UNREACHED(SInt16, WiInPrinting)
LG_UNREACHED(void, TtCalculAndSetTailleText, Handle)
LG_UNREACHED(void, TtDessine, Handle, const Rect *, UInt8, SInt16, Fenetre *)
LG_UNREACHED(GrafPtr, TtGetLocalGrafPort)
LG_UNREACHED(void, TtPositionneTextInside, Handle)
LG_UNREACHED(SInt16, DiGetSmallFontID)
LG_UNREACHED(SInt16, DiGetSmallFontSize)
LG_UNREACHED(void, DrAddTranscodeStyle, AttributT *, WaitStyle *)
LG_UNREACHED(void, RT2ReOrganise, Objet)
LG_UNREACHED(void, SqAlert, ConstStr255Param)
LG_UNREACHED(SInt16, SqEnvAppearanceVersion)
LG_UNREACHED(void, MPInit)
LG_UNREACHED(TypeObjet *, MPGetTypeCourant, Palette *)
LG_UNREACHED(void, MPEnter, Palette *)
LG_UNREACHED(void, MPActive, Palette *)
LG_UNREACHED(void, MPDesactive, Palette *)
LG_UNREACHED(SInt16, MPIsVisible, Palette *)
LG_UNREACHED(void, MPShowHide, Palette *, UInt8)
LG_UNREACHED(void, MPUpdateFormalism, Palette *)
LG_UNREACHED(void, MPPutMessage, Palette *, const char *)
LG_UNREACHED(SInt16, MPCcWP, Palette *, UInt8, SInt16, SInt16)
LG_UNREACHED(void, MPTransPosPalette, MContext *, Palette *, McWriterProc)

/* The editor's shell as the whole-model suites stand it in, apart from the
 * modules that the suites of the shell itself link for real: plenty of
 * memory, no menus, no cursor, no sound, no preferences file, no platform
 * link, a text tool that makes real labels. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/model/fake_macros.h"
#include "tests/model/label_support.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/protocol/mcontext.h"
#include "editor/model/modelfile.h"
#include "editor/model/objetpi.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cursor.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/debug.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/tools.h"

#include <mac/Events.h>
#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace lorvo_test {

namespace {

struct Window {
    Fenetre *vue = nullptr;
    SInt16 echelle = 100;
};

std::vector<std::unique_ptr<Window>> g_windows;

Window *w(WindowPtr fenetre)
{
    return reinterpret_cast<Window *>(fenetre);
}

} // namespace

void forget_windows()
{
    g_windows.clear();
}

} // namespace lorvo_test

using lorvo_test::g_unbuilt;

UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 gDebugFormalism = 0;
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
/* The named views: none. */
LG_NOTHING(VuEnleveVue, Liste *, Objet)
LG_NOTHING(VuDisposeVues, Liste *)
/* The information windows: none. */
LG_NOTHING(IfDeleteObject, Objet)
LG_NOTHING(IfClosePage, Feuille *)
LG_NOTHING(VuActive, Liste *)
LG_NOTHING(VuDesactive, Liste *)
LG_NEVER(void, VuCreate, Liste *)
LG_NEVER(void, VuItem, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsEnable, 0, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsModified, 0, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, PfGetFrameWork, 0)
LG_EMPTY(Boolean, PfGetCopyLogo, false)
LG_EMPTY(Boolean, PfGetPrintLogo, false)
void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID)
{
    *vRefNum = g_unbuilt.prefVRefNum;
    *dirID = g_unbuilt.prefDirID;
}
LG_NOTHING(PriCommentLineWidth)

/* The clipboard: identifiers and texts of the model's readers pass
 * unchanged, as nothing is pasted without the shell. */
LG_EMPTY(UInt32, DrGetIdent, ident, UInt32 ident, Feuille *)
LG_NOTHING(DrSetIdent, UInt32, UInt32)
LG_NOTHING(DrGetNewPos, SInt32 *, SInt32 *)
char *DrMallocTranscodeText(AttributT *, const char *texte, SInt32 longueur)
{
    return lorvo_test::copy_text(texte, longueur);
}
LG_NEVER(SInt16, CcRC, SInt16, SInt16, SInt16, SInt16)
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

/* ---- Graph windows: a logical rectangle and a scale ----------------------- */

WindowPtr WiAddWind(Fenetre *vue, ConstStr255Param, const Rect *, Point *, SInt16 echelle, const Rect *)
{
    auto f = std::make_unique<lorvo_test::Window>();
    f->vue = vue;
    f->echelle = echelle;
    lorvo_test::g_windows.push_back(std::move(f));
    return reinterpret_cast<WindowPtr>(lorvo_test::g_windows.back().get());
}
/* The window module disposes of the view once its window is gone. */
void WiClose(WindowPtr fenetre)
{
    FnDispose(lorvo_test::w(fenetre)->vue);
}
SInt16 WiGetEchelle(WindowPtr fenetre)
{
    return lorvo_test::w(fenetre)->echelle;
}
void WiSetEchelle(WindowPtr fenetre, SInt16 echelle)
{
    lorvo_test::w(fenetre)->echelle = echelle;
}
void WiGetRectLogi(Rect *rect, WindowPtr)
{
    *rect = g_unbuilt.logique;
}
void WiGetRectReel(Rect *rect, WindowPtr)
{
    *rect = g_unbuilt.logique;
}
LG_NOTHING(WiShow, WindowPtr)
LG_NOTHING(WiHide, WindowPtr)
LG_NOTHING(WiSelectWindow, WindowPtr)
LG_EMPTY(SInt16, WiFront, 0, WindowPtr)
LG_NOTHING(WiChangeNom, WindowPtr, ConstStr255Param)
LG_NOTHING(WiSetBackPattern, WindowPtr, const Pattern *)
LG_NOTHING(WiSetBackRGBColor, WindowPtr, const RGBColor *)
LG_NOTHING(WiSetPort, WindowPtr)
LG_NOTHING(WiMAJ, WindowPtr, const Rect *)
LG_NOTHING(WiDrawPartOfGraph, WindowPtr, SInt16, const Rect *)
LG_EMPTY(SInt16, WiAppartient, 1, const Rect *)
LG_EMPTY(SInt16, WiGetPixelSize, 8, WindowPtr)
LG_NOTHING(WiPutMessage, WindowPtr, ConstStr255Param, SInt16)
LG_EMPTY(SInt16, WiIsTx, 0, WindowPtr)
LG_NOTHING(WiPutText, WindowPtr, const char *, SInt32)
LG_NOTHING(WiDrawIcons, WindowPtr)
LG_EMPTY(SInt16, WiInPrinting, 0)
LG_NOTHING(WiSetNextWI, SInt16, const Rect *, Point *, Point *)
LG_NOTHING(WiResetNextWI)

/* The view's line, as the window module writes it: scale, rectangle,
 * position and steps, which the page reader and the window link read. */
void WiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr)
{
    const char ligne[] = "WI(1,100,40,10,300,500,0,0,16,16)";
    ecrivain(contexte, ligne, static_cast<SInt32>(std::strlen(ligne)));
}

/* The window link: the main view's line makes the document's root sheet
 * while a file is read, as the window module will. */
OSErr WiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (longueur >= 3 && std::memcmp(texte, "WI(", 3) == 0) {
        if (!FlFileBeingRead() || McGetFeuille(contexte))
            return noErr;
        Point position{0, 0}, pas{16, 16};
        Str255 nom = {0};
        if (McGetFile(contexte))
            FlGetNom(nom, McGetFile(contexte));
        McSetName(contexte, nom);
        return FnCreerRacine(contexte, 100, nullptr, &position, &pas) ? OSErr{noErr} : OSErr{-50};
    }
    /* The model's date, as the window module will read it back. */
    if (longueur >= 3 && std::memcmp(texte, "DA(", 3) == 0) {
        const char *c = texte + 2;
        SInt32 date = 0;
        if (!CaSauteOuvrante(&c) || !CaGetNumerique(&c, &date) || !CaSauteFermante(&c))
            return -50;
        g_unbuilt.dates.push_back(static_cast<UInt32>(date));
        if (FlFileBeingRead() && McGetFile(contexte))
            FlInitDate(McGetFile(contexte), static_cast<UInt32>(date));
        return noErr;
    }
    return PfReceptionMessage(contexte, texte, longueur);
}
LG_NEVER(SInt16, WiGetNLine, WindowPtr)
LG_NEVER(SInt16, WiGetLigneNb, StringPtr, WindowPtr, SInt16)
LG_NEVER(SInt16, WiGetRealNumberOfPages, WindowPtr, const Rect *)
LG_NOTHING(WiRedessineTout, WindowPtr)
LG_NEVER(WindowPtr, WiGetWindowExt, WindowPtr)
LG_NEVER(Boolean, WiTestAndDoScroll, WindowPtr, Point, SInt16)
LG_NEVER(Boolean, WiTestToDoScroll, WindowPtr, Point)
LG_NEVER(void, WiSetEchelleAndScroll, WindowPtr, SInt16)
LG_NEVER(void, ClDesactivText, Fenetre *)
LG_NEVER(SInt16, StGetEchelle, UInt16 *)
void PriGetTaillePapier(Point *taille, THPrint)
{
    *taille = Point{720, 540};
}

/* The drawing of arcs and selections, which belongs to the shell. */
LG_NOTHING(DrInit)
LG_EMPTY(MiseValeur *, DrGetMiseEnValeur, nullptr)
LG_NOTHING(DrDessineSegments, Objet, SInt16, Fenetre *)

/* Routing, which belongs to the shell: nothing queued, nothing routed. */
LG_NOTHING(Rt1Routage, Objet)
LG_NOTHING(Rt2Routage, Objet)
LG_NOTHING(RtEnleveRoutage, Objet)
LG_NOTHING(RT2ReOrganiseMini, Objet)
LG_NOTHING(RtWaitEndRouting, Feuille *)

/* ---- The text tool: real labels, placed where the attribute says -------- */

Objet TtCreerText(Fenetre *, AttributT *attribut, Objet objet, const char *texte)
{
    Formalism *f = FeGetFormalism(ObGetFeuilleIn(objet));
    TypeObjet *type = f ? CfGetTypeObjet(MFGetListeTypeObjet(f), kCfTexte) : nullptr;
    return type ? lorvo_test::make_label(objet, type, attribut, texte) : nullptr;
}
void TtChangerText(Fenetre *, Objet label, const char *texte)
{
    ObTESetLib(label, texte);
}
Handle TtCreateText(Fenetre *, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                    const char *texte)
{
    Objet l = CreerObjetTE(proprietaire, type, position, attribut);
    if (l)
        ObTESetLib(l, texte);
    return l;
}
LG_NOTHING(TtCalculAndSetTailleText, Handle)
LG_NOTHING(TtPositionneTextInside, Handle)
SInt16 TtTestAttribTPossible(Objet objet)
{
    lorvo_test::mark_taken_attributes(objet);
    return 0;
}
LG_NOTHING(TtDessine, Handle, const Rect *, UInt8, SInt16, Fenetre *)

/* The modules that are not built yet, as the whole-model suites stand them
 * in: graph windows that keep a logical rectangle and nothing else, the
 * view's line and the window link that reads it back, a text tool that
 * makes real labels, no routing, no results, no questions, no platform
 * session. Everything the model, its text, its pages and its files do is
 * their own code. A neighbour that would ask the user stops the test. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/model/fake_macros.h"
#include "tests/model/label_support.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lorvo_test {

UnbuiltFakes g_unbuilt;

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

void reset_unbuilt()
{
    g_unbuilt = UnbuiltFakes{};
}

void forget_windows()
{
    g_windows.clear();
}

} // namespace lorvo_test

using lorvo_test::g_unbuilt;

#define LG_NEVER(ret, name, ...)                    \
    ret name(__VA_ARGS__)                           \
    {                                               \
        ADD_FAILURE() << #name " was not expected"; \
        return ret();                               \
    }

UInt8 g_ReverseApply = 0;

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
void FnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *)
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
        return FnCreerRacine(contexte, 1, nom, &position, &pas) ? OSErr{noErr} : OSErr{-50};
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
OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}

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
void ClCalculatePosText(Point *pos, Objet, SInt16, SInt16, SInt16 h, SInt16 v)
{
    *pos = Point{v, h};
}
LG_NOTHING(TtCalculAndSetTailleText, Handle)
LG_NOTHING(TtPositionneTextInside, Handle)
void TtTestAttribTPossible(Objet objet)
{
    lorvo_test::mark_taken_attributes(objet);
}
LG_NOTHING(TtDessine, Handle, const Rect *, UInt8, SInt16, Fenetre *)

/* ---- The clipboard: identifiers and texts pass unchanged ------------------ */

LG_EMPTY(UInt32, DrGetIdent, ident, UInt32 ident, Feuille *)
LG_NOTHING(DrSetIdent, UInt32, UInt32)
LG_NOTHING(DrGetNewPos, SInt32 *, SInt32 *)
char *DrMallocTranscodeText(AttributT *, const char *texte, SInt32 longueur)
{
    return lorvo_test::copy_text(texte, longueur);
}
LG_NEVER(SInt16, CcRC, SInt16, SInt16, SInt16, SInt16)
LG_NEVER(void, DuDupliqueObjet, Objet, MContext *, Fenetre *, Feuille *, Point *, Point *)

/* ---- Records elsewhere: none ---------------------------------------------- */

LG_NOTHING(Rt1Routage, Objet)
LG_NOTHING(Rt2Routage, Objet)
LG_NOTHING(RtEnleveRoutage, Objet)
LG_NOTHING(RT2ReOrganiseMini, Objet)
LG_NOTHING(RtWaitEndRouting, Feuille *)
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
void DiPasse(MContext *, Objet, SInt16 mode)
{
    g_unbuilt.passes[mode]++;
}
LG_NOTHING(DrInit)
LG_EMPTY(MiseValeur *, DrGetMiseEnValeur, nullptr)
LG_NOTHING(DrDessineSegments, Objet, SInt16, Fenetre *)
LG_NOTHING(VuActive, Liste *)
LG_NOTHING(VuDesactive, Liste *)
LG_NEVER(void, VuCreate, Liste *)
LG_NEVER(void, VuItem, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsEnable, 0, Liste *, ConstStr255Param)
LG_EMPTY(SInt16, VuIsModified, 0, Liste *, ConstStr255Param)

SInt16 FiGetTaillePapier(Point *taille, Fichier *)
{
    *taille = Point{720, 540};
    return 1;
}
LG_NEVER(SInt16, FnGetNLine, Fenetre *)
LG_NEVER(SInt16, FnGetLigneNb, StringPtr, Fenetre *, SInt16)
LG_NEVER(SInt16, FnGetRealNumberOfPages, Fenetre *, const Rect *)
LG_NOTHING(FnRedessineTout, Fenetre *)
/* The save dialog answers the place the test chose, or cancels. */
OSErr UFPutFile(ConstStr255Param, ConstStr255Param, FSSpec *spec, ScriptCode *script)
{
    if (!g_unbuilt.placeChoisie)
        return -128; /* the user cancelled */
    *spec = g_unbuilt.place;
    *script = 0;
    return noErr;
}

/* ---- The platform session and the questions: none ------------------------- */

LG_NOTHING(UtInit)
LG_NOTHING(UtFin)
LG_NOTHING(UtTransVersion, MContext *, McWriterProc)
LG_EMPTY(SInt16, CcOC, 0, MContext *, SInt32, SInt32)
LG_EMPTY(SInt16, CcSC, 0, MContext *, const char *, SInt32)
/* The version line of a file is taken and read no further. */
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

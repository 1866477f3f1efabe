/*
 * Stands in, at link time, for the graph windows, the model file, the question trees and the shell
 * around the documents. Calls worth watching append one line of text to g_docs.appels through
 * appel, and many answers come from fields of g_docs, so a test sets those fields, drives the
 * model and then reads the record with calls_starting. Windows and files also keep a little state
 * of their own, such as a title, a scale or a modified mark, which later calls read back.
 * Neighbours with nothing to watch do nothing or give a fixed answer, and the ones listed at the
 * end fail the test when called.
 */
#include "tests/model/fake_documents.h"

#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"
#include "editor/shell/clipboard.h"

#include <gtest/gtest.h>
#include "editor/shell/cursor.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/tools.h"
#include "editor/model/esthetic.h"
#include "editor/shell/infowin.h"
#include "editor/shell/palette.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include <algorithm>

namespace lorvo_test {

// Shared by every fake here. DocumentsTest::SetUp assigns a fresh value, which drops the recorded
// calls and frees the windows of the test before, so no WindowPtr may be kept from one test to the
// next.
DocumentsFakes g_docs;

// Undoes the cast made in WiAddWind, so it holds only for a view whose window came from there.
// Tests use the record to set what the window answers, such as front or logi.
FakeWindow *fake_window(Fenetre *vue)
{
    return reinterpret_cast<FakeWindow *>(FnGetWindow(vue));
}

// The order is top, left, bottom, right, as in a Rect initialiser: {40, 0, 296, 500} gives "40 0
// 296 500".
std::string rect_text(const Rect &r)
{
    return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
           std::to_string(r.right);
}

// Returns copies in the order of the calls. The match is on plain text, so "FlEnregistrer" also
// finds the FlEnregistrerSous calls; a trailing space in the prefix keeps them apart.
std::vector<std::string> calls_starting(const std::string &prefix)
{
    std::vector<std::string> v;
    // Searching backwards from position 0 can match only at the very start, so a prefix found
    // further inside a call does not count. An empty prefix matches every call.
    for (const std::string &c : g_docs.appels)
        if (c.rfind(prefix, 0) == 0)
            v.push_back(c);
    return v;
}

namespace {

void appel(const std::string &c)
{
    g_docs.appels.push_back(c);
}

// No check is made: the pointer must be one that WiAddWind returned, and its record must still be
// in g_docs.fenetres.
FakeWindow *w(WindowPtr fenetre)
{
    return reinterpret_cast<FakeWindow *>(fenetre);
}

// Byte 0 of a Pascal string is its length and the text follows without a terminator: 3, 'a', 'b',
// 'c' gives "abc". A null pointer gives "-" and an empty string gives nothing, so the record tells
// the two apart.
std::string p2s(ConstStr255Param p)
{
    return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : std::string("-");
}

} // namespace
} // namespace lorvo_test

using lorvo_test::appel;
using lorvo_test::g_docs;
using lorvo_test::p2s;
using lorvo_test::rect_text;
using lorvo_test::w;

/* ---- Graph windows ------------------------------------------------------- */

WindowPtr WiAddWind(Fenetre *vue, ConstStr255Param titre, const Rect *rect, Point *, SInt16 echelle, const Rect *)
{
    auto f = std::make_unique<lorvo_test::FakeWindow>();
    f->vue = vue;
    f->titre = p2s(titre);
    // The rectangles are copied from the defaults when the window is made; the one asked for is
    // only recorded. Changing the defaults later affects new windows alone, and an existing one is
    // changed through fake_window.
    f->logi = g_docs.logiDefaut;
    f->reel = g_docs.reelDefaut;
    f->echelle = echelle;
    appel("WiAddWind " + f->titre + " " + rect_text(*rect) + " " + std::to_string(echelle));
    // Each record has its own heap block, so the addresses given out as WindowPtr stay valid when
    // the vector grows. The move empties f, which is why its title is recorded first.
    g_docs.fenetres.push_back(std::move(f));
    return reinterpret_cast<WindowPtr>(g_docs.fenetres.back().get());
}

void WiShow(WindowPtr)
{
    appel("WiShow");
}

void WiHide(WindowPtr)
{
    appel("WiHide");
}

/* The window module disposes of the view once its window is gone. */
void WiClose(WindowPtr fenetre)
{
    appel("WiClose");
    // The mark is set before the view goes, and the record itself stays in g_docs.fenetres, so a
    // test can still read ferme. It must have taken the FakeWindow pointer beforehand, since
    // fake_window needs a live view.
    w(fenetre)->ferme = true;
    FnDispose(w(fenetre)->vue);
}

// Selecting does not touch front, so WiFront keeps answering what the test put in the record.
void WiSelectWindow(WindowPtr)
{
    appel("WiSelectWindow");
}

SInt16 WiFront(WindowPtr fenetre)
{
    return w(fenetre)->front;
}

void WiChangeNom(WindowPtr fenetre, ConstStr255Param titre)
{
    w(fenetre)->titre = p2s(titre);
    appel("WiChangeNom " + p2s(titre));
}

void WiSetBackPattern(WindowPtr, const Pattern *) {}

void WiSetBackRGBColor(WindowPtr, const RGBColor *) {}

void WiSetPort(WindowPtr)
{
    appel("WiSetPort");
}

SInt16 WiGetEchelle(WindowPtr fenetre)
{
    return w(fenetre)->echelle;
}

// WiGetEchelle returns the new scale from here on, but logi and reel stay as they were: a test
// that needs rectangles to suit the scale sets them itself.
void WiSetEchelle(WindowPtr fenetre, SInt16 echelle)
{
    w(fenetre)->echelle = echelle;
    appel("WiSetEchelle " + std::to_string(echelle));
}

void WiGetRectLogi(Rect *rect, WindowPtr fenetre)
{
    *rect = w(fenetre)->logi;
}

void WiGetRectReel(Rect *rect, WindowPtr fenetre)
{
    *rect = w(fenetre)->reel;
}

void WiMAJ(WindowPtr, const Rect *rect)
{
    appel("WiMAJ " + rect_text(*rect));
}

void WiDrawPartOfGraph(WindowPtr, SInt16, const Rect *rect)
{
    appel("WiDrawPartOfGraph " + rect_text(*rect));
}

// One answer for all rectangles; the one passed is not looked at.
SInt16 WiAppartient(const Rect *)
{
    return g_docs.appartient;
}

SInt16 WiGetPixelSize(WindowPtr)
{
    return 8;
}

void WiPutMessage(WindowPtr, ConstStr255Param texte, SInt16)
{
    appel("WiPutMessage " + p2s(texte));
}

SInt16 WiIsTx(WindowPtr fenetre)
{
    return w(fenetre)->tx;
}

// The text is taken by its length and needs no terminator. The length must not be negative,
// because the cast would turn it into a huge size.
void WiPutText(WindowPtr, const char *texte, SInt32 longueur)
{
    appel("WiPutText " + std::string(texte, static_cast<std::size_t>(longueur)));
}

/* The view's line as its window would write it, with the destination the
 * writers saw. */
void WiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr)
{
    appel("WiTransFenetre " + std::to_string(g_ToFile));
    // 9 is the length of "view line" without its terminator. The writer runs once, after the call
    // is recorded, so whatever it records itself comes later in appels.
    ecrivain(contexte, "view line", 9);
}

void WiDrawIcons(WindowPtr)
{
    appel("WiDrawIcons");
}

SInt16 WiInPrinting()
{
    return 0;
}

/* ---- The shell -------------------------------------------------------------- */

void SqEnvGetGrowRect(Rect *rect)
{
    *rect = g_docs.grow;
}

void SqRecalculMenu()
{
    appel("SqRecalculMenu");
}

SInt16 SqIsMemoryAvailable()
{
    return 1;
}

SInt16 SqIsEmergencyMemory()
{
    return 1;
}

void SqAlert(ConstStr255Param texte)
{
    appel(std::string("SqAlert ") + std::string(reinterpret_cast<const char *>(texte + 1), texte[0]));
}

// The task is noted by name and not kept, so nothing here ever runs it.
void SqAddBackground2(SqTacheProc, SInt16, const char *nom)
{
    appel(std::string("SqAddBackground2 ") + nom);
}

void IfClosePage(Feuille *)
{
    appel("IfClosePage");
}

void CsClosePage(Feuille *)
{
    appel("CsClosePage");
}

SInt16 PfGetFrameWork()
{
    return g_docs.framework;
}

Boolean PfGetCopyLogo()
{
    return false;
}

Boolean PfGetPrintLogo()
{
    return false;
}

void PriCommentLineWidth()
{
    appel("PriCommentLineWidth");
}

/* The line-width data of printing: nothing that these tests watch. */
void PriInit() {}

void CuSetCurseurRapide(SInt16) {}

void CuWait(SInt16) {}

void CuEndWait(SInt16) {}

// These flags belong to neighbours that are not linked; they are defined here so that the modules
// reading them link, and start at 0.
UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 gDebugFormalism = 0;
UInt8 g_OffScreenAvailable = 0;

/* ---- The model file ------------------------------------------------------------ */

void FlInit() {}

Boolean FlFileBeingRead()
{
    return g_docs.lecture;
}

OSErr FlOpenNewFormalism(MContext *, std::intptr_t, ConstStr255Param nom)
{
    appel("FlOpenNewFormalism " + p2s(nom));
    return g_docs.ouvertureFormalism;
}

SInt16 FlAskClose(File *file)
{
    appel("FlAskClose " + file->nom);
    return g_docs.reponseFermeture;
}

// A non-zero answer counts as a successful save and clears the esthe mark, so FlIsModifEsthe then
// says false; with an answer of 0 the mark stays. The syntaxe mark is left alone in both cases.
SInt16 FlEnregistrer(File *file, Fichier *)
{
    appel("FlEnregistrer " + file->nom);
    if (g_docs.reponseEnregistrer)
        file->esthe = false;
    return g_docs.reponseEnregistrer;
}

// Shares its answer with FlEnregistrer but leaves the esthe mark as it was, even on success.
SInt16 FlEnregistrerSous(File *file, Fichier *)
{
    appel("FlEnregistrerSous " + file->nom);
    return g_docs.reponseEnregistrer;
}

Boolean FlIsNewFile(File *file)
{
    return file->nouveau;
}

void FlGetNom(StringPtr nom, File *file)
{
    // The length has to fit in one byte, so a longer name is cut: 300 characters give a length of
    // 255 and the first 255 bytes. The caller's buffer needs room for the length byte plus the
    // text, up to 256 bytes.
    nom[0] = static_cast<UInt8>(std::min<std::size_t>(file->nom.size(), 255));
    std::copy_n(file->nom.data(), nom[0], nom + 1);
}

UInt32 FlGetDateTime(File *file)
{
    return file->date;
}

void FlModifSyntax(File *file)
{
    file->syntaxe = true;
    appel("FlModifSyntax");
}

// Sets its mark without recording the call, unlike FlModifSyntax; tests look at the mark.
void FlModifEsthe(File *file)
{
    file->esthe = true;
}

Boolean FlIsModifEsthe(File *file)
{
    return file->esthe;
}

void FlResetModifSyntax(File *file)
{
    file->syntaxe = false;
}

// Answers whether the syntax was marked as modified and clears the mark in the same step, so a
// second call says false until FlModifSyntax runs again. Nothing is sent.
Boolean FlTestAndSendDateSyntax(File *file)
{
    const bool etait = file->syntaxe;
    file->syntaxe = false;
    return etait;
}

Boolean FlInitDate(File *file, UInt32 date)
{
    file->date = date;
    file->syntaxe = false;
    return true;
}

void FlFree(File **file)
{
    // The name is read for the record before the delete destroys it. The file must have been made
    // with new, and the caller's pointer is null afterwards.
    appel("FlFree " + (*file)->nom);
    delete *file;
    *file = nullptr;
}

/* A stored page of the fake file: its lines go to the callback. */
namespace {
// Serves both page readers, with quoi telling them apart in the record. The page number is only
// recorded: every page holds the same lines. The first line the callback refuses ends the reading
// with 0, so if the second of three fails, the third is never passed. A page without lines
// succeeds with 1.
SInt16 lirePage(const char *quoi, MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    File *file = McGetFile(contexte);
    appel(std::string(quoi) + " " + (file ? file->nom : "-") + " " + std::to_string(page));
    // The loop walks g_docs.lignesPage itself, not a copy, so the callback must not change that
    // list or reset g_docs.
    for (const std::string &l : g_docs.lignesPage)
        if (ligne(contexte, l.data(), static_cast<SInt32>(l.size())) != noErr)
            return 0;
    return 1;
}
} // namespace

SInt16 FlLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    return lirePage("FlLecturePage", contexte, ligne, page);
}

SInt16 FlLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    return lirePage("FlLectureWiWi", contexte, ligne, page);
}

void FlSetHistoricName(ConstStr255Param nom)
{
    appel("FlSetHistoricName " + p2s(nom));
}

/* ---- Questions and results ------------------------------------------------------ */

Handle QuGetQuestionEnCours(Liste *)
{
    return g_docs.questionEnCours;
}

void QuFree(Liste *)
{
    appel("QuFree");
}

void QuResetQuestions(Liste *)
{
    appel("QuResetQuestions");
}

void QuDesactive(Liste *)
{
    appel("QuDesactive");
}

void QuActive(Liste *)
{
    appel("QuActive");
}

void QuErrorQuestionEnCours(MContext *, Liste *)
{
    appel("QuErrorQuestionEnCours");
}

void QuDisconnect(Liste *)
{
    appel("QuDisconnect");
}

/* No question of these suites waits for a document. */
void QuSetFenetreDomaine(Fenetre *) {}

Boolean MuDemandePoursuite(ConstStr255Param)
{
    return !g_docs.poursuite;
}

void ReDisposeResultFromFichier(MContext *, Fichier *, SInt16 tous)
{
    appel("ReDisposeResultFromFichier " + std::to_string(tous));
}

void DiUrgentQuit()
{
    appel("DiUrgentQuit");
}

/* ---- Neighbours of the objects and formalisms, not under test here -------- */

void DiEnleveEquilibre(Objet) {}
void ReEnleveResultat(Fichier *, Objet) {}
void VuEnleveVue(Liste *, Objet) {}
void VuDisposeVues(Liste *) {}
void Rt1Routage(Objet) {}
/* A deletion through a view: an ordinary session, no sound, and the
 * neighbours that forget the object told nothing worth recording. */
SInt16 ReSessionInteractive()
{
    return 0;
}
SInt16 SqEnvAppearanceVersion()
{
    return 0;
}
void IfDeleteObject(Objet) {}
void CsDeleteObject(Objet) {}
void ItDelete(Objet) {}
/* The model's writers outside an interactive session. */
Boolean ItInteractiveMode()
{
    return false;
}
SInt16 TtTestAttribTPossible(Objet)
{
    return 0;
}
void RtEnleveRoutage(Objet) {}
void RT2ReOrganise(Objet) {}
void DrInit() {}
MiseValeur *DrGetMiseEnValeur()
{
    return nullptr;
}
void DrAddTranscodeStyle(AttributT *, WaitStyle *) {}
// Only the mode is recorded, not the object or the view, so a test can tell how segments were
// drawn but not which ones.
void DrDessineSegments(Objet, SInt16 mode, Fenetre *)
{
    appel("DrDessineSegments " + std::to_string(mode));
}
void TtCalculAndSetTailleText(Handle) {}
void TtDessine(Handle, const Rect *, UInt8, SInt16 action, Fenetre *)
{
    appel("TtDessine " + std::to_string(action));
}
GrafPtr TtGetLocalGrafPort()
{
    return nullptr;
}
SInt16 DiGetSmallFontID()
{
    return 1;
}
SInt16 DiGetSmallFontSize()
{
    return 9;
}
/* A formalism has a palette; the documents never show it. */
void MPInit() {}
Palette *MPNewPalette(Formalism *)
{
    // One static byte lends its address to every formalism: the palette is not null, but all
    // palettes are the same pointer and there is nothing behind it to read. MPDeletePalette
    // accordingly frees nothing.
    static char palette;
    return reinterpret_cast<Palette *>(&palette);
}
void MPDeletePalette(Palette *) {}
void MPAttachToGroup(Palette *, TypeObjet *, UInt16) {}
void MPDetach(Palette *, TypeObjet *) {}
TypeObjet *MPGetTypeCourant(Palette *)
{
    return nullptr;
}
void MPEnter(Palette *) {}
void MPActive(Palette *) {}
void MPDesactive(Palette *) {}
SInt16 MPIsVisible(Palette *)
{
    return 0;
}
void MPShowHide(Palette *, UInt8) {}
void MPUpdateFormalism(Palette *) {}
void MPPutMessage(Palette *, const char *) {}
SInt16 MPCcWP(Palette *, UInt8, SInt16, SInt16)
{
    return 1;
}
void MPTransPosPalette(MContext *, Palette *, McWriterProc) {}

/* ---- The command language's handlers not built yet: none takes a line here --- */

SInt16 CcTL(MContext *)
{
    return 0;
}
SInt16 CcFL(MContext *)
{
    return 0;
}
SInt16 CcVI(MContext *, const char *, SInt32, const char *, SInt32, SInt16, SInt16)
{
    return 0;
}
SInt16 CcOC(MContext *, SInt32, SInt32)
{
    return 0;
}
SInt16 CcSC(MContext *, const char *, SInt32)
{
    return 0;
}
SInt16 CcVE(MContext *, const char *, SInt32)
{
    return 0;
}
void UtInit() {}
void RmClose()
{
    appel("RmClose");
}
Boolean RmPlein()
{
    return false;
}
Boolean SqEnvMAE_1_0_Present()
{
    return true;
}
Boolean SqMiniLoop()
{
    return false;
}
// The event record is left unfilled, so a caller may not read it after this answer.
Boolean WNE(SInt16, EventRecord *, UInt32)
{
    return false;
}

/* Neighbours of the sheets and bend points that these suites never reach:
 * reaching one fails the test. */
#define LG_DOCUMENTS_NEVER(ret, name, ...)                    \
    ret name(__VA_ARGS__)                                     \
    {                                                         \
        ADD_FAILURE() << #name " was not expected";           \
        return static_cast<ret>(0);                           \
    }
// ADD_FAILURE marks the running test as failed without stopping it, so the caller goes on after
// the call; the form with a result hands it zero or null. The arguments after the name are bare
// parameter types, and the name is also put in the message, as in "VuActive was not expected".
#define LG_DOCUMENTS_NEVER_VOID(name, ...)                    \
    void name(__VA_ARGS__)                                    \
    {                                                         \
        ADD_FAILURE() << #name " was not expected";           \
    }

// The parameter types must match the declarations in the headers: a different list would define
// another overload and leave the real one undefined at link time. A suite that comes to need one
// of these replaces its line by a proper fake, as a second definition beside it would clash.
LG_DOCUMENTS_NEVER_VOID(VuActive, Liste *)
LG_DOCUMENTS_NEVER_VOID(VuDesactive, Liste *)
LG_DOCUMENTS_NEVER_VOID(WiRedessineTout, WindowPtr)
LG_DOCUMENTS_NEVER(SInt16, WiGetNLine, WindowPtr)
LG_DOCUMENTS_NEVER(SInt16, WiGetLigneNb, StringPtr, WindowPtr, SInt16)
LG_DOCUMENTS_NEVER(SInt16, WiGetRealNumberOfPages, WindowPtr, const Rect *)
LG_DOCUMENTS_NEVER(WindowPtr, WiGetWindowExt, WindowPtr)
LG_DOCUMENTS_NEVER(Boolean, WiTestAndDoScroll, WindowPtr, Point, SInt16)
LG_DOCUMENTS_NEVER(Boolean, WiTestToDoScroll, WindowPtr, Point)
LG_DOCUMENTS_NEVER_VOID(WiSetEchelleAndScroll, WindowPtr, SInt16)
LG_DOCUMENTS_NEVER_VOID(ClDesactivText, Fenetre *)
LG_DOCUMENTS_NEVER(SInt16, StGetEchelle, UInt16 *)
LG_DOCUMENTS_NEVER(SInt16, PIDialogueArrondi, SInt16)
LG_DOCUMENTS_NEVER_VOID(RT2ReOrganiseMini, Objet)
LG_DOCUMENTS_NEVER_VOID(PriGetTaillePapier, Point *, THPrint)
LG_DOCUMENTS_NEVER(Handle, FlGetHPrint, File *)
LG_DOCUMENTS_NEVER_VOID(VuCreate, Liste *)
LG_DOCUMENTS_NEVER_VOID(VuItem, Liste *, ConstStr255Param)
LG_DOCUMENTS_NEVER(SInt16, VuIsEnable, Liste *, ConstStr255Param)
LG_DOCUMENTS_NEVER(SInt16, VuIsModified, Liste *, ConstStr255Param)
/* The writers reach these only for arcs, labels, boxes' pages and moved
 * positions, which the documents' suites do not write. */
LG_DOCUMENTS_NEVER_VOID(Rt2Routage, Objet)
LG_DOCUMENTS_NEVER_VOID(TtPositionneTextInside, Handle)
LG_DOCUMENTS_NEVER(SInt16, FlEcritRessourceWindow, Handle, SInt16)
LG_DOCUMENTS_NEVER(SInt16, FlEcritRessourceInterface, Handle, SInt16)
LG_DOCUMENTS_NEVER(SInt16, FlEcritRessourceEnonce, Handle, SInt16)
LG_DOCUMENTS_NEVER(UInt32, DrGetIdent, UInt32, Feuille *)
LG_DOCUMENTS_NEVER_VOID(DrGetNewPos, SInt32 *, SInt32 *)
LG_DOCUMENTS_NEVER(Boolean, ClCalculatePosText, Point *, Objet, SInt16, SInt16, SInt16, SInt16)
LG_DOCUMENTS_NEVER(SInt16, CcRC, SInt16, SInt16, SInt16, SInt16)
/* The model text's neighbours that are not built yet: the documents' pages
 * hold no model lines, so the real model text never reaches them. */
LG_DOCUMENTS_NEVER_VOID(DiPasse, MContext *, Objet, SInt16)
LG_DOCUMENTS_NEVER(Boolean, ReSaveVEKO, MContext *, const char *, SInt32)
LG_DOCUMENTS_NEVER(char *, DrMallocTranscodeText, AttributT *, const char *, SInt32)
LG_DOCUMENTS_NEVER_VOID(DrSetIdent, UInt32, UInt32)
LG_DOCUMENTS_NEVER_VOID(SqSysBeep, SInt16)
LG_DOCUMENTS_NEVER(Objet, TtCreerText, Fenetre *, AttributT *, Objet, const char *)
LG_DOCUMENTS_NEVER_VOID(TtChangerText, Fenetre *, Objet, const char *)
LG_DOCUMENTS_NEVER_VOID(WiSetNextWI, SInt16, const Rect *, Point *, Point *)
LG_DOCUMENTS_NEVER_VOID(WiResetNextWI)
UInt8 g_ReverseApply = 0;

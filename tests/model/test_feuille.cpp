/* Sheets: identifiers, the one road objects take into and out of them,
 * walks, selection, views, activation, freeing, and what a sheet forwards
 * to its document and formalism; over the whole editor on the X server, the
 * sheet the main sheet of a real document in a real graph window. What a
 * sheet tells its views and the rest of the editor is read from the real
 * windows and records, or heard through the spies, which run the real
 * functions; its dialogs are the real ones, answered with keys. */
#include "tests/model/feuille_fixture.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objetpi.h"
#include "editor/model/stockage.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/drawing.h"
#include "editor/shell/vu_vues.h"

#include <mac/LowMem.h>
#include <mac/Windows.h>
#include <mac/Memory.h>
#include <mac/Printing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The lines a writer was handed, in order. */
std::vector<std::string> g_lines;

void writer(MContext *, const char *text, SInt32 length)
{
    g_lines.emplace_back(text, static_cast<std::size_t>(length));
}

std::vector<std::string> take_lines()
{
    std::vector<std::string> r;
    r.swap(g_lines);
    return r;
}

std::string title_of(Fenetre *view)
{
    Str255 t;
    GetWTitle(FnGetWindow(view), t);
    return std::string(reinterpret_cast<const char *>(t) + 1, t[0]);
}

/* Whether the window is in the Window Manager's list; shown. */
bool in_window_list(WindowPtr w)
{
    for (WindowPeek p = reinterpret_cast<WindowPeek>(LMGetWindowList()); p; p = p->nextWindow)
        if (reinterpret_cast<WindowPtr>(p) == w)
            return true;
    return false;
}

bool shown(WindowPtr w)
{
    return in_window_list(w) && reinterpret_cast<WindowPeek>(w)->visible;
}

class SheetTest : public FeuilleViewTest {
protected:
    void SetUp() override
    {
        FeuilleViewTest::SetUp();
        neighbours().sheet_calls = true;
        /* Selection draws each object as it flips; the offscreen path is
         * taken where a test sets it. */
        g_OffScreenAvailable = 0;
        g_lines.clear();
        calls();
    }
    void TearDown() override
    {
        g_OffScreenAvailable = offscreen_;
        FeuilleViewTest::TearDown();
    }
    /* The calls heard since the last take but the activations that the
     * windows' own events bring (a dialog gone, a window brought to the
     * front). */
    std::vector<std::string> heard()
    {
        std::vector<std::string> v;
        for (const std::string &c : calls())
            if (c != "VuActive" && c != "VuDesactive" && c != "FiActive")
                v.push_back(c);
        return v;
    }
    const UInt8 offscreen_ = g_OffScreenAvailable;
};

/* ---- Sheets ------------------------------------------------------------------------------ */

TEST_F(SheetTest, IdentifiersStartAtTwoAndNeverGiveNoIdentifier)
{
    Feuille *s = make_sheet(MFNewFormalism(), nullptr);
    EXPECT_EQ(FeGetNextIdent(s), 2u);
    FeActualiseIdent(s, 40);
    EXPECT_EQ(FeGetNextIdent(s), 41u);
    FeActualiseIdent(s, 10);
    EXPECT_EQ(FeGetNextIdent(s), 42u);
    FeActualiseIdent(s, 99998);
    EXPECT_EQ(FeGetNextIdent(s), 100000u);
    EXPECT_EQ(FeGetNextIdent(nullptr), 99999u);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"FeGetNextIdent:pFeuille==NULL"});
    FeFree(s);
}

TEST_F(SheetTest, CreationGridTitleAndInterface)
{
    PStr title("Doc");
    SInt16 g1 = -5, g2 = -5;
    Point where = {1, 2};
    const Rect interface = {10, 20, 110, 220};
    Feuille *s = FeCreerRacine(fichier_, title, PStr("Inner"), MFNewFormalism(), nullptr, 75, &interface, &where,
                               &g1, &g2, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g1, 5);
    EXPECT_EQ(g2, 5);
    SInt16 s1 = 0, s2 = 0;
    FeGetGridValues(&s1, &s2, s);
    EXPECT_EQ(s1, 5);
    EXPECT_EQ(s2, 5);
    EXPECT_EQ(FeGetGrid(s), 0);
    /* The first view: number 1, the flag of a negative first step, the
     * scale asked, titled after the document, the sheet and its number. */
    EXPECT_EQ(named(calls(), "FnCreerFenetre"), std::vector<std::string>{"FnCreerFenetre 1 1 75"});
    EXPECT_EQ(from_pstr(title), "Doc.Inner.1");
    ASSERT_EQ(NbElementListe(FeGetListeFn(s)), 1);
    Fenetre *view = FeGetLastSelectedFenetre(s);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, ListePremier(FeGetListeFn(s)));
    EXPECT_EQ(FnGetNoFenetre(view), 1);
    EXPECT_EQ(FnGetEchelle(view), 75);
    EXPECT_EQ(FnGetFeuille(view), s);
    EXPECT_EQ(title_of(view), "Doc.Inner.1");
    Rect r;
    FeGetRectInterface(&r, s);
    EXPECT_EQ(str(r), "(0,0,110,220)");
    EXPECT_EQ(FeGetNoPage(s), 3);
    FeFree(s);
    /* The sheet frees itself without a word; what its formalism, made
     * here without the palette a formalism file brings, says of its own
     * deletion is the formalism's. */
    for (const std::string &e : take_errors())
        EXPECT_NE(e.rfind("Fe", 0), 0u) << e;
    EXPECT_EQ(FeCreerRacine(fichier_, title, PStr("x"), nullptr, nullptr, 100, nullptr, &where, &g1, &g2, 1),
              nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"FeCreerRacine:pFormalism==NULL"});
}

TEST_F(SheetTest, ObjectsEnterChangeAndLeaveThroughOneRoad)
{
    Objet n = NoCreerObjet(node_, FeGetNextIdent(sheet_), Point{0, 0});
    name(n, "n");
    FePasseObjet(n, sheet_, kFeInsere); /* selected at creation */
    EXPECT_EQ(ObGetFeuilleIn(n), sheet_);
    EXPECT_EQ(list_elements(sheet_->noeuds), std::vector<void *>{n});
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{n});
    FePasseObjet(n, sheet_, kFeAvant);
    FePasseObjet(n, sheet_, kFeApres);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 1);
    FePasseObjet(n, sheet_, kFeEnleve);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnMAJ n 1", "FnMAJ n 2", "FnMAJ n 4", "RtEnleveRoutage n",
                                                 "DiEnleveEquilibre n", "VuEnleveVue n", "ReEnleveResultat n",
                                                 "FnMAJ n 3"}));
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 0);
    EXPECT_EQ(NbElementListe(sheet_->selection), 0);
    EXPECT_EQ(ObGetFeuilleIn(n), nullptr);
    /* A document being read: the lists change, no view is told. */
    FiSetLock(fichier_, 1);
    FePasseObjet(n, sheet_, kFeInsere);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 1);
    EXPECT_EQ(named(calls(), "FnMAJ"), std::vector<std::string>{});
    FiSetLock(fichier_, 0);
    FePasseObjet(n, nullptr, kFeInsere);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Fe PasseObjet:pFeuille==NULL"});
}

/* A new object entering the sheet as a model's line makes it: in its
 * class's list and its sheet, unselected, the views told as by
 * FePasseObjet's insertion, and, while the document is read, not told. */
TEST_F(SheetTest, ANewObjectEntersUnselectedAsAnInsertionDoes)
{
    Objet n = NoCreerObjet(node_, FeGetNextIdent(sheet_), Point{0, 0});
    name(n, "n");
    ASSERT_EQ(ObGetSel(n), 1) << "selected at creation";
    const ObLu lu{node_, static_cast<UInt32>(kCfNoeud), ObGetIdent(n), nullptr, nullptr};
    FeEntreObjet(n, sheet_, lu);
    EXPECT_EQ(ObGetSel(n), 0);
    EXPECT_EQ(ObGetFeuilleIn(n), sheet_);
    EXPECT_EQ(list_elements(sheet_->noeuds), std::vector<void *>{n});
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(n)), n);
    EXPECT_EQ(NbElementListe(sheet_->selection), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"FnMAJ n 1"});
    FePasseObjet(n, sheet_, kFeEnleve);
    calls();
    FiSetLock(fichier_, 1);
    FeEntreObjet(n, sheet_, lu);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 1);
    EXPECT_EQ(named(calls(), "FnMAJ"), std::vector<std::string>{});
    FiSetLock(fichier_, 0);
    FeEntreObjet(n, nullptr, lu);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Fe PasseObjet:pFeuille==NULL"});
}

TEST_F(SheetTest, ClassesZeroAndThreeAreRefusedAndLeaveTheSelectionAlone)
{
    for (UInt32 classe : {0u, 3u}) {
        SCOPED_TRACE(classe);
        Objet o = NoCreerObjet(node_, 50, Point{0, 0});
        TypeObjet odd = *node_;
        odd.classe = classe;
        reinterpret_cast<ObjetHeader *>(*o)->type = &odd;
        FePasseObjet(o, sheet_, kFeInsere);
        EXPECT_EQ(take_errors(), std::vector<std::string>{"Fe PasseObjet incorrect class"});
        EXPECT_EQ(NbElementListe(sheet_->selection), 0);
        EXPECT_EQ(FeGetObjet(sheet_, 50), nullptr);
        FePasseObjet(o, sheet_, kFeEnleve);
        take_errors();
        reinterpret_cast<ObjetHeader *>(*o)->type = node_;
        ObDetruireNC(o);
    }
}

/* What is not a live object never enters a sheet's lists or selection,
 * and says so: the object's check, then the class it does not have. */
TEST_F(SheetTest, WhatIsNotALiveObjectStaysOutOfTheSheet)
{
    Objet mort = NoCreerObjet(node_, 51, Point{0, 0});
    ASSERT_NE(mort, nullptr);
    ObDetruireNC(mort);
    Handle semblable = NewHandleClear(sizeof(ObjetHeader));
    ASSERT_NE(semblable, nullptr);
    reinterpret_cast<ObjetHeader *>(*semblable)->tag = kObTagNoeud;
    reinterpret_cast<ObjetHeader *>(*semblable)->type = node_;
    reinterpret_cast<ObjetHeader *>(*semblable)->ident = 52;
    reinterpret_cast<ObjetHeader *>(*semblable)->sel = 1;
    take_errors();
    struct Case {
        const char *what;
        Objet o;
        const char *error;
    } cases[] = {
        {"a released node", mort, "Ob SetFeuilleIn incorrect object"},
        {"a handle with a node's header", semblable, "Ob SetFeuilleIn incorrect object"},
        {"nil", nullptr, "Ob SetFeuilleIn param NULL"},
    };
    FiSetLock(fichier_, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FePasseObjet(c.o, sheet_, kFeInsere);
        EXPECT_EQ(take_errors(), (std::vector<std::string>{c.error, "Fe PasseObjet incorrect class"}));
        EXPECT_EQ(NbElementListe(sheet_->noeuds), 0);
        EXPECT_EQ(NbElementListe(sheet_->selection), 0);
    }
    FiSetLock(fichier_, 0);
    EXPECT_EQ(reinterpret_cast<ObjetHeader *>(*semblable)->feuille, nullptr) << "nothing is written into it";
    DisposeHandle(semblable);
}

TEST_F(SheetTest, LookUpsWalksAndScans)
{
    Objet b = node({0, 0}, box_, "b");
    Objet n = node({0, 100}, nullptr, "n");
    Objet p = node({0, 200}, port_, "p");
    Objet a = arc(n, p, "a");
    PIAjoutePI(sheet_, a, 150, 100, 0, -1);
    Objet bend = static_cast<Objet>(ListePremier(sheet_->pis));
    name(bend, "pi");
    Objet l = label(n, comment_, "l");
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(n)), n);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(a)), a);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(b)), b);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(bend)), nullptr);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(l)), nullptr);

    std::vector<std::string> seen;
    auto collect = [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<std::string> *>(v)->push_back(object_name(static_cast<Objet>(o)));
        return 0;
    };
    const std::intptr_t out = reinterpret_cast<std::intptr_t>(&seen);
    struct Case {
        UInt16 mask;
        bool reverse;
        std::vector<std::string> order;
    } cases[] = {
        {127, false, {"b", "n", "p", "a", "pi", "l"}},
        {127, true, {"l", "pi", "a", "p", "n", "b"}},
        {kFeMasqueArcs | kFeMasqueBoites, false, {"b", "a"}},
        {0, false, {}},
    };
    for (const Case &c : cases) {
        seen.clear();
        EXPECT_EQ(c.reverse ? FeReverseScanObjects(sheet_, c.mask, collect, out)
                            : FeScanObjects(sheet_, c.mask, collect, out),
                  0);
        EXPECT_EQ(seen, c.order) << c.mask;
    }
    seen.clear();
    FeParcoursNoeud(collect, sheet_, out);
    FeParcoursNonArc(collect, sheet_, out);
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "n", "b", "n", "p", "pi", "l"}));
    seen.clear();
    FeParcoursPortsInternes(collect, sheet_, out);
    EXPECT_EQ(seen, std::vector<std::string>{"p"});
    /* A walk stops at the first non-zero answer. */
    EXPECT_EQ(FeScanObjects(
                  sheet_, 127,
                  [](void *o, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
                      return ObIsArc(static_cast<Objet>(o)) ? reinterpret_cast<std::intptr_t>(o) : 0;
                  }),
              reinterpret_cast<std::intptr_t>(a));
}

TEST_F(SheetTest, SelectionOperationsAndTheirMessage)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 100}, nullptr, "m");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 50, 60, 0, -1);
    Objet l = label(n, comment_, "l");
    calls();
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    FeInverseSelection(n, sheet_);
    EXPECT_EQ(ObGetSel(n), 1);
    FeInverseSelection(l, sheet_);
    FeInverseSelection(n, sheet_);
    EXPECT_EQ(FeUnSeulSelect(sheet_), 1);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"FnPutMessage Place", "FnObInverseSel n", "FnPutMessage ",
                                        "FnObInverseSel l", "FnPutMessage comment", "FnObInverseSel n"}));
    FeViderSelection(sheet_);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    EXPECT_EQ(ObGetSel(l), 0);
    /* With offscreen drawing: one message, one redraw. */
    FeInverseSelection(n, sheet_);
    FeInverseSelection(m, sheet_);
    g_OffScreenAvailable = 1;
    calls();
    FeViderSelection(sheet_);
    g_OffScreenAvailable = 0;
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnPutMessage Unselect All (2)\xC9",
                                                         "FnDrawObjectsInLogicalRect", "FnPutMessage "}));
    EXPECT_EQ(ObGetSel(n) + ObGetSel(m), 0);
    /* A single selected arc brings its bend points to the front. */
    Objet other = CreerObjetPI(pi_, Point{0, 0}, 0, -1);
    ObSetSel(other, 0);
    FePasseObjet(other, sheet_, kFeInsere);
    EXPECT_NE(ListePremier(sheet_->pis), ObPIGetArc(other));
    FeInverseSelection(a, sheet_);
    Objet first = static_cast<Objet>(ListePremier(sheet_->pis));
    EXPECT_EQ(ObPIGetArc(first), a);
    EXPECT_EQ(FeInverseSelection(n, nullptr), 1);
    FePasseObjet(other, sheet_, kFeEnleve);
    ObDetruirePI(other);
}

TEST_F(SheetTest, SelectAllRedrawViewsActivationAndPages)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({100, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    ObSetSel(m, 1);
    AjoutListe(sheet_->selection, m);
    Fenetre *view = FeGetLastSelectedFenetre(sheet_);
    calls();
    FeToutSelectionner(sheet_, view);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnPutMessage Select All\xC9", "FnObInverseSel n",
                                                 "FnObInverseSel a", "FnPutMessage "}));
    EXPECT_EQ(NbElementListe(sheet_->selection), 3);
    EXPECT_EQ(ObGetSel(n) + ObGetSel(m) + ObGetSel(a), 3);

    FeRedraw(sheet_);
    /* The sheet's one view is the active one: it draws what it shows in
     * one pass, not object by object. */
    EXPECT_EQ(calls(), std::vector<std::string>{"FnDrawVisibleObjects 1"});

    /* A second view: numbered 2, flag 0, scale 100, titled after the
     * document and the page. */
    calls();
    FeNouvelleFenetre(sheet_);
    EXPECT_EQ(named(calls(), "FnCreerFenetre"), std::vector<std::string>{"FnCreerFenetre 2 0 100"});
    ASSERT_EQ(NbElementListe(FeGetListeFn(sheet_)), 2);
    Fenetre *second = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    EXPECT_EQ(FnGetNoFenetre(second), 2);
    EXPECT_EQ(FnGetEchelle(second), 100);
    EXPECT_EQ(FnGetFeuille(second), sheet_);
    EXPECT_EQ(title_of(second), title_of(view).substr(0, title_of(view).size() - 1) + "2");
    calls();
    FeActive(sheet_, second);
    EXPECT_EQ(FeGetLastSelectedFenetre(sheet_), second);
    EXPECT_EQ(FeGetFeuilleCourante(), sheet_);
    EXPECT_EQ(calls(), (std::vector<std::string>{"VuActive", "FiActive"}));
    /* While a document is being created the current sheet stays. A new
     * window is activated as it is shown: the test's sheet is made current
     * again first. */
    Feuille *other = make_sheet(MFNewFormalism(), nullptr);
    FeActive(sheet_, second);
    ASSERT_EQ(FeGetFeuilleCourante(), sheet_);
    Fichier *made = nullptr;
    ASSERT_EQ(FiCreateStructFichier(&made, nullptr, 1), noErr);
    ASSERT_TRUE(FiEnCreation());
    calls();
    FeActive(other, nullptr);
    EXPECT_EQ(FeGetFeuilleCourante(), sheet_);
    EXPECT_EQ(calls(), std::vector<std::string>{"FiActive"});
    EXPECT_FALSE(FiEnCreation());
    FiAddInOpenFileList(made);
    close_graph_document(made);
    FeActive(sheet_, second);
    ASSERT_EQ(FeGetFeuilleCourante(), sheet_);
    calls();
    FeActive(other, nullptr);
    EXPECT_EQ(FeGetFeuilleCourante(), other);
    EXPECT_EQ(calls(), (std::vector<std::string>{"VuDesactive", "VuActive", "FiActive"}));
    /* Freed, the sheet is no longer current: the window below its view's
     * is activated in its place. */
    FeFree(other);
    EXPECT_NE(FeGetFeuilleCourante(), other);
    EXPECT_EQ(FeGetFeuilleCourante(), sheet_);
    FeEnleveFenetre(sheet_, second);
    EXPECT_EQ(NbElementListe(FeGetListeFn(sheet_)), 1);
    FnClose(second);

    /* The union of every object's rectangle, over the document's paper:
     * a document without a model file has no paper, and no page. */
    calls();
    EXPECT_EQ(FeGetRealNumberOfPages(sheet_), 0);
    Rect r;
    ObGetRect(&r, a);
    EXPECT_EQ(calls(), std::vector<std::string>{"FnGetRealNumberOfPages 0 0 140 260"});
}

TEST_F(SheetTest, SelectingByARectangleOfTheView)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet far = node({300, 300}, nullptr, "far");
    Fenetre *view = FeGetLastSelectedFenetre(sheet_);
    /* At half scale: a drag over the window's pixels is twice as large on
     * the sheet. */
    ASSERT_TRUE(FnSetEchelle(view, 50));
    auto pixels = [&](Rect logical) {
        FnMapRectReel(&logical, view);
        return logical;
    };
    const Rect empty = pixels({20, 20, 20, 80});
    FeInverseSelectionRealRect(sheet_, view, &empty);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    const Rect drag = pixels({0, 0, 120, 120});
    calls();
    FeInverseSelectionRealRect(sheet_, view, &drag);
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{n});
    std::vector<std::string> heard = calls();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "FnPutMessage Selecting\xC9");
    /* Offscreen: flipped directly, the union redrawn once. */
    g_OffScreenAvailable = 1;
    const Rect wide = pixels({0, 0, 120, 280});
    FeInverseSelectionRealRect(sheet_, view, &wide);
    g_OffScreenAvailable = 0;
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{m});
    EXPECT_EQ(ObGetSel(n), 0);
    EXPECT_EQ(ObGetSel(far), 0);
    EXPECT_EQ(named(calls(), "FnDrawObjectsInLogicalRect").size(), 1u);
}

TEST_F(SheetTest, RoundingOfOneBendPointAndOfTheType)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    Objet straight = arc(n, m, "straight");
    (void)straight;
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    Objet bend = static_cast<Objet>(ListePremier(sheet_->pis));
    CfSetCourbure(pi_, 16);
    FeSetFeuilleCourante(sheet_);
    /* The real dialog, answered with keys: its field holds the value,
     * selected, so typing replaces it. Cancelled: nothing. */
    calls();
    patched().events.push_back(key_event(27, 0, 0x35));
    PIChangeArrondi(bend);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(heard(), std::vector<std::string>{"PIDialogueArrondi 16"});
    EXPECT_EQ(ObPIGetRealArrondi(bend), -1);
    /* The same value given back: nothing either. */
    for (char c : {'1', '6', '\r'})
        patched().events.push_back(key_event(c, 0, c == '\r' ? 0x24 : 0));
    PIChangeArrondi(bend);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(heard(), std::vector<std::string>{"PIDialogueArrondi 16"});
    EXPECT_EQ(ObPIGetRealArrondi(bend), -1);
    for (char c : {'9', '\r'})
        patched().events.push_back(key_event(c, 0, c == '\r' ? 0x24 : 0));
    PIChangeArrondi(bend);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"PIDialogueArrondi 16", "FnMAJ a 2", "FnMAJ a 4", "FnModifEsthe"}));
    EXPECT_EQ(ObPIGetArrondi(bend), 9);
    /* The type's default reaches the bend points of a negative rounding. */
    PIAjoutePI(sheet_, a, 150, 80, 0, -1);
    Objet other = static_cast<Objet>(ListePremier(sheet_->pis));
    for (char c : {'2', '0', '\r'})
        patched().events.push_back(key_event(c, 0, c == '\r' ? 0x24 : 0));
    calls();
    PIChangeArrondiDefaut(pi_);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"PIDialogueArrondi 16", "FnMAJ a 2", "FnMAJ a 4", "FnModifEsthe"}));
    EXPECT_EQ(ObPIGetArrondi(other), 20);
    EXPECT_EQ(ObPIGetArrondi(bend), 9);
    PIChangeArrondi(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"PIChangeArrondi param NULL"});
    FeSetFeuilleCourante(nullptr);
}

TEST_F(SheetTest, ViewsClosingRetitlingAndText)
{
    FeNouvelleFenetre(sheet_);
    ASSERT_EQ(NbElementListe(FeGetListeFn(sheet_)), 2);
    Fenetre *first = static_cast<Fenetre *>(ListePremier(FeGetListeFn(sheet_)));
    Fenetre *second = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    EXPECT_EQ(FnGetNoFenetre(second), 2);
    calls();
    FeSetNomFeuille(sheet_, PStr("Renamed"));
    FeChangeNom(sheet_);
    /* Every view is retitled after the document and the new name, with its
     * number. */
    Str255 document;
    FiGetNom(document, fichier_);
    EXPECT_EQ(title_of(first), from_pstr(document) + ".Renamed.1");
    EXPECT_EQ(title_of(second), from_pstr(document) + ".Renamed.2");
    FeRedessineTout(sheet_);
    FeDrawIcons(sheet_);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnRedessineTout", "FnRedessineTout", "FnDrawIcons",
                                                 "FnDrawIcons"}));
    /* A graph window holds no text lines: none to give. */
    Str255 line;
    EXPECT_EQ(FeGetNLine(sheet_), 0);
    EXPECT_EQ(FeGetLigneNb(line, sheet_, 1), 0);

    /* A second view is hidden and closed; the first asks the document. */
    const WindowPtr second_window = FnGetWindow(second);
    ASSERT_TRUE(shown(second_window));
    EXPECT_EQ(FeAskClose(sheet_, second), 1);
    EXPECT_EQ(heard(), std::vector<std::string>{"FnClose"});
    EXPECT_FALSE(in_window_list(second_window));
    EXPECT_EQ(NbElementListe(FeGetListeFn(sheet_)), 1);
    /* A sub-page's first view only hides its views. */
    Objet box = node({0, 0}, box_, "box");
    Feuille *inside = make_sheet(formalism_, box);
    ASSERT_NE(inside, nullptr);
    Fenetre *inner = static_cast<Fenetre *>(ListePremier(FeGetListeFn(inside)));
    const WindowPtr inner_window = FnGetWindow(inner);
    ASSERT_TRUE(shown(inner_window));
    calls();
    EXPECT_EQ(FeAskClose(inside, inner), 0);
    EXPECT_EQ(heard(), std::vector<std::string>{});
    EXPECT_TRUE(in_window_list(inner_window));
    EXPECT_FALSE(shown(inner_window));
    EXPECT_EQ(FnGetVisible(inner), 0);
    FeFree(inside);
    EXPECT_FALSE(in_window_list(inner_window));
    /* The last selected view's window comes to the front. */
    FeSelectLastWindow(sheet_);
    EXPECT_EQ(FrontWindow(), FnGetWindow(first));
    FeSetFeuilleCourante(nullptr);
    EXPECT_EQ(FeExiste(), 0);
    FeActive(sheet_, first);
    EXPECT_EQ(FeExiste(), 1);
    EXPECT_EQ(FeAskClose(sheet_, nullptr), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"FeAskClose:pFenetre==NULL"});
    /* The main sheet's first view asks the document, which, unchanged,
     * closes with its windows. */
    const WindowPtr first_window = FnGetWindow(first);
    ASSERT_TRUE(FiIsThereOneFileOpen());
    EXPECT_EQ(FeAskClose(sheet_, first), 0);
    fichier_ = nullptr;
    sheet_ = nullptr;
    EXPECT_FALSE(FiIsThereOneFileOpen());
    EXPECT_FALSE(in_window_list(first_window));
}

TEST_F(SheetTest, GoingToTheMainObjectOfAnAlias)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet main_label = label(n, comment_, "main");
    Objet alias = ObTEMakeAlias(main_label, m);
    name(alias, "alias");
    FeInverseSelection(m, sheet_);
    /* Another window in front: going to the object brings the view's
     * window back. */
    TestWindow in_front;
    ASSERT_NE(FrontWindow(), FnGetWindow(view_));
    EXPECT_EQ(NoGoToObject(alias), 1);
    EXPECT_EQ(FrontWindow(), FnGetWindow(view_));
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{main_label});
    EXPECT_EQ(ObGetSel(m), 0);
    /* Without alias: a beep and 0. */
    int beeps = sys_beeps();
    EXPECT_EQ(NoGoToObject(n), 0);
    EXPECT_EQ(sys_beeps(), beeps + 1);
    /* The main label not in a sheet. */
    FePasseObjet(main_label, sheet_, kFeEnleve);
    EXPECT_EQ(NoGoToObject(alias), 0);
    EXPECT_EQ(NoGoToObject(nullptr), 0);
    Objet a = arc(n, m, "a");
    EXPECT_EQ(NoGoToObject(a), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"NoGoToObject:the object is not in a window",
                                                       "NoGoToObject param NULL", "NoGoToObject incorrect object"}));
    FePasseObjet(main_label, sheet_, kFeInsere);
    ObDetruireTE(alias);
}

TEST_F(SheetTest, FreeingASubPageFreesItsObjectsAndUnlinksItsBox)
{
    Objet box = node({0, 0}, box_, "box");
    Feuille *inside = make_sheet(formalism_, box);
    NoSetFeuille(box, inside);
    EXPECT_EQ(ObOpen(box), 1);
    Feuille *saved = sheet_;
    sheet_ = inside;
    Objet n = node({0, 0}, nullptr, "n");
    Objet port = node({0, 100}, port_, "port");
    AjoutFinListe(NoGetListPort(box), port);
    Objet a = arc(n, port, "a");
    label(a, comment_);
    sheet_ = saved;
    FeFree(inside);
    /* Nothing of the sub-page is left, and its box no longer opens on it. */
    for (Objet o : {n, port, a})
        EXPECT_EQ(ObIsLive(o), 0);
    EXPECT_EQ(ObOpen(box), 0);
    EXPECT_EQ(NbElementListe(NoGetListPort(box)), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(box)), 0);
    /* The formalism belongs to the main sheet: still there. */
    EXPECT_NE(CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfNoeud), nullptr);
}

/* The wait cursor is up from before the first object goes until after the
 * last one has. */
TEST_F(SheetTest, FreeingShowsTheWaitCursorWhileItDeletes)
{
    Feuille *saved = sheet_;
    sheet_ = make_sheet(MFNewFormalism(), nullptr);
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    Feuille *s = sheet_;
    sheet_ = saved;
    std::vector<std::string> seen;
    neighbours().hook = [&](const std::string &c) {
        if (c.rfind("Cu", 0) == 0)
            seen.push_back(c + (ObIsLive(n) && ObIsLive(m) && ObIsLive(a) ? " alive" : " gone"));
    };
    calls();
    FeFree(s);
    neighbours().hook = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"CuWait 3 alive", "CuEndWait 3 gone"}));
    const std::vector<std::string> heard = calls();
    std::vector<std::string> order;
    for (const std::string &c : heard)
        if (c == "FnClose" || c.rfind("Cu", 0) == 0)
            order.push_back(c);
    EXPECT_EQ(order, (std::vector<std::string>{"FnClose", "CuWait 3", "CuEndWait 3"}));
}

TEST_F(SheetTest, InitialisingLeavesNoCurrentSheetAndInitialisesTheDocuments)
{
    FeSetFeuilleCourante(sheet_);
    EXPECT_EQ(FeExiste(), 1);
    calls();
    FeInit();
    EXPECT_EQ(FeExiste(), 0);
    EXPECT_EQ(FeGetFeuilleCourante(), nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"FiInit"});
    /* The documents' start: none is being created. */
    EXPECT_FALSE(FiEnCreation());
}

TEST_F(SheetTest, SizesAndWriteDisableAreTheDocuments)
{
    /* Both sizes are asked of the sheet's document. A document without a
     * model file has no print record: no paper. */
    Point p = {1, 1};
    EXPECT_EQ(FeGetTaillePapier(&p, sheet_), 0);
    EXPECT_EQ(str(p), "(0,0)");
    EXPECT_EQ(neighbours().document, fichier_);
    neighbours().document = nullptr;
    FeGetTailleFeuille(&p, sheet_);
    EXPECT_EQ(str(p), "(8000,6000)");
    EXPECT_EQ(neighbours().document, fichier_);
    /* With a model file whose print record's page is A4: its size. The
     * model files free the record with free(). */
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    ASSERT_NE(file, nullptr);
    file->scriptCode = -1;
    file->hPrint = NewHandleClear(sizeof(TPrint));
    ASSERT_NE(file->hPrint, nullptr);
    (*reinterpret_cast<THPrint>(file->hPrint))->prInfo.rPage = {0, 0, 842, 595};
    FiSetFile(fichier_, file);
    neighbours().document = nullptr;
    EXPECT_EQ(FeGetTaillePapier(&p, sheet_), 1);
    EXPECT_EQ(str(p), "(842,595)");
    EXPECT_EQ(neighbours().document, fichier_);

    /* The value is a procedure's address: no bit of it may be lost. */
    const std::uintptr_t refus = (std::uintptr_t{0x5A5A} << 32) | 0xC3C3A5A5u;
    EXPECT_EQ(FeGetWriteDisable(sheet_), 0u);
    FeSetWriteDisable(sheet_, refus);
    EXPECT_EQ(FiGetWriteDisable(fichier_), refus);
    EXPECT_EQ(FeGetWriteDisable(sheet_), refus);
    FeSetWriteDisable(sheet_, 0);
    EXPECT_EQ(FiGetWriteDisable(fichier_), 0u);
    EXPECT_EQ(FeGetWriteDisable(sheet_), 0u);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(SheetTest, NamedViewsAreThoseOfTheSheet)
{
    Objet n = node({0, 0}, nullptr, "n");
    FeInverseSelection(n, sheet_);
    FeSetFeuilleCourante(sheet_);
    /* The real naming dialog, answered with keys: the new view holds the
     * selection. */
    for (char c : {'L', 'e', 'f', 't', '\r'})
        patched().events.push_back(key_event(c, 0, c == '\r' ? 0x24 : 0));
    calls();
    FeVuCreate(sheet_);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(neighbours().views, sheet_->vuesNommees);
    ASSERT_EQ(NbElementListe(sheet_->vuesNommees), 1);
    VueHandle left = static_cast<VueHandle>(ListePremier(sheet_->vuesNommees));
    EXPECT_EQ(from_pstr((**left).nom), "Left");
    EXPECT_EQ(list_elements((**left).objets), std::vector<void *>{n});
    /* Showing the view's item selects its objects. */
    FeViderSelection(sheet_);
    neighbours().views = nullptr;
    FeVuItem(sheet_, PStr("Left"));
    EXPECT_EQ(neighbours().views, sheet_->vuesNommees);
    EXPECT_EQ(ObGetSel(n), 1);
    for (UInt8 flag : {0, 1}) {
        (**left).montree = flag;
        (**left).modifiee = static_cast<UInt8>(1 - flag);
        EXPECT_EQ(FeVuIsEnable(sheet_, PStr("Left")), flag);
        EXPECT_EQ(FeVuIsModified(sheet_, PStr("Left")), 1 - flag);
    }
    /* A name the sheet has no view of. */
    EXPECT_EQ(FeVuIsEnable(sheet_, PStr("Right")), 0);
    EXPECT_EQ(FeVuIsModified(sheet_, PStr("Right")), 0);
    std::vector<std::string> views;
    for (const std::string &c : heard())
        if (c.rfind("Vu", 0) == 0)
            views.push_back(c);
    EXPECT_EQ(views, (std::vector<std::string>{"VuCreate", "VuItem Left", "VuIsEnable Left", "VuIsModified Left",
                                               "VuIsEnable Left", "VuIsModified Left", "VuIsEnable Right",
                                               "VuIsModified Right"}));
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

/* Without a sheet: the message, a neutral answer and no neighbour asked. */
TEST_F(SheetTest, ForwardersWithoutASheet)
{
    const std::uintptr_t refus = 1;
    FiSetWriteDisable(fichier_, refus);
    MContext context{};
    McInitMContext(&context);
    const MContext before = context;
    struct Case {
        const char *what;
        std::function<std::intptr_t()> call;
        std::intptr_t result;
        std::vector<std::string> errors;
    } cases[] = {
        {"paper", [] { Point p = {1, 1}; SInt16 r = FeGetTaillePapier(&p, nullptr); return r + (p.v | p.h); },
         0, {"FeGetFichier:pFeuille==NULL"}},
        {"size", [] { Point p = {1, 1}; FeGetTailleFeuille(&p, nullptr); return std::intptr_t{p.v | p.h}; },
         0, {"FeGetFichier:pFeuille==NULL"}},
        {"get write disable", [] { return static_cast<std::intptr_t>(FeGetWriteDisable(nullptr)); }, 0, {}},
        {"set write disable", [] { FeSetWriteDisable(nullptr, 0); return std::intptr_t{0}; }, 0,
         {"FeSetWriteDisable:pFeuille==NULL"}},
        {"create", [] { FeVuCreate(nullptr); return std::intptr_t{0}; }, 0, {"Fe VuCreate:pFeuille==NULL"}},
        {"item", [] { FeVuItem(nullptr, PStr("x")); return std::intptr_t{0}; }, 0, {"Fe VuItem:pFeuille==NULL"}},
        {"enabled", [] { return std::intptr_t{FeVuIsEnable(nullptr, PStr("x"))}; }, 0,
         {"Fe VuIsEnable:pFeuille==NULL"}},
        {"modified", [] { return std::intptr_t{FeVuIsModified(nullptr, PStr("x"))}; }, 0,
         {"Fe VuIsModified:pFeuille==NULL"}},
        {"fill", [&context] { FeFillMContext(&context, nullptr); return std::intptr_t{0}; }, 0,
         {"Fe FillMContext:pFeuille==NULL"}},
        {"formalism", [&context] { return std::intptr_t{FeTransFormalism(&context, writer, nullptr)}; }, paramErr,
         {"FeTransFormalism:pFeuille==NULL"}},
        {"first window", [&context] { FeTransFirstWindow(&context, writer, nullptr); return std::intptr_t{0}; }, 0,
         {"Fe TransFirstWindow:pFeuille==NULL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        calls();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(take_errors(), c.errors);
        EXPECT_EQ(calls(), std::vector<std::string>{});
        EXPECT_EQ(take_lines(), std::vector<std::string>{});
        EXPECT_EQ(std::memcmp(&context, &before, sizeof before), 0);
    }
    EXPECT_EQ(FiGetWriteDisable(fichier_), refus);
    FiSetWriteDisable(fichier_, 0);
}

TEST_F(SheetTest, WritingTheFormalismAndTheFirstWindow)
{
    ASSERT_EQ(CcDO(formalism_, "petri", 5, "Petri nets", 10, 6), 1);
    /* What the formalism writes of itself, from a context that holds it. */
    MContext context_{};
    McInitMContext(&context_);
    McSetFormalism(&context_, formalism_);
    ASSERT_EQ(MFTransFormalism(&context_, writer), noErr);
    std::vector<std::string> whole = take_lines();
    ASSERT_GT(whole.size(), 4u);
    EXPECT_EQ(whole.front(), "DO(5:petri,10:Petri nets,6)");
    ASSERT_EQ(MFTransFormalismStyles(&context_, writer), noErr);
    std::vector<std::string> styles = take_lines();

    /* The sheet lends its formalism for the call only; the rest of the
     * context stays. */
    Fenetre *view = FeGetLastSelectedFenetre(sheet_);
    McInitMContext(&context_);
    McSetFenetre(&context_, view);
    EXPECT_EQ(FeTransFormalism(&context_, writer, sheet_), noErr);
    EXPECT_EQ(take_lines(), whole);
    EXPECT_EQ(McGetFeuille(&context_), nullptr);
    EXPECT_EQ(McGetFormalism(&context_), nullptr);
    EXPECT_EQ(McGetFenetre(&context_), view);

    /* The palette's place, then the last selected view's line: a second
     * view, moved and at another scale, so that its line is its own. */
    FeNouvelleFenetre(sheet_);
    Fenetre *second = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    ASSERT_NE(second, view);
    ASSERT_TRUE(FnSetEchelle(second, 50));
    MoveWindow(FnGetWindow(second), 90, 70, false);
    FeActive(sheet_, second);
    MContext own{};
    McInitMContext(&own);
    FnTransFenetre(&own, writer, view);
    const std::vector<std::string> first_line = take_lines();
    FnTransFenetre(&own, writer, second);
    const std::vector<std::string> second_line = take_lines();
    ASSERT_EQ(second_line.size(), 1u);
    EXPECT_NE(first_line, second_line);
    McSetFormalism(&own, formalism_);
    MFTransPosPalette(&own, writer);
    const std::vector<std::string> palette = take_lines();
    ASSERT_EQ(palette.size(), 1u);
    EXPECT_EQ(palette.front().rfind("WP(1,", 0), 0u);
    calls();
    FeTransFirstWindow(&context_, writer, sheet_);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{palette.front(), second_line.front()}));
    EXPECT_EQ(calls(), std::vector<std::string>{"FnTransFenetre"});
    EXPECT_EQ(neighbours().view, second);
    EXPECT_EQ(neighbours().context.feuille, sheet_);
    EXPECT_EQ(neighbours().context.formalism, formalism_);
    EXPECT_EQ(McGetFeuille(&context_), nullptr);
    EXPECT_EQ(McGetFormalism(&context_), nullptr);

    /* Names and styles need a sheet in the context. */
    EXPECT_EQ(FeTransFormalismNames(&context_, writer), paramErr);
    EXPECT_EQ(FeTransFormalismStyles(&context_, writer), paramErr);
    EXPECT_EQ(take_lines(), std::vector<std::string>{});
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Fe TransFormalismNames:Mc GetFeuille==NULL",
                                                       "Fe TransFormalismStyles:Mc GetFeuille==NULL"}));
    FeFillMContext(&context_, sheet_);
    EXPECT_EQ(McGetFeuille(&context_), sheet_);
    EXPECT_EQ(McGetFormalism(&context_), formalism_);
    EXPECT_EQ(McGetFichier(&context_), nullptr);
    EXPECT_EQ(FeTransFormalismNames(&context_, writer), noErr);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"DO(5:petri,10:Petri nets,6)", "VM(2,8,0)"}));
    EXPECT_EQ(FeTransFormalismStyles(&context_, writer), noErr);
    EXPECT_EQ(take_lines(), styles);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

} // namespace
} // namespace lorvo_test

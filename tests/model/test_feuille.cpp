/* Sheets, arcs and their geometry, and deletion with
 * propagation, over real objects; the views, routing and the modules that
 * follow an object elsewhere are recording fakes. */
#include "tests/model/fake_objets.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/geometrie.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/drawing.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

std::string str(Point p)
{
    return "(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")";
}

std::string str(const Rect &r)
{
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}

/* ---- The fixture of sheets, arcs and deletion -------------------------------------------- */

class FeuilleTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        g_objets = ObjetsFakes{};
        g_bouts.clear();
        g_OffScreenAvailable = 0;
        ObInit();
        SuInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        node_ = attach(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = attach(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        port_ = attach(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        pi_ = attach(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend");
        CfSetTaille(pi_, Point{4, 4});
        CfSetCentre(pi_, Point{2, 2});
        arc_ = attach(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        text_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(text_, nullptr);
        name_ = attribute("name", kAtNomi, nullptr);
        comment_ = attribute("comment", kAtCommentaire, "hello");
        sheet_ = make_sheet(formalism_, nullptr);
        g_objets.feuilleVue = sheet_;
        g_objets.appels.clear();
    }
    void TearDown() override
    {
        if (sheet_)
            FeFree(sheet_);
        FormalismFixture::TearDown();
    }
    TypeObjet *attach(TypeObjet *t, const std::string &name)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomExterneType(t, PStr(name));
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    AttributT *attribute(const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        CfAddAttributT(node_, at);
        return at;
    }
    Feuille *make_sheet(Formalism *f, Objet father, SInt16 g1 = 8, SInt16 g2 = 8)
    {
        PStr title("Doc");
        Point where = {40, 40};
        Feuille *s = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"), f, father, 100,
                                   nullptr, &where, &g1, &g2, 1);
        EXPECT_NE(s, nullptr);
        return s;
    }
    /* A node entered into the sheet, unselected. */
    Objet node(Point pos, TypeObjet *t = nullptr, const char *name = nullptr)
    {
        Objet o = NoCreerObjet(t ? t : node_, FeGetNextIdent(sheet_), pos);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, sheet_, kFeInsere);
        if (name)
            g_objets.noms[o] = name;
        return o;
    }
    Objet label(Objet owner, AttributT *at, const char *name = nullptr)
    {
        Point pos;
        ObTETakePos(&pos, owner, at);
        Objet l = CreerObjetTE(owner, text_, pos, at);
        EXPECT_NE(l, nullptr);
        ObSetSel(l, 0);
        FePasseObjet(l, sheet_, kFeInsere);
        if (name)
            g_objets.noms[l] = name;
        return l;
    }
    static Point centre(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return {static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
    }
    /* An arc from centre to centre, entered into the sheet. */
    Objet arc(Objet from, Objet to, const char *name = nullptr)
    {
        Point p1 = centre(from), p2 = centre(to);
        Objet r = ArCreerArc(arc_, FeGetNextIdent(sheet_), from, to, &p1, &p2, 1, 2);
        EXPECT_NE(r, nullptr);
        ObSetSel(r, 0);
        FePasseObjet(r, sheet_, kFeInsere);
        if (name)
            g_objets.noms[r] = name;
        return r;
    }
    std::vector<Handle> chain(Objet a)
    {
        std::vector<Handle> v;
        for (void *p : list_elements(reinterpret_cast<Arc *>(*a)->chaine))
            v.push_back(static_cast<Handle>(p));
        return v;
    }
    std::vector<std::string> owners(Objet a)
    {
        std::vector<std::string> v;
        for (Handle p : chain(a))
            v.push_back(nom_de(ArPtGetObjetApp(p)));
        return v;
    }
    std::vector<std::string> calls_named(const std::string &prefix)
    {
        std::vector<std::string> v;
        for (const std::string &c : g_objets.appels)
            if (c.rfind(prefix, 0) == 0)
                v.push_back(c);
        return v;
    }

    Formalism *formalism_ = nullptr;
    Feuille *sheet_ = nullptr;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *arc_ = nullptr,
              *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
    long long document_[2] = {};
};

using SheetTest = FeuilleTest;
using ArcTest = FeuilleTest;
using SuppressionTest = FeuilleTest;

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
    g_objets.appels.clear();
    PStr title("Doc");
    SInt16 g1 = -5, g2 = -5;
    Point where = {1, 2};
    const Rect interface = {10, 20, 110, 220};
    Feuille *s = FeCreerRacine(nullptr, title, PStr("Inner"), MFNewFormalism(), nullptr, 75, &interface, &where,
                               &g1, &g2, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g1, 5);
    EXPECT_EQ(g2, 5);
    SInt16 s1 = 0, s2 = 0;
    FeGetGridValues(&s1, &s2, s);
    EXPECT_EQ(s1, 5);
    EXPECT_EQ(s2, 5);
    EXPECT_EQ(FeGetGrid(s), 0);
    EXPECT_EQ(from_pstr(title), "Doc.Inner");
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnCreerFenetre 1 1 75"});
    Rect r;
    FeGetRectInterface(&r, s);
    EXPECT_EQ(str(r), "(0,0,110,220)");
    EXPECT_EQ(FeGetNoPage(s), 3);
    EXPECT_NE(FeGetLastSelectedFenetre(s), nullptr);
    FeFree(s);
    EXPECT_EQ(FeCreerRacine(nullptr, title, PStr("x"), nullptr, nullptr, 100, nullptr, &where, &g1, &g2, 1),
              nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"FeCreerRacine:pFormalism==NULL"});
}

TEST_F(SheetTest, ObjectsEnterChangeAndLeaveThroughOneRoad)
{
    Objet n = NoCreerObjet(node_, FeGetNextIdent(sheet_), Point{0, 0});
    g_objets.noms[n] = "n";
    FePasseObjet(n, sheet_, kFeInsere); /* selected at creation */
    EXPECT_EQ(ObGetFeuilleIn(n), sheet_);
    EXPECT_EQ(list_elements(sheet_->noeuds), std::vector<void *>{n});
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{n});
    FePasseObjet(n, sheet_, kFeAvant);
    FePasseObjet(n, sheet_, kFeApres);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 1);
    FePasseObjet(n, sheet_, kFeEnleve);
    EXPECT_EQ(g_objets.appels,
              (std::vector<std::string>{"FnMAJ n 1", "FnMAJ n 2", "FnMAJ n 4", "RtEnleveRoutage n",
                                        "DiEnleveEquilibre n", "VuEnleveVue n",
                                        "ReEnleveResultat n", "FnMAJ n 3"}));
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 0);
    EXPECT_EQ(NbElementListe(sheet_->selection), 0);
    EXPECT_EQ(ObGetFeuilleIn(n), nullptr);
    /* A document being read: the lists change, no view is told. */
    g_objets.verrou = 1;
    g_objets.appels.clear();
    FePasseObjet(n, sheet_, kFeInsere);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 1);
    EXPECT_TRUE(calls_named("FnMAJ").empty());
    g_objets.verrou = 0;
    FePasseObjet(n, nullptr, kFeInsere);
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

TEST_F(SheetTest, LookUpsWalksAndScans)
{
    Objet b = node({0, 0}, box_, "b");
    Objet n = node({0, 100}, nullptr, "n");
    Objet p = node({0, 200}, port_, "p");
    Objet a = arc(n, p, "a");
    PIAjoutePI(sheet_, a, 150, 100, 0, -1);
    Objet bend = static_cast<Objet>(ListePremier(sheet_->pis));
    g_objets.noms[bend] = "pi";
    Objet l = label(n, comment_, "l");
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(n)), n);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(a)), a);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(b)), b);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(bend)), nullptr);
    EXPECT_EQ(FeGetObjet(sheet_, ObGetIdent(l)), nullptr);

    std::vector<std::string> seen;
    auto collect = [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<std::string> *>(v)->push_back(nom_de(static_cast<Objet>(o)));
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
    g_objets.appels.clear();
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    FeInverseSelection(n, sheet_);
    EXPECT_EQ(ObGetSel(n), 1);
    FeInverseSelection(l, sheet_);
    FeInverseSelection(n, sheet_);
    EXPECT_EQ(FeUnSeulSelect(sheet_), 1);
    EXPECT_EQ(g_objets.appels,
              (std::vector<std::string>{"FnPutMessage Place", "FnObInverseSel n", "FnPutMessage ",
                                        "FnObInverseSel l", "FnPutMessage comment", "FnObInverseSel n"}));
    FeViderSelection(sheet_);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    EXPECT_EQ(ObGetSel(l), 0);
    /* With offscreen drawing: one message, one redraw. */
    FeInverseSelection(n, sheet_);
    FeInverseSelection(m, sheet_);
    g_OffScreenAvailable = 1;
    g_objets.appels.clear();
    FeViderSelection(sheet_);
    g_OffScreenAvailable = 0;
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnPutMessage Unselect All (2)\xC9",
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
    g_objets.appels.clear();
    FeToutSelectionner(sheet_, view);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnPutMessage Select All\xC9", "FnObInverseSel n",
                                                         "FnObInverseSel a", "FnPutMessage "}));
    EXPECT_EQ(NbElementListe(sheet_->selection), 3);
    EXPECT_EQ(ObGetSel(n) + ObGetSel(m) + ObGetSel(a), 3);

    g_objets.appels.clear();
    FeRedraw(sheet_);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnMAJ m 1", "FnMAJ n 1", "FnMAJ a 1"}));

    /* A second view: numbered 2, titled after the document and the page. */
    g_objets.appels.clear();
    FeNouvelleFenetre(sheet_);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnCreerFenetre 2 0 100"});
    EXPECT_EQ(NbElementListe(FeGetListeFn(sheet_)), 2);
    Fenetre *second = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    g_objets.appels.clear();
    FeActive(sheet_, second);
    EXPECT_EQ(FeGetLastSelectedFenetre(sheet_), second);
    EXPECT_EQ(FeGetFeuilleCourante(), sheet_);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"VuActive", "FiActive"}));
    /* While a document is being created the current sheet stays. */
    Feuille *other = make_sheet(MFNewFormalism(), nullptr);
    g_objets.enCreation = 1;
    g_objets.appels.clear();
    FeActive(other, nullptr);
    EXPECT_EQ(FeGetFeuilleCourante(), sheet_);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FiActive"});
    g_objets.enCreation = 0;
    g_objets.appels.clear();
    FeActive(other, nullptr);
    EXPECT_EQ(FeGetFeuilleCourante(), other);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"VuDesactive", "VuActive", "FiActive"}));
    FeFree(other);
    EXPECT_EQ(FeGetFeuilleCourante(), nullptr);
    FeEnleveFenetre(sheet_, second);
    EXPECT_EQ(NbElementListe(FeGetListeFn(sheet_)), 1);

    /* The union of every object's rectangle. */
    g_objets.appels.clear();
    EXPECT_EQ(FeGetRealNumberOfPages(sheet_), 2);
    Rect r;
    ObGetRect(&r, a);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnGetRealNumberOfPages 0 0 140 260"});
}

TEST_F(SheetTest, SelectingByARectangleOfTheView)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet far = node({300, 300}, nullptr, "far");
    Fenetre *view = FeGetLastSelectedFenetre(sheet_);
    /* Pixels at half scale: (0,0,60,60) real is (0,0,120,120) logical. */
    g_objets.rectReel = {0, 0, 100, 100};
    g_objets.rectLogi = {0, 0, 200, 200};
    const Rect empty = {10, 10, 10, 40};
    FeInverseSelectionRealRect(sheet_, view, &empty);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    const Rect drag = {0, 0, 60, 60};
    g_objets.appels.clear();
    FeInverseSelectionRealRect(sheet_, view, &drag);
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{n});
    EXPECT_EQ(g_objets.appels.front(), "FnPutMessage Selecting\xC9");
    /* Offscreen: flipped directly, the union redrawn once. */
    g_OffScreenAvailable = 1;
    const Rect wide = {0, 0, 60, 140};
    g_objets.appels.clear();
    FeInverseSelectionRealRect(sheet_, view, &wide);
    g_OffScreenAvailable = 0;
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{m});
    EXPECT_EQ(ObGetSel(n), 0);
    EXPECT_EQ(ObGetSel(far), 0);
    EXPECT_EQ(calls_named("FnDrawObjectsInLogicalRect").size(), 1u);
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
    /* Cancelled or unchanged: nothing. */
    g_objets.appels.clear();
    g_objets.arrondiDialogue = -1;
    PIChangeArrondi(bend);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"PIDialogueArrondi 16"});
    EXPECT_EQ(ObPIGetRealArrondi(bend), -1);
    g_objets.arrondiDialogue = 9;
    g_objets.appels.clear();
    PIChangeArrondi(bend);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"PIDialogueArrondi 16", "FnMAJ a 2", "FnMAJ a 4",
                                                         "FnModifEsthe"}));
    EXPECT_EQ(ObPIGetArrondi(bend), 9);
    /* The type's default reaches the bend points of a negative rounding. */
    PIAjoutePI(sheet_, a, 150, 80, 0, -1);
    Objet other = static_cast<Objet>(ListePremier(sheet_->pis));
    g_objets.arrondiDialogue = 20;
    g_objets.appels.clear();
    PIChangeArrondiDefaut(pi_);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"PIDialogueArrondi 16", "FnMAJ a 2", "FnMAJ a 4",
                                                         "FnModifEsthe"}));
    EXPECT_EQ(ObPIGetArrondi(other), 20);
    EXPECT_EQ(ObPIGetArrondi(bend), 9);
    PIChangeArrondi(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"PIChangeArrondi param NULL"});
    FeSetFeuilleCourante(nullptr);
}

TEST_F(SheetTest, ViewsClosingRetitlingAndText)
{
    FeNouvelleFenetre(sheet_);
    Fenetre *first = static_cast<Fenetre *>(ListePremier(FeGetListeFn(sheet_)));
    Fenetre *second = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    g_objets.numeros[second] = 2;
    g_objets.appels.clear();
    FeSetNomFeuille(sheet_, PStr("Renamed"));
    FeChangeNom(sheet_);
    FeRedessineTout(sheet_);
    FeDrawIcons(sheet_);
    EXPECT_EQ(g_objets.appels,
              (std::vector<std::string>{"FnChangeNom Doc.Renamed", "FnChangeNom Doc.Renamed", "FnRedessineTout",
                                        "FnRedessineTout", "FnDrawIcons", "FnDrawIcons"}));
    Str255 line;
    EXPECT_EQ(FeGetNLine(sheet_), 3);
    EXPECT_EQ(FeGetLigneNb(line, sheet_, 2), 1);
    EXPECT_EQ(from_pstr(line), "line 2");
    EXPECT_EQ(FeGetLigneNb(line, sheet_, 4), 0);

    /* A second view is hidden and closed; the first asks the document. */
    g_objets.appels.clear();
    EXPECT_EQ(FeAskClose(sheet_, second), 1);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnHide", "FnClose"}));
    EXPECT_EQ(NbElementListe(FeGetListeFn(sheet_)), 1);
    g_objets.appels.clear();
    EXPECT_EQ(FeAskClose(sheet_, first), 0);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FiAskClose"});
    /* A sub-page's first view only hides its views. */
    Objet box = node({0, 0}, box_, "box");
    Feuille *inside = make_sheet(formalism_, box);
    Fenetre *inner = static_cast<Fenetre *>(ListePremier(FeGetListeFn(inside)));
    g_objets.appels.clear();
    EXPECT_EQ(FeAskClose(inside, inner), 0);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnHide"});
    FeFree(inside);
    g_objets.appels.clear();
    FeSelectLastWindow(sheet_);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnSelectWindow"});
    EXPECT_EQ(FeExiste(), 0);
    FeActive(sheet_, first);
    EXPECT_EQ(FeExiste(), 1);
    EXPECT_EQ(FeAskClose(sheet_, nullptr), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"FeAskClose:pFenetre==NULL"});
}

TEST_F(SheetTest, GoingToTheMainObjectOfAnAlias)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet main_label = label(n, comment_, "main");
    Objet alias = ObTEMakeAlias(main_label, m);
    g_objets.noms[alias] = "alias";
    FeInverseSelection(m, sheet_);
    g_objets.appels.clear();
    EXPECT_EQ(NoGoToObject(alias), 1);
    EXPECT_EQ(g_objets.appels[0], "FnSelectWindow");
    EXPECT_EQ(list_elements(sheet_->selection), std::vector<void *>{main_label});
    EXPECT_EQ(ObGetSel(m), 0);
    /* Without alias: a beep and 0. */
    int beeps = g_beeps;
    EXPECT_EQ(NoGoToObject(n), 0);
    EXPECT_EQ(g_beeps, beeps + 1);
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
    g_objets.crochet = [&](const std::string &c) {
        seen.push_back(c + (ObIsLive(n) && ObIsLive(m) && ObIsLive(a) ? " alive" : " gone"));
    };
    g_objets.appels.clear();
    FeFree(s);
    g_objets.crochet = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"CuWait 3 alive", "CuEndWait 3 gone"}));
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnClose", "CuWait 3", "CuEndWait 3"}));
}

TEST_F(SheetTest, InitialisingLeavesNoCurrentSheetAndInitialisesTheDocuments)
{
    FeSetFeuilleCourante(sheet_);
    EXPECT_EQ(FeExiste(), 1);
    g_objets.appels.clear();
    FeInit();
    EXPECT_EQ(FeExiste(), 0);
    EXPECT_EQ(FeGetFeuilleCourante(), nullptr);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FiInit"});
}

TEST_F(SheetTest, SizesAndWriteDisableAreTheDocuments)
{
    Fichier *doc = reinterpret_cast<Fichier *>(&document_);
    g_objets.papier = {842, 595};
    Point p = {1, 1};
    EXPECT_EQ(FeGetTaillePapier(&p, sheet_), 1);
    EXPECT_EQ(str(p), "(842,595)");
    EXPECT_EQ(g_objets.fichierDemande, doc);
    g_objets.papier = {0, 0};
    EXPECT_EQ(FeGetTaillePapier(&p, sheet_), 0);
    g_objets.fichierDemande = nullptr;
    FeGetTailleFeuille(&p, sheet_);
    EXPECT_EQ(str(p), "(8000,6000)");
    EXPECT_EQ(g_objets.fichierDemande, doc);

    /* The value is a procedure's address: no bit of it may be lost. */
    const std::uintptr_t refus = (std::uintptr_t{0x5A5A} << 32) | 0xC3C3A5A5u;
    EXPECT_EQ(FeGetWriteDisable(sheet_), 0u);
    g_objets.fichierDemande = nullptr;
    FeSetWriteDisable(sheet_, refus);
    EXPECT_EQ(g_objets.fichierDemande, doc);
    EXPECT_EQ(g_objets.refusFichier, refus);
    EXPECT_EQ(FeGetWriteDisable(sheet_), refus);
    FeSetWriteDisable(sheet_, 0);
    EXPECT_EQ(FeGetWriteDisable(sheet_), 0u);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(SheetTest, NamedViewsAreThoseOfTheSheet)
{
    g_objets.appels.clear();
    FeVuCreate(sheet_);
    EXPECT_EQ(g_objets.vuesDemandees, sheet_->vuesNommees);
    g_objets.vuesDemandees = nullptr;
    FeVuItem(sheet_, PStr("Left"));
    EXPECT_EQ(g_objets.vuesDemandees, sheet_->vuesNommees);
    for (SInt16 flag : {0, 1}) {
        g_objets.vueMontree = flag;
        g_objets.vueModifiee = static_cast<SInt16>(1 - flag);
        EXPECT_EQ(FeVuIsEnable(sheet_, PStr("Left")), flag);
        EXPECT_EQ(FeVuIsModified(sheet_, PStr("Right")), 1 - flag);
    }
    EXPECT_EQ(g_objets.appels,
              (std::vector<std::string>{"VuCreate", "VuItem Left", "VuIsEnable Left", "VuIsModified Right",
                                        "VuIsEnable Left", "VuIsModified Right"}));
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

/* Without a sheet: the message, a neutral answer and no neighbour asked. */
TEST_F(SheetTest, ForwardersWithoutASheet)
{
    g_objets.vueMontree = 1;
    g_objets.vueModifiee = 1;
    g_objets.papier = {842, 595};
    g_objets.refusFichier = 1;
    MContext before{};
    McInitMContext(&context_);
    struct Case {
        const char *what;
        std::function<std::intptr_t()> call;
        std::intptr_t result;
        std::vector<std::string> errors;
        std::vector<std::string> calls;
    } cases[] = {
        {"paper", [] { Point p = {1, 1}; SInt16 r = FeGetTaillePapier(&p, nullptr); return r + (p.v | p.h); },
         0, {"FeGetFichier:pFeuille==NULL"}, {}},
        {"size", [] { Point p = {1, 1}; FeGetTailleFeuille(&p, nullptr); return std::intptr_t{p.v | p.h}; },
         0, {"FeGetFichier:pFeuille==NULL"}, {}},
        {"get write disable", [] { return static_cast<std::intptr_t>(FeGetWriteDisable(nullptr)); }, 0, {},
         {}},
        {"set write disable", [] { FeSetWriteDisable(nullptr, 0); return std::intptr_t{0}; }, 0,
         {"FeSetWriteDisable:pFeuille==NULL"}, {}},
        {"create", [] { FeVuCreate(nullptr); return std::intptr_t{0}; }, 0, {"Fe VuCreate:pFeuille==NULL"}, {}},
        {"item", [] { FeVuItem(nullptr, PStr("x")); return std::intptr_t{0}; }, 0, {"Fe VuItem:pFeuille==NULL"},
         {}},
        {"enabled", [] { return std::intptr_t{FeVuIsEnable(nullptr, PStr("x"))}; }, 0,
         {"Fe VuIsEnable:pFeuille==NULL"}, {}},
        {"modified", [] { return std::intptr_t{FeVuIsModified(nullptr, PStr("x"))}; }, 0,
         {"Fe VuIsModified:pFeuille==NULL"}, {}},
        {"fill", [this] { FeFillMContext(&context_, nullptr); return std::intptr_t{0}; }, 0,
         {"Fe FillMContext:pFeuille==NULL"}, {}},
        {"formalism", [this] { return std::intptr_t{FeTransFormalism(&context_, writer, nullptr)}; }, paramErr,
         {"FeTransFormalism:pFeuille==NULL"}, {}},
        {"first window", [this] { FeTransFirstWindow(&context_, writer, nullptr); return std::intptr_t{0}; }, 0,
         {"Fe TransFirstWindow:pFeuille==NULL"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_objets.appels.clear();
        g_objets.fichierDemande = reinterpret_cast<Fichier *>(&document_);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(take_errors(), c.errors);
        EXPECT_EQ(g_objets.appels, c.calls);
        EXPECT_EQ(take_lines(), std::vector<std::string>{});
        EXPECT_EQ(std::memcmp(&context_, &before, sizeof before), 0);
    }
    EXPECT_EQ(g_objets.refusFichier, 1u);
}

TEST_F(SheetTest, WritingTheFormalismAndTheFirstWindow)
{
    ASSERT_EQ(CcDO(formalism_, "petri", 5, "Petri nets", 10, 6), 1);
    /* What the formalism writes of itself, from a context that holds it. */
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

    /* The palette's place, then the last selected view's line. */
    Fenetre *second = reinterpret_cast<Fenetre *>(&document_[1]);
    FeActive(sheet_, second);
    g_objets.appels.clear();
    FeTransFirstWindow(&context_, writer, sheet_);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"WP(1,50,40)", "WI(1)"}));
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{"FnTransFenetre"});
    EXPECT_EQ(g_objets.vueTransmise, second);
    EXPECT_EQ(g_objets.contexteTransmis.feuille, sheet_);
    EXPECT_EQ(g_objets.contexteTransmis.formalism, formalism_);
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

/* ---- Arcs ---------------------------------------------------------------------------------- */

TEST_F(ArcTest, ANewArcHasTwoPointsOnItsEndsBorders)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    std::vector<Handle> pts = chain(a);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(ArGetNbSegments(a), 1);
    EXPECT_EQ(ArHasPI(a), 0);
    EXPECT_EQ(ArPtGetSortie(pts[0]), 1);
    EXPECT_EQ(ArPtGetSortie(pts[1]), 0);
    Point d;
    ArPtGetPositionPtc(pts[0], &d);
    EXPECT_EQ(str(d), "(20,60)"); /* the right side of n */
    ArPtGetPositionPtc(pts[1], &d);
    EXPECT_EQ(str(d), "(20,0)"); /* the left side of m */
    /* A horizontal segment: its rectangle is 6 high. */
    EXPECT_EQ(str(reinterpret_cast<Ptc *>(*pts[0])->rect), "(17,60,23,200)");
    EXPECT_EQ(str(reinterpret_cast<Ptc *>(*pts[1])->rect), "(0,0,0,0)");
    Rect r;
    ArGetRectApproche(&r, a);
    EXPECT_EQ(str(r), "(14,54,26,206)");
    EXPECT_EQ(ArGetObjDepart(a), n);
    EXPECT_EQ(ArGetObjArrivee(a), m);
    EXPECT_EQ(ArGetLigneDep(a), 1);
    EXPECT_EQ(ArGetLigneArr(a), 2);
    EXPECT_EQ(ArGetArc(pts[1]), a);
    EXPECT_EQ(ArPtGetPtOppose(pts[0]), pts[1]);
    EXPECT_EQ(ArPtGetPtOppose(pts[1]), pts[0]);
    EXPECT_EQ(list_elements(ObGetListePtc(n)), std::vector<void *>{pts[0]});
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(ArcTest, RectangleBorderPointsKeepOffTheCorners)
{
    Objet n = node({100, 100}, nullptr, "n");
    const Rect r = {100, 100, 120, 140}; /* 40 wide, 20 high */
    NoSetRect(n, &r);
    struct Case {
        Point own, other, offset;
    } cases[] = {
        {{110, 120}, {110, 500}, {10, 40}}, /* straight to the right: own v kept */
        {{100, 120}, {110, 500}, {1, 40}},  /* own v at the top */
        {{120, 120}, {110, 500}, {19, 40}}, /* at the bottom */
        {{110, 120}, {110, -50}, {10, 0}},  /* to the left */
        {{110, 140}, {-50, 120}, {0, 39}},  /* above, own h at the right */
        {{110, 100}, {500, 120}, {20, 1}},  /* below, own h at the left */
    };
    for (const Case &c : cases) {
        Point own = c.own, other = c.other, out;
        ArGetBordureRect(&out, n, &own, &other);
        EXPECT_EQ(str(out), str(c.offset)) << str(c.own) << str(c.other);
    }
    /* A label: top-left when the arc comes from above its middle. */
    Objet l = label(n, comment_);
    NoSetPos(l, Point{200, 300});
    Point other = {206, 0}, out;
    ArGetBordureText(&out, l, nullptr, &other);
    EXPECT_EQ(str(out), "(0,0)");
    other.v = 207;
    ArGetBordureText(&out, l, nullptr, &other);
    EXPECT_EQ(str(out), "(14,0)");
    /* A circle: half the width about the centre. */
    Rect c = {0, 0, 20, 40};
    other = {-50, 20};
    ArGetBordureCercleRect(&out, &c, &other);
    EXPECT_EQ(str(out), "(0,20)");
}

TEST_F(ArcTest, InsertingBendPointsSplitsTheSegmentBeforeTheEnd)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    g_objets.appels.clear();
    PIAjoutePI(sheet_, a, 100, 80, 1, -1);
    Objet pi1 = static_cast<Objet>(ListePremier(sheet_->pis));
    g_objets.noms[pi1] = "pi1";
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "m"}));
    std::vector<Handle> pts = chain(a);
    EXPECT_EQ(ArPtGetSortie(pts[1]), 0);
    EXPECT_EQ(ArPtGetSortie(pts[2]), 1);
    EXPECT_EQ(list_elements(ObGetListePtc(pi1)), (std::vector<void *>{pts[1], pts[2]}));
    EXPECT_EQ(ObGetSel(pi1), 0);
    EXPECT_EQ(ArGetNbSegments(a), 2);
    EXPECT_EQ(ArHasPI(a), 1);
    EXPECT_EQ(ObPIGetArc(pi1), a);
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnMAJ a 2", "FnMAJ a 4", "FnMAJ 99999 1",
                                                         "Rt1Routage a"}));
    PIAjoutePI(sheet_, a, 150, 80, 0, 5);
    Objet pi2 = static_cast<Objet>(ListePremier(sheet_->pis));
    g_objets.noms[pi2] = "pi2";
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "pi2", "pi2", "m"}));
    Point before, after;
    ArGetPtEntourant(&before, &after, pi1);
    EXPECT_EQ(str(before), "(20,60)");
    EXPECT_EQ(str(after), "(82,152)"); /* pi2's centre */
    std::vector<Objet> walked;
    ArParcoursPI(
        a,
        [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(o));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&walked));
    EXPECT_EQ(walked, (std::vector<Objet>{pi1, pi2}));
    int segments = 0;
    ArParcoursSegment(
        a,
        [](void *, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            ++*reinterpret_cast<int *>(v);
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&segments));
    EXPECT_EQ(segments, 3);
    /* The bend point next to m: nearly horizontal within 3. */
    UInt16 result = 9;
    const SInt16 tolerances[2] = {3, 3};
    EXPECT_EQ(ArGetPIAligned(a, m, &result, tolerances), pi2);
    EXPECT_EQ(result, 0);
    const SInt16 wide[2] = {70, 3};
    EXPECT_EQ(ArGetPIAligned(a, m, &result, wide), pi2);
    EXPECT_EQ(result, 1);
    /* With bend points an arc cannot be extracted. */
    take_messages();
    EXPECT_EQ(ArExtract(a), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"ArExtract:Il n'y a pas qu'un segment"});
    EXPECT_EQ(chain(a).size(), 6u);
    /* Removing the first leaves start, pi2, end. */
    FePasseObjet(pi1, sheet_, kFeEnleve);
    ArSupprimePI(pi1);
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi2", "pi2", "m"}));
    EXPECT_EQ(ObIsLive(pi1), 0);
    Objet plain = arc(n, m, "plain");
    EXPECT_EQ(ArGetPIAligned(plain, m, &result, wide), nullptr);
    EXPECT_EQ(result, 0);
}

/* Fails the allocations of one size; any other goes to the Memory Manager. */
using NewHandleProc = Handle (*)(Size);
NewHandleProc g_real_newhandle = nullptr;
Size g_failing_size = -1;

Handle failing_newhandle(Size size)
{
    return size == g_failing_size ? nullptr : g_real_newhandle(size);
}

TEST_F(ArcTest, AnArcToAReleasedObjectIsRefusedWhole)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    FePasseObjet(m, sheet_, kFeEnleve);
    ObSupprime(m);
    take_errors();
    g_objets.appels.clear();
    const Point p1 = {20, 30}, p2 = {20, 230};
    for (auto ends : {std::pair<Objet, Objet>{n, m}, std::pair<Objet, Objet>{m, n}}) {
        EXPECT_EQ(ArCreerArc(arc_, 90, ends.first, ends.second, &p1, &p2, 0, 0), nullptr);
        EXPECT_EQ(take_errors(), std::vector<std::string>{"ArCreerArc incorrect object"});
    }
    EXPECT_EQ(NbElementListe(ObGetListePtc(n)), 0) << "the live end is joined to nothing";
    EXPECT_TRUE(g_objets.appels.empty());
}

TEST_F(ArcTest, AFailedInsertionLeavesTheArcAsItWas)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    Rect before;
    ArGetRectApproche(&before, a);
    g_real_newhandle = reinterpret_cast<NewHandleProc>(NGetTrapAddress(0x22, kOSTrapType));
    g_failing_size = sizeof(Ptc);
    NSetTrapAddress(as_proc(&failing_newhandle), 0x22, kOSTrapType);
    g_objets.appels.clear();
    PIAjoutePI(sheet_, a, 100, 80, 1, -1);
    Objet other = ArCreerArc(arc_, 90, n, m, nullptr, nullptr, 0, 0);
    const Point p1 = {20, 30}, p2 = {20, 230};
    Objet other2 = ArCreerArc(arc_, 90, n, m, &p1, &p2, 0, 0);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(g_real_newhandle), 0x22, kOSTrapType);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(other2, nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ar:hPtc==NULL", "Ar:hPtc==NULL"}));
    EXPECT_TRUE(g_objets.appels.empty());
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "m"}));
    EXPECT_EQ(NbElementListe(sheet_->pis), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(n)), 1);
    Rect after;
    ArGetRectApproche(&after, a);
    EXPECT_EQ(str(after), str(before));
}

TEST_F(ArcTest, PrioritiesHitsAndPointsOnTheArc)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({200, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    ArSetPriority(a, 3);
    ArSetPriorityAutomatic(a, 0);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 1);
    ArSetPriority(a, 0x102);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 2);
    EXPECT_EQ(ArGetPriority(a), 1);
    ArSetPriority(a, 0);
    EXPECT_EQ(ArGetPriority(a), 0);
    ArSetPriorityAutomatic(a, 1);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 2);

    /* The segment runs from (40,59) to (200,201) on the diagonal-ish line. */
    std::vector<Handle> pts = chain(a);
    Point p1, p2;
    ArPtGetPosFen(&p1, pts[0]);
    ArPtGetPosFen(&p2, pts[1]);
    Point probe = {120, 130}, foot;
    OpGetPointDroite(&foot, &p1, &p2, &probe);
    EXPECT_EQ(ArDistanceCorrect(a, &foot), 1);
    /* Walk away from the line along its normal until the test fails. */
    int last_hit = -1;
    for (int k = 0; k <= 6; k++) {
        Point q = {static_cast<SInt16>(foot.v - k), static_cast<SInt16>(foot.h + k)};
        if (ArDistanceCorrect(a, &q))
            last_hit = k;
    }
    EXPECT_EQ(last_hit, 2); /* 2 * 1.41 < 3 <= 3 * 1.41 */
    Point out;
    ArGetPointSurArc(&out, a, &probe);
    Rect r;
    ObGetRect(&r, a);
    EXPECT_EQ(out.v + r.top, foot.v);
    EXPECT_EQ(out.h + r.left, foot.h);
    /* Hit test of objects under a point. */
    EXPECT_EQ(ActionObjetSous(a, &foot, nullptr), reinterpret_cast<std::intptr_t>(a));
    Point off = {static_cast<SInt16>(foot.v - 6), static_cast<SInt16>(foot.h + 6)};
    EXPECT_EQ(ActionObjetSous(a, &off, nullptr), 0);
    Point inside = {10, 10};
    Liste *hits = CreerListe();
    EXPECT_EQ(ActionObjetSous(n, &inside, hits), 0);
    EXPECT_EQ(list_elements(hits), std::vector<void *>{n});
    ViderListe(hits);
    DetruireListe(hits);

    /* Not an arc: the output is defined all the same. */
    out = {7, 7};
    ArGetPointSurArc(&out, n, &probe);
    EXPECT_EQ(str(out), "(0,0)");
    EXPECT_EQ(ArDistanceCorrect(n, &probe), 0);
    EXPECT_EQ(ArGetNbSegments(n), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ar GetPointSurArc incorrect object",
                                                       "ArCalculRectApproche incorrect object",
                                                       "ArGetNbSegments incorrect object"}));
}

TEST_F(ArcTest, AnArcCanEndOnAnotherArc)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet o = node({200, 100}, nullptr, "o");
    Objet a = arc(n, m, "a");
    const Point from = {220, 130}, onto = {20, 130};
    Objet b = ArCreerArc(arc_, FeGetNextIdent(sheet_), o, a, &from, &onto, 0, 0);
    ASSERT_NE(b, nullptr);
    Point end;
    ArPtGetPosFen(&end, ArGetPtcArrivee(b));
    EXPECT_EQ(str(end), "(20,130)"); /* on a's line */
    EXPECT_EQ(NbElementListe(ObGetListePtc(a)), 1);
    ArSupprime(b);
    EXPECT_EQ(NbElementListe(ObGetListePtc(a)), 0);
}

TEST_F(ArcTest, TheChordInPixelsPointsAtTheObject)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 300, 0, -1); /* ignored by the chord */
    g_objets.decalageVue = {1, 2};
    Rect r;
    ArGetLastSegmentReel(&r, a, m, nullptr);
    EXPECT_EQ(str(r), "(21,62,21,202)");
    ArGetLastSegmentReel(&r, a, n, nullptr);
    EXPECT_EQ(str(r), "(21,202,21,62)");
}

TEST_F(ArcTest, EndShapesByPlacementAndScale)
{
    CfSetDessinBouts(arc_, bout1, bout2);
    const Rect first = {0, 0, 0, 100}, middle = {0, 100, 0, 200}, last = {0, 200, 0, 300};
    auto info = [&](SInt16 t1, SInt16 pos1, SInt16 t2, SInt16 pos2) {
        arc_->bouts[0] = t1;
        arc_->bouts[1] = pos1;
        arc_->bouts[2] = 10;
        arc_->bouts[3] = 6;
        arc_->bouts[4] = 2;
        arc_->bouts[5] = t2;
        arc_->bouts[6] = pos2;
        arc_->bouts[7] = 8;
        arc_->bouts[8] = 4;
        arc_->bouts[9] = 0;
    };
    struct Case {
        const char *name;
        SInt16 t1, pos1, t2, pos2, scale;
        std::vector<std::string> calls;
        std::vector<std::string> segments;
    } cases[] = {
        {"start", 1, 2, 0, 0, 100, {"Bout1 0 10 6 2"}, {"(0,0)(0,100)"}},
        {"end", 1, 1, 0, 0, 100, {"Bout1 1 10 6 2"}, {"(0,200)(0,300)"}},
        {"middle, centred", 1, 3, 0, 0, 100, {"Bout1 1 10 6 2"}, {"(0,100)(0,155)"}},
        {"both, scale 50", 1, 1, 2, 2, 50, {"Bout1 1 5 3 1", "Bout2 0 4 2 0"}, {"(0,200)(0,300)", "(0,0)(0,100)"}},
        {"scale 33", 1, 1, 0, 0, 33, {"Bout1 1 3 1 0"}, {"(0,200)(0,300)"}},
        {"none", 0, 1, 0, 1, 100, {}, {}},
        {"end 1 drawn for end 2's sake", 0, 1, 2, 2, 100, {"Bout1 1 10 6 2", "Bout2 0 8 4 0"},
         {"(0,200)(0,300)", "(0,0)(0,100)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        info(c.t1, c.pos1, c.t2, c.pos2);
        g_objets.appels.clear();
        g_bouts.clear();
        ArDessineBout(arc_, &first, &middle, &last, nullptr, c.scale);
        EXPECT_EQ(g_objets.appels, c.calls);
        std::vector<std::string> segments;
        for (auto &s : g_bouts)
            segments.push_back(str(s.first) + str(s.second));
        EXPECT_EQ(segments, c.segments);
    }
    info(1, 7, 1, 9);
    g_objets.appels.clear();
    take_messages();
    ArDessineBout(arc_, &first, &middle, &last, nullptr, 100);
    EXPECT_TRUE(g_objets.appels.empty());
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# ERROR: ArDessineBout unknown posF1 = 7",
                                                         "# ERROR: ArDessineBout unknown posF2 = 9"}));

    /* A one-segment arc: first, middle and last are the same segment, in
     * the view's pixels. */
    info(1, 3, 1, 2);
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    g_objets.decalageVue = {1000, 2000};
    g_bouts.clear();
    ArDessineFleche(a, 4, reinterpret_cast<Fenetre *>(&document_));
    ASSERT_EQ(g_bouts.size(), 2u);
    EXPECT_EQ(str(g_bouts[1].first) + str(g_bouts[1].second), "(1020,2060)(1020,2200)");
    EXPECT_EQ(str(g_bouts[0].first), "(1020,2060)");
}

/* ---- Deletion ----------------------------------------------------------------------------- */

/* Bend points first; then a node's labels, its arcs (each after its own
 * labels), and the node last. */
TEST_F(SuppressionTest, ANodeTakesItsLabelsArcsAndBendPointsInOrder)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet nl = label(n, comment_, "nl");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    Objet bend = static_cast<Objet>(ListePremier(sheet_->pis));
    g_objets.noms[bend] = "pi";
    Objet al = label(a, comment_, "al");
    g_objets.appels.clear();
    Objet victim = n;
    SuSupprime(&victim, nullptr);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(calls_named("FnMAJ"),
              (std::vector<std::string>{"FnMAJ a 2", "FnMAJ pi 3", "FnMAJ nl 3", "FnMAJ al 3", "FnMAJ a 3",
                                        "FnMAJ n 3"}));
    EXPECT_EQ(calls_named("Rt"), (std::vector<std::string>{"RtEnleveRoutage pi", "RtEnleveRoutage nl",
                                                           "RtEnleveRoutage al", "Rt2Routage m",
                                                           "RtEnleveRoutage a", "RtEnleveRoutage n"}));
    EXPECT_EQ(calls_named("ItDelete"), (std::vector<std::string>{"ItDelete pi", "ItDelete nl", "ItDelete al",
                                                                 "ItDelete a", "ItDelete n"}));
    /* Each object: the windows, the platform, then the sheet. */
    std::vector<std::string> for_pi;
    for (const std::string &c : g_objets.appels)
        if (c.size() > 3 && c.compare(c.size() - 3, 3, " pi") == 0)
            for_pi.push_back(c);
    EXPECT_EQ(for_pi, (std::vector<std::string>{"IfDeleteObject pi", "CsDeleteObject pi", "ItDelete pi",
                                                "RtEnleveRoutage pi", "DiEnleveEquilibre pi",
                                                "VuEnleveVue pi", "ReEnleveResultat pi"}));
    for (Objet o : {n, nl, a, bend, al})
        EXPECT_EQ(ObIsLive(o), 0);
    EXPECT_EQ(ObIsLive(m), 1);
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 0);
    EXPECT_EQ(NbElementListe(SuGetListe()), 0);
    /* Twice: the message, nothing else. */
    Objet stale = n;
    SuSupprime(&stale, nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Su Propage incorrect object"});
}

TEST_F(SuppressionTest, AnArcWhoseEndsGoTooRoutesNothing)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    for (Objet o : {n, m, a})
        FeInverseSelection(o, sheet_);
    g_objets.appels.clear();
    SuKey(reinterpret_cast<Fenetre *>(&document_));
    EXPECT_TRUE(calls_named("Rt2Routage").empty());
    EXPECT_TRUE(calls_named("Rt1Routage").empty());
    EXPECT_EQ(NbElementListe(sheet_->noeuds) + NbElementListe(sheet_->arcs), 0);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    /* The trash sound for a recent Appearance, then the message line cleared. */
    ASSERT_GE(g_objets.appels.size(), 2u);
    EXPECT_EQ(g_objets.appels[g_objets.appels.size() - 2], "SqEnvAppearanceVersion");
    EXPECT_EQ(g_objets.appels.back(), "FnPutMessage ");
}

TEST_F(SuppressionTest, UndeletableAttributesAndObjectsStayWithAWarningOnce)
{
    set_strings(2, std::vector<std::string>(17, "x"));
    std::vector<std::string> items(17, "x");
    items.push_back("One attribute cannot be deleted.");
    items.push_back("One object cannot be deleted.");
    set_strings(2, items);
    AttributT *fixed = attribute("fixed", kAtNoDelete, "F");
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet keep = label(n, fixed, "keep");
    Objet other = label(n, comment_, "other");
    Objet a = arc(n, m, "a");
    Objet keep2 = label(m, fixed, "keep2");
    FeInverseSelection(n, sheet_);
    FeInverseSelection(m, sheet_);
    int beeps = g_beeps;
    SuKey(reinterpret_cast<Fenetre *>(&document_));
    EXPECT_EQ(take_errors(), std::vector<std::string>{"One attribute cannot be deleted."});
    EXPECT_EQ(g_beeps, beeps + 1);
    for (Objet o : {n, m, keep, keep2})
        EXPECT_EQ(ObIsLive(o), 1);
    EXPECT_EQ(ObIsLive(other), 0);
    EXPECT_EQ(ObIsLive(a), 0);
    EXPECT_EQ(ObGetSel(n), 1);

    /* An object whose type may not be deleted stays with all its labels. */
    TypeObjet *solid = attach(CfCreerTypeObjetNC(kCfNoeud, 9, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Solid");
    solid->importance = 32;
    Objet s = node({300, 0}, solid, "s");
    Objet sl = label(s, comment_, "sl");
    FeViderSelection(sheet_);
    FeInverseSelection(s, sheet_);
    SuKey(reinterpret_cast<Fenetre *>(&document_));
    EXPECT_EQ(take_errors(), std::vector<std::string>{"One object cannot be deleted."});
    EXPECT_EQ(ObIsLive(s) + ObIsLive(sl), 2);
}

TEST_F(SuppressionTest, NothingIsLeftHangingOnADeletedObject)
{
    AttributT *fixed = attribute("fixed", kAtNoDelete, "F");
    std::vector<std::string> items(17, "x");
    items.push_back("One attribute cannot be deleted.");
    set_strings(2, items);
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet o = node({200, 100}, nullptr, "o");
    Objet a = arc(n, m, "a");
    const Point from = {220, 130}, onto = {20, 130};
    Objet b = ArCreerArc(arc_, FeGetNextIdent(sheet_), o, a, &from, &onto, 0, 0);
    ObSetSel(b, 0);
    FePasseObjet(b, sheet_, kFeInsere);
    g_objets.noms[b] = "b";
    /* An undeletable label on a, whose end n is deleted: a goes all the same. */
    Objet kept = label(a, fixed, "kept");
    FeInverseSelection(n, sheet_);
    SuKey(reinterpret_cast<Fenetre *>(&document_));
    take_errors();
    for (Objet x : {n, a, b, kept})
        EXPECT_EQ(ObIsLive(x), 0) << nom_de(x);
    EXPECT_EQ(ObIsLive(m) + ObIsLive(o), 2);
    EXPECT_EQ(NbElementListe(ObGetListePtc(o)), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 0);
    EXPECT_EQ(NbElementListe(sheet_->arcs) + NbElementListe(sheet_->textes), 0);
}

TEST_F(SuppressionTest, ADeletionFromInsideADeletionOnlyAppends)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet inner = m;
    bool asked = false;
    /* While n is being removed, something asks for m's deletion. */
    g_objets.crochet = [&](const std::string &call) {
        if (call != "ItDelete n" || asked)
            return;
        asked = true;
        SuSupprime(&inner, nullptr);
        EXPECT_EQ(inner, m); /* only appended */
        EXPECT_EQ(ObIsLive(m), 1);
        EXPECT_EQ(list_elements(SuGetListe()), (std::vector<void *>{n, m}));
    };
    Objet outer = n;
    SuSupprime(&outer, nullptr);
    g_objets.crochet = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(ObIsLive(n), 0);
    EXPECT_EQ(ObIsLive(m), 0); /* destroyed by the outer deletion */
    EXPECT_EQ(calls_named("ItDelete"), (std::vector<std::string>{"ItDelete n", "ItDelete m"}));
}

/* Random creations and deletions on one sheet; after each step no object
 * of the sheet refers to a dead one. */
TEST_F(SuppressionTest, RandomCreationsAndDeletionsLeaveNothingDangling)
{
    std::mt19937 random(20261212);
    auto pick = [&](Liste *l) -> Objet {
        std::vector<void *> v = list_elements(l);
        if (v.empty())
            return nullptr;
        return static_cast<Objet>(v[random() % v.size()]);
    };
    auto check = [&] {
        for (Liste *l : {sheet_->boites, sheet_->noeuds, sheet_->ports, sheet_->arcs, sheet_->pis, sheet_->textes}) {
            for (void *d : list_elements(l)) {
                Objet o = static_cast<Objet>(d);
                ASSERT_EQ(ObIsLive(o), 1);
                ASSERT_EQ(ObGetFeuilleIn(o), sheet_);
                for (void *p : list_elements(ObGetListePtc(o))) {
                    ASSERT_EQ(ObIsLive(static_cast<Handle>(p)), 1);
                    ASSERT_EQ(ObIsLive(ArGetArc(static_cast<Handle>(p))), 1);
                }
                if (ObTexte(o)) {
                    ASSERT_EQ(ObIsLive(ObTEGetObjet(o)), 1);
                }
                if (ObIsArc(o)) {
                    for (Handle p : chain(o)) {
                        ASSERT_EQ(ObIsLive(ArPtGetObjetApp(p)), 1);
                    }
                    ASSERT_GE(chain(o).size(), 2u);
                }
            }
        }
    };
    int arcs = 0, arcs_on_arcs = 0, bends = 0, deletions = 0;
    for (int step = 0; step < 400; step++) {
        SCOPED_TRACE(step);
        int what = static_cast<int>(random() % 10);
        if (what < 3 || NbElementListe(sheet_->noeuds) < 2) {
            node({static_cast<SInt16>(random() % 500), static_cast<SInt16>(random() % 500)});
        } else if (what < 5) {
            Objet x = pick(random() % 4 ? sheet_->noeuds : sheet_->arcs);
            Objet y = pick(sheet_->noeuds);
            if (x && y && x != y) {
                Point p1 = centre(x), p2 = centre(y);
                Objet a = ArCreerArc(arc_, FeGetNextIdent(sheet_), y, x, &p2, &p1, 0, 0);
                ASSERT_NE(a, nullptr);
                arcs++;
                arcs_on_arcs += ObIsArc(x);
                ObSetSel(a, 0);
                FePasseObjet(a, sheet_, kFeInsere);
            }
        } else if (what < 6) {
            if (Objet a = pick(sheet_->arcs))
                bends++, PIAjoutePI(sheet_, a, static_cast<SInt16>(random() % 500), static_cast<SInt16>(random() % 500), 0,
                           -1);
        } else if (what < 7) {
            Objet owner = pick(random() % 2 ? sheet_->noeuds : sheet_->arcs);
            if (owner)
                label(owner, comment_);
        } else {
            Liste *lists[] = {sheet_->noeuds, sheet_->arcs, sheet_->pis, sheet_->textes};
            Objet victim = pick(lists[random() % 4]);
            if (victim) {
                deletions++;
                SuSupprime(&victim, nullptr);
            }
        }
        take_errors();
        take_messages();
        ASSERT_NO_FATAL_FAILURE(check());
    }
    /* The sequence did exercise what it is about. */
    EXPECT_GT(arcs, 30);
    EXPECT_GT(arcs_on_arcs, 5);
    EXPECT_GT(bends, 10);
    EXPECT_GT(deletions, 60);
}

/* The command that takes bend points off arcs: one arc by identifier, or
 * every arc of the sheet; an arc of one segment stays as it is. */
TEST_F(SuppressionTest, RemovingTheBendPointsOfOneArcOrOfAll)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet k = node({200, 200}, nullptr, "k");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    Objet pi1 = static_cast<Objet>(ListePremier(sheet_->pis));
    PIAjoutePI(sheet_, a, 150, 80, 0, -1);
    Objet pi2 = static_cast<Objet>(ListePremier(sheet_->pis));
    Objet b = arc(m, k, "b");
    PIAjoutePI(sheet_, b, 150, 300, 0, -1);
    Objet pib = static_cast<Objet>(ListePremier(sheet_->pis));
    Objet c = arc(n, k, "c");
    g_objets.noms[pi1] = "pi1";
    g_objets.noms[pi2] = "pi2";
    g_objets.noms[pib] = "pib";
    FeInverseSelection(pi1, sheet_);
    ASSERT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "pi2", "pi2", "m"}));

    McInitMContext(&context_);
    McSetFenetre(&context_, FeGetLastSelectedFenetre(sheet_));
    McSetFeuille(&context_, sheet_);
    MContext blind{};
    McSetFeuille(&blind, sheet_);
    struct Refusal {
        MContext *context;
        UInt8 every_page;
        SInt16 page;
        UInt32 ident;
        const char *message;
    } refusals[] = {
        {&blind, 0, 1, ObGetIdent(a), "Cc SI:no destination window !"},
        {&context_, 1, 1, ObGetIdent(a), "Cc SI:everyPages or page <> 1 not yet implemented"},
        {&context_, 0, 2, ObGetIdent(a), "Cc SI:everyPages or page <> 1 not yet implemented"},
        {&context_, 0, 1, ObGetIdent(n), "Cc SI:Object is not an edge"},
        {&context_, 0, 1, 777, "Cc SI:Object is not an edge"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        g_objets.appels.clear();
        EXPECT_EQ(CcSI(r.context, r.every_page, r.page, 0, r.ident), 0);
        EXPECT_EQ(take_errors(), std::vector<std::string>{r.message});
        EXPECT_EQ(g_objets.appels, std::vector<std::string>{});
        EXPECT_EQ(ArGetNbSegments(a), 3);
    }
    g_objets.appels.clear();
    EXPECT_EQ(CcSI(&context_, 0, 1, 0, ObGetIdent(c)), 1);
    EXPECT_EQ(g_objets.appels, std::vector<std::string>{});

    EXPECT_EQ(CcSI(&context_, 0, 1, 0, ObGetIdent(a)), 1);
    EXPECT_EQ(calls_named("FnMAJ"), (std::vector<std::string>{"FnMAJ a 2", "FnMAJ pi1 3", "FnMAJ pi2 3"}));
    EXPECT_EQ(g_objets.appels.back(), "Rt1Routage a");
    EXPECT_EQ(calls_named("Rt1"), std::vector<std::string>{"Rt1Routage a"});
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "m"}));
    EXPECT_EQ(ObIsLive(pi1) + ObIsLive(pi2), 0);
    EXPECT_EQ(list_elements(sheet_->pis), std::vector<void *>{pib});
    EXPECT_EQ(NbElementListe(sheet_->selection), 0);

    g_objets.appels.clear();
    EXPECT_EQ(CcSI(&context_, 0, 1, 1, 0), 1);
    EXPECT_EQ(calls_named("FnMAJ"), (std::vector<std::string>{"FnMAJ b 2", "FnMAJ pib 3"}));
    EXPECT_EQ(calls_named("Rt1"), std::vector<std::string>{"Rt1Routage b"});
    EXPECT_EQ(owners(b), (std::vector<std::string>{"m", "k"}));
    EXPECT_EQ(NbElementListe(sheet_->pis), 0);
    for (Objet o : {n, m, k, a, b, c})
        EXPECT_EQ(ObIsLive(o), 1);
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 2);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

} // namespace
} // namespace lorvo_test

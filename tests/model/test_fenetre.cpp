/* Views of a sheet in real graph windows: the creation's rectangle and
 * title, the mapping between sheet coordinates and pixels, the scale and
 * its bounds, the module's view references when a view's window goes, and
 * what a change of the sheet invalidates in the window. */
#include "tests/model/documents_fixture.h"
#include "tests/common/hook_spy.h"
#include "tests/model/documents_spies.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/modelfile.h"
#include "editor/model/stockage.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/sq.h"
#include "editor/shell/shell.h"
#include "toolbox/ui/window.h"

#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

/* A spy on the window's icons: it notes the window and draws them. */
std::vector<WindowPtr> g_icones;

namespace {

void (*g_icons_passed_on)(WindowPtr);

void spy_WiDrawIcons(WindowPtr fenetre)
{
    g_icones.push_back(fenetre);
    lorvo_test::pass_on(g_icons_passed_on, fenetre);
}

[[maybe_unused]] const bool g_icons_spy = lorvo_test::install_when_tests_start(
    [] { lorvo_test::spy_on(gModelHooks.WiDrawIcons, spy_WiDrawIcons, g_icons_passed_on); });

} // namespace

namespace lorvo_test {
namespace {

/* Views of the main sheet of a document, each in a window of its own. */
class FenetreTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        if (HasFatalFailure())
            return;
        const Rect r = kRect;
        doc_ = document("Doc", 0, "PN", echelle_, &r);
        feuille_ = FiGetMainPage(doc_);
        ASSERT_NE(feuille_, nullptr);
        g_icones.clear();
        (void)take_messages();
    }
    /* A view of the sheet at that scale, showing the sheet from that point,
     * in a window whose drawing area is 200 by 300 pixels (the bars take
     * 18 of each side). */
    Fenetre *new_view(SInt16 echelle = 100, Point origine = {0, 0})
    {
        Rect r = kRect;
        Fenetre *vue = FnCreerFenetre(feuille_, nullptr, ++numero_, 0, echelle, &r, &origine, nullptr);
        EXPECT_NE(vue, nullptr);
        return vue;
    }
    /* The view goes as the user's close does: with its window. */
    static void close_view(Fenetre *vue) { WiClose(FnGetWindow(vue)); }
    static WindowPeek peek(Fenetre *vue) { return reinterpret_cast<WindowPeek>(FnGetWindow(vue)); }

    static constexpr Rect kRect = {60, 60, 60 + 218, 60 + 318};
    /* The scale of the document's own view. */
    SInt16 echelle_ = 100;
    Fichier *doc_ = nullptr;
    Feuille *feuille_ = nullptr;
    SInt16 numero_ = 10;
};

TEST_F(FenetreTest, AFirstViewWithoutRectangleTakesItsSizeFromTheGrowRectangle)
{
    /* The document's own view hidden: no view is active. */
    Fenetre *premiere = static_cast<Fenetre *>(ListePremier(FeGetListeFn(feuille_)));
    FnActive(premiere);
    FnHide(premiere);
    ASSERT_EQ(FnGetFenetreCourante(), nullptr);
    Rect grow;
    SqEnvGetGrowRect(&grow);
    const SInt16 h = static_cast<SInt16>(grow.bottom - 50);
    Str255 t;
    StrPCCpy(t, "Doc");
    Fenetre *vue = FnCreerFenetre(feuille_, t, 3, 0, 250, nullptr, nullptr, nullptr);
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(title_of(vue), "Doc.3");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(t + 1), t[0]), "Doc.3");
    /* No rectangle: the scale is 100 whatever was asked. */
    EXPECT_EQ(FnGetEchelle(vue), 100);
    const Rect &port = FnGetWindow(vue)->portRect;
    EXPECT_EQ(port.bottom - port.top, h);
    EXPECT_EQ(port.right - port.left, h * 152 / 246);
    EXPECT_TRUE(peek(vue)->visible);
    EXPECT_EQ(FnGetNoFenetre(vue), 3);
    EXPECT_EQ(FnGetVisible(vue), 1);
    MiseValeur *fond = FnGetMiseValeur(vue);
    ASSERT_NE(fond, nullptr);
    EXPECT_EQ(fond->couleur.red, 0xFFFF);
    EXPECT_EQ(fond->motif.pat[0], 0);

    /* A second view without a rectangle copies the active view's sheet
     * rectangle, at 100. */
    Fenetre *active = new_view(50, {20, 10});
    FnActive(active);
    Rect logi;
    FnGetRectLogi(&logi, active);
    EXPECT_EQ(rect_text(logi), "20 10 420 610");
    Fenetre *autre = FnCreerFenetre(feuille_, nullptr, 4, 0, 300, nullptr, nullptr, nullptr);
    ASSERT_NE(autre, nullptr);
    EXPECT_EQ(title_of(autre), ".4");
    EXPECT_EQ(FnGetEchelle(autre), 100);
    EXPECT_EQ(FnGetWindow(autre)->portRect.bottom - FnGetWindow(autre)->portRect.top, 400);
    EXPECT_EQ(FnGetWindow(autre)->portRect.right - FnGetWindow(autre)->portRect.left, 600);
    /* With a rectangle the scale given holds. */
    Rect r = {70, 80, 170, 240};
    Fenetre *troisieme = FnCreerFenetre(feuille_, nullptr, 5, 0, 300, &r, nullptr, nullptr);
    ASSERT_NE(troisieme, nullptr);
    EXPECT_EQ(FnGetEchelle(troisieme), 300);
    EXPECT_EQ(FnGetWindow(troisieme)->portRect.bottom - FnGetWindow(troisieme)->portRect.top, 100);
    EXPECT_EQ(FnGetWindow(troisieme)->portRect.right - FnGetWindow(troisieme)->portRect.left, 160);
    for (Fenetre *v : {vue, active, autre, troisieme})
        close_view(v);
}

struct CasMapping {
    SInt16 echelle;
    Point origine;
    const char *logi;
    Point sheet, pixels;
};

TEST_F(FenetreTest, SheetPointsAndPixelsMapProportionallyBothWays)
{
    const CasMapping cas[] = {
        {50, {0, 0}, "0 0 400 600", {100, 300}, {50, 150}},       /* 50 % */
        {400, {0, 0}, "0 0 50 75", {25, 10}, {100, 40}},          /* 400 % */
        {100, {100, 200}, "100 200 300 500", {150, 250}, {50, 50}}, /* scrolled */
        {100, {0, 0}, "0 0 200 300", {-10, 30}, {-10, 30}},       /* 100 %, off the top */
    };
    for (const CasMapping &c : cas) {
        Fenetre *vue = new_view(c.echelle, c.origine);
        Rect logi, reel;
        FnGetRectLogi(&logi, vue);
        FnGetRectReel(&reel, vue);
        EXPECT_EQ(rect_text(logi), c.logi) << c.echelle;
        EXPECT_EQ(rect_text(reel), "0 0 200 300") << c.echelle;
        Point p = c.sheet;
        FnMapPointReel(vue, &p);
        EXPECT_EQ(p.v, c.pixels.v) << c.echelle;
        EXPECT_EQ(p.h, c.pixels.h) << c.echelle;
        FnMapPointLogi(&p, vue);
        EXPECT_EQ(p.v, c.sheet.v) << c.echelle;
        EXPECT_EQ(p.h, c.sheet.h) << c.echelle;
        Rect r = {c.sheet.v, c.sheet.h, static_cast<SInt16>(c.sheet.v + 20), static_cast<SInt16>(c.sheet.h + 40)};
        FnMapRectReel(&r, vue);
        EXPECT_EQ(r.top, c.pixels.v);
        EXPECT_EQ(r.left, c.pixels.h);
        close_view(vue);
    }
    /* A null view maps through all-zero rectangles and says nothing. */
    Rect nul;
    FnGetRectLogi(&nul, nullptr);
    EXPECT_EQ(rect_text(nul), "0 0 0 0");
}

TEST_F(FenetreTest, ScalesOutsideWhatTheWindowAcceptsAreRefusedWithAMessage)
{
    Fenetre *vue = new_view();
    struct {
        SInt16 echelle;
        bool accepte;
    } cas[] = {{0, false}, {2, false}, {3, true}, {100, true}, {3200, true}, {3201, false}, {-5, false}};
    for (auto c : cas) {
        take_messages();
        const SInt16 avant = FnGetEchelle(vue);
        EXPECT_EQ(FnSetEchelle(vue, c.echelle), c.accepte) << c.echelle;
        if (c.accepte) {
            /* The window itself holds the new scale. */
            EXPECT_EQ(WiGetEchelle(FnGetWindow(vue)), c.echelle);
            EXPECT_EQ(FnGetEchelle(vue), c.echelle);
            EXPECT_TRUE(take_messages().empty());
        } else {
            EXPECT_EQ(WiGetEchelle(FnGetWindow(vue)), avant);
            auto m = take_messages();
            ASSERT_EQ(m.size(), 1u) << c.echelle;
            EXPECT_NE(m[0].find("Fn SetEchelle:scale out of 3..3200 refused: " + std::to_string(c.echelle)),
                      std::string::npos)
                << m[0];
        }
    }
    EXPECT_FALSE(FnSetEchelle(nullptr, 100));
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn SetEchelle:pFenetre==NULL"});
    EXPECT_EQ(FnGetEchelle(nullptr), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetEchelle:pFenetre==NULL"});
    close_view(vue);
}

TEST_F(FenetreTest, ClosingAViewsWindowClearsEveryReferenceToIt)
{
    Fenetre *vue = new_view();
    Fenetre *autre = new_view();
    FnActive(vue);
    FnSetResultat(vue);
    FnSetDestination(vue);
    EXPECT_EQ(FnGetFenetreDestination(), vue);
    close_view(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetResultat(), nullptr);
    EXPECT_EQ(FnGetFenetreDestination(), nullptr);

    /* Closing another view leaves the references to this one. */
    Fenetre *troisieme = new_view();
    FnSetResultat(troisieme);
    FnActive(autre);
    close_view(troisieme);
    EXPECT_EQ(FnGetFenetreCourante(), autre);
    EXPECT_EQ(FnGetResultat(), nullptr);
    close_view(autre);
    take_messages();
    FnDispose(nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### FnDispose:pFenetre==NULL"});
}

TEST_F(FenetreTest, HidingTheActiveViewLeavesNoActiveViewAndSelectingShowsItInFront)
{
    Fenetre *vue = new_view();
    Fenetre *devant = new_view();
    SelectWindow(FnGetWindow(devant));
    FnActive(vue);
    FnHide(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetVisible(vue), 0);
    EXPECT_FALSE(peek(vue)->visible);
    FnSelectWindow(vue);
    EXPECT_EQ(FnGetVisible(vue), 1);
    EXPECT_TRUE(peek(vue)->visible);
    EXPECT_EQ(FrontWindow(), FnGetWindow(vue));
    close_view(devant);
    close_view(vue);
}


/* A result document read from a formalism file of the preferences folder:
 * the views are looked at as its window line arrives, before and after its
 * window is made. */
class FenetreLectureTest : public FenetreTest {
protected:
    void SetUp() override
    {
        FenetreTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(install_formalism("Result"));
    }
    void TearDown() override
    {
        g_window_line = nullptr;
        FenetreTest::TearDown();
    }
    /* Reads the formalism file into a result document of the test's
     * document; the hook sees its window line. */
    void read_result(std::function<void(MContext *, bool)> hook)
    {
        g_window_line = std::move(hook);
        MContext c;
        McInitMContextFromFichier(&c, doc_);
        ASSERT_EQ(FiOpenNewFormalism(&c, nullptr, PStr255("Result")), 1) << take_console();
        g_window_line = nullptr;
        ASSERT_NE(McGetFichier(&c), doc_);
        documents_.push_back(McGetFichier(&c));
    }
};

TEST_F(FenetreLectureTest, TheDestinationOfLinesDependsOnWhatIsBeingRead)
{
    Fenetre *active = new_view();
    Fenetre *resultat = new_view();
    Fenetre *destination = new_view();
    FnActive(active);

    /* Nothing read, no result view: the active view. */
    EXPECT_EQ(FnGetFenetreDestination(), active);
    /* The result view when nothing is read. */
    FnSetResultat(resultat);
    EXPECT_EQ(FnGetFenetreDestination(), resultat);
    take_messages();
    int vus = 0;
    read_result([&](MContext *c, bool apres) {
        ++vus;
        if (!apres) {
            /* A file read before its first view: the active view, with the
             * message. */
            EXPECT_TRUE(FlFileBeingRead());
            EXPECT_EQ(FnGetFenetreDestination(), active);
            EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetFenetreDestination before WI"});
            /* The destination view wins over everything. */
            FnSetDestination(destination);
            EXPECT_EQ(FnGetFenetreDestination(), destination);
            FnSetDestination(nullptr);
        } else {
            /* Once the window line made its view, lines go to it. */
            ASSERT_NE(McGetFenetre(c), nullptr);
            take_messages();
            EXPECT_EQ(FnGetFenetreDestination(), McGetFenetre(c));
            EXPECT_EQ(take_messages(), std::vector<std::string>{});
        }
    });
    EXPECT_EQ(vus, 2);
    FnSetResultat(nullptr);
    EXPECT_FALSE(FlFileBeingRead());
    EXPECT_EQ(FnFinLectureFichier(0), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn FinLectureFichier:gFenetreLectureFichier==NULL"});
    for (Fenetre *v : {active, resultat, destination})
        close_view(v);
}

TEST_F(FenetreLectureTest, TextLinesGoToATextWindowElseToTheConsole)
{
    Fenetre *graphe = new_view();
    std::vector<std::string> lignes;
    std::string console;
    read_result([&](MContext *c, bool apres) {
        if (!apres)
            return;
        /* The formalism's palette floats at its own place: put beside the
         * text window, clear of the paper looked at below. */
        ASSERT_EQ(CcWP(McGetFormalism(c), 1, 620, 40), 1);
        /* The formalism's sheets are shown in text windows. */
        Fenetre *texte = McGetFenetre(c);
        ASSERT_NE(texte, nullptr);
        ASSERT_EQ(FnFenetreIsTx(texte), 1);
        FnPasseText(c, "hello", 5);
        for (SInt16 i = 1; i <= WiGetNLine(FnGetWindow(texte)); ++i) {
            Str255 l;
            l[0] = 0;
            (void)WiGetLigneNb(l, FnGetWindow(texte), i);
            lignes.push_back(from_p(l));
        }
        /* A graph window takes none: they go to the console. */
        take_console();
        McSetFenetre(c, graphe);
        FnPasseText(c, "plain", 5);
        console = take_console();
        McSetFenetre(c, texte);
    });
    EXPECT_NE(std::find(lignes.begin(), lignes.end(), "hello"), lignes.end())
        << testing::PrintToString(lignes);
    /* The reading's end shows the sheet in its text window without
     * painting it over as a graph (a graph's frame, grid and icons over its
     * lines): before its update and after, the paper between the window's
     * top and the end of its first line, and all the paper under that line
     * down to the scroll bar, hold no ink. The window's own pixels are
     * read: where another window stood over it (the palette at its default
     * place does), the server would answer black. */
    Fenetre *texte = FnGetFenetreCourante();
    ASSERT_NE(texte, nullptr);
    ASSERT_EQ(FnFenetreIsTx(texte), 1);
    WindowPtr w = FnGetWindow(texte);
    gui_window *g = lg_window_gui_window(w);
    const Rect port = w->portRect;
    const std::vector<Rect> papier = {
        {3, 100, 9, static_cast<SInt16>(port.right - 100)},
        {20, 4, static_cast<SInt16>(port.bottom - 20), static_cast<SInt16>(port.right - 20)},
    };
    const auto encre = [g, &papier] {
        std::vector<int> n;
        for (const Rect &r : papier)
            n.push_back(x_non_white_pixels(g, r.left, r.top, r.right - r.left, r.bottom - r.top));
        return n;
    };
    EXPECT_EQ(encre(), std::vector<int>(papier.size(), 0));
    SqDoUpdate(GetWHandler(w));
    EXPECT_EQ(encre(), std::vector<int>(papier.size(), 0));
    const char *dir = std::getenv("LORVO_SHOTS");
    EXPECT_TRUE(x_screenshot(g, std::string(dir && *dir ? dir : "/tmp") + "/text-view-read.png"));
    EXPECT_EQ(console, "plain\n");
    /* Outside a read the text still shows, with the message. */
    MContext c;
    McInitMContext(&c);
    take_console();
    FnPasseText(&c, "late", 4);
    const std::string vu = take_console();
    EXPECT_NE(vu.find("Fn PasseText and file is not being read"), std::string::npos) << vu;
    EXPECT_NE(vu.find("late"), std::string::npos) << vu;
    close_view(graphe);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

CursHandle sans_curseur(SInt16)
{
    return nullptr;
}

/* A document of a formalism of nodes and arcs, whose main sheet has one
 * more view at 50 %: sheet (0,0)-(400,600) shown in pixels (0,0)-(200,300).
 * The objects are put into the sheet through the model's one road, which
 * tells the views; the window's update region is emptied once they are
 * in. */
class FenetreFeuilleTest : public FenetreTest {
protected:
    FenetreFeuilleTest() { echelle_ = 50; }
    void SetUp() override
    {
        FenetreTest::SetUp();
        if (HasFatalFailure())
            return;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&sans_curseur), 0xA9B9 & 0x3FF, kToolboxTrapType);
        Formalism *f = FeGetFormalism(feuille_);
        ASSERT_NE(f, nullptr);
        noeud_ = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(noeud_, nullptr);
        CfSetTaille(noeud_, Point{40, 60});
        CfSetCentre(noeud_, Point{20, 30});
        MFAttachToGroup(f, noeud_, 15);
        arc_ = CfCreerTypeObjetCO(6, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(arc_, nullptr);
        MFAttachToGroup(f, arc_, 15);
        TypeObjet *pi = CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(pi, nullptr);
        CfSetCourbure(pi, 16);
        MFAttachToGroup(f, pi, 15);
        for (void *t : ListeCopie(MFGetListeTypeObjet(f)))
            if (static_cast<TypeObjet *>(t)->classe == kCfTexte)
                texte_ = static_cast<TypeObjet *>(t);
        ASSERT_NE(texte_, nullptr);
        commentaire_ = AtCreerAttributT(PStr255("comment"), "comment", 7, "c", 1, "", 0, 0, kAtCommentaire);
        CfAddAttributT(noeud_, commentaire_);

        /* The sheet's own view is the one under test. */
        vue_ = static_cast<Fenetre *>(ListePremier(FeGetListeFn(feuille_)));
        ASSERT_NE(vue_, nullptr);
        /* Another view, of another sheet, is active unless a test says
         * otherwise. */
        Fichier *ailleurs = document("Other");
        autre_ = static_cast<Fenetre *>(ListePremier(FeGetListeFn(FiGetMainPage(ailleurs))));
        ASSERT_NE(autre_, nullptr);
        FnActive(autre_);
        x_pump(20);
        take_messages();
    }
    Objet noeud(UInt32 ident, Point pos)
    {
        Objet o = NoCreerObjet(noeud_, ident, pos);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
        FeActualiseIdent(feuille_, ident);
        validate(vue_);
        return o;
    }
    Objet arc(Objet de, Objet vers, UInt32 ident)
    {
        Point a, b, ca, cb;
        ObGetPos(&a, de);
        ObGetCentre(&ca, de);
        ObGetPos(&b, vers);
        ObGetCentre(&cb, vers);
        a = {static_cast<SInt16>(a.v + ca.v), static_cast<SInt16>(a.h + ca.h)};
        b = {static_cast<SInt16>(b.v + cb.v), static_cast<SInt16>(b.h + cb.h)};
        Objet o = ArCreerArc(arc_, ident, de, vers, &a, &b, 0, 0);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
        validate(vue_);
        return o;
    }

    /* The object's centre, mapped to the view's pixels. */
    Point centre_en_pixels(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        p = {static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
        FnMapPointReel(vue_, &p);
        return p;
    }

    /* The objects of the sheet's selection. */
    std::vector<Objet> selection()
    {
        std::vector<Objet> v;
        FeParcoursSelect(feuille_, ajoute, reinterpret_cast<std::intptr_t>(&v));
        return v;
    }
    static std::intptr_t ajoute(void *objet, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
    {
        reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(objet));
        return 0;
    }

    TypeObjet *noeud_ = nullptr, *arc_ = nullptr, *texte_ = nullptr;
    AttributT *commentaire_ = nullptr;
    Fenetre *vue_ = nullptr, *autre_ = nullptr;
};

std::intptr_t segment_en_pixels(void *segment, std::intptr_t sortie, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    const Rect *r = static_cast<const Rect *>(segment);
    /* At 50 % a pixel is half a sheet unit. */
    Rect pixels = {static_cast<SInt16>(r->top / 2), static_cast<SInt16>(r->left / 2),
                   static_cast<SInt16>(r->bottom / 2), static_cast<SInt16>(r->right / 2)};
    RgnHandle un = NewRgn();
    RectRgn(un, &pixels);
    RgnHandle tous = reinterpret_cast<RgnHandle>(sortie);
    UnionRgn(tous, un, tous);
    DisposeRgn(un);
    return 0;
}

TEST_F(FenetreFeuilleTest, AChangeInvalidatesThePartOfTheObjectTheViewShowsInEveryMode)
{
    Objet dedans = noeud(1, {100, 100});
    Objet aCheval = noeud(2, {380, 100});
    Objet dehors = noeud(3, {500, 100});
    Rect r;
    ObGetRect(&r, dedans);
    ASSERT_EQ(rect_text(r), "100 100 140 160");

    struct Cas {
        Objet objet;
        SInt16 mode;
        const char *invalide;
    } cas[] = {
        {dedans, kFeInsere, "50 50 70 80"},
        {dedans, 2, "50 50 70 80"},
        {dedans, 3, "50 50 70 80"},
        {dedans, 4, "50 50 70 80"},
        {dedans, 5, "50 50 70 80"},
        /* Only the part inside the sheet rectangle of the view. */
        {aCheval, 2, "190 50 200 80"},
        {aCheval, 4, "190 50 200 80"},
        /* Out of the view: nothing to do. */
        {dehors, kFeInsere, ""},
        {dehors, 3, ""},
    };
    for (const Cas &c : cas) {
        validate(vue_);
        FnMAJ(vue_, c.objet, c.mode);
        EXPECT_EQ(invalid_box(vue_), c.invalide) << "mode " << c.mode;
    }
    EXPECT_TRUE(take_messages().empty());

    /* Scrolled: the same object lands elsewhere in the window. */
    Fenetre *defilee = new_view(50, {80, 60});
    validate(defilee);
    FnMAJ(defilee, dedans, 4);
    EXPECT_EQ(invalid_box(defilee), "10 20 30 50");
    close_view(defilee);
}

TEST_F(FenetreFeuilleTest, AnArcInvalidatesEachOfItsSegmentsNotItsWholeBox)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {300, 400});
    Objet l = arc(a, b, 3);
    RgnHandle attendus = NewRgn();
    ArParcoursSegment(l, segment_en_pixels, reinterpret_cast<std::intptr_t>(attendus));
    ASSERT_FALSE(EmptyRgn(attendus));
    const Rect boite = (**attendus).rgnBBox;
    for (SInt16 mode : {SInt16(kFeInsere), SInt16(2), SInt16(3), SInt16(4)}) {
        validate(vue_);
        FnMAJ(vue_, l, mode);
        RgnHandle vu = invalid(vue_);
        EXPECT_TRUE(EqualRgn(vu, attendus)) << "mode " << mode << ": " << rect_text((**vu).rgnBBox) << " against "
                                            << rect_text(boite);
        DisposeRgn(vu);
    }
    DisposeRgn(attendus);
}

TEST_F(FenetreFeuilleTest, TheActiveViewSetsItsPortToDrawBeforeInvalidating)
{
    Objet o = noeud(1, {100, 100});
    /* Not shown, so that drawing stops at once. */
    ObSetVis(o, 0);
    FnActive(vue_);
    validate(vue_);
    SetPort(FnGetWindow(autre_));
    FnMAJ(vue_, o, 4);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, FnGetWindow(vue_));
    EXPECT_EQ(invalid_box(vue_), "50 50 70 80");
    /* Modes 6 and 7 draw off any window: no window is touched at all. */
    for (SInt16 mode : {SInt16(6), SInt16(7)}) {
        validate(vue_);
        SetPort(FnGetWindow(autre_));
        FnMAJ(nullptr, o, mode);
        FnMAJ(vue_, o, mode);
        GetPort(&port);
        EXPECT_EQ(port, FnGetWindow(autre_)) << mode;
        EXPECT_EQ(invalid_box(vue_), "") << mode;
    }
    EXPECT_TRUE(take_messages().empty());
    FnMAJ(nullptr, o, 4);
    EXPECT_EQ(take_messages().size(), 1u);
    FnActive(autre_);
}

std::intptr_t ordre_de_dessin(void *objet, std::intptr_t ordre, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(ordre)->push_back(static_cast<Objet>(objet));
    return 0;
}

TEST_F(FenetreFeuilleTest, TheObjectUnderAPixelIsTheTopmost)
{
    Objet ancien = noeud(1, {100, 100});
    Objet recent = noeud(2, {120, 120});
    Objet seul = noeud(3, {300, 400});
    /* The sheet draws its nodes newest first, so the oldest ends on top. */
    std::vector<Objet> ordre;
    FeScanObjects(feuille_, 127, ordre_de_dessin, reinterpret_cast<std::intptr_t>(&ordre));
    ASSERT_EQ(ordre, (std::vector<Objet>{seul, recent, ancien}));
    struct Cas {
        Point pixel;
        Objet attendu;
    } cas[] = {
        {{65, 65}, ancien},  /* (130,130): both, the one drawn last */
        {{75, 85}, recent},  /* (150,170): only the newer one */
        {{155, 205}, seul},  /* (310,410) */
        {{5, 5}, nullptr},   /* empty sheet */
    };
    for (const Cas &c : cas) {
        Point p = c.pixel;
        EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), c.attendu) << p.v << "," << p.h;
    }
    /* An arc is drawn after every node: running over a node it is on top. */
    Objet l = arc(noeud(5, {300, 100}), noeud(6, {300, 520}), 7);
    Point bout = centre_en_pixels(seul);
    EXPECT_EQ(FnGetObjectUnder(vue_, &bout, 127, nullptr), l);
    EXPECT_EQ(FnGetObjectUnder(vue_, &bout, kFeMasqueNoeuds, nullptr), seul);
    /* A mask without nodes finds nothing where no arc runs. */
    Point p = {65, 65};
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, kFeMasqueBoites, nullptr), nullptr);
    /* A hidden object is never under anything. */
    ObSetVis(ancien, 0);
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), recent);
    ObSetVis(ancien, 1);
    /* With a list every object under the point goes in, topmost first. */
    Liste *liste = CreerListe();
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, liste), nullptr);
    EXPECT_EQ(ListeCopieDe<Objet>(liste), (std::vector<Objet>{ancien, recent}));
    ViderListe(liste);
    DetruireListe(liste);
    EXPECT_EQ(FnGetObjectUnder(nullptr, &p, 127, nullptr), nullptr);
}

TEST_F(FenetreFeuilleTest, SelectingThroughAViewPutsInOrTakesOutOnlyOnce)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {200, 300});
    FnSelectObject(vue_, a);
    FnSelectObject(vue_, a);
    EXPECT_EQ(selection(), std::vector<Objet>{a});
    EXPECT_EQ(ObGetSel(a), 1);
    FnUnselectObject(vue_, b);
    EXPECT_EQ(ObGetSel(b), 0);
    FnInverseSelection(vue_, b);
    EXPECT_EQ(ObGetSel(b), 1);
    FnUnselectObject(vue_, a);
    FnUnselectObject(vue_, a);
    EXPECT_EQ(selection(), std::vector<Objet>{b});
    EXPECT_EQ(ObGetSel(a), 0);
    FnToutSelectionner(vue_);
    EXPECT_EQ(selection().size(), 2u);
    FnViderSelection(vue_);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(ObGetSel(a) + ObGetSel(b), 0);
    take_messages();

    /* Without a view the view's message comes first, then the sheet's. */
    FnViderSelection(nullptr);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### FnGetFeuille:pFenetre==NULL", "### Fe ViderSelection:pFeuille==NULL"}));
    FnInverseSelection(nullptr, a);
    EXPECT_EQ(ObGetSel(a), 0);
    take_messages();
}

TEST_F(FenetreFeuilleTest, AnObjectPassedThroughAViewJoinsItsSheetAndItsDocumentIsMarked)
{
    Objet o = NoCreerObjet(noeud_, 9, Point{100, 100});
    ObSetSel(o, 0);
    validate(vue_);
    FnPasseObjet(vue_, o, kFeInsere);
    EXPECT_EQ(invalid_box(vue_), "50 50 70 80");
    Point p = {60, 60};
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), o);

    File *file = FiGetFile(doc_);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(FlIsModifEsthe(file));
    FnModifEsthe(vue_);
    EXPECT_TRUE(FlIsModifEsthe(file));
    EXPECT_EQ(file->modifSyntax, 0);
    FnModifSyntax(vue_);
    EXPECT_EQ(file->modifSyntax, 1);

    Point taille;
    FnGetTailleFeuille(&taille, vue_);
    EXPECT_EQ(taille.v, 8000);
    EXPECT_EQ(taille.h, 6000);
    EXPECT_EQ(FnHasBorder(vue_), 0);
    g_icones.clear();
    FnDrawIcons(vue_);
    FnDrawIcons(nullptr);
    EXPECT_EQ(g_icones, std::vector<WindowPtr>{FnGetWindow(vue_)});
    /* A graph window takes no text lines. */
    EXPECT_EQ(FnFenetreIsTx(vue_), 0);
    EXPECT_EQ(FnFenetreIsTx(nullptr), 0);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(FenetreFeuilleTest, AClickPlacesANewObjectByItsCentreAndALabelByItsBottomLeftCorner)
{
    /* A click at pixel (60, 70) is the sheet point (120, 140). */
    Objet o = NoCreerObjet(noeud_, 1, Point{60, 70});
    ObSetSel(o, 0);
    FnCentrageObjet(vue_, o);
    Point p;
    ObGetPos(&p, o);
    EXPECT_EQ(p.v, 100);
    EXPECT_EQ(p.h, 110);
    FePasseObjet(o, feuille_, kFeInsere);

    Objet label = CreerObjetTE(o, texte_, Point{0, 0}, commentaire_);
    ASSERT_NE(label, nullptr);
    ObTESetTaille(label, Point{12, 50});
    NoSetPos(label, Point{60, 70});
    FnCadrageBasObjet(vue_, label);
    ObGetPos(&p, label);
    EXPECT_EQ(p.v, 108);
    EXPECT_EQ(p.h, 140);
    ObSetSel(label, 0);
    FePasseObjet(label, feuille_, kFeInsere);
    take_messages();

    FnCentrageObjet(vue_, nullptr);
    FnCadrageBasObjet(nullptr, label);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"###  FnCentrageObjet: hObjet==NULL ! ",
                                                         "###  FnCentrageObjet: pFenetre==NULL ! "}));
    ObGetPos(&p, label);
    EXPECT_EQ(p.v, 108);
}

TEST_F(FenetreFeuilleTest, AnObjectSnapsOntoAnUnselectedBendPointCloseEnough)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {300, 400});
    Objet l = arc(a, b, 3);
    PIAjoutePI(feuille_, l, 250, 200, 0, -1);
    Objet pi = nullptr;
    ArParcoursPI(l, [](void *p, std::intptr_t sortie, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        *reinterpret_cast<Objet *>(sortie) = static_cast<Objet>(p);
        return 1;
    }, reinterpret_cast<std::intptr_t>(&pi));
    ASSERT_NE(pi, nullptr);
    ObSetSel(pi, 0);
    Point q;
    ObGetPos(&q, pi);

    struct Cas {
        SInt16 dv, dh;
        bool colle;
    } cas[] = {{0, 0, true}, {2, 3, true}, {-5, 0, true}, {3, 3, false}, {0, -6, false}, {10, 10, false}};
    for (const Cas &c : cas) {
        Objet o = NoCreerObjet(noeud_, 10, Point{static_cast<SInt16>(q.v + c.dv), static_cast<SInt16>(q.h + c.dh)});
        FnRapprochePIProche(vue_, o);
        Point p;
        ObGetPos(&p, o);
        if (c.colle) {
            EXPECT_EQ(p.v, q.v) << c.dv << "," << c.dh;
            EXPECT_EQ(p.h, q.h) << c.dv << "," << c.dh;
        } else {
            EXPECT_EQ(p.v, q.v + c.dv) << c.dv << "," << c.dh;
            EXPECT_EQ(p.h, q.h + c.dh) << c.dv << "," << c.dh;
        }
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
    }
    /* A selected bend point, or the bend point itself, is no target. */
    ObSetSel(pi, 1);
    Objet o = NoCreerObjet(noeud_, 11, Point{static_cast<SInt16>(q.v + 1), q.h});
    FnRapprochePIProche(vue_, o);
    Point p;
    ObGetPos(&p, o);
    EXPECT_EQ(p.v, q.v + 1);
    ObSetSel(o, 0);
    FePasseObjet(o, feuille_, kFeInsere);
    ObSetSel(pi, 0);
    NoSetPos(pi, Point{static_cast<SInt16>(q.v + 2), q.h});
    FnRapprochePIProche(vue_, pi);
    ObGetPos(&p, pi);
    EXPECT_EQ(p.v, q.v + 2);
}

/* Why the model may not change, as the platform's session would tell it:
 * records its calls. */
std::vector<SInt16> g_refus;
void refuser(SInt16 pourquoi)
{
    g_refus.push_back(pourquoi);
}

TEST_F(FenetreFeuilleTest, TheProjectsWriteDisableProcedureReachesTheViewAndRefusesADeletion)
{
    g_refus.clear();
    SuInit();
    Objet o = noeud(1, Point{100, 100});
    EXPECT_EQ(FnGetWriteDisable(vue_), nullptr);
    EXPECT_EQ(FnGetWriteEnable(vue_), 1);

    /* The whole address comes back: a 64-bit procedure survives the trip. */
    g_icones.clear();
    PjSetWriteDisable(FiGetProjet(doc_), reinterpret_cast<std::uintptr_t>(&refuser));
    /* The icons of the document's one view show the change. */
    EXPECT_EQ(g_icones, std::vector<WindowPtr>{FnGetWindow(vue_)});
    EXPECT_EQ(FiGetWriteDisable(doc_), reinterpret_cast<std::uintptr_t>(&refuser));
    EXPECT_EQ(FnGetWriteDisable(vue_), &refuser);
    EXPECT_EQ(FnGetWriteEnable(vue_), 0);

    /* Deleting a node changes the model's syntax: refused, and told why. */
    FnSelectObject(vue_, o);
    SuKey(vue_);
    EXPECT_EQ(g_refus, std::vector<SInt16>{1});
    EXPECT_EQ(FeGetObjet(feuille_, 1), o);
    EXPECT_FALSE(FiIsModifEsthe(doc_));

    /* Lifted through the view, the same deletion goes through. */
    g_icones.clear();
    FnSetWriteDisable(vue_, nullptr);
    EXPECT_EQ(PjGetWriteDisable(FiGetProjet(doc_)), 0u);
    EXPECT_EQ(FnGetWriteEnable(vue_), 1);
    EXPECT_EQ(g_icones, std::vector<WindowPtr>{FnGetWindow(vue_)});
    FnSelectObject(vue_, o);
    SuKey(vue_);
    EXPECT_EQ(g_refus.size(), 1u);
    EXPECT_EQ(FeGetObjet(feuille_, 1), nullptr);
    EXPECT_TRUE(FiIsModifEsthe(doc_));
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(FenetreTest, WithoutAViewTheModelMayChangeAndNothingIsSet)
{
    EXPECT_EQ(FnGetWriteDisable(nullptr), nullptr);
    EXPECT_EQ(FnGetWriteEnable(nullptr), 1);
    FnSetWriteDisable(nullptr, &refuser);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### FnGetFeuille:pFenetre==NULL", "### FeSetWriteDisable:pFeuille==NULL"}));
}

} // namespace
} // namespace lorvo_test

/* The graph window on the real X application: a model's WI line opens a
 * view of its sheet in a real window and writes it back, the parts of the
 * window, the stagger, the scale and scrolling, the pages of a window
 * being printed, the DA line, the views' forwarders and what is refused,
 * with pixels read from the X server where the window shows something. */
#include "tests/shell/shell_test_support.h"
#include "tests/shell/sheet_support.h"

#include "tests/gui/mac_side.h"
#include "tests/shell/graphwin_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/impression.h"
#include "editor/shell/shell.h"
#include "editor/shell/tt_interne.h"
#include "editor/shell/winref.h"
#include "toolbox/gui/gui.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/LowMem.h>
#include <mac/OSUtils.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

namespace {

std::uintptr_t canvas_of(WindowPtr w)
{
    return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
}

std::vector<std::string> g_lignes;
void ecrivain(MContext *, const char *texte, SInt32 longueur)
{
    g_lignes.emplace_back(texte, static_cast<std::size_t>(longueur));
}

class GraphWindow : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        /* The control definitions, as start-up registers them. */
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        g_lignes.clear();
        g_OffScreenAvailable = 1;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_EQ(FiCreateStructFichier(&fichier_, nullptr, 1), noErr);
        FiAddInOpenFileList(fichier_);
        McInitMContextFromFichier(&contexte_, fichier_);
        McSetFormalism(&contexte_, formalism_);
        McSetName(&contexte_, P("Main"));
        (void)take_console();
    }
    void TearDown() override
    {
        (void)FnFinLectureFichier(1);
        /* A sheet made takes the formalism with it when it is freed. */
        const bool formalismeLibre = !McGetFeuille(&contexte_) && fichier_;
        /* The document closes its sheet, which closes its views' windows. */
        if (fichier_)
            (void)FiAskClose(fichier_, nullptr);
        ouvertes_.clear();
        x_pump(50);
        if (formalismeLibre)
            MFDeleteFormalism(formalism_);
        WiTerminate();
        ShellTest::TearDown();
    }
    OSErr recevoir(const std::string &ligne)
    {
        CaSauveCommande(ligne.data(), static_cast<SInt32>(ligne.size()));
        return WiReceptionMessage(&contexte_, ligne.data(), static_cast<SInt32>(ligne.size()));
    }
    /* A window opened by a WI line, the newest view of the document. */
    WindowPtr ouvrir(const std::string &ligne)
    {
        (void)FnFinLectureFichier(1);
        McSetFeuille(&contexte_, nullptr);
        EXPECT_EQ(recevoir(ligne), noErr) << ligne;
        Fenetre *vue = McGetFenetre(&contexte_);
        WindowPtr w = vue ? FnGetWindow(vue) : nullptr;
        if (w)
            ouvertes_.push_back(w);
        x_pump(150);
        return w;
    }
    static WiWindowRec *rec(WindowPtr w) { return WiParFenetre(w); }
    /* The window's pixels in its port's coordinates. */
    static std::vector<std::uint32_t> pixels(WindowPtr w, int x, int y, int largeur, int hauteur)
    {
        QDDone(w);
        x_pump(20);
        lg_shape_drawable *d = lg_window_drawable_for_window(w);
        EXPECT_NE(d, nullptr);
        return d ? gw_pixels(lg_shape_drawable_xid(d), x, y, largeur, hauteur) : std::vector<std::uint32_t>{};
    }
    static std::string rect_text(const Rect &r)
    {
        return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
               std::to_string(r.right);
    }

    Formalism *formalism_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    std::vector<WindowPtr> ouvertes_;
};

TEST_F(GraphWindow, AWILineOpensTheWindowAndWritesItBack)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsGWindow(w));
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 400);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 600);
    Rect bornes;
    SqGetWindowBoundsRect(&bornes, w);
    EXPECT_EQ(bornes.top, 62);
    EXPECT_EQ(bornes.left, 20);
    Rect reel;
    WiGetRectReel(&reel, w);
    EXPECT_EQ(rect_text(reel), "0,0,382,582");
    EXPECT_EQ(WiGetEchelle(w), 100);
    EXPECT_EQ(rec(w)->origineV, 0);
    EXPECT_EQ(rec(w)->origineH, 0);
    /* What the X server shows: a window of that size. */
    const XGeometry g = ui_x_geometry(canvas_of(w));
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 400);

    FnTransFenetre(&contexte_, ecrivain, McGetFenetre(&contexte_));
    EXPECT_EQ(g_lignes, std::vector<std::string>{"WI(-1,100,62,20,381,581,0,0,5,5)"});
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_wi.png"));
}

TEST_F(GraphWindow, TheSevenNumberFormTakesTheRectangleFromItsLastNumbers)
{
    WindowPtr w = ouvrir("WI(200,9,9,181,281,30,70)");
    ASSERT_NE(w, nullptr);
    Rect bornes;
    SqGetWindowBoundsRect(&bornes, w);
    EXPECT_EQ(bornes.top, 70);
    EXPECT_EQ(bornes.left, 30);
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 200);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 300);
    EXPECT_EQ(WiGetEchelle(w), 200);
}

TEST_F(GraphWindow, TheNextWindowsGeometryOverridesTheLine)
{
    Rect r{100, 120, 300, 420};
    Point position{40, 50}, pas{7, 7};
    WiSetNextWI(50, &r, &position, &pas);
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    WiResetNextWI();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WiGetEchelle(w), 50);
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 200);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 300);
    Rect bornes;
    SqGetWindowBoundsRect(&bornes, w);
    EXPECT_EQ(bornes.top, 100);
    EXPECT_EQ(bornes.left, 120);
}

struct Refus {
    const char *ligne;
    const char *message; /* on the console, "" for none expected */
};

TEST_F(GraphWindow, BadLinesAreRefusedAndOpenNothing)
{
    const Refus cas[] = {
        {"WI(-1,0,62,20,381,581,0,0,5,5)", "CcWI:echelle==0"},
        {"WI(-1,100,62,20,381,581,0,0,5,5", ""},
        {"WI(-1,100,62,20,381", ""},
        {"WI-1,100,62,20,381,581,0,0,5,5)", ""},
        {"WI(-1,100,32700,20,381,581,0,0,5,5)", ""},
        {"WI(-1,100,62,32000,381,5000,0,0,5,5)", ""},
        {"WI(-1,100,62,20,381,581,0,99999,5,5)", ""},
        {"DA()", ""},
        {"DA(", ""},
    };
    for (const Refus &c : cas) {
        SCOPED_TRACE(c.ligne);
        (void)FnFinLectureFichier(1);
        McSetFeuille(&contexte_, nullptr);
        McSetFenetre(&contexte_, nullptr);
        (void)take_console();
        EXPECT_EQ(recevoir(c.ligne), -50);
        EXPECT_EQ(McGetFenetre(&contexte_), nullptr);
        if (*c.message) {
            EXPECT_NE(take_console().find(c.message), std::string::npos);
        }
    }
}

TEST_F(GraphWindow, OtherLinesGoOnToTheNextLink)
{
    EXPECT_EQ(recevoir("ZZ(1)"), -50) << "the last link refuses what nobody took";
    EXPECT_EQ(McGetFenetre(&contexte_), nullptr);
}

TEST_F(GraphWindow, TheDALineDatesTheCurrentDocument)
{
    EXPECT_EQ(recevoir("DA(12345)"), noErr);
    EXPECT_EQ(take_console(), "") << "a document without a file takes the date silently";
}

TEST_F(GraphWindow, PartsLieWhereTheirRectanglesSay)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    struct Cas {
        SInt16 part;
        const char *rect;
    };
    /* The port is 400 high and 600 wide. */
    const Cas cas[] = {{kWiRien, "0,0,0,0"},         {kWiContenu, "0,0,382,582"},
                       {kWiBarreV, "-1,582,383,601"}, {kWiBarreH, "382,242,401,583"},
                       {kWiReduire, "382,-1,401,16"}, {kWiAgrandir, "382,16,401,33"},
                       {kWiLoupe, "382,33,401,50"},   {kWiMessage, "382,50,401,225"},
                       {kWiCrayon, "382,225,401,242"}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.part);
        Rect r;
        WiGetRect(&r, rec(w), c.part);
        EXPECT_EQ(rect_text(r), c.rect);
        if (c.part != kWiRien) {
            const Point centre{static_cast<SInt16>((r.top + r.bottom) / 2),
                               static_cast<SInt16>((r.left + r.right) / 2)};
            EXPECT_EQ(WiFindPart(rec(w), centre), c.part);
        }
    }
    Rect r;
    WiGetRect(&r, rec(w), 10);
    EXPECT_EQ(rect_text(r), "0,0,0,0");
    EXPECT_NE(take_console().find("Unknown wiPart Wi GetRect"), std::string::npos);
    EXPECT_EQ(WiFindPart(rec(w), Point{395, 595}), kWiRien) << "the grow box corner";
    /* The bars are real controls at their parts. */
    Rect barre = (**rec(w)->barreH).contrlRect;
    EXPECT_EQ(rect_text(barre), "382,242,401,583");
    EXPECT_EQ(GetControlReference(rec(w)->barreH), 4);
    barre = (**rec(w)->barreV).contrlRect;
    EXPECT_EQ(rect_text(barre), "-1,582,383,601");
}

TEST_F(GraphWindow, WindowsWithATopOfZeroAreStaggeredEightPlaces)
{
    WindowPtr premiere = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(premiere, nullptr);
    Feuille *feuille = FnGetFeuille(McGetFenetre(&contexte_));
    std::vector<Point> coins;
    for (int i = 0; i < 9; ++i) {
        const Rect r{0, 40, 200, 340};
        Point position{0, 0};
        Str255 titre;
        std::memcpy(titre, P("Main"), 5);
        Fenetre *vue = FnCreerFenetre(feuille, titre, static_cast<SInt16>(i + 2), 0, 100, &r, &position, nullptr);
        ASSERT_NE(vue, nullptr);
        AjoutFinListe(FeGetListeFn(feuille), vue);
        WindowPtr w = FnGetWindow(vue);
        ASSERT_NE(w, nullptr);
        Rect bornes;
        SqGetWindowBoundsRect(&bornes, w);
        coins.push_back(Point{bornes.top, bornes.left});
    }
    /* The k-th is moved by (8k + 42, 8k + 10). */
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(coins[k].v, 8 * k + 42) << k;
        EXPECT_EQ(coins[k].h, 40 + 8 * k + 10) << k;
    }
    EXPECT_EQ(coins[8].v, coins[0].v) << "the ninth lands on the first's place";
    EXPECT_EQ(coins[8].h, coins[0].h);
}

TEST_F(GraphWindow, TheScaleChangesAboutTheCentreWithinItsBounds)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,1000,2000,5,5)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rec(w)->origineH, 1000);
    EXPECT_EQ(rec(w)->origineV, 2000);
    WiSetEchelleAndScroll(w, 200);
    EXPECT_EQ(WiGetEchelle(w), 200);
    /* The centre (2191, 1291) stays: half the content is 191 × 100 / 200. */
    EXPECT_EQ(rec(w)->origineV, 2000 + 191 - 95);
    EXPECT_EQ(rec(w)->origineH, 1000 + 291 - 145);
    Rect logi;
    WiGetRectLogi(&logi, w);
    EXPECT_EQ(rect_text(logi), "2096,1146,2287,1437");

    struct Cas {
        SInt16 avant, demande, apres;
    };
    const Cas cas[] = {{7, 3, 3}, {3, 1, 3}, {1601, 3202, 1601}, {3200, 3201, 3200}, {100, 4, 4}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.demande);
        WiSetEchelle(w, c.avant);
        WiSetEchelleAndScroll(w, c.demande);
        EXPECT_EQ(WiGetEchelle(w), c.apres);
    }
    (void)take_console();
    WiSetEchelle(w, 100);
    WiSetEchelleAndScroll(w, 0);
    EXPECT_EQ(WiGetEchelle(w), 100);
    EXPECT_NE(take_console().find("Wi SetEchelleAndScroll:null scale !!!"), std::string::npos);
}

TEST_F(GraphWindow, TheIconsClickedHalveAndDoubleTheScale)
{
    WindowPtr w = ouvrir("WI(-1,7,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    SelectWindow(w);
    x_pump(100);
    wExt handler = GetWHandler(w);
    ASSERT_NE(handler, nullptr);
    SetPort(w);
    Point reduire{390, 5};
    (*handler)->mouse(&reduire, 0, 0);
    EXPECT_EQ(WiGetEchelle(w), 3) << "7 halved";
    (*handler)->mouse(&reduire, 0, 0);
    EXPECT_EQ(WiGetEchelle(w), 3) << "halving 3 is ignored";
    WiSetEchelle(w, 1601);
    Point agrandir{390, 20};
    SetPort(w);
    (*handler)->mouse(&agrandir, 0, 0);
    EXPECT_EQ(WiGetEchelle(w), 1601) << "doubling 1601 is ignored";
    WiSetEchelle(w, 100);
    SetPort(w);
    (*handler)->mouse(&agrandir, 0, 0);
    EXPECT_EQ(WiGetEchelle(w), 200);
}

TEST_F(GraphWindow, AutoScrollStepsGrowTheLongerTheMouseStaysOut)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,4000,0,5,5)");
    ASSERT_NE(w, nullptr);
    /* Just left of the content: scroll left by width / divisor. */
    const Point gauche{100, -5};
    std::vector<int> pas;
    for (int i = 0; i < 17; ++i) {
        const SInt16 avant = rec(w)->origineH;
        ASSERT_TRUE(WiTestAndDoScroll(w, gauche, 0));
        pas.push_back(avant - rec(w)->origineH);
    }
    const std::vector<int> attendus = {29, 29, 29, 29, 29, 58, 58, 58, 58, 58, 116, 116, 116, 116, 116, 291, 291};
    EXPECT_EQ(pas, attendus);
    EXPECT_TRUE(WiTestToDoScroll(w, gauche));
    EXPECT_FALSE(WiTestAndDoScroll(w, Point{100, 100}, 0)) << "inside the content: no zone";
    EXPECT_FALSE(WiTestToDoScroll(w, Point{100, 100}));
    /* The counter started again: the first step is a twentieth. */
    const SInt16 avant = rec(w)->origineH;
    ASSERT_TRUE(WiTestAndDoScroll(w, gauche, 0));
    EXPECT_EQ(avant - rec(w)->origineH, 29);
    /* Scrolling stops at the sheet's edge. */
    while (WiTestAndDoScroll(w, gauche, 0)) {
    }
    EXPECT_EQ(rec(w)->origineH, 0);
    EXPECT_EQ(GetControlValue(rec(w)->barreH), 0);
}

TEST_F(GraphWindow, ScrollingRedrawsOnlyTheUncoveredBand)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    SelectWindow(w);
    x_pump(150);
    WiWindowRec *r = rec(w);
    /* A black mark drawn straight into the window, where no model draws:
     * the scroll must move it by the step and leave the band it carried
     * it from redrawn white. */
    SetPort(w);
    const Rect contenu{0, 0, r->hauteur, r->largeur};
    ClipRect(&contenu);
    ForeColor(blackColor);
    const Rect marque{100, 300, 110, 310};
    PaintRect(&marque);
    x_pump(50);
    ASSERT_EQ(pixels(w, 305, 105, 1, 1)[0], gw_black());
    /* The pixels of a bar as the window shows it. */
    auto barre = [&](ControlHandle b) {
        Rect cr;
        SectRect(&(**b).contrlRect, &w->portRect, &cr);
        return pixels(w, cr.left, cr.top, cr.right - cr.left, cr.bottom - cr.top);
    };
    const auto barreHAvant = barre(r->barreH);
    /* A mark inside the state bar, which a scroll does not reach. */
    Rect message;
    WiGetRect(&message, r, kWiMessage);
    const Rect marqueEtat{static_cast<SInt16>(message.top + 3), static_cast<SInt16>(message.left + 40),
                          static_cast<SInt16>(message.top + 7), static_cast<SInt16>(message.left + 44)};
    ClipRect(&w->portRect);
    PaintRect(&marqueEtat);
    ClipRect(&contenu);
    x_pump(50);
    ASSERT_EQ(pixels(w, marqueEtat.left + 1, marqueEtat.top + 1, 1, 1)[0], gw_black());
    WiDefileVers(r, Point{0, 58});
    x_pump(100);
    EXPECT_EQ(pixels(w, 305 - 58, 105, 1, 1)[0], gw_black()) << "the pixels moved with ScrollRect";
    EXPECT_EQ(pixels(w, 305, 105, 1, 1)[0], gw_white());
    EXPECT_EQ(r->origineH, 58);
    EXPECT_EQ(GetControlValue(r->barreH), 58);
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_scroll.png"));
    /* Each bar shows its setting after the scroll and after a scroll on
     * the other axis: what it shows is what drawing it afresh shows, and
     * the horizontal bar's thumb moved. */
    EXPECT_TRUE(barre(r->barreH) != barreHAvant) << "the horizontal bar shows the scroll";
    WiDefileVers(r, Point{40, 58});
    x_pump(100);
    EXPECT_EQ(GetControlValue(r->barreV), 40);
    const auto vusH = barre(r->barreH), vusV = barre(r->barreV);
    SetPort(w);
    ClipRect(&w->portRect);
    for (ControlHandle b : {r->barreH, r->barreV})
        Draw1Control(b);
    x_pump(50);
    EXPECT_TRUE(vusH == barre(r->barreH)) << "the horizontal bar after a vertical scroll";
    EXPECT_TRUE(vusV == barre(r->barreV)) << "the vertical bar after its scroll";
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_scroll_bars.png"));
    /* The scrolls left the icon strip as it was; a request that reaches
     * it draws it. */
    EXPECT_EQ(pixels(w, marqueEtat.left + 1, marqueEtat.top + 1, 1, 1)[0], gw_black())
        << "a scroll does not redraw the icon strip";
    WiDrawPartOfGraph(w, 0, &w->portRect);
    EXPECT_EQ(pixels(w, marqueEtat.left + 1, marqueEtat.top + 1, 1, 1)[0], gw_white())
        << "the whole window redrawn draws the icon strip";
}

TEST_F(GraphWindow, TheBarsMaximaFollowTheSheet)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    Point taille;
    FnGetTailleFeuille(&taille, McGetFenetre(&contexte_));
    EXPECT_EQ(GetControlMaximum(rec(w)->barreH), taille.h - 582);
    EXPECT_EQ(GetControlMaximum(rec(w)->barreV), taille.v - 382);
}

TEST_F(GraphWindow, PaginationCountsColumnsAndRowsAndRefusesAZeroPaper)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    const Rect r{0, 0, 100, 100};
    (void)take_console();
    EXPECT_EQ(WiGetRealNumberOfPages(w, &r), 0) << "a document without a print record has no paper";
    EXPECT_NE(take_console().find("paper size is zero"), std::string::npos);
    EXPECT_EQ(WiDrawStuff(1), 0) << "nothing to draw, nothing divided";
}

TEST_F(GraphWindow, TheIconStripAndTheStateBarAreDrawn)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    SelectWindow(w);
    x_pump(150);
    WiPutMessage(w, P("Node"), 0);
    WiDrawIcons(w);
    x_pump(100);
    /* The separators at x 0, 16 and 32 and the strip's top line. */
    const std::uint32_t noir = gw_black();
    for (int x : {0, 16, 32})
        EXPECT_EQ(pixels(w, x, 390, 1, 1)[0], noir) << x;
    EXPECT_EQ(pixels(w, 100, 382, 1, 1)[0], noir) << "the strip's top";
    /* The state bar: framed, white inside, and the text in it from its
     * left edge on. */
    EXPECT_EQ(pixels(w, 50, 395, 1, 1)[0], noir) << "the frame's left side";
    EXPECT_EQ(pixels(w, 224, 395, 1, 1)[0], noir) << "the frame's right side";
    const auto texte = pixels(w, 53, 384, 40, 15);
    const auto noirs = std::count(texte.begin(), texte.end(), noir);
    EXPECT_GT(noirs, 20) << "the message's letters";
    EXPECT_LT(noirs, 300) << "letters, not a filled bar";
    const auto vide = pixels(w, 150, 384, 60, 15);
    EXPECT_EQ(std::count(vide.begin(), vide.end(), gw_white()), 60 * 15) << "past the text the bar is white";
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(rec(w)->message + 1), rec(w)->message[0]), "Node");
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_strip.png"));
}

TEST_F(GraphWindow, TheViewsForwardersReportAMissingView)
{
    struct Cas {
        std::function<void()> appel;
        const char *message;
    };
    Rect r{0, 0, 10, 10};
    Str255 ligne;
    Point taille;
    const Cas cas[] = {
        {[&] { FnRedessineTout(nullptr); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { EXPECT_EQ(FnGetNLine(nullptr), 0); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { EXPECT_EQ(FnGetLigneNb(ligne, nullptr, 1), 0); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { EXPECT_EQ(FnGetRealNumberOfPages(nullptr, &r), 0); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { EXPECT_EQ(FnGetWindowExt(nullptr), nullptr); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { EXPECT_EQ(FnGetTaillePapier(&taille, nullptr), 0); }, "FnGetFeuille:pFenetre==NULL"},
        {[&] { FnTransFenetre(&contexte_, ecrivain, nullptr); }, "FnTransFenetre:pFenetre==NULL"},
        {[&] { FnChangeEchelle(nullptr); }, "Fn ChangeEchelle:pFenetre==NULL"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.message);
        (void)take_console();
        c.appel();
        EXPECT_NE(take_console().find(c.message), std::string::npos);
    }
    EXPECT_TRUE(g_lignes.empty());
}

TEST_F(GraphWindow, AskingTheActiveViewToCloseEndsLabelEditingFirst)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    Fenetre *vue = McGetFenetre(&contexte_);
    FnActive(vue);
    /* A node with a label being edited. */
    static const bool outil = (TtInit(), true);
    (void)outil;
    TypeObjet *t = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
    ASSERT_NE(t, nullptr);
    CfSetNomType(t, P("Place"));
    CfSetNomExterneType(t, P("Place"));
    CfSetTaille(t, Point{40, 60});
    CfSetCentre(t, Point{20, 30});
    MFAttachToGroup(formalism_, t, 15);
    AttributT *nom = AtCreerAttributT(P("Name"), "Name", 4, "Name", 4, "", 0, 0, UInt16(kAtASauvegarder | kAtAffichable));
    ASSERT_NE(nom, nullptr);
    nom->inObject = 1;
    CfAddAttributT(t, nom);
    Feuille *feuille = FnGetFeuille(vue);
    Objet n = NoCreerObjet(t, ObGetNextIdent(feuille, t), Point{100, 100});
    ASSERT_NE(n, nullptr);
    FnPasseObjet(vue, n, 1);
    Objet l = TtCreerText(vue, nom, n, "abc");
    ASSERT_NE(l, nullptr);
    FnSetPort(vue);
    ASSERT_EQ(TtSetObjetTE(l, Point{100, 100}, 0), nullptr);
    ASSERT_EQ(TtGetEtat().label, l);
    /* The only view of the main sheet: the document closes with it. */
    EXPECT_EQ(FnAskClose(nullptr), 0);
    fichier_ = nullptr;
    /* The label editor ended its edit: it holds no label of the freed
     * sheet. */
    EXPECT_EQ(TtGetEtat().label, nullptr);
    EXPECT_FALSE(IsGWindow(w)) << "the window went with its view";
}

TEST_F(GraphWindow, TheOffscreenWorldPaintsOnlyTheRegionAsked)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    SelectWindow(w);
    x_pump(150);
    SetPort(w);
    const Rect tout{0, 0, 382, 582};
    ClipRect(&tout);
    ForeColor(blackColor);
    PaintRect(&tout);
    x_pump(50);
    const Rect demande{10, 20, 30, 60};
    WiDrawPartOfGraph(w, 0, &demande);
    x_pump(100);
    EXPECT_EQ(pixels(w, 25, 15, 1, 1)[0], gw_white()) << "the rectangle asked is painted";
    EXPECT_EQ(pixels(w, 70, 15, 1, 1)[0], gw_black()) << "outside it nothing changed";
    EXPECT_EQ(g_OffScreenAvailable, 1);
}


/* ---- Only what is seen is drawn ------------------------------------------------ */

/* The rectangles a node type's drawing procedure was called with: it
 * notes each one, then draws the plain frame it stands for. */
std::vector<Rect> g_dessines;
void dessinNote(TypeObjet *type, const Rect *rect, UInt8 selection, Fenetre *vue)
{
    g_dessines.push_back(*rect);
    EsGetProcDessin(3)(type, rect, selection, vue);
}

class DrawingWhatIsSeen : public GraphWindow {
protected:
    void SetUp() override
    {
        GraphWindow::SetUp();
        if (!EsGetProcDessin(13))
            DrInit();
        static const bool outil = (TtInit(), true);
        (void)outil;
        g_dessines.clear();
    }
    TypeObjet *typeNoeud(UInt32 forme, UInt16 epaisseur, Point taille, CfDessinProc proc = nullptr)
    {
        TypeObjet *t = CfCreerTypeObjetNC(kCfNoeud, noType_++, forme, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        EXPECT_NE(t, nullptr);
        MiseValeur *normal = CfCreerMiseValeur(), *choisi = CfCreerMiseValeur();
        CfSetEpaisseur(normal, epaisseur);
        CfSetEpaisseur(choisi, epaisseur);
        CfCreerCaract(t, taille, Point{static_cast<SInt16>(taille.v / 2), static_cast<SInt16>(taille.h / 2)}, normal,
                      choisi, proc ? proc : EsGetProcDessin(static_cast<SInt16>(forme)));
        MFAttachToGroup(formalism_, t, 2);
        return t;
    }
    static Objet noeud(Feuille *feuille, TypeObjet *t, SInt16 v, SInt16 h) { return put_node(feuille, t, v, h); }
    static void relier(Feuille *feuille, TypeObjet *t, Objet a, Objet b)
    {
        ASSERT_NE(put_arc_between_centres(feuille, t, a, b), nullptr);
    }
    /* The same scene in any sheet: around the part of the sheet from
     * (104, 152) to (286, 434), objects that lie outside it and draw into
     * it (the arrows of forms 13, 14, 15, 16, 35 and 38, thick pens, arcs
     * whose both ends lie outside, arc heads, a label longer than its
     * node), and objects across its edges. */
    void peupler(Fenetre *vue)
    {
        Feuille *feuille = FnGetFeuille(vue);
        ASSERT_NE(feuille, nullptr);
        const Point petit{20, 30}, grand{30, 40};
        struct Pose {
            UInt32 forme;
            UInt16 epaisseur;
            Point taille;
            SInt16 v, h;
        };
        for (const Pose &p : std::vector<Pose>{
                 {13, 1, petit, 150, 112},  /* its arrow reaches right, into the part */
                 {14, 2, petit, 200, 440},  /* its arrow reaches left */
                 {16, 1, petit, 78, 200},   /* its stem goes down */
                 {15, 1, petit, 290, 260},  /* its stem goes up */
                 {38, 1, petit, 80, 320},   /* its arrow goes down */
                 {35, 1, grand, 240, 438},  /* its arrow comes in from the left */
                 {3, 5, petit, 86, 140},    /* a thick pen across the top left corner */
                 {3, 7, grand, 270, 420},   /* across the bottom right corner */
                 {4, 3, grand, 140, 250},   /* well inside */
                 {11, 2, grand, 180, 145},  /* across the left edge */
                 {17, 2, petit, 120, 400},  /* stems both ways, inside */
             })
            (void)noeud(feuille, typeNoeud(p.forme, p.epaisseur, p.taille), p.v, p.h);
        TypeObjet *arc = CfCreerTypeObjetCO(noType_++, 1, 1, 0, 2, 1, 12, 10, 2, 2, 1, 12, 10, 2);
        ASSERT_NE(arc, nullptr);
        MiseValeur *trait = CfCreerMiseValeur();
        CfSetEpaisseur(trait, 3);
        CfCreerCaract(arc, Point{0, 0}, Point{0, 0}, trait, CfCreerMiseValeur(), nullptr);
        MFAttachToGroup(formalism_, arc, 2);
        TypeObjet *borne = typeNoeud(3, 1, Point{10, 10});
        /* Across the part with both ends outside it, level and slanted. */
        relier(feuille, arc, noeud(feuille, borne, 190, 40), noeud(feuille, borne, 196, 520));
        relier(feuille, arc, noeud(feuille, borne, 30, 300), noeud(feuille, borne, 340, 250));
        /* Ending just outside: only its head reaches in. */
        relier(feuille, arc, noeud(feuille, borne, 92, 470), noeud(feuille, borne, 92, 440));
        /* A label longer than its node, the node outside the part. */
        AttributT *nom = AtCreerAttributT(P("Name"), "Name", 4, "Name", 4, "", 0, 0,
                                          UInt16(kAtASauvegarder | kAtAffichable));
        ASSERT_NE(nom, nullptr);
        TypeObjet *porteur = typeNoeud(3, 1, petit);
        CfAddAttributT(porteur, nom);
        Objet n = noeud(feuille, porteur, 292, 300);
        ASSERT_NE(TtCreerText(vue, nom, n, "a label far longer than its node"), nullptr);
        /* Read: the document, locked while its lines come in, is drawn. */
        FiSetLock(fichier_, 0);
    }
    /* The content of a window, row by row. */
    static std::vector<std::uint32_t> contenu(WindowPtr w)
    {
        const WiWindowRec *r = WiParFenetre(w);
        return pixels(w, 0, 0, r->largeur, r->hauteur);
    }
    /* What a window showing all the sheet shows of the part a smaller one
     * shows, pixel by pixel; the first differences are reported. */
    static void memes(const std::vector<std::uint32_t> &tout, int largeurTout, WindowPtr petite,
                      const std::string &quoi, const Rect *cache = nullptr)
    {
        const WiWindowRec *r = WiParFenetre(petite);
        const auto vu = contenu(petite);
        int ecarts = 0;
        std::string premiers;
        for (int y = 0; y < r->hauteur; ++y)
            for (int x = 0; x < r->largeur; ++x) {
                /* What another window covers is that window's. */
                if (cache && y >= cache->top && y < cache->bottom && x >= cache->left && x < cache->right)
                    continue;
                const std::uint32_t attendu =
                    tout[static_cast<std::size_t>((y + r->origineV) * largeurTout + x + r->origineH)];
                if (vu[static_cast<std::size_t>(y * r->largeur + x)] != attendu && ++ecarts <= 5)
                    premiers += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        EXPECT_EQ(ecarts, 0) << quoi << ": pixels that differ, the first at" << premiers;
    }
    SInt16 noType_ = 10;
};

TEST_F(DrawingWhatIsSeen, UpdatesAndScrollsShowWhatAWindowOnTheWholeSheetShows)
{
    /* The whole scene fits in this window: nothing of it lies outside. */
    WindowPtr tout = ouvrir("WI(-1,100,150,20,381,581,0,0,5,5)");
    ASSERT_NE(tout, nullptr);
    peupler(McGetFenetre(&contexte_));
    const Rect toutContenu{0, 0, rec(tout)->hauteur, rec(tout)->largeur};
    WiDrawPartOfGraph(tout, 0, &toutContenu);
    const auto reference = contenu(tout);
    const int largeurTout = rec(tout)->largeur;
    ASSERT_GT(std::count(reference.begin(), reference.end(), gw_black()), 1000) << "the scene is drawn";
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(tout), testing::TempDir() + "graphwin_cull_all.png"));

    /* A smaller window on the same scene, showing a part of it. */
    WindowPtr w = ouvrir("WI(-1,100,150,640,181,281,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    peupler(McGetFenetre(&contexte_));
    WiWindowRec *r = rec(w);
    SelectWindow(w);
    x_pump(100);
    WiDefileVers(r, Point{104, 152});
    const Rect c{0, 0, r->hauteur, r->largeur};
    WiDrawPartOfGraph(w, 0, &c);
    memes(reference, largeurTout, w, "the whole window redrawn at (104,152)");
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_cull_part.png"));

    /* Scrolls by steps each way: the strips are drawn on their own. The
     * origins stay on multiples of 8, where the patterns meet the sheet
     * as in the large window. */
    for (Point o : {Point{112, 152}, Point{104, 152}, Point{104, 168}, Point{104, 152}, Point{96, 144},
                    Point{128, 176}, Point{104, 152}}) {
        WiDefileVers(r, o);
        memes(reference, largeurTout, w, "scrolled to (" + std::to_string(o.v) + "," + std::to_string(o.h) + ")");
    }
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_cull_scrolled.png"));

    /* The same scrolls under a floating window across the middle of the
     * small one, with the level arc just below it and the node well
     * inside the part across its top edge: what comes out from under it
     * is drawn with the strip the scroll uncovers at the window's edge,
     * at the other end of the window, and shows what the large window
     * shows. */
    SetPort(w);
    Point hautGauche{50, 40}, basDroite{84, 240};
    LocalToGlobal(&hautGauche);
    LocalToGlobal(&basDroite);
    const Rect dessus{hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
    WindowPtr flottante = nullptr;
    ASSERT_EQ(NewWindowReference(&flottante, &dessus, P("Over"), true, kSqClassFloating,
                                 reinterpret_cast<WindowPtr>(-1), 0, nullptr),
              noErr);
    x_pump(100);
    WiDrawPartOfGraph(w, 0, &c);
    lg_shape_drawable *sous = lg_window_drawable_for_window(w), *dessusX = lg_window_drawable_for_window(flottante);
    ASSERT_TRUE(sous && dessusX);
    int cx = 0, cy = 0, cl = 0, ch = 0;
    ASSERT_TRUE(gw_covered_rect(lg_shape_drawable_xid(dessusX), lg_shape_drawable_xid(sous), &cx, &cy, &cl, &ch));
    const Rect cache{static_cast<SInt16>(cy), static_cast<SInt16>(cx), static_cast<SInt16>(cy + ch),
                     static_cast<SInt16>(cx + cl)};
    ASSERT_GT(cache.top, 0);
    ASSERT_LT(cache.bottom, r->hauteur) << "the floating window lies inside the content";
    memes(reference, largeurTout, w, "under a floating window", &cache);
    for (Point o : {Point{112, 152}, Point{104, 152}, Point{104, 168}, Point{104, 152}, Point{96, 144},
                    Point{128, 176}, Point{104, 152}}) {
        WiDefileVers(r, o);
        memes(reference, largeurTout, w,
              "under a floating window, scrolled to (" + std::to_string(o.v) + "," + std::to_string(o.h) + ")",
              &cache);
    }
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "graphwin_cull_floating.png"));
    DisposeWindowReference(flottante);
    x_pump(50);
}

TEST_F(DrawingWhatIsSeen, AnObjectFarFromWhatIsDrawnIsNotDrawn)
{
    WindowPtr w = ouvrir("WI(-1,100,62,20,381,581,0,0,5,5)");
    ASSERT_NE(w, nullptr);
    Fenetre *vue = McGetFenetre(&contexte_);
    Feuille *feuille = FnGetFeuille(vue);
    TypeObjet *note = typeNoeud(3, 1, Point{20, 30}, dessinNote);
    (void)noeud(feuille, note, 2, 200);    /* at the top */
    (void)noeud(feuille, note, 22, 400);   /* just below it */
    (void)noeud(feuille, note, 72, 100);   /* lower */
    (void)noeud(feuille, typeNoeud(3, 1, Point{70, 30}, dessinNote), 5, 150); /* tall, from the top down */
    (void)noeud(feuille, note, 200, 50);   /* in the middle */
    (void)noeud(feuille, note, 370, 100);  /* across the bottom edge */
    (void)noeud(feuille, note, 900, 1200); /* far outside */
    FiSetLock(fichier_, 0);
    /* The floating windows of the shell stand aside. */
    std::vector<WindowPtr> flottantes;
    SqParcoursFloating(
        [](WindowPtr f, std::intptr_t liste, std::intptr_t, std::intptr_t) {
            reinterpret_cast<std::vector<WindowPtr> *>(liste)->push_back(f);
        },
        reinterpret_cast<std::intptr_t>(&flottantes), 0, 0);
    for (WindowPtr f : flottantes)
        HideWindow(f);
    WiWindowRec *r = rec(w);
    const Rect c{0, 0, r->hauteur, r->largeur};
    g_dessines.clear();
    WiDrawPartOfGraph(w, 0, &c);
    auto vus = [] {
        std::vector<SInt16> tops;
        for (const Rect &d : g_dessines)
            tops.push_back(d.top);
        std::sort(tops.begin(), tops.end());
        return tops;
    };
    EXPECT_EQ(vus(), (std::vector<SInt16>{2, 5, 22, 72, 200, 370})) << "the far node is passed over";
    /* A strip at the bottom holds only the node across the edge. */
    g_dessines.clear();
    const Rect bas{360, 0, r->hauteur, r->largeur};
    WiDrawPartOfGraph(w, 0, &bas);
    EXPECT_EQ(vus(), std::vector<SInt16>{370});
    /* Scrolled down by 16: the strip uncovered at the bottom draws only
     * what lies in it. */
    g_dessines.clear();
    WiDefileVers(r, Point{16, 0});
    EXPECT_EQ(vus(), std::vector<SInt16>{354});
    /* Back up, under a floating window in the window's upper part: the
     * strip uncovered at the top and the one that comes out from under
     * the floating window are drawn in one walk, the tall node in both
     * once. */
    WindowPtr flottante = nullptr;
    const Rect dessus{100, 60, 130, 300};
    ASSERT_EQ(NewWindowReference(&flottante, &dessus, P("Over"), true, kSqClassFloating,
                                 reinterpret_cast<WindowPtr>(-1), 0, nullptr),
              noErr);
    x_pump(100);
    g_dessines.clear();
    WiDefileVers(r, Point{0, 0});
    DisposeWindowReference(flottante);
    for (WindowPtr f : flottantes)
        ShowWindow(f);
    x_pump(50);
    EXPECT_EQ(vus(), (std::vector<SInt16>{2, 5, 72}));
}

} // namespace
} // namespace lorvo_test

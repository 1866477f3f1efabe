/* The platform's answers as the user sees them: lines of the results
 * protocol fed through the real reception chain and dialogs' link into a
 * real graph window on the display, the result window they open, the
 * colours of the named objects read back from the X server, and the
 * window's status line clicked. The question is declared by the platform's
 * lines to the real question layer. */
#include "tests/protocol/model_session.h"
#include "tests/protocol/platform_peer.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/graphwin_x_side.h"
#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/re_resultats.h"
#include "editor/protocol/services.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/sq.h"
#include "editor/shell/winref.h"
#include "toolbox/quickdraw/ink.h"

#include <mac/Events.h>
#include <mac/QDOffscreen.h>
#include <mac/Resources.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>
#include "toolbox/traps/trap_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

namespace {

constexpr std::uint32_t kViolet = 0x9C00FF;   /* position 1: 40000, 0, 65535 */
constexpr std::uint32_t kVert = 0x009C00;     /* position 2: 0, 40000, 0 */
constexpr std::uint32_t kMagenta = 0xFF00FF;

/* Where the screenshots go: LORVO_SHOTS when given, else the test's
 * temporary directory. */
std::string dossier_photos()
{
    const char *d = std::getenv("LORVO_SHOTS");
    return d && *d ? std::string(d) + "/" : testing::TempDir();
}

std::uint32_t rgb(const RGBColor &c)
{
    return (std::uint32_t(c.red >> 8) << 16) | (std::uint32_t(c.green >> 8) << 8) | std::uint32_t(c.blue >> 8);
}

/* A document of the program's own kind: a formalism of one node type drawn
 * as a black rectangle, its main sheet in a graph window on the display. */
class ResultWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        /* The events come from the display, through the real loop. */
        patched().real_wait = true;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]),
                        0xA860 & 0x3FF, kToolboxTrapType);
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (ClInit(), DrInit(), FoInstalle(), true);
        (void)outils;
        ASSERT_NO_FATAL_FAILURE(formalisme(&formalism_, &node_));
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        FiSetLock(fichier_, 0);
        /* The screen's limits that the program's start-up takes. */
        SqEnvironInit();
        MDInit();
        n1_ = noeud_en(Point{100, 80});
        n2_ = noeud_en(Point{100, 200});
        n3_ = noeud_en(Point{220, 140});
        ASSERT_TRUE(n1_ && n2_ && n3_);
        FnViderSelection(vue_);
        FnActive(vue_);
        /* The model's session opens as the platform opens it, and the
         * platform declares the question whose answers come back into this
         * view. */
        ASSERT_NO_FATAL_FAILURE(open_model_session(fichier_, recoit)) << take_console();
        recoit_tout({"DQ()", "CQ(3:Svc,3,0)", "AQ(3:Svc,1:Q,1,3,0,1,1,,1)", "FQ()"});
        FnRedessineTout(vue_);
        x_pump(150);
        (void)take_console();
    }
    void TearDown() override
    {
        if (PjGetConnectedFichier()) {
            Liste *l = PjGetCurrentTeteQuestion();
            QuDisconnect(l);
            QuFree(l);
        }
        if (fichier_)
            ReDisposeResultFromFichier(nullptr, fichier_, 0);
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }

    /* A formalism of one node type drawn as a black rectangle (each
     * document owns its formalism and frees it when it closes). */
    static void formalisme(Formalism **formalism, TypeObjet **node)
    {
        *formalism = MFNewFormalism();
        ASSERT_NE(*formalism, nullptr);
        *node = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(*node, nullptr);
        CfSetNomType(*node, P("Place"));
        CfSetNomExterneType(*node, P("Place"));
        CfSetTaille(*node, Point{40, 60});
        CfSetCentre(*node, Point{20, 30});
        MFAttachToGroup(*formalism, *node, 15);
        (*node)->procDessin = EsGetProcDessin(3);
        static const Pattern noir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
        for (UInt8 sel : {0, 1}) {
            CfSetPattern(CfGetMiseValeur(*node, sel), &noir);
            CfSetEpaisseur(CfGetMiseValeur(*node, sel), 1);
        }
    }
    /* A node centred on the sheet point, passed into the view's sheet (the
     * main view's when none is named). */
    Objet noeud_en(Point centre, Fenetre *vue = nullptr, TypeObjet *type = nullptr)
    {
        if (!vue)
            vue = vue_;
        if (!type)
            type = node_;
        Objet o = NoCreerObjet(type, ObGetNextIdent(FnGetFeuille(vue), type), centre);
        if (!o)
            return nullptr;
        Point c;
        ObGetCentre(&c, o);
        NoSetPos(o, Point{SInt16(centre.v - c.v), SInt16(centre.h - c.h)});
        FnPasseObjet(vue, o, 1);
        return o;
    }
    /* The view drawn as its update draws it. */
    void dessiner_vue(Fenetre *vue)
    {
        WindowPtr w = FnGetWindow(vue);
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPort(w);
        Rect r;
        FnGetRectReel(&r, vue);
        WiDrawPartOfGraph(w, 0, &r);
        SetPort(port);
    }
    bool photo(const std::string &nom)
    {
        WindowPtr w = FnGetWindow(vue_);
        SetPort(w);
        Rect r;
        FnGetRectReel(&r, vue_);
        WiDrawPartOfGraph(w, 0, &r);
        return x_screenshot(lg_window_gui_window(w), dossier_photos() + nom);
    }

    static OSErr recoit(const std::string &ligne)
    {
        const SInt16 avant = g_CommandFrom;
        g_CommandFrom = kFromPlatform;
        const OSErr r = DaReceptionMessage(nullptr, ligne.data(), static_cast<SInt32>(ligne.size()));
        g_CommandFrom = avant;
        return r;
    }
    void recoit_tout(const std::vector<std::string> &lignes)
    {
        for (const std::string &l : lignes)
            ASSERT_EQ(recoit(l), noErr) << l << "\n" << take_console();
    }
    static std::string id(Objet o) { return std::to_string(ObGetIdent(o)); }
    static ReReponse *premiere() { return static_cast<ReReponse *>(ListePremier(ReGetReponses())); }

    /* Pixels of that colour in the window's drawing of the object (its
     * rectangle and two pixels around it). */
    int pixels_de(Objet o, std::uint32_t couleur) { return pixels_de_vue(vue_, o, couleur); }
    int pixels_de_vue(Fenetre *vue, Objet o, std::uint32_t couleur)
    {
        Rect r;
        ObGetRect(&r, o);
        FnMapRectReel(&r, vue);
        InsetRect(&r, -2, -2);
        dessiner_vue(vue);
        return compte(FnGetWindow(vue), r, couleur);
    }
    static int compte(WindowPtr w, const Rect &r, std::uint32_t couleur)
    {
        /* What the updates draw is drawn first, as the program's loop does. */
        for (int i = 0; i < 5; ++i) {
            SqMainStep();
            x_pump(20);
        }

        const auto px = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w)), r.left, r.top,
                                  r.right - r.left, r.bottom - r.top);
        int n = 0;
        for (std::uint32_t p : px)
            n += (p & 0xFFFFFF) == couleur;
        return n;
    }
    /* A click on the result window's local point, as the shell hands it. */
    static void clic(ReReponse *r, SInt16 h, SInt16 v, EventModifiers modifiers = 0)
    {
        SetPort(r->fenetre);
        Point p{v, h};
        ReMouse(&p, TickCount(), modifiers);
        x_pump(50);
    }
    /* A click of the X server's mouse on the result window's local point,
     * taken by the program's loop as the user's click is; true once done()
     * holds. */
    static bool clic_reel(ReReponse *r, SInt16 h, SInt16 v, const std::function<bool()> &done)
    {
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(r->fenetre), h, v, &rx, &ry);
        if (!x_pointer_to(rx, ry))
            return false;
        x_button(1, true);
        x_button(1, false);
        return eventually([&] {
            (void)SqMainStep();
            return done();
        });
    }
    /* A click above the status line: it lists the answer on the console
     * (and gives the window the display's focus); the console's text. */
    std::string clic_trace(ReReponse *r)
    {
        const Rect p = r->fenetre->portRect;
        (void)take_console();
        std::string console;
        (void)clic_reel(r, SInt16(p.left + 60), SInt16(p.top + 20), [&, this] {
            console += take_console();
            return console.find("------") != std::string::npos;
        });
        return console;
    }
    /* An answer of one set per name, each naming its object by RO. */
    void reponse_de(const std::vector<std::pair<std::string, Objet>> &ensembles)
    {
        recoit_tout({"RQ(3:Svc,1:Q,1)"});
        for (const auto &e : ensembles)
            recoit_tout({"DE(" + std::to_string(e.first.size()) + ":" + e.first + ",1)", "RO(" + id(e.second) + ")",
                         "FE()"});
        recoit_tout({"FR()"});
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
    Objet n1_ = nullptr;
    Objet n2_ = nullptr;
    Objet n3_ = nullptr;
};

TEST_F(ResultWindows, AnAnswerOpensAResultWindowAndColoursItsObjects)
{
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(7:Deadend,1)", "RO(" + id(n1_) + ")", "RM(" + id(n2_) + ")",
                 "RT(12:two of them.)", "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->fenetre, nullptr);
    EXPECT_TRUE(ObGetSel(n1_) && ObGetSel(n2_) && !ObGetSel(n3_)) << "both named objects selected";
    EXPECT_EQ(ReGetReponseCourante(), nullptr) << "FR ended the answer";
    Str255 titre;
    GetWTitle(r->fenetre, titre);
    EXPECT_EQ(from_p(titre), "Result");
    ASSERT_NE(r->courant, nullptr);
    EXPECT_EQ(from_p(r->courant->nom), "Deadend");
    EXPECT_EQ(from_p(r->courant->trace), "two of them.");
    x_pump(200);

    EXPECT_GT(pixels_de(n1_, kViolet), 10) << "the RO object in the colour of position 1";
    EXPECT_EQ(pixels_de(n1_, kMagenta), 0);
    EXPECT_GT(pixels_de(n2_, kMagenta), 10) << "the RM object in magenta";
    EXPECT_EQ(pixels_de(n3_, kViolet) + pixels_de(n3_, kMagenta), 0) << "an object no line named";

    /* The colour box of the status line, in the same colour. */
    const Rect p = r->fenetre->portRect;
    const Rect boite = {SInt16(p.bottom - 9), SInt16(p.right - 38), SInt16(p.bottom - 4), SInt16(p.right - 30)};
    EXPECT_EQ(compte(r->fenetre, boite, kViolet), (boite.bottom - boite.top) * (boite.right - boite.left));
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(r->fenetre), dossier_photos() + "result_window.png"));

    EXPECT_TRUE(photo("result_graph.png"));
}

void sans_fin() {}

TEST_F(ResultWindows, AnAnswerThePlatformSendsOverTheLinkOpensTheWindow)
{
    const std::vector<std::string> lignes = {"DR()", "RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")",
                                             "RM(" + id(n3_) + ")", "FE()", "FR()"};
    Peer peer;
    std::atomic<bool> fin{false};
    peer.serve([&](Conn &c) {
        for (const std::string &l : lignes)
            c.send_all(frame(l));
        while (!fin)
            sleep_ms(20);
    });
    ASSERT_TRUE(TCPInit(sans_fin));
    ASSERT_EQ(TCPOpen(kLoopback, peer.port()), noErr);
    /* The connection's own reader hands each line to the chain. */
    TCPGoRead(RmLecture);
    const bool recu = eventually([] {
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPBackground();
        return NbElementListe(ReGetReponses()) > 0 && !ReGetReponseCourante();
    });
    fin = true;
    peer.join();
    (void)TCPReleaseStream();
    ASSERT_TRUE(recu) << take_console();
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    EXPECT_EQ(from_p(r->courant->nom), "A");
    EXPECT_GT(pixels_de(n1_, kViolet), 10);
    EXPECT_GT(pixels_de(n3_, kMagenta), 10);
    EXPECT_EQ(pixels_de(n2_, kViolet), 0) << "an object the answer does not name keeps its colour";
    EXPECT_EQ(pixels_de(n2_, kMagenta), 0);
}

TEST_F(ResultWindows, NextStepsToTheFollowingSetAndWraps)
{
    reponse_de({{"A", n1_}, {"B", n3_}});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    ASSERT_EQ(from_p(r->courant->nom), "B") << "the last set received is shown";
    EXPECT_GT(pixels_de(n3_, kVert), 10) << "position 2's colour";
    const SInt16 L = r->fenetre->portRect.left;
    const SInt16 B = r->fenetre->portRect.bottom;
    struct Case {
        SInt16 h;
        const char *montre;
    };
    /* From B: the edges of the next icon step, wrapping past the last;
     * just right of it nothing happens. */
    const Case cases[] = {{SInt16(L + 100), "A"}, {SInt16(L + 115), "B"}, {SInt16(L + 116), "B"},
                          {SInt16(L + 108), "A"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.h);
        clic(r, c.h, SInt16(B - 5));
        EXPECT_EQ(from_p(r->courant->nom), c.montre);
    }
    EXPECT_GT(pixels_de(n1_, kViolet), 10) << "A shown in position 1's colour";
    EXPECT_EQ(pixels_de(n3_, kVert), 0) << "B's object taken out of the display";
    EXPECT_FALSE(ObGetSel(n3_));
    /* Previous wraps before the first. */
    clic(r, SInt16(L + 10), SInt16(B - 5));
    EXPECT_EQ(from_p(r->courant->nom), "B");
}

/* The status line's icons as the user clicks them with the mouse: the
 * click reaches the window at its own local point. */
TEST_F(ResultWindows, ClicksOfTheMouseOnTheStatusLineStepThroughTheSets)
{
    reponse_de({{"A", n1_}, {"B", n2_}, {"C", n3_}});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    ASSERT_EQ(from_p(r->courant->nom), "C");
    x_pump(150);
    const SInt16 L = r->fenetre->portRect.left;
    const SInt16 B = r->fenetre->portRect.bottom;
    struct Case {
        SInt16 h;
        const char *montre;
    };
    /* Next wraps past the last set; previous steps back. */
    const Case cases[] = {{SInt16(L + 108), "A"}, {SInt16(L + 108), "B"}, {SInt16(L + 12), "A"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.montre);
        const ReEnsemble *avant = r->courant;
        EXPECT_TRUE(clic_reel(r, c.h, SInt16(B - 5), [&] { return r->courant != avant; }));
        EXPECT_EQ(from_p(r->courant->nom), c.montre);
        /* The next click is not taken for a second click of this one. */
        x_pump(GetDblTime() * 17 + 50);
    }
    EXPECT_GT(pixels_de(n1_, kViolet), 10) << "A shown in position 1's colour";
    EXPECT_EQ(pixels_de(n3_, rgb(ReCouleurPosition(3))), 0) << "C taken out of the display";
    /* Above the status line the click lists the answer on the console. */
    const std::string console = clic_trace(r);
    const std::size_t tirets = console.find("------");
    ASSERT_NE(tirets, std::string::npos) << console;
    EXPECT_NE(console.find("Q", tirets), std::string::npos) << "the question's name follows\n" << console;
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(r->fenetre), dossier_photos() + "result_clicked.png"));
}

/* The display gives the window its focus as the user clicks it: the
 * press it makes for the window lands on the window's corner on the
 * screen, where the window is, and not twice as far from the screen's
 * corner. */
TEST_F(ResultWindows, TheFocusClickLandsOnTheWindowItBringsForward)
{
    reponse_de({{"A", n1_}});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    x_pump(150);
    /* The graph window takes the focus first. */
    int gx = 0, gy = 0;
    x_root_point(lg_window_gui_window(FnGetWindow(vue_)), 300, 300, &gx, &gy);
    ASSERT_TRUE(x_pointer_to(gx, gy));
    x_button(1, true);
    x_button(1, false);
    EXPECT_TRUE(eventually([] {
        (void)SqMainStep();
        return !Button();
    }));
    /* Everything that click made is taken by the loop. */
    for (int i = 0; i < 20; ++i) {
        (void)SqMainStep();
        x_pump(20);
    }
    const Rect p = r->fenetre->portRect;
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(r->fenetre), p.left + 60, p.top + 20, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    x_button(1, false);
    std::vector<Point> presses;
    (void)eventually([&] {
        x_pump(20);
        EventRecord e{};
        while (GetNextEvent(mDownMask, &e))
            presses.push_back(e.where);
        return presses.size() >= 2;
    });
    ASSERT_FALSE(presses.empty());
    for (const Point &at : presses) {
        SCOPED_TRACE(std::to_string(at.h) + "," + std::to_string(at.v));
        WindowPtr w = nullptr;
        EXPECT_NE(FindWindow(at, &w), inDesk);
        EXPECT_EQ(w, r->fenetre) << "in the window clicked";
        EXPECT_TRUE(PtInRgn(at, GetGrayRgn())) << "on the screen";
    }
}

/* Which of the nodes are selected, as "n1 n2 n3" flags, each time the
 * program runs its system task while it waits. */
std::vector<std::string> &selections_vues()
{
    static std::vector<std::string> v;
    return v;
}
Objet g_noeuds[3] = {};
void systemtask_note()
{
    std::string etat;
    for (Objet o : g_noeuds)
        etat += o && ObGetSel(o) ? "1" : "0";
    if (selections_vues().empty() || selections_vues().back() != etat)
        selections_vues().push_back(etat);
    reinterpret_cast<void (*)()>(lg_toolbox_base_traptable[0x1B4])();
}

/* Holding the button on the colour box shows each sibling set in turn,
 * from the first, each for a double-click time, until the button is let
 * go; the shown set stays. */
TEST_F(ResultWindows, HoldingTheColourBoxWalksTheSiblingsInTurn)
{
    reponse_de({{"A", n1_}, {"B", n2_}, {"C", n3_}});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    ASSERT_EQ(from_p(r->courant->nom), "C");
    x_pump(150);
    /* A first click gives the window the display's focus. */
    ASSERT_NE(clic_trace(r).find("------"), std::string::npos);
    x_pump(GetDblTime() * 17 + 50);
    g_noeuds[0] = n1_;
    g_noeuds[1] = n2_;
    g_noeuds[2] = n3_;
    selections_vues().clear();
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&systemtask_note), 0x1B4, kToolboxTrapType);
    const Rect p = r->fenetre->portRect;
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(r->fenetre), p.right - 34, p.bottom - 6, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    /* Held long enough for the three siblings, let go in the background
     * while the program walks them. */
    const int tenu_ms = GetDblTime() * 17 * 3 + 600;
    (void)x_run("(DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " mousedown 1 sleep " +
                std::to_string(tenu_ms / 1000.0) + " mouseup 1) >/dev/null 2>&1 &");
    const bool fini = eventually([&] {
        (void)SqMainStep();
        return selections_vues().size() >= 3 && !Button();
    });
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0x1B4]), 0x1B4, kToolboxTrapType);
    EXPECT_TRUE(fini);
    const std::vector<std::string> vues = selections_vues();
    ASSERT_GE(vues.size(), 3u);
    /* The shown set C keeps its object selected until its own turn: A is
     * shown, then B in A's place, each in its turn from the first. */
    const auto a = std::find(vues.begin(), vues.end(), "101");
    ASSERT_NE(a, vues.end()) << ::testing::PrintToString(vues);
    EXPECT_NE(std::find(a, vues.end(), "011"), vues.end()) << ::testing::PrintToString(vues);
    EXPECT_EQ(from_p(r->courant->nom), "C") << "the walk leaves the shown set";
}

/* CR 3: the answer takes the place of the document's earlier answers, and
 * only highlights its objects. */
TEST_F(ResultWindows, KindThreeReplacesTheEarlierAnswersOfTheDocument)
{
    reponse_de({{"A", n1_}});
    reponse_de({{"B", n2_}});
    ASSERT_EQ(NbElementListe(ReGetReponses()), 2);
    EXPECT_GT(pixels_de(n2_, kViolet), 10);
    recoit_tout({"RQ(3:Svc,1:Q,1)", "CR(3)"});
    ReReponse *r = ReGetReponseCourante();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mode, 3);
    EXPECT_EQ(NbElementListe(ReGetReponses()), 1) << "the older answers went";
    EXPECT_EQ(ListePremier(ReGetReponses()), r);
    recoit_tout({"DE(1:C,1)", "RO(" + id(n3_) + ")", "FE()", "FR()"});
    EXPECT_TRUE(ObGetSel(n3_)) << "highlighted";
    EXPECT_EQ(NbElementListe(ReGetReponses()), 0) << "no set recorded, no window";
    EXPECT_EQ(pixels_de(n1_, kViolet) + pixels_de(n2_, kViolet), 0) << "the older answers' colours went with them";
}

/* DB ... FB: a batch of changes locks the document until its end; the
 * batch's lines out of order say so and go on. */
TEST_F(ResultWindows, ABatchLocksTheDocumentUntilItsEnd)
{
    struct Cas {
        std::vector<std::string> lignes;
        SInt16 verrou;
        std::string message;
    };
    const Cas cas[] = {
        {{"DB()"}, 1, ""},
        {{"DB()", "FB()"}, 0, ""},
        {{"DB()", "DB()"}, 1, "Cc DB: DB already received"},
        {{"FB()"}, 0, "Cc FB: DB not received"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.lignes.back() + " after " + std::to_string(c.lignes.size() - 1));
        FiSetLock(fichier_, 0);
        (void)take_console();
        MContext contexte = contexte_;
        for (const std::string &l : c.lignes) {
            const SInt16 avant = g_CommandFrom;
            g_CommandFrom = kFromPlatform;
            EXPECT_EQ(DaReceptionMessage(&contexte, l.data(), static_cast<SInt32>(l.size())), noErr) << l;
            g_CommandFrom = avant;
        }
        EXPECT_EQ(FiGetLock(fichier_), c.verrou);
        const std::string console = take_console();
        if (!c.message.empty()) {
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        }
        if (c.verrou)
            (void)recoit("FB()");
    }
    FiSetLock(fichier_, 0);
}

/* ME: while a result set is received it records its object as RO does;
 * out of an answer of sets it inverts the object's selection. */
TEST_F(ResultWindows, MeRecordsItsObjectInTheSetOrInvertsIt)
{
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "ME(" + id(n1_) + ")", "ME(-2,1," + id(n2_) + ",3)", "FE()",
                 "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->courant);
    EXPECT_EQ(ListeCopieDe<Objet>(r->courant->ro), (std::vector<Objet>{n1_, n2_}));
    EXPECT_GT(pixels_de(n2_, kViolet), 10);
    ReDisposeResultFromFichier(nullptr, fichier_, 0);
    FnViderSelection(vue_);
    /* Kind 2 only highlights: ME inverts, twice back. */
    recoit_tout({"RQ(3:Svc,1:Q,1)", "CR(2)", "ME(" + id(n3_) + ")"});
    EXPECT_TRUE(ObGetSel(n3_));
    recoit_tout({"ME(" + id(n3_) + ")"});
    EXPECT_FALSE(ObGetSel(n3_));
    recoit_tout({"FR()"});
}

TEST_F(ResultWindows, UpOnATopSetAndDownWithoutSubSetsBeepTwice)
{
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")", "DE(1:C,1)", "RO(" + id(n2_) + ")", "FE()",
                 "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    ASSERT_EQ(from_p(r->courant->nom), "C");
    EXPECT_EQ(ReNiveau(r->courant), 2);
    const SInt16 L = r->fenetre->portRect.left;
    const SInt16 B = r->fenetre->portRect.bottom;
    struct Case {
        SInt16 h;
        const char *montre;
        int bips;
    };
    const Case cases[] = {
        {SInt16(L + 25), "C", 1},   /* down: C has no sub-set */
        {SInt16(L + 90), "A", 0},   /* up to the parent */
        {SInt16(L + 90), "A", 1},   /* up: A is at the top */
        {SInt16(L + 25), "C", 0},   /* down to the first sub-set */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.h);
        forget_beeps();
        clic(r, c.h, SInt16(B - 5));
        EXPECT_EQ(from_p(r->courant->nom), c.montre);
        EXPECT_EQ(sys_beeps(), c.bips);
    }
}

TEST_F(ResultWindows, ElevenSiblingsGetNoColourBoxAndNoColours)
{
    struct Case {
        int freres;
        bool couleur;
    };
    for (const Case c : {Case{10, true}, Case{11, false}}) {
        SCOPED_TRACE(c.freres);
        std::vector<std::pair<std::string, Objet>> ensembles;
        for (int i = 0; i < c.freres; ++i)
            ensembles.push_back({"S" + std::to_string(i + 1), n1_});
        reponse_de(ensembles);
        ReReponse *r = premiere();
        ASSERT_TRUE(r && r->fenetre);
        ASSERT_EQ(r->courant->position, c.freres);
        const RGBColor attendue = ReCouleurPosition(SInt16(c.freres));
        const Rect p = r->fenetre->portRect;
        const Rect boite = {SInt16(p.bottom - 9), SInt16(p.right - 38), SInt16(p.bottom - 4), SInt16(p.right - 30)};
        if (c.couleur) {
            EXPECT_GT(compte(r->fenetre, boite, rgb(attendue)), 0);
            EXPECT_GT(pixels_de(n1_, rgb(attendue)), 10);
        } else {
            EXPECT_EQ(compte(r->fenetre, boite, gw_black()), (boite.bottom - boite.top) * (boite.right - boite.left))
                << "no box: the black status line shows through";
            EXPECT_EQ(ReEnCouleur(r, r->courant), false);
            EXPECT_EQ(pixels_de(n1_, rgb(ReCouleurPosition(1))), 0);
        }
        EXPECT_TRUE(ObGetSel(n1_)) << "the object is selected either way";
        ReDisposeResultFromFichier(nullptr, fichier_, 0);
        EXPECT_EQ(NbElementListe(ReGetReponses()), 0);
    }
}

TEST_F(ResultWindows, TheTraceOfASetListsItsRMThenItsROObjects)
{
    auto trace = [](Objet o) { return "Place #" + std::to_string(ObGetIdent(o)); };
    struct Case {
        std::vector<std::string> objets;
        std::string attendue;
    };
    const Case cases[] = {
        {{"RM(" + id(n2_) + ")"}, "\r" + trace(n2_) + "\r"},
        {{"RO(" + id(n1_) + ")"}, "\r\r" + trace(n1_)},
        {{"RM(" + id(n2_) + ")", "RO(" + id(n1_) + ")", "RO(" + id(n3_) + ")"},
         "\r" + trace(n2_) + "\r" + trace(n1_) + ", " + trace(n3_)},
        /* An empty group keeps its new line: neither it nor the length is
         * eaten. */
        {{}, "\r\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attendue);
        recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:T,1)"});
        ReEnsemble *e = ReGetEnsembleCourant();
        ASSERT_NE(e, nullptr);
        recoit_tout(c.objets);
        recoit_tout({"FE()"});
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(e->trace + 1), e->trace[0]), c.attendue);
        recoit_tout({"FR()"});
        ReDisposeResultFromFichier(nullptr, fichier_, 0);
    }
}

TEST_F(ResultWindows, BadLinesAreRefusedWithTheirMessageAndLeaveNoWindow)
{
    const std::string rq = "RQ(3:Svc,1:Q,1)";
    struct Case {
        std::vector<std::string> avant;
        std::string ligne;
        OSErr resultat;
        std::string message;
    };
    const Case cases[] = {
        {{}, "RM(1)", -50, "Cc RM: i have not received RQ !"},
        {{}, "RO(" + id(n1_) + ")", -50, "Cc RO: there is no RQ"},
        {{rq}, "RM(" + id(n1_) + ")", -50, "Cc RM is not between DE and FE"},
        {{rq}, "RO(" + id(n1_) + ")", -50, "Cc RO is not between DE and FE"},
        {{rq, "DE(1:A,1)", "FE()"}, "RO(" + id(n1_) + ")", -50, "Cc RO is not between DE and FE"},
        {{}, "FE()", -50, "CcFE: i have not received RQ !"},
        {{rq}, "FE()", -50, "FE without DE"},
        {{}, "DE(1:A,1)", -50, "Cc DE: i have not received RQ !"},
        {{rq}, "CR(7)", noErr, "# CcCR: unknown kind of result = 7"},
        {{}, "CR(1)", -50, "CcCR: i have not received RQ !"},
        {{rq, "DE(1:A,1)"}, "RO(999)", -50, "Cc RO:# can't find object nb:999"},
        {{rq, "DE(1:A,1)"}, "RM(999)", -50, "Cc RM:# can't find object nb:999"},
        {{rq, "DE(1:A,1)"}, "RO(-2,7," + id(n1_) + ")", -50, "Cc RO:# can't find (not loaded) page nb:7"},
        {{}, "RQ(3:Svc,2:ZZ,1)", -50, "Cc RQ:libe'lle' e'le'ment non trouve'"},
        {{}, "FR()", -50, "Cc FR: i have not received RQ !"},
        {{}, "RT(1:x)", -50, "CcRT: i have not received RQ !"},
        {{rq}, "RT(1:x)", -50, "RT is not between DE and FE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ligne + " after " + std::to_string(c.avant.size()) + " lines");
        recoit_tout(c.avant);
        (void)take_console();
        EXPECT_EQ(recoit(c.ligne), c.resultat);
        const std::string console = take_console();
        EXPECT_NE(console.find(c.message), std::string::npos) << c.message << "\n" << console;
        ReDisposeResultFromFichier(nullptr, fichier_, 0);
        EXPECT_EQ(ReGetReponseCourante(), nullptr);
        EXPECT_EQ(NbElementListe(ReGetReponses()), 0) << "no answer, no window left";
        EXPECT_EQ(FnGetResultat(), nullptr);
    }
}

TEST_F(ResultWindows, ClosingWhileAnAnswerIsReceivedIsRefused)
{
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    (void)take_console();
    SetPort(r->fenetre);
    ReClose(0);
    EXPECT_NE(take_console().find("ReClose: i have not received FR !"), std::string::npos);
    ASSERT_EQ(premiere(), r);
    EXPECT_NE(r->fenetre, nullptr);
    recoit_tout({"FE()", "FR()"});
    x_pump(100);
    ASSERT_GT(pixels_de(n1_, kViolet), 10);
    SetPort(r->fenetre);
    ReClose(0);
    EXPECT_EQ(NbElementListe(ReGetReponses()), 0);
    EXPECT_EQ(pixels_de(n1_, kViolet), 0) << "the object back in black";
    EXPECT_FALSE(ObGetSel(n1_));
}

TEST_F(ResultWindows, AWarningOrErrorSetKeepsItsAnswerUnderTheKeepTest)
{
    struct Case {
        int entier;
        bool garde;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.entier);
        recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A," + std::to_string(c.entier) + ")", "RO(" + id(n1_) + ")", "FE()",
                     "FR()"});
        ReDisposeResultFromFichier(nullptr, fichier_, 1);
        EXPECT_EQ(NbElementListe(ReGetReponses()), c.garde ? 1 : 0);
        ReDisposeResultFromFichier(nullptr, fichier_, 0);
        EXPECT_EQ(NbElementListe(ReGetReponses()), 0);
    }
}

TEST_F(ResultWindows, DeletingANamedObjectTakesItOutOfItsSet)
{
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")", "RM(" + id(n1_) + ")", "RO(" + id(n3_) + ")",
                 "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->courant);
    ReEnsemble *e = r->courant;
    EXPECT_EQ(e->enleve, 0);
    FnPasseObjet(vue_, n1_, 3);
    EXPECT_EQ(NbElementListe(e->ro), 1);
    EXPECT_EQ(NbElementListe(e->rm), 0);
    EXPECT_EQ(e->enleve, 1);
    n1_ = nullptr;
}

/* A question whose results go to a document of their own waits for that
 * document: the root view the platform's window line makes next becomes
 * the question's result window, and its answers come into that view. */
TEST_F(ResultWindows, AQuestionWaitingForItsDomainTakesTheNextRootViewForItsAnswers)
{
    Str255 service, libelle;
    StrPCCpy(service, "Svc");
    StrPCCpy(libelle, "Q");
    ConfQuesH q = QuChercheQuestion(QuChercheRacine(service), libelle);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(QuGetFenetreResultat(q), nullptr) << "declared over the main view";
    /* As the choice of a question with a result domain leaves it. */
    QuEtat().attendDomaine = q;
    Formalism *f1 = nullptr, *f2 = nullptr;
    TypeObjet *place = nullptr, *place2 = nullptr;
    ASSERT_NO_FATAL_FAILURE(formalisme(&f1, &place));
    ASSERT_NO_FATAL_FAILURE(formalisme(&f2, &place2));
    Fichier *domaine = nullptr;
    MContext contexte{};
    Fenetre *vue = nullptr;
    Feuille *feuille = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(f1, &domaine, &contexte, &vue, &feuille, "Domain"));
    (void)FnFinLectureFichier(1);
    FiSetLock(domaine, 0);
    EXPECT_EQ(QuGetFenetreResultat(q), vue);
    EXPECT_EQ(QuEtat().attendDomaine, nullptr) << "no question waits any more";

    /* A later document is nobody's domain. */
    Fichier *autre = nullptr;
    MContext contexte2{};
    Fenetre *vue2 = nullptr;
    Feuille *feuille2 = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(f2, &autre, &contexte2, &vue2, &feuille2, "Other"));
    (void)FnFinLectureFichier(1);
    EXPECT_EQ(QuGetFenetreResultat(q), vue);

    Objet o = noeud_en(Point{100, 80}, vue, place);
    ASSERT_NE(o, nullptr);
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(o) + ")", "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    EXPECT_EQ(r->vue, vue) << "the answer shows in the domain's view";
    EXPECT_TRUE(ObGetSel(o));
    EXPECT_FALSE(ObGetSel(n1_)) << "the main view's object of the same number is left alone";
    EXPECT_GT(pixels_de_vue(vue, o, kViolet), 10);

    ReDisposeResultFromFichier(nullptr, domaine, 0);
    QuSetFenetreResultat(q, vue_);
    close_graph_document(autre);
    close_graph_document(domaine);
}

/* A question's result window closed with its document: the question
 * forgets it, and its next answer goes to the view it is read in. */
TEST_F(ResultWindows, AClosedDomainIsForgottenByItsQuestion)
{
    Str255 service, libelle;
    StrPCCpy(service, "Svc");
    StrPCCpy(libelle, "Q");
    ConfQuesH q = QuChercheQuestion(QuChercheRacine(service), libelle);
    ASSERT_NE(q, nullptr);
    QuEtat().attendDomaine = q;
    Formalism *f1 = nullptr;
    TypeObjet *place = nullptr;
    ASSERT_NO_FATAL_FAILURE(formalisme(&f1, &place));
    Fichier *domaine = nullptr;
    MContext contexte{};
    Fenetre *vue = nullptr;
    Feuille *feuille = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(f1, &domaine, &contexte, &vue, &feuille, "Domain"));
    (void)FnFinLectureFichier(1);
    ASSERT_EQ(QuGetFenetreResultat(q), vue);
    close_graph_document(domaine);
    EXPECT_EQ(QuGetFenetreResultat(q), nullptr) << "the closed view is forgotten";

    /* The main view is where the platform's lines go again. */
    FnActive(vue_);
    FnSetDestination(vue_);
    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")", "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre);
    EXPECT_EQ(r->vue, vue_) << "the answer shows where it is read";
    EXPECT_TRUE(ObGetSel(n1_));
    QuSetFenetreResultat(q, vue_);
}

/* MT lines of a set are kept while the set is received and change
 * nothing then; once the set is shown they select their labels, and
 * stepping to another set takes the labels of the set left out again,
 * unless shift is held. */
TEST_F(ResultWindows, TheMTLinesOfTheShownSetSelectTheirLabels)
{
    static const bool outil = (TtInit(), true);
    (void)outil;
    AttributT *nom = AtCreerAttributT(P("Name"), "Name", 4, "Name", 4, "", 0, 0, UInt16(kAtASauvegarder | kAtAffichable));
    ASSERT_NE(nom, nullptr);
    CfAddAttributT(node_, nom);
    Objet l1 = TtCreerText(vue_, nom, n1_, "one");
    Objet l2 = TtCreerText(vue_, nom, n2_, "two");
    ASSERT_TRUE(l1 && l2);
    FnViderSelection(vue_);
    const std::string mt1 = "MT(" + id(n1_) + ",4:Name)";
    const std::string mt2 = "MT(" + id(n2_) + ",4:Name,1,2)";

    recoit_tout({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + id(n1_) + ")", mt1});
    ReEnsemble *a = ReGetEnsembleCourant();
    ASSERT_NE(a, nullptr);
    std::vector<std::string> gardees;
    for (void *p : ListeCopie(a->mt))
        gardees.emplace_back(static_cast<const char *>(p));
    EXPECT_EQ(gardees, std::vector<std::string>{mt1}) << "the whole line is kept as it came";
    EXPECT_FALSE(ObGetSel(l1)) << "a kept line selects nothing while its set is received";
    recoit_tout({"FE()", "DE(1:B,1)", "RO(" + id(n3_) + ")", mt2, "FE()", "FR()"});
    ReReponse *r = premiere();
    ASSERT_TRUE(r && r->fenetre && r->courant);
    ASSERT_EQ(from_p(r->courant->nom), "B");
    EXPECT_TRUE(ObGetSel(l2)) << "the shown set's MT line selects its label";
    EXPECT_FALSE(ObGetSel(l1)) << "the other set's line is not replayed";

    const SInt16 L = r->fenetre->portRect.left;
    const SInt16 B = r->fenetre->portRect.bottom;
    struct Case {
        EventModifiers modifiers;
        const char *montre;
        bool l1, l2;
    };
    const Case cases[] = {
        {0, "A", true, false},      /* B's label taken out, A's selected */
        {0, "B", false, true},      /* and back */
        {0x200, "A", true, true},   /* shift keeps what B selected */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.montre);
        clic(r, SInt16(L + 108), SInt16(B - 5), c.modifiers);
        EXPECT_EQ(from_p(r->courant->nom), c.montre);
        EXPECT_EQ(ObGetSel(l1) != 0, c.l1);
        EXPECT_EQ(ObGetSel(l2) != 0, c.l2);
    }
    EXPECT_EQ(take_console().find("Cc MT"), std::string::npos) << "no replayed line was refused";
}

/* The four arrows of a result window's bottom line, each drawn full where
 * there is somewhere to go and hollow where there is not, their tops 11
 * pixels above the window's bottom edge; the pixels are the icons' bits. */
TEST_F(ResultWindows, TheStatusArrowsAreTheIconsOfWhereTheUserCanGo)
{
    const Rect bounds = {60, 60, 260, 360};
    WindowPtr w = NewCWindow(nullptr, &bounds, P("Arrows"), true, documentProc, reinterpret_cast<WindowPtr>(-1),
                             false, 0);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 5; ++i) {
        SqMainStep();
        x_pump(20);
    }
    struct Case {
        bool precedent, suivant, descendre, monter;
    };
    const Case cases[] = {{true, true, true, true}, {false, false, false, false}, {true, false, false, true},
                          {false, true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.precedent) + std::to_string(c.suivant) + std::to_string(c.descendre) +
                     std::to_string(c.monter));
        SetPort(w);
        PenNormal();
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&w->portRect);
        RmDrawStatus(w, c.precedent, c.suivant, c.descendre, c.monter);
        QDDone(w);
        x_pump(20);
        const Rect p = w->portRect;
        struct Icone {
            SInt16 h;
            SInt16 id;
        };
        const Icone icones[] = {{4, SInt16(c.precedent ? 130 : 131)},
                                {20, SInt16(c.descendre ? 138 : 139)},
                                {84, SInt16(c.monter ? 136 : 137)},
                                {100, SInt16(c.suivant ? 128 : 129)}};
        for (const Icone &i : icones) {
            SCOPED_TRACE(i.id);
            Handle sicn = GetResource(0x5349434E, i.id);
            ASSERT_NE(sicn, nullptr);
            ASSERT_GE(GetHandleSize(sicn), 32);
            const auto *bits = reinterpret_cast<const UInt8 *>(*sicn);
            const auto px = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w)), p.left + i.h,
                                      p.bottom - 11, 16, 11);
            ASSERT_EQ(px.size(), 16u * 11u);
            int encre = 0;
            for (int v = 0; v < 11; ++v)
                for (int h = 0; h < 16; ++h) {
                    const bool noir = (bits[2 * v + h / 8] >> (7 - h % 8)) & 1;
                    encre += noir;
                    EXPECT_EQ(px[static_cast<std::size_t>(v * 16 + h)], noir ? gw_black() : gw_white())
                        << "at (" << h << "," << v << ")";
                }
            EXPECT_GT(encre, 0) << "the icon has ink to show";
        }
    }
    /* Without a window nothing is drawn and the port is kept. */
    SetPort(w);
    RmDrawStatus(nullptr, true, true, true, true);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, reinterpret_cast<GrafPtr>(w));
    DisposeWindow(w);
}

TEST_F(ResultWindows, TheNinthWindowSitsWhereTheFirstDid)
{
    std::vector<Rect> places;
    for (int i = 0; i < 9; ++i) {
        reponse_de({{"A", n1_}});
        ReReponse *r = premiere();
        ASSERT_EQ(NbElementListe(ReGetReponses()), i + 1);
        ASSERT_TRUE(r && r->fenetre);
        Rect g;
        SqGetWindowBoundsRect(&g, r->fenetre);
        places.push_back(g);
    }
    EXPECT_EQ(places[1].left - places[0].left, 10);
    EXPECT_EQ(places[7].top - places[0].top, 70);
    EXPECT_EQ(places[8].top, places[0].top);
    EXPECT_EQ(places[8].left, places[0].left);
}

} // namespace
} // namespace lorvo_test

/* What the editor says on its console while it draws, routes, reads and
 * closes a model, over the real shell, documents, views and graph windows:
 * where a message answers an unusual model or formalism, the message is
 * given and the model stays sound; where the message came from the
 * editor's own doing (a document made current while it was being freed, a
 * list destroyed with its cells), the cause is gone with the message. */
#include "tests/protocol/model_session.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/graphwin_x_side.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/re_resultats.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "editor/shell/rt_interne.h"
#include "editor/shell/winref.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/ui/window.h"
#include "tests/ui/ui_x_side.h"

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

std::vector<std::string> g_lignes;
void ecrivain(MContext *, const char *texte, SInt32 longueur)
{
    g_lignes.emplace_back(texte, static_cast<std::size_t>(longueur));
}

/* How many times the text occurs in the console's text. */
int occurrences(const std::string &console, const std::string &texte)
{
    int n = 0;
    for (std::size_t at = console.find(texte); at != std::string::npos; at = console.find(texte, at + 1))
        n++;
    return n;
}

class EditorMessages : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        start_graph_modules();
        /* The text tool's measuring port, once, as start-up opens it. */
        static const bool outil = (TtInit(), true);
        (void)outil;
        DrInit();
        Rt1Init();
        g_lignes.clear();
        g_OffScreenAvailable = 1;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        place_ = CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(place_, nullptr);
        nommer(place_, "Place");
        CfCreerCaract(place_, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(),
                      EsGetProcDessin(3));
        CfSetOrganise(place_, RT2ReOrganise);
        arc_ = CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(arc_, nullptr);
        nommer(arc_, "Arc");
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        texte_ = CfCreateTextObject();
        ASSERT_NE(texte_, nullptr);
        nommer(texte_, "Text");
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        FiFinRoutage(fichier_, feuille_);
        x_pump(100);
        (void)take_console();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        RtFileVide();
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }
    void nommer(TypeObjet *t, const std::string &nom)
    {
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        MFAttachToGroup(formalism_, t, 15);
    }
    /* An attribute type of the place, placed outside or inside its node,
     * with or without a border. */
    AttributT *attribut(const std::string &nom, SInt16 inObject, UInt32 bordure)
    {
        AttributT *at = AtCreerAttributT(P(nom), nom.data(), static_cast<SInt32>(nom.size()), "c", 1, nullptr, 0,
                                         0, kAtASauvegarder | kAtAffichable);
        EXPECT_NE(at, nullptr);
        if (!at)
            return nullptr;
        at->justification = 1;
        at->inObject = inObject;
        at->bordure = bordure;
        CfAddAttributT(place_, at);
        return at;
    }
    Objet noeud(SInt16 v, SInt16 h)
    {
        Objet n = NoCreerObjet(place_, FeGetNextIdent(feuille_), Point{v, h});
        EXPECT_NE(n, nullptr);
        FePasseObjet(n, feuille_, kFeInsere);
        return n;
    }
    Objet label(Objet proprietaire, AttributT *at, Point pos, Point taille)
    {
        Objet l = CreerObjetTE(proprietaire, texte_, pos, at);
        EXPECT_NE(l, nullptr);
        if (!l)
            return nullptr;
        ObTESetTaille(l, taille);
        /* Unselected: a selected label is framed instead of bordered. */
        ObSetSel(l, 0);
        FePasseObjet(l, feuille_, kFeInsere);
        return l;
    }
    static Point centre(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return {static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
    }
    static std::string pt(Point p) { return std::to_string(p.v) + "," + std::to_string(p.h); }
    static std::string depart(Objet arc)
    {
        Point p = {-1, -1};
        ArPtGetPositionPtc(ArGetPtcDepart(arc), &p);
        return pt(p);
    }
    /* A line of the model's text, read as from its file. */
    OSErr lire(const std::string &ligne)
    {
        std::vector<char> exacte(ligne.begin(), ligne.end());
        g_CommandFrom = kFromFile;
        const OSErr r = DaReceptionMessage(&contexte_, exacte.data(), static_cast<SInt32>(exacte.size()));
        g_CommandFrom = kFromUser;
        return r;
    }
    WindowPtr fenetre() const { return FnGetWindow(vue_); }
    /* The window's content as the X server shows it. */
    std::vector<std::uint32_t> contenu()
    {
        QDDone(fenetre());
        x_pump(20);
        lg_shape_drawable *d = lg_window_drawable_for_window(fenetre());
        EXPECT_NE(d, nullptr);
        return d ? gw_pixels(lg_shape_drawable_xid(d), 0, 0, 380, 300) : std::vector<std::uint32_t>{};
    }
    std::vector<std::uint32_t> redessine()
    {
        FeRedraw(feuille_);
        return contenu();
    }
    /* An object's rectangle in the window's pixels. */
    Rect in_window(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        Point a = {r.top, r.left}, z = {r.bottom, r.right};
        FnMapPointReel(vue_, &a);
        FnMapPointReel(vue_, &z);
        return {a.v, a.h, z.v, z.h};
    }
    /* The pixels of the window's content that differ between two
     * drawings outside the object's rectangle. */
    int changed_outside(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b, Objet o)
    {
        const Rect r = in_window(o);
        int n = 0;
        for (int v = 0; v < 300; v++)
            for (int h = 0; h < 380; h++) {
                const std::size_t i = static_cast<std::size_t>(v) * 380 + static_cast<std::size_t>(h);
                const bool dedans = v >= r.top && v < r.bottom && h >= r.left && h < r.right;
                n += !dedans && i < a.size() && i < b.size() && a[i] != b[i];
            }
        return n;
    }
    /* Whether each inner edge of the object's rectangle is black over its
     * whole run (top, right, bottom, left). */
    std::tuple<bool, bool, bool, bool> edges_drawn(const std::vector<std::uint32_t> &p, Objet o)
    {
        const Rect r = in_window(o);
        auto noir = [&](int v, int h) {
            const std::size_t i = static_cast<std::size_t>(v) * 380 + static_cast<std::size_t>(h);
            return v >= 0 && v < 300 && h >= 0 && h < 380 && i < p.size() && p[i] == gw_black();
        };
        bool haut = true, droite = true, bas = true, gauche = true;
        for (int h = r.left; h < r.right; h++) {
            haut = haut && noir(r.top, h);
            bas = bas && noir(r.bottom - 1, h);
        }
        for (int v = r.top; v < r.bottom; v++) {
            gauche = gauche && noir(v, r.left);
            droite = droite && noir(v, r.right - 1);
        }
        return {haut, droite, bas, gauche};
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *place_ = nullptr;
    TypeObjet *arc_ = nullptr;
    TypeObjet *texte_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

/* Closing a document frees its views one after another; the one in front
 * going brings the next one of the same document to the front. That view's
 * activation found the document without its project and made the document
 * current again just before it was freed: the current document was left
 * pointing at freed memory. */
TEST_F(EditorMessages, ADocumentClosingFromItsFrontViewIsNotMadeCurrentAgainByItsOtherView)
{
    FeNouvelleFenetre(feuille_);
    const std::vector<Fenetre *> vues = ListeCopieDe<Fenetre *>(FeGetListeFn(feuille_));
    ASSERT_EQ(vues.size(), 2u);
    /* The first view, which the close takes first, in front. */
    SelectReferencedWindow(FnGetWindow(vues[0]));
    x_pump(50);
    ASSERT_EQ(FrontWindow(), FnGetWindow(vues[0]));
    FeActive(feuille_, vues[0]);
    ASSERT_EQ(FiGetFichierCourant(), fichier_);
    (void)take_console();

    Fichier *ferme = fichier_;
    EXPECT_EQ(FiAskClose(fichier_, nullptr), nullptr);
    fichier_ = nullptr;
    const std::string console = take_console();
    EXPECT_EQ(console.find("Pj ActiveProject"), std::string::npos) << console;
    EXPECT_NE(FiGetFichierCourant(), ferme) << "the closed document is still the current one";
    EXPECT_EQ(FiGetFichierCourant(), nullptr);
    EXPECT_FALSE(FiIsThereOneFileOpen());
}

/* A formalism's palette is deleted with it: its tools, and the list of
 * them, which was left behind with all its cells. */
TEST_F(EditorMessages, AFormalismDeletedWithItsToolsLeavesNoListBehind)
{
    ListeTrace();
    const std::vector<std::string> avant = take_messages();
    Formalism *f = MFNewFormalism();
    ASSERT_NE(f, nullptr);
    for (SInt16 no = 1; no <= 3; no++) {
        TypeObjet *t = CfCreerTypeObjetNC(kCfNoeud, no, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(t, nullptr);
        CfSetNomType(t, P("Node" + std::to_string(no)));
        MFAttachToGroup(f, t, static_cast<UInt16>(no));
    }
    (void)take_console();
    MFDeleteFormalism(f);
    const std::string console = take_console();
    EXPECT_EQ(console.find("Not empty list"), std::string::npos) << console;
    ListeTrace();
    EXPECT_EQ(take_messages(), avant) << "the lists and cells in existence";
}

/* The platform's answer is kept in result sets, each with its lists of
 * objects, lines and sub-sets; they went with the answer without being
 * emptied, and stayed behind with all their cells. */
TEST_F(EditorMessages, AnAnswerDisposedWithTheDocumentsResultsLeavesNoListBehind)
{
    Objet n1 = noeud(100, 80), n2 = noeud(100, 200);
    ASSERT_TRUE(n1 && n2);
    FiSetLock(fichier_, 0);
    (void)FnFinLectureFichier(1);
    /* The answers' lists, as start-up makes them. */
    if (!ReGetReponses())
        ReInit();
    auto recoit = [](const std::string &ligne) {
        const SInt16 avant = g_CommandFrom;
        g_CommandFrom = kFromPlatform;
        const OSErr r = DaReceptionMessage(nullptr, ligne.data(), static_cast<SInt32>(ligne.size()));
        g_CommandFrom = avant;
        return r;
    };
    ASSERT_NO_FATAL_FAILURE(open_model_session(fichier_, recoit)) << take_console();
    for (const std::string &l : std::vector<std::string>{"DQ()", "CQ(3:Svc,3,0)", "AQ(3:Svc,1:Q,1,3,0,1,1,,1)", "FQ()"})
        ASSERT_EQ(recoit(l), noErr) << l << "\n" << take_console();
    (void)take_console();
    ListeTrace();
    const std::vector<std::string> avant = take_messages();

    const std::string o1 = std::to_string(ObGetIdent(n1)), o2 = std::to_string(ObGetIdent(n2));
    for (const std::string &l : std::vector<std::string>{"RQ(3:Svc,1:Q,1)", "DE(1:A,1)", "RO(" + o1 + ")", "RM(" + o2 + ")",
                                 "DE(1:B,1)", "RO(" + o2 + ")", "FE()", "FE()", "FR()"})
        ASSERT_EQ(recoit(l), noErr) << l << "\n" << take_console();
    ASSERT_EQ(NbElementListe(ReGetReponses()), 1);
    (void)take_console();
    ReDisposeResultFromFichier(nullptr, fichier_, 0);
    const std::string console = take_console();
    EXPECT_EQ(console.find("Not empty list"), std::string::npos) << console;
    EXPECT_EQ(NbElementListe(ReGetReponses()), 0);
    /* The lists in existence (the cells change with the selection that
     * the answer made). */
    ListeTrace();
    const std::vector<std::string> apres = take_messages();
    ASSERT_FALSE(apres.empty());
    EXPECT_EQ(apres[0], avant.at(0));

    Liste *questions = PjGetCurrentTeteQuestion();
    QuDisconnect(questions);
    QuFree(questions);
}

/* A label placed outside its node is not laid out in the node: an arc that
 * leaves from it keeps the end it was given, and routing says why. */
TEST_F(EditorMessages, AnArcFromALabelOutsideItsNodeKeepsItsEndAndRoutingSaysSo)
{
    AttributT *dehors = attribut("note", 0, 0);
    ASSERT_NE(dehors, nullptr);
    Objet n = noeud(200, 200), m = noeud(300, 400);
    Objet l = label(n, dehors, Point{180, 210}, Point{15, 40});
    ASSERT_TRUE(n && m && l);
    const Point pl = centre(l), pm = centre(m);
    Objet a = ArCreerArc(arc_, FeGetNextIdent(feuille_), l, m, &pl, &pm, 2, 0);
    ASSERT_NE(a, nullptr);
    FePasseObjet(a, feuille_, kFeInsere);
    const std::string avant = depart(a);
    (void)take_console();
    RtWaitEndRouting(feuille_);
    EXPECT_GE(occurrences(take_console(), "text not inside a node !"), 1);
    EXPECT_EQ(depart(a), avant);
    EXPECT_EQ(ArGetObjDepart(a), l);
    Rect rl;
    ObGetRect(&rl, l);
    EXPECT_EQ(pt(Point{rl.top, rl.left}), "180,210") << "the label stays where it was put";
    /* The model writes whole. */
    g_lignes.clear();
    FnTransFenetre(&contexte_, ecrivain, vue_);
    EXPECT_FALSE(g_lignes.empty());
}

/* A border is drawn along the label's cell in its node; a label outside its
 * node stands in no cell: its border goes along its own rectangle, inside
 * it, and the drawing has nothing to say. Inside its node the same border
 * draws its line. */
TEST_F(EditorMessages, ABorderedLabelOutsideItsNodeDrawsItsBorderAlongItsOwnRectangle)
{
    AttributT *dehors = attribut("note", 0, 0);
    ASSERT_NE(dehors, nullptr);
    Objet n = noeud(150, 100);
    Objet l = label(n, dehors, Point{120, 110}, Point{15, 40});
    ASSERT_NE(l, nullptr);
    RtWaitEndRouting(feuille_);
    const std::vector<std::uint32_t> sans = redessine();
    ASSERT_FALSE(sans.empty());
    (void)take_console();

    /* Bordered above, below, on both sides. */
    dehors->bordure = 0xF0000 | 0xF000 | 0xF00 | 0xF0;
    const std::vector<std::uint32_t> borde = redessine();
    const std::string console = take_console();
    EXPECT_EQ(console.find("unknown InObject"), std::string::npos) << console;
    EXPECT_EQ(console.find("incorrect object"), std::string::npos) << console;
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(fenetre()), testing::TempDir() + "label_outside_bordered.png"));
    EXPECT_EQ(changed_outside(sans, borde, l), 0) << "every line inside the label's rectangle";
    EXPECT_EQ(edges_drawn(borde, l), std::make_tuple(true, true, true, true)) << "top, right, bottom, left";

    /* The same border on a label inside its node draws. */
    dehors->bordure = 0;
    AttributT *dedans = attribut("body", 0x100, 0);
    ASSERT_NE(dedans, nullptr);
    /* Two pixels in from the cell's corner. */
    AtSetDefaultPos(dedans, Point{2, 2});
    Objet o = noeud(150, 250);
    ASSERT_NE(label(o, dedans, Point{155, 255}, Point{15, 20}), nullptr);
    RtWaitEndRouting(feuille_);
    const std::vector<std::uint32_t> sansDedans = redessine();
    /* Below the cell and on its right: lines inside the node. */
    dedans->bordure = 0xF000 | 0xF00;
    const std::vector<std::uint32_t> avecDedans = redessine();
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(fenetre()), testing::TempDir() + "label_inside_bordered.png"));
    EXPECT_NE(avecDedans, sansDedans) << "the border inside the node draws its line";
    EXPECT_EQ(take_console().find("unknown InObject"), std::string::npos);
}

/* A label of an arc is placed along its arc, not in cells of a node: a
 * border under it is drawn as a line along the bottom of its own
 * rectangle, without asking the arc for a node's cells. */
TEST_F(EditorMessages, ABorderedLabelOfAnArcIsUnderlinedAlongItsOwnRectangle)
{
    AttributT *poids = AtCreerAttributT(P("weight"), "weight", 6, "w", 1, nullptr, 0, 0,
                                        kAtASauvegarder | kAtAffichable);
    ASSERT_NE(poids, nullptr);
    poids->justification = 1;
    CfAddAttributT(arc_, poids);
    Objet n = noeud(60, 60), m = noeud(60, 300);
    ASSERT_TRUE(n && m);
    const Point pn = centre(n), pm = centre(m);
    Objet a = ArCreerArc(arc_, FeGetNextIdent(feuille_), n, m, &pn, &pm, 2, 0);
    ASSERT_NE(a, nullptr);
    FePasseObjet(a, feuille_, kFeInsere);
    Objet l = label(a, poids, Point{170, 160}, Point{15, 40});
    ASSERT_NE(l, nullptr);
    RtWaitEndRouting(feuille_);
    const std::vector<std::uint32_t> sans = redessine();
    ASSERT_FALSE(sans.empty());
    (void)take_console();

    poids->bordure = 0xF00;
    const std::vector<std::uint32_t> souligne = redessine();
    const std::string console = take_console();
    EXPECT_EQ(console.find("incorrect object"), std::string::npos) << console;
    EXPECT_EQ(console.find("unknown InObject"), std::string::npos) << console;
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(fenetre()), testing::TempDir() + "arc_label_bordered.png"));
    EXPECT_EQ(changed_outside(sans, souligne, l), 0) << "the line stays inside the label's rectangle";
    EXPECT_EQ(edges_drawn(souligne, l), std::make_tuple(false, false, true, false)) << "top, right, bottom, left";
}

/* An inhibitor end is a disc as wide as the end is long: an end given
 * another width draws the same disc, and has nothing to say about it. */
TEST_F(EditorMessages, AnInhibitorEndOfUnequalSidesDrawsTheDiscOfItsLengthWithoutAWord)
{
    SetPort(fenetre());
    auto dessine = [this](SInt16 longueur, SInt16 largeur) {
        SetPort(fenetre());
        PenNormal();
        const Rect tout = {0, 0, 300, 380};
        EraseRect(&tout);
        Point segment[2] = {{100, 200}, {100, 300}};
        DessineBoutInhib(arc_, segment, nullptr, 1, longueur, largeur, 0);
        return contenu();
    };
    (void)take_console();
    const std::vector<std::uint32_t> egal = dessine(10, 10);
    EXPECT_EQ(take_console(), "");
    const std::vector<std::uint32_t> inegal = dessine(10, 6);
    EXPECT_EQ(take_console(), "");
    ASSERT_EQ(inegal.size(), 380u * 300u);
    EXPECT_EQ(inegal, egal);
    /* The disc is there, 10 across: above the 6 of the width too. */
    EXPECT_EQ(inegal[96 * 380 + 295], gw_black());
    EXPECT_EQ(inegal[100 * 380 + 295], gw_black());
    EXPECT_EQ(inegal[106 * 380 + 295], gw_white());
    EXPECT_EQ(inegal[100 * 380 + 288], gw_white());
}

/* An attribute type that no ET line completed has no justification: its ET
 * line is written with 0, which reading reports and keeps, so that the line
 * reads back into the same record and writes the same again. */
TEST_F(EditorMessages, AnETLineWithoutJustificationIsWrittenLeftAndReadBackSilently)
{
    AttributT *at = AtCreerAttributT(P("title"), "title", 5, "title", 5, nullptr, 0, 4, kAtASauvegarder);
    ASSERT_NE(at, nullptr);
    CfAddAttributT(place_, at);
    ASSERT_EQ(AtGetDefaultJust(at), 0);
    g_lignes.clear();
    ASSERT_EQ(AtTransET(at, ecrivain, &contexte_), noErr);
    ASSERT_EQ(g_lignes.size(), 1u);
    const std::string premiere = g_lignes[0];
    (void)take_console();

    /* Read into a fresh attribute type of the same name. */
    CfDelAttributT(at, place_);
    AttributT *relu = AtCreerAttributT(P("title"), "title", 5, "title", 5, nullptr, 0, 4, kAtASauvegarder);
    ASSERT_NE(relu, nullptr);
    CfAddAttributT(place_, relu);
    ASSERT_EQ(premiere.rfind("ET(", 0), 0u) << premiere;
    const std::string arguments = premiere.substr(3);
    /* An attribute with no justification of its own is written left, the
     * code the reader takes: its line reads back without a word. */
    EXPECT_EQ(lire(premiere), noErr);
    EXPECT_EQ(occurrences(take_console(), "CcET: unknown defaultJust"), 0);
    /* Written again, read again: the same line from the second writing on. */
    g_lignes.clear();
    ASSERT_EQ(AtTransET(relu, ecrivain, &contexte_), noErr);
    ASSERT_EQ(g_lignes.size(), 1u);
    const std::string seconde = g_lignes[0];
    EXPECT_EQ(lire(seconde), noErr);
    EXPECT_EQ(occurrences(take_console(), "CcET: unknown defaultJust"), 0);
    g_lignes.clear();
    ASSERT_EQ(AtTransET(relu, ecrivain, &contexte_), noErr);
    EXPECT_EQ(g_lignes, std::vector<std::string>{seconde});

    /* A justification of 1 to 3 reads silently, and is kept. The fields:
     * -2, the two names, the font, size, face, line height, justification. */
    std::vector<std::string> champs;
    for (std::size_t debut = 0;;) {
        const std::size_t virgule = arguments.find(',', debut);
        champs.push_back(arguments.substr(debut, virgule - debut));
        if (virgule == std::string::npos)
            break;
        debut = virgule + 1;
    }
    ASSERT_GT(champs.size(), 8u) << premiere;
    for (SInt16 j = 1; j <= 3; j++) {
        champs[7] = std::to_string(j);
        std::string ligne;
        for (const std::string &c : champs)
            ligne += (ligne.empty() ? "" : ",") + c;
        EXPECT_EQ(lire("ET(" + ligne), noErr) << ligne;
        EXPECT_EQ(take_console(), "") << ligne;
        EXPECT_EQ(AtGetDefaultJust(relu), j);
    }
}

} // namespace
} // namespace lorvo_test

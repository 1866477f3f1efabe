/* The mouse tools in a real graph window: the press dispatched by the class
 * of the palette's type, the node, box and port tools creating their object
 * centred on the grid, the selection kept with shift, the write-protected
 * sheet, an unknown class, and a click typed on the X server reaching the
 * tools through the shell's event loop. */
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tools_neighbours.h"

#include "tests/ui/ui_x_side.h"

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
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cl_interne.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {

extern TypeObjet *g_type_courant;

namespace {

std::vector<SInt16> g_refus;
void refuser(SInt16 raison)
{
    g_refus.push_back(raison);
}

class MouseTools : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (ClInit(), true);
        (void)outils;
        tools_calls().clear();
        g_refus.clear();
        g_type_courant = nullptr;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        /* Any pointer stands for the palette: its functions are the test's. */
        formalism_->palette = reinterpret_cast<Palette *>(&palette_);
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", {40, 60}, {20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box", {100, 200}, {50, 100});
        CfSetImportance(node_, 2);
        CfSetImportance(box_, 0);
        ASSERT_EQ(FiCreateStructFichier(&fichier_, nullptr, 1), noErr);
        FiAddInOpenFileList(fichier_);
        McInitMContextFromFichier(&contexte_, fichier_);
        McSetFormalism(&contexte_, formalism_);
        McSetName(&contexte_, P("Main"));
        (void)FnFinLectureFichier(1);
        McSetFeuille(&contexte_, nullptr);
        const std::string wi = "WI(-1,100,62,20,381,581,0,0,5,5)";
        CaSauveCommande(wi.data(), static_cast<SInt32>(wi.size()));
        ASSERT_EQ(WiReceptionMessage(&contexte_, wi.data(), static_cast<SInt32>(wi.size())), noErr);
        vue_ = McGetFenetre(&contexte_);
        ASSERT_NE(vue_, nullptr);
        feuille_ = FnGetFeuille(vue_);
        ASSERT_NE(feuille_, nullptr);
        feuille_->grille = 1;
        feuille_->pas1 = 10;
        feuille_->pas2 = 10;
        x_pump(150);
        (void)take_console();
    }
    void TearDown() override
    {
        (void)FnFinLectureFichier(1);
        if (fichier_)
            (void)FiAskClose(fichier_, nullptr);
        x_pump(50);
        WiTerminate();
        ShellTest::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &nom, Point taille, Point centre)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        CfSetTaille(t, taille);
        CfSetCentre(t, centre);
        MFAttachToGroup(formalism_, t, 15);
        return t;
    }
    /* The press with the tool; the node it made, if any. */
    Objet presser(TypeObjet *outil, Point p, bool majuscule = false)
    {
        const std::vector<Objet> avant = noeuds();
        g_type_courant = outil;
        SetPort(FnGetWindow(vue_));
        ClMouseDown(vue_, p, false, false, majuscule, false, 1);
        return nouveau(avant);
    }
    std::vector<Objet> noeuds() { return ListeCopieDe<Objet>(feuille_->noeuds); }
    Objet nouveau(const std::vector<Objet> &avant)
    {
        for (Objet o : noeuds())
            if (std::find(avant.begin(), avant.end(), o) == avant.end())
                return o;
        return nullptr;
    }
    static std::string pos(Objet o)
    {
        Point p;
        NoGetPos(&p, o);
        return std::to_string(p.v) + "," + std::to_string(p.h);
    }

    char palette_ = 0;
    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr;
    TypeObjet *box_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

TEST_F(MouseTools, StartUpInitialisesItsNeighboursAndMakesTheLabelMenu)
{
    /* The start-up ran once for the suite; the menu outlives the tests. */
    MenuHandle menu = ClEtat().popup;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((**menu).menuID, kClMenuLabels);
    EXPECT_EQ((**menu).menuData[0], 0);
    for (Liste *l : ClEtat().listes)
        ASSERT_NE(l, nullptr);
    for (RgnHandle r : ClEtat().regions)
        ASSERT_NE(r, nullptr);
}

TEST_F(MouseTools, ANodeIsCentredOnTheClickThenSnappedToTheGridAndAnnounced)
{
    /* The centre (57, 83) snaps to (50, 80): the position is that minus
     * the type's centre offset (20, 30). */
    Objet n = presser(node_, Point{57, 83});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(noeuds().size(), 1u);
    EXPECT_EQ(pos(n), "30,50");
    EXPECT_EQ(ObGetTypeObjet(n), node_);
    EXPECT_EQ(tools_calls(), (std::vector<std::string>{"ItCreate " + std::to_string(ObGetIdent(n))}));
    EXPECT_EQ(from_p(WiParFenetre(FnGetWindow(vue_))->message), "Place");
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(FnGetWindow(vue_)), testing::TempDir() + "tools_node.png"));

    /* Without a grid the step is 1: the centre stays on the click. */
    feuille_->grille = 0;
    Objet m = presser(node_, Point{57, 83});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(noeuds().size(), 2u);
    EXPECT_EQ(pos(m), "37,53");
    EXPECT_NE(ObGetIdent(m), ObGetIdent(n));
}

TEST_F(MouseTools, ShiftKeepsTheSelectionAndAPlainClickClearsIt)
{
    /* The sheet selects what enters it: the new node joins the selection
     * with shift, and is all of it without. */
    Objet a = presser(node_, Point{100, 100});
    ASSERT_NE(a, nullptr);
    FnViderSelection(vue_);
    FnSelectObject(vue_, a);
    Objet b = presser(node_, Point{200, 200}, true);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(ObGetSel(a), 0);
    EXPECT_EQ(NbElementListe(feuille_->selection), 2);
    Objet c = presser(node_, Point{300, 300});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ObGetSel(a), 0);
    EXPECT_EQ(ObGetSel(b), 0);
    EXPECT_EQ(ListeCopieDe<Objet>(feuille_->selection), std::vector<Objet>{c});
}

TEST_F(MouseTools, AWriteProtectedSheetRefusesASyntacticCreationAndSaysSo)
{
    FnSetWriteDisable(vue_, refuser);
    presser(node_, Point{57, 83});
    EXPECT_TRUE(noeuds().empty());
    EXPECT_EQ(g_refus, std::vector<SInt16>{1});
    EXPECT_TRUE(tools_calls().empty());
    /* A box of no syntactic weight is still made, and nothing announced. */
    presser(box_, Point{150, 250});
    EXPECT_EQ(NbElementListe(feuille_->boites), 1);
    EXPECT_EQ(g_refus.size(), 1u);
    EXPECT_TRUE(tools_calls().empty());
    FnSetWriteDisable(vue_, nullptr);
}

TEST_F(MouseTools, APortPressedOutsideAnyBoxIsRefusedByTheModelAndNotMade)
{
    TypeObjet *port = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port", {10, 10}, {5, 5});
    CfSetTypeBoite(port, P("Box"));
    CfSetImportance(port, 2);
    presser(port, Point{200, 300});
    EXPECT_EQ(NbElementListe(feuille_->ports), 0);
    EXPECT_TRUE(tools_calls().empty());
}

TEST_F(MouseTools, EachClassGoesToItsToolAndAnUnknownOneChangesNothing)
{
    struct Cas {
        UInt32 classe;
        const char *outil;
    };
    for (const Cas &c : {Cas{kCfArc, "ClCreerArc"}, Cas{kCfSelecteur, "ClSelection"},
                         Cas{kCfTexte, "ClCreerText"}, Cas{kCfPI, "ClCreerPI"}}) {
        TypeObjet *t = CfGetClasseType(MFGetListeTypeObjet(formalism_), c.classe, 1);
        TypeObjet autre{};
        if (!t) {
            autre.classe = c.classe;
            t = &autre;
        }
        tools_calls().clear();
        presser(t, Point{50, 50});
        EXPECT_EQ(tools_calls(), std::vector<std::string>{c.outil}) << c.outil;
    }
    TypeObjet inconnu{};
    inconnu.classe = 4;
    tools_calls().clear();
    presser(&inconnu, Point{50, 50});
    EXPECT_TRUE(tools_calls().empty());
    EXPECT_TRUE(noeuds().empty());
    EXPECT_NE(take_console().find("ClMouseDown:classe inconnue"), std::string::npos);
    /* No palette type at all: the same. */
    presser(nullptr, Point{50, 50});
    EXPECT_TRUE(noeuds().empty());
}

TEST_F(MouseTools, AClickTypedOnTheServerCreatesANodeThroughTheEventLoop)
{
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    x_pump(100);
    g_type_courant = node_;
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w), 123, 87, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    x_button(1, false);
    EventRecord e{};
    bool vu = false;
    for (int i = 0; i < 100 && !vu; ++i) {
        x_pump(10);
        if (GetNextEvent(mDownMask, &e)) {
            SqDispatchEvent(&e);
            vu = true;
        }
    }
    ASSERT_TRUE(vu);
    ASSERT_EQ(noeuds().size(), 1u);
    /* The centre on the grid point at or above and left of the click. */
    Point local = e.where;
    SetPort(w);
    GlobalToLocal(&local);
    EXPECT_NEAR(local.v, 87, 8);
    EXPECT_NEAR(local.h, 123, 8);
    EXPECT_EQ(pos(noeuds().front()), std::to_string(local.v / 10 * 10 - 20) + "," + std::to_string(local.h / 10 * 10 - 30));
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "tools_click.png"));
}

} // namespace
} // namespace lorvo_test

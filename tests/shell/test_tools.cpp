/* The mouse tools in a real graph window: the press dispatched by the class
 * of the palette's type, the node, box and port tools creating their object
 * centred on the grid, the selection kept with shift, the write-protected
 * sheet, an unknown class, and a click typed on the X server reaching the
 * tools through the shell's event loop. */
#include "tests/shell/tools_fixture.h"

namespace lorvo_test {

namespace {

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
    EXPECT_EQ(announced(), creation_lines(n));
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
    EXPECT_EQ(tools_refusals(), std::vector<SInt16>{1});
    EXPECT_TRUE(announced().empty());
    /* A box of no syntactic weight is still made, and nothing announced. */
    presser(box_, Point{150, 250});
    EXPECT_EQ(NbElementListe(feuille_->boites), 1);
    EXPECT_EQ(tools_refusals().size(), 1u);
    EXPECT_TRUE(announced().empty());
    FnSetWriteDisable(vue_, nullptr);
}

TEST_F(MouseTools, APortPressedOutsideAnyBoxIsRefusedByTheModelAndNotMade)
{
    TypeObjet *port = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port", {10, 10}, {5, 5});
    CfSetTypeBoite(port, P("Box"));
    CfSetImportance(port, 2);
    presser(port, Point{200, 300});
    EXPECT_EQ(NbElementListe(feuille_->ports), 0);
    EXPECT_TRUE(announced().empty());
}

TEST_F(MouseTools, EachClassGoesToItsToolAndAnUnknownOneChangesNothing)
{
    /* A press on nothing, as each tool answers it. */
    struct Cas {
        UInt32 classe;
        int bips;
        const char *console;
        bool position; /* the press is where to paste next */
    };
    const Cas cas[] = {
        {kCfArc, 1, "", false},
        {kCfSelecteur, 0, "", true},
        {kCfTexte, 1, "To add text, please clic on an object.", false},
        {kCfPI, 1, "", false},
    };
    /* A paste of a frame centred on (10, 20) goes by the first step, or is
     * centred on the press. */
    const Rect cadre = {0, 0, 20, 40};
    Point ici = {50, 50};
    FnMapPointLogi(&ici, vue_);
    for (const Cas &c : cas) {
        /* The formalism's own tool of the class, or one put on its palette. */
        TypeObjet *t = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), c.classe);
        if (!t)
            t = type(c.classe == kCfArc ? CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0)
                                        : CfCreerTypeObjetNC(c.classe, static_cast<SInt16>(20 + c.classe), 12, 0, 1, 0,
                                                             0, 0, 0, 2, 2, 2, 2),
                     "Tool" + std::to_string(c.classe), {10, 10}, {5, 5});
        announced().clear();
        forget_beeps();
        ClEtat().echecsDepart = 0;
        presser(t, Point{50, 50});
        EXPECT_EQ(sys_beeps(), c.bips) << c.classe;
        const std::string console = take_console();
        if (*c.console) {
            EXPECT_NE(console.find(c.console), std::string::npos) << c.classe;
        }
        EXPECT_TRUE(announced().empty()) << c.classe;
        const Point d = decalage_collage(&cadre);
        EXPECT_EQ(d.v, c.position ? ici.v - 10 : 10) << c.classe;
        EXPECT_EQ(d.h, c.position ? ici.h - 20 : 15) << c.classe;
        DrResetPos();
    }
    TypeObjet inconnu{};
    inconnu.classe = 4;
    announced().clear();
    forget_beeps();
    presser(&inconnu, Point{50, 50});
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(sys_beeps(), 0);
    EXPECT_TRUE(noeuds().empty());
    EXPECT_NE(take_console().find("ClMouseDown:classe inconnue"), std::string::npos);
    /* No palette type at all (a formalism whose palette could not be
     * made): the same. */
    presser(nullptr, Point{50, 50});
    EXPECT_TRUE(noeuds().empty());
}

TEST_F(MouseTools, AClickTypedOnTheServerCreatesANodeThroughTheEventLoop)
{
    WindowPtr w = FnGetWindow(vue_);
    const Point local = cliquer_au_serveur(node_, Point{87, 123});
    ASSERT_NE(local.v, -1) << "no press came";
    ASSERT_EQ(noeuds().size(), 1u);
    /* The centre on the grid point at or above and left of the click. */
    EXPECT_NEAR(local.v, 87, 8);
    EXPECT_NEAR(local.h, 123, 8);
    EXPECT_EQ(pos(noeuds().front()), std::to_string(local.v / 10 * 10 - 20) + "," + std::to_string(local.h / 10 * 10 - 30));
    /* What the platform hears: the node, then its position, horizontal
     * first. */
    EXPECT_EQ(announced(), (std::vector<std::string>{"CN(5:Place,2)", "PO(2," + std::to_string(local.h / 10 * 10 - 30) +
                                                                          "," + std::to_string(local.v / 10 * 10 - 20) +
                                                                          ")"}));
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "tools_click.png"));
}

} // namespace
} // namespace lorvo_test

/* What the platform hears of the tools' work, read as the VEKO lines that
 * enter the real output queue: a node, a box and a port, each clicked on
 * the X server and each where the click put it; a port clicked inside a
 * box of a scrolled view, on the side of the box nearest the click; and
 * presses beyond the sheet's edge, where nothing is made. */
#include "tests/shell/tools_fixture.h"

#include "editor/shell/graphwin.h"

namespace lorvo_test {
namespace {

class ToolsPeer : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        /* Boxes and ports matter to the syntax here, and the platform
         * hears of them. */
        CfSetImportance(box_, 2 | kCfInteractif);
        CfSetNomClasse(box_, P("box"));
        port_ = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port", {10, 10}, {5, 5});
        CfSetTypeBoite(port_, P("box"));
        CfSetNomClasse(port_, P("port"));
        CfSetImportance(port_, 2 | kCfInteractif);
        (void)take_console();
    }
    /* What the platform heard since the last call, then forgotten. */
    std::vector<std::string> entendu()
    {
        std::vector<std::string> v = announced();
        announced().clear();
        return v;
    }
    /* Scrolls the view to the sheet point at its top-left corner. */
    void defiler(Point origine)
    {
        WiWindowRec *rec = WiParFenetre(FnGetWindow(vue_));
        ASSERT_NE(rec, nullptr);
        SetPort(FnGetWindow(vue_));
        WiDefileVers(rec, origine);
        x_pump(50);
    }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    std::vector<Objet> ports() { return ListeCopieDe<Objet>(feuille_->ports); }
    std::vector<Objet> boites() { return ListeCopieDe<Objet>(feuille_->boites); }
    TypeObjet *port_ = nullptr;
};

TEST_F(ToolsPeer, ANodeABoxAndAPortInsideItClickedOnTheServerAreHeardWhereTheClicksPutThem)
{
    const auto n = [](int v) { return std::to_string(v); };
    /* The node's centre snaps to the grid point at or above and left of
     * the click; its position is that minus its centre offset (20, 30). */
    const Point a = cliquer_au_serveur(node_, Point{57, 83});
    ASSERT_NE(a.v, -1) << "no press came";
    ASSERT_EQ(noeuds().size(), 1u) << take_console();
    const Point ca = {SInt16(a.v / 10 * 10), SInt16(a.h / 10 * 10)};
    EXPECT_EQ(pos(noeuds().front()), n(ca.v - 20) + "," + n(ca.h - 30));
    EXPECT_EQ(entendu(), (std::vector<std::string>{"CN(5:Place,2)", "PO(2," + n(ca.h - 30) + "," + n(ca.v - 20) + ")"}));
    /* The box: 100 by 200 about a centre offset of (50, 100). */
    const Point b = cliquer_au_serveur(box_, Point{154, 247});
    ASSERT_NE(b.v, -1) << "no press came";
    ASSERT_EQ(boites().size(), 1u) << take_console();
    Objet boite = boites().front();
    const Point cb = {SInt16(b.v / 10 * 10), SInt16(b.h / 10 * 10)};
    EXPECT_EQ(rect(boite), n(cb.v - 50) + "," + n(cb.h - 100) + "," + n(cb.v + 50) + "," + n(cb.h + 100));
    EXPECT_EQ(entendu(), (std::vector<std::string>{"CB(3:Box,3,0)", "PO(3," + n(cb.h - 100) + "," + n(cb.v - 50) + ")"}));
    /* A click inside the box, nearer its bottom than any other side: the
     * port sits on the bottom side, centred at the click's horizontal
     * place, and is not snapped to the grid. */
    const Point p = cliquer_au_serveur(port_, Point{SInt16(cb.v + 35), SInt16(cb.h + 23)});
    ASSERT_NE(p.v, -1) << "no press came";
    ASSERT_LT(cb.v + 50 - p.v, std::min({p.v - (cb.v - 50), p.h - (cb.h - 100), cb.h + 100 - p.h}));
    ASSERT_EQ(ports().size(), 1u) << take_console();
    Objet port = ports().front();
    EXPECT_EQ(rect(port), n(cb.v + 45) + "," + n(p.h - 5) + "," + n(cb.v + 55) + "," + n(p.h + 5));
    EXPECT_EQ(ObGetBoite(port), boite);
    EXPECT_EQ(ListeCopieDe<Objet>(NoGetListPort(boite)), std::vector<Objet>{port});
    EXPECT_EQ(entendu(), (std::vector<std::string>{"CP(4:Port,4)", "PO(4," + n(p.h - 5) + "," + n(cb.v + 45) + ")"}));
    EXPECT_EQ(sys_beeps(), 0);
    EXPECT_TRUE(photo("tools_peer_box_port.png"));
}

TEST_F(ToolsPeer, APortClickedInsideABoxOfAScrolledViewGoesOnTheSideNearestTheClick)
{
    Objet b = noeud_en(box_, Point{250, 350});
    ASSERT_EQ(rect(b), "200,250,300,450");
    /* The view shows the sheet from (50, 100): pixels and sheet units
     * differ by that much. */
    defiler(Point{50, 100});
    Point logi = {0, 0};
    FnMapPointLogi(&logi, vue_);
    ASSERT_EQ(logi.v, 50);
    ASSERT_EQ(logi.h, 100);
    /* About 10 above the bottom, 150 from the left, 50 from the right. */
    announced().clear();
    const Point clic = cliquer_au_serveur(port_, px(Point{290, 400}));
    ASSERT_NE(clic.v, -1) << "no press came";
    const Point sur = {SInt16(clic.v + 50), SInt16(clic.h + 100)};
    ASSERT_LT(300 - sur.v, std::min({sur.v - 200, sur.h - 250, 450 - sur.h}));
    ASSERT_EQ(ports().size(), 1u) << take_console();
    Objet p = ports().front();
    const auto n = [](int v) { return std::to_string(v); };
    EXPECT_EQ(rect(p), "295," + n(sur.h - 5) + ",305," + n(sur.h + 5));
    EXPECT_EQ(ObGetBoite(p), b);
    EXPECT_EQ(entendu(), (std::vector<std::string>{"CP(4:Port,3)", "PO(3," + n(sur.h - 5) + ",295)"}));
    EXPECT_TRUE(photo("tools_peer_scrolled_port.png"));
}

TEST_F(ToolsPeer, PressesBeyondTheSheetsEdgeMakeNothing)
{
    /* Half scale, scrolled as far right and down as the scroll bars go:
     * the window shows room beyond the sheet's right and bottom edges. */
    WindowPtr w = FnGetWindow(vue_);
    SetPort(w);
    WiSetEchelle(w, 50);
    Point taille;
    FnGetTailleFeuille(&taille, vue_);
    WiWindowRec *rec = WiParFenetre(w);
    ASSERT_NE(rec, nullptr);
    defiler(Point{SInt16(taille.v - rec->hauteur), SInt16(taille.h - rec->largeur)});
    const Point dehors = {SInt16(rec->hauteur - 30), SInt16(rec->largeur - 40)};
    Point logi = dehors;
    FnMapPointLogi(&logi, vue_);
    ASSERT_GT(logi.h, taille.h) << "the press is beyond the right edge";
    ASSERT_GT(logi.v, taille.v) << "and the bottom edge";
    /* Only beyond the right edge, and only beyond the bottom one. */
    Point droite = {20, dehors.h}, bas = {dehors.v, 20};
    FnMapPointLogi(&droite, vue_);
    FnMapPointLogi(&bas, vue_);
    ASSERT_LT(droite.v, taille.v);
    ASSERT_GT(droite.h, taille.h);
    ASSERT_GT(bas.v, taille.v);
    ASSERT_LT(bas.h, taille.h);
    const std::vector<Point> presses = {dehors, Point{20, dehors.h}, Point{dehors.v, 20}};
    TypeObjet *arc = type(CfCreerTypeObjetCO(4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Flow", {0, 0}, {0, 0});
    TypeObjet *pi = type(CfCreerTypeObjetNC(kCfPI, 5, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend", {4, 4}, {2, 2});
    TypeObjet *texte = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
    ASSERT_NE(texte, nullptr);
    struct Cas {
        const char *outil;
        TypeObjet *type;
    };
    const Cas cas[] = {{"node", node_}, {"box", box_}, {"port", port_}, {"arc", arc}, {"bend point", pi}, {"label", texte}};
    for (const Cas &c : cas)
        for (Point p : presses) {
            SCOPED_TRACE(std::string(c.outil) + " at " + std::to_string(p.v) + "," + std::to_string(p.h));
            forget_beeps();
            ClEtat().echecsDepart = 0;
            cliquer(c.type, p);
            EXPECT_EQ(sys_beeps(), 1) << take_console();
            EXPECT_EQ(last_beep_duration(), 2);
            EXPECT_TRUE(announced().empty());
            EXPECT_TRUE(noeuds().empty());
            EXPECT_TRUE(boites().empty());
            EXPECT_TRUE(ports().empty());
            EXPECT_TRUE(arcs().empty());
            EXPECT_EQ(NbElementListe(feuille_->pis), 0);
            EXPECT_EQ(NbElementListe(feuille_->textes), 0);
        }
    /* The same click typed on the server, through the shell's dispatch. */
    forget_beeps();
    ASSERT_NE(cliquer_au_serveur(node_, dehors).v, -1) << "no press came";
    EXPECT_EQ(sys_beeps(), 1);
    EXPECT_EQ(last_beep_duration(), 2);
    EXPECT_TRUE(noeuds().empty());
    EXPECT_TRUE(announced().empty());
    /* Just inside the right edge the node tool still makes its node, its
     * centre on the grid. */
    Point bord = {SInt16(taille.v - 100), SInt16(taille.h - 2)};
    FnMapPointReel(vue_, &bord);
    Objet n = presser(node_, bord);
    ASSERT_NE(n, nullptr) << take_console();
    Rect r;
    ObGetRect(&r, n);
    EXPECT_EQ((r.left + r.right) / 2 % 10, 0);
    EXPECT_LT((r.left + r.right) / 2, taille.h);
}

} // namespace
} // namespace lorvo_test

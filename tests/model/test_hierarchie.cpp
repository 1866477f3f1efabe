/* Page hierarchy: faces, the window lines of a stored page, ports on boxes
 * and their internal ports, and the box and port commands; over the whole
 * editor on the X server, each page a real sheet with a real graph window.
 * What the pages tell the rest of the editor is read from the real windows
 * and documents, or heard through the spies, which run the real
 * functions. */
#include "tests/model/neighbour_spy.h"
#include "tests/model/page_test_support.h"
#include "tests/model/stored_pages.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/stockage.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/clipboard.h"

#include "editor/model/hierarchie.h"
#include "editor/model/noeud.h"
#include "editor/model/objette.h"
#include "editor/model/formalism.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {
namespace {

bool operator==(const Rect &a, const Rect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class HierarchieTest : public PageViewTest {
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        if (HasFatalFailure())
            return;
        McInitMContextFromFichier(&contexte_, sheet_->fichier);
        contexte_.fenetre = FeGetLastSelectedFenetre(sheet_);
        contexte_.feuille = sheet_;
        /* Boxes open onto pages of the sheet's own formalism. */
        CfSetNomFormalism(box_, PStr("Hier"));
        StrPCpy(formalism_->nomInterne, PStr("Hier"));
        neighbours() = NeighbourSpy{};
        neighbours().sheet_calls = true;
        neighbours().listening = true;
    }
    void TearDown() override
    {
        neighbours() = NeighbourSpy{};
        end_paste();
        for (const std::string &e : take_errors())
            ADD_FAILURE() << e;
        PageViewTest::TearDown();
    }
    /* A paste that maps each pasted identifier to the sheet's one. */
    static void paste(std::initializer_list<std::pair<UInt32, UInt32>> idents)
    {
        g_CommandFrom = kFromPaste;
        for (const auto &[pasted, ident] : idents)
            DrSetIdent(pasted, ident);
    }
    static void end_paste()
    {
        g_CommandFrom = kFromUser;
        DrInitPressePapiers();
    }
    /* The calls heard since the last take but the activations that the
     * windows' own events bring. */
    static std::vector<std::string> heard()
    {
        std::vector<std::string> v;
        for (const std::string &c : take_neighbour_calls())
            if (c != "VuActive" && c != "VuDesactive" && c != "FiActive")
                v.push_back(c);
        return v;
    }
    static std::vector<std::string> heard_of(const std::string &prefix)
    {
        std::vector<std::string> v;
        for (const std::string &c : heard())
            if (c.rfind(prefix, 0) == 0)
                v.push_back(c);
        return v;
    }
    /* A box at (0, 0), 100 high and 200 wide, in the sheet. */
    Objet box(UInt32 ident) { return add(box_, ident, {0, 0}); }
    /* Its sub-page, whose interface rectangle is (0, 0, 400, 800). */
    Feuille *open(Objet b)
    {
        PStr title("Doc");
        SInt16 g1 = 8, g2 = 8;
        Point where = {40, 40};
        Rect interface = {0, 0, 400, 800};
        Feuille *f = FeCreerRacine(sheet_->fichier, title, PStr("Inside"), formalism_, b, 100, &interface, &where,
                                   &g1, &g2, 2);
        EXPECT_NE(f, nullptr);
        /* The box holds its page, which goes with the document. */
        NoSetFeuille(b, f);
        FeSetFeuilleCourante(sheet_);
        return f;
    }
    OSErr line(HiWindowRecord *r, const std::string &text)
    {
        contexte_.refcon = r;
        return HiVekoWPWI(&contexte_, text.data(), static_cast<SInt32>(text.size()));
    }
    /* A command line's handler called with a text of the line. */
    SInt16 cb(const std::string &type, SInt32 ident, SInt32 page = 0)
    {
        return CcCB(&contexte_, type.data(), static_cast<SInt32>(type.size()), ident, page);
    }
    SInt16 cp(const std::string &type, SInt32 ident)
    {
        return CcCP(&contexte_, type.data(), static_cast<SInt32>(type.size()), ident);
    }
    /* The boxes, nodes and ports of a sheet. */
    static size_t count(Feuille *f)
    {
        return objects(f->boites).size() + objects(f->noeuds).size() + objects(f->ports).size();
    }
    MContext contexte_{};
};

TEST_F(HierarchieTest, FaceBands)
{
    const Rect r = {10, 20, 110, 220};
    struct Case {
        SInt16 face;
        Rect band;
    } cases[] = {
        {1, {10, 20, 20, 220}}, {2, {100, 20, 110, 220}}, {4, {10, 210, 110, 220}}, {8, {10, 20, 110, 30}},
        {3, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Rect band;
        HiGetRectFace(&band, &r, c.face);
        EXPECT_TRUE(band == c.band) << c.face;
    }
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Hi GetRectFace:face ?"});
    /* Equal distance from the top and the left: the top. */
    EXPECT_EQ(HiFaceLaPlusProche(&r, Point{15, 25}), kHiHaut);
    EXPECT_EQ(HiFaceLaPlusProche(&r, Point{60, 21}), kHiGauche);
    EXPECT_EQ(HiFaceLaPlusProche(&r, Point{105, 25}), kHiBas);
    EXPECT_EQ(HiFaceLaPlusProche(&r, Point{106, 25}), kHiBas);
    EXPECT_EQ(HiFaceLaPlusProche(&r, Point{60, 219}), kHiDroite);
}

TEST_F(HierarchieTest, WindowLinesGiveTheWindowGeometry)
{
    HiWindowRecord r;
    HiResetWindowRecord(&r);
    EXPECT_EQ(r.paletteMontree, 1);
    EXPECT_EQ(line(&r, "WI(7,150,40,50,300,400,11,12,13,14)"), 0);
    EXPECT_EQ(r.fenetreTrouvee, 1);
    EXPECT_EQ(r.echelle, 150);
    /* The frame is the content, the icon strip and one pixel more: what the
     * graph window writes in its line comes back as the same window. */
    EXPECT_TRUE(r.rect == (Rect{40, 50, 359, 469}));
    EXPECT_EQ(r.position.v, 12);
    EXPECT_EQ(r.position.h, 11);
    EXPECT_EQ(r.pas.v, 14);
    EXPECT_EQ(r.pas.h, 13);
    /* The first value changes nothing. */
    HiWindowRecord other;
    HiResetWindowRecord(&other);
    EXPECT_EQ(line(&other, "WI(-99999,150,40,50,300,400,11,12,13,14)"), 0);
    EXPECT_EQ(std::memcmp(&other, &r, sizeof r), 0);

    EXPECT_EQ(line(&r, "WP(1,-20,30)"), 0);
    EXPECT_EQ(r.paletteTrouvee, 1);
    EXPECT_EQ(r.paletteMontree, 1);
    EXPECT_EQ(r.palette1, -20);
    EXPECT_EQ(r.palette2, 30);
    EXPECT_EQ(line(&r, "WP(2,5,6)"), 0);
    EXPECT_EQ(r.paletteMontree, 0);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(HierarchieTest, MalformedWindowLinesChangeNothing)
{
    HiWindowRecord r;
    HiResetWindowRecord(&r);
    EXPECT_EQ(line(&r, "WI(1,100,0,0,10,10,0,0,8,8)"), 0);
    const HiWindowRecord before = r;
    struct Case {
        std::string text;
        OSErr result;
    } cases[] = {
        {"WI", -50},
        {"WI 1,2", -50},
        {"WI(1,2,3)", 0},
        {"WI(1,100,0,0,10,10,0,0,8,)", 0},
        {"WI(1,100,0,0,10,10,0,0,8,8", 0},
        {"WI(1,100,0,0,10,10,0,0,8,8)x", 0},
        {"WI(1,100,a,0,10,10,0,0,8,8)", 0},
        {"WI(1,100,32700,0,100,10,0,0,8,8)", -50},
        {"WI(1,70000,0,0,10,10,0,0,8,8)", -50},
        {"WI(1,100,0,0,10,10,0,0,8,99999999999)", 0},
        {"WP(1,2)", -50},
        {"WP(1,2,3", -50},
        {"WP1,2,3)", -50},
        {"WP(1,2,40000)", -50},
        {"WX(1)", 0},
        {"AB(1,2,3)", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(line(&r, c.text), c.result) << c.text;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.text;
    }
    EXPECT_EQ(take_errors(),
              (std::vector<std::string>{"Hi VekoWPWI:window value out of range", "Hi VekoWPWI:window value out of range",
                                        "Hi VekoWPWI:palette value out of range"}));
    EXPECT_EQ(line(nullptr, "WI(1,100,0,0,10,10,0,0,8,8)"), -50);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Hi VekoWPWI:pHiTemp==NULL"});
}

TEST_F(HierarchieTest, APortDroppedOnABoxGoesToItsNearestSide)
{
    Objet b = box(1);
    struct Case {
        Point where;
        Point centre;
    } cases[] = {
        {{10, 10}, {0, 10}},     /* equal distance from top and left: top */
        {{90, 50}, {100, 50}},   /* bottom */
        {{50, 3}, {50, 0}},      /* left */
        {{40, 190}, {40, 200}},  /* right */
    };
    UInt32 ident = 10;
    for (Case c : cases) {
        Objet port = add(port_, ident++, {500, 500});
        UInt8 flag = 1;
        EXPECT_EQ(HiCreationPort(contexte_.fenetre, port, b, &c.where, &flag), 1);
        EXPECT_EQ(centre(port).v, c.centre.v);
        EXPECT_EQ(centre(port).h, c.centre.h);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(NoGetBoite(port), b);
    }
    EXPECT_EQ(objects(NoGetListPort(b)).size(), 4u);

    /* A box of another class, or no box: refused. */
    Objet port = add(port_, 20, {500, 500});
    Point where = {10, 10};
    CfSetNomClasse(box_, PStr("Other"));
    EXPECT_EQ(HiCreationPort(contexte_.fenetre, port, b, &where, nullptr), 0);
    EXPECT_NE(take_console().find("This port can only be put on a box of class \nBox"), std::string::npos);
    const int beeps = sys_beeps();
    EXPECT_EQ(HiCreationPort(contexte_.fenetre, port, nullptr, &where, nullptr), 0);
    EXPECT_EQ(sys_beeps(), beeps + 1);
    EXPECT_EQ(NoGetBoite(port), nullptr);
}

TEST_F(HierarchieTest, APortOnAnOpenedBoxGetsItsInternalPortFiveInside)
{
    Objet b = box(1);
    Feuille *inside = open(b);
    Objet port = add(port_, 10, {500, 500});
    Point where = {10, 10};
    ASSERT_EQ(HiCreationPort(contexte_.fenetre, port, b, &where, nullptr), 1);
    std::vector<Objet> linked = objects(NoGetListPort(port));
    ASSERT_EQ(linked.size(), 1u);
    Objet internal = linked[0];
    EXPECT_EQ(ObGetTypeObjet(internal), iport_);
    EXPECT_EQ(ObGetFeuilleIn(internal), inside);
    EXPECT_EQ(objects(NoGetListPort(internal)), std::vector<Objet>{port});
    /* (0, 10) of the box maps onto (0, 40) of the interface: top, 5 inside. */
    EXPECT_EQ(centre(internal).v, 5);
    EXPECT_EQ(centre(internal).h, 40);
    EXPECT_EQ(NoGetBoite(internal), nullptr);

    /* An internal port type the sub-page does not know. */
    CfSetNomPortInterne(port_, PStr("Nowhere"));
    Objet second = add(port_, 11, {500, 500});
    where = {90, 150};
    EXPECT_EQ(HiCreationPort(contexte_.fenetre, second, b, &where, nullptr), 1);
    EXPECT_TRUE(objects(NoGetListPort(second)).empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "HiCreateInternalPort:could not find the type of the internal port", "Nowhere"}));
}

TEST_F(HierarchieTest, AttachPortKeepsTheIdentUntilThePageExists)
{
    Objet b = box(1);
    Objet port = add(port_, 2, {0, 0});
    EXPECT_EQ(CcAP(&contexte_, 2, 1, 7), 1);
    EXPECT_EQ(NoGetBoite(port), b);
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 7u);
    EXPECT_EQ(CcAP(&contexte_, 2, 1, 7), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"CcAP:AP has already be done"});

    /* Once the page is read, the kept identifiers find their ports. */
    Feuille *inside = open(b);
    Objet internal = add(iport_, 7, {5, 5}, false, inside);
    HiFaitCorrespondrePort(b);
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 0u);
    EXPECT_EQ(objects(NoGetListPort(port)), std::vector<Objet>{internal});
    EXPECT_EQ(objects(NoGetListPort(internal)), std::vector<Objet>{port});
    /* A port without a kept identifier is reported. */
    HiFaitCorrespondrePort(b);
    EXPECT_EQ(take_errors(),
              (std::vector<std::string>{"HiFaitCorrespondrePort:A port has no correspondance", "Port "}));
}

TEST_F(HierarchieTest, AttachPortOnAnOpenedBoxLinksAtOnceThroughThePasteMap)
{
    Objet b = box(101);
    Feuille *inside = open(b);
    Objet internal = add(iport_, 107, {5, 5}, false, inside);
    Objet port = add(port_, 102, {0, 0});
    /* A paste maps every identifier, the sub-page's ones too. */
    paste({{1, 101}, {2, 102}, {7, 107}});
    EXPECT_EQ(CcAP(&contexte_, 2, 1, 7), 1);
    end_paste();
    EXPECT_EQ(objects(NoGetListPort(port)), std::vector<Objet>{internal});
    EXPECT_EQ(objects(NoGetListPort(b)), std::vector<Objet>{port});
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 0u);
}

TEST_F(HierarchieTest, AttachPortRefusals)
{
    Objet b = box(1);
    Feuille *inside = open(b);
    add(iport_, 7, {5, 5}, false, inside);
    Objet port = add(port_, 2, {0, 0});
    add(node_, 3, {0, 0});
    struct Case {
        SInt32 port, box, internal;
        std::string error;
    } cases[] = {
        {9, 1, 7, "CcAP:unknown port"},
        {3, 1, 7, "CcAP:unknown port"},
        {2, 9, 7, "CcAP:unknown box"},
        {2, 3, 7, "CcAP:unknown box"},
        {2, 1, 9, "CcAP:unknown internal port"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CcAP(&contexte_, c.port, c.box, c.internal), 0);
        EXPECT_EQ(take_errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(NoGetBoite(port), nullptr);
        EXPECT_TRUE(objects(NoGetListPort(b)).empty());
    }
    /* A port on a box of the wrong class. */
    CfSetNomClasse(box_, PStr("Other"));
    EXPECT_EQ(CcAP(&contexte_, 2, 1, 7), 0);
    EXPECT_EQ(NoGetBoite(port), nullptr);
    EXPECT_NE(take_console().find("This port can only be put on a box of class \nBox"), std::string::npos);
}

TEST_F(HierarchieTest, BoxAndPortLinesEnterUnselectedInsideTheView)
{
    Rect shown;
    FnGetRectLogi(&shown, contexte_.fenetre);
    ASSERT_FALSE(EmptyRect(&shown));
    neighbours().names.clear();
    take_neighbour_calls();
    ASSERT_EQ(cb("Box", 5, 3), 1);
    Objet b = FeGetObjet(sheet_, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ObGetTypeObjet(b), box_);
    EXPECT_FALSE(ObGetSel(b));
    EXPECT_EQ(NoGetPageNumberTemp(b), 3);
    EXPECT_EQ(NoGetFeuille(b), nullptr);
    ASSERT_EQ(cp("Port", 6), 1);
    Objet p = FeGetObjet(sheet_, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ObGetTypeObjet(p), port_);
    EXPECT_FALSE(ObGetSel(p));
    for (Objet o : {b, p}) {
        EXPECT_GE(pos(o).v, shown.top);
        EXPECT_LE(pos(o).v, shown.bottom);
        EXPECT_GE(pos(o).h, shown.left);
        EXPECT_LE(pos(o).h, shown.right);
    }
    /* Each through the view, then told to the result session. */
    EXPECT_EQ(heard(), (std::vector<std::string>{"FnMAJ 5 1", "DiPasse 5 1", "FnMAJ 6 1", "DiPasse 6 1"}));
    /* The sheet's last identifier was raised past both. */
    EXPECT_GT(ObGetNextIdent(sheet_, node_), 6u);

    /* In a paste, the line's identifier is mapped. */
    paste({{5, 105}});
    ASSERT_EQ(cb("Box", 5), 1);
    end_paste();
    EXPECT_NE(FeGetObjet(sheet_, 105), nullptr);
}

TEST_F(HierarchieTest, BoxAndPortLineRefusalsChangeNothing)
{
    add(node_, 1, {0, 0});
    take_neighbour_calls();
    struct Case {
        bool box;
        std::string type;
        SInt32 ident;
        std::string error;
    } cases[] = {
        {true, "Nope", 5, "Cc CB:type non reconnu"},
        {true, "Port", 5, "Cc CB:type non reconnu"},  /* a port is no box */
        {true, "", 5, "Cc CB:type non reconnu"},
        {true, "Box", 1, "Cc CB:identifier already used"},
        {true, "Box", 0, "Cc CB:invalid identifier"},
        /* A negative identifier would wrap near 2^32; 99999 means "none". */
        {true, "Box", -1, "Cc CB:invalid identifier"},
        {true, "Box", 99999, "Cc CB:invalid identifier"},
        {false, "Port", -2, "CcCP:invalid identifier"},
        {false, "Port", 99999, "CcCP:invalid identifier"},
        {false, "Nope", 5, "CcCP:type non reconnu"},
        {false, "Box", 5, "CcCP:type non reconnu"},
        {false, "Place", 5, "CcCP:type non reconnu"},
        {false, "Port", 1, "CcCP:identifier already used"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.box ? cb(c.type, c.ident) : cp(c.type, c.ident), 0) << c.type;
        EXPECT_EQ(take_errors(), std::vector<std::string>{c.error}) << c.type;
        EXPECT_EQ(count(sheet_), 1u) << c.type;
    }
    EXPECT_EQ(heard(), std::vector<std::string>{});
    contexte_.fenetre = nullptr;
    EXPECT_EQ(cb("Box", 5), 0);
    EXPECT_EQ(cp("Port", 5), 0);
    EXPECT_EQ(take_errors(),
              (std::vector<std::string>{"Cc CB:no destination window !", "CcCP:no destination window !"}));
    EXPECT_EQ(count(sheet_), 1u);
}

TEST_F(HierarchieTest, ABoxArrivesWithItsContentsThroughCD)
{
    Fenetre *main = contexte_.fenetre;
    ASSERT_EQ(cb("Box", 1, 2), 1);
    ASSERT_EQ(cp("Port", 2), 1);
    ASSERT_EQ(CcAP(&contexte_, 2, 1, 7), 1);
    Objet b = FeGetObjet(sheet_, 1), port = FeGetObjet(sheet_, 2);

    /* CD(1) opens the box and directs the following lines into its page. */
    FnSetDestination(nullptr);
    ASSERT_EQ(CcCD(&contexte_, 1), 1);
    /* A page made without window lines takes the grid of the page its box
     * stands on, without a word. */
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    Feuille *inside = NoGetFeuille(b);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(FeGetObjetPere(inside), b);
    EXPECT_NE(contexte_.fenetre, main);
    EXPECT_EQ(contexte_.fenetre, FeGetLastSelectedFenetre(inside));
    EXPECT_EQ(contexte_.feuille, inside);
    EXPECT_EQ(neighbours().destination, contexte_.fenetre);
    ASSERT_EQ(cp("IPort", 7), 1);
    ASSERT_EQ(cb("Box", 8), 1);
    Objet internal = FeGetObjet(inside, 7);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(FeGetObjet(sheet_, 7), nullptr);
    EXPECT_NE(FeGetObjet(inside, 8), nullptr);
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 7u);

    /* CD(0) links the kept internal port and goes back up, bringing the
     * main view's window to the front. */
    ASSERT_NE(FrontWindow(), FnGetWindow(main));
    take_neighbour_calls();
    ASSERT_EQ(CcCD(&contexte_, 0), 1);
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 0u);
    EXPECT_EQ(objects(NoGetListPort(port)), std::vector<Objet>{internal});
    EXPECT_EQ(objects(NoGetListPort(internal)), std::vector<Objet>{port});
    EXPECT_EQ(contexte_.fenetre, main);
    EXPECT_EQ(contexte_.feuille, sheet_);
    EXPECT_EQ(neighbours().destination, main);
    EXPECT_EQ(FrontWindow(), FnGetWindow(main));

    /* Into the same box again: its page is kept, not made anew. */
    ASSERT_EQ(CcCD(&contexte_, 1), 1);
    EXPECT_EQ(NoGetFeuille(b), inside);
    EXPECT_EQ(contexte_.feuille, inside);
    EXPECT_EQ(count(inside), 2u);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(HierarchieTest, CDRefusals)
{
    Objet b = box(1);
    add(port_, 2, {0, 0});
    Fenetre *main = contexte_.fenetre;
    /* The destination before: another view of the sheet. */
    FeNouvelleFenetre(sheet_);
    Fenetre *before = static_cast<Fenetre *>(ListeDernier(FeGetListeFn(sheet_)));
    ASSERT_NE(before, main);
    take_neighbour_calls();
    struct Case {
        SInt32 ident;
        std::string error;
    } cases[] = {{9, "CcCD:unknown box"}, {2, "CcCD:unknown box"}, {-1, "CcCD:unknown box"}};
    for (const Case &c : cases) {
        FnSetDestination(before);
        EXPECT_EQ(CcCD(&contexte_, c.ident), 0) << c.ident;
        EXPECT_EQ(take_errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(neighbours().destination, before);
        EXPECT_EQ(contexte_.fenetre, main);
    }
    EXPECT_EQ(NoGetFeuille(b), nullptr);
    EXPECT_EQ(heard(), std::vector<std::string>{});
    /* Up from the top page: refused, the destination cleared. */
    FnSetDestination(before);
    EXPECT_EQ(CcCD(&contexte_, 0), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"CcCD:on remonte trop haut"});
    EXPECT_EQ(neighbours().destination, nullptr);
    EXPECT_EQ(contexte_.fenetre, main);
}

TEST_F(HierarchieTest, LeavingAPageWithoutTheAttachedInternalPortReportsIt)
{
    Objet b = box(1);
    Objet port = add(port_, 2, {0, 0});
    ASSERT_EQ(CcAP(&contexte_, 2, 1, 7), 1);
    ASSERT_EQ(CcCD(&contexte_, 1), 1);
    Feuille *inside = NoGetFeuille(b);
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(cp("IPort", 6), 1);
    ASSERT_EQ(CcCD(&contexte_, 0), 1);
    /* The page had no window lines: it takes the grid of the page its box
     * stands on, without a word. */
    EXPECT_EQ(take_errors(),
              (std::vector<std::string>{
                  "Hi TestEtTermineAP:One AP from this page was wrong, the port has not been created",
                  "# -> i couldn't find the port number 7"}));
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 0u);
    EXPECT_TRUE(objects(NoGetListPort(port)).empty());
    EXPECT_EQ(contexte_.feuille, sheet_);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

class HierarchieOpenTest : public HierarchieTest {
protected:
    /* A port dropped on the top side of the box. */
    Objet port_on(Objet b, UInt32 ident, Point where)
    {
        Objet p = add(port_, ident, {300, 300});
        UInt8 flag = 1;
        EXPECT_EQ(HiCreationPort(contexte_.fenetre, p, b, &where, &flag), 1);
        return p;
    }
    /* The page a box opened onto: its box holds it and it goes with the
     * document. */
    static Feuille *adopt(Objet b) { return NoGetFeuille(b); }
    /* The document's model file on disk, with stored pages. The model
     * files free the record with free(). */
    static constexpr ResType kIntr = 0x496E7472, kEnon = 0x456E6F6E, kWiwi = 0x57697769;
    void store(const std::vector<std::pair<ResType, std::pair<SInt16, std::string>>> &pages)
    {
        File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
        ASSERT_NE(file, nullptr);
        const PStr name("Stored pages");
        std::memcpy(file->name, name.bytes, name.bytes[0] + 1u);
        (void)FSMakeFSSpec(0, 0, file->name, &file->spec);
        file->scriptCode = -1;
        FiSetFile(sheet_->fichier, file);
        ASSERT_NO_FATAL_FAILURE(store_pages(file->spec, pages));
    }
};

TEST_F(HierarchieOpenTest, ANewPageGetsAnInternalPortForEachPortOfTheBox)
{
    Objet b = box(1);
    Objet port = port_on(b, 2, {0, 50});
    take_neighbour_calls();
    ASSERT_EQ(HiOpenObject(b, 1), 1);
    /* A new page has no window lines: the default grid, which the
     * document says. */
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    Feuille *inside = adopt(b);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(FeGetObjetPere(inside), b);
    EXPECT_EQ(inside->type, 2);
    const std::vector<std::string> opening = heard();
    std::vector<std::string> pages, roots;
    for (const std::string &c : opening) {
        if (c.rfind("FiAddHierachicalPage", 0) == 0)
            pages.push_back(c);
        if (c.rfind("FiCreerRacine", 0) == 0)
            roots.push_back(c);
    }
    EXPECT_EQ(pages, std::vector<std::string>{"FiAddHierachicalPage 2"});
    EXPECT_EQ(roots.size(), 1u);
    /* The page is the document's, and shown in front in a window of its
     * own. */
    EXPECT_EQ(FeGetFichier(inside), sheet_->fichier);
    ASSERT_EQ(NbElementListe(FeGetListeFn(inside)), 1);
    EXPECT_EQ(FrontWindow(), FnGetWindow(FeGetLastSelectedFenetre(inside)));
    const std::vector<Objet> internes = objects(inside->ports);
    ASSERT_EQ(internes.size(), 1u);
    EXPECT_EQ(objects(NoGetListPort(port)), internes);
    EXPECT_EQ(objects(NoGetListPort(internes[0])), std::vector<Objet>{port});
    /* The page's interface is (0, 0, 200, 200): the port's centre on the
     * top side maps to (0, 50), then 5 inside. */
    EXPECT_EQ(centre(internes[0]).v, 5);
    EXPECT_EQ(centre(internes[0]).h, 50);

    /* A second opening only brings the page to the front. */
    SelectWindow(FnGetWindow(contexte_.fenetre));
    ASSERT_NE(FrontWindow(), FnGetWindow(FeGetLastSelectedFenetre(inside)));
    take_neighbour_calls();
    EXPECT_EQ(HiOpenObject(b, 1), 0);
    EXPECT_EQ(NoGetFeuille(b), inside);
    EXPECT_EQ(objects(inside->ports).size(), 1u);
    EXPECT_EQ(heard_of("FiCreerRacine"), std::vector<std::string>{});
    EXPECT_EQ(FrontWindow(), FnGetWindow(FeGetLastSelectedFenetre(inside)));
}

TEST_F(HierarchieOpenTest, AStoredPageIsReadIntoItsOwnViewWithItsWindowLines)
{
    Objet b = box(1);
    Objet port = port_on(b, 2, {0, 50});
    NoSetPageNumberTemp(b, static_cast<UInt16>(-3));
    NoSetTempIdentPortInterne(port, 7);
    ASSERT_NO_FATAL_FAILURE(store({{kWiwi, {3, "WI(9,150,10,20,300,400,7,6,16,12)\rWP(1,30,40)\r"}},
                                   {kIntr, {3, "CP(5:IPort,7)\r"}},
                                   {kEnon, {3, "CB(3:Box,8,0)\r"}}}));
    FnSetDestination(nullptr);
    take_neighbour_calls();
    EXPECT_EQ(HiOpenObject(b, 1), 0);
    Feuille *inside = adopt(b);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->noPage, 3);
    EXPECT_EQ(neighbours().destination, nullptr);
    std::vector<std::string> opening;
    for (const std::string &c : heard())
        if (c.rfind("Fi", 0) == 0 || c.rfind("FnCreerFenetre", 0) == 0)
            opening.push_back(c);
    EXPECT_EQ(opening, (std::vector<std::string>{"FiLectureWiWi 3", "FiCreerRacine 150 10,20,329,439 6,7 12,16",
                                                 "FnCreerFenetre 1 0 150", "FiAddHierachicalPage 2",
                                                 "FiLecturePage 3"}));
    /* The page's view has the stored scale. */
    ASSERT_EQ(NbElementListe(FeGetListeFn(inside)), 1);
    EXPECT_EQ(FnGetEchelle(FeGetLastSelectedFenetre(inside)), 150);
    /* The page's lines made its internal port, in the page, and the kept
     * identifier found it. */
    Objet internal = FeGetObjet(inside, 7);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(ObGetTypeObjet(internal), iport_);
    EXPECT_EQ(FeGetObjet(sheet_, 7), nullptr);
    EXPECT_NE(FeGetObjet(inside, 8), nullptr);
    EXPECT_EQ(NoGetTempIdentPortInterne(port), 0u);
    EXPECT_EQ(objects(NoGetListPort(port)), std::vector<Objet>{internal});
    EXPECT_EQ(objects(NoGetListPort(internal)), std::vector<Objet>{port});
}

TEST_F(HierarchieOpenTest, AStoredPageThatCannotBeReadIsReportedAndKept)
{
    ASSERT_NO_FATAL_FAILURE(store({{kWiwi, {6, "WI(0,100,0,0,50,60,0,0,8,8)\rWP(0,1,2)\r"}},
                                   {kIntr, {6, "CP(5:IPort,7)\r"}},
                                   {kEnon, {6, "x\r"}}}));
    /* Neither window lines nor lines for the page. */
    Objet b = box(1);
    NoSetPageNumberTemp(b, 4);
    EXPECT_EQ(HiOpenObject(b, 1), 0);
    ASSERT_NE(adopt(b), nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "Warning Window position not found (Hi OpenObject) opening page 4",
                                 "Warning Palette position not found (Hi OpenObject) opening page4",
                                 "# Error while readind the Model resource ResError = -192",
                                 "Hi OpenObject: pb while reading the page"}));
    /* A refused line (one character is no command) is reported; what was
     * read before it stays, with the page. */
    Objet b2 = box(5);
    NoSetPageNumberTemp(b2, 6);
    EXPECT_EQ(HiOpenObject(b2, 1), 0);
    Feuille *page = adopt(b2);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(FeGetObjet(page, 7), nullptr);
    EXPECT_EQ(NoGetFeuille(b2), page);
    const std::vector<std::string> errors = take_errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Hi OpenObject: pb while reading the page");
}

TEST_F(HierarchieOpenTest, BoxesWithoutAPageOfTheSheetsFormalism)
{
    Objet b = box(1);
    /* No formalism named: a beep. */
    CfSetNomFormalism(box_, PStr(""));
    take_neighbour_calls();
    int beeps = sys_beeps();
    EXPECT_EQ(HiOpenObject(b, 1), 0);
    EXPECT_EQ(sys_beeps(), beeps + 1);
    EXPECT_EQ(heard(), std::vector<std::string>{});
    /* Another formalism is opened with the window announced; there is no
     * such formalism file here: refused. */
    CfSetNomFormalism(box_, PStr("Other"));
    EXPECT_EQ(HiOpenObject(b, 0), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Fl OpenNewFormalism:pFile==NULL"});
    /* Its page, never saved, takes the grid of the sheet the box stands on. */
    EXPECT_EQ(heard(), (std::vector<std::string>{"WiSetNextWI 0 null 0,0 8,8", "FiOpenNewFormalism Other",
                                                         "WiResetNextWI"}));
    EXPECT_EQ(NoGetFeuille(b), nullptr);
}

TEST_F(HierarchieOpenTest, GoingToAPortsOtherSideAndBackUp)
{
    Objet b = box(1);
    Objet free_port = port_on(b, 3, {100, 50});
    NoSetTempIdentPortInterne(free_port, 0);
    /* On a box without a page: a beep. */
    int beeps = sys_beeps();
    EXPECT_EQ(HiGoToPort(free_port), 0);
    EXPECT_EQ(sys_beeps(), beeps + 1);

    Feuille *inside = open(b);
    Objet port = port_on(b, 2, {0, 50});
    const std::vector<Objet> internes = objects(NoGetListPort(port));
    ASSERT_EQ(internes.size(), 1u);
    EXPECT_EQ(HiGoToPort(port), 1);
    EXPECT_EQ(objects(inside->selection), internes);
    EXPECT_EQ(HiGoToPort(internes[0]), 1);
    EXPECT_EQ(objects(sheet_->selection), std::vector<Objet>{port});

    /* An internal port linked to nothing: a beep. */
    Objet lone = add(iport_, 9, {50, 50}, false, inside);
    beeps = sys_beeps();
    EXPECT_EQ(HiGoToPort(lone), 0);
    EXPECT_EQ(sys_beeps(), beeps + 1);

    /* Up from the page: the box's view comes to the front. */
    SelectWindow(FnGetWindow(FeGetLastSelectedFenetre(inside)));
    ASSERT_NE(FrontWindow(), FnGetWindow(contexte_.fenetre));
    EXPECT_EQ(HiRemonte(FeGetLastSelectedFenetre(inside)), 1);
    EXPECT_EQ(FrontWindow(), FnGetWindow(contexte_.fenetre));
    EXPECT_EQ(HiRemonte(contexte_.fenetre), 0);
    EXPECT_EQ(HiRemonte(nullptr), 0);
}

TEST_F(HierarchieOpenTest, TheNamingLabelNamesTheBoxsPage)
{
    Objet b = box(1);
    Feuille *inside = open(b);
    Objet name = CreerObjetTE(b, text_, {0, 0}, name_);
    ASSERT_NE(name, nullptr);
    ObTESetLib(name, "Pump");
    HiModifBoxName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(inside->nom + 1), inside->nom[0]), "Pump");
    /* Another attribute's label changes nothing. */
    Objet other = CreerObjetTE(b, text_, {0, 0}, comment_);
    ObTESetLib(other, "Valve");
    HiModifBoxName(other);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(inside->nom + 1), inside->nom[0]), "Pump");
    ObDetruireTE(other);
    ObDetruireTE(name);
    HiModifBoxName(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"HiModifBoxName:hObjetTE==NULL"});
}

} // namespace
} // namespace lorvo_test

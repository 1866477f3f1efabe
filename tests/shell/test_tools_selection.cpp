/* The selector in a real graph window, its drags typed by xdotool: a click
 * selects, shift adds and a shift-click released in place deselects; the
 * rubber band selects what it meets; a drag moves the selection with the
 * node's centre kept on the grid; command leaves the alignment followers;
 * the arrow keys nudge and stop at both edges of the model's coordinates;
 * a press near the bottom-right corner resizes at a Manhattan distance of 4
 * and moves at 5. */
#include "tests/shell/tools_fixture.h"

#include "editor/model/arc.h"
#include "editor/model/contrainte.h"

#include <cstdlib>

namespace lorvo_test {
namespace {

class SelectorTool : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        selecteur_ = CfGetClasseType(MFGetListeTypeObjet(formalism_), kCfSelecteur, 0);
        if (!selecteur_)
            selecteur_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfSelecteur);
        ASSERT_NE(selecteur_, nullptr);
        a_ = noeud_en(node_, Point{100, 100});
        b_ = noeud_en(node_, Point{100, 300});
        FnViderSelection(vue_);
        announced().clear();
    }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    Point centre_px(Objet o) { return px(centre(o)); }
    static Point centre(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        return Point{SInt16(p.v + c.v), SInt16(p.h + c.h)};
    }
    std::vector<Objet> selection() { return ListeCopieDe<Objet>(feuille_->selection); }
    TypeObjet *selecteur_ = nullptr;
    Objet a_ = nullptr;
    Objet b_ = nullptr;
};

TEST_F(SelectorTool, AClickSelectsShiftAddsAndAShiftClickInPlaceDeselects)
{
    cliquer(selecteur_, centre_px(a_));
    EXPECT_EQ(selection(), std::vector<Objet>{a_});
    cliquer(selecteur_, centre_px(b_), Touches{false, false, true});
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_NE(ObGetSel(a_), 0);
    EXPECT_NE(ObGetSel(b_), 0);
    const std::string avant = rect(a_);
    cliquer(selecteur_, centre_px(a_), Touches{false, false, true});
    EXPECT_EQ(selection(), std::vector<Objet>{b_});
    EXPECT_EQ(rect(a_), avant) << "nothing moved";
    /* A plain click on nothing clears the selection and asks to paste on
     * the grid point at or above and left of it. */
    const Point vide = px(Point{247, 453});
    cliquer(selecteur_, vide);
    EXPECT_TRUE(selection().empty());
    Point attendu = {SInt16(vide.v / 10 * 10), SInt16(vide.h / 10 * 10)};
    FnMapPointLogi(&attendu, vue_);
    /* The next paste is centred there. */
    const Rect cadre = {0, 0, 20, 40};
    const Point d = decalage_collage(&cadre);
    EXPECT_EQ(d.v, attendu.v - 10);
    EXPECT_EQ(d.h, attendu.h - 20);
}

TEST_F(SelectorTool, TheRubberBandSelectsWhatItMeets)
{
    Objet c = noeud_en(node_, Point{250, 100});
    const Point de = px(Point{50, 20}), vers = px(Point{140, 380});
    glisser(selecteur_, de, {Point{SInt16(de.v + 40), SInt16(de.h + 100)}, vers});
    std::vector<Objet> s = selection();
    std::sort(s.begin(), s.end());
    std::vector<Objet> attendu = {a_, b_};
    std::sort(attendu.begin(), attendu.end());
    EXPECT_EQ(s, attendu);
    EXPECT_EQ(ObGetSel(c), 0);
    /* A band is no paste position: a paste goes by the first step. */
    const Rect cadre = {0, 0, 20, 40};
    const Point d = decalage_collage(&cadre);
    EXPECT_EQ(d.v, 10);
    EXPECT_EQ(d.h, 15);
}

TEST_F(SelectorTool, ADragMovesTheNodeWithItsCentreOnTheGridAndMovesThePastePosition)
{
    const Point avant = centre(a_);
    const Point de = centre_px(a_);
    const Point vers = {SInt16(de.v + 43), SInt16(de.h + 57)};
    glisser(selecteur_, de, {Point{SInt16(de.v + 20), SInt16(de.h + 30)}, vers});
    const Point apres = centre(a_);
    EXPECT_EQ(apres.v % 10, 0);
    EXPECT_EQ(apres.h % 10, 0);
    EXPECT_LT(std::abs(apres.v - avant.v - 43), 10);
    EXPECT_LT(std::abs(apres.h - avant.h - 57), 10);
    /* The paste position moved with it. */
    const Point d = decalage_collage();
    EXPECT_EQ(d.v, apres.v - avant.v);
    EXPECT_EQ(d.h, apres.h - avant.h);
    EXPECT_EQ(selection(), std::vector<Objet>{a_});
    EXPECT_TRUE(photo("tools_move.png"));
}

TEST_F(SelectorTool, AnOptionDragLeavesTheSelectionInPlaceAndCopiesItByTheDrop)
{
    const std::string a0 = rect(a_);
    const Point avant = centre(a_);
    const Point de = centre_px(a_);
    glisser(selecteur_, de, {Point{SInt16(de.v + 30), SInt16(de.h + 20)}, Point{SInt16(de.v + 60), SInt16(de.h + 40)}},
            Touches{false, true, false});
    EXPECT_EQ(rect(a_), a0) << "the original stays";
    /* The paste position moves by the drop, and the copy is made there. */
    const Point d = decalage_collage();
    const SInt16 dh = d.h, dv = d.v;
    EXPECT_LT(std::abs(dv - 60), 10);
    EXPECT_LT(std::abs(dh - 40), 10);
    std::vector<Objet> copies;
    for (Objet o : noeuds())
        if (o != a_ && o != b_)
            copies.push_back(o);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ObGetTypeObjet(copies[0]), ObGetTypeObjet(a_));
    EXPECT_NE(ObGetIdent(copies[0]), ObGetIdent(a_));
    const Point copie = centre(copies[0]);
    EXPECT_EQ(copie.v, avant.v + dv);
    EXPECT_EQ(copie.h, avant.h + dh);
    EXPECT_EQ(copie.v % 10, 0) << "the copy's centre on the grid";
    /* The copy is the selection, as a paste leaves it. */
    EXPECT_EQ(selection(), copies);
    EXPECT_EQ(sys_beeps(), 0);
}

TEST_F(SelectorTool, AFollowerMovesAlongItsAlignmentUnlessCommandIsDown)
{
    /* b is tied to a on one horizontal line: it follows a's vertical moves. */
    ASSERT_NE(CtContraint2Objets(a_, b_, 1), 0) << take_console();
    for (bool commande : {false, true}) {
        FnViderSelection(vue_);
        const Point a0 = centre(a_), b0 = centre(b_);
        const Point de = centre_px(a_);
        glisser(selecteur_, de, {Point{SInt16(de.v + 20), SInt16(de.h + 10)}, Point{SInt16(de.v + 40), SInt16(de.h + 20)}},
                Touches{commande, false, false});
        const Point a1 = centre(a_), b1 = centre(b_);
        ASSERT_NE(a1.v, a0.v) << commande;
        if (commande) {
            EXPECT_EQ(b1.v, b0.v);
        } else {
            EXPECT_EQ(b1.v - b0.v, a1.v - a0.v);
        }
        EXPECT_EQ(b1.h, b0.h) << commande;
        EXPECT_EQ(ObGetContrainte(a_), 0) << "the temporary constraints are reset";
    }
}

TEST_F(SelectorTool, ArrowKeysNudgeTheSelectionAndStopAtBothEdges)
{
    /* A node touching the left edge, one near the right end of the model's
     * coordinates. */
    Objet g = noeud_en(node_, Point{200, 40});
    Objet d = noeud_en(node_, Point{200, SInt16(32767 - 35)});
    struct Cas {
        Objet o;
        SInt16 caractere;
        bool majuscule;
        SInt16 dv, dh;
        int bips;
    };
    const Cas cas[] = {
        {a_, 29, false, 0, 10, 0},   /* right by the grid step */
        {a_, 31, false, 10, 0, 0},   /* down */
        {a_, 28, true, 0, -60, 0},   /* left by its own width with shift */
        {a_, 30, true, -40, 0, 0},   /* up by its height */
        {g, 28, false, 0, -10, 0},   /* to the edge: allowed */
        {g, 28, false, 0, 0, 1},     /* past it: a beep */
        {d, 29, false, 0, 0, 2},     /* past the other end: a beep too */
        {d, 28, false, 0, -10, 2},
    };
    for (const Cas &c : cas) {
        FnViderSelection(vue_);
        FnSelectObject(vue_, c.o);
        const Point avant = centre(c.o);
        ClMove(c.caractere, vue_, false, false, c.majuscule, false);
        const Point apres = centre(c.o);
        EXPECT_EQ(apres.v - avant.v, c.dv) << c.caractere;
        EXPECT_EQ(apres.h - avant.h, c.dh) << c.caractere;
        EXPECT_EQ(sys_beeps(), c.bips) << c.caractere; /* counted from the start */
    }
    /* Nothing selected: a beep; another character: the message. */
    FnViderSelection(vue_);
    ClMove(29, vue_, false, false, false, false);
    EXPECT_EQ(sys_beeps(), 3);
    FnSelectObject(vue_, a_);
    ClMove(65, vue_, false, false, false, false);
    EXPECT_NE(take_console().find("Cl Move unknown character"), std::string::npos);
}

TEST_F(SelectorTool, CommandArrowsAndDoubleClicksWithNothingToOpenBeep)
{
    /* The main page has no parent; a node is not openable; a double-click
     * takes only ports and boxes. */
    FnSelectObject(vue_, a_);
    ClMove(30, vue_, true, false, false, false);
    EXPECT_EQ(sys_beeps(), 1);
    ClMove(31, vue_, true, false, false, false);
    EXPECT_EQ(sys_beeps(), 2);
    cliquer(selecteur_, centre_px(a_), Touches{}, 2);
    EXPECT_EQ(sys_beeps(), 3);
    EXPECT_EQ(selection(), std::vector<Objet>{a_}) << "nothing changed";
    EXPECT_EQ(ObGetFeuille(a_), nullptr);
}

TEST_F(SelectorTool, APressWithin4OfTheCornerResizesAndAt5Moves)
{
    Rect r;
    ObGetRect(&r, a_);
    const Point coin = px(Point{r.bottom, r.right});
    struct Cas {
        SInt16 dv, dh;
        bool redimensionne;
    };
    for (const Cas &c : {Cas{-2, -2, true}, Cas{-1, -3, true}, Cas{-3, -2, false}, Cas{-4, -1, false}}) {
        noeud_en(node_, Point{0, 0}); /* keeps identifiers apart */
        Rect avant;
        ObGetRect(&avant, a_);
        FnViderSelection(vue_);
        FnSelectObject(vue_, a_);
        const Point de = {SInt16(coin.v + c.dv), SInt16(coin.h + c.dh)};
        glisser(selecteur_, de, {Point{SInt16(de.v + 10), SInt16(de.h + 10)}, Point{SInt16(de.v + 20), SInt16(de.h + 30)}});
        Rect apres;
        ObGetRect(&apres, a_);
        const SInt16 l0 = SInt16(avant.right - avant.left), h0 = SInt16(avant.bottom - avant.top);
        const SInt16 l1 = SInt16(apres.right - apres.left), h1 = SInt16(apres.bottom - apres.top);
        if (c.redimensionne) {
            EXPECT_GT(l1, l0) << c.dv << "," << c.dh;
            EXPECT_GT(h1, h0);
            EXPECT_EQ(l1 % 2, 0);
            EXPECT_EQ(h1 % 2, 0);
            /* About its centre. */
            EXPECT_LE(std::abs((apres.left + apres.right) - (avant.left + avant.right)), 1);
            EXPECT_LE(std::abs((apres.top + apres.bottom) - (avant.top + avant.bottom)), 1);
        } else {
            EXPECT_EQ(l1, l0) << c.dv << "," << c.dh;
            EXPECT_EQ(h1, h0);
            EXPECT_NE(apres.left, avant.left);
        }
        ObSetRect(a_, &avant);
    }
}

} // namespace
} // namespace lorvo_test

/* Align and distribute on the selection of a view's sheet. */
#include "tests/model/neighbour_spy.h"
#include "tests/model/page_test_support.h"

#include "editor/model/aligne.h"
#include "editor/model/arc.h"
#include "editor/model/contrainte.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lorvo_test {
namespace {

class AligneTest : public PageViewTest {
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        AlInit();
        neighbours() = NeighbourSpy{};
        neighbours().listening = true;
    }
    void TearDown() override
    {
        neighbours() = NeighbourSpy{};
        for (const std::string &e : take_errors())
            ADD_FAILURE() << e;
        PageViewTest::TearDown();
    }
    Fenetre *view() { return FeGetLastSelectedFenetre(sheet_); }
    /* A selected node whose centre is at (v, h). */
    Objet at(UInt32 ident, SInt16 v, SInt16 h) { return add(node_, ident, {SInt16(v - 20), SInt16(h - 30)}, true); }
    Objet bend(SInt16 v, SInt16 h)
    {
        Objet p = CreerObjetPI(pi_, Point{v, h}, 0, -1);
        FePasseObjet(p, sheet_, kFeInsere);
        return p;
    }
    static std::vector<std::string> calls() { return take_neighbour_calls(); }
    /* The beeps the shell gave through SysBeep since the last call, each
     * of duration 2. */
    static long beeps()
    {
        const long n = sys_beeps();
        if (n) {
            EXPECT_EQ(last_beep_duration(), 2);
        }
        forget_beeps();
        return n;
    }
};

TEST_F(AligneTest, AlignPutsCentresOnTheReferenceLineAndTiesThem)
{
    Objet a = at(1, 20, 30), b = at(2, 30, 80), c = at(3, 40, 130);
    Objet label = add_label(a, {100, 100});
    Objet other = add(node_, 4, {300, 300});
    Objet arc = add_arc(a, other, 5);
    (void)calls();
    neighbours().names = {{a, "a"}, {b, "b"}, {label, "label"}};
    /* Selected last, so first in the selection: the reference. */
    ASSERT_EQ(objects(sheet_->selection).front(), c);
    AlAligner(view());
    for (Objet o : {a, b, c})
        EXPECT_EQ(centre(o).v, 40);
    EXPECT_EQ(centre(a).h, 30);
    EXPECT_EQ(centre(b).h, 80);
    /* The label moved with its node, along the same axis. */
    EXPECT_EQ(pos(label).v, 120);
    EXPECT_EQ(pos(label).h, 100);
    std::vector<Objet> group = objects(NoGetListeC(c, kCtHorizontale));
    EXPECT_EQ(group.size(), 3u);
    EXPECT_EQ(NoGetListeC(a, kCtHorizontale), NoGetListeC(c, kCtHorizontale));
    EXPECT_EQ(NoGetListeC(a, kCtVerticale), nullptr);
    /* Before the change every drawn object is told, in the order of the
     * changed list (b, then a's label, a's arc, a); after it the arc is
     * routed and the nodes and labels are told again. */
    (void)arc;
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnMAJ b 2", "FnMAJ label 2", "FnMAJ 5 2", "FnMAJ a 2",
                                                 "FnMAJ b 4", "FnMAJ label 4", "Rt1Routage 5", "FnMAJ a 4"}));
}

TEST_F(AligneTest, AlignAVerticalSpreadMovesAlongH)
{
    Objet a = at(1, 0, 50), b = at(2, 100, 58), c = at(3, 200, 40);
    AlAligner(view());
    for (Objet o : {a, b})
        EXPECT_EQ(centre(o).h, 40);
    EXPECT_EQ(centre(b).v, 100);
    EXPECT_EQ(NoGetListeC(c, kCtVerticale), NoGetListeC(a, kCtVerticale));
    EXPECT_NE(NoGetListeC(c, kCtVerticale), nullptr);
}

TEST_F(AligneTest, NothingToWorkOn)
{
    struct Case {
        void (*command)(Fenetre *);
        std::string sorry, none;
    } cases[] = {
        {AlAligner, "Sorry, Lorvo is not able to align these objects.", "AlAligner:no alignement"},
        {AlRepartir, "Sorry, Lorvo is not able to dispatch these objects.", "AlAligner:no dispatch"},
    };
    (void)beeps();
    for (const Case &c : cases) {
        c.command(view());
        EXPECT_EQ(take_errors(), std::vector<std::string>{c.sorry});
        EXPECT_EQ(beeps(), 1);
        EXPECT_TRUE(calls().empty());
    }
    /* One node and two bend points: the node is the reference, alone. */
    Objet n = at(1, 20, 30);
    Objet p1 = bend(100, 100), p2 = bend(200, 300);
    (void)calls();
    (void)beeps();
    for (const Case &c : cases) {
        c.command(view());
        EXPECT_EQ(take_errors(), std::vector<std::string>{c.none});
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(beeps(), 0);
    }
    EXPECT_EQ(pos(p1).v, 100);
    EXPECT_EQ(pos(p2).h, 300);
    EXPECT_EQ(centre(n).v, 20);
}

TEST_F(AligneTest, BendPointsAlignWithoutConstraints)
{
    Objet p1 = bend(100, 0), p2 = bend(110, 50), p3 = bend(90, 200);
    ObSetSel(p1, 1);
    ObSetSel(p2, 1);
    ObSetSel(p3, 1);
    for (Objet p : {p1, p2, p3})
        FeInverseSelection(p, sheet_), FeInverseSelection(p, sheet_);
    AlAligner(view());
    Objet ref = objects(sheet_->selection).front();
    for (Objet p : {p1, p2, p3}) {
        EXPECT_EQ(centre(p).v, centre(ref).v);
        EXPECT_EQ(NoGetListeC(p, kCtHorizontale), nullptr);
    }
}

TEST_F(AligneTest, DispatchSpreadsTheMiddleOnesEvenly)
{
    FeGridOnOff(sheet_);
    ASSERT_EQ(FeGetGrid(sheet_), 0);
    Objet a = at(1, 40, 0), b = at(2, 40, 10), c = at(3, 40, 50), d = at(4, 40, 90);
    Objet label = add_label(b, {0, 0});
    AlRepartir(view());
    EXPECT_EQ(centre(a).h, 0);
    EXPECT_EQ(centre(b).h, 30);
    EXPECT_EQ(centre(c).h, 60);
    EXPECT_EQ(centre(d).h, 90);
    EXPECT_EQ(pos(label).h, 20);
    EXPECT_EQ(NoGetListeC(b, kCtHorizontale), nullptr);

    /* Again: already evenly spread, nothing moves. */
    AlRepartir(view());
    EXPECT_EQ(centre(b).h, 30);
    EXPECT_EQ(centre(c).h, 60);
}

TEST_F(AligneTest, DispatchPutsTheMovedCentresOnTheGridLabelsFollowingTheWholeChange)
{
    ASSERT_EQ(FeGetGrid(sheet_), 1); /* steps 8 */
    Objet a = at(1, 44, 0), b = at(2, 44, 10), c = at(3, 44, 50), d = at(4, 44, 90);
    Objet label = add_label(b, {0, 0});
    AlRepartir(view());
    EXPECT_EQ(centre(b).h, 24);
    EXPECT_EQ(centre(c).h, 56);
    EXPECT_EQ(centre(b).v, 40);
    EXPECT_EQ(centre(a).v, 44);
    EXPECT_EQ(centre(d).h, 90);
    /* The label moved by the node's whole change, (-4, +14). */
    EXPECT_EQ(pos(label).v, -4);
    EXPECT_EQ(pos(label).h, 14);
}

TEST_F(AligneTest, DispatchOfTwoChangesNothing)
{
    Objet a = at(1, 40, 0), b = at(2, 40, 90);
    (void)calls();
    AlRepartir(view());
    EXPECT_EQ(centre(a).h, 0);
    EXPECT_EQ(centre(b).h, 90);
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace lorvo_test

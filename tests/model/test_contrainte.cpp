/* Alignment constraints: groups made by tying, merged, cut and dissolved,
 * and the objects that must follow a moved selection. */
#include "tests/model/page_test_support.h"

#include "editor/model/contrainte.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

class ContrainteTest : public PageViewTest {
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        CtInit();
    }
    std::vector<Objet> group(Objet o, SInt16 kind) { return objects(NoGetListeC(o, kind)); }
    void TearDown() override
    {
        for (const std::string &e : take_errors())
            ADD_FAILURE() << e;
        PageViewTest::TearDown();
    }
};

TEST_F(ContrainteTest, TyingMergesCuttingShrinksThenDissolves)
{
    Objet a = add(node_, 1, {0, 0}), b = add(node_, 2, {0, 100}), c = add(node_, 3, {0, 200});
    CtContraint2Objets(a, b, kCtHorizontale);
    CtContraint2Objets(b, c, kCtHorizontale);
    /* Each pair enters the work list at the front: b, a; then c, b. */
    EXPECT_EQ(group(a, 1), (std::vector<Objet>{b, a, c}));
    EXPECT_EQ(NoGetListeC(a, 1), NoGetListeC(c, 1));
    EXPECT_EQ(NoGetListeC(a, 2), nullptr);

    CtEnleveContraintes(b);
    EXPECT_EQ(NoGetListeC(b, 1), nullptr);
    EXPECT_EQ(group(a, 1), (std::vector<Objet>{a, c}));
    EXPECT_EQ(group(c, 1), group(a, 1));
    CtEnleveContraintes(a);
    EXPECT_EQ(NoGetListeC(a, 1), nullptr);
    EXPECT_EQ(NoGetListeC(c, 1), nullptr);

    /* Tying an object to itself makes no group. */
    CtContraint2Objets(a, a, kCtVerticale);
    EXPECT_EQ(NoGetListeC(a, 2), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(ContrainteTest, TyingTwoGroupsMergesTheWholeOtherGroup)
{
    Objet a = add(node_, 1, {0, 0}), b = add(node_, 2, {0, 100});
    Objet c = add(node_, 3, {0, 200}), d = add(node_, 4, {0, 300});
    CtContraint2Objets(a, b, kCtVerticale);
    CtContraint2Objets(c, d, kCtVerticale);
    CtContraint2Objets(b, d, kCtVerticale);
    /* The work list holds d then b (each put at the front): d's group is
     * the target and b's whole group joins it in its own order. */
    EXPECT_EQ(group(a, 2), (std::vector<Objet>{d, c, b, a}));
    for (Objet o : {a, b, c, d})
        EXPECT_EQ(NoGetListeC(o, 2), NoGetListeC(a, 2));
}

TEST_F(ContrainteTest, TyingTheSelectionIgnoresArcsAndNeedsTwoObjects)
{
    Objet a = add(node_, 1, {0, 0}, true);
    CtHorizontale();
    EXPECT_EQ(NoGetListeC(a, 1), nullptr);

    Objet b = add(node_, 2, {0, 100}, true);
    Objet arc = add_arc(a, b, 3);
    FeInverseSelection(arc, sheet_);
    ASSERT_EQ(objects(sheet_->selection).size(), 3u);
    CtVertitale();
    std::vector<Objet> g = group(a, 2);
    EXPECT_EQ(g.size(), 2u);
    EXPECT_EQ(NoGetListeC(b, 2), NoGetListeC(a, 2));
    EXPECT_EQ(std::count(g.begin(), g.end(), arc), 0);
    EXPECT_EQ(NoGetListeC(a, 1), nullptr);

    /* Cutting the selection vertically dissolves the pair; the horizontal
     * cut leaves vertical groups alone. */
    CtContraint2Objets(a, b, kCtHorizontale);
    CtCouperHorizontale();
    EXPECT_EQ(NoGetListeC(a, 1), nullptr);
    EXPECT_EQ(NoGetListeC(b, 1), nullptr);
    EXPECT_NE(NoGetListeC(a, 2), nullptr);
    CtCouperVerticale();
    EXPECT_EQ(NoGetListeC(a, 2), nullptr);
    EXPECT_EQ(NoGetListeC(b, 2), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(ContrainteTest, BendPointsAndLabelsCanBeTied)
{
    Objet a = add(node_, 1, {0, 0});
    Objet l = add_label(a, {50, 50});
    Objet bend = CreerObjetPI(pi_, Point{5, 5}, 0, -1);
    CtContraint2Objets(a, l, kCtHorizontale);
    CtContraint2Objets(l, bend, kCtHorizontale);
    EXPECT_EQ(group(a, 1).size(), 3u);
    /* A destroyed member leaves its group, which then keeps two. */
    ObDetruirePI(bend);
    EXPECT_EQ(group(a, 1), (std::vector<Objet>{l, a}));
}

TEST_F(ContrainteTest, RefusedObjectsChangeNothing)
{
    Objet a = add(node_, 1, {0, 0}), b = add(node_, 2, {0, 100});
    Objet arc = add_arc(a, b, 3);
    Objet dead = NoCreerObjet(node_, 9, Point{0, 0});
    ObDetruireNC(dead);
    EXPECT_EQ(CtContraint2Objets(a, dead, kCtHorizontale), 0);
    EXPECT_EQ(CtContraint2Objets(a, nullptr, kCtHorizontale), 0);
    EXPECT_EQ(CtContraint2Objets(a, arc, kCtHorizontale), 0);
    EXPECT_EQ(CtContraint2Objets(a, b, 3), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"CtContraint2Objets incorrect object",
                                                       "CtContraint2Objets param NULL",
                                                       "CtContraint2Objets:an arc cannot be tied",
                                                       "CtContraint2Objets:kind 3 ?"}));
    EXPECT_EQ(NoGetListeC(a, 1), nullptr);
    /* Taking a dead object or an arc out of its groups does nothing. */
    CtEnleveContraintes(dead);
    CtEnleveContraintes(arc);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(ContrainteTest, AnObjectLeavingItsSheetLeavesItsGroups)
{
    Objet a = add(node_, 1, {0, 0}), b = add(node_, 2, {0, 100}), c = add(node_, 3, {0, 200});
    CtContraint2Objets(a, b, kCtHorizontale);
    CtContraint2Objets(b, c, kCtHorizontale);
    CtContraint2Objets(a, b, kCtVerticale);
    FePasseObjet(b, sheet_, kFeEnleve);
    EXPECT_EQ(NoGetListeC(b, 1), nullptr);
    EXPECT_EQ(NoGetListeC(b, 2), nullptr);
    EXPECT_EQ(NoGetListeC(a, 2), nullptr);
    EXPECT_EQ(group(c, 1), (std::vector<Objet>{a, c}));
    ObDetruireNC(b);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(ContrainteTest, FollowersOfAMovedSelectionByAxis)
{
    /* s is selected; h is tied to it horizontally, v vertically, both to
     * it both ways; o is tied to nothing. */
    Objet s = add(node_, 1, {0, 0}, true);
    Objet h = add(node_, 2, {0, 100}), v = add(node_, 3, {100, 0}), both = add(node_, 4, {100, 100});
    add(node_, 5, {200, 200});
    CtContraint2Objets(s, h, kCtHorizontale);
    CtContraint2Objets(s, both, kCtHorizontale);
    CtContraint2Objets(s, v, kCtVerticale);
    CtContraint2Objets(s, both, kCtVerticale);
    Liste *l1 = CreerListe(), *l2 = CreerListe(), *lb = CreerListe();
    struct Case {
        SInt16 axis;
        std::vector<Objet> one, two, twice;
    } cases[] = {
        {1, {}, {v, both}, {}},
        {2, {h, both}, {}, {}},
        {0, {h}, {v}, {both}},
    };
    for (const Case &c : cases) {
        CtToutesContrainteSel(l1, l2, lb, c.axis);
        EXPECT_EQ(objects(l1), c.one) << c.axis;
        EXPECT_EQ(objects(l2), c.two) << c.axis;
        EXPECT_EQ(objects(lb), c.twice) << c.axis;
        if (c.axis == 0) {
            EXPECT_EQ(NoGetContrainte(both), 3);
            EXPECT_EQ(NoGetContrainte(h), 1);
            EXPECT_EQ(NoGetContrainte(v), 2);
        }
        EXPECT_EQ(NoGetContrainte(s), 0);
        for (Liste *l : {l1, l2, lb})
            CtViderListe(l);
        for (Objet o : {h, v, both})
            EXPECT_EQ(NoGetContrainte(o), 0);
        EXPECT_TRUE(objects(l1).empty());
    }
    EXPECT_EQ(take_errors(), std::vector<std::string>{});

    /* A selected object whose mark was left set is skipped and reported. */
    NoSetContrainte(s, 1);
    CtToutesContrainteSel(l1, l2, lb, 2);
    EXPECT_TRUE(objects(l1).empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Action Complete1:cont<>0"}));
    NoSetContrainte(s, 0);
    for (Liste *l : {l1, l2, lb})
        DetruireListe(l);
}

TEST_F(ContrainteTest, SelectedMembersAreWalkedOnceAndNeverCollected)
{
    /* Two selected members of one horizontal group and one unselected. */
    Objet a = add(node_, 1, {0, 0}, true), b = add(node_, 2, {0, 100}, true);
    Objet c = add(node_, 3, {0, 200});
    Objet bend = CreerObjetPI(pi_, Point{5, 300}, 0, -1);
    ObSetSel(bend, 0);
    CtContraint2Objets(a, b, kCtHorizontale);
    CtContraint2Objets(b, c, kCtHorizontale);
    CtContraint2Objets(c, bend, kCtHorizontale);
    Liste *l1 = CreerListe(), *l2 = CreerListe(), *lb = CreerListe();
    CtToutesContrainteSel(l1, l2, lb, 0);
    EXPECT_EQ(objects(l1), (std::vector<Objet>{c, bend}));
    EXPECT_TRUE(objects(l2).empty());
    /* A bend point's mark is cleared too, so that it follows next time. */
    CtViderListe(l1);
    EXPECT_EQ(NoGetContrainte(bend), 0);
    CtToutesContrainteSel(l1, l2, lb, 0);
    EXPECT_EQ(objects(l1), (std::vector<Objet>{c, bend}));
    for (Liste *l : {l1, l2, lb}) {
        CtViderListe(l);
        DetruireListe(l);
    }
    ObDetruirePI(bend);
}

} // namespace
} // namespace lorvo_test

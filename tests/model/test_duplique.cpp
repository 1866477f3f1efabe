/* Duplicate a selection or a list, and balance a node between the objects
 * its arcs lead to. */
#include "tests/model/neighbour_spy.h"
#include "tests/model/page_test_support.h"

#include "editor/model/duplique.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lorvo_test {

namespace {

std::vector<SInt16> g_interdits;
void interdit(SInt16 raison)
{
    g_interdits.push_back(raison);
}

class DupliqueTest : public PageViewTest {
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        DuInit();
        g_interdits.clear();
        sheet_ = new_sheet(10);
        ASSERT_NE(sheet_, nullptr);
        contexte_ = documents_.back().contexte;
        contexte_.fenetre = view();
        contexte_.feuille = sheet_;
        neighbours() = NeighbourSpy{};
        neighbours().listening = true;
    }
    void TearDown() override
    {
        neighbours() = NeighbourSpy{};
        if (sheet_)
            FeSetWriteDisable(sheet_, 0);
        for (const std::string &e : take_errors())
            ADD_FAILURE() << e;
        PageViewTest::TearDown();
    }
    Fenetre *view() { return FeGetLastSelectedFenetre(sheet_); }
    /* The document's write protection: its procedure tells the user why. */
    void refuse_with(FiWriteDisableProc proc) { FeSetWriteDisable(sheet_, reinterpret_cast<std::uintptr_t>(proc)); }
    /* The neighbours' calls heard that start with one of the prefixes. */
    std::vector<std::string> calls(std::vector<std::string> prefixes = {"DuDupliqueObjet", "FnModif", "FnVider"})
    {
        std::vector<std::string> r;
        for (const std::string &c : take_neighbour_calls())
            for (const std::string &p : prefixes)
                if (c.rfind(p, 0) == 0)
                    r.push_back(c);
        return r;
    }
    MContext contexte_{};
};

TEST_F(DupliqueTest, SelectionWithItsArcsIsCopiedOneGridStepAway)
{
    Objet a = add(node_, 1, {0, 0}, true), b = add(node_, 2, {0, 100}, true);
    Objet c = add(node_, 3, {100, 0}), d = add(node_, 4, {100, 100});
    Objet ab = add_arc(a, b, 5), ac = add_arc(a, c, 6), cd = add_arc(c, d, 7);
    FeInverseSelection(cd, sheet_);
    neighbours().names = {{a, "a"}, {b, "b"}, {ab, "ab"}, {ac, "ac"}, {cd, "cd"}};
    (void)take_neighbour_calls();
    /* Nodes come first, each put at the front; arcs after, once each; the
     * selected arc between two unselected nodes is not copied. */
    EXPECT_EQ(DuDuplicate(&contexte_), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnViderSelection", "DuDupliqueObjet a 10,10 10,10",
                                                 "DuDupliqueObjet b 10,10 10,10", "DuDupliqueObjet ab 10,10 10,10",
                                                 "DuDupliqueObjet ac 10,10 10,10", "FnModifEsthe", "FnModifSyntax"}));
    /* The copies are put into the sheet as made, selected: they are the
     * selection now, the originals are not. */
    std::vector<Objet> copies = objects(sheet_->selection);
    EXPECT_EQ(copies.size(), 4u);
    for (Objet o : {a, b, c, d, ab, ac, cd})
        EXPECT_EQ(std::count(copies.begin(), copies.end(), o), 0);
    EXPECT_EQ(NbElementListe(sheet_->noeuds), 6);
    EXPECT_EQ(NbElementListe(sheet_->arcs), 5);
    EXPECT_EQ(NbElementListe(DuGetMapIdent()), 0);

    /* The grid hidden: the same shift, bend-point tolerances of 1. */
    FeGridOnOff(sheet_);
    FeViderSelection(sheet_);
    FeInverseSelection(b, sheet_);
    EXPECT_EQ(DuDuplicate(&contexte_), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnViderSelection", "DuDupliqueObjet b 10,10 1,1",
                                                 "DuDupliqueObjet ab 10,10 1,1", "FnModifEsthe", "FnModifSyntax"}));
}

TEST_F(DupliqueTest, RefusalsCopyNothing)
{
    /* Nothing selected. */
    EXPECT_EQ(DuDuplicate(&contexte_), -50);
    EXPECT_TRUE(calls().empty());

    Objet n = add(node_, 1, {0, 0}, true);
    Objet box = add(box_, 2, {0, 100}, true);
    EXPECT_EQ(DuDuplicate(&contexte_), -50);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(NbElementListe(sheet_->selection), 2);

    /* Nothing of the refused command stays behind for the next one. */
    FeInverseSelection(box, sheet_);
    neighbours().names = {{n, "n"}};
    EXPECT_EQ(DuDuplicate(&contexte_), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnViderSelection", "DuDupliqueObjet n 10,10 10,10",
                                                 "FnModifEsthe", "FnModifSyntax"}));

    /* Write-protected: a type of importance bit 2 is refused, and the user
     * told why; other types are copied. */
    refuse_with(interdit);
    FeViderSelection(sheet_);
    FeInverseSelection(n, sheet_);
    CfSetImportance(node_, 2);
    EXPECT_EQ(DuDuplicate(&contexte_), -50);
    EXPECT_EQ(g_interdits, std::vector<SInt16>{1});
    EXPECT_TRUE(calls().empty());
    CfSetImportance(node_, 1);
    EXPECT_EQ(DuDuplicate(&contexte_), 0);
    EXPECT_EQ(calls().size(), 4u);
    /* A box is refused; the write protection is told only when the box's
     * type has importance bit 2. */
    CfSetImportance(box_, 1);
    FeInverseSelection(box, sheet_);
    EXPECT_EQ(DuDuplicate(&contexte_), -50);
    EXPECT_EQ(g_interdits.size(), 1u);
}

TEST_F(DupliqueTest, AListIsCopiedWithTheGivenShiftOrNotAtAll)
{
    Objet n = add(node_, 1, {0, 0});
    Objet label = add_label(n, {5, 5});
    Objet box = add(box_, 2, {0, 100});
    neighbours().names = {{n, "n"}, {label, "label"}};
    Liste *l = CreerListe();
    AjoutFinListe(l, n);
    AjoutFinListe(l, label);
    Point shift = {-3, 7};
    EXPECT_EQ(DuDuplicateList(l, &contexte_, &shift), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"DuDupliqueObjet n -3,7 10,10", "DuDupliqueObjet label -3,7 10,10",
                                                 "FnModifEsthe", "FnModifSyntax"}));
    EXPECT_EQ(NbElementListe(l), 2);
    EXPECT_EQ(NbElementListe(DuGetMapIdent()), 0);
    AjoutFinListe(l, box);
    EXPECT_EQ(DuDuplicateList(l, &contexte_, &shift), -50);
    EXPECT_TRUE(calls().empty());
    ViderListe(l);
    DetruireListe(l);
}

TEST_F(DupliqueTest, ALabelCopyLandsOnTheNewOwnerShiftedAndUnrouted)
{
    Objet n = add(node_, 1, {0, 0}), m = add(node_, 2, {50, 50});
    Objet label = add_label(n, {5, 6});
    ObTESetLib(label, "hello");
    neighbours().names = {{n, "n"}, {m, "m"}};
    Point shift = {10, 20};
    DuActionCopieTexte(label, &contexte_, view(), m, &shift);
    std::vector<Objet> labels = objects(NoGetListText(m));
    ASSERT_EQ(labels.size(), 1u);
    Objet copy = labels[0];
    EXPECT_EQ(pos(copy).v, 15);
    EXPECT_EQ(pos(copy).h, 26);
    EXPECT_STREQ(ObTEGetLib(copy), "hello");
    EXPECT_EQ(ObTEGetAttribT(copy), comment_);
    EXPECT_EQ(ObTEGetToBeRouted(copy), 0);
    /* A label has no identifier of its own. */
    EXPECT_EQ(calls({"TtCreateText", "DiPasse"}),
              (std::vector<std::string>{"TtCreateText hello", "DiPasse 99999 1"}));
}

TEST_F(DupliqueTest, BalanceTakesTheSignedMeanOfTheFarEnds)
{
    struct Case {
        Point ends[2];
        Point expected;
    } cases[] = {
        {{{0, 0}, {100, 50}}, {50, 25}},
        {{{-100, -50}, {0, -11}}, {-50, -30}},
        {{{-7, 0}, {0, 0}}, {-3, 0}},
    };
    UInt32 ident = 1;
    for (const Case &c : cases) {
        Objet n = add(node_, ident++, {300, 300});
        Objet label = add_label(n, {310, 320});
        for (Point e : c.ends) {
            Objet far = add(node_, ident++, e);
            add_arc(far, n, ident++);
        }
        EqEquilibrerObjet(n, view());
        EXPECT_EQ(pos(n).v, c.expected.v);
        EXPECT_EQ(pos(n).h, c.expected.h);
        EXPECT_EQ(pos(label).v, c.expected.v + 10);
        EXPECT_EQ(pos(label).h, c.expected.h + 20);
    }
    std::vector<std::string> routed = calls({"Rt1Routage"});
    EXPECT_EQ(routed.size(), 6u);
}

TEST_F(DupliqueTest, BalanceNeedsTwoArcsAndANode)
{
    Objet n = add(node_, 1, {300, 300}, true);
    Objet far = add(node_, 2, {0, 0});
    add_arc(n, far, 3);
    neighbours().names = {{n, "n"}};
    (void)take_neighbour_calls();
    EqEquilibrer(view());
    EXPECT_EQ(pos(n).v, 300);
    EXPECT_EQ(calls({"FnMAJ", "Rt1"}), (std::vector<std::string>{"FnMAJ n 2", "FnMAJ 3 2", "FnMAJ n 4"}));
    /* An arc from the node to itself counts the node's own position once. */
    add_arc(n, n, 4);
    EqEquilibrerObjet(n, view());
    EXPECT_EQ(pos(n).v, 150);
    EXPECT_EQ(pos(n).h, 150);

    Objet bend = CreerObjetPI(pi_, Point{1, 1}, 0, -1);
    (void)take_neighbour_calls();
    EqEquilibrerObjet(bend, view());
    EXPECT_TRUE(take_neighbour_calls().empty());
    ObDetruirePI(bend);

    FeViderSelection(sheet_);
    EqEquilibrer(view());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"EqEquilibrer: no object selected"});
}

} // namespace
} // namespace lorvo_test

/* Deletion with propagation: a node takes its labels, arcs and bend points,
 * undeletable attributes and objects stay, and nothing is left hanging on
 * a deleted object; over the whole editor on the X server, with what
 * deletion tells the rest of the editor heard through the spies, which run
 * the real functions. */
#include "tests/model/feuille_fixture.h"

#include "editor/model/objetpi.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Builds small graphs of nodes, arcs, bend points and labels on one sheet, deletes parts of them,
// and checks both what is left and which calls the deletion made on the way. Deletion goes in
// through SuSupprime for one handle, SuKey for the selection, or CcSI for bend points alone. The
// spies write each call to a log that calls() returns and empties, so a test empties it just
// before the step it measures. Error texts pile up separately until take_errors() collects them.
// The tests keep their handles after a deletion and pass them to ObIsLive to learn what went.
class SuppressionTest : public FeuilleViewTest {
protected:
    void SetUp() override
    {
        FeuilleViewTest::SetUp();
        neighbours().sheet_calls = true;
    }
};

/* Bend points first; then a node's labels, its arcs (each after its own
 * labels), and the node last. */
TEST_F(SuppressionTest, ANodeTakesItsLabelsArcsAndBendPointsInOrder)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet nl = label(n, comment_, "nl");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    // A new bend point goes to the head of the sheet's list, so the first element is the one just
    // made. This must be read before another is added.
    Objet bend = static_cast<Objet>(ListePremier(sheet_->pis));
    name(bend, "pi");
    Objet al = label(a, comment_, "al");
    // Building the graph has filled the log; emptying it here leaves only the deletion's calls in
    // the lists compared below.
    calls();
    Objet victim = n;
    SuSupprime(&victim, view_);
    const std::vector<std::string> heard = calls();
    EXPECT_EQ(victim, nullptr);
    // The arc is heard twice: with 2 when it loses its bend point but still exists, then with 3
    // when it goes itself. The deleted objects are each heard with 3, the node after everything
    // that hung on it.
    EXPECT_EQ(named(heard, "FnMAJ"),
              (std::vector<std::string>{"FnMAJ a 2", "FnMAJ pi 3", "FnMAJ nl 3", "FnMAJ al 3", "FnMAJ a 3",
                                        "FnMAJ n 3"}));
    // Rt2Routage m comes just before the arc's own removal: m is the end that survives, so it is
    // the one routed again. The end n is going too and gets no such call.
    EXPECT_EQ(named(heard, "Rt"), (std::vector<std::string>{"RtEnleveRoutage pi", "RtEnleveRoutage nl",
                                                           "RtEnleveRoutage al", "Rt2Routage m",
                                                           "RtEnleveRoutage a", "RtEnleveRoutage n"}));
    EXPECT_EQ(named(heard, "ItDelete"), (std::vector<std::string>{"ItDelete pi", "ItDelete nl", "ItDelete al",
                                                                 "ItDelete a", "ItDelete n"}));
    /* Each object: the windows, the platform, then the sheet. */
    std::vector<std::string> for_pi;
    // Keeps the calls whose last word is the bend point's name. "FnMAJ pi 3" ends with its number
    // and so stays out of this list.
    for (const std::string &c : heard)
        if (c.size() > 3 && c.compare(c.size() - 3, 3, " pi") == 0)
            for_pi.push_back(c);
    EXPECT_EQ(for_pi, (std::vector<std::string>{"IfDeleteObject pi", "CsDeleteObject pi", "ItDelete pi",
                                                "RtEnleveRoutage pi", "DiEnleveEquilibre pi",
                                                "VuEnleveVue pi", "ReEnleveResultat pi"}));
    for (Objet o : {n, nl, a, bend, al})
        EXPECT_EQ(ObIsLive(o), 0);
    EXPECT_EQ(ObIsLive(m), 1);
    // The surviving end must also forget the arc: an attachment left in m's list would lead to a
    // dead object.
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 0);
    EXPECT_EQ(NbElementListe(SuGetListe()), 0);
    /* Twice: the message, nothing else. */
    Objet stale = n;
    // SuSupprime cleared only the variable it was given, victim. The copy in n still holds the old
    // handle, which is what makes this second request possible.
    SuSupprime(&stale, view_);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Su Propage incorrect object"});
}

// With both ends in the same deletion no surviving node is left to route, unlike the single node
// above, where m was routed again.
TEST_F(SuppressionTest, AnArcWhoseEndsGoTooRoutesNothing)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    for (Objet o : {n, m, a})
        FeInverseSelection(o, sheet_);
    calls();
    SuKey(view_);
    const std::vector<std::string> heard = calls();
    EXPECT_EQ(named(heard, "Rt2Routage"), std::vector<std::string>{});
    EXPECT_EQ(named(heard, "Rt1Routage"), std::vector<std::string>{});
    // Counts cannot be negative, so a sum of zero means that both lists are empty.
    EXPECT_EQ(NbElementListe(sheet_->noeuds) + NbElementListe(sheet_->arcs), 0);
    EXPECT_EQ(FePasDeSelection(sheet_), 1);
    /* The trash sound for a recent Appearance, then the message line cleared. */
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], "SqEnvAppearanceVersion");
    EXPECT_EQ(heard.back(), "FnPutMessage ");
}

// An undeletable label holds its node in place, but not the node's other labels or arcs: n keeps
// "keep" and loses "other" and the arc a.
TEST_F(SuppressionTest, UndeletableAttributesAndObjectsStayWithAWarningOnce)
{
    /* The warnings are the program's own strings. */
    AttributT *fixed = attribute("fixed", kAtNoDelete, "F");
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet keep = label(n, fixed, "keep");
    Objet other = label(n, comment_, "other");
    Objet a = arc(n, m, "a");
    Objet keep2 = label(m, fixed, "keep2");
    FeInverseSelection(n, sheet_);
    FeInverseSelection(m, sheet_);
    int beeps = sys_beeps();
    SuKey(view_);
    // Two labels refuse, keep on n and keep2 on m, yet one message and one beep are expected for
    // the whole command.
    EXPECT_EQ(take_errors(), std::vector<std::string>{"One attribute cannot be deleted."});
    EXPECT_EQ(sys_beeps(), beeps + 1);
    for (Objet o : {n, m, keep, keep2})
        EXPECT_EQ(ObIsLive(o), 1);
    EXPECT_EQ(ObIsLive(other), 0);
    EXPECT_EQ(ObIsLive(a), 0);
    // A node that was refused stays selected, which is why the selection is emptied before the
    // second half of this test.
    EXPECT_EQ(ObGetSel(n), 1);

    /* An object whose type may not be deleted stays with all its labels. */
    TypeObjet *solid = attach(CfCreerTypeObjetNC(kCfNoeud, 9, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Solid");
    solid->importance = 32;
    Objet s = node({300, 0}, solid, "s");
    Objet sl = label(s, comment_, "sl");
    // Without this n and m would still be selected, and the next SuKey would meet their
    // undeletable labels again beside the object under test.
    FeViderSelection(sheet_);
    FeInverseSelection(s, sheet_);
    SuKey(view_);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"One object cannot be deleted."});
    EXPECT_EQ(ObIsLive(s) + ObIsLive(sl), 2);
}

// The chain runs through three levels: n takes the arc a, and a takes both its label and the arc b
// that ends on it. Only the nodes m and o, at the far ends, remain.
TEST_F(SuppressionTest, NothingIsLeftHangingOnADeletedObject)
{
    AttributT *fixed = attribute("fixed", kAtNoDelete, "F");
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet o = node({200, 100}, nullptr, "o");
    Objet a = arc(n, m, "a");
    // This arc starts from the node o and ends on the arc a, not on a node, so it must go when a
    // goes although n is not one of its ends.
    Objet b = arc_onto(o, a, {20, 130});
    ObSetSel(b, 0);
    FePasseObjet(b, sheet_, kFeInsere);
    name(b, "b");
    /* An undeletable label on a, whose end n is deleted: a goes all the same. */
    Objet kept = label(a, fixed, "kept");
    FeInverseSelection(n, sheet_);
    SuKey(view_);
    // Only empties the error list; whether the undeletable label gave a warning is not checked
    // here.
    take_errors();
    for (Objet x : {n, a, b, kept})
        EXPECT_EQ(ObIsLive(x), 0) << name_of(x);
    EXPECT_EQ(ObIsLive(m) + ObIsLive(o), 2);
    EXPECT_EQ(NbElementListe(ObGetListePtc(o)), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 0);
    EXPECT_EQ(NbElementListe(sheet_->arcs) + NbElementListe(sheet_->textes), 0);
}

// The list of objects to delete serves as a queue: a request made during a deletion joins its end
// and returns at once, and the outer call works on until the queue is empty.
TEST_F(SuppressionTest, ADeletionFromInsideADeletionOnlyAppends)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet inner = m;
    bool asked = false;
    /* While n is being removed, something asks for m's deletion. */
    calls();
    // The hook runs in the middle of the outer SuSupprime, at the moment n is being removed. The
    // flag lets it ask only once.
    neighbours().hook = [&](const std::string &call) {
        if (call != "ItDelete n" || asked)
            return;
        asked = true;
        SuSupprime(&inner, view_);
        EXPECT_EQ(inner, m); /* only appended */
        EXPECT_EQ(ObIsLive(m), 1);
        // n is still at the head while its removal is under way, with m waiting behind it.
        EXPECT_EQ(list_elements(SuGetListe()), (std::vector<void *>{n, m}));
    };
    Objet outer = n;
    SuSupprime(&outer, view_);
    // The hook holds references to locals of this test, so it is taken away as soon as the
    // deletion is over.
    neighbours().hook = nullptr;
    const std::vector<std::string> heard = calls();
    EXPECT_TRUE(asked);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(ObIsLive(n), 0);
    EXPECT_EQ(ObIsLive(m), 0); /* destroyed by the outer deletion */
    EXPECT_EQ(named(heard, "ItDelete"), (std::vector<std::string>{"ItDelete n", "ItDelete m"}));
}

/* Random creations and deletions on one sheet; after each step no object
 * of the sheet refers to a dead one. */
TEST_F(SuppressionTest, RandomCreationsAndDeletionsLeaveNothingDangling)
{
    // A fixed seed gives the same numbers on each run, so a failing step, named by the trace, can
    // be reached again.
    std::mt19937 random(20261212);
    // Gives a random element, or null for an empty list; the callers test for null and let the
    // step pass without doing anything.
    auto pick = [&](Liste *l) -> Objet {
        std::vector<void *> v = list_elements(l);
        if (v.empty())
            return nullptr;
        return static_cast<Objet>(v[random() % v.size()]);
    };
    // A failed ASSERT leaves only this lambda, so the loop calls it through
    // ASSERT_NO_FATAL_FAILURE to stop at the first bad step.
    auto check = [&] {
        for (Liste *l : {sheet_->boites, sheet_->noeuds, sheet_->ports, sheet_->arcs, sheet_->pis, sheet_->textes}) {
            for (void *d : list_elements(l)) {
                Objet o = static_cast<Objet>(d);
                ASSERT_EQ(ObIsLive(o), 1);
                ASSERT_EQ(ObGetFeuilleIn(o), sheet_);
                // Looks from the object towards its arcs: each attachment in its list must be live
                // and belong to a live arc.
                for (void *p : list_elements(ObGetListePtc(o))) {
                    ASSERT_EQ(ObIsLive(static_cast<Handle>(p)), 1);
                    ASSERT_EQ(ObIsLive(ArGetArc(static_cast<Handle>(p))), 1);
                }
                if (ObTexte(o)) {
                    ASSERT_EQ(ObIsLive(ObTEGetObjet(o)), 1);
                }
                if (ObIsArc(o)) {
                    // Looks the other way, from the arc to what it is attached to. An arc of one
                    // segment has two attachments, and each bend point adds two, so fewer than two
                    // means a lost end.
                    for (Handle p : chain(o)) {
                        ASSERT_EQ(ObIsLive(ArPtGetObjetApp(p)), 1);
                    }
                    ASSERT_GE(chain(o).size(), 2u);
                }
            }
        }
    };
    int arcs = 0, arcs_on_arcs = 0, bends = 0, deletions = 0;
    for (int step = 0; step < 400; step++) {
        SCOPED_TRACE(step);
        // Of ten values, 0 to 2 make a node, 3 and 4 an arc, 5 a bend point, 6 a label, and 7 to 9
        // delete. With fewer than two nodes the step makes a node whatever the value, so that arcs
        // can be made again.
        int what = static_cast<int>(random() % 10);
        if (what < 3 || NbElementListe(sheet_->noeuds) < 2) {
            node({static_cast<SInt16>(random() % 500), static_cast<SInt16>(random() % 500)});
        } else if (what < 5) {
            // One time in four the arc starts from another arc, the case where a deletion must
            // spread from arc to arc. While the sheet has no arc, that choice gives null and the
            // step is skipped.
            Objet x = pick(random() % 4 ? sheet_->noeuds : sheet_->arcs);
            Objet y = pick(sheet_->noeuds);
            if (x && y && x != y) {
                Point p1 = centre(x), p2 = centre(y);
                Objet a = ArCreerArc(arc_, FeGetNextIdent(sheet_), y, x, &p2, &p1, 0, 0);
                ASSERT_NE(a, nullptr);
                arcs++;
                arcs_on_arcs += ObIsArc(x);
                ObSetSel(a, 0);
                FePasseObjet(a, sheet_, kFeInsere);
            }
        } else if (what < 6) {
            if (Objet a = pick(sheet_->arcs))
                bends++, PIAjoutePI(sheet_, a, static_cast<SInt16>(random() % 500), static_cast<SInt16>(random() % 500), 0,
                           -1);
        } else if (what < 7) {
            Objet owner = pick(random() % 2 ? sheet_->noeuds : sheet_->arcs);
            if (owner)
                label(owner, comment_);
        } else {
            Liste *lists[] = {sheet_->noeuds, sheet_->arcs, sheet_->pis, sheet_->textes};
            Objet victim = pick(lists[random() % 4]);
            if (victim) {
                deletions++;
                SuSupprime(&victim, view_);
            }
        }
        // Refusals and messages are allowed in a random sequence; they are emptied here and only
        // the state of the sheet is judged.
        take_errors();
        take_messages();
        ASSERT_NO_FATAL_FAILURE(check());
    }
    /* The sequence did exercise what it is about. */
    EXPECT_GT(arcs, 30);
    // These lower bounds keep the test from passing on a sequence whose steps were mostly skipped.
    EXPECT_GT(arcs_on_arcs, 5);
    EXPECT_GT(bends, 10);
    EXPECT_GT(deletions, 60);
}

/* The command that takes bend points off arcs: one arc by identifier, or
 * every arc of the sheet; an arc of one segment stays as it is. */
TEST_F(SuppressionTest, RemovingTheBendPointsOfOneArcOrOfAll)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet k = node({200, 200}, nullptr, "k");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 80, 0, -1);
    Objet pi1 = static_cast<Objet>(ListePremier(sheet_->pis));
    PIAjoutePI(sheet_, a, 150, 80, 0, -1);
    Objet pi2 = static_cast<Objet>(ListePremier(sheet_->pis));
    Objet b = arc(m, k, "b");
    PIAjoutePI(sheet_, b, 150, 300, 0, -1);
    Objet pib = static_cast<Objet>(ListePremier(sheet_->pis));
    Objet c = arc(n, k, "c");
    name(pi1, "pi1");
    name(pi2, "pi2");
    name(pib, "pib");
    // One bend point is selected so that its removal must also take it out of the selection,
    // checked further down.
    FeInverseSelection(pi1, sheet_);
    // The chain names both ends of each segment in turn, so a bend point appears twice: n to pi1,
    // pi1 to pi2, pi2 to m.
    ASSERT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "pi2", "pi2", "m"}));

    MContext context_{};
    McInitMContext(&context_);
    McSetFenetre(&context_, FeGetLastSelectedFenetre(sheet_));
    McSetFeuille(&context_, sheet_);
    // This context has a sheet but no window, which is the first refusal in the table.
    MContext blind{};
    McSetFeuille(&blind, sheet_);
    struct Refusal {
        MContext *context;
        UInt8 every_page;
        SInt16 page;
        UInt32 ident;
        const char *message;
    } refusals[] = {
        {&blind, 0, 1, ObGetIdent(a), "Cc SI:no destination window !"},
        {&context_, 1, 1, ObGetIdent(a), "Cc SI:everyPages or page <> 1 not yet implemented"},
        {&context_, 0, 2, ObGetIdent(a), "Cc SI:everyPages or page <> 1 not yet implemented"},
        {&context_, 0, 1, ObGetIdent(n), "Cc SI:Object is not an edge"},
        {&context_, 0, 1, 777, "Cc SI:Object is not an edge"},
    };
    // A refusal answers 0 with one message and must touch nothing: no call is heard and the arc
    // keeps its three segments. A node's identifier and one that no object is expected to have,
    // 777, get the same message.
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        calls();
        EXPECT_EQ(CcSI(r.context, r.every_page, r.page, 0, r.ident), 0);
        EXPECT_EQ(take_errors(), std::vector<std::string>{r.message});
        EXPECT_EQ(calls(), std::vector<std::string>{});
        EXPECT_EQ(ArGetNbSegments(a), 3);
    }
    calls();
    // An arc without bend points counts as success, but nothing is redrawn or routed for it.
    EXPECT_EQ(CcSI(&context_, 0, 1, 0, ObGetIdent(c)), 1);
    EXPECT_EQ(calls(), std::vector<std::string>{});

    EXPECT_EQ(CcSI(&context_, 0, 1, 0, ObGetIdent(a)), 1);
    std::vector<std::string> heard = calls();
    // The arc is heard once for both bend points, and routed once after they are gone, not once
    // for each.
    EXPECT_EQ(named(heard, "FnMAJ"), (std::vector<std::string>{"FnMAJ a 2", "FnMAJ pi1 3", "FnMAJ pi2 3"}));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "Rt1Routage a");
    EXPECT_EQ(named(heard, "Rt1"), std::vector<std::string>{"Rt1Routage a"});
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "m"}));
    EXPECT_EQ(ObIsLive(pi1) + ObIsLive(pi2), 0);
    EXPECT_EQ(list_elements(sheet_->pis), std::vector<void *>{pib});
    EXPECT_EQ(NbElementListe(sheet_->selection), 0);

    // With the fourth argument at 1 the identifier is not needed. Only b still has a bend point,
    // so a and c cause no call.
    EXPECT_EQ(CcSI(&context_, 0, 1, 1, 0), 1);
    heard = calls();
    EXPECT_EQ(named(heard, "FnMAJ"), (std::vector<std::string>{"FnMAJ b 2", "FnMAJ pib 3"}));
    EXPECT_EQ(named(heard, "Rt1"), std::vector<std::string>{"Rt1Routage b"});
    EXPECT_EQ(owners(b), (std::vector<std::string>{"m", "k"}));
    EXPECT_EQ(NbElementListe(sheet_->pis), 0);
    for (Objet o : {n, m, k, a, b, c})
        EXPECT_EQ(ObIsLive(o), 1);
    // m keeps two attachments, the end of a and the start of b: removing bend points must leave
    // the arcs' real ends alone.
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 2);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

} // namespace
} // namespace lorvo_test

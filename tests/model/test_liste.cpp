/* Lists: walks that stop at the first non-zero result, removal during walks
 * and nested walks, the shared scan cursor, the identifier index, counts of
 * large lists, allocation failures and the misuse messages. */
#include "tests/core/mapping_flags.h"
#include "tests/model/model_test_support.h"

#include "editor/model/liste.h"
#include "toolbox/core/slab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using lorvo_test::ModelTest;

// Builds a list word from a small integer. The plain lists here store such words without ever
// pointing at memory, so only 0 is special: it becomes a null pointer, which the adding functions
// refuse, and that is why the items used below start at 1.
void *D(std::intptr_t k)
{
    return reinterpret_cast<void *>(k);
}

// The way back from a word to its integer. A null result reads as 0, so an expected 0 from a peek
// or a look-up means "nothing there".
std::intptr_t K(const void *d)
{
    return reinterpret_cast<std::intptr_t>(d);
}

/* A walk whose callback is a lambda, carried in the first argument. */
using Visit = std::function<std::intptr_t(void *)>;

// Bridges the nine-argument callback type of the walks to a lambda: f holds the address of the
// Visit, and the seven arguments after it are ignored. The address has to stay valid for as long
// as the walk runs.
std::intptr_t call_visit(void *d, std::intptr_t f, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t)
{
    return (*reinterpret_cast<Visit *>(f))(d);
}

// Takes the lambda by value, so that its address stays good until the walk returns. A nested call
// has its own v, which lets a callback start another walk with a different lambda.
std::intptr_t walk(Liste *l, Visit v, bool inverse = false)
{
    return inverse ? ParcoursInverse(l, call_visit, reinterpret_cast<std::intptr_t>(&v))
                   : ParcoursListe(l, call_visit, reinterpret_cast<std::intptr_t>(&v));
}

/* Live data words front to back, read from the cells (the cursor stays). */
std::vector<std::intptr_t> contents(const Liste *l)
{
    std::vector<std::intptr_t> v;
    // The list is a ring closed by the head, so the loop ends on coming back to tete, and at once
    // for an empty list. Cells removed during a walk stay linked with supprime set, and have to be
    // passed over here to show what the list really holds.
    for (const ListeCellule *c = l->tete.next; c != &l->tete; c = c->next)
        if (!c->supprime)
            v.push_back(K(c->donnee));
    return v;
}

// Appends the items in the order given, so contents() gives them back unchanged. An empty
// initializer gives an empty list.
Liste *make_list(std::initializer_list<std::intptr_t> items)
{
    Liste *l = CreerListe();
    for (std::intptr_t k : items)
        AjoutFinListe(l, D(k));
    return l;
}

// The list is emptied first because DetruireListe refuses one that still has cells. Inside a walk
// of the same list both calls would be refused, so the tests call this after their walks.
void destroy(Liste *l)
{
    ViderListe(l);
    DetruireListe(l);
}

using V = std::vector<std::intptr_t>;

/* Graph-object-like blocks behind handles, the identifier at a fixed offset. */
struct Objet {
    UInt32 tag;
    UInt32 ident;
};
constexpr UInt32 kOffsetIdent = offsetof(Objet, ident);

// Each handle is the address of an entry of maitres, which in turn points at its block in blocs.
// Both vectors get their full size at construction and are never grown, since a reallocation would
// leave lists holding dead addresses. A copy would have handles leading to the blocks of the
// original. An Objets must outlive the cells that hold its handles.
struct Objets {
    explicit Objets(std::vector<UInt32> idents) : blocs(idents.size()), maitres(idents.size())
    {
        for (std::size_t i = 0; i < idents.size(); i++) {
            // Every block gets the same tag, so only ident tells the objects apart until a test
            // changes a tag.
            blocs[i] = {0x4F424A54u, idents[i]};
            maitres[i] = reinterpret_cast<char *>(&blocs[i]);
        }
    }
    void *h(std::size_t i) { return &maitres[i]; }
    std::vector<Objet> blocs;
    std::vector<char *> maitres;
};

// The bucket for an identifier is chosen by its low five bits, one of 32. Thus 7 and 39 share
// bucket 7, and 12 and 44 share bucket 12, which the tests use to put different keys side by side.
Liste *bucket(Liste *l, UInt32 ident)
{
    return l->hash->seaux[ident & 31];
}

class ListeTest : public ModelTest {};

/* ---- Walks ----------------------------------------------------------------- */

struct StopCase {
    const char *name;
    bool inverse;
    std::intptr_t stop_at; /* 0: never stops */
    // Includes the word on which the walk stopped, since the callback has already seen it by then.
    V visited;
    std::intptr_t result;
};

TEST_F(ListeTest, WalkStopsAtTheFirstNonZeroResultAndReturnsIt)
{
    const StopCase cases[] = {
        {"forward to the end", false, 0, {1, 2, 3, 4, 5}, 0},
        {"forward, stop at 3", false, 3, {1, 2, 3}, 1003},
        {"forward, stop at the first", false, 1, {1}, 1001},
        {"backward to the end", true, 0, {5, 4, 3, 2, 1}, 0},
        {"backward, stop at 3", true, 3, {5, 4, 3}, 1003},
        {"backward, stop at the last", true, 5, {5}, 1005},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        Liste *l = make_list({1, 2, 3, 4, 5});
        V seen;
        std::intptr_t r = walk(
            l,
            [&](void *d) -> std::intptr_t {
                seen.push_back(K(d));
                // The result is 1000 more than the word, so a walk that returned the word itself,
                // or a plain 1, would not pass: stopping at 3 must give 1003.
                return K(d) == c.stop_at ? 1000 + K(d) : 0;
            },
            c.inverse);
        EXPECT_EQ(seen, c.visited);
        EXPECT_EQ(r, c.result);
        // The depth must be back at 0 after an early stop as well as after a full walk. If it
        // stayed above 0, later removals would go on marking cells instead of freeing them.
        EXPECT_EQ(l->profondeur, 0u);
        destroy(l);
    }
    // take_messages hands over what was reported since it was last called, so this one check
    // covers all six cases.
    EXPECT_TRUE(take_messages().empty());
}

// Holds the arguments of the latest call only. The test walks a list of one cell, so each walk
// leaves exactly one record.
std::vector<std::intptr_t> g_args;

std::intptr_t record_args(void *d, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
                          std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8)
{
    g_args = {K(d), a1, a2, a3, a4, a5, a6, a7, a8};
    /* A pointer-sized result above 4 GiB comes back whole. */
    return static_cast<std::intptr_t>(0x00007F0012345678LL);
}

TEST_F(ListeTest, WalkPassesItsEightArgumentsUnchangedAndInOrder)
{
    // Values wider than 32 bits go in the first, fourth and last places, and negative ones between
    // them, so a truncated, sign-damaged or swapped argument shows in the comparison.
    const std::intptr_t high = static_cast<std::intptr_t>(0x00007F1234567890LL);
    Liste *l = make_list({42});
    std::intptr_t r = ParcoursListe(l, record_args, high, -1, 2, high + 3, 4, -5, 6, high + 7);
    EXPECT_EQ(r, static_cast<std::intptr_t>(0x00007F0012345678LL));
    EXPECT_EQ(g_args, (V{42, high, -1, 2, high + 3, 4, -5, 6, high + 7}));
    // Only two arguments are given here: the six left out must reach the callback as zeros.
    r = ParcoursInverse(l, record_args, 1, 2);
    EXPECT_EQ(g_args, (V{42, 1, 2, 0, 0, 0, 0, 0, 0}));
    destroy(l);
}

struct RemovalCase {
    const char *name;
    // Called once, while the walk stands on word 3, the middle of 1 to 5, so that a case can
    // remove a word behind, under or ahead of the walk.
    std::function<void(Liste *)> at_three;
    V visited;
    // The live count drops as soon as a cell is marked, while the cell itself stays linked until
    // the walk ends. In "current and the next" the callback sees 3 live elements but 5 linked
    // cells, and 3 cells are left afterwards.
    std::int32_t count_in_callback;
    std::uint32_t cells_after;
};

TEST_F(ListeTest, RemovalDuringAWalkMarksAndTheWalkGoesOn)
{
    // Whether a removed word shows in visited depends on where it lay. Removing 1 or 3 changes
    // nothing, since both have been seen by then; removing 4 or 5 takes it out of the visits still
    // to come. Removing all of them ends the visits at 3.
    const RemovalCase cases[] = {
        {"current, by data", [](Liste *l) { EnleveElement(l, D(3)); }, {1, 2, 3, 4, 5}, 4, 4},
        {"current, by cursor", [](Liste *) { EnleveElementCourant(); }, {1, 2, 3, 4, 5}, 4, 4},
        {"current, by cell", [](Liste *l) { EnleveElementIndex(l, ChercheElement(l, D(3))); }, {1, 2, 3, 4, 5}, 4, 4},
        {"a later one", [](Liste *l) { EnleveElement(l, D(4)); }, {1, 2, 3, 5}, 4, 4},
        {"an earlier one", [](Liste *l) { EnleveElementSiExiste(l, D(1)); }, {1, 2, 3, 4, 5}, 4, 4},
        {"the last one", [](Liste *l) { EnleveElementIndex(l, ChercheElement(l, D(5))); }, {1, 2, 3, 4}, 4, 4},
        {"all of them", [](Liste *l) { ParcoursViderListe(l); }, {1, 2, 3}, 0, 0},
        {"current and the next", [](Liste *l) { EnleveElementCourant(); EnleveElement(l, D(4)); }, {1, 2, 3, 5}, 3, 3},
    };
    for (const RemovalCase &c : cases) {
        SCOPED_TRACE(c.name);
        Liste *l = make_list({1, 2, 3, 4, 5});
        V seen;
        // These starting values match no case, so a walk that never reached word 3 would fail the
        // checks instead of passing unnoticed.
        std::int32_t count = -1;
        std::uint32_t linked = 0;
        walk(l, [&](void *d) -> std::intptr_t {
            seen.push_back(K(d));
            if (K(d) == 3) {
                c.at_three(l);
                count = NbElementListe(l);
                linked = l->nbCellules;
            }
            return 0;
        });
        EXPECT_EQ(seen, c.visited);
        EXPECT_EQ(count, c.count_in_callback);
        /* Nothing was freed under the walk. */
        EXPECT_EQ(linked, 5u);
        EXPECT_EQ(l->nbCellules, c.cells_after);
        // With the marked cells swept, the marked count is 0 again and the element count equals
        // the number of linked cells.
        EXPECT_EQ(l->nbSupprimes, 0u);
        EXPECT_EQ(NbElementListe(l), static_cast<SInt32>(c.cells_after));
        destroy(l);
    }
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(ListeTest, NestedWalksOfOneListFreeNothingUntilTheOuterWalkEnds)
{
    Liste *l = make_list({1, 2, 3, 4});
    V outer;
    std::uint32_t after_inner = 0;
    walk(l, [&](void *d) -> std::intptr_t {
        outer.push_back(K(d));
        if (K(d) == 2) {
            // The inner walk marks 2 and 3 while the outer walk still stands on the cell of 2.
            // Were the sweep to run when the inner walk ends, the outer one would step on from a
            // freed cell.
            walk(l, [&](void *e) -> std::intptr_t {
                if (K(e) == 2 || K(e) == 3)
                    EnleveElementCourant();
                return 0;
            });
            // All 4 cells are still linked although 2 of them are marked, which leaves 2 live
            // elements. The outer walk then goes from 2 past the marked 3 to 4.
            after_inner = l->nbCellules;
            EXPECT_EQ(NbElementListe(l), 2);
            EXPECT_EQ(l->nbSupprimes, 2u);
        }
        return 0;
    });
    EXPECT_EQ(after_inner, 4u);
    EXPECT_EQ(outer, (V{1, 2, 4}));
    EXPECT_EQ(l->nbCellules, 2u);
    EXPECT_EQ(contents(l), (V{1, 4}));
    destroy(l);
}

TEST_F(ListeTest, AnElementAppendedDuringAForwardWalkIsVisitedOneAddedAtTheFrontIsNot)
{
    Liste *l = make_list({1, 2});
    V seen;
    walk(l, [&](void *d) -> std::intptr_t {
        seen.push_back(K(d));
        // Both words are added while the walk is on its first cell. The end of the walk is not
        // fixed beforehand, so 8 is met in its turn, while 9 lands behind the place the walk has
        // already passed.
        if (K(d) == 1) {
            AjoutFinListe(l, D(8));
            AjoutListe(l, D(9));
        }
        return 0;
    });
    EXPECT_EQ(seen, (V{1, 2, 8}));
    EXPECT_EQ(contents(l), (V{9, 1, 2, 8}));
    destroy(l);
}

TEST_F(ListeTest, PeeksInsideAWalkSkipMarkedCellsAndLeaveTheCursor)
{
    Liste *l = make_list({1, 2, 3, 4});
    std::vector<std::pair<std::intptr_t, std::intptr_t>> peeks; /* (next, previous) */
    walk(l, [&](void *d) -> std::intptr_t {
        // Word 3 is marked before the peeks, so at 2 the next word is 4, not 3. The walk then
        // skips 3, which is why only three pairs are expected: (2, 0) at word 1, (4, 1) at word 2
        // and (0, 2) at word 4, where 0 stands for the head.
        if (K(d) == 2)
            EnleveElement(l, D(3));
        peeks.push_back({K(ParcoursSuivant()), K(ParcoursPrecedent())});
        /* Peeking twice gives the same: the cursor did not move. */
        EXPECT_EQ(K(ParcoursSuivant()), peeks.back().first);
        return 0;
    });
    const std::vector<std::pair<std::intptr_t, std::intptr_t>> expected = {{2, 0}, {4, 1}, {0, 2}};
    EXPECT_EQ(peeks, expected);
    destroy(l);
}

/* A look-up inside a walk: a cell removed under the walk is passed over,
 * the first live match front to back is found, and the walk's cursor is
 * where it was, so that the walk goes on to the same cells. */
TEST_F(ListeTest, AFindPassesOverMarkedCellsAndLeavesTheCursor)
{
    Liste *l = make_list({1, 2, 3, 4, 6});
    // Of the even words 2, 4 and 6, the callback marks the first two, so the search inside the
    // walk has to go past both and answer 6.
    const auto even = [](void *d) { return K(d) % 2 == 0; };
    V seen;
    void *found = nullptr;
    walk(l, [&](void *d) -> std::intptr_t {
        seen.push_back(K(d));
        if (K(d) == 3) {
            EnleveElement(l, D(2));
            EnleveElement(l, D(4));
            // The saved cursor is taken on both sides of the search and compared field by field,
            // because a search that moved it would make the walk resume from another cell.
            ListeParcours before, after;
            ParcoursSauve(&before);
            found = ListeTrouve(l, even);
            ParcoursSauve(&after);
            EXPECT_EQ(after.liste, before.liste);
            EXPECT_EQ(after.cellule, before.cellule);
            EXPECT_EQ(after.retire, before.retire);
        }
        return 0;
    });
    EXPECT_EQ(K(found), 6);
    EXPECT_EQ(seen, (V{1, 2, 3, 6}));
    // The same question outside a walk, when 2 and 4 are no longer linked at all, must give the
    // same answer. A search without a match and a null list both give null, and neither reports
    // anything.
    EXPECT_EQ(K(ListeTrouve(l, even)), 6);
    EXPECT_EQ(K(ListeTrouve(l, [](void *d) { return K(d) > 0; })), 1) << "the first one front to back";
    EXPECT_EQ(ListeTrouve(l, [](void *d) { return K(d) == 5; }), nullptr);
    EXPECT_EQ(ListeTrouve(nullptr, even), nullptr);
    destroy(l);
    EXPECT_TRUE(take_messages().empty());
}

/* ---- The scan cursor -------------------------------------------------------- */

TEST_F(ListeTest, TheCursorSteppingOffAFreedCellNeverReadsIt)
{
    struct Case {
        const char *name;
        std::intptr_t remove_and_stop_at; /* the walk removes this one and stops there */
        // Words expected on either side of the gap left by the removed cell, 0 meaning the head.
        // For the walk stopped at 2 in 1, 2, 3 they are 3 and 1, and an insertion then lands
        // between those two.
        std::intptr_t next, previous;
        std::intptr_t insert;
        V after_insert;
    };
    const Case cases[] = {
        {"the last cell visited is the last one", 3, 0, 2, 9, {1, 2, 9}},
        {"the walk stopped in the middle", 2, 3, 1, 7, {1, 7, 3}},
        {"the walk stopped on the first", 1, 2, 0, 6, {6, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Liste *l = make_list({1, 2, 3});
        walk(l, [&](void *d) -> std::intptr_t {
            if (K(d) != c.remove_and_stop_at)
                return 0;
            // This only marks the cell. The non-zero result then ends the walk, whose sweep frees
            // the cell while the cursor is still placed on it.
            EnleveElementCourant();
            return 1;
        });
        /* The cell under the cursor is freed now; the cursor stands where it
         * was, between its neighbours. */
        EXPECT_EQ(l->nbCellules, 2u);
        EXPECT_EQ(K(ParcoursSuivant()), c.next);
        EXPECT_EQ(K(ParcoursPrecedent()), c.previous);
        // The word was removed once already, so a second removal is reported and takes nothing
        // more. The cursor must keep its place through the refusal, since the insertion that
        // follows depends on it.
        EnleveElementCourant();
        EXPECT_EQ(take_messages(), std::vector<std::string>{"### EnleveElementCourant:e'le'ment de'ja` supprime'"});
        ParcoursInsereApres(D(c.insert));
        EXPECT_EQ(contents(l), c.after_insert);
        destroy(l);
    }
}

TEST_F(ListeTest, TheCursorSurvivesRemovalOutsideWalksAndEmptying)
{
    Liste *l = make_list({1, 2, 3});
    // ListePremier places the cursor on 1. No walk is running, so the next line frees that cell at
    // once, and the cursor must then stand between the head and 2.
    EXPECT_EQ(K(ListePremier(l)), 1);
    EnleveElement(l, D(1));
    EXPECT_EQ(K(ParcoursSuivant()), 2);
    EXPECT_EQ(ParcoursPrecedent(), nullptr);
    // With the cursor in the gap in front of 2, inserting before it makes 5 the first element.
    ParcoursInsereAvant(D(5));
    EXPECT_EQ(contents(l), (V{5, 2, 3}));
    // Puts the cursor on the last cell, so that emptying the list frees the cell under it.
    // Stepping on must then give null rather than read the released cell.
    EXPECT_EQ(K(ListeDernier(l)), 3);
    ViderListe(l);
    EXPECT_EQ(ParcoursSuivant(), nullptr);
    DetruireListe(l);
    /* A destroyed list leaves no cursor behind. */
    EXPECT_EQ(ParcoursSuivant(), nullptr);
    EnleveElementCourant();
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### EnleveElementCourant:hLastIndex == NULL"});
}

TEST_F(ListeTest, OneCursorIsSharedByAllListsAndCanBeSavedAndRestored)
{
    Liste *a = make_list({1, 2, 3});
    Liste *b = make_list({10, 20, 30});
    ListeParcours saved{};
    walk(a, [&](void *d) -> std::intptr_t {
        if (K(d) != 2)
            return 0;
        // The cursor is saved while it stands on 2 in list a, since the walk of b that follows
        // takes it over.
        ParcoursSauve(&saved);
        /* A walk of another list moves the cursor there. */
        walk(b, [](void *e) -> std::intptr_t { return K(e) == 20; });
        // The walk of b stopped at 20 and left the cursor there, so this removes 20 from b. After
        // the restore, the same call removes 2 from a. Without the save and restore, the second
        // call would not act on a's current word.
        EnleveElementCourant();
        ParcoursRestore(&saved);
        EnleveElementCourant();
        return 0;
    });
    EXPECT_EQ(contents(a), (V{1, 3}));
    EXPECT_EQ(contents(b), (V{10, 30}));
    EXPECT_TRUE(take_messages().empty());
    destroy(a);
    destroy(b);
}

TEST_F(ListeTest, FirstLastAndStepsSkipMarkedCellsAndStopAtTheHead)
{
    Liste *l = make_list({1, 2, 3});
    walk(l, [&](void *d) -> std::intptr_t {
        // With 1 and 3 marked, 2 is the only live word although three cells are linked. First and
        // last must both give 2, a step either way from it must give null, and UnSeulElement must
        // say 1.
        if (K(d) == 1) {
            EnleveElement(l, D(1));
            EnleveElement(l, D(3));
            EXPECT_EQ(K(ListePremier(l)), 2);
            EXPECT_EQ(ParcoursSuivant(), nullptr);
            EXPECT_EQ(K(ListeDernier(l)), 2);
            EXPECT_EQ(ParcoursPrecedent(), nullptr);
            EXPECT_EQ(UnSeulElement(l), 1);
        }
        return 0;
    });
    destroy(l);

    // Asking an empty list for its first or last element leaves the cursor on the head. The two
    // insertions come out as 4, 5, which shows that the cursor stays on the head after the first
    // one.
    Liste *vide = CreerListe();
    EXPECT_EQ(ListePremier(vide), nullptr);
    EXPECT_EQ(ListeDernier(vide), nullptr);
    /* On the head: nothing to remove; an insertion before the head is an
     * insertion at the end. */
    EnleveElementCourant();
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### EnleveElementCourant:hLastIndex == NULL"});
    ParcoursInsereAvant(D(4));
    ParcoursInsereAvant(D(5));
    EXPECT_EQ(contents(vide), (V{4, 5}));
    destroy(vide);
}

TEST_F(ListeTest, UnSeulElementCountsCellsNotEqualDataWords)
{
    struct Case {
        std::initializer_list<std::intptr_t> items;
        SInt16 expected;
        // UnSeulElement moves the shared cursor as a side effect: it ends on the last cell looked
        // at, which is the last of these lists, or on the head when there is none. Callers must
        // not count on keeping their place.
        std::intptr_t cursor_data; /* data under the cursor afterwards (0: the head) */
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{7}, 1, 7},
        {{7, 8}, 0, 8},
        {{7, 7}, 0, 7},
        {{7, 8, 7}, 0, 7},
    };
    for (const Case &c : cases) {
        Liste *l = make_list(c.items);
        // The lists {7, 7} and {7, 8, 7} are the telling ones: their first and last words are
        // equal, so a comparison of words instead of cells would take them for single elements.
        EXPECT_EQ(UnSeulElement(l), c.expected) << contents(l).size() << " cells";
        // The step back from the cursor gives the last word but one. For {7, 8, 7} that is 8; for
        // one cell or none the step meets the head and gives 0.
        EXPECT_EQ(K(ParcoursPrecedent()), contents(l).size() > 1 ? contents(l)[contents(l).size() - 2] : 0);
        ListeParcours p;
        ParcoursSauve(&p);
        // The head is itself a cell with null data, so reading the word under the cursor is valid
        // for the empty list too and gives 0.
        EXPECT_EQ(K(p.cellule->donnee), c.cursor_data);
        destroy(l);
    }
}

/* ---- Adding and removing ---------------------------------------------------- */

TEST_F(ListeTest, AjoutUListeAddsOnlyWordsNotYetPresent)
{
    struct Case {
        const char *name;
        std::function<std::intptr_t(Liste *)> add;
        // The result is 1 when a cell was added, and 0 both for a word already present and for
        // refused input. Only the messages tell these two apart, and they carry the name of the
        // plain add, not of the unique one.
        std::intptr_t result;
        V after;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"absent, front", [](Liste *l) { return AjoutUListe(l, D(9)); }, 1, {9, 1, 2}, {}},
        {"absent, end", [](Liste *l) { return AjoutUFinListe(l, D(9)); }, 1, {1, 2, 9}, {}},
        {"present, front", [](Liste *l) { return AjoutUListe(l, D(2)); }, 0, {1, 2}, {}},
        {"present, end", [](Liste *l) { return AjoutUFinListe(l, D(1)); }, 0, {1, 2}, {}},
        {"null data, front", [](Liste *l) { return AjoutUListe(l, nullptr); }, 0, {1, 2}, {"###  AjoutListe pDonnee==NULL"}},
        {"null data, end", [](Liste *l) { return AjoutUFinListe(l, nullptr); }, 0, {1, 2}, {"###  AjoutFinListe pDonnee==NULL"}},
        {"null list, front", [](Liste *) { return AjoutUListe(nullptr, D(3)); }, 0, {1, 2}, {"###  AjoutListe pTete==NULL"}},
        {"null list, end", [](Liste *) { return AjoutUFinListe(nullptr, D(3)); }, 0, {1, 2}, {"###  AjoutFinListe pTete==NULL"}},
        {"AjoutListe keeps duplicates", [](Liste *l) { return AjoutListe(l, D(2)) != nullptr; }, 1, {2, 1, 2}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Liste *l = make_list({1, 2});
        EXPECT_EQ(c.add(l), c.result);
        // In the null-list cases l is not passed to the add at all, so it must simply keep 1, 2.
        EXPECT_EQ(contents(l), c.after);
        EXPECT_EQ(NbElementListe(l), static_cast<SInt32>(c.after.size()));
        EXPECT_EQ(take_messages(), c.messages);
        destroy(l);
    }
}

TEST_F(ListeTest, RemovingAnAbsentElementReportsAndChangesNothing)
{
    Liste *l = make_list({1, 2});
    // EnleveElement treats an absent word as misuse and reports it, while EnleveElementSiExiste
    // answers 0 in silence. One message is therefore expected for the two attempts on 5.
    EnleveElement(l, D(5));
    EXPECT_EQ(EnleveElementSiExiste(l, D(5)), 0);
    EXPECT_EQ(EnleveElementSiExiste(l, D(2)), 1);
    EXPECT_EQ(contents(l), V{1});
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### EnleveElement:l'e'le'ment n'appartient pas a` la liste"});
    destroy(l);
}

TEST_F(ListeTest, EmptyingAndDestroyingAreRefusedWhereTheyWouldFreeCellsInUse)
{
    Liste *l = make_list({1, 2});
    walk(l, [&](void *d) -> std::intptr_t {
        if (K(d) == 1) {
            // Word 1 is marked but still linked, and 2 is live. Emptying is refused because a walk
            // is running, and destroying because cells remain, so only the marked 1 disappears
            // when the walk ends.
            EnleveElementCourant();
            ViderListe(l);
            DetruireListe(l);
        }
        return 0;
    });
    EXPECT_EQ(contents(l), V{2});
    // Outside a walk the rule is reversed: ParcoursViderListe is refused here, and ViderListe,
    // called by destroy() at the end, is the one that works.
    ParcoursViderListe(l);
    DetruireListe(l);
    EXPECT_EQ(contents(l), V{2});
    EXPECT_EQ(take_messages(), (std::vector<std::string>{
                                   "### # do not remove all while scanning the list !",
                                   "### Not empty list",
                                   "### # do not use Parcours ViderListe if you are not scanning the list !",
                                   "### Not empty list",
                               }));
    destroy(l);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(ListeTest, AWalkWhoseCallbackTriesToFreeItsListKeepsWalking)
{
    /* The callback marks every cell, then tries to empty and free the list
     * under its own walk. */
    Liste *l = make_list({1, 2, 3});
    V seen;
    walk(l, [&](void *d) -> std::intptr_t {
        seen.push_back(K(d));
        // Leaves no live word, but three cells are still linked and the walk still needs them and
        // the head. The two calls after it must be refused even so, and the walk then finds
        // nothing more to visit.
        ParcoursViderListe(l);
        ViderListe(l);
        DetruireListe(l);
        return 0;
    });
    EXPECT_EQ(seen, V{1});
    EXPECT_EQ(l->nbCellules, 0u);
    // Two messages, one for each refused call, also show that the callback ran only once.
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### # do not remove all while scanning the list !", "### Not empty list"}));
    // The sweep has already freed every cell, so the head can be destroyed directly, without
    // ViderListe.
    DetruireListe(l);
    EXPECT_TRUE(take_messages().empty());
}

/* ---- The identifier index --------------------------------------------------- */

TEST_F(ListeTest, TheIndexFindsTheNewestObjectOfAnIdentifierThenTheOlder)
{
    // Objects 0 and 2 share identifier 7, while object 1 has 39 and falls into the same bucket.
    // Look-ups must therefore tell apart both equal keys and different keys of one bucket.
    Objets o({7, 7 + 32, 7, 12});
    Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
    ASSERT_NE(l, nullptr);
    AjoutFinListe(l, o.h(0));
    AjoutListe(l, o.h(1));
    AjoutFinListe(l, o.h(2));
    AjoutListe(l, o.h(3));
    /* Whatever the end of the main list, a bucket holds the newest first. */
    EXPECT_EQ(contents(bucket(l, 7)), (V{K(o.h(2)), K(o.h(1)), K(o.h(0))}));
    EXPECT_EQ(contents(bucket(l, 12)), V{K(o.h(3))});
    EXPECT_EQ(FindInListHashHandleULong(l, 7, kOffsetIdent), o.h(2));
    EXPECT_EQ(FindInListHashHandleULong(l, 39, kOffsetIdent), o.h(1));
    EXPECT_EQ(FindInListHashHandleULong(l, 12, kOffsetIdent), o.h(3));
    // 44 falls into bucket 12, as 12 does, but no object has it, so a bucket that is not empty
    // must still give null.
    EXPECT_EQ(FindInListHashHandleULong(l, 44, kOffsetIdent), nullptr);
    // Once the newest object with identifier 7 is gone, the older one must answer for that key.
    // When that one goes too, 7 is unknown, while 39 in the same bucket is still found.
    EnleveElement(l, o.h(2));
    EXPECT_EQ(FindInListHashHandleULong(l, 7, kOffsetIdent), o.h(0));
    EnleveElement(l, o.h(0));
    EXPECT_EQ(FindInListHashHandleULong(l, 7, kOffsetIdent), nullptr);
    EXPECT_EQ(FindInListHashHandleULong(l, 39, kOffsetIdent), o.h(1));
    /* Another field than the indexed one: its bucket is scanned. */
    EXPECT_EQ(FindInListHashHandleULong(l, 0x4F424A54u, offsetof(Objet, tag)), nullptr);
    // The key picks the bucket whatever field is compared. The common tag value leads to bucket
    // 20, which is empty, so it was not found although the objects have it. A tag of 39 leads to
    // bucket 7, where object 1 lies because of its identifier, and so it is found.
    o.blocs[1].tag = 39;
    EXPECT_EQ(FindInListHashHandleULong(l, 39, offsetof(Objet, tag)), o.h(1));
    EXPECT_TRUE(take_messages().empty());
    destroy(l);
}

/* What the index gives besides the word: where the word's block lay when
 * it was added, the newest of its key first, nothing for a key it has not;
 * a moved block keeps the old place. */
TEST_F(ListeTest, TheIndexGivesWhereTheBlockOfTheWordFoundLayWhenItWasAdded)
{
    Objets o({7, 39, 7});
    Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
    ASSERT_NE(l, nullptr);
    for (std::size_t i = 0; i < 3; i++)
        AjoutFinListe(l, o.h(i));
    // Starts out non-null, so that the null expected after a failed look-up can only have been
    // written by the look-up itself.
    const void *bloc = &o;
    EXPECT_EQ(FindInListHashBloc(l, 7, &bloc), o.h(2));
    EXPECT_EQ(bloc, &o.blocs[2]);
    EXPECT_EQ(FindInListHashBloc(l, 39, &bloc), o.h(1));
    EXPECT_EQ(bloc, &o.blocs[1]);
    EXPECT_EQ(FindInListHashBloc(l, 44, &bloc), nullptr);
    EXPECT_EQ(bloc, nullptr);
    /* The older word of a key comes back to the head of its chain with its
     * own block. */
    EnleveElement(l, o.h(2));
    EXPECT_EQ(FindInListHashBloc(l, 7, &bloc), o.h(0));
    EXPECT_EQ(bloc, &o.blocs[0]);
    // Moves block 0 by pointing its master pointer at a copy. The handle stays the same, so the
    // word is still found, but the place given is the one noted at the time of adding.
    Objet ailleurs = o.blocs[0];
    o.maitres[0] = reinterpret_cast<char *>(&ailleurs);
    EXPECT_EQ(FindInListHashBloc(l, 7, &bloc), o.h(0));
    EXPECT_EQ(bloc, &o.blocs[0]);
    // Removal must still clear the entry of the key after the block has moved, or the next look-up
    // would find a word that is no longer in the list.
    EnleveElement(l, o.h(0));
    EXPECT_EQ(FindInListHashBloc(l, 7, &bloc), nullptr);
    EXPECT_EQ(bloc, nullptr);
    EXPECT_TRUE(take_messages().empty());
    destroy(l);

    /* Words that point at their blocks are their own blocks. */
    Liste *p = LiNew(1, kListeClePointeur, kOffsetIdent);
    ASSERT_NE(p, nullptr);
    AjoutListe(p, &o.blocs[1]);
    EXPECT_EQ(FindInListHashBloc(p, 39, &bloc), &o.blocs[1]);
    EXPECT_EQ(bloc, &o.blocs[1]);
    destroy(p);

    /* A list without an index: refused as FindInListHashHandleULong refuses it. */
    Liste *sans = CreerListe();
    // Made non-null again, so that the refusal too has to write the null checked below.
    bloc = &o;
    EXPECT_EQ(FindInListHashBloc(sans, 39, &bloc), nullptr);
    EXPECT_EQ(bloc, nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### FindInListHash:Incorrect list hashing"});
    DetruireListe(sans);
}

struct IndexRemovalCase {
    const char *name;
    std::function<void(Liste *, Objets &)> remove; /* takes object 1 (ident 33) out, or all */
    // When true, the removal empties the whole list, and the checks expect every key gone instead
    // of only 33.
    bool all;
};

TEST_F(ListeTest, EveryFormOfRemovalKeepsTheIndexInStep)
{
    const IndexRemovalCase cases[] = {
        {"EnleveElement", [](Liste *l, Objets &o) { EnleveElement(l, o.h(1)); }, false},
        {"EnleveElementSiExiste", [](Liste *l, Objets &o) { EnleveElementSiExiste(l, o.h(1)); }, false},
        {"EnleveElementIndex", [](Liste *l, Objets &o) { EnleveElementIndex(l, ChercheElement(l, o.h(1))); }, false},
        {"EnleveElementCourant",
         [](Liste *l, Objets &) {
             ListePremier(l);
             EnleveElementCourant(); /* the first: object 1, moved to the front */
         },
         false},
        {"during a walk",
         [](Liste *l, Objets &o) {
             walk(l, [&](void *d) -> std::intptr_t {
                 // The removal happens on the first visit, and the look-up below runs on every
                 // visit. The main cell is only marked until the walk ends, but a look-up must not
                 // return its object in the meantime.
                 if (d == o.h(0))
                     EnleveElement(l, o.h(1));
                 /* Out of the index at once, not at the end of the walk. */
                 EXPECT_EQ(FindInListHashHandleULong(l, 33, kOffsetIdent), nullptr);
                 return 0;
             });
         },
         false},
        {"ParcoursViderListe", [](Liste *l, Objets &) { walk(l, [&](void *) { ParcoursViderListe(l); return 0; }); }, true},
        {"ViderListe", [](Liste *l, Objets &) { ViderListe(l); }, true},
    };
    for (const IndexRemovalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // 1 and 33 both fall into bucket 1, so after object 1 is taken out, exactly object 0 must
        // be left there; 2 lies in a bucket of its own.
        Objets o({1, 33, 2});
        Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
        AjoutFinListe(l, o.h(0));
        AjoutFinListe(l, o.h(1));
        AjoutFinListe(l, o.h(2));
        // EnleveElementCourant acts on the cell under the cursor, which ListePremier puts on the
        // first one. Object 1 therefore has to be at the front for this case to remove the same
        // object as the others.
        if (std::string(c.name) == "EnleveElementCourant") {
            /* Object 1 to the front, for the cursor. */
            EnleveElement(l, o.h(1));
            AjoutListe(l, o.h(1));
        }
        c.remove(l, o);
        EXPECT_EQ(FindInListHashHandleULong(l, 33, kOffsetIdent), nullptr);
        EXPECT_EQ(NbElementListe(bucket(l, 33)), c.all ? 0 : 1);
        EXPECT_EQ(FindInListHashHandleULong(l, 1, kOffsetIdent), c.all ? nullptr : o.h(0));
        EXPECT_EQ(FindInListHashHandleULong(l, 2, kOffsetIdent), c.all ? nullptr : o.h(2));
        // The key count must follow the removals as well: of the three distinct keys, two are
        // left, or none after emptying.
        EXPECT_EQ(l->hash->nbCles, c.all ? 0u : 2u);
        EXPECT_EQ(NbElementListe(l), c.all ? 0 : 2);
        EXPECT_TRUE(take_messages().empty());
        /* The index takes the object back. */
        AjoutListe(l, o.h(1));
        EXPECT_EQ(FindInListHashHandleULong(l, 33, kOffsetIdent), o.h(1));
        destroy(l);
    }
}

TEST_F(ListeTest, AWordHeldTwiceInAnIndexedListIsRemovedFrontFirst)
{
    Objets o({9, 41});
    Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
    AjoutFinListe(l, o.h(0));
    AjoutFinListe(l, o.h(1));
    AjoutFinListe(l, o.h(0));
    // Object 0 is held at both ends, and the search gives the front cell. After one removal, the
    // cell left is the last of the list, which shows that the front copy went and not the newer
    // one.
    EXPECT_EQ(ChercheElement(l, o.h(0)), l->tete.next);
    EnleveElement(l, o.h(0));
    EXPECT_EQ(contents(l), (V{K(o.h(1)), K(o.h(0))}));
    EXPECT_EQ(ChercheElement(l, o.h(0)), l->tete.prev);
    EXPECT_EQ(FindInListHashHandleULong(l, 9, kOffsetIdent), o.h(0));
    // 9 and 41 share bucket 9, which held three cells. Removing one copy must take out exactly one
    // of them, and the key must still lead to the copy that is left.
    EXPECT_EQ(NbElementListe(bucket(l, 9)), 2);
    // One copy is still there, so a unique add must refuse the word. Only after the next removal
    // does the key disappear, leaving object 1 alone in the bucket.
    EXPECT_EQ(AjoutUFinListe(l, o.h(0)), 0);
    EXPECT_EQ(EnleveElementSiExiste(l, o.h(0)), 1);
    EXPECT_EQ(ChercheElement(l, o.h(0)), nullptr);
    EXPECT_EQ(FindInListHashHandleULong(l, 9, kOffsetIdent), nullptr);
    EXPECT_EQ(FindInListHashHandleULong(l, 41, kOffsetIdent), o.h(1));
    EXPECT_EQ(NbElementListe(bucket(l, 9)), 1);
    EXPECT_TRUE(take_messages().empty());
    destroy(l);
}

TEST_F(ListeTest, InsertionsAtTheCursorGoIntoTheIndexToo)
{
    Objets o({5, 6, 37});
    Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
    AjoutFinListe(l, o.h(0));
    // Places the cursor on object 0. It must stay there through the first insertion: had it moved
    // on to object 1, the second insertion would give 0, 2, 1 instead of the 2, 0, 1 checked
    // below.
    ListePremier(l);
    ParcoursInsereApres(o.h(1));
    ParcoursInsereAvant(o.h(2));
    EXPECT_EQ(contents(l), (V{K(o.h(2)), K(o.h(0)), K(o.h(1))}));
    EXPECT_EQ(FindInListHashHandleULong(l, 6, kOffsetIdent), o.h(1));
    EXPECT_EQ(FindInListHashHandleULong(l, 37, kOffsetIdent), o.h(2));
    // 37 and 5 share bucket 5, so removing object 2 must leave object 0 alone there.
    EnleveElement(l, o.h(2));
    EXPECT_EQ(contents(bucket(l, 5)), V{K(o.h(0))});
    EXPECT_TRUE(take_messages().empty());
    destroy(l);
}

TEST_F(ListeTest, LargeListsCountPastThe16BitRange)
{
    constexpr std::size_t kPlain = 70000;
    Liste *l = CreerListe();
    for (std::size_t i = 1; i <= kPlain; i++)
        ASSERT_NE(AjoutFinListe(l, D(static_cast<std::intptr_t>(i))), nullptr);
    EXPECT_EQ(NbElementListe(l), 70000);
    std::size_t visited = 0;
    walk(l, [&](void *d) -> std::intptr_t {
        visited++;
        // Removes the odd words as they are visited. All 70000 visits must still take place, and
        // the 35000 even words must remain.
        if (K(d) % 2)
            EnleveElementCourant();
        return 0;
    });
    EXPECT_EQ(visited, kPlain);
    EXPECT_EQ(NbElementListe(l), 35000);
    destroy(l);

    constexpr std::size_t kIndexed = 100000;
    std::vector<UInt32> idents(kIndexed);
    // The identifiers run from 1 to 699994 in steps of 7. They are all different, and as 7 is odd
    // they spread over all 32 buckets.
    for (std::size_t i = 0; i < kIndexed; i++)
        idents[i] = static_cast<UInt32>(i * 7 + 1);
    Objets o(idents);
    Liste *h = LiNew(1, kListeCleHandle, kOffsetIdent);
    for (std::size_t i = 0; i < kIndexed; i++)
        AjoutFinListe(h, o.h(i));
    EXPECT_EQ(NbElementListe(h), 100000);
    std::size_t found = 0;
    for (std::size_t i = 0; i < kIndexed; i++)
        found += FindInListHashHandleULong(h, idents[i], kOffsetIdent) == o.h(i);
    EXPECT_EQ(found, kIndexed);
    // Removes every object at an even position, so exactly the 50000 others must still be found.
    for (std::size_t i = 0; i < kIndexed; i += 2)
        EnleveElement(h, o.h(i));
    std::size_t still = 0;
    for (std::size_t i = 0; i < kIndexed; i++)
        still += FindInListHashHandleULong(h, idents[i], kOffsetIdent) != nullptr;
    EXPECT_EQ(still, kIndexed / 2);
    EXPECT_TRUE(take_messages().empty());
    destroy(h);
}

/* Identifiers as models have them (in sequence, from 1 or from far on,
 * with gaps) and as they could come from a file (sharing their low bits, a
 * power of two apart, near the top of the range): each is found, a key that
 * is not there is not, and removing every other one, in an order that is
 * not the order they came in, leaves the rest found. */
struct SpacingCase {
    const char *name;
    std::function<UInt32(UInt32)> ident; /* the i-th identifier */
};

TEST_F(ListeTest, TheIndexFindsEveryKeyWhateverTheirSpacing)
{
    constexpr UInt32 kCount = 5000;
    const SpacingCase cases[] = {
        {"in sequence from 1", [](UInt32 i) { return i + 1; }},
        {"in sequence from far on", [](UInt32 i) { return 3000000 + i; }},
        {"every third", [](UInt32 i) { return 3 * i + 1; }},
        {"a power of two apart", [](UInt32 i) { return i << 13; }},
        {"sharing their low 16 bits", [](UInt32 i) { return (i << 16) | 0x1234u; }},
        {"two runs half a table apart", [](UInt32 i) { return i < kCount / 2 ? i + 1 : 8192 + i; }},
        {"near the top of the range", [](UInt32 i) { return 0xFFFFFFFFu - 2 * i; }},
    };
    for (const SpacingCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt32> idents(kCount);
        for (UInt32 i = 0; i < kCount; i++)
            idents[i] = c.ident(i);
        Objets o(idents);
        Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
        ASSERT_NE(l, nullptr);
        for (UInt32 i = 0; i < kCount; i++)
            ASSERT_NE(AjoutFinListe(l, o.h(i)), nullptr);
        std::size_t found = 0, absent = 0;
        for (UInt32 i = 0; i < kCount; i++) {
            // Compared with the object itself, not merely with null, so a look-up that gave the
            // object of another key would not count.
            found += FindInListHashHandleULong(l, idents[i], kOffsetIdent) == o.h(i);
            /* Between two keys of the case, or past the last. */
            const UInt32 other = i + 1 < kCount ? idents[i] / 2 + idents[i + 1] / 2 : idents[i] + 1;
            // The halved sum cannot overflow near the top of the range, but it may hit a key in
            // use: for 1 and 2 it gives 1, whereas for 1 and 4 it gives 2, which is absent. A key
            // in use is counted without a look-up, so the total is kCount in every case.
            const bool known = std::find(idents.begin(), idents.end(), other) != idents.end();
            absent += known || FindInListHashHandleULong(l, other, kOffsetIdent) == nullptr;
        }
        EXPECT_EQ(found, kCount);
        EXPECT_EQ(absent, kCount);
        /* Every other one removed, from the middle outwards. */
        for (UInt32 k = 0; k < kCount / 2; k += 2) {
            // k takes the even values from 0 to 2498, so the pairs removed are 2500 and 2498, then
            // 2502 and 2496, and finally 4998 and 0. Every even position goes exactly once, and
            // the second index never drops below zero.
            EnleveElement(l, o.h(kCount / 2 + k));
            EnleveElement(l, o.h(kCount / 2 - 2 - k));
        }
        std::size_t kept = 0, gone = 0;
        for (UInt32 i = 0; i < kCount; i++) {
            void *f = FindInListHashHandleULong(l, idents[i], kOffsetIdent);
            // Odd positions must still lead to their own object and even ones to nothing, which
            // makes 2500 of each.
            kept += i % 2 == 1 && f == o.h(i);
            gone += i % 2 == 0 && f == nullptr;
        }
        EXPECT_EQ(kept, kCount / 2);
        EXPECT_EQ(gone, kCount / 2);
        EXPECT_EQ(NbElementListe(l), static_cast<SInt16>(kCount / 2));
        EXPECT_TRUE(take_messages().empty());
        destroy(l);
    }
}

/* The heads and cells of a closed model are handed out again lowest address
 * first, whatever the order they were given back in, so that the next
 * model's lists lie side by side. */
TEST_F(ListeTest, ListsGivenBackAreMadeAgainLowestAddressFirst)
{
    constexpr std::size_t kCount = 20000;
    std::vector<Liste *> lists;
    for (std::size_t i = 0; i < kCount; i++)
        lists.push_back(make_list({1, 2}));
    // The swaps only reorder this copy, so each list is still in it exactly once and is destroyed
    // once.
    std::vector<Liste *> order = lists;
    /* Given back in an order unrelated to their addresses. */
    for (std::size_t i = 0; i < order.size(); i++)
        std::swap(order[i], order[(i * 7919 + 13) % order.size()]);
    for (Liste *l : order)
        destroy(l);
    std::vector<Liste *> again;
    std::vector<ListeCellule *> cells;
    for (std::size_t i = 0; i < kCount; i++) {
        again.push_back(make_list({1, 2}));
        // With two cells in each list, next is the first cell appended and prev the second, so
        // cells holds them in the order they were made.
        cells.push_back(again.back()->tete.next);
        cells.push_back(again.back()->tete.prev);
    }
    // Counts the neighbours whose addresses rise. The limits below ask for at least 18000 of the
    // 19999 pairs of heads, and 36000 of the 39999 pairs of cells.
    std::size_t rising = 0, risingCells = 0;
    for (std::size_t i = 1; i < again.size(); i++)
        rising += again[i] > again[i - 1];
    for (std::size_t i = 1; i < cells.size(); i++)
        risingCells += cells[i] > cells[i - 1];
    /* Under the address sanitizer blocks given back are held back a while
     * first, as its quarantine does: the later ones still come in order. */
    EXPECT_GE(rising, kCount * 9 / 10);
    EXPECT_GE(risingCells, cells.size() * 9 / 10);
    for (Liste *l : again)
        destroy(l);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(ListeTest, FindInListComparesKeyBytesInPointedOrHandledBlocks)
{
    Objets o({3, 4, 4});
    Liste *l = make_list({});
    AjoutFinListe(l, o.h(0));
    AjoutFinListe(l, o.h(1));
    AjoutFinListe(l, o.h(2));
    UInt32 key = 4;
    // The second argument says how the words lead to their blocks: 1 through a handle, 0 directly.
    // Objects 1 and 2 both have identifier 4, and the first one from the front is the answer.
    EXPECT_EQ(FindInList(l, 1, &key, 4, kOffsetIdent), o.h(1));
    key = 9;
    EXPECT_EQ(FindInList(l, 1, &key, 4, kOffsetIdent), nullptr);
    Liste *p = make_list({});
    AjoutFinListe(p, &o.blocs[0]);
    AjoutFinListe(p, &o.blocs[1]);
    key = 4;
    EXPECT_EQ(FindInList(p, 0, &key, 4, kOffsetIdent), &o.blocs[1]);
    /* A short key compares only its bytes: the low byte of 3 and of 259. */
    o.blocs[0].ident = 259;
    // 259 is 0x103, so its low byte is 3. With a key length of 1 it matches, although the full
    // values differ. This relies on the low byte coming first in memory.
    const unsigned char low = 3;
    EXPECT_EQ(FindInList(p, 0, &low, 1, kOffsetIdent), &o.blocs[0]);
    destroy(l);
    destroy(p);
}

/* ---- Failures ---------------------------------------------------------------- */

int g_allocations_left = 0;

void *failing_alloc(std::size_t n)
{
    // Grants as many blocks as the counter says, then fails every further request: with 1, the
    // first call gets memory and the second gets null. The counter may go on below zero without
    // allowing anything again.
    if (g_allocations_left-- <= 0)
        return nullptr;
    return std::malloc(n);
}

std::pair<SInt32, SInt32> trace_counts(const std::vector<std::string> &lines)
{
    EXPECT_EQ(lines.size(), 2u);
    // EXPECT_EQ does not end the function, so a wrong number of lines has to return here, before
    // the indexing below. The pair of -1 is no possible count.
    if (lines.size() != 2)
        return {-1, -1};
    const std::string a = "nombre de listes  = ", b = "nombre d'e'lements = ";
    EXPECT_EQ(lines[0].rfind(a, 0), 0u);
    EXPECT_EQ(lines[1].rfind(b, 0), 0u);
    return {std::stoi(lines[0].substr(a.size())), std::stoi(lines[1].substr(b.size()))};
}

TEST_F(ListeTest, ListeTraceCountsListsAndCellsInExistence)
{
    ListeTrace();
    // Counted as a starting point, since lists from elsewhere in the process may exist. The checks
    // use only differences from it.
    auto before = trace_counts(take_messages());
    Objets o({1, 2});
    Liste *h = LiNew(1, kListeCleHandle, kOffsetIdent);
    Liste *l = make_list({1, 2, 3});
    AjoutListe(h, o.h(0));
    AjoutListe(h, o.h(1));
    ListeTrace();
    auto during = trace_counts(take_messages());
    // An indexed list counts as 33 lists, its own head and its 32 buckets, and the plain list adds
    // one more.
    EXPECT_EQ(during.first - before.first, 33 + 1);
    /* A cell in the main list and one in its bucket per indexed element. */
    EXPECT_EQ(during.second - before.second, 3 + 2 * 2);
    destroy(h);
    destroy(l);
    ListeTrace();
    EXPECT_EQ(trace_counts(take_messages()), before);
}

TEST_F(ListeTest, AFailedAllocationAddsNothingAnywhere)
{
    /* Allocations of an indexed add: the cell, its bucket cell, then the
     * first growth of the key table and the page of the key. */
    for (int fail_at = 0; fail_at < 4; fail_at++) {
        SCOPED_TRACE(fail_at);
        Objets o({77});
        Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
        // Set after LiNew, so that the allowance covers the add alone and fail_at names the
        // allocation that fails, from the first to the fourth.
        g_allocations_left = fail_at;
        ListeSetAllocateur(failing_alloc);
        EXPECT_EQ(AjoutListe(l, o.h(0)), nullptr);
        // The ordinary allocator has to be back before the second add below. That add must
        // succeed, which would fail if the broken-off one had left half an entry behind.
        ListeSetAllocateur(nullptr);
        EXPECT_EQ(take_messages(), std::vector<std::string>{"###  AjoutListe NewPtr==NULL"});
        EXPECT_EQ(NbElementListe(l), 0);
        EXPECT_EQ(NbElementListe(bucket(l, 77)), 0);
        EXPECT_EQ(FindInListHashHandleULong(l, 77, kOffsetIdent), nullptr);
        EXPECT_NE(AjoutFinListe(l, o.h(0)), nullptr);
        EXPECT_EQ(FindInListHashHandleULong(l, 77, kOffsetIdent), o.h(0));
        destroy(l);
    }

    ListeTrace();
    auto before = trace_counts(take_messages());
    struct Case {
        const char *name;
        // The number of allocations that succeed before the failure. LiNew takes its head, its
        // index and then the buckets, so 19 covers the head, the index and 17 buckets, and the
        // 18th bucket is the one that fails.
        int allocations;
        std::function<void *()> make;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"CreerListe", 0, [] { return static_cast<void *>(CreerListe()); }, {"###  CreerListe NewPtr==NULL"}},
        {"LiNew, its head", 0, [] { return static_cast<void *>(LiNew(1, 1, 4)); }, {"###  CreerListe NewPtr==NULL"}},
        {"LiNew, its index", 1, [] { return static_cast<void *>(LiNew(1, 1, 4)); }, {"###  CreerListe NewPtr==NULL"}},
        {"LiNew, its 18th bucket", 19, [] { return static_cast<void *>(LiNew(1, 1, 4)); }, {"###  CreerListe NewPtr==NULL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_allocations_left = c.allocations;
        ListeSetAllocateur(failing_alloc);
        EXPECT_EQ(c.make(), nullptr);
        ListeSetAllocateur(nullptr);
        EXPECT_EQ(take_messages(), c.messages);
    }
    ListeTrace();
    // The same counts as before the cases show that a LiNew that failed halfway gave back the head
    // and the buckets it had already made.
    EXPECT_EQ(trace_counts(take_messages()), before);

    Liste *l = make_list({1});
    // Puts the cursor on the only cell, so that both insertions have a valid place and can fail
    // only for lack of memory. Each reports under its own name.
    ListePremier(l);
    g_allocations_left = 0;
    ListeSetAllocateur(failing_alloc);
    ParcoursInsereAvant(D(2));
    ParcoursInsereApres(D(3));
    ListeSetAllocateur(nullptr);
    EXPECT_EQ(contents(l), V{1});
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"###  ParcoursInsereAvant NewPtr==NULL", "###  ParcoursInsereApres NewPtr==NULL"}));
    destroy(l);
}

/* The end-of-walk sweep reports a marked count that the cells do not bear
 * out, and frees nothing it should not. */
TEST_F(ListeTest, TheSweepReportsAMarkedCountItCannotFind)
{
    struct Case {
        const char *name;
        std::initializer_list<std::intptr_t> items;
    };
    const Case cases[] = {{"no cell at all", {}}, {"no marked cell", {1, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Liste *l = make_list(c.items);
        const V before = contents(l);
        // Sets up by hand the state of a walk one level deep that believes it has one marked cell,
        // though none is marked. The sweep has to end that level, report the mismatch and leave
        // every cell in place.
        l->profondeur = 1;
        l->nbSupprimes = 1;
        LiSupprimeEventuel(l);
        EXPECT_EQ(take_messages(), std::vector<std::string>{"### LiSupprimeEventuel:NbAEnleve is not null"});
        EXPECT_EQ(l->profondeur, 0u);
        EXPECT_EQ(contents(l), before);
        EXPECT_EQ(l->nbCellules, before.size());
        // Clears the count set by hand, so that it agrees with the cells again before the list is
        // destroyed.
        l->nbSupprimes = 0;
        destroy(l);
        EXPECT_TRUE(take_messages().empty());
    }
}

TEST_F(ListeTest, AFailedAppendIsReportedUnderItsOwnName)
{
    Liste *l = make_list({1});
    g_allocations_left = 0;
    ListeSetAllocateur(failing_alloc);
    EXPECT_EQ(AjoutFinListe(l, D(2)), nullptr);
    // The unique add gives 0 here, as it does for a word already present. The failure shows only
    // in the message, which again has the name of the plain append.
    EXPECT_EQ(AjoutUFinListe(l, D(3)), 0);
    ListeSetAllocateur(nullptr);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"###  AjoutFinListe NewPtr==NULL",
                                                         "###  AjoutFinListe NewPtr==NULL"}));
    EXPECT_EQ(contents(l), V{1});
    EXPECT_EQ(NbElementListe(l), 1);
    destroy(l);
}

/* ---- Misuse ------------------------------------------------------------------ */

std::intptr_t never(void *, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t)
{
    // Reaching this is a failure in itself, and the non-zero result would also break the check
    // that a refused walk returns 0.
    ADD_FAILURE() << "a refused walk called its callback";
    return 1;
}

TEST_F(ListeTest, MisuseIsReportedWithTheModulesTextsAndANeutralResult)
{
    struct Case {
        const char *name;
        std::function<std::intptr_t()> call;
        // Kept without the leading "### ", which is put in front when comparing. A space at the
        // start belongs to the text and accounts for the double space in such messages.
        std::string message; /* empty: silent */
    };
    Liste *l = make_list({1});
    Liste *faux = make_list({});
    /* A list that claims an index it does not have. */
    faux->hashed = 1;
    // The cases run in order and share l and faux. Adding to the broken index reports it but still
    // links the word: the comparison with null must give 0. The removal in the next case takes
    // that word out again, so the order of these two matters for faux being empty at the end.
    const Case cases[] = {
        {"AjoutListe list", [] { return K(AjoutListe(nullptr, D(1))); }, " AjoutListe pTete==NULL"},
        {"AjoutListe data", [&] { return K(AjoutListe(l, nullptr)); }, " AjoutListe pDonnee==NULL"},
        {"AjoutFinListe list", [] { return K(AjoutFinListe(nullptr, D(1))); }, " AjoutFinListe pTete==NULL"},
        {"AjoutFinListe data", [&] { return K(AjoutFinListe(l, nullptr)); }, " AjoutFinListe pDonnee==NULL"},
        {"ChercheElement", [] { return K(ChercheElement(nullptr, D(1))); }, ""},
        {"EnleveElement", [] { EnleveElement(nullptr, D(1)); return std::intptr_t{0}; }, " EnleveElement pTete==NULL"},
        {"EnleveElementSiExiste", [] { return std::intptr_t{EnleveElementSiExiste(nullptr, D(1))}; },
         "EnleveElementSiExiste pTete==NULL"},
        {"EnleveElementIndex list", [] { EnleveElementIndex(nullptr, nullptr); return std::intptr_t{0}; },
         " EnleveElementIndex pTete==NULL"},
        {"EnleveElementIndex cell", [&] { EnleveElementIndex(l, nullptr); return std::intptr_t{0}; },
         " EnleveElementIndex pCellule==NULL"},
        {"FindInList", [] { return K(FindInList(nullptr, 0, "k", 1, 0)); }, " FindInList pTete==NULL"},
        {"FindInListHash null", [] { return K(FindInListHashHandleULong(nullptr, 1, 4)); },
         "FindInListHash:Incorrect list hashing"},
        {"FindInListHash unindexed", [&] { return K(FindInListHashHandleULong(l, 1, 4)); },
         "FindInListHash:Incorrect list hashing"},
        {"ListePremier", [] { return K(ListePremier(nullptr)); }, "ListePremier:pTete==NULL"},
        {"ListeDernier", [] { return K(ListeDernier(nullptr)); }, "ListeDernier:pTete==NULL"},
        {"UnSeulElement", [] { return std::intptr_t{UnSeulElement(nullptr)}; }, "ListePremier:pTete==NULL"},
        {"ParcoursSauve", [] { ParcoursSauve(nullptr); return std::intptr_t{0}; }, "ListePremier:ParcoursSauve==NULL"},
        {"ParcoursRestore", [] { ParcoursRestore(nullptr); return std::intptr_t{0}; },
         "ListePremier:ParcoursRestore==NULL"},
        {"ParcoursListe list", [] { return ParcoursListe(nullptr, never); }, " ParcoursListe pTete==NULL"},
        {"ParcoursListe callback", [&] { return ParcoursListe(l, nullptr); }, " ParcoursListe pProc==NULL"},
        {"ParcoursInverse list", [] { return ParcoursInverse(nullptr, never); }, " ParcoursInverse pTete==NULL"},
        {"ParcoursInverse callback", [&] { return ParcoursInverse(l, nullptr); }, " ParcoursInverse pProc==NULL"},
        {"ParcoursViderListe", [] { ParcoursViderListe(nullptr); return std::intptr_t{0}; }, "ViderListe:pTete==NULL"},
        {"ViderListe", [] { ViderListe(nullptr); return std::intptr_t{0}; }, "ViderListe:pTete==NULL"},
        {"DetruireListe", [] { DetruireListe(nullptr); return std::intptr_t{0}; }, ""},
        {"NbElementListe", [] { return std::intptr_t{NbElementListe(nullptr)}; }, " NbElementListe pTete==NULL"},
        {"LiNew kind", [] { return K(LiNew(1, 7, 4)); }, "LiNew:Incorrect list hashing"},
        {"ParcoursInsereAvant data", [&] { ListePremier(l); ParcoursInsereAvant(nullptr); return std::intptr_t{0}; },
         " ParcoursInsereAvant pDonnee==NULL"},
        {"ParcoursInsereApres data", [&] { ListePremier(l); ParcoursInsereApres(nullptr); return std::intptr_t{0}; },
         " ParcoursInsereApres pDonnee==NULL"},
        {"adding to a broken index", [&] { return std::intptr_t{AjoutListe(faux, D(5)) == nullptr}; },
         "LiAddInHash:Incorrect list hashing"},
        {"removing from a broken index", [&] { EnleveElement(faux, D(5)); return std::intptr_t{0}; },
         "LiAddInHash:Incorrect list hashing"},
        {"destroying a broken index", [&] { DetruireListe(faux); return std::intptr_t{0}; },
         "Incorrect list hashing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(take_messages(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{"### " + c.message});
    }
    /* Nothing changed under the misuse. */
    EXPECT_EQ(contents(l), V{1});
    EXPECT_EQ(contents(faux), V{});
    // Destroying faux was refused while it claimed an index, so the claim is withdrawn first for
    // destroy() to be able to release it.
    faux->hashed = 0;
    destroy(l);
    destroy(faux);
}

#if defined(__SANITIZE_ADDRESS__)
/* Heads and cells are kept for reuse once released: under AddressSanitizer
 * touching one after its release, or past its end, must still be reported. */
TEST(ListeDeathTest, AReleasedHeadOrCellIsReportedWhenTouched)
{
    // Each death check runs its statement in a child process and looks for the text in that
    // child's error output. The read goes through a volatile pointer so that the compiler cannot
    // drop it.
    EXPECT_DEATH(
        {
            Liste *l = CreerListe();
            DetruireListe(l);
            std::printf("%u\n", static_cast<unsigned>(reinterpret_cast<volatile Liste *>(l)->nbCellules));
        },
        "use-after-poison");
    // No walk is running, so the removal releases the cell at once and the pointer kept from
    // AjoutListe is stale by the time it is read.
    EXPECT_DEATH(
        {
            Liste *l = CreerListe();
            ListeCellule *c = AjoutListe(l, D(1));
            EnleveElement(l, D(1));
            std::printf("%p\n", reinterpret_cast<volatile ListeCellule *>(c)->donnee);
        },
        "use-after-poison");
    /* Past the end of a head in use, though another head follows it. */
    EXPECT_DEATH(
        {
            Liste *l = CreerListe();
            Liste *suivante = CreerListe();
            std::printf("%p\n", static_cast<void *>(suivante));
            std::printf("%d\n", static_cast<int>(reinterpret_cast<volatile char *>(l)[sizeof(Liste) + 8]));
        },
        "use-after-poison");
    /* A cell is its own size to the word: the first byte past it, in a cell
     * in use, is reported, a cell of an index's bucket holding more. */
    EXPECT_DEATH(
        {
            Liste *l = CreerListe();
            ListeCellule *c = AjoutListe(l, D(1));
            std::printf("%d\n", static_cast<int>(reinterpret_cast<volatile char *>(c)[sizeof(ListeCellule)]));
        },
        "use-after-poison");
    /* A released cell of an index's bucket. */
    EXPECT_DEATH(
        {
            Objets o({5});
            Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
            AjoutListe(l, o.h(0));
            ListeCellule *c = bucket(l, 5)->tete.next;
            EnleveElement(l, o.h(0));
            std::printf("%p\n", reinterpret_cast<volatile ListeCellule *>(c)->donnee);
        },
        "use-after-poison");
}
#endif

/* Released heads and cells serve later lists: creating and destroying many
 * lists, each with cells, leaves the counts and contents exact. */
/* The slabs of heads and cells give each block its own size to the word
 * when asked to, and hand out the lowest free block of the lowest slab that
 * has one: a block handed back into a slab below the one blocks were last
 * taken from is the next one handed out. */
TEST(ListeSlabsTest, BlocksAreTheirSizeAndTheLowestFreeOneIsHandedOutFirst)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t kHeldBack = 4096; /* released blocks held back, oldest freed first */
#else
    constexpr std::size_t kHeldBack = 0;
#endif
    /* Slabs are kept for the process's life: so is this one. */
    static lg::Slabs &slabs = *new lg::Slabs(24, nullptr, 8);
    // With a granularity of 8 a block of 24 bytes keeps its exact size, while the default rounds
    // it up to 32.
    EXPECT_EQ(slabs.taille(), 24u);
    EXPECT_EQ(lg::Slabs(24).taille(), 32u);
    constexpr std::size_t kBlocks = 12000; /* several slabs */
    std::vector<char *> taken;
    for (std::size_t i = 0; i < kBlocks; i++) {
        taken.push_back(static_cast<char *>(slabs.prendre()));
        ASSERT_NE(taken.back(), nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(taken.back()) % 8, 0u);
    }
    std::vector<char *> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    // Equal neighbours after sorting would mean that one block had been handed out twice.
    ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    /* The lowest block, then the highest ones, enough of them that the
     * lowest is free again under the sanitizer too. */
    slabs.rendre(sorted.front());
    // Gives back blocks from the top end, 16 of them, or 4096 under the sanitizer so that the
    // lowest one leaves the held-back queue. Index 7904 is the lowest reached, well clear of the
    // front. A pool that reused the latest block, or stayed in its current slab, would not give
    // sorted.front() next.
    for (std::size_t i = 0; i < std::max<std::size_t>(kHeldBack, 16); i++)
        slabs.rendre(sorted[kBlocks - 1 - i]);
    EXPECT_EQ(slabs.prendre(), sorted.front());
}

/* An index's pages lie among the slabs, in regions advised as huge pages. */
TEST_F(ListeTest, IndexPagesLieInRegionsAdvisedAsHugePages)
{
    std::vector<UInt32> idents;
    // Consecutive keys from 0, exactly enough for four full pages, which is what makes the page
    // count below exact.
    for (UInt32 k = 0; k < 4 * kListePageCles; k++)
        idents.push_back(k);
    Objets o(idents);
    Liste *l = LiNew(1, kListeCleHandle, kOffsetIdent);
    ASSERT_NE(l, nullptr);
    for (std::size_t i = 0; i < idents.size(); i++)
        AjoutListe(l, o.h(i));
    std::vector<ListeHashPage *> pages;
    // The page table may have more entries than there are pages, so those without a page are
    // skipped.
    for (UInt32 i = 0; i < l->hash->capacite; i++)
        if (ListeHashPage *p = l->hash->pages[i].page) {
            pages.push_back(p);
            EXPECT_TRUE(lorvo_test::advised_huge(p)) << lorvo_test::mapping_flags(p);
        }
    EXPECT_EQ(pages.size(), 4u);
    destroy(l);
}

TEST_F(ListeTest, ReleasedHeadsAndCellsServeLaterLists)
{
    for (int round = 0; round < 3; round++) {
        std::vector<Liste *> lists;
        for (int i = 0; i < 5000; i++) {
            Liste *l = CreerListe();
            ASSERT_NE(l, nullptr);
            // Neighbouring lists get different pairs of words, so a cell shared by two lists would
            // show up in the contents.
            AjoutFinListe(l, D(i + 1));
            AjoutFinListe(l, D(i + 2));
            lists.push_back(l);
        }
        for (int i = 0; i < 5000; i++) {
            // Each list is checked just before its own release, when all the earlier ones have
            // been destroyed, so a release that disturbed a list still in use would be caught. The
            // later rounds repeat this on heads and cells that have been used before.
            ASSERT_EQ(contents(lists[static_cast<std::size_t>(i)]), (V{i + 1, i + 2}));
            destroy(lists[static_cast<std::size_t>(i)]);
        }
    }
}

} // namespace

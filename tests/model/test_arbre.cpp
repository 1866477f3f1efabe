/* Trees: the flags of the depth-first walk, the walk of direct children,
 * emptying a tree, and misuse. Nodes are real Memory Manager handles. */
#include "tests/model/model_test_support.h"

#include "editor/model/arbre.h"
#include "editor/model/liste.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using lorvo_test::ModelTest;
using V = std::vector<std::intptr_t>;

// Nodes carry small integers in place of data pointers, and nothing here dereferences them. 0
// becomes the null pointer, which the tree takes as no data, so new nodes get nonzero numbers.
void *D(std::intptr_t k)
{
    return reinterpret_cast<void *>(k);
}

std::intptr_t K(const void *d)
{
    return reinterpret_cast<std::intptr_t>(d);
}

/* A walk whose callback is a lambda, carried in the first argument. */
using Visit = std::function<SInt32(void *donnee, void **out)>;

// The first argument is the address of a Visit, so walk must pass exactly that type; the other two
// arguments go unused.
SInt32 call_visit(void *d, void **out, std::intptr_t f, std::intptr_t, std::intptr_t)
{
    return (*reinterpret_cast<Visit *>(f))(d, out);
}

void *walk(Arbre a, Visit v)
{
    // The callback runs during this call, so the address of the parameter v stays valid for the
    // whole walk.
    return ParcoursArbre(a, call_visit, reinterpret_cast<std::intptr_t>(&v), 0, 0);
}

Arbre node(std::intptr_t data)
{
    Arbre a = CreerArbre();
    AbSetDonnee(a, D(data));
    return a;
}

// Appends after the existing children, so the order of the calls is the order in which siblings
// are walked.
Arbre child(Arbre parent, std::intptr_t data)
{
    Arbre a = node(data);
    AjoutFinListe(AbGetListeFils(parent), a);
    return a;
}

std::vector<Arbre> children(Arbre a)
{
    std::vector<Arbre> v;
    const Liste *l = AbGetListeFils(a);
    // The cells form a ring through the head cell inside the list itself, so the loop ends on
    // returning to it, at once when the list is empty. Cells marked supprime can still be linked
    // and are passed over.
    for (const ListeCellule *c = l->tete.next; c != &l->tete; c = c->next)
        if (!c->supprime)
            v.push_back(static_cast<Arbre>(c->donnee));
    return v;
}

/* Clears every node's data, then empties and frees the tree. */
void destroy(Arbre root)
{
    // ParcoursArbre refuses a root without data, so a root already cleared, or never filled, gets
    // a placeholder to let the clearing walk start.
    if (!AbGetDonnee(root))
        AbSetDonnee(root, D(1));
    // The clearing has to come first: ViderArbre refuses a root that holds data and reports each
    // descendant that does, which would leave messages for the next check.
    walk(root, [](void *, void **) -> SInt32 { return kArbreEfface; });
    ViderArbre(root);
    // ViderArbre keeps the root and its emptied child list. The list is reached through the root's
    // handle, so it goes before the handle.
    DetruireListe(AbGetListeFils(root));
    DisposeHandle(reinterpret_cast<Handle>(root));
}

class ArbreTest : public ModelTest {
protected:
    /* Lists in existence, from ListeTrace. */
    int lists()
    {
        // The count comes as messages, so a test must take its own pending messages before calling
        // this, or the two-line check fails.
        ListeTrace();
        std::vector<std::string> lines = take_messages();
        EXPECT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        const std::string label = "nombre de listes  = ";
        return lines.empty() ? -1 : std::stoi(lines[0].substr(label.size()));
    }
};

// The child added by the callback is walked right after it returns, so each node grows the next
// one: 1 makes 2, 2 makes 3, and so on to 6.
TEST_F(ArbreTest, GrowingAtTheEndOnEveryNodeBuildsAChainThatTheWalkFollows)
{
    Arbre root = node(1);
    V seen;
    void *r = walk(root, [&](void *d, void **out) -> SInt32 {
        seen.push_back(K(d));
        // Node 6 ends the growth by returning with an out word; without this stop the chain would
        // grow for ever.
        if (K(d) == 6) {
            *out = D(1006);
            return kArbreRetourne;
        }
        *out = D(K(d) + 1);
        return kArbreCreeFils | kArbreEnFin;
    });
    EXPECT_EQ(K(r), 1006);
    EXPECT_EQ(seen, (V{1, 2, 3, 4, 5, 6}));
    V chain;
    // The step to the first child runs only after the empty check has failed, so the index is
    // valid.
    for (Arbre a = root;; a = children(a)[0]) {
        chain.push_back(K(AbGetDonnee(a)));
        if (children(a).empty())
            break;
        EXPECT_EQ(children(a).size(), 1u);
    }
    EXPECT_EQ(chain, (V{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(take_messages().empty());
    destroy(root);
}

TEST_F(ArbreTest, TheFlagsOfTheCallbackDecideTheWalk)
{
    /* root 1 with children 2 (itself with child 4) and 3. */
    struct Case {
        const char *name;
        std::function<SInt32(std::intptr_t data, void **out, Arbre current)> answer;
        V visited;
        // A function of the root, because one case expects a node's handle, known only once its
        // tree is built.
        std::function<std::intptr_t(Arbre root)> expected_result;
        V root_children_after;
        // 0 means that the callback cleared node 2.
        std::intptr_t data_of_2_after;
    };
    // A return without an out word at 2 skips its child 4 but not its sibling 3, giving 1, 2, 3.
    // With an out word at 4, the stop passes up through 2 as well, and 3 is not reached.
    const Case cases[] = {
        {"no flag: every node, depth first",
         [](std::intptr_t, void **, Arbre) { return 0; }, {1, 2, 4, 3}, [](Arbre) { return 0; }, {2, 3}, 2},
        {"1 with an out word stops the walk",
         [](std::intptr_t d, void **out, Arbre) {
             if (d != 4)
                 return 0;
             *out = D(44);
             return int{kArbreRetourne};
         },
         {1, 2, 4}, [](Arbre) { return 44; }, {2, 3}, 2},
        {"1 with a null out word lets the parent level go on",
         [](std::intptr_t d, void **, Arbre) { return d == 2 ? int{kArbreRetourne} : 0; }, {1, 2, 3},
         [](Arbre) { return 0; }, {2, 3}, 2},
        {"8 and 1 return the node itself",
         [](std::intptr_t d, void **, Arbre) { return d == 3 ? kArbreNoeudCourant | kArbreRetourne : 0; }, {1, 2, 4, 3},
         [](Arbre root) { return K(children(root)[1]); }, {2, 3}, 2},
        {"2 adds a child at the front, visited first",
         [](std::intptr_t d, void **out, Arbre) {
             // Only the root adds a child; without this test the new node 9 would add another 9
             // beneath itself, endlessly.
             if (d != 1)
                 return 0;
             *out = D(9);
             return int{kArbreCreeFils};
         },
         {1, 9, 2, 4, 3}, [](Arbre) { return 0; }, {9, 2, 3}, 2},
        {"2 and 4 add it at the end, visited last",
         [](std::intptr_t d, void **out, Arbre) {
             if (d != 1)
                 return 0;
             *out = D(9);
             return kArbreCreeFils | kArbreEnFin;
         },
         {1, 2, 4, 3, 9}, [](Arbre) { return 0; }, {2, 3, 9}, 2},
        {"16 clears the node's data and the walk goes into its children",
         [](std::intptr_t d, void **, Arbre) { return d == 2 ? int{kArbreEfface} : 0; }, {1, 2, 4, 3},
         [](Arbre) { return 0; }, {0, 3}, 0},
        {"the current node is the one visited",
         [](std::intptr_t d, void **, Arbre current) {
             EXPECT_EQ(K(AbGetDonnee(current)), d);
             return 0;
         },
         {1, 2, 4, 3}, [](Arbre) { return 0; }, {2, 3}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Arbre root = node(1);
        Arbre two = child(root, 2);
        child(two, 4);
        child(root, 3);
        V seen;
        void *r = walk(root, [&](void *d, void **out) -> SInt32 {
            seen.push_back(K(d));
            // The current node is asked for during the callback, while the walk stands on it.
            return c.answer(K(d), out, AbParcoursGetArbreCourant());
        });
        EXPECT_EQ(seen, c.visited);
        EXPECT_EQ(K(r), c.expected_result(root));
        V after;
        for (Arbre a : children(root))
            after.push_back(K(AbGetDonnee(a)));
        // The data goes back so that destroy's own walk finds a filled node at 2. The list in
        // after was gathered before this, so it still shows the 0.
        if (c.data_of_2_after == 0) {
            EXPECT_EQ(AbGetDonnee(two), nullptr);
            AbSetDonnee(two, D(2));
        }
        EXPECT_EQ(after, c.root_children_after);
        EXPECT_TRUE(take_messages().empty());
        destroy(root);
    }
}

TEST_F(ArbreTest, ParcoursFilsWalksTheDirectChildrenAndNamesTheirChildLists)
{
    Arbre root = node(1);
    Arbre a = child(root, 2);
    Arbre b = child(root, 3);
    child(b, 5);
    Arbre d = child(root, 4);
    struct Seen {
        std::intptr_t data;
        Liste *fils;
        std::intptr_t a1, a2, a3;
    };
    // A lambda passed as a plain function pointer cannot capture, so the record is static, and
    // cleared because it outlives one run of the test.
    static std::vector<Seen> seen;
    seen.clear();
    auto f = [](void *data, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3) -> std::intptr_t {
        seen.push_back({K(data), AbParcoursGetListeFils(), a1, a2, a3});
        // The nonzero answer at 3 ends the walk and becomes its result, so 4 is not visited; 5 is
        // missed because it is a grandchild.
        return K(data) == 3 ? 77 : 0;
    };
    EXPECT_EQ(ParcoursFils(root, f, 10, -20, 30), 77);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].data, 2);
    EXPECT_EQ(seen[0].fils, AbGetListeFils(a));
    EXPECT_EQ(seen[1].data, 3);
    EXPECT_EQ(seen[1].fils, AbGetListeFils(b));
    EXPECT_EQ(seen[1].a1, 10);
    EXPECT_EQ(seen[1].a2, -20);
    EXPECT_EQ(seen[1].a3, 30);
    seen.clear();
    // A leaf has no children to call back for, so the result is 0.
    EXPECT_EQ(ParcoursFils(d, f, 0, 0, 0), 0);
    EXPECT_TRUE(seen.empty());
    destroy(root);
}

TEST_F(ArbreTest, ViderArbreReleasesEveryDescendantAndKeepsTheRoot)
{
    int before = lists();
    Arbre root = node(1);
    Arbre two = child(root, 2);
    child(two, 4);
    child(child(two, 5), 6);
    child(root, 3);
    // Each node owns one child list: nodes 1 to 6 make six. Counting from before leaves out lists
    // that existed already.
    EXPECT_EQ(lists(), before + 6);
    walk(root, [](void *, void **) -> SInt32 { return kArbreEfface; });
    ViderArbre(root);
    EXPECT_TRUE(children(root).empty());
    EXPECT_EQ(NbElementListe(AbGetListeFils(root)), 0);
    /* Only the root's list is left. */
    EXPECT_EQ(lists(), before + 1);
    EXPECT_TRUE(take_messages().empty());
    // The root was cleared above, so destroy first gives it placeholder data.
    destroy(root);
    EXPECT_EQ(lists(), before);
}

// The refusal comes before anything is released: one message, and the child is still there.
TEST_F(ArbreTest, ViderArbreRefusesARootThatStillHoldsData)
{
    Arbre root = node(1);
    child(root, 2);
    ViderArbre(root);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### AbVideArbre:hDonnee!=NULL arbre mal vide'"});
    EXPECT_EQ(children(root).size(), 1u);
    destroy(root);
}

TEST_F(ArbreTest, ADescendantStillHoldingDataIsReportedAndReleasedAllTheSame)
{
    int before = lists();
    Arbre root = node(1);
    Arbre two = child(root, 2);
    child(two, 4);
    child(root, 3);
    /* Only the root is cleared: 2, 3 and 4 still hold data. */
    (*root)->donnee = nullptr;
    ViderArbre(root);
    // One message for each of 2, 3 and 4, whatever its depth.
    EXPECT_EQ(take_messages(), std::vector<std::string>(3, "### AbVideArbre:hDonnee!=NULL arbre mal vide'"));
    EXPECT_TRUE(children(root).empty());
    EXPECT_EQ(lists(), before + 1);
    // The descendants are gone already, so the root's list and handle are freed directly, without
    // another clearing walk.
    DetruireListe(AbGetListeFils(root));
    DisposeHandle(reinterpret_cast<Handle>(root));
}

TEST_F(ArbreTest, DataIsSetOnceAndMisuseIsReported)
{
    Arbre a = node(1);
    AbSetDonnee(a, D(2));
    // The second value is refused with a message and the first one stays.
    EXPECT_EQ(K(AbGetDonnee(a)), 1);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### CreerRacine:hDonneeOld!=NULL"});

    struct Case {
        const char *name;
        std::function<std::intptr_t()> call;
        std::string message;
    };
    Arbre empty = CreerArbre();
    // An empty message means the call must stay silent: the plain accessors accept a null tree
    // quietly, while the walks and the emptying report it. The callback cases use a, which has
    // data, so that the missing callback is the fault reported.
    const Case cases[] = {
        {"AbSetDonnee", [] { AbSetDonnee(nullptr, D(1)); return std::intptr_t{0}; }, ""},
        {"AbGetDonnee", [] { return K(AbGetDonnee(nullptr)); }, ""},
        {"AbGetListeFils", [] { return K(AbGetListeFils(nullptr)); }, ""},
        {"ParcoursArbre tree", [] { return K(walk(nullptr, [](void *, void **) { return SInt32{0}; })); },
         "ParcoursArbre:racineArbre==NULL"},
        {"ParcoursArbre no data", [&] { return K(walk(empty, [](void *, void **) { return SInt32{0}; })); },
         "ParcoursArbre:hDonnee==NULL arbre mal configure'"},
        {"ParcoursArbre callback", [&] { return K(ParcoursArbre(a, nullptr, 0, 0, 0)); }, "ParcoursArbre:pProc==NULL"},
        {"ParcoursFils tree", [] { return ParcoursFils(nullptr, nullptr, 0, 0, 0); }, "ParcoursFils:racineArbre==NULL"},
        {"ParcoursFils callback", [&] { return ParcoursFils(a, nullptr, 0, 0, 0); }, "ParcoursFils:pProc==NULL"},
        {"ViderArbre", [] { ViderArbre(nullptr); return std::intptr_t{0}; }, "AbVideArbre:racineArbre==NULL"},
        {"AbVideArbre", [&] { AbVideArbre(nullptr, a); return std::intptr_t{0}; }, "AbVideArbre:racineArbre==NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(take_messages(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{"### " + c.message});
    }
    destroy(empty);
    destroy(a);
}

Handle failing_newhandle(Size)
{
    return nullptr;
}

// How many more allocations succeed; at 0 the very next one fails.
int g_allocations_left = 0;
void *failing_alloc(std::size_t n)
{
    return g_allocations_left-- > 0 ? std::malloc(n) : nullptr;
}

TEST_F(ArbreTest, CreerArbreReportsAFailedAllocation)
{
    // The low byte of the trap word, 0x22, is the entry replaced, so CreerArbre gets no handle.
    NSetTrapAddress(lorvo_test::as_proc(&failing_newhandle), 0xA122 & 0xFF, kOSTrapType);
    EXPECT_EQ(CreerArbre(), nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### CreerArbre"});
    // The saved traps return before the second half, which needs a working NewHandle to get as far
    // as the list.
    std::copy(saved_os_.begin(), saved_os_.end(), lg_os_traptable);

    g_allocations_left = 0;
    ListeSetAllocateur(failing_alloc);
    EXPECT_EQ(CreerArbre(), nullptr);
    ListeSetAllocateur(nullptr);
    // The list reports its own failure first, then CreerArbre reports that the tree could not be
    // made.
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"###  CreerListe NewPtr==NULL", "### CreerArbre"}));
}

} // namespace

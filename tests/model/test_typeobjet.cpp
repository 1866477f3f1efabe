/* Object types: the creation cursor, construction, the two tools,
 * accessors, drawing parameters, procedures, lookups, deletion and the EO
 * and OB lines. */
#include "tests/model/formalism_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/routing.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Matches the signature of calloc and refuses each request, so that a test can install it through
// FmSetCalloc and drive a constructor down its out-of-memory path without using up memory.
void *failing_calloc(std::size_t, std::size_t)
{
    return nullptr;
}

// Keeps the types a test makes and deletes them at the end, so a test body can stop at a failed
// assertion without leaking them. A test that deletes a type itself must not register it here, or
// TearDown would delete it a second time.
class TypeObjetTest : public FormalismFixture {
protected:
    void TearDown() override
    {
        // The types and their attributes go before the base fixture is torn down, so its teardown
        // runs with none of the registered types still alive.
        for (TypeObjet *t : types_)
            CfDelTypeObjetAndAttributes(t);
        FormalismFixture::TearDown();
    }
    // Returns its argument so that a constructor call can be wrapped in place. The type belongs to
    // the fixture from here on.
    TypeObjet *keep(TypeObjet *t)
    {
        EXPECT_NE(t, nullptr);
        types_.push_back(t);
        return t;
    }
    // Builds a node, box, port or bend point with fixed values where a test does not care. Those
    // values come back in other tests: 5 is the resource, 1 the shadow, 128 the colour, and 0x4103
    // is written as 16643 in an EO line. The closing 2, 2, 4, 4 are the routes of the four faces.
    TypeObjet *node(UInt32 klass, SInt16 number, UInt32 shape, UInt32 interior = 0)
    {
        return keep(CfCreerTypeObjetNC(klass, number, shape, 5, 1, interior, 0x4103, 7, 128, 2, 2, 4, 4));
    }
    std::vector<TypeObjet *> types_;
};

// Runs CfDetermineCursor over one row per branch and checks both the cursor and the error text.
// For nodes the rows for forms 5, 20 and 40 follow 209 + form (20 gives 229), while form 1 gives
// 213 and form 4 gives 210. Forms 0 and 41 lie just outside the accepted range and fall back to
// 209 with a message.
TEST_F(TypeObjetTest, CreationCursorTable)
{
    struct Case {
        UInt32 klass;
        UInt32 shape;   /* or line pattern */
        UInt32 second;  /* interior word, or start head type */
        // These three matter for edges and are zero in the rows of other classes. q1 is the
        // position of the start head; t2 and q2 are the type and position of the end head, with t2
        // zero when the edge has a single head.
        SInt16 q1, t2, q2;
        SInt16 cursor;
        // The one error the row must raise, or null when it must raise none.
        const char *message;
    } cases[] = {
        {1, 1, 0, 0, 0, 0, 213, nullptr},
        {1, 4, 0, 0, 0, 0, 210, nullptr},
        {1, 5, 0, 0, 0, 0, 214, nullptr},
        {1, 20, 0, 0, 0, 0, 229, nullptr},
        {1, 40, 0, 0, 0, 0, 249, nullptr},
        {1, 41, 0, 0, 0, 0, 209, "Cf DetermineCursor:unknown form of node cursor"},
        {1, 0, 0, 0, 0, 0, 209, "Cf DetermineCursor:unknown form of node cursor"},
        {2, 1, 2, 0, 2, 1, 254, nullptr}, /* no start position: 254 whatever the heads */
        {2, 1, 6, 2, 2, 1, 259, nullptr},
        {2, 1, 6, 3, 2, 1, 260, nullptr},
        {2, 1, 2, 2, 2, 1, 261, nullptr},
        {2, 1, 4, 2, 4, 1, 262, nullptr},
        {2, 1, 7, 2, 2, 1, 256, nullptr},
        {2, 1, 2, 1, 0, 0, 250, nullptr},
        {2, 2, 2, 1, 0, 0, 253, nullptr},
        {2, 3, 2, 1, 0, 0, 255, nullptr},
        {2, 1, 2, 3, 0, 0, 252, nullptr},
        {2, 2, 2, 3, 0, 0, 255, nullptr},
        {2, 1, 2, 2, 0, 0, 255, "Cf DetermineCursor:unknown position of edge cursor"},
        {2, 1, 3, 1, 0, 0, 257, nullptr},
        {2, 2, 3, 1, 0, 0, 251, nullptr},
        {2, 3, 3, 1, 0, 0, 255, nullptr},
        {2, 1, 3, 2, 0, 0, 255, "Cf DetermineCursor:unknown position of inhibitor edge cursor"},
        {2, 1, 4, 1, 0, 0, 258, nullptr},
        {2, 2, 4, 1, 0, 0, 255, "Cf DetermineCursor:unknown color of double edge cursor"},
        {2, 1, 4, 3, 0, 0, 263, nullptr},
        {2, 2, 4, 3, 0, 0, 255, "Cf DetermineCursor:unknown color of middle double edge cursor"},
        {2, 1, 4, 2, 0, 0, 255, "Cf DetermineCursor:unknown color of default double edge cursor"},
        {2, 1, 7, 1, 0, 0, 255, "Cf DetermineCursor:unknown type of edge cursor"},
        {3, 0, 0, 0, 0, 0, 290, nullptr},
        {5, 0, 0, 0, 0, 0, 291, nullptr},
        {6, 1, 0, 0, 0, 0, 293, nullptr},
        {7, 3, 0, 0, 0, 0, 294, nullptr},
        {7, 4, 0, 0, 0, 0, 295, nullptr},
        {7, 12, 0, 0, 0, 0, 296, nullptr},
        {7, 20, 0, 0, 0, 0, 229, nullptr},
        {7, 5, 0, 0, 0, 0, 209, "Cf DetermineCursor:unknown form of box cursor"},
        {8, 4, 2, 0, 0, 0, 310, nullptr},
        {8, 4, 1, 0, 0, 0, 311, nullptr},
        {8, 4, 4, 0, 0, 0, 311, nullptr},
        {8, 4, 0x13, 0, 0, 0, 312, nullptr}, /* interior code is the low 4 bits */
        {8, 3, 2, 0, 0, 0, 313, nullptr},
        {8, 3, 4, 0, 0, 0, 314, nullptr},
        {8, 3, 3, 0, 0, 0, 315, nullptr},
        {8, 3, 5, 0, 0, 0, 209, "Cf DetermineCursor:unknown form for 'rectangle' port cursor"},
        {8, 5, 2, 0, 0, 0, 209, "Cf DetermineCursor:unknown form for port cursor"},
        {4, 1, 0, 0, 0, 0, 209, "Cf DetermineCursor:unknown class for cursor"},
        {9, 1, 0, 0, 0, 0, 209, "Cf DetermineCursor:unknown class for cursor"},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so a failure has to name the row it came from.
        SCOPED_TRACE(testing::Message() << "class " << c.klass << " shape " << c.shape << " second " << c.second
                                        << " q1 " << c.q1);
        EXPECT_EQ(CfDetermineCursor(c.klass, c.shape, c.second, c.q1, c.t2, c.q2), c.cursor);
        // Left empty for a row without a message, so the comparison below also proves that a
        // recognised combination reports nothing. Taking the errors empties the record, which
        // keeps one row's message out of the next row's check.
        std::vector<std::string> expected;
        if (c.message)
            expected.push_back(c.message);
        EXPECT_EQ(take_errors(), expected);
    }
    // Kept out of the table because this case raises two messages, one from the 'round' branch and
    // one after it, while a row can hold only one.
    EXPECT_EQ(CfDetermineCursor(8, 4, 5, 0, 0, 0), 209);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Cf DetermineCursor:unknown form for 'round' port cursor",
                                                       "Cf DetermineCursor:unknown form for round port cursor"}));
    /* A cursor without its 'CURS' resource gives way to 209. */
    missing_cursors_ = {229, 290};
    // Form 20 would give 229 and class 3 would give 290, and both are now listed as missing. Form
    // 21 gives 230, which is still present, so the fallback is decided for each cursor and not for
    // the whole set.
    EXPECT_EQ(CfDetermineCursor(1, 20, 0, 0, 0, 0), 209);
    EXPECT_EQ(CfDetermineCursor(3, 0, 0, 0, 0, 0), 209);
    EXPECT_EQ(CfDetermineCursor(1, 21, 0, 0, 0, 0), 230);
}

// Checks that the two constructors store what they are given, then that readers called on the
// wrong class return a neutral value and report, and last that a failed allocation gives null.
TEST_F(TypeObjetTest, ConstructorsStoreTheirFields)
{
    TypeObjet *n = node(kCfNoeud, 12, 20, 0x13);
    EXPECT_EQ(CfGetClasse(n), kCfNoeud);
    EXPECT_EQ(CfGetNoType(n), 12);
    EXPECT_EQ(CfGetForme(n), 20u);
    EXPECT_EQ(CfGetNoCurseur(n), 229);
    EXPECT_EQ(CfGetRessource(n), 5);
    // The interior word was 0x13 and the reader returns its low four bits, hence 3.
    EXPECT_EQ(CfGetInterieur(n), 3);
    EXPECT_EQ(CfGetShadow(n), 1);
    // The high byte of 0x4103.
    EXPECT_EQ(CfGetPaletteIcone(n), 0x41);
    EXPECT_EQ(CfGetCouleur(n), 128);
    EXPECT_EQ(CfGetImportance(n), kCfSyntaxique);
    EXPECT_EQ(CfGetSyntaxique(n), 1);
    EXPECT_EQ(CfGetEsthetique(n), 0);
    EXPECT_EQ(CfGetProcBordure(n), nullptr);
    // Faces are single bits, and 1, 2, 4 and 8 pick among the constructor's last four arguments,
    // 2, 2, 4, 4. A value that is not exactly one face, such as 3 (two bits), 0 or 16, gets route
    // 1.
    struct Route {
        SInt16 face;
        UInt32 route;
    } routes[] = {{1, 2}, {2, 2}, {4, 4}, {8, 4}, {3, 1}, {0, 1}, {16, 1}};
    for (const Route &r : routes)
        EXPECT_EQ(CfGetRoute(n, r.face), r.route) << r.face;

    // The last ten arguments describe the two heads, five values each: 2, 1, 10, 6, 2 for the
    // start and 6, 2, 12, 8, 0 for the end. The pattern is passed as 0x10002 to show that the bit
    // above the low word is dropped and 2 comes back.
    TypeObjet *a = keep(CfCreerTypeObjetCO(3, 1, 0x10002, 0, 2, 1, 10, 6, 2, 6, 2, 12, 8, 0));
    EXPECT_EQ(CfGetClasse(a), kCfArc);
    EXPECT_EQ(CfGetMotif(a), 2);
    EXPECT_EQ(CfGetNoCurseur(a), 256);
    SInt16 h[10];
    // The ten outputs follow the constructor's order, so the array can be compared with the
    // arguments directly.
    CfGetInfoCO(a, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8], &h[9]);
    EXPECT_EQ(std::vector<SInt16>(h, h + 10), (std::vector<SInt16>{2, 1, 10, 6, 2, 6, 2, 12, 8, 0}));
    // Empties the record too, so that the list checked further down holds just the messages of the
    // readers called on the wrong class.
    EXPECT_TRUE(take_errors().empty());

    /* Class-restricted readers. */
    EXPECT_EQ(CfGetForme(a), 32u);
    // Null and an edge give the same fallback form, 32, but different messages, so the caller can
    // tell them apart only by the report.
    EXPECT_EQ(CfGetForme(nullptr), 32u);
    EXPECT_EQ(CfGetRessource(a), 0);
    EXPECT_EQ(CfGetInterieur(a), 0);
    EXPECT_EQ(CfGetShadow(a), 0);
    EXPECT_EQ(CfGetMotif(n), 0);
    // Nine of the outputs are null, so the call also shows that nothing is written through them
    // when the type is not an edge.
    CfGetInfoCO(n, &h[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "CfGetForme:for an edge", "Cf GetForme:pTypeObjet==NULL", "CfGetRessource:for an edge",
                                 "Cf GetInterieur:for an edge", "Cf GetShadow:class is not correct.",
                                 "CfGetMotif:for a non edge", "CfGetInfoCO:for a non edge"}));
    // The failing allocator stays installed until it is replaced, so it surrounds a single call;
    // passing null puts the normal one back before anything else allocates. The result is not
    // passed to keep, which would fail the test on a null type.
    FmSetCalloc(failing_calloc);
    EXPECT_EQ(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1), nullptr);
    FmSetCalloc(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Cf:MyCALLOC=NULL"});
}

// The select and text tools are types with built-in looks. Each has a normal and a selected look,
// and they differ in whether they have a border procedure and whether a reorganise request reaches
// the routing.
TEST_F(TypeObjetTest, TheTwoTools)
{
    TypeObjet *sel = keep(CfCreateSelectObject());
    TypeObjet *txt = keep(CfCreateTextObject());
    struct Look {
        UInt16 thickness;
        RGBColor color;
    };
    // Must return void, because a failed ASSERT leaves the function with a bare return. It leaves
    // the lambda alone, so the remaining looks are still checked.
    auto check = [](MiseValeur *mv, Look l) {
        ASSERT_NE(mv, nullptr);
        EXPECT_EQ(mv->epaisseur, l.thickness);
        EXPECT_EQ(mv->mode, 8);
        for (UInt8 b : mv->motif.pat)
            EXPECT_EQ(b, 0xFF);
        EXPECT_TRUE(same_color(mv->couleur, l.color));
    };
    EXPECT_EQ(CfGetClasse(sel), kCfSelecteur);
    EXPECT_EQ(CfGetNoCurseur(sel), 290);
    EXPECT_EQ(CfGetCourbure(sel), 16);
    EXPECT_EQ(CfGetImportance(sel), 2);
    check(CfGetMiseValeur(sel, 0), {2, {0, 0, 0}});
    check(CfGetMiseValeur(sel, 1), {3, {65535, 0, 0}});
    check(CfGetMiseValeur(sel, 2), {2, {0, 0, 0}}); /* any flag but 1: the normal look */
    EXPECT_EQ(CfGetProcBordure(sel), nullptr);
    // Returns 0 without reaching the routing: the single message expected at the end comes from
    // the text tool's call, which is given the same null object.
    EXPECT_EQ(CfReOrganise(sel, nullptr), 0);

    EXPECT_EQ(CfGetClasse(txt), kCfTexte);
    EXPECT_EQ(CfGetNoCurseur(txt), 291);
    check(CfGetMiseValeur(txt, 0), {1, {0, 0, 0}});
    check(CfGetMiseValeur(txt, 1), {1, {65535, 0, 0}});
    EXPECT_EQ(CfGetProcBordure(txt), &ArGetBordureText);
    EXPECT_EQ(CfReOrganise(txt, nullptr), 1);
    /* A label's type hands it to the routing, which refuses no object. */
    EXPECT_EQ(take_errors(), std::vector<std::string>{"RT2ReOrganise param NULL"});
}

// Sets and reads back the names that any class may carry, then those reserved for boxes (formalism
// name) and for ports (box type and inner port name).
TEST_F(TypeObjetTest, NamesAndTheirClassRestrictions)
{
    TypeObjet *box = node(kCfBoite, 1, 3);
    TypeObjet *port = node(kCfPort, 2, 3, 2);
    CfSetNomType(box, PStr("Box"));
    CfSetNomExterneType(box, PStr("A box"));
    CfSetNomClasse(box, PStr("Boxes"));
    Str255 s;
    CfGetNomType(s, box);
    EXPECT_EQ(from_pstr(s), "Box");
    CfGetNomExterneType(s, box);
    EXPECT_EQ(from_pstr(s), "A box");
    CfGetNomClasse(s, box);
    EXPECT_EQ(from_pstr(s), "Boxes");
    CfGetNomType(s, nullptr);
    // Byte 0 of a Pascal string is its length. A null type still sets it to zero, so the caller
    // does not go on to read the name left from the previous call.
    EXPECT_EQ(s[0], 0);

    CfSetNomFormalism(box, PStr("Sub"));
    EXPECT_EQ(from_pstr(CfGetNomFormalism(box)), "Sub");
    CfSetTypeBoite(port, PStr("Box"));
    CfSetNomPortInterne(port, PStr("in"));
    EXPECT_EQ(from_pstr(CfGetTypeBoite(port)), "Box");
    EXPECT_EQ(from_pstr(CfGetNomPortInterne(port)), "in");
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Cf GetNomType:pTypeObjet==NULL"});
}

// The counterpart of the test above, with box and port exchanged: the setters refuse, the getters
// return null, and each of the six calls reports once, in call order.
TEST_F(TypeObjetTest, ClassRestrictedNamesReport)
{
    TypeObjet *box = node(kCfBoite, 1, 3);
    TypeObjet *port = node(kCfPort, 2, 3, 2);
    CfSetNomFormalism(port, PStr("x"));
    EXPECT_EQ(CfGetNomFormalism(port), nullptr);
    CfSetTypeBoite(box, PStr("x"));
    EXPECT_EQ(CfGetTypeBoite(box), nullptr);
    CfSetNomPortInterne(box, PStr("x"));
    EXPECT_EQ(CfGetNomPortInterne(box), nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "CfSetNomFormalism:sur non boite", "CfGetNomFormalism:sur non boite",
                                 "CfSetTypeBoite:sur non port", "CfSetTypeBoite:sur non port",
                                 "CfSetNomPortInterne:sur non port", "CfGetNomPortInterne:sur non port"}));
    // The box was never given a formalism name, so its length byte is still zero.
    EXPECT_EQ(box->nomFormalism[0], 0);
}

TEST_F(TypeObjetTest, DrawingParametersAndChangePour)
{
    MiseValeur *p = CfCreerMiseValeur();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->epaisseur, 1);
    EXPECT_EQ(p->mode, 8);
    const Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const RGBColor blue = {0, 0, 65535};
    CfSetPattern(p, &grey);
    CfSetRGBForeColor(p, &blue);
    // The copy takes over pattern and colour, then gets a thickness and mode of its own. From here
    // on those two values tell the records apart: 3 and 11 in the copy, 1 and 8 in the original.
    MiseValeur *s = CfMiseValeurCreerCpy(p);
    ASSERT_NE(s, nullptr);
    CfSetEpaisseur(s, 3);
    s->mode = 11;
    RGBColor c;
    CfGetRGBForeColor(s, &c);
    EXPECT_TRUE(same_color(c, blue));

    CfChangePour(p, s);
    // Thickness 3 and mode 11 belong to s, so it is the second argument whose settings reach the
    // toolbox. The order of the calls is part of the check.
    EXPECT_EQ(g_toolbox, (std::vector<std::string>{"PenSize 3 3", "PenMode 11", "TextMode 11",
                                                   "PenPat aa55aa55aa55aa55", "RGBForeColor 0 0 65535"}));
    // Cleared so that the emptiness check below covers just the calls made with a null record.
    g_toolbox.clear();
    CfChangePour(p, nullptr);
    CfGetRGBForeColor(nullptr, &c);
    // A null record yields white instead of leaving the caller's colour unset.
    EXPECT_TRUE(same_color(c, {65535, 65535, 65535}));
    CfSetEpaisseur(nullptr, 2);
    EXPECT_TRUE(g_toolbox.empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"CaChangePour:pMiseValeur==NULL",
                                                       "CaGetRGBForeColor:pMiseValeur==NULL",
                                                       "CaSetEpaisseur:pMiseValeur==NULL"}));
    // No type ever took these two records, so the test still owns them and frees them itself.
    std::free(p);
    std::free(s);
}

/* What the procedures of a type were called with. */
struct Calls {
    TypeObjet *type = nullptr;
    Rect rect{};
    // Neither 0 nor 1, so a procedure that was never called cannot pass for one called with a
    // valid flag.
    int selected = -1;
    Fenetre *view = nullptr;
    Point segment[2]{};
    // Holds atEnd, length, width and indent in that order. It stays empty as long as no head
    // procedure has run, which is how the test detects a call that must not happen.
    std::vector<int> bout;
    TypeObjet *head_type = nullptr;
    Objet arc = nullptr;
};
// The procedures are plain functions with no parameter for a test's own data, so what they receive
// has to go through a global. A test resets it before its first call.
Calls g_proc_calls;

void draw(TypeObjet *type, const Rect *r, UInt8 selected, Fenetre *view)
{
    g_proc_calls.type = type;
    g_proc_calls.rect = *r;
    g_proc_calls.selected = selected;
    g_proc_calls.view = view;
}

// Records the segment first and only then overwrites a point of it, so the recorded values are the
// ones passed in, while the write tests whether the caller's array is protected.
void head(TypeObjet *type, Point *segment, Objet arc, UInt8 atEnd, SInt16 length, SInt16 width, SInt16 indent)
{
    g_proc_calls.segment[0] = segment[0];
    g_proc_calls.segment[1] = segment[1];
    segment[0].h = 999; /* a copy: the caller's segment stays */
    g_proc_calls.bout = {atEnd, length, width, indent};
    g_proc_calls.head_type = type;
    g_proc_calls.arc = arc;
}

TEST_F(TypeObjetTest, ProceduresAreCalledWithTheirArguments)
{
    TypeObjet *a = keep(CfCreerTypeObjetCO(3, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0));
    // A Point lists its vertical value first, so Point{10, 20} is 10 high and 20 wide, and the
    // width read back below is 20.
    CfCreerCaract(a, Point{10, 20}, Point{5, 10}, CfCreerMiseValeur(), CfCreerMiseValeur(), draw);
    CfSetDessinBouts(a, head, nullptr);
    g_proc_calls = {};
    Rect r = {1, 2, 3, 4};
    // Used purely as a recognisable address. The recording procedure stores the pointer and never
    // follows it, so it need not point to a real view; the same holds for the arc below.
    Fenetre *view = reinterpret_cast<Fenetre *>(&r);
    CfDessine(a, &r, 1, view);
    EXPECT_EQ(g_proc_calls.type, a);
    EXPECT_EQ(g_proc_calls.rect.right, 4);
    EXPECT_EQ(g_proc_calls.selected, 1);
    EXPECT_EQ(g_proc_calls.view, view);
    const Point segment[2] = {{1, 2}, {3, 4}};
    Objet arc = reinterpret_cast<Objet>(&r);
    CfDessineBout1(a, segment, arc, 1, 10, 6, 2);
    // The second point is {3, 4}, vertical first, so its horizontal value is 4.
    EXPECT_EQ(g_proc_calls.segment[1].h, 4);
    EXPECT_EQ(g_proc_calls.bout, (std::vector<int>{1, 10, 6, 2}));
    EXPECT_EQ(g_proc_calls.head_type, a);
    EXPECT_EQ(g_proc_calls.arc, arc);
    // The head procedure wrote 999 into its own array, yet the caller still sees 2.
    EXPECT_EQ(segment[0].h, 2);
    // Without this, the values left by the start head would hide whether the end head ran.
    g_proc_calls.bout.clear();
    CfDessineBout2(a, segment, arc, 1, 10, 6, 2); /* no end-head procedure: nothing */
    EXPECT_TRUE(g_proc_calls.bout.empty());
    Point size;
    CfGetTaille(&size, a);
    EXPECT_EQ(size.h, 20);
    CfGetCentre(&size, nullptr);
    // With no type there is no centre to read, and the output is set to zero instead of keeping
    // the size stored there before.
    EXPECT_EQ(size.h, 0);
    /* Arc heads only for arcs. */
    TypeObjet *n = node(kCfNoeud, 1, 3);
    CfSetDessinBouts(n, head, head);
    EXPECT_EQ(n->procBout1, nullptr);
    // The action is shared state outside the type, so it goes back to 0 before the test ends.
    CfSetAction(6);
    EXPECT_EQ(CfGetAction(), 6);
    CfSetAction(0);
    std::vector<std::string> errors = take_errors();
    EXPECT_EQ(errors.back(), "Bout pour non arc");
}

// Follows what a type owns through replacement and deletion. This type is not registered with the
// fixture because the test deletes it itself.
TEST_F(TypeObjetTest, DeletionKeepsATypeWithAttributesAndReleasesWhatItOwns)
{
    TypeObjet *n = CfCreerTypeObjetNC(kCfNoeud, 1, 2, 128, 1, 0, 1, 0, 0, 1, 1, 1, 1);
    ASSERT_NE(n, nullptr);
    MiseValeur *mv = CfCreerMiseValeur();
    // The next call replaces this pair. Since both slots hold the same record, it must be released
    // once, not twice.
    CfCreerCaract(n, Point{}, Point{}, mv, mv, nullptr); /* one record in both slots */
    CfCreerCaract(n, Point{}, Point{}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
    CfSetPict(n, reinterpret_cast<PicHandle>(NewHandle(64)));
    CfSetPict(n, reinterpret_cast<PicHandle>(NewHandle(32))); /* the first is released */
    AttributT *at = AtCreerAttributT(PStr("a"), "a", 1, "c", 1, nullptr, 0, 0, kAtASauvegarder);
    CfAddAttributT(n, at);
    // Adding an attribute also links it back to its type, which is what lets another type refuse
    // it later.
    EXPECT_EQ(AtGetTypeObjet(at), n);
    // The type has an attribute, so the call reports and leaves everything in place; the lookup
    // below still goes through n.
    CfDelTypeObjet(n);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"CfDelTypeObjet:teteListeAttribTexte not empty"});
    EXPECT_EQ(CfGetNamedAttribT(n, PStr("a")), at);
    /* The address sanitizer's leak check sees the records, the picture and
     * the styles go. */
    EXPECT_EQ(CfDelTypeObjetAndAttributes(n), 0);
    EXPECT_TRUE(take_errors().empty());
}

// Checks the rules of ownership between types and attributes: an attribute is listed once, belongs
// to one type, and can be removed only through that type.
TEST_F(TypeObjetTest, AttributeUpkeep)
{
    TypeObjet *n = node(kCfNoeud, 1, 3);
    TypeObjet *m = node(kCfNoeud, 2, 3);
    AttributT *a = AtCreerAttributT(PStr("a"), "a", 1, "c", 1, nullptr, 0, 0, 0);
    AttributT *b = AtCreerAttributT(PStr("b"), "b", 1, "c", 1, nullptr, 0, 0, 0);
    CfAddAttributT(n, a);
    CfAddAttributT(n, b);
    CfAddAttributT(n, a); /* already there: once */
    CfAddAttributT(m, a); /* another type's: refused */
    EXPECT_EQ(NbElementListe(n->attributs), 2);
    EXPECT_EQ(NbElementListe(m->attributs), 0);
    Liste *l = CreerListe();
    CfCompleteAttribT(l, n);
    // b was added to the type after a, yet it comes first in the filled list.
    EXPECT_EQ(ListePremier(l), b);
    // Empties the list without destroying the attributes it names, which are still owned by n and
    // used below.
    ViderListe(l);
    DetruireListe(l);
    // The result is 0 for the refused call and for the successful one alike, so the refusal shows
    // only in the error and in the count of the type's list.
    EXPECT_EQ(CfDelAttributT(a, m), 0); /* not m's: left alone */
    EXPECT_EQ(CfDelAttributT(a, n), 0);
    EXPECT_EQ(NbElementListe(n->attributs), 1);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"CfAddAttributT:pAttribT belongs to another type",
                                                       "CfDelAttributT:pAttribT is not an attribute of pTypeObjet"}));
}

// Checks the searches by class, by class and number, and by name. b and c share number 2 and class
// name K on purpose, so a search that ignored the class, or did not stop at the first match, would
// be noticed.
TEST_F(TypeObjetTest, Lookups)
{
    Liste *list = CreerListe();
    TypeObjet *a = node(kCfNoeud, 1, 3);
    TypeObjet *b = node(kCfNoeud, 2, 3);
    TypeObjet *c = node(kCfPI, 2, 1);
    CfSetNomType(b, PStr("B"));
    CfSetNomClasse(b, PStr("K"));
    CfSetNomClasse(c, PStr("K"));
    for (TypeObjet *t : {a, b, c})
        AjoutFinListe(list, t);
    EXPECT_EQ(CfGetTypeObjet(list, kCfNoeud), a);
    EXPECT_EQ(CfGetTypeObjetPI(list), c);
    EXPECT_EQ(CfGetClasseType(list, kCfNoeud, 2), b);
    // Same number as b, different class: both have to match.
    EXPECT_EQ(CfGetClasseType(list, kCfPI, 2), c);
    EXPECT_EQ(CfGetClasseType(list, kCfBoite, 2), nullptr);
    EXPECT_EQ(CfGetNamedTypeObjet(PStr("B"), list), b);
    // b and c both carry K, and the one nearer the head of the list is returned.
    EXPECT_EQ(CfGetNamedClasse(PStr("K"), list), b);
    EXPECT_EQ(CfGetNamedClasse(PStr("k"), list), nullptr); /* byte for byte */
    EXPECT_EQ(CfGetClasseType(nullptr, kCfNoeud, 1), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"the domain is not defined (file corrupt? no 'DO')"});
    // The list only refers to the types. They stay alive until the fixture deletes them.
    ViderListe(list);
    DetruireListe(list);
}

/* ---- EO and OB lines ------------------------------------------------------ */

TEST_F(TypeObjetTest, EOLines)
{
    TypeObjet *n = node(kCfNoeud, 12, 4);
    // Given vertical first, as 30 and 40, but written horizontal first: the line ends in
    // 40,30,20,15, the size and then the centre.
    CfCreerCaract(n, Point{30, 40}, Point{15, 20}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
    // The line carries the interior word whole, 16, and not just its low four bits, which would be
    // 0. No size or centre was set, so its last four fields are zero.
    TypeObjet *box = node(kCfBoite, 3, 3, 16);
    TypeObjet *a = keep(CfCreerTypeObjetCO(3, 1, 2, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0));
    TypeObjet *pi = node(kCfPI, 1, 1);
    CfCreerCaract(pi, Point{4, 4}, Point{2, 2}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
    CfSetCourbure(pi, 8);
    TypeObjet *sel = keep(CfCreateSelectObject());
    TypeObjet *txt = keep(CfCreateTextObject());
    TypeObjet *hidden = node(kCfNoeud, 13, 4);
    CfSetImportance(hidden, kCfNonSauve);
    // Seven types go in and four lines come out. The two tools and the type marked kCfNonSauve
    // write nothing, yet they return noErr, so a save does not stop at them.
    for (TypeObjet *t : {n, box, a, pi, sel, txt, hidden})
        EXPECT_EQ(CfActionTransEO(t, writer, &context_), noErr);
    std::vector<std::string> lines = take_lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "EO(-2,1,12,4,5,1,0,16643,7,128,2,2,4,4,40,30,20,15)",
                         "EO(-2,7,3,3,5,1,16,16643,7,128,2,2,4,4,0,0,0,0)",
                         "EO(-2,2,3,1,2,0,2,1,10,6,2,0,0,0,0,0)",
                         "EO(-2,6,1,8,4,4,2,2)",
                     }));
    /* A bend point's line has eight fields after "EO(". */
    EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), ','), 7);

    /* No type of class 4 is made; a record that has it anyway writes
     * nothing. */
    for (UInt32 klass : {0u, 2u, 4u, 9u, 0x80000001u}) {
        // 0x80000001 has 1, the class of a node, in its low bits. It must be refused on its full
        // value, and the message prints it unsigned, as 2147483649.
        EXPECT_EQ(CfCreerTypeObjetNC(klass, 1, 3, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1), nullptr);
        EXPECT_EQ(take_errors(),
                  std::vector<std::string>{"Cf CreerTypeObjetNC:class " + std::to_string(klass) +
                                           " is not the class of a node, box, port, bend point or tool"});
    }
    TypeObjet *four = node(kCfNoeud, 1, 3);
    // The constructor refuses class 4, so the field is changed after a valid node has been made.
    four->classe = 4;
    EXPECT_EQ(CfActionTransEO(four, writer, &context_), paramErr);
    EXPECT_EQ(CfActionTransOB(four, writer, &context_), paramErr);
    EXPECT_TRUE(take_lines().empty());
    std::vector<std::string> errors = take_errors();
    // An ASSERT, because the range below steps back two elements from the end and needs at least
    // that many.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(errors.end() - 2, errors.end()),
              (std::vector<std::string>{"CfActionTransEO: unknown classe", "CfActionTransOB: unknown classe"}));
}

// Checks the OB line of each class and that an attribute's AT line follows the line of its type.
// Names are written as length, colon, text, so an empty name is 0:.
TEST_F(TypeObjetTest, OBLinesAndTheirATLines)
{
    TypeObjet *place = node(kCfNoeud, 12, 4);
    for (TypeObjet *t : {place}) {
        CfSetNomType(t, PStr("Place"));
        CfSetNomExterneType(t, PStr("Place"));
        CfSetNomClasse(t, PStr("Place"));
    }
    TypeObjet *box = node(kCfBoite, 3, 3);
    CfSetNomType(box, PStr("Box"));
    CfSetNomFormalism(box, PStr("Sub"));
    TypeObjet *emptyBox = node(kCfBoite, 4, 3);
    TypeObjet *port = node(kCfPort, 5, 3, 2);
    CfSetTypeBoite(port, PStr("Box"));
    CfSetNomPortInterne(port, PStr("in"));
    // The port types without a box type leave that field blank between commas, whereas a box
    // without a formalism name writes 0:. The two forms of a missing name must stay distinct.
    TypeObjet *portNoBox = node(kCfPort, 6, 3, 2);
    CfSetNomPortInterne(portNoBox, PStr("in"));
    TypeObjet *portBare = node(kCfPort, 7, 3, 2);
    // Unlike in the EO lines, the tools do get an OB line here, made of class and name alone.
    TypeObjet *sel = keep(CfCreateSelectObject());
    TypeObjet *txt = keep(CfCreateTextObject());
    TypeObjet *pi = node(kCfPI, 1, 1);
    CfSetNomType(pi, PStr("PI"));
    CfAddAttributT(place, AtCreerAttributT(PStr("name"), "Name", 4, "label", 5, nullptr, 0, 2, kAtASauvegarder));
    for (TypeObjet *t : {place, box, emptyBox, port, portNoBox, portBare, sel, txt, pi})
        EXPECT_EQ(CfActionTransOB(t, writer, &context_), noErr);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{
                                "OB(-2,1,12,5:Place,5:Place,5:Place,2)",
                                "AT(4:name,-2,4:Name,5:label,5:Place,,2,4)",
                                "OB(-2,7,3,3:Box,0:,0:,2,3:Sub)",
                                "OB(-2,7,4,0:,0:,0:,2,0:)",
                                "OB(-2,8,5,0:,0:,0:,2,3:Box,2:in)",
                                "OB(-2,8,6,0:,0:,0:,2,,2:in)",
                                "OB(-2,8,7,0:,0:,0:,2,,)",
                                "OB(-2,3,0:)",
                                "OB(-2,5,0:)",
                                "OB(-2,6,2:PI)",
                            }));
}

TEST_F(TypeObjetTest, ALongOBLineIsRefusedWithItsATLines)
{
    TypeObjet *place = node(kCfNoeud, 12, 4);
    // Each name fits a Pascal string, whose limit is 255, but the three together do not fit the
    // line: with its prefix each takes 104 characters, 312 in all.
    std::string name(100, 'p');
    CfSetNomType(place, PStr(name));
    CfSetNomExterneType(place, PStr(name));
    CfSetNomClasse(place, PStr(name));
    CfAddAttributT(place, AtCreerAttributT(PStr("name"), "Name", 4, "label", 5, nullptr, 0, 2, kAtASauvegarder));
    EXPECT_EQ(CfActionTransOB(place, writer, &context_), paramErr);
    // Nothing at all is written, not even the attribute's line, which would otherwise refer to a
    // type that has no line of its own.
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"CfActionTransOB:line too long, type " + cut(name) + " not written"});
}

} // namespace
} // namespace lorvo_test

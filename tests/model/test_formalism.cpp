/* The formalism: creation with its tools, the palette, connection rules,
 * the DO, VM and WP handlers and the definition lines in their order. */
#include "tests/model/editor_modules.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Each test starts from a fresh formalism held in f_ and reached by the writing functions through
// context_. Helpers add node and arc types, attributes and connection rules; the test then calls
// the functions under test and compares return values, written lines, logged errors and alerts.
// The take_ calls collect what has built up since the last one, so their place between steps
// decides which step a message is checked against. The replacement allocators serve only the
// creation failures at the end.
void *failing_calloc(std::size_t, std::size_t)
{
    return nullptr;
}

/* Fails the second allocation only: a new formalism's palette. */
int g_allocations = 0;
void *second_calloc_fails(std::size_t n, std::size_t size)
{
    // The counter is raised before the test: from 0, the first call sees 1 and allocates, the
    // second sees 2 and gets null, and later calls allocate again. As the counter is global, a
    // test must set it to 0 before installing this function.
    return ++g_allocations == 2 ? nullptr : std::calloc(n, size);
}

// Takes seven values in this order: three version numbers, the formalism's name, and three more
// version numbers. \xD2 and \xD3 are the curly quotes of the Mac Roman character set, and \r is
// its line end.
const std::string kVersionAlert = "Lorvo %u.%u.%u cannot open the \xD2%s\xD3 formalism.\r"
                                  "To do that, you need Lorvo %u.%u.%u or higher.\r"
                                  "https://www.lorvo.org/";

// Owns one formalism for each test and gives short ways to fill it, so that a test states only the
// classes, numbers and rules that matter to it.
class FormalismTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        f_ = MFNewFormalism();
        ASSERT_NE(f_, nullptr);
        // The writing functions take a context and not a formalism, so without this link they
        // would report a null formalism and write nothing.
        context_.formalism = f_;
        // Only index 9 is filled, with the text that a refused VM shows. The other entries stay
        // empty, and a test may replace the whole list with its own.
        std::vector<std::string> items(12);
        items[9] = kVersionAlert;
        set_strings(3, items);
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, so f_ may be null here, and
        // deleting a null formalism would log an error.
        if (f_)
            MFDeleteFormalism(f_);
        FormalismFixture::TearDown();
    }
    // The type name carries the number but the class name does not: node("N", 1) and node("N", 2)
    // are types N1 and N2 of one class N. Rules go by class, so both obey the same ones. Group 1
    // also puts the type in the palette.
    TypeObjet *node(const std::string &klass, SInt16 number, UInt32 c = kCfNoeud)
    {
        TypeObjet *t = CfCreerTypeObjetNC(c, number, 3, 0, 1, 0, 1, 0, 0, 2, 2, 2, 2);
        CfSetNomType(t, PStr(klass + std::to_string(number)));
        CfSetNomExterneType(t, PStr(klass));
        CfSetNomClasse(t, PStr(klass));
        MFAttachToGroup(f_, t, 1);
        return t;
    }
    // The type name equals the class name, without a number, and no external name is set. That is
    // why the OB line of an arc shows 0: between its two names.
    TypeObjet *arc(const std::string &klass, SInt16 number)
    {
        TypeObjet *t = CfCreerTypeObjetCO(number, 1, 1, 0, 2, 1, 10, 6, 0, 0, 0, 0, 0, 0);
        CfSetNomType(t, PStr(klass));
        CfSetNomClasse(t, PStr(klass));
        MFAttachToGroup(f_, t, 2);
        return t;
    }
    // The first name is the arc's class; then come the node class, attribute class and line mode
    // of the start, and the same three for the end. Nothing is returned, so a refused rule shows
    // only in the error log and in the length of f_->autorisations.
    void rule(const std::string &c, const std::string &d, const std::string &ad, UInt32 md, const std::string &r,
              const std::string &ar, UInt32 mr)
    {
        MFAdd2Autorisation(f_, PStr(c), PStr(d), PStr(ad), md, PStr(r), PStr(ar), mr);
    }
    // The same text is passed both as a Pascal string and as counted bytes, so a written AT line
    // shows it twice, as in 4:name,-2,4:name. An empty klass makes rules treat the attribute as
    // the object itself.
    AttributT *attribute(TypeObjet *t, const std::string &name, const std::string &klass)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), klass.data(),
                                         static_cast<SInt32>(klass.size()), nullptr, 0, 2, kAtASauvegarder);
        CfAddAttributT(t, at);
        return at;
    }
    // Freed in TearDown, so a test must not delete it. A test that makes another formalism has to
    // free that one itself.
    Formalism *f_ = nullptr;
};

TEST_F(FormalismTest, ANewFormalismHoldsTheTwoToolsInGroupThree)
{
    Liste *types = MFGetListeTypeObjet(f_);
    ASSERT_EQ(NbElementListe(types), 2);
    // ParcoursSuivant takes no list: it goes on from the walk that ListePremier began. No other
    // list walk may come between the two calls.
    TypeObjet *sel = static_cast<TypeObjet *>(ListePremier(types));
    EXPECT_EQ(CfGetClasse(sel), kCfSelecteur);
    TypeObjet *txt = static_cast<TypeObjet *>(ParcoursSuivant());
    EXPECT_EQ(CfGetClasse(txt), kCfTexte);
    EXPECT_EQ(f_->version[0], 2);
    EXPECT_EQ(f_->version[1], 8);
    EXPECT_EQ(f_->version[2], 0);
    /* The palette's current tool is the selector. */
    EXPECT_EQ(MFGetTypeCourant(f_), sel);
    EXPECT_EQ(MFGetResIcon(f_), 290);
    /* Both tools are in the palette: each can be chosen there. */
    EXPECT_TRUE(MPChoisirOutil(f_->palette, txt));
    EXPECT_EQ(MFGetTypeCourant(f_), txt);
    EXPECT_TRUE(MPChoisirOutil(f_->palette, sel));
    EXPECT_EQ(MFGetTypeCourant(f_), sel);
    /* A palette not shown yet has no window to name its tool in. */
    EXPECT_EQ(take_errors(), std::vector<std::string>(2, "MP PutMessage:wPalette==NULL"));
}

TEST_F(FormalismTest, ABareFormalismWritesItsSixLines)
{
    // Empty names are written as a zero length, 0:, and the two tools get OB lines but no EO line.
    EXPECT_EQ(MFTransFormalism(&context_, writer), noErr);
    EXPECT_EQ(take_lines(),
              (std::vector<std::string>{"DO(0:,0:,0)", "VM(2,8,0)", "TD()", "OB(-2,3,0:)", "OB(-2,5,0:)", "FA()"}));
    // The names-only form stops after DO and VM, with no TD or FA around anything.
    EXPECT_EQ(MFTransFormalismNames(&context_, writer), noErr);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"DO(0:,0:,0)", "VM(2,8,0)"}));
}

TEST_F(FormalismTest, AFullFormalismWritesItsLinesInOrder)
{
    // The byte counts are passed apart from the text and come back as prefixes: 5 and 10 here give
    // 5:petri and 10:Petri nets in the DO line.
    ASSERT_EQ(CcDO(f_, "petri", 5, "Petri nets", 10, 6), 1);
    ASSERT_EQ(CcVM(f_, 2, 7, 3), 1);
    TypeObjet *place = node("Place", 12);
    TypeObjet *trans = node("Trans", 13);
    TypeObjet *a = arc("Arc", 1);
    AttributT *name = attribute(place, "name", "label");
    // Only this attribute gets a style, so exactly one EY line is expected, while both saved
    // attributes have an ET line.
    AtFillEstheticStyle(name, 3, "Times", 5, 12, 1, 14, 1, 2, 3);
    attribute(trans, "guard", "label");
    TypeObjet *hidden = node("Hidden", 14);
    // A type marked this way is left out everywhere: no EO or OB line, no AT or ET line for its
    // attribute, and no AU line for a rule that ends at it.
    CfSetImportance(hidden, kCfNonSauve);
    attribute(hidden, "secret", "label");
    rule("Arc", "Place", "", 0, "Trans", "", 0);
    rule("Arc", "Trans", "label", 2, "Place", "", 0);
    rule("Arc", "Place", "", 0, "Hidden", "", 0); /* ends at a type not written: no line */
    (void)a;
    EXPECT_EQ(MFTransFormalism(&context_, writer), noErr);
    // All EO lines come first, then each OB line directly followed by the AT lines of its type,
    // then ET, EY and AU, with FA last. In the AU lines an absent attribute class and a line mode
    // of 0 are both empty fields, while mode 2 is written out.
    EXPECT_EQ(take_lines(), (std::vector<std::string>{
                                "DO(5:petri,10:Petri nets,6)",
                                "VM(2,7,3)",
                                "TD()",
                                "EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
                                "EO(-2,1,13,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
                                "EO(-2,2,1,1,1,0,2,1,10,6,0,0,0,0,0,0)",
                                "OB(-2,3,0:)",
                                "OB(-2,5,0:)",
                                "OB(-2,1,12,7:Place12,5:Place,5:Place,2)",
                                "AT(4:name,-2,4:name,5:label,7:Place12,,2,4)",
                                "OB(-2,1,13,7:Trans13,5:Trans,5:Trans,2)",
                                "AT(5:guard,-2,5:guard,5:label,7:Trans13,,2,4)",
                                "OB(-2,2,1,3:Arc,0:,3:Arc,2)",
                                /* No ET line set these two: each names the font
                                 * that reading an ET line gives (number 3), not
                                 * the one they were made with, which a reader
                                 * would not give back. */
                                "ET(-2,4:name,7:Place12,6:Geneva,10,0,12,1,0,0,0,0,0,0,0,0,0,-3,-13,0,0,0,0)",
                                "ET(-2,5:guard,7:Trans13,6:Geneva,10,0,12,1,0,0,0,0,0,0,0,0,0,-3,-13,0,0,0,0)",
                                "EY(-2,4:name,7:Place12,0:,0:,3,5:Times,12,1,14,1,2,3)",
                                "AU(-2,3:Arc,5:Place,,,5:Trans,,,)",
                                "AU(-2,3:Arc,5:Trans,5:label,2,5:Place,,,)",
                                "FA()",
                            }));
    // The hidden type and its rule are dropped silently, not reported as errors.
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(FormalismTest, ALongDOLineIsRefusedAndNamesTheFormalism)
{
    /* 200 + 100 bytes of names: each fits a name, the line does not. */
    std::string internal(200, 'n');
    // The line would take 315 bytes: 3 for DO(, 4 + 200 for the first name, 1 for the comma, 4 +
    // 100 for the second, and 3 for the flags and closing bracket.
    std::string ext(100, 'e');
    EXPECT_EQ(CcDO(f_, internal.data(), 200, ext.data(), 100, 0), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Cc DO:DO line longer than 255 bytes, formalism " + cut(ext) + " refused"});
    /* No change: the formalism is still unnamed and takes a DO that fits. */
    EXPECT_EQ(f_->nomInterne[0], 0);
    EXPECT_EQ(f_->nomExterne[0], 0);
    // With no external name, 13 bytes surround a name of three-digit length, so 243 gives 256. The
    // refusal then names the formalism by its internal name, as there is no external one to show.
    std::string over(243, 'x'); /* DO(243:x...,0:,0) is 256 bytes */
    EXPECT_EQ(CcDO(f_, over.data(), 243, "", 0, 0), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Cc DO:DO line longer than 255 bytes, formalism " + cut(over) + " refused"});
    std::string fits(242, 'x'); /* 255 bytes */
    EXPECT_EQ(CcDO(f_, fits.data(), 242, "", 0, 0), 1);
    EXPECT_EQ(MFTransFormalismNames(&context_, writer), noErr);
    std::vector<std::string> lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DO(242:" + fits + ",0:,0)");
    EXPECT_EQ(lines[0].size(), 255u);

    /* A record that got such names anyway is not written at all. */
    std::memset(f_->nomExterne, 'e', 101);
    // Byte 0 of a Pascal string is its length, and the fill above overwrote it with a letter. With
    // the 242-byte internal name already set, the line would now take 357 bytes.
    f_->nomExterne[0] = 100;
    // The length is checked before anything is written, so the reader does not get a partial
    // formalism. Each function reports the refusal under its own name.
    EXPECT_EQ(MFTransFormalism(&context_, writer), paramErr);
    EXPECT_EQ(MFTransFormalismNames(&context_, writer), paramErr);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "MF TransFormalism:DO line longer than 255 bytes, formalism " + cut(ext) + " refused",
                                 "MF TransFormalismNames:DO line longer than 255 bytes, formalism " + cut(ext) + " refused"}));
}

TEST_F(FormalismTest, NoFormalismInTheContextWritesNothing)
{
    // Value initialisation leaves the formalism pointer null, which is the case wanted here.
    MContext empty{};
    EXPECT_EQ(MFTransFormalism(&empty, writer), paramErr);
    EXPECT_EQ(MFTransFormalismNames(&empty, writer), paramErr);
    EXPECT_EQ(MFTransFormalismStyles(&empty, writer), paramErr);
    // This one returns nothing, so the log is the only sign that it refused.
    MFTransPosPalette(&empty, writer);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "MF TransFormalism:pFormalism==NULL", "MF TransFormalismNames:pFormalism==NULL",
                                 "MF TransFormalismStyles:pFormalism==NULL", "MF TransPosPalette:pFormalism==NULL"}));
    // A palette never placed by a WP line still has a position, and this is the line written for
    // it.
    MFTransPosPalette(&context_, writer);
    EXPECT_EQ(take_lines(), std::vector<std::string>{"WP(1,50,40)"});
}

TEST_F(FormalismTest, ConnectionRulesTable)
{
    TypeObjet *n1 = node("N", 1);
    TypeObjet *n2 = node("N", 2); /* same class: interchangeable */
    TypeObjet *m = node("M", 3);
    TypeObjet *box = node("B", 4, kCfBoite);
    TypeObjet *a = arc("A", 1);
    TypeObjet *b = arc("Bc", 2);
    AttributT *named = attribute(n1, "name", "Name");
    AttributT *plain = attribute(n1, "note", "");
    rule("A", "N", "", 0, "N", "", 0);
    rule("A", "N", "Name", 2, "B", "", 0);
    rule("Bc", "M", "", 0, "A", "", 0);
    // One row per attempted start: arc type, node type, attribute or null, whether a rule allows
    // it, and the line mode of that rule. Starting at named matches the second rule and yields 2.
    // The box is refused because class B appears only as an end.
    struct Start {
        TypeObjet *c, *d;
        AttributT *ad;
        bool ok;
        UInt16 line;
    } starts[] = {
        {a, n1, nullptr, true, 0},
        {a, n2, nullptr, true, 0},
        {a, n1, named, true, 2},   /* a label of the node, its class in the rule */
        {a, n1, plain, true, 0},   /* an attribute class of "" is the object itself */
        {a, m, nullptr, false, 0},
        {b, n1, nullptr, false, 0},
        {b, m, nullptr, true, 0},
        {a, box, nullptr, false, 0},
    };
    for (const Start &s : starts) {
        Autorisation *r = MFDepartOk(f_, s.c, s.d, s.ad);
        // The pointer difference is the row's index in the table, printed when the check fails.
        EXPECT_EQ(r != nullptr, s.ok) << &s - starts;
        if (r) {
            EXPECT_EQ(MFGetFromLineDep(r), s.line) << &s - starts;
        }
    }
    // One row per attempted end, with the start repeated because it selects the rule. From the
    // label named, the second rule allows the box; from n1 itself only the first rule applies, and
    // that ends at class N, so the same box is refused.
    struct End {
        TypeObjet *c, *d;
        AttributT *ad;
        TypeObjet *r;
        AttributT *ar;
        SInt16 ok;
    } ends[] = {
        {a, n1, nullptr, n2, nullptr, 1},
        {a, n1, nullptr, m, nullptr, 0},     /* another class */
        {a, n1, nullptr, n2, named, 0},      /* at a label with a class: not in the rule */
        {a, n1, named, box, nullptr, 1},
        {a, n1, nullptr, box, nullptr, 0},
        {b, m, nullptr, a, nullptr, 1},      /* an explicit rule may end at an arc */
    };
    for (const End &e : ends)
        EXPECT_EQ(MFArriveeOk(f_, e.c, e.d, e.ad, e.r, e.ar), e.ok) << &e - ends;
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(FormalismTest, WithoutRulesEveryStartAndEveryEndButAnArc)
{
    TypeObjet *n = node("N", 1);
    TypeObjet *a = arc("A", 1);
    // With no rule in the list a rule is still returned, with line mode 0, so a caller can use the
    // result without a special case.
    Autorisation *r = MFDepartOk(f_, a, n, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(MFGetFromLineDep(r), 0);
    // The very same pointer comes back for another start, even an arc, so callers must not change
    // it or take it for a rule of their own.
    EXPECT_EQ(MFDepartOk(f_, a, a, nullptr), r);
    EXPECT_EQ(MFArriveeOk(f_, a, n, nullptr, n, nullptr), 1);
    // An arc can be an end only where a rule names its class, as the rule from M to A does in the
    // table test.
    EXPECT_EQ(MFArriveeOk(f_, a, n, nullptr, a, nullptr), 0);
}

TEST_F(FormalismTest, DuplicateRulesKeepTheFirstAndTheFirstMatchDecides)
{
    node("N", 1);
    // New types go to the end of the list, after the two tools, so the last entry is the node just
    // made.
    TypeObjet *n = static_cast<TypeObjet *>(ListeDernier(MFGetListeTypeObjet(f_)));
    TypeObjet *a = arc("A", 1);
    rule("A", "N", "", 2, "N", "", 0);
    rule("A", "N", "", 0, "N", "", 5);   /* same five names: skipped with its line modes */
    rule("A", "N", "", 0, "N", "x", 0);  /* another end: kept, but the start test finds the first */
    EXPECT_EQ(NbElementListe(f_->autorisations), 2);
    Autorisation *r = MFDepartOk(f_, a, n, nullptr);
    ASSERT_NE(r, nullptr);
    // Mode 2 at the start and 0 at the end are those of the first rule; the skipped duplicate
    // would have given 0 and 5.
    EXPECT_EQ(MFGetFromLineDep(r), 2);
    EXPECT_EQ(MFGetFromLineArr(r), 0);
}

TEST_F(FormalismTest, ARuleNamingAnUnknownClassIsRefused)
{
    node("N", 1);
    arc("A", 1);
    // Every class in a rule must belong to a type already attached, so types have to be added
    // before rules. Here the end is unknown, and in the next rule the arc; neither rule is stored.
    rule("A", "N", "", 0, "Nowhere", "", 0);
    rule("Z", "N", "", 0, "N", "", 0);
    EXPECT_EQ(NbElementListe(f_->autorisations), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"MF Add2Autorisation:unknown class Nowhere",
                                                       "MF Add2Autorisation:unknown class Z"}));
}

TEST_F(FormalismTest, NumericRulesUseTheTypesClassNames)
{
    TypeObjet *n = node("N", 1);
    TypeObjet *a = arc("A", 1);
    // The rule keeps class names and not the pointers: the node's type is called N1, but N is
    // stored. It therefore covers other types of class N too.
    MFAddAutorisation(f_, a, n, n);
    ASSERT_EQ(NbElementListe(f_->autorisations), 1);
    Autorisation *r = static_cast<Autorisation *>(ListePremier(f_->autorisations));
    EXPECT_EQ(from_pstr(r->classeC), "A");
    EXPECT_EQ(from_pstr(r->classeDep), "N");
    EXPECT_EQ(from_pstr(r->classeArr), "N");
    EXPECT_EQ(r->classeAttDep[0], 0);
    EXPECT_EQ(r->modeDep, 0u);
}

TEST_F(FormalismTest, DOIsTakenOnce)
{
    EXPECT_EQ(CcDO(f_, "int", 3, "Ext", 3, 4), 1);
    EXPECT_EQ(MFHasBorder(f_), 1);
    EXPECT_EQ(MFIsTextual(f_), 0);
    // A non-empty external name marks the formalism as already described, so the second DO changes
    // neither the names nor the flags, as the checks below show.
    EXPECT_EQ(CcDO(f_, "other", 5, "Other", 5, 2), 0);
    Str255 s;
    MFGetFormalismExtName(s, f_);
    EXPECT_EQ(from_pstr(s), "Ext");
    MFGetFormalismIntName(s, f_);
    EXPECT_EQ(from_pstr(s), "int");
    EXPECT_EQ(f_->flags, 4u);
    EXPECT_EQ(CcDO(nullptr, "a", 1, "b", 1, 0), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"unexpected DO (formalismExtName not empty)",
                                                       "unexpected DO (pFormalism==NULL)"}));
}

TEST_F(FormalismTest, VersionsAboveTheProgramsAreRefusedWithTheAlert)
{
    // Versions are compared part by part against 2.8.0, the first difference deciding: 1.99.99
    // passes because 1 is below 2, while 2.8.1 fails on its last part.
    struct Case {
        UInt16 v[3];
        SInt16 accepted;
    } cases[] = {
        {{2, 8, 0}, 1}, {{1, 99, 99}, 1}, {{2, 7, 9}, 1}, {{0, 0, 0}, 1},
        {{2, 8, 1}, 0}, {{2, 9, 0}, 0},   {{3, 0, 0}, 0},
    };
    // The alert quotes the external name, so it must be set before any version is refused.
    CcDO(f_, "int", 3, "Petri", 5, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v[0] << "." << c.v[1] << "." << c.v[2]);
        // 1.2.3 is none of the table's versions, so a refused VM that had stored even one part
        // would show up below.
        f_->version[0] = 1;
        f_->version[1] = 2;
        f_->version[2] = 3;
        // Drops alerts left over from an earlier row, so that the ones read below belong to this
        // row alone.
        take_alerts();
        EXPECT_EQ(CcVM(f_, c.v[0], c.v[1], c.v[2]), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(f_->version[0], c.v[0]);
            EXPECT_EQ(f_->version[2], c.v[2]);
            EXPECT_TRUE(take_alerts().empty());
        } else {
            EXPECT_EQ(f_->version[0], 1);
            EXPECT_EQ(f_->version[1], 2);
            EXPECT_EQ(f_->version[2], 3);
            // A hex escape runs on as long as hex digits follow. The P of Petri ends it, but a
            // name starting with a letter from A to F would be swallowed unless the literal were
            // split.
            std::string want = "Lorvo 2.8.0 cannot open the \xD2Petri\xD3 formalism.\rTo do that, you need Lorvo " +
                               std::to_string(c.v[0]) + "." + std::to_string(c.v[1]) + "." + std::to_string(c.v[2]) +
                               " or higher.\rhttps://www.lorvo.org/";
            EXPECT_EQ(take_alerts(), std::vector<std::string>{want});
        }
    }
    EXPECT_EQ(CcVM(nullptr, 2, 8, 0), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Cc VM:pFormalism==NULL"});
}

TEST_F(FormalismTest, AVersionAlertTextWithStrayConversionsCannotMisread)
{
    std::vector<std::string> items(12);
    // The seven values fill the first seven conversions, and the name is empty here, hence the two
    // spaces in the result. Conversions beyond those stay as plain text, and %% becomes a single
    // percent sign.
    items[9] = "%u.%u.%u %s %u.%u.%u %u %s %d %%";
    set_strings(3, items);
    EXPECT_EQ(CcVM(f_, 3, 0, 0), 0);
    EXPECT_EQ(take_alerts(), std::vector<std::string>{"2.8.0  3.0.0 %u %s %d %"});
}

TEST_F(FormalismTest, DetachAndAttach)
{
    Liste *types = MFGetListeTypeObjet(f_);
    TypeObjet *sel = static_cast<TypeObjet *>(ListePremier(types));
    TypeObjet *n = node("N", 1);
    // Makes n the current tool, so that detaching it also has to move the palette back to the
    // selector.
    EXPECT_TRUE(MPChoisirOutil(f_->palette, n));
    EXPECT_EQ(take_errors(), std::vector<std::string>{"MP PutMessage:wPalette==NULL"});
    MFAttachToGroup(f_, n, 1); /* already attached */
    MFDetach(f_, sel);
    MFDetach(f_, n);
    MFDetach(f_, n); /* no longer there */
    // Two tools and N make three; the repeated attach adds nothing, the selector cannot be
    // detached, and N leaves once, so two remain.
    EXPECT_EQ(NbElementListe(types), 2);
    /* Gone from the palette too; the selector stays and is current again. */
    EXPECT_FALSE(MPChoisirOutil(f_->palette, n));
    EXPECT_EQ(MFGetTypeCourant(f_), sel);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"MF AttachToGroup:pTypeObjet already attached",
                                                       "MF Detach:You must not delete the selector",
                                                       "MF Detach:unknown pTypeObjet"}));
    /* A detached type is its caller's to free. */
    CfDelTypeObjetAndAttributes(n);
    // A separate type is needed because the one just freed cannot be attached again.
    TypeObjet *quiet = CfCreerTypeObjetNC(kCfNoeud, 9, 3, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1);
    MFAttachToGroup(f_, quiet, 0); /* group 0: listed, not in the palette */
    EXPECT_FALSE(MPChoisirOutil(f_->palette, quiet));
    EXPECT_EQ(NbElementListe(types), 3);
    EXPECT_TRUE(take_errors().empty());
}

/* The palette of a formalism never shown: it has no window yet (the
 * shell's palette suite shows one), but keeps its place and state. */
TEST_F(FormalismTest, PaletteForwardsAndWP)
{
    Liste *types = MFGetListeTypeObjet(f_);
    TypeObjet *sel = static_cast<TypeObjet *>(ListePremier(types));
    TypeObjet *n = node("N", 1);
    /* Entering the palette after another tool was used takes that tool. */
    EXPECT_TRUE(MPChoisirOutil(f_->palette, n));
    // n is now the last tool used before the selector, which is what entering the palette looks
    // for.
    EXPECT_TRUE(MPChoisirOutil(f_->palette, sel));
    MFEnter(f_);
    EXPECT_EQ(MFGetTypeCourant(f_), n);
    /* Entering again with it current goes back to the selector. */
    MFEnter(f_);
    EXPECT_EQ(MFGetTypeCourant(f_), sel);
    /* Each change of tool names it in the palette, which has no window. */
    EXPECT_EQ(take_errors(), std::vector<std::string>(4, "MP PutMessage:wPalette==NULL"));
    EXPECT_EQ(MFIsVisible(f_), 1);
    // Without a window each of these calls only logs an error here; the list below follows the
    // order of the calls.
    MFShowHide(f_, 0);
    MFUpdateFormalism(f_);
    MFPutMessage(f_, "hello");
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"MP IsVisible:wPalette==NULL", "MP ShowHide:wPalette==NULL",
                                                       "MP UpdateFormalism:wPalette==NULL",
                                                       "MP PutMessage:wPalette==NULL"}));
    /* WP places it and says whether it shows; the line written back. */
    EXPECT_EQ(CcWP(f_, 1, 120, -4), 1);
    MFTransPosPalette(&context_, writer);
    // The first value is the visible state. A hidden palette is read as 0 but written back as 2,
    // while a shown one is 1 both ways. The line must be written before this second WP replaces
    // the first place.
    EXPECT_EQ(CcWP(f_, 0, 30, 50), 1);
    EXPECT_EQ(MFIsVisible(f_), 0);
    MFTransPosPalette(&context_, writer);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"WP(1,120,-4)", "WP(2,30,50)"}));
    EXPECT_EQ(CcWP(nullptr, 1, 0, 0), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"MP IsVisible:wPalette==NULL", "Cc WP pFormalism==NULL"}));
}

TEST_F(FormalismTest, NullArgumentsAreReported)
{
    // A valid type is needed so that each call below has one null argument to blame.
    TypeObjet *n = node("N", 1);
    EXPECT_EQ(MFIsTextual(nullptr), 0);
    EXPECT_EQ(MFHasBorder(nullptr), 0);
    EXPECT_EQ(MFGetListeTypeObjet(nullptr), nullptr);
    EXPECT_EQ(MFGetTypeCourant(nullptr), nullptr);
    EXPECT_EQ(MFGetResIcon(nullptr), 0);
    MFDetach(nullptr, n);
    MFAttachToGroup(nullptr, n, 1);
    MFDeleteFormalism(nullptr);
    EXPECT_EQ(MFGetFromLineDep(nullptr), 0);
    EXPECT_EQ(MFGetFromLineArr(nullptr), 0);
    EXPECT_EQ(MFDepartOk(nullptr, n, n, nullptr), nullptr);
    // The arguments are checked in order, each with its own message, so every refusal can be told
    // apart in the log.
    EXPECT_EQ(MFDepartOk(f_, nullptr, n, nullptr), nullptr);
    EXPECT_EQ(MFDepartOk(f_, n, nullptr, nullptr), nullptr);
    EXPECT_EQ(MFArriveeOk(f_, n, n, nullptr, nullptr, nullptr), 0);
    // The comparison is on exact text, one message per call in call order, so a reworded message
    // or a moved call must be changed here as well.
    EXPECT_EQ(take_errors(), (std::vector<std::string>{
                                 "MF IsTextual:pFormalism==NULL",
                                 "MF HasBorder:pFormalism==NULL",
                                 "MF GetListeTypeObjet:pFormalism==NULL",
                                 "MF GetTypeCourant:pFormalism==NULL",
                                 "MF GetResIcon:pFormalism==NULL",
                                 "MF Detach:pFormalism==NULL",
                                 "MF AttachToGroup:pFormalism==NULL",
                                 "MF DeleteFormalism:pFormalism==NULL",
                                 "MF GetFromLineDep:pAutorisation==NULL",
                                 "FmGetFromLineArr:pAutorisation==NULL",
                                 "MFDepartOk:pFormalism==NULL",
                                 "MFDepartOk:pTypeObjetC==NULL",
                                 "MFDepartOk:pTypeObjetDep==NULL",
                                 "MFArriveeOk:pTypeObjetArr==NULL",
                             }));
}

TEST_F(FormalismTest, FailuresOfCreation)
{
    /* The palette cannot be made. */
    g_allocations = 0;
    // The formalism record is the first allocation and succeeds; its palette is the second and
    // fails.
    FmSetCalloc(second_calloc_fails);
    Formalism *f = MFNewFormalism();
    // The usual allocator goes back before any check that could end the test, so that a failure
    // here does not spread to later tests.
    FmSetCalloc(nullptr);
    ASSERT_NE(f, nullptr); /* returned all the same, with its tools listed */
    EXPECT_EQ(f->palette, nullptr);
    // Both tools are created and listed although neither could enter a palette, which explains the
    // two attach errors below.
    EXPECT_EQ(NbElementListe(MFGetListeTypeObjet(f)), 2);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"MP NewPalette:My CALLOC==NULL",
                                                       "MF AttachToGroup:pPalette==NULL",
                                                       "MF AttachToGroup:pPalette==NULL"}));
    // Deleting has to cope with a null palette. This formalism is not f_, so TearDown will not
    // free it.
    MFDeleteFormalism(f);
    FmSetCalloc(failing_calloc);
    // Here even the record cannot be allocated, so null is returned, one error is logged and there
    // is nothing to free.
    EXPECT_EQ(MFNewFormalism(), nullptr);
    FmSetCalloc(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Fm NewFormalism:MyCALLOC==NULL"});
}

} // namespace
} // namespace lorvo_test

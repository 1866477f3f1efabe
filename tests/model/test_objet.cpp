/* Graph objects: the header and its class tests, nodes, boxes, ports,
 * bend points and labels, names, traces, aliases, and what a destroyed or
 * wrongly classed object gets. */
#include "tests/model/fake_objets.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/shell/drawing.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class ObjetTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        g_objets = ObjetsFakes{};
        ObInit();
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        port_ = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        pi_ = type(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "PI");
        CfSetCourbure(pi_, 16);
        text_ = type(CfCreateTextObject(), "Text");
        name_ = attribute("name", kAtNomi, nullptr);
        comment_ = attribute("comment", kAtCommentaire, "hello");
    }
    void TearDown() override
    {
        for (TypeObjet *t : types_)
            CfDelTypeObjetAndAttributes(t);
        FormalismFixture::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &name)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomExterneType(t, PStr(name));
        types_.push_back(t);
        return t;
    }
    AttributT *attribute(const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        CfAddAttributT(node_, at);
        return at;
    }
    Objet node(TypeObjet *t, UInt32 ident = 42, Point pos = {10, 20})
    {
        Objet o = NoCreerObjet(t, ident, pos);
        EXPECT_NE(o, nullptr);
        return o;
    }
    Objet label(Objet owner, AttributT *at, Point pos = {0, 0})
    {
        Objet o = CreerObjetTE(owner, text_, pos, at);
        EXPECT_NE(o, nullptr);
        return o;
    }
    /* A main sheet with one view, over a formalism of its own. */
    Feuille *new_sheet(Objet father = nullptr)
    {
        PStr title("Doc");
        SInt16 g1 = 8, g2 = 8;
        Point where = {40, 40};
        Feuille *f = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"),
                                   father ? nullptr : MFNewFormalism(), father, 100, nullptr, &where, &g1, &g2, 1);
        EXPECT_NE(f, nullptr);
        return f;
    }
    long long document_[2] = {};
    /* A node's labels go first, then the node. */
    void destroy_node(Objet n)
    {
        for (void *l : list_elements(NoGetListText(n)))
            ObDetruireTE(static_cast<Objet>(l));
        ObDetruireNC(n);
    }
    std::vector<TypeObjet *> types_;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
};

TEST_F(ObjetTest, ClassTestsAnswerByClass)
{
    Objet n = node(node_);
    Objet b = node(box_);
    Objet p = node(port_);
    Objet bend = CreerObjetPI(pi_, Point{5, 5}, 0, -1);
    Objet l = label(n, comment_);
    using Test = SInt16 (*)(Objet);
    const Test tests[] = {ObNoeud, ObNode, ObIsArc, ObTexte, ObPI, ObOpenable, ObPort};
    struct Case {
        Objet o;
        SInt16 answers[7];
    } cases[] = {
        {n, {1, 1, 0, 0, 0, 0, 0}},    {b, {0, 1, 0, 0, 0, 1, 0}},    {p, {0, 0, 0, 0, 0, 0, 1}},
        {bend, {0, 0, 0, 0, 1, 0, 0}}, {l, {0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case &c : cases)
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(tests[i](c.o), c.answers[i]) << (&c - cases) << " " << i;
    EXPECT_EQ(static_cast<UInt32>((**reinterpret_cast<UInt32 **>(l))), kObTagTE);
    EXPECT_TRUE(take_errors().empty());

    for (Test t : tests)
        EXPECT_EQ(t(nullptr), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob Noeud param NULL", "Ob Node param NULL",
                                                       "Ob IsArc param NULL", "Ob Texte hObjet==NULL",
                                                       "Ob PI param NULL", "Ob Openable param NULL",
                                                       "Ob Port param NULL"}));
    /* Destroyed: every test fails with its message, and nothing of the
     * released block is read (the sanitizer sees to that). */
    ObDetruireTE(l);
    ObDetruirePI(bend);
    for (Objet dead : {l, bend}) {
        for (Test t : tests)
            EXPECT_EQ(t(dead), 0);
        EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob Noeud incorrect object", "Ob Node incorrect object",
                                                           "Ob IsArc incorrect object", "Ob Texte incorrect object",
                                                           "Ob PI incorrect object", "Ob Openable incorrect object",
                                                           "Ob Port incorrect object"}));
    }
    EXPECT_EQ(ObGetSel(bend), 0);
    EXPECT_EQ(ObPIGetArrondi(bend), 0);
    ObDetruirePI(bend);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob GetSel incorrect object", "ObPIGetArrondi incorrect object",
                                                       "ObDetruirePI incorrect object"}));
    destroy_node(n);
    destroy_node(b);
    destroy_node(p);
}

TEST_F(ObjetTest, HeaderAtCreationAndTheRoutingMark)
{
    Objet n = node(node_, 42);
    EXPECT_EQ(ObGetIdent(n), 42u);
    EXPECT_EQ(ObGetIdent(nullptr), kObSansIdent);
    EXPECT_EQ(ObGetSel(n), 1);
    EXPECT_EQ(ObGetVis(n), 1);
    EXPECT_EQ(ObGetOrgaFace(n, 8), 1);
    EXPECT_EQ(ObIsAlias(n), 0);
    EXPECT_EQ(ObSetRout(n), 0);
    EXPECT_EQ(ObSetRout(n), 1);
    ObResetRout(n);
    EXPECT_EQ(ObGetRout(n), 0);
    Feuille *sheet = new_sheet();
    EXPECT_EQ(ObGetNextIdent(sheet, node_), 2u);
    EXPECT_EQ(ObGetNextIdent(sheet, text_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(sheet, pi_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(sheet, node_), 3u);
    FeFree(sheet);
    EXPECT_EQ(indexIdentObjet, offsetof(ObjetHeader, ident));
    Objet l = label(n, comment_);
    EXPECT_EQ(ObGetIdent(l), kObSansIdent);
    EXPECT_TRUE(take_errors().empty());
    destroy_node(n);
}

TEST_F(ObjetTest, DefaultSizeRectanglesAndCentres)
{
    Objet n = node(node_, 1, Point{10, 10});
    Rect r;
    ObGetRect(&r, n);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(ObHasDefaultSize(n), 1);
    Point c;
    ObGetCentre(&c, n);
    EXPECT_EQ(c.v, 20);
    EXPECT_EQ(c.h, 30);

    Rect explicite = {10, 20, 31, 60};
    ObSetRect(n, &explicite);
    EXPECT_EQ(ObHasDefaultSize(n), 0);
    ObGetCentre(&c, n);
    EXPECT_EQ(c.v, 11); /* (31 - 10 + 1) / 2 */
    EXPECT_EQ(c.h, 20); /* (60 - 20 + 1) / 2 */

    /* The position moves the rectangle, or only its corner without a size. */
    struct Case {
        Rect before;
        Rect after;
    } cases[] = {{{10, 20, 0, 0}, {30, 40, 0, 0}}, {{10, 20, 50, 60}, {30, 40, 70, 80}}};
    for (const Case &k : cases) {
        NoSetRect(n, &k.before);
        NoSetPos(n, Point{30, 40});
        NoGetRect(&r, n);
        EXPECT_EQ(r.top, k.after.top);
        EXPECT_EQ(r.left, k.after.left);
        EXPECT_EQ(r.bottom, k.after.bottom);
        EXPECT_EQ(r.right, k.after.right);
    }
    NoSetContrainte(n, 1);
    NoSetContrainteTemp(n, 2);
    EXPECT_EQ(NoGetContrainte(n), 3);
    EXPECT_EQ(ObGetContrainte(n), 3);

    /* A selected label's rectangle grows by one pixel on every side. */
    Objet l = label(n, comment_, Point{5, 6});
    Rect rl, rs;
    ObGetRect(&rl, l);
    ObGetRectSelected(&rs, l);
    EXPECT_EQ(rl.bottom - rl.top, 14);
    EXPECT_EQ(rl.right - rl.left, 40);
    EXPECT_EQ(rs.top, rl.top - 1);
    EXPECT_EQ(rs.right, rl.right + 1);
    EXPECT_TRUE(take_errors().empty());
    destroy_node(n);
}

TEST_F(ObjetTest, NodeRecordsAreNeverReadOrWrittenThroughOtherKinds)
{
    Objet n = node(node_);
    Objet b = node(box_);
    Objet p = node(port_);
    Objet bend = CreerObjetPI(pi_, Point{5, 5}, 0, 3);
    Objet l = label(n, comment_);
    /* The shared part works on all three. */
    Rect r;
    NoGetRect(&r, bend);
    EXPECT_EQ(r.top, 5);
    NoGetRect(&r, l);
    EXPECT_TRUE(take_errors().empty());
    /* Node-only fields: a bend point or a label is refused. */
    EXPECT_EQ(NoGetListText(bend), nullptr);
    EXPECT_EQ(NoGetListText(l), nullptr);
    EXPECT_EQ(NoOpen(l), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"NoGetListText incorrect object",
                                                       "NoGetListText incorrect object", "NoOpen incorrect object"}));
    /* ObSetBoite stops at a wrong class; NoSetBoite checks the class too. */
    ObSetBoite(l, b);
    ObSetBoite(bend, b);
    ObSetBoite(p, n);
    NoSetBoite(l, b);
    NoSetBoite(n, b);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob SetBoite:hObjetPort not a Port",
                                                       "Ob SetBoite:hObjetPort not a Port",
                                                       "Ob SetBoite:hObjetBoite not a Box", "NoSetBoite incorrect object",
                                                       "NoSetBoite incorrect object"}));
    EXPECT_EQ(NoGetBoite(n), nullptr);
    ObSetBoite(p, b);
    EXPECT_EQ(ObGetBoite(p), b);
    EXPECT_EQ(NoGetListPort(n), nullptr);
    EXPECT_NE(NoGetListPort(b), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"NoGetListPort:hObjet is not a port or a box"});
    NoSetPageNumberTemp(b, 7);
    NoSetPageNumberTemp(p, 7);
    EXPECT_EQ(NoGetPageNumberTemp(b), 7);
    NoSetTempIdentPortInterne(p, 9);
    EXPECT_EQ(NoGetTempIdentPortInterne(p), 9u);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"NoSetPageNumberTemp:hObjet is not a box"});
    ObDetruirePI(bend);
    destroy_node(n);
    destroy_node(p);
    destroy_node(b);
    /* The port's box is gone: no answer rather than a dead handle. */
}

TEST_F(ObjetTest, NamesAndTraces)
{
    Objet n = node(node_, 42);
    Str255 s;
    ObGetNom(s, n);
    EXPECT_EQ(from_pstr(s), "#42");
    Objet p = node(port_, 7);
    ObGetNom(s, p);
    EXPECT_EQ(from_pstr(s), "");
    Objet nl = label(n, name_);
    ObTESetLib(nl, "\xBDl0 Alpha");
    ObGetNom(s, n);
    EXPECT_EQ(from_pstr(s), "Alpha");
    EXPECT_STREQ(ObGetCName(n), "\xBDl0 Alpha");
    EXPECT_EQ(ObHasStyleName(n), 1);
    EXPECT_EQ(ObGetItsNameObjetTE(n), nl);
    Objet cl = label(n, comment_);
    EXPECT_STREQ(ObGetCommentPtr(n), "hello");
    (void)cl;
    EXPECT_EQ(ObGetCName(p), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Ob GetCName:This object couldn't have a name."});

    /* "Place Alpha" is 11 characters: 230 + 11 passes 240. */
    std::string base(230, 't');
    PStr trace(base);
    EXPECT_EQ(ObAppendTrace(n, trace), reinterpret_cast<std::intptr_t>(n));
    EXPECT_EQ(from_pstr(trace), base);
    ObTESetLib(nl, "Alph");
    EXPECT_EQ(ObAppendTrace(n, trace), 0);
    EXPECT_EQ(from_pstr(trace), base + "Place Alph, ");
    take_messages();
    EXPECT_EQ(ObTrace(n), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"Place Alph"});
    destroy_node(n);
    destroy_node(p);
}

TEST_F(ObjetTest, LayoutOfTheLabelsInsideANode)
{
    Objet n = node(node_);
    TailleDesTextes t;
    NoCalculTailleDesTextes(&t, n);
    /* Shape 12, 40 x 60, nothing inside: the type's size (both even). */
    EXPECT_EQ(t.sorties[8].v, 40);
    EXPECT_EQ(t.sorties[8].h, 60);
    EXPECT_EQ(t.sorties[0].v, 2);
    EXPECT_EQ(t.sorties[0].h, 2);

    /* A label in the middle zone (16) of 14 x 40 with offset (-13, -3). */
    name_->inObject = 16;
    Objet l = label(n, name_);
    ObTESetLib(l, "x");
    ObTESetTaille(l, Point{50, 100});
    NoCalculTailleDesTextes(&t, n);
    EXPECT_EQ(t.zones[4].v, 50 - 26);
    EXPECT_EQ(t.zones[4].h, 100 - 2 - 6);
    /* Widest row 92 > 60 - 4 - 1: R = 2 + 92 - 1 = 93; total 93 + 3 = 96. */
    EXPECT_EQ(t.sorties[8].h, 96);
    EXPECT_EQ(t.sorties[8].v, 40);
    name_->inObject = 0;
    destroy_node(n);
}

TEST_F(ObjetTest, LayoutOfNineZonesWithOddSizesRoundedUp)
{
    TypeObjet *plain = type(CfCreerTypeObjetNC(kCfNoeud, 7, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Plain");
    CfSetTaille(plain, Point{41, 61});
    Objet n = node(plain);
    struct Label {
        SInt16 in_object;
        Point offset, size;
    } labels[] = {
        {256, {1, 2}, {10, 20}}, /* zone 0, replaced below */
        {64, {0, 0}, {8, 12}},   /* zone 2: (8, 10) */
        {16, {0, 1}, {14, 63}},  /* zone 4: (14, 63) */
        {1, {0, 0}, {25, 9}},    /* zone 8: (25, 7) */
        {5, {0, 0}, {99, 99}},   /* no zone: skipped */
        {256, {0, 0}, {4, 6}},   /* zone 0 again: (4, 4) */
    };
    for (const Label &l : labels) {
        AttributT *at = attribute("in" + std::to_string(l.in_object), 0, "x");
        at->inObject = l.in_object;
        at->posDefaut = l.offset;
        ObTESetTaille(label(n, at), l.size);
    }
    TailleDesTextes t;
    NoCalculTailleDesTextes(&t, n);
    std::vector<std::string> zones, outputs;
    for (const Point &p : t.zones)
        zones.push_back(std::to_string(p.v) + "," + std::to_string(p.h));
    for (const Point &p : t.sorties)
        outputs.push_back(std::to_string(p.v) + "," + std::to_string(p.h));
    EXPECT_EQ(zones, (std::vector<std::string>{"4,4", "0,0", "8,10", "0,0", "14,63", "0,0", "0,0", "0,0", "25,7"}));
    /* Widest row 63 > 60: R = 62. Rows 8 + 14 + 25 = 47 > 40: Z = 46. The
     * total (47, 63) rounds up to even numbers. */
    EXPECT_EQ(outputs, (std::vector<std::string>{"0,0", "8,4", "8,52", "22,0", "22,62", "46,0", "46,55", "46,62",
                                                 "48,64"}));
    destroy_node(n);
}

TEST_F(ObjetTest, BendPointRounding)
{
    Objet bend = CreerObjetPI(pi_, Point{5, 6}, 1, -1);
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(ObGetIdent(bend), kObSansIdent);
    EXPECT_EQ(ObPIGetArrondi(bend), 16);
    EXPECT_EQ(ObPIGetRealArrondi(bend), -1);
    CfSetCourbure(pi_, 20);
    EXPECT_EQ(ObPIGetArrondi(bend), 20);
    Objet fixed = CreerObjetPI(pi_, Point{5, 6}, 1, 7);
    EXPECT_EQ(ObPIGetArrondi(fixed), 7);
    EXPECT_EQ(ObPIGetArc(fixed), nullptr);
    /* A node is no bend point. */
    Objet n = node(node_);
    EXPECT_EQ(ObPIGetArrondi(n), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"ObPIGetArrondi incorrect object"});
    ObDetruirePI(bend);
    ObDetruirePI(fixed);
    destroy_node(n);
    /* Without the emergency reserve nothing is made. */
    g_objets.urgence = 0;
    EXPECT_EQ(CreerObjetPI(pi_, Point{0, 0}, 0, 0), nullptr);
    EXPECT_EQ(NoCreerObjet(node_, 1, Point{0, 0}), nullptr);
}

TEST_F(ObjetTest, LabelsTextSizeAndSavedPositions)
{
    Objet n = node(node_, 1, Point{100, 200});
    Objet empty = label(n, name_);
    Point size;
    ObTEGetTaille(&size, empty);
    EXPECT_EQ(size.v, 12); /* the default style's line height */
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(g_objets.mesures, 0);
    Objet c = label(n, comment_);
    EXPECT_EQ(g_objets.mesures, 1);
    EXPECT_STREQ(ObTEGetLib(c), "hello");
    EXPECT_EQ(ObTEGetObjet(c), n);
    EXPECT_EQ(ObTEGetToBeRouted(c), 1);
    ObTEAppend(c, "");
    EXPECT_STREQ(ObTEGetLib(c), "hello");
    ObTEAppend(c, "\rworld");
    EXPECT_STREQ(ObTEGetLib(c), "hello\rworld");
    EXPECT_EQ(ObTEOneLine(c), 0);
    SInt16 kind = 9;
    UInt32 ref = 0;
    SInt16 d1 = 0, d2 = 0;
    ObTESetRelativePos(c, 2, 77, -4, 5);
    ObTEGetRelativePos(&kind, &ref, &d1, &d2, c);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(ref, 77u);
    EXPECT_EQ(d1, -4);
    EXPECT_EQ(d2, 5);

    /* Deleted at offset (5, 30), re-created: back there once. */
    NoSetPos(c, Point{105, 230});
    ObDetruireTE(c);
    Point pos;
    EXPECT_EQ(ObTETakePos(&pos, n, comment_), 0);
    EXPECT_EQ(pos.v, 105);
    EXPECT_EQ(pos.h, 230);
    EXPECT_EQ(ObTETakePos(&pos, n, comment_), 1);
    EXPECT_EQ(pos.v, 100 - 13);
    EXPECT_EQ(pos.h, 200 - 3);

    /* A label its owner no longer lists is still released. */
    EnleveElement(NoGetListText(n), empty);
    ObDetruireTE(empty);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"The owner of the text doesn't own it !"});
    destroy_node(n);
}

TEST_F(ObjetTest, AnOverLongLabelTextIsCutAsAPascalString)
{
    Objet n = node(node_);
    Objet l = label(n, comment_);
    std::string text(600, 'a');
    ObTESetLib(l, text.c_str());
    Str255 s;
    ObTEGetLibActuel(s, l);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(ObTEGetLib(l), text);
    destroy_node(n);
}

TEST_F(ObjetTest, AliasesOfLabelsInEveryOrderOfDestruction)
{
    for (int order = 0; order < 3; order++) {
        SCOPED_TRACE(order);
        Objet n1 = node(node_, 1);
        Objet n2 = node(node_, 2);
        Objet n3 = node(node_, 3);
        Objet main = label(n1, comment_);
        Objet a1 = ObTEMakeAlias(main, n2);
        Objet a2 = ObTEMakeAlias(main, n3);
        ASSERT_NE(a1, nullptr);
        ASSERT_NE(a2, nullptr);
        /* Second alias, main, first alias. */
        Liste *group = reinterpret_cast<ObjetHeader *>(*main)->alias;
        EXPECT_EQ(list_elements(group), (std::vector<void *>{a2, main, a1}));
        EXPECT_EQ(ObIsAlias(a1), 1);
        EXPECT_EQ(ObHasAlias(main), 1);
        EXPECT_EQ(ObFindMain(a2), main);
        EXPECT_STREQ(ObTEGetLib(a1), "hello");
        EXPECT_NE(ObTEGetLib(a1), ObTEGetLib(main));
        /* The alias has its main label's size: no beep. */
        int beeps = g_beeps;
        Point size;
        ObTEGetTaille(&size, a1);
        EXPECT_EQ(size.h, 40);
        EXPECT_EQ(g_beeps, beeps);
        std::vector<Objet> others;
        ObParcoursAlias(
            [](void *d, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
               std::intptr_t, std::intptr_t) -> std::intptr_t {
                reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(d));
                return 0;
            },
            main, reinterpret_cast<std::intptr_t>(&others));
        EXPECT_EQ(others, (std::vector<Objet>{a2, a1}));
        Objet labels[3][2] = {{main, n1}, {a1, n2}, {a2, n3}};
        for (int i = 0; i < 3; i++) {
            int k = (i + order) % 3;
            ObDetruireTE(labels[k][0]);
        }
        EXPECT_EQ(ObFindMain(a1), nullptr);
        for (Objet n : {n1, n2, n3})
            destroy_node(n);
        EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob FindMain incorrect object"}));
    }
}

TEST_F(ObjetTest, DestroyingAnObjectWithConnectionPointsWarnsAndStillReleases)
{
    CfSetNomExterneType(pi_, PStr("Bend"));
    Objet bend = CreerObjetPI(pi_, Point{1, 2}, 0, 0);
    Objet ptc = node(node_, 6); /* stands for a connection point */
    ObAddPtc(bend, ptc);
    take_messages();
    ObDetruireObjet(bend);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"Ob DetruireObjet: il reste encore des Ptc", "# -> Bend "}));
    EXPECT_EQ(ObIsLive(bend), 0);
    ObDetruireObjet(bend);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Ob DetruireObjet incorrect object"});
    destroy_node(ptc);
}


/* ---- Drawing ---------------------------------------------------------------- */

/* What the type's drawing procedure saw. */
struct Drawn {
    int calls = 0;
    int selected = -1;
    Objet current = nullptr;
    SInt16 action = -1;
};
Drawn g_drawn;

void draw_proc(TypeObjet *, const Rect *, UInt8 selected, Fenetre *)
{
    g_drawn.calls++;
    g_drawn.selected = selected;
    g_drawn.current = ObCourant();
    g_drawn.action = CfGetAction();
}

void fake_getpenstate(PenState *pen)
{
    g_toolbox.push_back("GetPenState");
    *pen = PenState{};
    pen->pnMode = 77;
}

void fake_setpenstate(const PenState *pen)
{
    g_toolbox.push_back("SetPenState " + std::to_string(pen->pnMode));
}

MiseValeur *mise(UInt16 thickness, UInt16 mode, UInt8 pattern, RGBColor colour)
{
    MiseValeur *m = CfCreerMiseValeur();
    EXPECT_NE(m, nullptr);
    m->epaisseur = thickness;
    m->mode = mode;
    for (UInt8 &b : m->motif.pat)
        b = pattern;
    m->couleur = colour;
    return m;
}

class ObjetDrawTest : public ObjetTest {
protected:
    void SetUp() override
    {
        ObjetTest::SetUp();
        NSetTrapAddress(as_proc(&fake_getpenstate), 0xA898 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(as_proc(&fake_setpenstate), 0xA899 & 0x3FF, kToolboxTrapType);
        drawn_ = type(CfCreerTypeObjetNC(kCfNoeud, 9, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Drawn");
        CfCreerCaract(drawn_, Point{20, 30}, Point{10, 15}, mise(1, 8, 0x11, {0, 0, 0}),
                      mise(3, 11, 0x22, {65535, 0, 0}), draw_proc);
        arc_ = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, mise(1, 8, 0x11, {0, 0, 0}), mise(3, 11, 0x22, {65535, 0, 0}),
                      nullptr);
        view_mise_ = mise(5, 10, 0x33, {0, 65535, 0});
        drag_mise_ = mise(2, 9, 0x44, {0, 0, 65535});
        g_objets.miseVue = view_mise_;
        g_objets.miseDrag = drag_mise_;
        g_drawn = Drawn{};
        g_OffScreenAvailable = 0;
        g_port = reinterpret_cast<GrafPtr>(&port_storage_);
    }
    void TearDown() override
    {
        std::free(view_mise_);
        std::free(drag_mise_);
        g_OffScreenAvailable = 0;
        ObjetTest::TearDown();
    }
    Fenetre *view() { return reinterpret_cast<Fenetre *>(&view_storage_); }
    TypeObjet *drawn_ = nullptr, *arc_ = nullptr;
    MiseValeur *view_mise_ = nullptr, *drag_mise_ = nullptr;
    /* A whole port: drawing reads and puts back its colours. */
    CGrafPort port_storage_{};
    long long view_storage_[2] = {};
};

TEST_F(ObjetDrawTest, PenColourAndPortByActionColourAndDepth)
{
    const std::vector<std::string> normal = {"PenSize 1 1", "PenMode 8", "TextMode 8", "PenPat 1111111111111111",
                                             "RGBForeColor 0 0 0"};
    const std::vector<std::string> selected = {"PenSize 3 3", "PenMode 11", "TextMode 11",
                                               "PenPat 2222222222222222", "RGBForeColor 65535 0 0"};
    auto with = [](std::vector<std::string> v, const std::vector<std::string> &more) {
        v.insert(v.begin(), "GetPenState");
        v.insert(v.end(), more.begin(), more.end());
        /* The port's own colour (black) is put back after the object. */
        v.push_back("RGBForeColor 0 0 0");
        v.push_back("SetPenState 77");
        return v;
    };
    struct Case {
        const char *name;
        SInt16 action;
        UInt8 use_selection;
        RGBColor override_colour;
        SInt16 colour_code;
        SInt16 depth;
        SInt16 printing;
        UInt8 offscreen;
        std::vector<std::string> toolbox;
        bool sets_port;
        int drawn_selected;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"selected look", 4, 1, {0, 0, 0}, 0, 8, 0, 0, with(selected, {}), true, 1, {}},
        {"selection not used", 4, 0, {0, 0, 0}, 0, 8, 0, 0, with(normal, {}), true, 0, {}},
        {"colour override", 4, 0, {0, 0, 1}, 128, 8, 0, 0, with(normal, {"RGBForeColor 0 0 1"}), true, 0, {}},
        {"grey on a deep view", 4, 0, {0, 0, 0}, 128, 8, 0, 0, with(normal, {"RGBForeColor 32768 32768 32768"}), true,
         0, {}},
        {"grey not when drawn selected", 4, 1, {0, 0, 0}, 128, 8, 0, 0, with(selected, {}), true, 1, {}},
        {"hatching on a shallow view", 4, 0, {0, 0, 0}, 128, 4, 0, 0, with(normal, {"PenPat cc663399cc663399"}), true,
         0, {}},
        {"unknown colour code", 4, 0, {0, 0, 0}, 7, 8, 0, 0, with(normal, {}), true, 0, {"Ob Dessine:unknown couleur"}},
        {"view highlighting", 2, 0, {0, 0, 1}, 128, 8, 0, 0,
         with({"PenSize 1 1", "PenMode 8", "TextMode 8", "PenPat 3333333333333333", "RGBForeColor 0 65535 0"}, {}),
         true, 0, {}},
        {"view highlighting 10 selected", 10, 1, {0, 0, 0}, 0, 8, 0, 0,
         with({"PenSize 3 3", "PenMode 11", "TextMode 11", "PenPat 3333333333333333", "RGBForeColor 0 65535 0"}, {}),
         true, 1, {}},
        {"drag look keeps the port", 6, 0, {0, 0, 1}, 128, 8, 0, 0,
         with({"PenSize 2 2", "PenMode 9", "TextMode 9", "PenPat 4444444444444444", "RGBForeColor 0 0 65535"}, {}),
         false, 0, {}},
        {"printing keeps the port", 4, 0, {0, 0, 0}, 0, 8, 1, 0, with(normal, {}), false, 0, {}},
        {"offscreen keeps the port", 4, 0, {0, 0, 0}, 0, 8, 0, 1, with(normal, {}), false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Objet n = node(drawn_);
        ObSetRGBFore(n, c.override_colour.red, c.override_colour.green, c.override_colour.blue);
        drawn_->couleur = c.colour_code;
        g_objets.profondeur = c.depth;
        g_objets.impression = c.printing;
        g_OffScreenAvailable = c.offscreen;
        g_objets.appels.clear();
        g_toolbox.clear();
        g_calls.clear();
        g_drawn = Drawn{};
        GrafPtr before = g_port;
        Rect r = {1, 2, 3, 4};
        ObDessine(n, &r, c.use_selection, c.action, view());
        EXPECT_EQ(g_toolbox, c.toolbox);
        EXPECT_EQ(g_objets.appels, c.sets_port ? std::vector<std::string>{"FnSetPort"} : std::vector<std::string>{});
        EXPECT_EQ(g_port, before);
        /* The console sets its own port and back for each message. */
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "SetPort"),
                  (c.sets_port ? 1 : 0) + 2 * static_cast<long>(c.errors.size()));
        EXPECT_EQ(g_drawn.calls, 1);
        EXPECT_EQ(g_drawn.selected, c.drawn_selected);
        EXPECT_EQ(g_drawn.current, n);
        EXPECT_EQ(g_drawn.action, c.action);
        EXPECT_EQ(ObCourant(), nullptr);
        EXPECT_EQ(CfGetAction(), 0);
        EXPECT_EQ(take_errors(), c.errors);
        destroy_node(n);
    }
    drawn_->couleur = 0;
}

TEST_F(ObjetDrawTest, ArcsLabelsAndHiddenObjects)
{
    Objet from = node(node_, 1, Point{0, 0});
    Objet to = node(node_, 2, Point{0, 200});
    const Point p1 = {20, 30}, p2 = {20, 230};
    Objet a = ArCreerArc(arc_, 3, from, to, &p1, &p2, 0, 0);
    ASSERT_EQ(ObIsArc(a), 1);
    CfSetDessinBouts(arc_, bout1, nullptr);
    struct Case {
        SInt16 action;
        std::vector<std::string> calls;
    } cases[] = {
        {4, {"FnSetPort", "DrDessineSegments 4", "FnGetEchelle", "Bout1 1 10 6 2"}},
        {6, {"DrDessineSegments 6"}},
        {7, {"Bout1 1 10 6 2"}},
    };
    Rect r = {1, 2, 3, 4};
    for (const Case &c : cases) {
        g_objets.appels.clear();
        ObDessine(a, &r, 1, c.action, view());
        EXPECT_EQ(g_objets.appels, c.calls) << c.action;
    }
    EXPECT_EQ(g_drawn.calls, 0);
    ObSupprime(a);
    destroy_node(from);
    destroy_node(to);

    Objet n = node(drawn_);
    /* A label is drawn by the text tool, when its attribute is drawn. */
    comment_->flags |= kAtAffichable;
    Objet l = label(n, comment_);
    g_objets.appels.clear();
    ObDessine(l, &r, 1, 3, view());
    EXPECT_EQ(g_objets.appels, (std::vector<std::string>{"FnSetPort", "TtDessine 1 3"}));
    EXPECT_EQ(g_drawn.calls, 0);

    /* Hidden: nothing at all. */
    ObSetVis(n, 0);
    g_objets.appels.clear();
    g_toolbox.clear();
    ObDessine(n, &r, 1, 4, view());
    EXPECT_TRUE(g_objets.appels.empty());
    EXPECT_TRUE(g_toolbox.empty());
    EXPECT_EQ(g_drawn.calls, 0);
    /* Null or destroyed: the visibility test's message, nothing drawn. */
    ObDessine(nullptr, &r, 1, 4, view());
    destroy_node(n);
    ObDessine(n, &r, 1, 4, view());
    EXPECT_TRUE(g_objets.appels.empty());
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob GetVis param NULL", "Ob GetVis incorrect object"}));
}

/* ---- Deletion entry ------------------------------------------------------------- */

TEST_F(ObjetTest, SupprimePicksTheKindsDeletionAndOnlyMarksWhatIsRouted)
{
    TypeObjet *arc = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
    Objet from = node(node_, 1, Point{0, 0});
    Objet to = node(node_, 2, Point{0, 200});
    const Point p1 = {20, 30}, p2 = {20, 230};
    Objet a = ArCreerArc(arc, 3, from, to, &p1, &p2, 0, 0);
    ASSERT_NE(a, nullptr);
    /* Being routed: marked and taken off its ends, nothing else. */
    EXPECT_EQ(ObSetRout(a), 0);
    EXPECT_EQ(ObSupprime(a), 0);
    EXPECT_EQ(ObIsLive(a), 1);
    EXPECT_EQ(ObASupprimer(a), 1);
    EXPECT_EQ(NbElementListe(ObGetListePtc(from)), 0);
    EXPECT_EQ(ArGetNbSegments(a), 0);
    /* Routing over: the marked arc is destroyed. */
    ObResetRout(a);
    ObSupprime(a);
    EXPECT_EQ(ObIsLive(a), 0);
    Objet plain = ArCreerArc(arc, 4, from, to, &p1, &p2, 0, 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(to)), 1);
    ObSupprime(plain);
    EXPECT_EQ(ObIsLive(plain), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(to)), 0);
    destroy_node(from);
    destroy_node(to);

    /* A node being routed is only marked. */
    Objet n = node(node_);
    ObSetRout(n);
    g_objets.appels.clear();
    ObSupprime(n);
    EXPECT_EQ(ObIsLive(n), 1);
    EXPECT_EQ(ObASupprimer(n), 1);
    EXPECT_TRUE(g_objets.appels.empty());
    ObResetRout(n);

    Objet l = label(n, comment_);
    /* A bend point in no arc is only released. */
    Objet bend = CreerObjetPI(pi_, Point{1, 1}, 0, 0);
    take_messages();
    ObSupprime(bend);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"ArSupprimePI:Point Interme'diare sans Ptc ?"});
    EXPECT_EQ(ObIsLive(bend), 0);
    ObSupprime(l);
    EXPECT_EQ(ObIsLive(l), 0);
    EXPECT_EQ(NbElementListe(NoGetListText(n)), 0);
    ObSupprime(n);
    EXPECT_EQ(ObIsLive(n), 0);
    /* Twice: the message, nothing else. */
    ObSupprime(n);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Ob Supprime incorrect object"});
}

/* Thousands of objects made and destroyed in turns: the registry of live
 * objects grows and forgets without losing any of those still alive. */
TEST_F(ObjetTest, ManyObjectsMadeAndDestroyedInTurnsKeepTheirLiveness)
{
    std::vector<Objet> nodes;
    for (UInt32 i = 0; i < 5000; i++)
        nodes.push_back(node(node_, i + 1));
    std::vector<bool> alive(nodes.size(), true);
    for (std::size_t i = 0; i < nodes.size(); i++)
        if (i % 3 != 1) {
            destroy_node(nodes[i]);
            alive[i] = false;
        }
    std::size_t live = 0;
    for (std::size_t i = 0; i < nodes.size(); i++) {
        if (alive[i]) {
            EXPECT_EQ(ObIsLive(nodes[i]), 1) << i;
            live++;
        }
    }
    EXPECT_EQ(live, 1667u);
    /* A second wave on top of the survivors. */
    std::vector<Objet> more;
    for (UInt32 i = 0; i < 3000; i++)
        more.push_back(node(node_, 10000 + i));
    for (std::size_t i = 0; i < nodes.size(); i++) {
        if (alive[i]) {
            EXPECT_EQ(ObIsLive(nodes[i]), 1) << i;
        }
    }
    for (Objet o : more)
        EXPECT_EQ(ObIsLive(o), 1);
    for (std::size_t i = 0; i < nodes.size(); i++)
        if (alive[i])
            destroy_node(nodes[i]);
    for (Objet o : more)
        destroy_node(o);
    for (Objet o : more)
        EXPECT_EQ(ObIsLive(o), 0);
}

/* Handles that are not objects, however much their bytes look like one,
 * are refused by every check; nothing is read through a handle the Memory
 * Manager does not know as one in use. */
TEST_F(ObjetTest, OnlyTheObjectsOwnHandlesAreObjects)
{
    Objet n = node(node_);
    const std::size_t bytes = static_cast<std::size_t>(GetHandleSize(n));
    /* A handle in use holding the bytes of a live node. */
    Handle copie = n;
    ASSERT_EQ(HandToHand(&copie), noErr);
    ASSERT_NE(copie, n);
    /* A handle made with a node's tag and type and nothing else. */
    Handle semblable = NewHandleClear(static_cast<Size>(bytes));
    ASSERT_NE(semblable, nullptr);
    reinterpret_cast<ObjetHeader *>(*semblable)->tag = kObTagNoeud;
    reinterpret_cast<ObjetHeader *>(*semblable)->type = node_;
    /* A pointer block with the node's bytes, and a master pointer of the
     * test's own leading to it. */
    Ptr bloc = NewPtr(static_cast<Size>(bytes));
    ASSERT_NE(bloc, nullptr);
    std::memcpy(bloc, *n, bytes);
    Ptr maitre[3] = {bloc, nullptr, nullptr};
    /* A node destroyed, whose master pointer a new handle takes again with
     * the same bytes. */
    Objet mort = node(node_, 43);
    std::vector<char> octets(*mort, *mort + bytes);
    destroy_node(mort);
    Handle reprise = NewHandle(static_cast<Size>(bytes));
    ASSERT_NE(reprise, nullptr);
    EXPECT_EQ(reprise, mort) << "the last master pointer given back is the next one handed out";
    std::memcpy(*reprise, octets.data(), bytes);
    Handle vide = NewEmptyHandle();
    ASSERT_NE(vide, nullptr);
    take_errors();

    struct Case {
        const char *what;
        Handle h;
    } cases[] = {
        {"a copy of a live node", copie},
        {"a handle with a node's tag", semblable},
        {"a pointer block", reinterpret_cast<Handle>(bloc)},
        {"a master pointer the Memory Manager never made", reinterpret_cast<Handle>(maitre)},
        {"a misaligned address", reinterpret_cast<Handle>(reinterpret_cast<char *>(maitre) + 1)},
        {"the master pointer of a destroyed node, handed out again", reprise},
        {"an empty handle", vide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ObIsLive(c.h), 0);
        EXPECT_EQ(ObNoeud(c.h), 0);
        EXPECT_EQ(ObGetIdent(c.h), kObSansIdent);
        EXPECT_FALSE(ObVerifie(c.h, kObTagNoeud, "Check"));
        EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob Noeud incorrect object", "Ob GetIdent incorrect object",
                                                           "Check incorrect object"}));
    }
    /* The node itself is untouched by all this. */
    EXPECT_EQ(ObIsLive(n), 1);
    EXPECT_EQ(ObNoeud(n), 1);
    EXPECT_EQ(ObGetIdent(n), 42u);
    EXPECT_TRUE(take_errors().empty());
    DisposeHandle(copie);
    DisposeHandle(semblable);
    DisposeHandle(reprise);
    DisposeHandle(vide);
    DisposePtr(bloc);
    destroy_node(n);
    EXPECT_EQ(ObIsLive(n), 0);
}

/* ---- Allocation failures ---------------------------------------------------------- */

/* Fails the allocations of one size; any other goes to the Memory Manager. */
using NewHandleProc = Handle (*)(Size);
NewHandleProc g_real_newhandle = nullptr;
Size g_failing_size = -1;
int g_failures = 0;

Handle failing_newhandle(Size size)
{
    if (size == g_failing_size) {
        g_failures++;
        return nullptr;
    }
    return g_real_newhandle(size);
}

TEST_F(ObjetTest, ALabelWhoseOffsetCannotBeSavedIsStillReleasedWhole)
{
    Objet n = node(node_, 1, Point{100, 200});
    Objet l = label(n, comment_, Point{105, 230});
    Objet alias_owner = node(node_, 2);
    Objet alias = ObTEMakeAlias(l, alias_owner);
    ASSERT_NE(alias, nullptr);
    g_real_newhandle = reinterpret_cast<NewHandleProc>(NGetTrapAddress(0x22, kOSTrapType));
    g_failing_size = sizeof(PosTexte);
    g_failures = 0;
    NSetTrapAddress(as_proc(&failing_newhandle), 0x22, kOSTrapType);
    ObDetruireTE(l);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(g_real_newhandle), 0x22, kOSTrapType);
    EXPECT_EQ(g_failures, 1);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"ObDetruireTE:NewHandle==NULL"});
    /* Gone from its owner, and nothing saved: the default place next time. */
    EXPECT_EQ(ObIsLive(l), 0);
    EXPECT_EQ(NbElementListe(NoGetListText(n)), 0);
    EXPECT_EQ(NbElementListe(NoGetListPosText(n)), 0);
    Point pos;
    EXPECT_EQ(ObTETakePos(&pos, n, comment_), 1);
    /* The alias keeps its own text. */
    EXPECT_STREQ(ObTEGetLib(alias), "hello");
    EXPECT_EQ(ObFindMain(alias), nullptr);
    destroy_node(n);
    destroy_node(alias_owner);
}

TEST_F(ObjetTest, AFailedAliasOrTextCopyLeavesEverythingAsItWas)
{
    Objet n = node(node_, 1);
    Objet other = node(node_, 2);
    Objet l = label(n, comment_);
    g_real_newhandle = reinterpret_cast<NewHandleProc>(NGetTrapAddress(0x22, kOSTrapType));
    g_failing_size = sizeof(ObjetTE);
    g_failures = 0;
    NSetTrapAddress(as_proc(&failing_newhandle), 0x22, kOSTrapType);
    EXPECT_EQ(ObTEMakeAlias(l, other), nullptr);
    EXPECT_EQ(CreerObjetTE(n, text_, Point{0, 0}, comment_), nullptr);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(g_real_newhandle), 0x22, kOSTrapType);
    EXPECT_EQ(g_failures, 2);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"NewHandle==NULL", "Creer ObjetTE:NewHandle==NULL"}));
    EXPECT_EQ(ObHasAlias(l), 0);
    EXPECT_EQ(NbElementListe(NoGetListText(other)), 0);
    EXPECT_EQ(NbElementListe(NoGetListText(n)), 1);
    destroy_node(n);
    destroy_node(other);
}

/* ---- Bad input -------------------------------------------------------------------- */

TEST_F(ObjetTest, ClassFourAndUnknownClassesAreNoKindAtAll)
{
    for (UInt32 classe : {4u, 42u}) {
        SCOPED_TRACE(classe);
        TypeObjet *odd = type(CfCreerTypeObjetNC(kCfNoeud, 11, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Odd");
        Objet o = node(odd, 5);
        Objet b = node(box_, 6);
        odd->classe = classe;
        using Test = SInt16 (*)(Objet);
        for (Test t : {ObNoeud, ObNode, ObIsArc, ObTexte, ObPI, ObOpenable, ObPort})
            EXPECT_EQ(t(o), 0);
        EXPECT_EQ(ObGetListText(o), nullptr);
        EXPECT_EQ(ObGetBoite(o), nullptr);
        EXPECT_EQ(ObGetNextIdent(nullptr, odd), kObSansIdent);
        Str255 s;
        ObGetNom(s, o);
        EXPECT_EQ(s[0], 0);
        EXPECT_TRUE(take_errors().empty());
        EXPECT_EQ(NoGetListText(o), nullptr);
        EXPECT_EQ(NoOpen(o), 0);
        ObSetBoite(o, b);
        ObSetBoite(b, o);
        EXPECT_EQ(take_errors(),
                  (std::vector<std::string>{"NoGetListText incorrect object", "NoOpen incorrect object",
                                            "Ob SetBoite:hObjetPort not a Port", "Ob SetBoite:hObjetPort not a Port"}));
        /* Its shared part still works, and it can be released. */
        Rect r;
        ObGetRect(&r, o);
        EXPECT_EQ(r.top, 10);
        ObSupprime(o);
        EXPECT_EQ(ObIsLive(o), 0);
        EXPECT_TRUE(take_errors().empty());
        odd->classe = kCfNoeud;
        destroy_node(b);
    }
}

TEST_F(ObjetTest, AnObjectTakenOffItsGroupOutlivesTheGroup)
{
    Objet n1 = node(node_, 1), n2 = node(node_, 2), n3 = node(node_, 3);
    Objet main = label(n1, comment_);
    Objet a1 = ObTEMakeAlias(main, n2);
    Objet a2 = ObTEMakeAlias(main, n3);
    ObTakeOffAlias(a1);
    EXPECT_EQ(list_elements(reinterpret_cast<ObjetHeader *>(*main)->alias), (std::vector<void *>{a2, main}));
    std::vector<Objet> others;
    ObParcoursAlias(
        [](void *d, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(d));
            return 0;
        },
        a1, reinterpret_cast<std::intptr_t>(&others));
    EXPECT_TRUE(others.empty());
    /* The group dies first; the one taken off is released after it. */
    destroy_node(n1);
    destroy_node(n3);
    EXPECT_STREQ(ObTEGetLib(a1), "hello");
    destroy_node(n2);
    EXPECT_TRUE(take_errors().empty());
}

/* Every order of destruction that the kinds allow (labels before their
 * owners), checking after each step that what remains answers only with
 * live objects. */
TEST_F(ObjetTest, EveryOrderOfDestructionLeavesNothingDangling)
{
    enum { kNode, kBox, kPort, kBend, kLabel, kAlias, kAliasOfAlias, kCount };
    std::vector<int> order = {kNode, kBox, kPort, kBend, kLabel, kAlias, kAliasOfAlias};
    int orders = 0;
    do {
        int pos[kCount];
        for (int i = 0; i < kCount; i++)
            pos[order[static_cast<std::size_t>(i)]] = i;
        /* A label goes before its owner. */
        if (pos[kLabel] > pos[kNode] || pos[kAlias] > pos[kPort] || pos[kAliasOfAlias] > pos[kBox])
            continue;
        orders++;
        Objet o[kCount];
        o[kNode] = node(node_, 1);
        o[kBox] = node(box_, 2);
        o[kPort] = node(port_, 3);
        ObSetBoite(o[kPort], o[kBox]);
        o[kBend] = CreerObjetPI(pi_, Point{1, 1}, 0, -1);
        o[kLabel] = label(o[kNode], comment_);
        o[kAlias] = ObTEMakeAlias(o[kLabel], o[kPort]);
        o[kAliasOfAlias] = ObTEMakeAlias(o[kAlias], o[kBox]);
        bool alive[kCount];
        std::fill(alive, alive + kCount, true);
        for (int k : order) {
            /* The bend point is in no arc here. */
            if (k == kBend)
                ObDetruirePI(o[k]);
            else
                ObSupprime(o[k]);
            alive[k] = false;
            ASSERT_EQ(ObIsLive(o[k]), 0);
            for (int i = 0; i < kCount; i++) {
                if (alive[i]) {
                    ASSERT_EQ(ObIsLive(o[i]), 1);
                }
            }
            if (alive[kPort]) {
                EXPECT_EQ(ObGetBoite(o[kPort]), alive[kBox] ? o[kBox] : nullptr);
            }
            for (int t : {kLabel, kAlias, kAliasOfAlias}) {
                if (!alive[t])
                    continue;
                Objet main = ObFindMain(o[t]);
                EXPECT_EQ(main, alive[kLabel] ? o[kLabel] : nullptr);
                for (void *m : list_elements(reinterpret_cast<ObjetHeader *>(*o[t])->alias))
                    EXPECT_EQ(ObIsLive(static_cast<Objet>(m)), 1);
            }
        }
        ASSERT_EQ(take_errors(), std::vector<std::string>{});
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 5040 / 8);
}

} // namespace
} // namespace lorvo_test

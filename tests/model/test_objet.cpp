/* Graph objects: the header and its class tests, nodes, boxes, ports,
 * bend points and labels, names, traces, aliases, and what a destroyed or
 * wrongly classed object gets. */
#include "tests/model/objet_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The strings the text tool measured, with the port each was measured in;
 * the real StringWidth answers. */
struct Measure {
    std::string text;
    GrafPtr port;
    SInt16 width;
};
std::vector<Measure> g_measured;
UniversalProcPtr g_real_stringwidth = nullptr;

SInt16 spy_stringwidth(ConstStr255Param s)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    const SInt16 width = reinterpret_cast<SInt16 (*)(ConstStr255Param)>(g_real_stringwidth)(s);
    g_measured.push_back({std::string(reinterpret_cast<const char *>(s + 1), s[0]), port, width});
    return width;
}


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
    ObTESetTaille(l, Point{14, 40});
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

/* The position and the centre read in one check are those of ObGetPos and
 * ObGetCentre, for every class that has them; an arc gives its class
 * alone, and what is not a live object gives nothing and reports
 * nothing. */
TEST_F(ObjetTest, PositionAndCentreInOneCheckAreThoseOfTheirOwnCalls)
{
    TypeObjet *arc = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
    Objet defaut = node(node_, 1, Point{10, 20});
    Objet dimensionne = node(node_, 2, Point{100, 200});
    const Rect explicite = {100, 200, 131, 260};
    ObSetRect(dimensionne, &explicite);
    Objet boite = node(box_, 3, Point{5, 7});
    Objet etiquette = label(defaut, comment_, Point{3, 4});
    ObTESetTaille(etiquette, Point{14, 40});
    const Point p1 = {30, 50}, p2 = {120, 230};
    Objet a = ArCreerArc(arc, 4, defaut, dimensionne, &p1, &p2, 0, 0);
    ASSERT_NE(a, nullptr);
    take_errors();

    struct Case {
        const char *what;
        Objet o;
        UInt32 classe;
    } cases[] = {
        {"a node of its type's size", defaut, kCfNoeud},
        {"a node of a size of its own", dimensionne, kCfNoeud},
        {"a box", boite, kCfBoite},
        {"a label", etiquette, kCfTexte},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Point pos, centre, seulePos, seulCentre;
        UInt32 classe = 0;
        ASSERT_TRUE(ObGetPosCentre(c.o, &classe, &pos, &centre));
        ObGetPos(&seulePos, c.o);
        ObGetCentre(&seulCentre, c.o);
        EXPECT_EQ(classe, c.classe);
        EXPECT_EQ(pos.v, seulePos.v);
        EXPECT_EQ(pos.h, seulePos.h);
        EXPECT_EQ(centre.v, seulCentre.v);
        EXPECT_EQ(centre.h, seulCentre.h);
        /* With the rectangle asked for too: the same position and centre,
         * and the rectangle ObGetRect gives. */
        Rect rect = {-7, -7, -7, -7}, seulRect;
        Point avecPos, avecCentre;
        ASSERT_TRUE(ObGetPosCentre(c.o, &classe, &avecPos, &avecCentre, &rect));
        ObGetRect(&seulRect, c.o);
        EXPECT_EQ(avecPos.v, seulePos.v);
        EXPECT_EQ(avecPos.h, seulePos.h);
        EXPECT_EQ(avecCentre.v, seulCentre.v);
        EXPECT_EQ(avecCentre.h, seulCentre.h);
        EXPECT_EQ(rect.top, seulRect.top);
        EXPECT_EQ(rect.left, seulRect.left);
        EXPECT_EQ(rect.bottom, seulRect.bottom);
        EXPECT_EQ(rect.right, seulRect.right);
    }
    Point pos, centre;
    UInt32 classe = 0;
    ObGetPos(&pos, dimensionne);
    ObGetCentre(&centre, dimensionne);
    EXPECT_EQ(pos.v, 100);
    EXPECT_EQ(pos.h, 200);
    EXPECT_EQ(centre.v, 16); /* (131 - 100 + 1) / 2 */
    EXPECT_EQ(centre.h, 30); /* (260 - 200 + 1) / 2 */
    EXPECT_TRUE(take_errors().empty());

    /* An arc: its class, and neither point touched. */
    pos = centre = Point{-7, -7};
    ASSERT_TRUE(ObGetPosCentre(a, &classe, &pos, &centre));
    EXPECT_EQ(classe, static_cast<UInt32>(kCfArc));
    EXPECT_EQ(pos.v, -7);
    EXPECT_EQ(centre.h, -7);
    EXPECT_TRUE(take_errors().empty());

    ObSupprime(a);
    destroy_node(defaut);
    destroy_node(dimensionne);
    destroy_node(boite);
    /* Released objects and nil: false, nothing read or reported. */
    for (Objet o : {a, defaut, static_cast<Objet>(nullptr)}) {
        classe = 99;
        pos = Point{-7, -7};
        EXPECT_FALSE(ObGetPosCentre(o, &classe, &pos, &centre));
        EXPECT_EQ(classe, 99u);
        EXPECT_EQ(pos.v, -7);
    }
    EXPECT_TRUE(take_errors().empty());
}

/* What a drawing loop reads of an object, its life checked once: the type
 * and the rectangle that ObGetTypeObjet and ObGetRect answer, for a node
 * of the default size, one of its own size and a label; for no object and
 * a released one, false with what those two answer and say. */
TEST_F(ObjetTest, TheDrawingLoopReadsWhatTheTypeAndRectangleQuestionsAnswer)
{
    Objet n = node(node_, 1, Point{10, 10});
    Objet m = node(node_, 2, Point{30, 40});
    const Rect propre = {30, 40, 61, 90};
    ObSetRect(m, &propre);
    Objet l = label(n, comment_, Point{5, 6});
    ObTESetTaille(l, Point{14, 40});
    for (Objet o : {n, m, l}) {
        TypeObjet *type = nullptr;
        Rect r = {1, 2, 3, 4}, attendu;
        EXPECT_TRUE(ObDessineLit(o, &type, &r));
        ObGetRect(&attendu, o);
        EXPECT_EQ(type, ObGetTypeObjet(o));
        EXPECT_NE(type, nullptr);
        EXPECT_EQ(std::vector<SInt16>({r.top, r.left, r.bottom, r.right}),
                  std::vector<SInt16>({attendu.top, attendu.left, attendu.bottom, attendu.right}));
    }
    EXPECT_TRUE(take_errors().empty());

    Objet mort = node(node_, 3, Point{50, 60});
    ObSupprime(mort);
    for (Objet o : {Objet{nullptr}, mort}) {
        TypeObjet *type = node_;
        Rect r = {1, 2, 3, 4};
        EXPECT_FALSE(ObDessineLit(o, &type, &r));
        EXPECT_EQ(type, nullptr);
        EXPECT_EQ(std::vector<SInt16>({r.top, r.left, r.bottom, r.right}), std::vector<SInt16>({0, 0, 0, 0}));
    }
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob GetTypeObjet param NULL", "Ob GetRect param NULL",
                                                       "Ob GetTypeObjet incorrect object",
                                                       "Ob GetRect incorrect object"}));
    destroy_node(n);
    destroy_node(m);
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
    /* The shell's emergency reserve is always intact: bend points and
     * nodes are made whenever their block is. */
    Objet more = CreerObjetPI(pi_, Point{0, 0}, 0, 0);
    EXPECT_EQ(ObPI(more), 1);
    Objet other = NoCreerObjet(node_, 1, Point{0, 0});
    EXPECT_EQ(ObNoeud(other), 1);
    ObDetruirePI(more);
    destroy_node(other);
}

TEST_F(ObjetTest, LabelsTextSizeAndSavedPositions)
{
    g_measured.clear();
    g_real_stringwidth = NGetTrapAddress(0xA88C & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&spy_stringwidth), 0xA88C & 0x3FF, kToolboxTrapType);
    Objet n = node(node_, 1, Point{100, 200});
    Objet empty = label(n, name_);
    Point size;
    ObTEGetTaille(&size, empty);
    EXPECT_EQ(size.v, 12); /* the default style's line height */
    EXPECT_EQ(size.h, 0);
    /* An empty label is not measured; a label with a text is, by the text
     * tool in its own port, and gets the size measured. */
    EXPECT_TRUE(g_measured.empty());
    Objet c = label(n, comment_);
    ASSERT_EQ(g_measured.size(), 1u);
    EXPECT_EQ(g_measured[0].text, "hello");
    EXPECT_EQ(g_measured[0].port, TtGetLocalGrafPort());
    /* One line high; the line's width and a space wide, in the text tool's
     * port as the measure left it. */
    GrafPtr before = nullptr;
    GetPort(&before);
    SetPort(TtGetLocalGrafPort());
    const SInt16 space = CharWidth(' ');
    SetPort(before);
    ObTEGetTaille(&size, c);
    EXPECT_EQ(size.v, 12);
    EXPECT_EQ(size.h, g_measured[0].width + space);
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
        ObTESetTaille(main, Point{14, 40});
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
        int beeps = sys_beeps();
        Point size;
        ObTEGetTaille(&size, a1);
        EXPECT_EQ(size.h, 40);
        EXPECT_EQ(sys_beeps(), beeps);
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
    Objet kept = label(n, comment_);
    take_messages();
    ObSupprime(n);
    EXPECT_EQ(ObIsLive(n), 1);
    EXPECT_EQ(ObASupprimer(n), 1);
    /* Nothing of it is released: its label stays, nothing is reported. */
    EXPECT_EQ(ObIsLive(kept), 1);
    EXPECT_EQ(NbElementListe(NoGetListText(n)), 1);
    EXPECT_TRUE(take_messages().empty());
    ObSupprime(kept);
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
        ObLu lu{node_, kCfNoeud, 42, ObGetListText(n), ObGetListText(n)};
        EXPECT_FALSE(ObLire(c.h, &lu, nullptr, true));
        EXPECT_EQ(lu.classe, 0u);
        EXPECT_FALSE(ObLire(c.h, &lu, "Read", true));
        EXPECT_EQ(lu.type, nullptr);
        EXPECT_EQ(lu.classe, 0u);
        EXPECT_EQ(lu.ident, kObSansIdent);
        EXPECT_EQ(lu.textes, nullptr);
        EXPECT_EQ(lu.chaine, nullptr);
        UInt32 classe = 0;
        Point pos, centre;
        EXPECT_FALSE(ObGetPosCentre(c.h, &classe, &pos, &centre));
        EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob Noeud incorrect object", "Ob GetIdent incorrect object",
                                                           "Check incorrect object", "Read incorrect object"}));
    }
    ObLu lu{};
    EXPECT_FALSE(ObLire(nullptr, &lu, nullptr, true));
    EXPECT_FALSE(ObLire(nullptr, &lu, "Read", true));
    EXPECT_EQ(lu.ident, kObSansIdent);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"Read param NULL"});
    /* The node itself is untouched by all this, and read whole in one go:
     * its labels only when asked for. */
    EXPECT_EQ(ObIsLive(n), 1);
    EXPECT_EQ(ObNoeud(n), 1);
    EXPECT_EQ(ObGetIdent(n), 42u);
    ASSERT_TRUE(ObLire(n, &lu, "Read", true));
    EXPECT_EQ(lu.type, node_);
    EXPECT_EQ(lu.classe, static_cast<UInt32>(kCfNoeud));
    EXPECT_EQ(lu.ident, 42u);
    EXPECT_NE(lu.textes, nullptr);
    EXPECT_EQ(lu.textes, ObGetListText(n));
    ASSERT_TRUE(ObLire(n, &lu, "Read", false));
    EXPECT_EQ(lu.ident, 42u);
    EXPECT_EQ(lu.textes, nullptr);
    ASSERT_TRUE(ObLire(n, &lu, nullptr, false));
    EXPECT_EQ(lu.type, node_);
    EXPECT_EQ(lu.classe, static_cast<UInt32>(kCfNoeud));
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

/* An object is made with the lists it fills from its making (an arc's
 * chain); the lists that many objects of a model leave empty (the
 * connection points, which an arc or a label seldom has, labels, a box's
 * ports, the places of deleted labels, an alias group) are made when first
 * asked for or first filled, once, not when only read, and every list goes
 * with its object. */
TEST_F(ObjetTest, AnObjectIsMadeWithTheListsItFillsAndTheOthersWhenFirstAskedFor)
{
    TypeObjet *arc = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
    /* Lists in existence, from ListeTrace. */
    auto lists = [&] {
        ListeTrace();
        const std::vector<std::string> lines = take_messages();
        const std::string label = "nombre de listes  = ";
        EXPECT_EQ(lines.size(), 2u);
        return lines.empty() ? -1 : std::stoi(lines[0].substr(label.size()));
    };
    const int start = lists();
    Objet n = nullptr, b = nullptr, p = nullptr, a = nullptr, l = nullptr, alias = nullptr;
    const Point p1 = {30, 50}, p2 = {120, 230};
    struct Step {
        const char *what;
        std::function<void()> act;
        int made;
    } steps[] = {
        {"a node", [&] { n = node(node_, 1); }, 0},
        {"a box", [&] { b = node(box_, 2); }, 0},
        {"a port", [&] { p = node(port_, 3); }, 0},
        {"an arc: its chain and its ends' connection points", [&] { a = ArCreerArc(arc, 4, n, b, &p1, &p2, 0, 0); },
         3},
        {"the arc's connection points, read", [&] { EXPECT_EQ(ObGetListePtcLue(a), nullptr); }, 0},
        {"the arc's connection points, asked for", [&] { EXPECT_EQ(NbElementListe(ObGetListePtc(a)), 0); }, 1},
        {"the same again", [&] { EXPECT_EQ(ObGetListePtcLue(a), ObGetListePtc(a)); }, 0},
        {"the arc's labels", [&] { EXPECT_NE(ArGetListText(a), nullptr); }, 1},
        {"the arc's labels read again or walked",
         [&] {
             EXPECT_EQ(ObGetListText(a), ArGetListText(a));
             EXPECT_EQ(ObParcoursText(+[](void *, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                          std::intptr_t, std::intptr_t, std::intptr_t,
                                          std::intptr_t) -> std::intptr_t { return 1; },
                                      n),
                       0);
         },
         0},
        {"the box's ports", [&] { EXPECT_NE(NoGetListPort(b), nullptr); }, 1},
        {"the box's ports again", [&] { EXPECT_EQ(NoGetListPort(b), NoGetListPort(b)); }, 0},
        {"the node's saved label places", [&] { EXPECT_NE(NoGetListPosText(n), nullptr); }, 1},
        {"the arc's saved label places", [&] { EXPECT_NE(ObGetListPosText(a), nullptr); }, 1},
        {"both again", [&] { EXPECT_EQ(ObGetListPosText(n), NoGetListPosText(n)); (void)ArGetListPosText(a); }, 0},
        {"a label's place looked for on the port: none kept, nothing made",
         [&] {
             Point pos;
             EXPECT_EQ(ObTETakePos(&pos, p, comment_), 1);
         },
         0},
        {"a label: its owner's labels", [&] { l = label(n, comment_); }, 1},
        {"its alias on the box: the box's labels and the group", [&] { alias = ObTEMakeAlias(l, b); }, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const int before = lists();
        s.act();
        EXPECT_EQ(lists() - before, s.made);
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(ObFindMain(alias), l);
    EXPECT_EQ(ObFindMain(n), nullptr);
    EXPECT_EQ(ObParcoursAlias(+[](void *, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 1; },
                              n),
              0);
    ObSupprime(a);
    destroy_node(n);
    destroy_node(b);
    destroy_node(p);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    EXPECT_EQ(lists(), start);
}

} // namespace
} // namespace lorvo_test

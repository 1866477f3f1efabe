/* Arcs: their points on their ends' borders, bend points, hits and end
 * shapes, over the whole editor on the X server: what the arcs tell the
 * view and the routing is heard through the spies, which run the real
 * functions. */
#include "tests/model/feuille_fixture.h"

#include "editor/model/geometrie.h"
#include "editor/model/objetpi.h"
#include "editor/model/fenetre.h"
#include "editor/protocol/modele.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

using ArcTest = FeuilleViewTest;

/* The end procedures of the arc type: each notes its call and the segment
 * it was given. */
std::vector<std::string> g_ends;
std::vector<std::pair<Point, Point>> g_bouts;

void bout(const char *nom, Point *segment, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    g_bouts.push_back({segment[0], segment[1]});
    g_ends.push_back(std::string(nom) + " " + std::to_string(aLaFin) + " " + std::to_string(longueur) + " " +
                     std::to_string(largeur) + " " + std::to_string(retrait));
}

void bout1(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout1", segment, aLaFin, longueur, largeur, retrait);
}

void bout2(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout2", segment, aLaFin, longueur, largeur, retrait);
}

TEST_F(ArcTest, ANewArcHasTwoPointsOnItsEndsBorders)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    std::vector<Handle> pts = chain(a);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(ArGetNbSegments(a), 1);
    EXPECT_EQ(ArHasPI(a), 0);
    EXPECT_EQ(ArPtGetSortie(pts[0]), 1);
    EXPECT_EQ(ArPtGetSortie(pts[1]), 0);
    Point d;
    ArPtGetPositionPtc(pts[0], &d);
    EXPECT_EQ(str(d), "(20,60)"); /* the right side of n */
    ArPtGetPositionPtc(pts[1], &d);
    EXPECT_EQ(str(d), "(20,0)"); /* the left side of m */
    /* A horizontal segment: its rectangle is 6 high. */
    EXPECT_EQ(str(reinterpret_cast<Ptc *>(*pts[0])->rect), "(17,60,23,200)");
    EXPECT_EQ(str(reinterpret_cast<Ptc *>(*pts[1])->rect), "(0,0,0,0)");
    Rect r;
    ArGetRectApproche(&r, a);
    EXPECT_EQ(str(r), "(14,54,26,206)");
    EXPECT_EQ(ArGetObjDepart(a), n);
    EXPECT_EQ(ArGetObjArrivee(a), m);
    EXPECT_EQ(ArGetLigneDep(a), 1);
    EXPECT_EQ(ArGetLigneArr(a), 2);
    EXPECT_EQ(ArGetArc(pts[1]), a);
    EXPECT_EQ(ArPtGetPtOppose(pts[0]), pts[1]);
    EXPECT_EQ(ArPtGetPtOppose(pts[1]), pts[0]);
    EXPECT_EQ(list_elements(ObGetListePtc(n)), std::vector<void *>{pts[0]});
    EXPECT_TRUE(take_errors().empty());
}

/* The lines an object's writer hands over. */
std::vector<std::string> g_ecrites;

void ecrire(MContext *, const char *texte, SInt32 longueur)
{
    g_ecrites.emplace_back(texte, static_cast<std::size_t>(longueur));
}

/* A writer reads an arc with one check of it, its chain of points with it,
 * and finds the ends through the points, each checked as ArGetObjDepart
 * checks it: a chain that holds no point there writes no line, with the
 * same refusal. */
TEST_F(ArcTest, AnArcIsWrittenThroughItsChainsCheckedPoints)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    Liste *chaine = reinterpret_cast<Arc *>(*a)->chaine;
    ObLu lu{};
    ASSERT_TRUE(ObLire(a, &lu, "Read", true));
    EXPECT_EQ(lu.chaine, chaine);
    EXPECT_EQ(lu.classe, static_cast<UInt32>(kCfArc));
    /* Without the block's further fields, or for a node, no chain. */
    ASSERT_TRUE(ObLire(a, &lu, "Read", false));
    EXPECT_EQ(lu.chaine, nullptr);
    ASSERT_TRUE(ObLire(n, &lu, "Read", true));
    EXPECT_EQ(lu.chaine, nullptr);
    const std::string bouts = "," + std::to_string(ObGetIdent(n)) + "," + std::to_string(ObGetIdent(m)) + ")";
    g_ecrites.clear();
    ASSERT_EQ(PrGetVEKO(a, ecrire, false), noErr);
    ASSERT_FALSE(g_ecrites.empty());
    EXPECT_EQ(g_ecrites.front().rfind("CA(", 0), 0u) << g_ecrites.front();
    EXPECT_NE(g_ecrites.front().find(bouts), std::string::npos) << g_ecrites.front();
    EXPECT_TRUE(take_errors().empty());

    /* The first point replaced in the chain by what is not a point. */
    const Handle premier = chain(a).front();
    Handle relache = NewHandle(sizeof(Ptc));
    ASSERT_NE(relache, nullptr);
    DisposeHandle(relache);
    struct Case {
        const char *what;
        Handle h;
    } cases[] = {
        {"a node", n},
        {"a released handle", relache},
    };
    EnleveElement(chaine, premier);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AjoutListe(chaine, c.h);
        g_ecrites.clear();
        (void)PrGetVEKO(a, ecrire, false);
        EXPECT_EQ(g_ecrites, std::vector<std::string>{}) << "no line for an arc without its first end";
        EXPECT_EQ(take_errors(), std::vector<std::string>{"ArPtGetObjetApp incorrect object"});
        EXPECT_EQ(ArGetObjDepart(a), nullptr);
        EXPECT_EQ(take_errors(), std::vector<std::string>{"ArPtGetObjetApp incorrect object"})
            << "the arc module refuses it alike";
        EnleveElement(chaine, c.h);
    }
    AjoutListe(chaine, premier);
    g_ecrites.clear();
    ASSERT_EQ(PrGetVEKO(a, ecrire, false), noErr);
    ASSERT_FALSE(g_ecrites.empty());
    EXPECT_NE(g_ecrites.front().find(bouts), std::string::npos) << g_ecrites.front();
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(ArcTest, RectangleBorderPointsKeepOffTheCorners)
{
    Objet n = node({100, 100}, nullptr, "n");
    const Rect r = {100, 100, 120, 140}; /* 40 wide, 20 high */
    NoSetRect(n, &r);
    struct Case {
        Point own, other, offset;
    } cases[] = {
        {{110, 120}, {110, 500}, {10, 40}}, /* straight to the right: own v kept */
        {{100, 120}, {110, 500}, {1, 40}},  /* own v at the top */
        {{120, 120}, {110, 500}, {19, 40}}, /* at the bottom */
        {{110, 120}, {110, -50}, {10, 0}},  /* to the left */
        {{110, 140}, {-50, 120}, {0, 39}},  /* above, own h at the right */
        {{110, 100}, {500, 120}, {20, 1}},  /* below, own h at the left */
    };
    for (const Case &c : cases) {
        Point own = c.own, other = c.other, out;
        ArGetBordureRect(&out, n, &own, &other);
        EXPECT_EQ(str(out), str(c.offset)) << str(c.own) << str(c.other);
    }
    /* A label: top-left when the arc comes from above its middle. */
    Objet l = label(n, comment_);
    NoSetPos(l, Point{200, 300});
    /* The label's size is what the text tool measured of "hello". */
    Point size;
    ObTEGetTaille(&size, l);
    ASSERT_GT(size.v, 1);
    ASSERT_GT(size.h, 0);
    const SInt16 middle = static_cast<SInt16>(200 + size.v / 2);
    Point other = {static_cast<SInt16>(middle - 1), 0}, out;
    ArGetBordureText(&out, l, nullptr, &other);
    EXPECT_EQ(str(out), "(0,0)");
    other.v = middle;
    ArGetBordureText(&out, l, nullptr, &other);
    EXPECT_EQ(str(out), str(Point{size.v, 0}));
    /* A circle: half the width about the centre. */
    Rect c = {0, 0, 20, 40};
    other = {-50, 20};
    ArGetBordureCercleRect(&out, &c, &other);
    EXPECT_EQ(str(out), "(0,20)");
}

TEST_F(ArcTest, InsertingBendPointsSplitsTheSegmentBeforeTheEnd)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    calls();
    PIAjoutePI(sheet_, a, 100, 80, 1, -1);
    Objet pi1 = static_cast<Objet>(ListePremier(sheet_->pis));
    name(pi1, "pi1");
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "m"}));
    std::vector<Handle> pts = chain(a);
    EXPECT_EQ(ArPtGetSortie(pts[1]), 0);
    EXPECT_EQ(ArPtGetSortie(pts[2]), 1);
    EXPECT_EQ(list_elements(ObGetListePtc(pi1)), (std::vector<void *>{pts[1], pts[2]}));
    EXPECT_EQ(ObGetSel(pi1), 0);
    EXPECT_EQ(ArGetNbSegments(a), 2);
    EXPECT_EQ(ArHasPI(a), 1);
    EXPECT_EQ(ObPIGetArc(pi1), a);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FnMAJ a 2", "FnMAJ a 4", "FnMAJ 99999 1",
                                                         "Rt1Routage a"}));
    PIAjoutePI(sheet_, a, 150, 80, 0, 5);
    Objet pi2 = static_cast<Objet>(ListePremier(sheet_->pis));
    name(pi2, "pi2");
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi1", "pi1", "pi2", "pi2", "m"}));
    Point before, after;
    ArGetPtEntourant(&before, &after, pi1);
    EXPECT_EQ(str(before), "(20,60)");
    EXPECT_EQ(str(after), "(82,152)"); /* pi2's centre */
    std::vector<Objet> walked;
    ArParcoursPI(
        a,
        [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(o));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&walked));
    EXPECT_EQ(walked, (std::vector<Objet>{pi1, pi2}));
    int segments = 0;
    ArParcoursSegment(
        a,
        [](void *, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            ++*reinterpret_cast<int *>(v);
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&segments));
    EXPECT_EQ(segments, 3);
    /* The bend point next to m: nearly horizontal within 3. */
    UInt16 result = 9;
    const SInt16 tolerances[2] = {3, 3};
    EXPECT_EQ(ArGetPIAligned(a, m, &result, tolerances), pi2);
    EXPECT_EQ(result, 0);
    const SInt16 wide[2] = {70, 3};
    EXPECT_EQ(ArGetPIAligned(a, m, &result, wide), pi2);
    EXPECT_EQ(result, 1);
    /* With bend points an arc cannot be extracted. */
    take_messages();
    EXPECT_EQ(ArExtract(a), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"ArExtract:Il n'y a pas qu'un segment"});
    EXPECT_EQ(chain(a).size(), 6u);
    /* Removing the first leaves start, pi2, end. */
    FePasseObjet(pi1, sheet_, kFeEnleve);
    ArSupprimePI(pi1);
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "pi2", "pi2", "m"}));
    EXPECT_EQ(ObIsLive(pi1), 0);
    Objet plain = arc(n, m, "plain");
    EXPECT_EQ(ArGetPIAligned(plain, m, &result, wide), nullptr);
    EXPECT_EQ(result, 0);
}

/* Fails the allocations of one size; any other goes to the Memory Manager. */
using NewHandleProc = Handle (*)(Size);
NewHandleProc g_real_newhandle = nullptr;
Size g_failing_size = -1;

Handle failing_newhandle(Size size)
{
    return size == g_failing_size ? nullptr : g_real_newhandle(size);
}

TEST_F(ArcTest, AnArcToAReleasedObjectIsRefusedWhole)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    FePasseObjet(m, sheet_, kFeEnleve);
    ObSupprime(m);
    take_errors();
    calls();
    const Point p1 = {20, 30}, p2 = {20, 230};
    for (auto ends : {std::pair<Objet, Objet>{n, m}, std::pair<Objet, Objet>{m, n}}) {
        EXPECT_EQ(ArCreerArc(arc_, 90, ends.first, ends.second, &p1, &p2, 0, 0), nullptr);
        EXPECT_EQ(take_errors(), std::vector<std::string>{"ArCreerArc incorrect object"});
    }
    EXPECT_EQ(NbElementListe(ObGetListePtc(n)), 0) << "the live end is joined to nothing";
    EXPECT_EQ(calls(), std::vector<std::string>{});
}

TEST_F(ArcTest, AFailedInsertionLeavesTheArcAsItWas)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    Rect before;
    ArGetRectApproche(&before, a);
    g_real_newhandle = reinterpret_cast<NewHandleProc>(NGetTrapAddress(0x22, kOSTrapType));
    g_failing_size = sizeof(Ptc);
    NSetTrapAddress(as_proc(&failing_newhandle), 0x22, kOSTrapType);
    calls();
    PIAjoutePI(sheet_, a, 100, 80, 1, -1);
    Objet other = ArCreerArc(arc_, 90, n, m, nullptr, nullptr, 0, 0);
    const Point p1 = {20, 30}, p2 = {20, 230};
    Objet other2 = ArCreerArc(arc_, 90, n, m, &p1, &p2, 0, 0);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(g_real_newhandle), 0x22, kOSTrapType);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(other2, nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ar:hPtc==NULL", "Ar:hPtc==NULL"}));
    EXPECT_EQ(calls(), std::vector<std::string>{});
    EXPECT_EQ(owners(a), (std::vector<std::string>{"n", "m"}));
    EXPECT_EQ(NbElementListe(sheet_->pis), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(n)), 1);
    Rect after;
    ArGetRectApproche(&after, a);
    EXPECT_EQ(str(after), str(before));
}

TEST_F(ArcTest, PrioritiesHitsAndPointsOnTheArc)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({200, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    ArSetPriority(a, 3);
    ArSetPriorityAutomatic(a, 0);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 1);
    ArSetPriority(a, 0x102);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 2);
    EXPECT_EQ(ArGetPriority(a), 1);
    ArSetPriority(a, 0);
    EXPECT_EQ(ArGetPriority(a), 0);
    ArSetPriorityAutomatic(a, 1);
    EXPECT_EQ(reinterpret_cast<Arc *>(*a)->priorite, 2);

    /* The segment runs from (40,59) to (200,201) on the diagonal-ish line. */
    std::vector<Handle> pts = chain(a);
    Point p1, p2;
    ArPtGetPosFen(&p1, pts[0]);
    ArPtGetPosFen(&p2, pts[1]);
    Point probe = {120, 130}, foot;
    OpGetPointDroite(&foot, &p1, &p2, &probe);
    EXPECT_EQ(ArDistanceCorrect(a, &foot), 1);
    /* Walk away from the line along its normal until the test fails. */
    int last_hit = -1;
    for (int k = 0; k <= 6; k++) {
        Point q = {static_cast<SInt16>(foot.v - k), static_cast<SInt16>(foot.h + k)};
        if (ArDistanceCorrect(a, &q))
            last_hit = k;
    }
    EXPECT_EQ(last_hit, 2); /* 2 * 1.41 < 3 <= 3 * 1.41 */
    Point out;
    ArGetPointSurArc(&out, a, &probe);
    Rect r;
    ObGetRect(&r, a);
    EXPECT_EQ(out.v + r.top, foot.v);
    EXPECT_EQ(out.h + r.left, foot.h);
    /* Hit test of objects under a point. */
    EXPECT_EQ(ActionObjetSous(a, &foot, nullptr), reinterpret_cast<std::intptr_t>(a));
    Point off = {static_cast<SInt16>(foot.v - 6), static_cast<SInt16>(foot.h + 6)};
    EXPECT_EQ(ActionObjetSous(a, &off, nullptr), 0);
    Point inside = {10, 10};
    Liste *hits = CreerListe();
    EXPECT_EQ(ActionObjetSous(n, &inside, hits), 0);
    EXPECT_EQ(list_elements(hits), std::vector<void *>{n});
    ViderListe(hits);
    DetruireListe(hits);

    /* Not an arc: the output is defined all the same. */
    out = {7, 7};
    ArGetPointSurArc(&out, n, &probe);
    EXPECT_EQ(str(out), "(0,0)");
    EXPECT_EQ(ArDistanceCorrect(n, &probe), 0);
    EXPECT_EQ(ArGetNbSegments(n), 0);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ar GetPointSurArc incorrect object",
                                                       "ArCalculRectApproche incorrect object",
                                                       "ArGetNbSegments incorrect object"}));
}

TEST_F(ArcTest, AnArcCanEndOnAnotherArc)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet o = node({200, 100}, nullptr, "o");
    Objet a = arc(n, m, "a");
    Objet b = arc_onto(o, a, {20, 130});
    ASSERT_NE(b, nullptr);
    Point end;
    ArPtGetPosFen(&end, ArGetPtcArrivee(b));
    EXPECT_EQ(str(end), "(20,130)"); /* on a's line */
    EXPECT_EQ(NbElementListe(ObGetListePtc(a)), 1);
    ArSupprime(b);
    EXPECT_EQ(NbElementListe(ObGetListePtc(a)), 0);
}

TEST_F(ArcTest, TheChordInPixelsPointsAtTheObject)
{
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    PIAjoutePI(sheet_, a, 100, 300, 0, -1); /* ignored by the chord */
    /* At half scale in the view: the arc's ends (20,60) and (20,200) of
     * the sheet are (10,30) and (10,100) of the window. */
    ASSERT_TRUE(FnSetEchelle(view_, 50));
    Rect r;
    ArGetLastSegmentReel(&r, a, m, view_);
    EXPECT_EQ(str(r), "(10,30,10,100)");
    ArGetLastSegmentReel(&r, a, n, view_);
    EXPECT_EQ(str(r), "(10,100,10,30)");
}

TEST_F(ArcTest, EndShapesByPlacementAndScale)
{
    CfSetDessinBouts(arc_, bout1, bout2);
    const Rect first = {0, 0, 0, 100}, middle = {0, 100, 0, 200}, last = {0, 200, 0, 300};
    auto info = [&](SInt16 t1, SInt16 pos1, SInt16 t2, SInt16 pos2) {
        arc_->bouts[0] = t1;
        arc_->bouts[1] = pos1;
        arc_->bouts[2] = 10;
        arc_->bouts[3] = 6;
        arc_->bouts[4] = 2;
        arc_->bouts[5] = t2;
        arc_->bouts[6] = pos2;
        arc_->bouts[7] = 8;
        arc_->bouts[8] = 4;
        arc_->bouts[9] = 0;
    };
    struct Case {
        const char *name;
        SInt16 t1, pos1, t2, pos2, scale;
        std::vector<std::string> calls;
        std::vector<std::string> segments;
    } cases[] = {
        {"start", 1, 2, 0, 0, 100, {"Bout1 0 10 6 2"}, {"(0,0)(0,100)"}},
        {"end", 1, 1, 0, 0, 100, {"Bout1 1 10 6 2"}, {"(0,200)(0,300)"}},
        {"middle, centred", 1, 3, 0, 0, 100, {"Bout1 1 10 6 2"}, {"(0,100)(0,155)"}},
        {"both, scale 50", 1, 1, 2, 2, 50, {"Bout1 1 5 3 1", "Bout2 0 4 2 0"}, {"(0,200)(0,300)", "(0,0)(0,100)"}},
        {"scale 33", 1, 1, 0, 0, 33, {"Bout1 1 3 1 0"}, {"(0,200)(0,300)"}},
        {"none", 0, 1, 0, 1, 100, {}, {}},
        {"end 1 drawn for end 2's sake", 0, 1, 2, 2, 100, {"Bout1 1 10 6 2", "Bout2 0 8 4 0"},
         {"(0,200)(0,300)", "(0,0)(0,100)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        info(c.t1, c.pos1, c.t2, c.pos2);
        g_ends.clear();
        g_bouts.clear();
        ArDessineBout(arc_, &first, &middle, &last, nullptr, c.scale);
        EXPECT_EQ(g_ends, c.calls);
        std::vector<std::string> segments;
        for (auto &s : g_bouts)
            segments.push_back(str(s.first) + str(s.second));
        EXPECT_EQ(segments, c.segments);
    }
    info(1, 7, 1, 9);
    g_ends.clear();
    take_messages();
    ArDessineBout(arc_, &first, &middle, &last, nullptr, 100);
    EXPECT_EQ(g_ends, std::vector<std::string>{});
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# ERROR: ArDessineBout unknown posF1 = 7",
                                                         "# ERROR: ArDessineBout unknown posF2 = 9"}));

    /* A one-segment arc: first, middle and last are the same segment, in
     * the view's pixels. */
    info(1, 3, 1, 2);
    Objet n = node({0, 0}, nullptr, "n");
    Objet m = node({0, 200}, nullptr, "m");
    Objet a = arc(n, m, "a");
    /* At double scale: (20,60) and (20,200) of the sheet are (40,120) and
     * (40,400) of the window, and the ends are drawn twice as large. */
    ASSERT_TRUE(FnSetEchelle(view_, 200));
    g_ends.clear();
    g_bouts.clear();
    ArDessineFleche(a, 4, view_);
    ASSERT_EQ(g_bouts.size(), 2u);
    EXPECT_EQ(str(g_bouts[1].first) + str(g_bouts[1].second), "(40,120)(40,400)");
    EXPECT_EQ(str(g_bouts[0].first), "(40,120)");
    EXPECT_EQ(g_ends, (std::vector<std::string>{"Bout1 1 20 12 4", "Bout2 0 16 8 0"}));
    CfSetDessinBouts(arc_, nullptr, nullptr);
}


} // namespace
} // namespace lorvo_test

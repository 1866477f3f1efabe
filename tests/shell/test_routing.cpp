/* Routing in a real graph window over the real model: the queues and the
 * task "Rout", pass 1 dropping bend points that no longer bend their arc,
 * pass 2 spreading arc ends over a node's faces by its route codes, the
 * wait for the end of routing, objects whose routing never ends, and a
 * model built and moved by its command lines whose arc ends follow. */
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/sheet_support.h"
#include "tests/shell/tool_choice.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/objette.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cursor.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/rt_interne.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/ui/control.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The wait reasons raised each time a node was re-organised. */
std::vector<SInt16> g_attentes;
void organiserEnNotant(Objet objet)
{
    g_attentes.push_back(CuGetWaitCount());
    RT2ReOrganise(objet);
}

std::vector<std::string> g_lignes;
void ecrivain(MContext *, const char *texte, SInt32 longueur)
{
    g_lignes.emplace_back(texte, static_cast<std::size_t>(longueur));
}

class EdgeRouting : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        ObInit();
        WiInit();
        DrInit();
        SuInit();
        PrInit();
        Rt1Init();
        g_attentes.clear();
        g_lignes.clear();
        g_OffScreenAvailable = 1;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        place_ = noeudType("Place", 1, {40, 60}, {20, 30}, {2, 2, 2, 2});
        carre_ = noeudType("Square", 2, {40, 40}, {20, 20}, {3, 3, 3, 3});
        etroit_ = noeudType("Narrow", 3, {12, 12}, {6, 6}, {2, 2, 2, 2});
        arc_ = CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(arc_, nullptr);
        nommer(arc_, "Arc");
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        pi_ = CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1);
        ASSERT_NE(pi_, nullptr);
        nommer(pi_, "Bend");
        CfCreerCaract(pi_, Point{4, 4}, Point{2, 2}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        /* The document is read: its changes reach its views from now on. */
        FiFinRoutage(fichier_, feuille_);
        x_pump(100);
        (void)take_console();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        RtFileVide();
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }
    /* Size, centre and the drawing of a plain rectangle. */
    static void dessiner(TypeObjet *t, Point taille, Point centre)
    {
        CfCreerCaract(t, taille, centre, CfCreerMiseValeur(), CfCreerMiseValeur(), EsGetProcDessin(3));
    }
    void nommer(TypeObjet *t, const std::string &nom)
    {
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        MFAttachToGroup(formalism_, t, 15);
    }
    /* A node type with its route codes (top, bottom, right, left) and the
     * re-organisation the esthetics would give it. */
    TypeObjet *noeudType(const std::string &nom, SInt16 no, Point taille, Point centre, std::vector<UInt32> r)
    {
        TypeObjet *t = CfCreerTypeObjetNC(kCfNoeud, no, 3, 0, 1, 0, 0, 0, 0, r[0], r[1], r[2], r[3]);
        EXPECT_NE(t, nullptr);
        nommer(t, nom);
        dessiner(t, taille, centre);
        const bool tous1 = std::all_of(r.begin(), r.end(), [](UInt32 c) { return c == 1; });
        CfSetOrganise(t, tous1 ? RT2ReOrganiseMini : RT2ReOrganise);
        return t;
    }
    Objet noeud(TypeObjet *t, SInt16 v, SInt16 h) { return put_node(feuille_, t, v, h); }
    static Point centre(Objet o) { return object_centre(o); }
    Objet relier(Objet a, Objet b) { return put_arc_between_centres(feuille_, arc_, a, b); }
    /* The end of the arc at the object, relative to its top-left corner. */
    static Handle bout(Objet arc, Objet objet)
    {
        return ArGetObjDepart(arc) == objet ? ArGetPtcDepart(arc) : ArGetPtcArrivee(arc);
    }
    static Point relatif(Objet arc, Objet objet)
    {
        Point p = {-1, -1};
        ArPtGetPositionPtc(bout(arc, objet), &p);
        return p;
    }
    static std::string pt(Point p) { return std::to_string(p.v) + "," + std::to_string(p.h); }
    static std::vector<Objet> file(Liste *l) { return ListeCopieDe<Objet>(l); }
    bool filesVides() const
    {
        return NbElementListe(RtEtat().file1) == 0 && NbElementListe(RtEtat().file2) == 0;
    }
    std::vector<Objet> pis(Objet arc)
    {
        std::vector<Objet> v;
        ArParcoursPI(
            arc,
            [](void *p, std::intptr_t l, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
               std::intptr_t, std::intptr_t) -> std::intptr_t {
                reinterpret_cast<std::vector<Objet> *>(l)->push_back(static_cast<Objet>(p));
                return 0;
            },
            reinterpret_cast<std::intptr_t>(&v));
        return v;
    }
    /* Only the arcs' ends at this node are re-organised, by one step of
     * the task. */
    void reorganiser(Objet n)
    {
        ASSERT_TRUE(filesVides());
        Rt2Routage(n);
        EXPECT_EQ(RtTache(), 1);
        EXPECT_TRUE(filesVides());
    }
    OSErr lire(const std::string &ligne)
    {
        std::vector<char> exacte(ligne.begin(), ligne.end());
        g_CommandFrom = kFromFile;
        return DaReceptionMessage(&contexte_, exacte.data(), static_cast<SInt32>(exacte.size()));
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *place_ = nullptr;
    TypeObjet *carre_ = nullptr;
    TypeObjet *etroit_ = nullptr;
    TypeObjet *arc_ = nullptr;
    TypeObjet *pi_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

TEST_F(EdgeRouting, StartUpRegistersTheTaskAndTheQueuesTakeEachObjectOnce)
{
    std::vector<std::string> noms;
    SInt16 compteur = -1;
    for (SqBackground t : ListeCopieDe<SqBackground>(SqGetTaches())) {
        noms.push_back(from_p((**t).name));
        if (noms.back() == "Rout")
            compteur = (**t).counter;
    }
    EXPECT_EQ(std::count(noms.begin(), noms.end(), "Rout"), 1);
    EXPECT_EQ(compteur, 1);

    Objet a = noeud(place_, 100, 50), b = noeud(place_, 100, 300);
    Objet x = relier(a, b);
    RtFileVide();
    ObResetRout(x);
    Rt1Routage(x);
    Rt1Routage(x);
    Rt2Routage(a);
    Rt2Routage(a);
    Rt2Routage(b);
    EXPECT_EQ(file(RtEtat().file1), std::vector<Objet>{x});
    EXPECT_EQ(file(RtEtat().file2), (std::vector<Objet>{a, b}));
    EXPECT_NE(ObGetRout(x), 0);
    /* Withdrawn, an object is no longer marked: it may be queued again. */
    RtEnleveRoutage(a);
    RtEnleveRoutage(x);
    EXPECT_TRUE(file(RtEtat().file1).empty());
    EXPECT_EQ(file(RtEtat().file2), std::vector<Objet>{b});
    EXPECT_EQ(ObGetRout(a), 0);
    EXPECT_EQ(ObGetRout(x), 0);
    Rt2Routage(a);
    EXPECT_EQ(file(RtEtat().file2), (std::vector<Objet>{b, a}));
}

TEST_F(EdgeRouting, PassOneDropsABendPointThatNoLongerBendsTheArc)
{
    struct Cas {
        SInt16 ecart;
        bool reste;
    };
    for (const Cas c : {Cas{2, false}, Cas{4, true}, Cas{-2, false}, Cas{-4, true}}) {
        Objet a = noeud(place_, 100, 50), b = noeud(place_, 100, 300);
        Objet x = relier(a, b);
        RtWaitEndRouting(feuille_);
        /* The straight arc runs level with the nodes' centres, v 120. */
        const SInt16 v = static_cast<SInt16>(120 + c.ecart);
        PIAjoutePI(feuille_, x, 198, static_cast<SInt16>(v - 2), 1, -1);
        ASSERT_EQ(pis(x).size(), 1u) << c.ecart;
        Objet pi = pis(x).front();
        Point pos, ctr;
        ObGetPos(&pos, pi);
        ObGetCentre(&ctr, pi);
        ASSERT_EQ(pt(Point{static_cast<SInt16>(pos.v + ctr.v), static_cast<SInt16>(pos.h + ctr.h)}),
                  std::to_string(v) + ",200");
        EXPECT_EQ(file(RtEtat().file1), std::vector<Objet>{x});
        RtWaitEndRouting(feuille_);
        EXPECT_EQ(pis(x).size(), c.reste ? 1u : 0u) << c.ecart;
        EXPECT_EQ(ListeCopieDe<Objet>(feuille_->pis).size(), c.reste ? 1u : 0u) << c.ecart;
        if (!c.reste) {
            EXPECT_FALSE(ObIsLive(pi));
        }
        EXPECT_TRUE(filesVides());
        SuSupprime(&a, vue_);
        SuSupprime(&b, vue_);
    }
    EXPECT_EQ(take_console(), "");
}

TEST_F(EdgeRouting, ThreeArcsLeavingTheTopAreSpreadLeftToRight)
{
    /* The node is 60 wide: its top takes the ends at 15, 30 and 45, in the
     * order of the directions they leave to. */
    Objet n = noeud(place_, 200, 200);
    Objet gauche = noeud(place_, 50, 50), dessus = noeud(place_, 50, 200), droite = noeud(place_, 50, 350);
    Objet ad = relier(n, droite), ag = relier(n, gauche), ab = relier(n, dessus);
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    EXPECT_EQ(pt(relatif(ag, n)), "0,15");
    EXPECT_EQ(pt(relatif(ab, n)), "0,30");
    EXPECT_EQ(pt(relatif(ad, n)), "0,45");
    /* The one straight above is fixed by its alignment; the others not. */
    EXPECT_EQ(ArGetPriority(ab), 1);
    EXPECT_EQ(ArGetPriority(ag), 0);
    EXPECT_EQ(ArGetPriority(ad), 0);
    EXPECT_EQ(take_console(), "");
}

TEST_F(EdgeRouting, AFixedArcSplitsTheFaceForTheOthers)
{
    /* An arc to the node straight above is fixed at the middle, 30; the
     * one to the upper left shares the part left of it: 15. With an
     * explicit priority, an arc that is not aligned is fixed too. */
    Objet n = noeud(place_, 200, 200);
    Objet dessus = noeud(place_, 50, 200), gauche = noeud(place_, 50, 20);
    Objet ab = relier(n, dessus), ag = relier(n, gauche);
    RtWaitEndRouting(feuille_);
    EXPECT_EQ(pt(relatif(ab, n)), "0,30");
    EXPECT_EQ(pt(relatif(ag, n)), "0,15");

    ArSetPriority(ag, 1);
    Objet loin = noeud(place_, 40, 0);
    Objet al = relier(n, loin);
    RtWaitEndRouting(feuille_);
    /* Two fixed ends over the face: 20 and 40 in the order of their
     * directions; the other arc gets the middle of the part before the
     * first. */
    EXPECT_EQ(pt(relatif(ag, n)), "0,20");
    EXPECT_EQ(pt(relatif(ab, n)), "0,40");
    EXPECT_EQ(pt(relatif(al, n)), "0,10");
    EXPECT_EQ(take_console(), "");
}

TEST_F(EdgeRouting, TheArcsAfterAFixedOneShareThePartOfTheFaceBeyondIt)
{
    /* Fixed at 30, the arc straight above splits the top: the two arcs to
     * its right share 30 to 60, at 30 + 30 × i / 3. */
    Objet n = noeud(place_, 200, 200);
    Objet dessus = noeud(place_, 50, 200), d1 = noeud(place_, 50, 300), d2 = noeud(place_, 50, 380);
    Objet a2 = relier(n, d2), ab = relier(n, dessus), a1 = relier(n, d1);
    RtWaitEndRouting(feuille_);
    EXPECT_EQ(pt(relatif(ab, n)), "0,30");
    EXPECT_EQ(pt(relatif(a1, n)), "0,40");
    EXPECT_EQ(pt(relatif(a2, n)), "0,50");
}

TEST_F(EdgeRouting, ArcsFromALabelInsideItsNodeLeaveFromItsLinesOnTheNodesBorder)
{
    /* A label {205,210,235,250} inside the node {200,200,240,260}: from
     * the label as a whole an arc leaves at the middle of the node's
     * bottom; from its line 2, on the node's side toward the arc, level
     * with the middle of the line; such an arc reaches its node 7 below
     * the top, on the side it comes from. */
    TypeObjet *texte = CfCreateTextObject();
    ASSERT_NE(texte, nullptr);
    nommer(texte, "Text");
    AttributT *at = AtCreerAttributT(P("body"), "body", 4, "c", 1, nullptr, 0, 0, kAtASauvegarder);
    ASSERT_NE(at, nullptr);
    at->inObject = 1;
    CfAddAttributT(place_, at);
    Objet n = noeud(place_, 200, 200), m = noeud(place_, 300, 400), b = noeud(place_, 350, 200);
    Objet l = CreerObjetTE(n, texte, Point{205, 210}, at);
    ASSERT_NE(l, nullptr);
    ObTESetTaille(l, Point{30, 40});
    FePasseObjet(l, feuille_, kFeInsere);
    const Point pl = centre(l), pm = centre(m), pb = centre(b);
    Objet a2 = ArCreerArc(arc_, FeGetNextIdent(feuille_), l, m, &pl, &pm, 2, 0);
    Objet a0 = ArCreerArc(arc_, FeGetNextIdent(feuille_), l, b, &pl, &pb, 0, 0);
    ASSERT_TRUE(a2 && a0);
    FePasseObjet(a2, feuille_, kFeInsere);
    FePasseObjet(a0, feuille_, kFeInsere);
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    SInt16 police = 0, taille = 0, style = 0, ligne = 0;
    AtGetFontInfo(&police, &taille, &style, &ligne, at);
    ASSERT_GT(ligne, 0);
    EXPECT_EQ(pt(relatif(a0, l)), "35,20");
    EXPECT_EQ(pt(relatif(a2, l)), std::to_string(ligne + ligne / 2) + ",50");
    EXPECT_EQ(pt(relatif(a2, m)), "7,0");
    /* Routing found nothing wrong (the label's measure is the text tool's,
     * not built here). */
    const std::string console = take_console();
    EXPECT_EQ(console.find("text not inside"), std::string::npos) << console;
    EXPECT_EQ(console.find("RT"), std::string::npos) << console;
}

TEST_F(EdgeRouting, ManyArcsOnAShortFaceMeetAtItsMiddleOnlyBetweenTheSameTwoObjects)
{
    /* Five arcs between the same two nodes on a top 12 long: 12 / 5 is
     * within 3, so all go to its middle. */
    Objet n = noeud(etroit_, 200, 200), m = noeud(etroit_, 100, 150);
    std::vector<Objet> arcs;
    for (int i = 0; i < 5; ++i)
        arcs.push_back(relier(n, m));
    RtWaitEndRouting(feuille_);
    for (Objet a : arcs)
        EXPECT_EQ(pt(relatif(a, n)), "0,6");

    /* Toward two different nodes they are spread at 12 × i / 6. */
    Objet p = noeud(etroit_, 200, 400), q = noeud(etroit_, 100, 350), r = noeud(etroit_, 100, 353);
    std::vector<Objet> autres;
    for (int i = 0; i < 5; ++i)
        autres.push_back(relier(p, i < 3 ? q : r));
    RtWaitEndRouting(feuille_);
    std::multiset<SInt16> h;
    for (Objet a : autres) {
        EXPECT_EQ(relatif(a, p).v, 0);
        h.insert(relatif(a, p).h);
    }
    EXPECT_EQ(h, (std::multiset<SInt16>{2, 4, 6, 8, 10}));
}

TEST_F(EdgeRouting, EachRouteCodePlacesTheEndsOfItsFace)
{
    /* One arc on the top of a node 60 wide and 40 high, its end first put
     * at (0, 7); one step of pass 2 with each code. */
    struct Cas {
        std::vector<UInt32> codes;
        const char *attendu;
    };
    const std::vector<Cas> cas = {
        {{1, 2, 2, 2}, "0,7"},  /* left where it is */
        {{4, 1, 1, 1}, "0,30"}, /* middle */
        {{5, 1, 1, 1}, "0,0"},  /* corner */
        {{6, 1, 1, 1}, "0,60"}, /* the other corner */
        {{3, 3, 3, 3}, "0,30"}, /* not square: all at the middles */
        {{9, 1, 1, 1}, "0,7"},  /* unknown: left, and said */
    };
    SInt16 no = 20;
    for (const Cas &c : cas) {
        TypeObjet *t = noeudType("Coded" + std::to_string(no), no, {40, 60}, {20, 30}, c.codes);
        ++no;
        CfSetOrganise(t, RT2ReOrganise);
        Objet n = noeud(t, 200, 200), m = noeud(t, 50, 180);
        Objet a = relier(n, m);
        RtWaitEndRouting(feuille_);
        (void)take_console();
        Point sept = {0, 7};
        ArPtSetPositionPtc(bout(a, n), &sept);
        reorganiser(n);
        EXPECT_EQ(pt(relatif(a, n)), c.attendu) << c.codes[0];
        const std::string console = take_console();
        if (c.codes[0] == 9)
            EXPECT_NE(console.find("### RT2 ReOrganiseFace: Unknown *pRoute = 9"), std::string::npos) << console;
        else
            EXPECT_EQ(console, "") << c.codes[0];
    }
}

TEST_F(EdgeRouting, ASquareNodeOfCircleCodesTakesTheEndsOnItsInscribedCircle)
{
    /* The other node keeps its end where pass 1 put it. */
    TypeObjet *immobile = noeudType("Still", 41, {40, 40}, {20, 20}, {1, 1, 1, 1});
    Objet n = noeud(carre_, 200, 200), m = noeud(immobile, 40, 100);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    /* The circle of radius 20 about the centre (220, 220), toward the
     * other end of the arc. */
    Point autre;
    ArPtGetPosFen(&autre, ArPtGetPtOppose(bout(a, n)));
    const double dv = autre.v - 220.0, dh = autre.h - 220.0, d = std::hypot(dv, dh);
    const Point p = relatif(a, n);
    EXPECT_NEAR(p.v, 20 + 20 * dv / d, 1.0) << pt(autre);
    EXPECT_NEAR(p.h, 20 + 20 * dh / d, 1.0) << pt(autre);
    EXPECT_LT(p.v, 20);
    EXPECT_LT(p.h, 20);
}

TEST_F(EdgeRouting, RoundedRectanglesTallerThanWideTakeTheCodesOfTheTurnedFaces)
{
    /* Form 5, 60 high and 40 wide: the top takes the right face's code. */
    TypeObjet *t = CfCreerTypeObjetNC(kCfNoeud, 30, 5, 0, 1, 0, 0, 0, 0, 1, 1, 4, 1);
    ASSERT_NE(t, nullptr);
    nommer(t, "Rounded");
    dessiner(t, Point{60, 40}, Point{30, 20});
    CfSetOrganise(t, RT2ReOrganise);
    Objet n = noeud(t, 200, 200), m = noeud(t, 20, 190);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    EXPECT_EQ(pt(relatif(a, n)), "0,20");
}

TEST_F(EdgeRouting, AllCodesOneNeverMovesAnEndInPassTwo)
{
    TypeObjet *t = noeudType("Still", 40, {40, 60}, {20, 30}, {1, 1, 1, 1});
    Objet n = noeud(t, 200, 200), m = noeud(t, 50, 180);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    Point sept = {0, 7};
    ArPtSetPositionPtc(bout(a, n), &sept);
    reorganiser(n);
    EXPECT_EQ(pt(relatif(a, n)), "0,7");

    /* Re-organised without being queued, it says so; queued after its
     * deletion was asked, it is deleted. */
    (void)take_console();
    RT2ReOrganiseMini(n);
    EXPECT_NE(take_console().find("### RT2TestAndResetObject:g_listeDesNoeuds ne contient pas :"), std::string::npos);
    Objet seul = NoCreerObjet(t, FeGetNextIdent(feuille_), Point{300, 300});
    ASSERT_NE(seul, nullptr);
    Rt2Routage(seul);
    ObSupprime(seul);
    EXPECT_TRUE(ObIsLive(seul)) << "only marked while queued";
    EXPECT_EQ(RtTache(), 1);
    EXPECT_FALSE(ObIsLive(seul));
    EXPECT_TRUE(filesVides());
}

TEST_F(EdgeRouting, AnAlignedBendPointFollowsTheEndItStoodInLineWith)
{
    /* The end moves along the top from where pass 1 put it to the middle:
     * the bend point straight above it moves by as much. */
    Objet n = noeud(place_, 200, 200), m = noeud(place_, 40, 400);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    Point p7 = {0, 7};
    ArPtSetPositionPtc(bout(a, n), &p7);
    ArCalculRectComplet(a);
    PIAjoutePI(feuille_, a, 205, 120, 1, -1);
    ASSERT_EQ(pis(a).size(), 1u);
    RtFileVide();
    ObResetRout(a);
    reorganiser(n);
    EXPECT_EQ(pt(relatif(a, n)), "0,30");
    Point pos;
    ObGetPos(&pos, pis(a).front());
    EXPECT_EQ(pt(pos), "120,228");
}

TEST_F(EdgeRouting, WaitingRoutesASheetToTheEndUnderTheWaitCursorWithoutDrawing)
{
    CfSetOrganise(place_, organiserEnNotant);
    Objet n = noeud(place_, 200, 200), m = noeud(place_, 50, 50);
    Objet a = relier(n, m);
    WindowPtr w = FnGetWindow(vue_);
    SetPort(w);
    ValidRect(&w->portRect);
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    EXPECT_EQ(g_attentes, (std::vector<SInt16>{1, 1}));
    EXPECT_EQ(CuGetWaitCount(), 0);
    EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));

    /* The task, outside a wait, shows what it changes. */
    Point p7 = {0, 7};
    ArPtSetPositionPtc(bout(a, n), &p7);
    ValidRect(&w->portRect);
    Rt2Routage(n);
    EXPECT_EQ(RtTache(), 1);
    EXPECT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));
    EXPECT_EQ(RtTache(), 0);

    RtWaitEndRouting(nullptr);
    EXPECT_NE(take_console().find("### RtWaitEndRouting:pFeuille==NULL"), std::string::npos);
}

TEST_F(EdgeRouting, AnObjectWhoseRoutingNeverEndsIsDroppedWithAMessage)
{
    /* A type with nothing to re-organise its nodes: they would stay queued
     * for ever. */
    TypeObjet *t = noeudType("Stuck", 50, {40, 60}, {20, 30}, {2, 2, 2, 2});
    CfSetOrganise(t, nullptr);
    Objet n = noeud(t, 200, 200), m = noeud(place_, 50, 50);
    relier(n, m);
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    EXPECT_EQ(ObGetRout(n), 0);
    std::string console = take_console();
    EXPECT_NE(console.find("### RtWaitEndRouting:routing of an object never ends, dropped"), std::string::npos)
        << console;

    /* The task drops it the same way, and goes idle. */
    Rt2Routage(n);
    EXPECT_EQ(RtTache(), 1);
    EXPECT_TRUE(filesVides());
    console = take_console();
    EXPECT_NE(console.find("### Rt Tache:routing of an object never ends, dropped"), std::string::npos) << console;
    EXPECT_EQ(RtTache(), 0);
}

TEST_F(EdgeRouting, AnObjectTakenOutOfItsSheetWhileQueuedIsFreedByItsDeletion)
{
    Objet n = noeud(place_, 200, 200);
    Rt2Routage(n);
    FePasseObjet(n, feuille_, kFeEnleve);
    EXPECT_TRUE(filesVides());
    ObSupprime(n);
    EXPECT_FALSE(ObIsLive(n));
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
}

TEST_F(EdgeRouting, AnObjectFreedWhileQueuedLeavesTheQueues)
{
    /* A freed object left queued would be routed by the next wait or
     * step, through a handle that may by then be another object's, with
     * a type whose formalism went with its sheet. The sheet is closed
     * last. */
    for (const bool fermer : {false, true}) {
        SCOPED_TRACE(fermer ? "the sheet closed" : "a node out of its sheet freed");
        Objet n = noeud(place_, 200, 200), m = noeud(place_, 50, 50), seul = noeud(place_, 300, 300);
        Objet a = relier(n, m);
        Rt1Routage(a);
        Rt2Routage(m);
        if (fermer) {
            close_graph_document(fichier_);
            fichier_ = nullptr;
        } else {
            FePasseObjet(seul, feuille_, kFeEnleve);
            Rt2Routage(seul);
            ObDetruireObjet(seul);
        }
        const std::vector<Objet> file2 = file(RtEtat().file2);
        EXPECT_EQ(std::count(file2.begin(), file2.end(), seul), 0);
        if (fermer) {
            EXPECT_TRUE(filesVides());
            EXPECT_EQ(RtTache(), 0);
        }
        (void)take_console();
        RtFileVide();
    }
}

TEST_F(EdgeRouting, TheTaskTakesItsPassTwoObjectAfterPassOne)
{
    /* Routing the arc queues its two ends; the same step re-organises the
     * first of them, which was not queued when the step began. */
    Objet n = noeud(place_, 200, 200), m = noeud(place_, 50, 50);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    Rt1Routage(a);
    ASSERT_TRUE(file(RtEtat().file2).empty());
    EXPECT_EQ(RtTache(), 1);
    EXPECT_TRUE(file(RtEtat().file1).empty());
    EXPECT_EQ(file(RtEtat().file2), std::vector<Objet>{m});
    EXPECT_EQ(RtTache(), 1);
    EXPECT_TRUE(filesVides());
    EXPECT_EQ(RtTache(), 0);
}

TEST_F(EdgeRouting, AnArcDeletedWhileQueuedLeavesTheQueuesConsistent)
{
    Objet n = noeud(place_, 200, 200), m = noeud(place_, 50, 50);
    Objet a = relier(n, m);
    RtWaitEndRouting(feuille_);
    Rt1Routage(a);
    SuSupprime(&a, vue_);
    ASSERT_EQ(a, nullptr);
    int pas = 0;
    while (RtTache() && pas < 10)
        ++pas;
    EXPECT_TRUE(filesVides());
    EXPECT_TRUE(ListeCopieDe<Objet>(feuille_->arcs).empty());
    EXPECT_EQ(NbElementListe(ObGetListePtc(n)), 0);
    EXPECT_EQ(NbElementListe(ObGetListePtc(m)), 0);
}

TEST_F(EdgeRouting, AModelMovedByItsCommandLinesHasItsArcEndsFollowThroughTheTask)
{
    /* Built and moved by command lines; the task "Rout" of the shell's
     * loop does the routing. */
    for (const std::string l : {"CN(5:Place,1)", "CN(5:Place,2)", "PO(1,200,200)", "PO(2,200,50)",
                                "CA(3:Arc,3,1,2)"})
        ASSERT_EQ(lire(l), noErr) << l << take_console();
    auto courir = [this] {
        for (int i = 0; i < 100 && !filesVides(); ++i)
            if (!SqParcoursTaches(true))
                (void)SqParcoursTaches(false);
        return filesVides();
    };
    ASSERT_TRUE(courir());
    Objet n1 = FeGetObjet(feuille_, 1), n2 = FeGetObjet(feuille_, 2), a = FeGetObjet(feuille_, 3);
    ASSERT_TRUE(n1 && n2 && a);
    /* Node 2 straight above node 1: the arc leaves 1's top middle. */
    EXPECT_EQ(pt(relatif(a, n1)), "0,30");
    EXPECT_EQ(pt(relatif(a, n2)), "40,30");
    /* Node 2 moved to the right of node 1, level with it. */
    ASSERT_EQ(lire("PO(2,400,200)"), noErr) << take_console();
    EXPECT_EQ(file(RtEtat().file1), std::vector<Objet>{a});
    ASSERT_TRUE(courir());
    EXPECT_EQ(pt(relatif(a, n1)), "20,60");
    EXPECT_EQ(pt(relatif(a, n2)), "20,0");
    Point p1, p2;
    ArPtGetPosFen(&p1, bout(a, n1));
    ArPtGetPosFen(&p2, bout(a, n2));
    EXPECT_EQ(pt(p1), "220,260");
    EXPECT_EQ(pt(p2), "220,400");
    /* The arc's text, written back, names its ends as the model has them. */
    ASSERT_EQ(PrGetVEKO(a, ecrivain, true), noErr);
    ASSERT_FALSE(g_lignes.empty());
    EXPECT_EQ(g_lignes.front(), "CA(3:Arc,3,1,2)");
}

} // namespace
} // namespace lorvo_test

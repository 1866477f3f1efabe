/* What follows a move in a real graph window: the labels of an arc keep
 * their place beside the segment they were nearest to, the bend point lined
 * up with a moved end moves along the line, a label centred on its node
 * stays centred; a changed label's aliases take its text; the balloon help
 * of the window's parts. Drags are typed by xdotool. */
#include "tests/shell/tools_fixture.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/geometrie.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/shell/graphwin.h"

#include <cmath>
#include <cstdlib>

namespace lorvo_test {
namespace {

class LabelsFollow : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        Liste *types = MFGetListeTypeObjet(formalism_);
        selecteur_ = CfGetTypeObjet(types, kCfSelecteur);
        ASSERT_NE(selecteur_, nullptr);
        /* The labels' type with its looks, as a formalism makes it. */
        texte_ = CfCreateTextObject();
        ASSERT_NE(texte_, nullptr);
        MFAttachToGroup(formalism_, texte_, 15);
        pi_ = type(CfCreerTypeObjetNC(kCfPI, 5, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend", {4, 4}, {2, 2});
        arcType_ = type(CfCreerTypeObjetCO(4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Flow", {0, 0}, {0, 0});
        nom_ = AtCreerAttributT(P("Label"), "Label", 5, "Label", 5, "", 0, 0, UInt16(kAtAffichable | kAtInteractif));
        ASSERT_NE(nom_, nullptr);
        AtSetFontInfo(nom_, 3, 12, 0, 15);
        CfAddAttributT(arcType_, nom_);
        a_ = noeud_en(node_, Point{100, 100});
        b_ = noeud_en(node_, Point{100, 400});
        FnViderSelection(vue_);
        announced().clear();
    }
    Objet arc(Objet de, Objet vers)
    {
        const Point p = centre(de), q = centre(vers);
        Objet x = ArCreerArc(arcType_, ObGetNextIdent(feuille_, arcType_), de, vers, &p, &q, 0, 0);
        EXPECT_NE(x, nullptr);
        FnPasseObjet(vue_, x, 1);
        return x;
    }
    /* A bend point centred on the model point, put into the arc's last
     * segment. */
    Objet coude(Objet x, Point c)
    {
        Objet pi = CreerObjetPI(pi_, c, 0, -1);
        EXPECT_NE(pi, nullptr);
        Point o;
        ObGetCentre(&o, pi);
        NoSetPos(pi, Point{SInt16(c.v - o.v), SInt16(c.h - o.h)});
        EXPECT_EQ(ArInserePI(feuille_, pi, x, ArGetPtcArrivee(x), 0), 1);
        FnPasseObjet(vue_, pi, 1);
        return pi;
    }
    /* A label of the arc, 20 high and 60 wide, centred on the model point. */
    Objet label(Objet x, Point c)
    {
        Objet l = CreerObjetTE(x, texte_, Point{0, 0}, nom_);
        EXPECT_NE(l, nullptr);
        ObTESetLib(l, "rate");
        ObTESetTaille(l, Point{20, 60});
        NoSetPos(l, Point{SInt16(c.v - 10), SInt16(c.h - 30)});
        FnPasseObjet(vue_, l, 1);
        return l;
    }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    static Point centre(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        return Point{SInt16(p.v + c.v), SInt16(p.h + c.h)};
    }
    static Point milieu(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
    /* Where a point lies beside a segment, in plain floating point: the
     * fraction along it and the signed distance from its line. */
    struct Place {
        double t, d;
    };
    static Place place(Point p1, Point p2, Point p)
    {
        const double dx = p2.h - p1.h, dy = p2.v - p1.v, l = std::hypot(dx, dy);
        const double t = ((p.h - p1.h) * dx + (p.v - p1.v) * dy) / (l * l);
        const double d = ((p.h - p1.h) * dy - (p.v - p1.v) * dx) / l;
        return {t, d};
    }
    static std::pair<Point, Point> segment(Objet x, int n)
    {
        std::vector<Handle> chaine = ListeCopieDe<Handle>(reinterpret_cast<Arc *>(*x)->chaine);
        Point p, q;
        ArPtGetPosFen(&p, chaine[std::size_t(2 * n)]);
        ArPtGetPosFen(&q, chaine[std::size_t(2 * n + 1)]);
        return {p, q};
    }
    TypeObjet *selecteur_ = nullptr;
    TypeObjet *texte_ = nullptr;
    TypeObjet *pi_ = nullptr;
    TypeObjet *arcType_ = nullptr;
    AttributT *nom_ = nullptr;
    Objet a_ = nullptr;
    Objet b_ = nullptr;
};

TEST_F(LabelsFollow, ALabelOfAnArcKeepsItsPlaceBesideTheArcWhenANodeIsDragged)
{
    Objet x = arc(a_, b_);
    Objet l = label(x, Point{80, 250});
    const auto [p1, p2] = segment(x, 0);
    const Place avant = place(p1, p2, milieu(l));
    ASSERT_GT(avant.t, 0.2);
    ASSERT_LT(avant.t, 0.8);
    ASSERT_GT(std::abs(avant.d), 10.0);
    const Point l0 = milieu(l);
    const Point de = px(centre(a_));
    glisser(selecteur_, de, {Point{SInt16(de.v + 60), SInt16(de.h + 10)}, Point{SInt16(de.v + 121), SInt16(de.h + 2)}});
    ASSERT_GE(centre(a_).v, 200) << "the node moved down " << take_console();
    const auto [q1, q2] = segment(x, 0);
    const Place apres = place(q1, q2, milieu(l));
    EXPECT_NEAR(apres.t, avant.t, 0.02);
    EXPECT_NEAR(apres.d, avant.d, 2.0);
    EXPECT_NE(milieu(l).v, l0.v) << "the label moved with its arc";
    EXPECT_EQ(ObGetSel(l), 0);
    /* The label drawn at its new place, by the text tool as its view
     * draws it: ink there, beside the arc. */
    Rect r;
    ObGetRect(&r, l);
    FnMapRectReel(&r, vue_);
    ASSERT_TRUE(photo("label_follows_node.png"));
    WindowPtr w = FnGetWindow(vue_);
    SetPort(w);
    TtDessine(l, &r, 0, 1, vue_);
    x_pump(50);
    gui_window *gw = lg_window_gui_window(w);
    EXPECT_GT(x_non_white_pixels(gw, r.left, r.top, r.right - r.left, r.bottom - r.top), 0);
    EXPECT_TRUE(x_screenshot(gw, testing::TempDir() + "label_follows_node_drawn.png"));
}

TEST_F(LabelsFollow, TheNearestSegmentIsTheOneTheLabelLiesBesideAndItFollowsThatSegment)
{
    /* An L: a to the corner on the level, then down to c. The label lies
     * 20 below the middle of the level segment; it also projects onto the
     * start of the upright one, 100 away. */
    Objet c = noeud_en(node_, Point{300, 300});
    Objet x = arc(a_, c);
    Objet pi = coude(x, Point{100, 300});
    ASSERT_EQ(ArGetNbSegments(x), 2);
    /* The ends on the borders facing the corner: a's right side, c's top. */
    Rect ra, rc;
    ObGetRect(&ra, a_);
    ObGetRect(&rc, c);
    const Point droite = {SInt16(100 - ra.top), SInt16(ra.right - ra.left)};
    const Point haut = {0, SInt16(300 - rc.left)};
    ArPtSetPositionPtc(ArGetPtcDepart(x), &droite);
    ArPtSetPositionPtc(ArGetPtcArrivee(x), &haut);
    FnViderSelection(vue_);
    Objet l = label(x, Point{120, 200});
    ArCalculateRelativeTextPostion(l);
    SInt16 seg = 0, a = 0, b = 0;
    UInt32 genre = 0;
    ObTEGetRelativePos(&seg, &genre, &a, &b, l);
    EXPECT_EQ(seg, 1);
    EXPECT_EQ(genre, UInt32(kOpSur));
    /* The down arrow moves a by a grid step; the bend point lined up with
     * it on the level follows down, so the whole level segment moves: the
     * label moves with it and the upright segment is shorter. */
    const Point l0 = milieu(l), pi0 = centre(pi);
    FnSelectObject(vue_, a_);
    ClMove(31, vue_, false, false, false, false);
    EXPECT_EQ(centre(pi).v, pi0.v + 10) << "the bend point followed its end " << take_console();
    EXPECT_EQ(centre(pi).h, pi0.h);
    EXPECT_EQ(milieu(l).v, l0.v + 10);
    EXPECT_NEAR(milieu(l).h, l0.h, 1);
    EXPECT_EQ(ObGetContrainte(pi), 0) << "the temporary constraints are reset";
    /* Moved to the right, a takes nothing of the bend point along (it
     * follows upright moves only): the level segment is shorter, and the
     * label keeps its place along it. */
    ClMove(29, vue_, false, false, false, false);
    EXPECT_EQ(centre(pi).v, pi0.v + 10);
    EXPECT_EQ(centre(pi).h, pi0.h);
    const auto [p1, p2] = segment(x, 0);
    const Place ici = place(p1, p2, milieu(l));
    EXPECT_GT(ici.t, 0.3);
    EXPECT_LT(ici.t, 0.7);
    EXPECT_NEAR(std::abs(ici.d), 20.0, 2.0);
}

TEST_F(LabelsFollow, ThePlaceAlongAnArcAnswersForItsSegmentsAndFailsApart)
{
    Objet c = noeud_en(node_, Point{300, 300});
    Objet x = arc(a_, c);
    (void)coude(x, Point{100, 300});
    const auto s1 = segment(x, 0), s2 = segment(x, 1);
    struct Cas {
        const char *quoi;
        SInt16 segment;
        SInt16 genre;
        bool trouve;
        std::pair<Point, Point> sur;
    };
    const Cas cas[] = {
        {"the first", 1, SInt16(kOpSur), true, s1},
        {"0, the middle one of two: the first", 0, SInt16(kOpSur), true, s1},
        {"past the count: the last", 9, SInt16(kOpSur), true, s2},
        {"before the segment: no place", 1, SInt16(kOpAvant), false, s1},
        {"past the segment: no place", 2, SInt16(kOpApres), false, s2},
        {"a negative number", -1, SInt16(kOpSur), false, s1},
    };
    for (const Cas &k : cas) {
        Point p = {-7, -7};
        const bool ok = ClCalculatePosText(&p, x, k.segment, k.genre, 512, 0);
        EXPECT_EQ(ok, k.trouve) << k.quoi;
        if (!k.trouve)
            continue;
        /* Halfway along, on the line. */
        const Place ici = place(k.sur.first, k.sur.second, p);
        EXPECT_NEAR(ici.t, 0.5, 0.01) << k.quoi;
        EXPECT_NEAR(ici.d, 0.0, 1.0) << k.quoi;
    }
    (void)take_console();
    Point p = {-7, -7};
    EXPECT_FALSE(ClCalculatePosText(&p, a_, 0, SInt16(kOpSur), 512, 0)) << "a node has no segments";
    EXPECT_NE(take_console().find("not an edge"), std::string::npos);
}

TEST_F(LabelsFollow, TheFollowUpOfALabelAsksForALabelOfAnArc)
{
    AttributT *at = AtCreerAttributT(P("Name"), "Name", 4, "Name", 4, "", 0, 0, UInt16(kAtAffichable));
    CfAddAttributT(node_, at);
    Objet l = CreerObjetTE(a_, texte_, Point{50, 50}, at);
    ASSERT_NE(l, nullptr);
    FnPasseObjet(vue_, l, 1);
    const std::string avant = rect(l);
    struct Cas {
        const char *quoi;
        void (*appel)(Objet);
        Objet objet;
        const char *message;
    };
    const Cas cas[] = {
        {"relative place of a node", ArCalculateRelativeTextPostion, a_, "Ar CalculateRelativeTextPostion not a label"},
        {"relative place of a node's label", ArCalculateRelativeTextPostion, l,
         "Ar CalculateRelativeTextPostion: not a label of an edge"},
        {"follow-up of a node's label", ClActionMoveText, l, "Cl ActionMoveText: not a label of an edge"},
    };
    for (const Cas &k : cas) {
        (void)take_console();
        k.appel(k.objet);
        EXPECT_NE(take_console().find(k.message), std::string::npos) << k.quoi;
        EXPECT_EQ(rect(l), avant) << k.quoi;
    }
}

TEST_F(LabelsFollow, ALabelCentredOnItsNodeStaysCentredWhenTheNodeMoves)
{
    AttributT *at = AtCreerAttributT(P("Name"), "Name", 4, "Name", 4, "", 0, 0, UInt16(kAtAffichable));
    CfAddAttributT(node_, at);
    Objet l = CreerObjetTE(a_, texte_, Point{0, 0}, at);
    ASSERT_NE(l, nullptr);
    ObTESetLib(l, "P1");
    ObTESetTaille(l, Point{12, 22});
    const Point c = centre(a_);
    NoSetPos(l, Point{SInt16(c.v - 6), SInt16(c.h - 10)});
    FnPasseObjet(vue_, l, 1);
    ASSERT_EQ(TtIsCentered(l), 1);
    FnSelectObject(vue_, a_);
    for (SInt16 touche : {SInt16(29), SInt16(31)}) {
        ClMove(touche, vue_, false, false, false, false);
        const Point n = centre(a_);
        Point p;
        ObGetPos(&p, l);
        EXPECT_EQ(p.v, n.v - 6) << touche;
        EXPECT_EQ(p.h, n.h - 10) << touche;
    }
    EXPECT_EQ(centre(a_).v, c.v + 10);
    EXPECT_EQ(centre(a_).h, c.h + 10);
}

TEST_F(LabelsFollow, AChangedLabelGivesItsTextAndSizeToItsAliasesAndIsAnnounced)
{
    Objet x = arc(a_, b_);
    Objet l = label(x, Point{80, 250});
    Objet y = arc(b_, a_);
    Objet alias = ObTEMakeAlias(l, y);
    ASSERT_NE(alias, nullptr) << take_console();
    ObTESetLib(l, "fast");
    ObTESetTaille(l, Point{20, 44});
    announced().clear();
    ClModifText(vue_, l);
    EXPECT_STREQ(ObTEGetLib(alias), "fast");
    Point t;
    ObTEGetTaille(&t, alias);
    EXPECT_EQ(t.v, 20);
    EXPECT_EQ(t.h, 44);
    EXPECT_EQ(announced(), creation_lines(l));
    /* Not a label: nothing happens. */
    announced().clear();
    ClModifText(vue_, a_);
    EXPECT_TRUE(announced().empty());
}

TEST_F(LabelsFollow, TheBalloonHelpItemOfEachPartOfTheGraphWindow)
{
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    x_pump(50);
    ASSERT_EQ(FrontWindow(), w);
    WiWindowRec *rec = WiParFenetre(w);
    ASSERT_NE(rec, nullptr);
    const std::pair<SInt16, SInt16> parts[] = {
        {kWiContenu, 0}, {kWiBarreV, 22}, {kWiBarreH, 21}, {kWiReduire, 18},
        {kWiAgrandir, 19}, {kWiLoupe, 20}, {kWiMessage, 51}, {kWiCrayon, 52},
    };
    for (const auto &[part, aide] : parts) {
        Rect r;
        WiGetRect(&r, rec, part);
        const Point dedans = {SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
        EXPECT_EQ(WiGetWindowIndexAndHotRect(dedans), aide) << part;
    }
    /* The grow box's corner belongs to no part. */
    const Rect p = w->portRect;
    EXPECT_EQ(WiGetWindowIndexAndHotRect(Point{SInt16(p.bottom - 2), SInt16(p.right - 2)}), 0);
}

} // namespace
} // namespace lorvo_test

/* A node dragged with the selector in a real graph window, typed on the X
 * server by xdotool: the routing task puts the arc's ends on the faces
 * that now look at each other, the model's own writer gives the moved
 * node's new place in the model's text, and that text, read back into
 * the emptied sheet, routes the arc to the same attachment points. */
#include "tests/shell/model_text.h"
#include "tests/shell/tools_fixture.h"

#include "editor/model/arc.h"
#include "editor/model/suppression.h"
#include "editor/protocol/modele.h"
#include "editor/shell/routing.h"
#include "editor/shell/rt_interne.h"

#include <algorithm>

namespace lorvo_test {
namespace {

class ArcEndsAfterAMove : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        if (HasFatalFailure())
            return;
        static const bool routage = (Rt1Init(), PrInit(), true);
        (void)routage;
        selecteur_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfSelecteur);
        ASSERT_NE(selecteur_, nullptr);
        /* The faces' ends spread as a formalism's layout would have them. */
        CfSetOrganise(node_, RT2ReOrganise);
        /* An arc type with its looks, as a formalism gives it. */
        TypeObjet *flow = CfCreerTypeObjetCO(4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(flow, nullptr);
        CfCreerCaract(flow, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        arcType_ = type(flow, "Flow", {0, 0}, {0, 0});
        CfSetImportance(arcType_, 2 | kCfInteractif);
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        RtFileVide();
        MouseTools::TearDown();
    }
    static Point centre(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        return Point{SInt16(p.v + c.v), SInt16(p.h + c.h)};
    }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    /* The arc's two ends in sheet coordinates, "v,h v,h". */
    static std::string bouts(Objet arc)
    {
        Point d, a;
        ArPtGetPosFen(&d, ArGetPtcDepart(arc));
        ArPtGetPosFen(&a, ArGetPtcArrivee(arc));
        return std::to_string(d.v) + "," + std::to_string(d.h) + " " + std::to_string(a.v) + "," +
               std::to_string(a.h);
    }
    bool filesVides() const
    {
        return NbElementListe(RtEtat().file1) == 0 && NbElementListe(RtEtat().file2) == 0;
    }

    TypeObjet *selecteur_ = nullptr;
    TypeObjet *arcType_ = nullptr;
};

TEST_F(ArcEndsAfterAMove, TheModelsTextOfADraggedNodeRoutesItsArcToTheFacesThatLookAtEachOther)
{
    Objet a = noeud_en(node_, Point{100, 100});
    Objet b = noeud_en(node_, Point{100, 400});
    const Point ca = centre(a), cb = centre(b);
    Objet x = ArCreerArc(arcType_, ObGetNextIdent(feuille_, arcType_), a, b, &ca, &cb, 0, 0);
    ASSERT_NE(x, nullptr);
    FnPasseObjet(vue_, x, 1);
    FnViderSelection(vue_);
    RtWaitEndRouting(feuille_);
    ASSERT_TRUE(filesVides());
    /* Side by side: a's right middle to b's left middle (the places are
     * 40 high and 60 wide). */
    ASSERT_EQ(bouts(x), "100,130 100,370");

    /* b dragged by its middle to straight below a. */
    const Point de = px(cb);
    std::vector<Point> chemin;
    for (int k = 1; k <= 6; ++k)
        chemin.push_back(Point{SInt16(de.v + 200 * k / 6), SInt16(de.h - 300 * k / 6)});
    glisser(selecteur_, de, chemin);
    ASSERT_EQ(centre(b).v, 300) << take_console();
    ASSERT_EQ(centre(b).h, 100);
    EXPECT_EQ(centre(a).v, 100) << "only b moved";
    EXPECT_EQ(centre(a).h, 100);
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    /* a's bottom middle to b's top middle. */
    EXPECT_EQ(bouts(x), "120,100 280,100");
    ASSERT_TRUE(photo("arc_after_move.png"));

    /* The model's text: b at its new top-left corner, the arc between the
     * two by their identifiers. */
    const std::vector<std::string> texte = sheet_text(&contexte_, feuille_);
    const std::string ia = std::to_string(ObGetIdent(a)), ib = std::to_string(ObGetIdent(b)),
                      ix = std::to_string(ObGetIdent(x));
    auto contient = [&texte](const std::string &l) { return std::find(texte.begin(), texte.end(), l) != texte.end(); };
    EXPECT_TRUE(contient("PO(" + ia + ",70,80)")) << ::testing::PrintToString(texte);
    EXPECT_TRUE(contient("PO(" + ib + ",70,280)")) << ::testing::PrintToString(texte);
    EXPECT_TRUE(contient("CA(4:Flow," + ix + "," + ia + "," + ib + ")")) << ::testing::PrintToString(texte);

    /* The sheet emptied and its text read back, as a model is read from
     * its file: the arc takes the same attachment points. */
    const std::string avant = bouts(x);
    for (Objet o : {a, b}) {
        Objet n = o;
        SuSupprime(&n, vue_);
        ASSERT_EQ(n, nullptr);
    }
    ASSERT_TRUE(ListeCopieDe<Objet>(feuille_->arcs).empty());
    ASSERT_TRUE(noeuds().empty());
    RtWaitEndRouting(feuille_);
    (void)take_console();
    g_CommandFrom = kFromFile;
    for (const std::string &l : texte) {
        if (l.rfind("WI(", 0) == 0)
            continue;
        std::vector<char> exacte(l.begin(), l.end());
        EXPECT_EQ(DaReceptionMessage(&contexte_, exacte.data(), static_cast<SInt32>(exacte.size())), noErr)
            << l << take_console();
    }
    g_CommandFrom = kFromUser;
    RtWaitEndRouting(feuille_);
    EXPECT_TRUE(filesVides());
    Objet lu = FeGetObjet(feuille_, static_cast<UInt32>(std::stoul(ix)));
    ASSERT_NE(lu, nullptr);
    ASSERT_TRUE(ObIsArc(lu));
    EXPECT_EQ(bouts(lu), avant);
    EXPECT_EQ(sheet_text(&contexte_, feuille_), texte);
}

} // namespace
} // namespace lorvo_test

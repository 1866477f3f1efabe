/* The text tool and the bend-point tool in a real graph window: a label
 * added on the object under the press (inside it where its attribute says,
 * placed by a rubber line typed by xdotool otherwise), the refusals and
 * their messages, the write-protected sheet; a bend point dragged out of an
 * arc, and none when released on the segment's line. */
#include "tests/shell/tools_fixture.h"

#include "editor/shell/tt_interne.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"

namespace lorvo_test {
namespace {

class LabelAndBendTools : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        Liste *types = MFGetListeTypeObjet(formalism_);
        texte_ = CfGetTypeObjet(types, kCfTexte);
        ASSERT_NE(texte_, nullptr);
        a_ = noeud_en(node_, Point{100, 100});
        announced().clear();
    }
    /* An attribute of the type (the node's by default) that the label
     * editor may label. */
    AttributT *attribut(const std::string &nom, UInt16 drapeaux, SInt16 dedans, TypeObjet *t = nullptr)
    {
        AttributT *at = AtCreerAttributT(P(nom), nom.data(), SInt32(nom.size()), nom.data(), SInt32(nom.size()), "",
                                         0, 0, UInt16(drapeaux | kAtAffichable));
        EXPECT_NE(at, nullptr);
        at->inObject = dedans;
        AtSetDefaultPos(at, Point{-12, 0});
        CfAddAttributT(t ? t : node_, at);
        return at;
    }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    Point centre_px(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return px(Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
    }
    /* The label editor measures a label; here it is given a size and a
     * place. */
    static void montrer(Objet label, Point pos)
    {
        ObTESetTaille(label, Point{20, 60});
        NoSetPos(label, pos);
    }
    std::vector<Objet> labels() { return ListeCopieDe<Objet>(feuille_->textes); }
    TypeObjet *texte_ = nullptr;
    Objet a_ = nullptr;
};

TEST_F(LabelAndBendTools, TheTextToolRefusesWithItsMessages)
{
    struct Cas {
        const char *quoi;
        Point ou;
        const char *message;
    };
    AttributT *bloque = attribut("Locked", kAtNonModifiable, 1);
    Objet fige = CreerObjetTE(a_, texte_, Point{0, 0}, bloque);
    ASSERT_NE(fige, nullptr);
    FnPasseObjet(vue_, fige, 1);
    montrer(fige, Point{10, 400});
    const Cas cas[] = {
        {"nothing", px(Point{300, 500}), "To add text, please clic on an object."},
        {"no free attribute", centre_px(a_), "No more label available for this object"},
        {"a label that may not change", px(Point{20, 430}), "This label cannot be modified"},
    };
    std::size_t bips = 0;
    for (const Cas &c : cas) {
        cliquer(texte_, c.ou);
        const std::string console = take_console();
        EXPECT_NE(console.find(c.message), std::string::npos) << c.quoi << " " << console;
        EXPECT_EQ(tools_beeps().size(), ++bips) << c.quoi;
        EXPECT_EQ(labels().size(), 1u) << c.quoi;
    }
}

TEST_F(LabelAndBendTools, ALabelDrawnInsideItsObjectIsPlacedByTheModelAndEdited)
{
    AttributT *nom = attribut("Name", kAtASauvegarder, 1);
    /* A paste position chosen before: the new label forgets it. */
    DrClicPos(Point{200, 300});
    cliquer(texte_, centre_px(a_));
    ASSERT_EQ(labels().size(), 1u) << take_console();
    Objet l = labels().front();
    EXPECT_EQ(ObTEGetObjet(l), a_);
    EXPECT_EQ(ObTEGetAttribT(l), nom);
    EXPECT_EQ(ObTEGetToBeRouted(l), 0);
    Point attendu, pos;
    (void)ObTETakePos(&attendu, a_, nom);
    ObGetPos(&pos, l);
    EXPECT_EQ(pos.v, attendu.v);
    EXPECT_EQ(pos.h, attendu.h);
    /* The new label is being edited. */
    EXPECT_EQ(TtGetEtat().label, l);
    const Rect cadre = {0, 0, 20, 40};
    const Point d = decalage_collage(&cadre);
    EXPECT_EQ(d.v, 10);
    EXPECT_EQ(d.h, 15);
    EXPECT_EQ(from_p(WiParFenetre(FnGetWindow(vue_))->message), "Name");
    /* A press on the label edits it again once its edit has ended with a
     * text (an empty label goes when its edit ends). */
    TtKey('x', 0, 'x', TickCount());
    (void)TtSetObjetTE(nullptr, Point{0, 0}, 0);
    ASSERT_EQ(TtGetEtat().label, nullptr);
    ASSERT_EQ(labels(), std::vector<Objet>{l});
    EXPECT_STREQ(ObTEGetLib(l), "x");
    montrer(l, Point{150, 300});
    cliquer(texte_, px(Point{160, 320}));
    EXPECT_EQ(TtGetEtat().label, l);
    EXPECT_EQ(ListeCopieDe<Objet>(feuille_->selection), std::vector<Objet>{l});
}

TEST_F(LabelAndBendTools, ALabelOutsideItsObjectGoesWhereTheRubberLineIsReleased)
{
    (void)attribut("Note", 0, 0);
    const Point de = centre_px(a_);
    const Point vers = px(Point{233, 347});
    glisser(texte_, de, {Point{SInt16(de.v + 50), SInt16(de.h + 100)}, vers});
    ASSERT_EQ(labels().size(), 1u) << take_console();
    Objet l = labels().front();
    Point pos, taille;
    ObGetPos(&pos, l);
    ObTEGetTaille(&taille, l);
    /* Bottom on the release point, then on the grid. */
    EXPECT_EQ(pos.v, (233 - taille.v) / 10 * 10);
    EXPECT_EQ(pos.h, 347 / 10 * 10);
    EXPECT_TRUE(tools_beeps().empty()) << "no end test: nothing to refuse";
}

TEST_F(LabelAndBendTools, AWriteProtectedSheetRefusesAPlatformAttributeOnly)
{
    FnSetWriteDisable(vue_, refuser);
    (void)attribut("Mark", kAtASauvegarder | kAtTransmit, 1);
    cliquer(texte_, centre_px(a_));
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(tools_refusals(), std::vector<SInt16>{1});
    /* A node whose only attribute stays on the editor's side. */
    TypeObjet *autre = type(CfCreerTypeObjetNC(kCfNoeud, 7, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Hinted", {40, 60}, {20, 30});
    AttributT *local = attribut("Hint", kAtASauvegarder, 1, autre);
    Objet b = noeud_en(autre, Point{100, 300});
    cliquer(texte_, centre_px(b));
    ASSERT_EQ(labels().size(), 1u) << take_console();
    EXPECT_EQ(ObTEGetAttribT(labels().front()), local);
    EXPECT_EQ(tools_refusals().size(), 1u);
    FnSetWriteDisable(vue_, nullptr);
}

TEST_F(LabelAndBendTools, EndingAnEditDeselectsTheLabelThatWasEdited)
{
    AttributT *nom = attribut("Name", kAtASauvegarder | kAtTransmit, 1);
    Objet l = TtCreerText(vue_, nom, a_, "abc");
    ASSERT_NE(l, nullptr);
    FnSelectObject(vue_, l);
    /* No edit in progress: the selection stays. */
    ClDesactivText(vue_);
    EXPECT_NE(ObGetSel(l), 0);
    /* An edit that changed the label: ending it deselects the label. */
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{0, 0}, 0), nullptr);
    ASSERT_EQ(TtGetEtat().label, l);
    TtKey('x', 0, 'x', TickCount());
    ClDesactivText(vue_);
    EXPECT_EQ(TtGetEtat().label, nullptr);
    EXPECT_EQ(ObGetSel(l), 0);
    EXPECT_NE(std::string(ObTEGetLib(l)), "abc");
}

TEST_F(LabelAndBendTools, ADragOutOfAnArcInsertsABendPointAndNoneOnTheLine)
{
    TypeObjet *pi = type(CfCreerTypeObjetNC(kCfPI, 5, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend", {4, 4}, {2, 2});
    TypeObjet *arcType = type(CfCreerTypeObjetCO(4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Flow", {0, 0}, {0, 0});
    Objet b = noeud_en(node_, Point{100, 400});
    const Point pa = {100, 100}, pb = {100, 400};
    Objet arc = ArCreerArc(arcType, ObGetNextIdent(feuille_, arcType), a_, b, &pa, &pb, 0, 0);
    ASSERT_NE(arc, nullptr);
    FnPasseObjet(vue_, arc, 1);
    const Point milieu = px(Point{100, 250});
    /* Released 2 units off the line: nothing. */
    glisser(pi, milieu, {Point{SInt16(milieu.v + 20), SInt16(milieu.h + 5)}, Point{SInt16(milieu.v + 2), milieu.h}});
    EXPECT_EQ(ArHasPI(arc), 0) << take_console();
    EXPECT_TRUE(tools_beeps().empty());
    /* Released 60 below: a bend point there. */
    const Point vers = {SInt16(milieu.v + 60), SInt16(milieu.h + 3)};
    glisser(pi, milieu, {Point{SInt16(milieu.v + 30), milieu.h}, vers});
    ASSERT_NE(ArHasPI(arc), 0) << take_console();
    ASSERT_EQ(NbElementListe(feuille_->pis), 1);
    Objet coude = static_cast<Objet>(ListePremier(feuille_->pis));
    EXPECT_EQ(ObPIGetArc(coude), arc);
    Rect r;
    ObGetRect(&r, coude);
    Point lache = vers;
    FnMapPointLogi(&lache, vue_);
    EXPECT_TRUE(PtInRect(lache, &r)) << rect(coude);
    EXPECT_TRUE(photo("tools_bend.png"));
    /* A press beside every arc: a beep. */
    cliquer(pi, px(Point{300, 500}));
    EXPECT_EQ(tools_beeps().size(), 1u);
}

} // namespace
} // namespace lorvo_test

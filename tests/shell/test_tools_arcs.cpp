/* Arcs drawn by dragging in a real graph window, the drags typed by
 * xdotool: an arc from one node to another that the formalism allows, a
 * refused end or start beeping twice and then explaining with the alert, a
 * loop arc with its two bend points, an end always allowed on a port, the
 * write-protected sheet, and the line of a label under the mouse with a
 * font of no height. */
#include "tests/shell/tools_fixture.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/objetpi.h"

namespace lorvo_test {
namespace {

class ArcTool : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        arc_ = type(CfCreerTypeObjetCO(4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Flow", {0, 0}, {0, 0});
        CfSetImportance(arc_, 2 | kCfInteractif);
        pi_ = type(CfCreerTypeObjetNC(kCfPI, 5, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend", {4, 4}, {2, 2});
        CfSetNomClasse(node_, P("place"));
        CfSetNomClasse(box_, P("box"));
        CfSetNomClasse(arc_, P("flow"));
        /* Arcs of the type go from place to place only. */
        MFAddAutorisation(formalism_, arc_, node_, node_);
        a_ = noeud_en(node_, Point{100, 100});
        b_ = noeud_en(node_, Point{100, 300});
        announced().clear();
    }
    /* The pixel point of a model point. */
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    Point centre(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return px(Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
    }
    std::vector<std::string> alertes()
    {
        std::vector<std::string> v;
        for (const std::string &c : patched().calls)
            if (c.rfind("ParamText ", 0) == 0)
                v.push_back(c.substr(10, c.find('|') - 10));
        return v;
    }
    TypeObjet *arc_ = nullptr;
    TypeObjet *pi_ = nullptr;
    Objet a_ = nullptr;
    Objet b_ = nullptr;
};

const std::string kAlerte = "To draw an edge\rPlace the cursor on the first object, then push the mouse button and move "
                            "the cursor to the second object (without releasing the button) until the second object "
                            "has been selected.\rRelease the mouse button.";

TEST_F(ArcTool, ADragFromOneNodeToAnotherMakesTheArcAndAnnouncesIt)
{
    const Point de = centre(a_), vers = centre(b_);
    /* A paste position chosen before: the new arc forgets it. */
    DrClicPos(Point{200, 300});
    glisser(arc_, de, {Point{de.v, SInt16(de.h + 60)}, Point{vers.v, SInt16(vers.h - 10)}, vers});
    ASSERT_EQ(arcs().size(), 1u) << take_console();
    Objet arc = arcs().front();
    EXPECT_EQ(ArGetObjDepart(arc), a_);
    EXPECT_EQ(ArGetObjArrivee(arc), b_);
    EXPECT_EQ(ObGetTypeObjet(arc), arc_);
    EXPECT_EQ(sys_beeps(), 0);
    EXPECT_EQ(announced(), creation_lines(arc));
    /* The platform hears the arc of the type from a (2) to b (3). */
    EXPECT_EQ(announced(), std::vector<std::string>{"CA(4:Flow,4,2,3)"});
    const Rect cadre = {0, 0, 20, 40};
    const Point d = decalage_collage(&cadre);
    EXPECT_EQ(d.v, 10);
    EXPECT_EQ(d.h, 15);
    EXPECT_EQ(from_p(WiParFenetre(FnGetWindow(vue_))->message), "Flow");
    EXPECT_EQ(FeGetFeuilleCourante(), feuille_);
    EXPECT_TRUE(photo("tools_arc.png"));
}

TEST_F(ArcTool, RefusedEndsBeepTwiceThenShowTheAlertAndASuccessStartsTheCountAgain)
{
    Objet boite = noeud_en(box_, Point{250, 200});
    const Point de = centre(a_);
    struct Cas {
        Point vers;
        int bips;
        std::size_t alertes, arcs;
    };
    const Point vide = px(Point{250, 450});
    const Cas cas[] = {
        {vide, 1, 0, 0},           /* over nothing */
        {centre(boite), 2, 0, 0},  /* over a box that the rule does not name */
        {vide, 2, 1, 0},           /* the third failure explains */
        {vide, 2, 2, 0},
        {centre(b_), 2, 2, 1},     /* a success */
        {vide, 3, 2, 1},           /* and the count starts again */
    };
    ClEtat().echecsArrivee = 0;
    for (const Cas &c : cas) {
        glisser(arc_, de, {Point{SInt16((de.v + c.vers.v) / 2), SInt16((de.h + c.vers.h) / 2)}, c.vers});
        EXPECT_EQ(sys_beeps(), c.bips);
        EXPECT_EQ(alertes().size(), c.alertes);
        EXPECT_EQ(arcs().size(), c.arcs);
    }
    for (const std::string &a : alertes())
        EXPECT_EQ(a, kAlerte);
}

TEST_F(ArcTool, APressOnNothingBeepsTwiceThenExplainsWithoutFollowingTheMouse)
{
    ClEtat().echecsDepart = 0;
    const Point vide = px(Point{300, 500});
    for (int i = 0; i < 4; ++i)
        cliquer(arc_, vide);
    EXPECT_EQ(sys_beeps(), 2);
    EXPECT_EQ(last_beep_duration(), 2);
    EXPECT_EQ(alertes(), (std::vector<std::string>{kAlerte, kAlerte}));
    EXPECT_EQ(ClEtat().echecsDepart, 4);
    EXPECT_TRUE(arcs().empty());
}

TEST_F(ArcTool, ReleasingOnTheStartMakesALoopWithTwoBendPointsAboveAndRight)
{
    const Point de = centre(a_);
    glisser(arc_, de, {Point{SInt16(de.v - 40), SInt16(de.h + 60)}, Point{SInt16(de.v + 3), SInt16(de.h + 4)}});
    ASSERT_EQ(arcs().size(), 1u) << take_console();
    Objet arc = arcs().front();
    EXPECT_EQ(ArGetObjDepart(arc), a_);
    EXPECT_EQ(ArGetObjArrivee(arc), a_);
    std::vector<Objet> pis;
    (void)ArParcoursPI(arc,
                       [](void *pi, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
                           reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(pi));
                           return 0;
                       },
                       reinterpret_cast<std::intptr_t>(&pis));
    ASSERT_EQ(pis.size(), 2u);
    Rect r;
    ObGetRect(&r, a_);
    const SInt16 demi = SInt16(std::max(r.right - r.left, r.bottom - r.top) / 2);
    Rect p1, p2;
    ObGetRect(&p1, pis[0]);
    ObGetRect(&p2, pis[1]);
    /* Each bend point holds its place: right of the corner, then above it. */
    EXPECT_TRUE(PtInRect(Point{r.top, SInt16(r.right + demi)}, &p1)) << rect(pis[0]);
    EXPECT_TRUE(PtInRect(Point{SInt16(r.top - demi), r.right}, &p2)) << rect(pis[1]);
    EXPECT_TRUE(photo("tools_loop.png"));
}

TEST_F(ArcTool, AnArcMayEndOnAPortThatNoRuleNames)
{
    TypeObjet *port = type(CfCreerTypeObjetNC(kCfPort, 6, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port", {10, 10}, {5, 5});
    CfSetNomClasse(port, P("port"));
    Objet p = noeud_en(port, Point{250, 300});
    const Point de = centre(a_), vers = centre(p);
    glisser(arc_, de, {Point{SInt16((de.v + vers.v) / 2), SInt16((de.h + vers.h) / 2)}, vers});
    ASSERT_EQ(arcs().size(), 1u) << take_console();
    EXPECT_EQ(ArGetObjArrivee(arcs().front()), p);
    EXPECT_EQ(sys_beeps(), 0);
}

TEST_F(ArcTool, AnArcFromAPortMayEndOnAPlainNodeThatNoRuleNames)
{
    /* Arcs of the type may leave a port only for a box; a plain node is
     * still a good end. */
    TypeObjet *port = type(CfCreerTypeObjetNC(kCfPort, 6, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port", {10, 10}, {5, 5});
    CfSetNomClasse(port, P("port"));
    MFAddAutorisation(formalism_, arc_, port, box_);
    Objet p = noeud_en(port, Point{250, 200});
    Objet boite = noeud_en(box_, Point{250, 450});
    announced().clear();
    struct Cas {
        const char *quoi;
        Objet de, vers;
        bool fait;
    };
    const Cas cas[] = {
        {"port to plain node", p, b_, true},
        {"port to the box its rule names", p, boite, true},
        {"plain node to box: no rule, and the start is no port", a_, boite, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::vector<Objet> avant = arcs();
        forget_beeps();
        announced().clear();
        const Point de = centre(c.de), vers = centre(c.vers);
        glisser(arc_, de, {Point{SInt16((de.v + vers.v) / 2), SInt16((de.h + vers.h) / 2)}, vers});
        const std::vector<Objet> apres = arcs();
        if (!c.fait) {
            EXPECT_EQ(apres.size(), avant.size());
            EXPECT_EQ(sys_beeps(), 1);
            EXPECT_EQ(last_beep_duration(), 2);
            EXPECT_TRUE(announced().empty());
            continue;
        }
        ASSERT_EQ(apres.size(), avant.size() + 1) << take_console();
        Objet arc = nouveau(avant, apres);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(ArGetObjDepart(arc), c.de);
        EXPECT_EQ(ArGetObjArrivee(arc), c.vers);
        EXPECT_EQ(sys_beeps(), 0);
        EXPECT_EQ(announced(), std::vector<std::string>{"CA(4:Flow," + std::to_string(ObGetIdent(arc)) + "," +
                                                        std::to_string(ObGetIdent(c.de)) + "," +
                                                        std::to_string(ObGetIdent(c.vers)) + ")"});
    }
    EXPECT_TRUE(photo("tools_arc_from_port.png"));
}

TEST_F(ArcTool, ReleasedOverAnotherWindowNothingIsMade)
{
    /* Another window in front, over b. */
    const Point vers = centre(b_);
    Point global = vers;
    SetPort(FnGetWindow(vue_));
    LocalToGlobal(&global);
    TestWindow autre;
    MoveWindow(autre.ptr(), SInt16(global.h - 40), SInt16(global.v - 40), true);
    SelectWindow(autre.ptr());
    x_pump(200);
    const Point de = centre(a_);
    ClEtat().echecsArrivee = 0;
    glisser(arc_, de, {Point{de.v, SInt16((de.h + vers.h) / 2)}, vers});
    EXPECT_TRUE(arcs().empty());
    EXPECT_EQ(sys_beeps(), 1);
    EXPECT_EQ(last_beep_duration(), 2);
}

TEST_F(ArcTool, AWriteProtectedSheetRefusesBeforeAnyFeedback)
{
    FnSetWriteDisable(vue_, refuser);
    cliquer(arc_, centre(a_));
    EXPECT_EQ(tools_refusals(), std::vector<SInt16>{1});
    EXPECT_TRUE(arcs().empty());
    EXPECT_TRUE(announced().empty());
    FnSetWriteDisable(vue_, nullptr);
}

TEST_F(ArcTool, AnArcLeavesFromTheLineOfALabelTheMouseRestsOn)
{
    /* Arcs of the type leave one chosen line of a place's "Lines" label
     * for a place. */
    const std::string nom = "Lines";
    AttributT *lignes = AtCreerAttributT(P(nom), nom.data(), SInt32(nom.size()), nom.data(), SInt32(nom.size()), "", 0,
                                         0, UInt16(kAtASauvegarder | kAtAffichable));
    ASSERT_NE(lignes, nullptr);
    lignes->inObject = 1;
    CfAddAttributT(node_, lignes);
    MFAdd2Autorisation(formalism_, P("flow"), P("place"), P("Lines"), 2, P("place"), P(""), 0);
    Objet label = TtCreerText(vue_, lignes, a_, "one\rtwo\rthree");
    ASSERT_NE(label, nullptr);
    Rect objet, texte;
    ObGetRect(&objet, a_);
    ObGetRect(&texte, label);
    SInt16 police = 0, taille = 0, style = 0, hauteur = 0;
    AtGetFontInfo(&police, &taille, &style, &hauteur, lignes);
    ASSERT_GT(hauteur, 0);
    ASSERT_EQ((texte.bottom - texte.top) / hauteur, 3) << rect(label);
    /* The middle of a line of the label, in pixels. */
    auto milieu = [&](int ligne) {
        return px(Point{SInt16(texte.top + (ligne - 1) * hauteur + hauteur / 2), SInt16((texte.left + texte.right) / 2)});
    };
    const Point vers = centre(b_);
    for (int ligne : {2, 3}) {
        SCOPED_TRACE("line " + std::to_string(ligne));
        const std::vector<Objet> avant = arcs();
        announced().clear();
        forget_beeps();
        /* Pressed on the first line, the mouse rests on the chosen one for
         * well over the marker's 32 ticks, then leaves for b. */
        const Point la = milieu(ligne);
        const Point dehors = px(Point{milieu(ligne).v, SInt16(objet.right + 20)});
        /* While the mouse is followed, the ink of the marker beside each
         * line, left of the object: the lines whose marker was seen
         * alone. */
        gui_window *g = lg_window_gui_window(FnGetWindow(vue_));
        auto encre = [&](int l) {
            const Point m = px(Point{SInt16(texte.top + (l - 1) * hauteur + hauteur / 2), objet.left});
            return x_non_white_pixels(g, m.h - hauteur / 2 - 2, m.v - hauteur / 4 - 1, hauteur / 2 + 2, hauteur / 2 + 3);
        };
        std::vector<int> marques;
        {
            const GetMouseWatch guet([&](int) {
                /* Reading the window takes a while: not once the marker
                 * has come to the line. */
                if (!marques.empty() && marques.back() == ligne)
                    return;
                int seule = 0, vues = 0;
                for (int l = 1; l <= 3; ++l)
                    if (encre(l) > 0) {
                        seule = l;
                        ++vues;
                    }
                if (vues == 1 && (marques.empty() || marques.back() != seule))
                    marques.push_back(seule);
            });
            glisser(arc_, milieu(1), {la, la, la, la, la, la, la, la, dehors, vers, vers, vers});
        }
        /* First beside the line pressed, then beside the line rested on;
         * none once the arc is made. */
        EXPECT_EQ(marques, (std::vector<int>{1, ligne}));
        for (int l = 1; l <= 3; ++l)
            EXPECT_EQ(encre(l), 0) << "a marker left beside line " << l;
        const std::vector<Objet> apres = arcs();
        ASSERT_EQ(apres.size(), avant.size() + 1) << take_console();
        Objet arc = nouveau(avant, apres);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(ArGetObjDepart(arc), label);
        EXPECT_EQ(ArGetObjArrivee(arc), b_);
        EXPECT_EQ(ArGetLigneDep(arc), ligne);
        EXPECT_EQ(sys_beeps(), 0);
        EXPECT_EQ(announced(), std::vector<std::string>{"CA(4:Flow,-2," + std::to_string(ObGetIdent(arc)) + "," +
                                                        std::to_string(ObGetIdent(a_)) + ",5:Lines," +
                                                        std::to_string(ligne) + "," + std::to_string(ObGetIdent(b_)) +
                                                        ",,)"});
    }
    EXPECT_TRUE(photo("tools_arc_from_line.png"));
}

TEST(LabelLines, TheLineUnderAPointAndAFontOfNoHeight)
{
    const Rect zone = {100, 50, 136, 150}; /* three lines of 12 */
    struct Cas {
        SInt16 hauteur;
        Point p;
        SInt16 ligne;
    };
    const Cas cas[] = {
        {12, {90, 100}, 0},  /* above the area grown by 5 */
        {12, {96, 100}, 1},  /* in the margin above */
        {12, {111, 100}, 1}, {12, {112, 100}, 1}, {12, {113, 100}, 2}, {12, {125, 100}, 3},
        {12, {140, 100}, 3}, /* below the bottom: the last line */
        {12, {120, 160}, 0}, /* right of the area grown by 5 */
        {0, {120, 100}, 1},  /* no height: one line, no division by zero */
        {0, {140, 100}, 1},
        {-3, {101, 100}, 1},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ClLigneSous(zone, c.hauteur, c.p), c.ligne) << c.hauteur << " " << c.p.v << "," << c.p.h;
}

} // namespace
} // namespace lorvo_test

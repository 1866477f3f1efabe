/* The text tool and the bend-point tool in a real graph window: a label
 * added on the object under the press (inside it where its attribute says,
 * placed by a rubber line typed by xdotool otherwise), the refusals and
 * their messages, the write-protected sheet; a bend point dragged out of an
 * arc, and none when released on the segment's line. */
#include "tests/shell/tools_fixture.h"

#include "tests/shell/cursor_seen.h"
#include "tests/ui/menus_x_side.h"

#include "editor/shell/tt_interne.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/OSUtils.h>

#include <chrono>

namespace lorvo_test {
namespace {

/* The label pop-up as the user sees it while the Menu Manager tracks it:
 * each item's text, whether it is enabled and checked; then, a moment
 * after the pane shows, a click on the item to choose (none: Escape). */
struct PopUpAnswer {
    std::vector<std::string> items;
    std::string choose;
    struct Seen {
        bool found = false, enabled = false, checked = false;
    };
    std::vector<Seen> seen;
    bool answered = false;
    std::chrono::steady_clock::time_point shown;
    /* The pane's place on the screen. */
    XGeometry pane;
};
PopUpAnswer g_popup;

void answering_popup()
{
    if (g_popup.answered)
        return;
    std::vector<std::uintptr_t> widgets;
    for (const std::string &item : g_popup.items) {
        const std::uintptr_t w = x_popup_item("item", item.c_str());
        int x = 0, y = 0;
        if (!w || !x_widget_centre(w, &x, &y))
            return;
        widgets.push_back(w);
    }
    const auto now = std::chrono::steady_clock::now();
    if (g_popup.shown == std::chrono::steady_clock::time_point{}) {
        g_popup.shown = now;
        g_popup.seen.clear();
        for (std::uintptr_t w : widgets)
            g_popup.seen.push_back({true, x_item_sensitive(w), x_item_checked(w)});
        int x = 0, y = 0;
        (void)x_widget_centre(widgets.front(), &x, &y);
        g_popup.pane = ui_popup_at(x, y);
    }
    /* Motif takes the pointer a moment after the pane shows. */
    if (now - g_popup.shown < std::chrono::milliseconds(400))
        return;
    g_popup.answered = true;
    (void)ui_screenshot(testing::TempDir() + "tools_label_popup.png");
    const std::string xdotool = "DISPLAY=" + x_display() + " xdotool ";
    for (std::size_t i = 0; i < g_popup.items.size(); ++i)
        if (g_popup.items[i] == g_popup.choose) {
            int x = 0, y = 0;
            (void)x_widget_centre(widgets[i], &x, &y);
            x_run(xdotool + "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
            return;
        }
    x_run(xdotool + "key Escape");
}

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
    int bips = 0;
    for (const Cas &c : cas) {
        cliquer(texte_, c.ou);
        const std::string console = take_console();
        EXPECT_NE(console.find(c.message), std::string::npos) << c.quoi << " " << console;
        EXPECT_EQ(sys_beeps(), ++bips) << c.quoi;
        EXPECT_EQ(labels().size(), 1u) << c.quoi;
    }
}

TEST_F(LabelAndBendTools, ALabelDrawnInsideItsObjectIsPlacedByTheModelAndEdited)
{
    AttributT *nom = attribut("Name", kAtASauvegarder, 1);
    /* A paste position chosen before: the new label forgets it. */
    DrClicPos(Point{200, 300});
    /* The arrow, the pointer over the window. */
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(FnGetWindow(vue_)), centre_px(a_).h, centre_px(a_).v, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    InitCursor();
    cliquer(texte_, centre_px(a_));
    ASSERT_EQ(labels().size(), 1u) << take_console();
    Objet l = labels().front();
    /* No rubber line, and no label cursor: the next reading of the mouse
     * shows the cursor as it was. */
    Point souris;
    GetMouse(&souris);
    XCursorSeen vu;
    ASSERT_TRUE(x_cursor_seen(&vu));
    CursHandle h = GetCursor(357);
    ASSERT_NE(h, nullptr);
    EXPECT_GT(mismatches(vu, curs_of(h)), 0) << picture(vu);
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
    EXPECT_EQ(sys_beeps(), 0) << "no end test: nothing to refuse";
}

TEST_F(LabelAndBendTools, TheRubberLineOfANewLabelShowsTheLabelCursorAndTheTypedLabelIsHeard)
{
    (void)attribut("Note", kAtInteractif | kAtASauvegarder | kAtTransmit, 0);
    /* The arrow before the press. */
    InitCursor();
    const Point de = centre_px(a_);
    const Point vers = px(Point{233, 347});
    /* The server's cursor on the fifth reading of the mouse, the button
     * held. */
    bool vu = false;
    XCursorSeen curseur;
    {
        const GetMouseWatch guet([&](int appel) {
            if (appel == 5)
                vu = x_cursor_seen(&curseur);
        });
        glisser(texte_, de, {Point{SInt16(de.v + 50), SInt16(de.h + 100)}, vers});
    }
    ASSERT_TRUE(vu) << "the rubber line never read the mouse";
    CursHandle h = GetCursor(357);
    ASSERT_NE(h, nullptr);
    const Curs label = curs_of(h);
    EXPECT_EQ(curseur.xhot, label.h);
    EXPECT_EQ(curseur.yhot, label.v);
    EXPECT_EQ(mismatches(curseur, label), 0) << picture(curseur);
    ASSERT_EQ(labels().size(), 1u) << take_console();
    Objet l = labels().front();
    EXPECT_EQ(TtGetEtat().label, l);
    /* Nothing is heard of a label before it has a text; then its text and
     * its place. */
    EXPECT_TRUE(announced().empty());
    for (char c : std::string("hi"))
        TtKey(c, 0, std::uintptr_t(static_cast<unsigned char>(c)), TickCount());
    ClDesactivText(vue_);
    Point pos;
    ObGetPos(&pos, l);
    EXPECT_EQ(announced(), (std::vector<std::string>{"CT(4:Note,2,2:hi)", "PT(2,4:Note," + std::to_string(pos.h) + "," +
                                                                              std::to_string(pos.v) + ")"}));
}

TEST_F(LabelAndBendTools, ACommandPressOffersTheAttributesInThePopUpAndLabelsTheOneClicked)
{
    (void)attribut("Name", kAtASauvegarder, 1);
    AttributT *pris = attribut("Taken", kAtASauvegarder, 1);
    (void)attribut("Locked", kAtNonModifiable, 1);
    (void)attribut("Remark", kAtCommentaire, 1);
    AttributT *couleur = attribut("Colour", kAtInteractif | kAtASauvegarder | kAtTransmit, 1);
    Objet deja = CreerObjetTE(a_, texte_, Point{0, 0}, pris);
    ASSERT_NE(deja, nullptr);
    FnPasseObjet(vue_, deja, 1);
    SelectWindow(FnGetWindow(vue_));
    x_pump(100);
    struct Cas {
        const char *choix; /* "" : Escape */
        AttributT *attendu;
    };
    const Cas cas[] = {{"", nullptr}, {"Colour", couleur}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(*c.choix ? c.choix : "Escape");
        g_popup = PopUpAnswer{};
        g_popup.items = {"Name", "Taken", "Locked", "Colour"};
        g_popup.choose = c.choix;
        /* The pop-up is tracked through the real events. */
        const UniversalProcPtr attente = NGetTrapAddress(0xA860 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]), 0xA860 & 0x3FF,
                        kToolboxTrapType);
        MenuHook = reinterpret_cast<UniversalProcPtr>(&answering_popup);
        const std::size_t avant = labels().size();
        cliquer(texte_, centre_px(a_), Touches{true, false, false});
        MenuHook = nullptr;
        NSetTrapAddress(attente, 0xA860 & 0x3FF, kToolboxTrapType);
        ASSERT_TRUE(g_popup.answered) << "the pop-up never showed its items";
        /* No comment; the taken one checked and disabled, the one that may
         * not change disabled. */
        ASSERT_EQ(g_popup.seen.size(), 4u);
        const bool actifs[] = {true, false, false, true};
        const bool coches[] = {false, true, false, false};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(g_popup.seen[i].enabled, actifs[i]) << g_popup.items[i];
            EXPECT_EQ(g_popup.seen[i].checked, coches[i]) << g_popup.items[i];
        }
        EXPECT_EQ(x_popup_item("item", "Remark"), 0u);
        /* Its first item, the default one, at the press moved 9 pixels up
         * and 5 left: the pane's edge within its frame of a few pixels. */
        ASSERT_TRUE(g_popup.pane.exists);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(FnGetWindow(vue_)), centre_px(a_).h - 5, centre_px(a_).v - 9, &rx, &ry);
        EXPECT_NEAR(g_popup.pane.x, rx, 3);
        EXPECT_NEAR(g_popup.pane.y, ry, 3);
        /* The menu is taken out of the menu list and emptied. */
        EXPECT_EQ(GetMenuHandle(kClMenuLabels), nullptr);
        EXPECT_EQ(CountMItems(ClEtat().popup), 0);
        if (!c.attendu) {
            EXPECT_EQ(labels().size(), avant);
            EXPECT_EQ(TtGetEtat().label, nullptr);
            continue;
        }
        ASSERT_EQ(labels().size(), avant + 1) << take_console();
        Objet l = TtGetEtat().label;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(ObTEGetObjet(l), a_);
        EXPECT_EQ(ObTEGetAttribT(l), c.attendu);
        /* Inside its object: where the model puts it. */
        Point attendu, pos;
        (void)ObTETakePos(&attendu, a_, c.attendu);
        ObGetPos(&pos, l);
        EXPECT_EQ(pos.v, attendu.v);
        EXPECT_EQ(pos.h, attendu.h);
        EXPECT_EQ(from_p(WiParFenetre(FnGetWindow(vue_))->message), "Colour");
        announced().clear();
        for (char k : std::string("red"))
            TtKey(k, 0, std::uintptr_t(static_cast<unsigned char>(k)), TickCount());
        ClDesactivText(vue_);
        ASSERT_FALSE(announced().empty());
        EXPECT_EQ(announced().front(), "CT(6:Colour,2,3:red)");
    }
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
    EXPECT_EQ(sys_beeps(), 0);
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
    EXPECT_EQ(sys_beeps(), 1);
}

} // namespace
} // namespace lorvo_test

/* Graph objects with a sheet and its view: the sheet's next identifiers by
 * type, and drawing (the pen and colours by action, colour and depth, arcs,
 * labels and hidden objects). */
#include "tests/model/fake_objets.h"
#include "tests/model/objet_test_support.h"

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

/* ---- Identifiers of a sheet ---------------------------------------------------- */

class ObjetSheetTest : public ObjetTest {
protected:
    void SetUp() override
    {
        ObjetTest::SetUp();
        g_objets = ObjetsFakes{};
    }
};

TEST_F(ObjetSheetTest, NextIdentifiersOfASheetByType)
{
    Feuille *sheet = new_sheet();
    EXPECT_EQ(ObGetNextIdent(sheet, node_), 2u);
    EXPECT_EQ(ObGetNextIdent(sheet, text_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(sheet, pi_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(sheet, node_), 3u);
    FeFree(sheet);
    EXPECT_TRUE(take_errors().empty());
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
        g_objets = ObjetsFakes{};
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

} // namespace
} // namespace lorvo_test

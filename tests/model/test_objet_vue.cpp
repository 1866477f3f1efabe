/* Graph objects with a sheet and its view in a real graph window on the X
 * server: the sheet's next identifiers by type, and drawing (the pen and
 * colours by action, colour and depth, arcs, labels and hidden objects),
 * read from the ports as the real views and QuickDraw leave them. */
#include "tests/model/objet_test_support.h"
#include "tests/model/page_test_support.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/shell.h"
#include "editor/shell/tt_interne.h"
#include "toolbox/ui/control.h"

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

/* What QuickDraw was asked while an object was drawn, by spies that note
 * the call and the current port and then run the real routine. */
struct Seen {
    std::vector<GrafPtr> lines;       /* LineTo */
    std::vector<std::pair<GrafPtr, Rect>> erased; /* EraseRect */
};
Seen g_seen;
UniversalProcPtr g_real_lineto = nullptr;
UniversalProcPtr g_real_eraserect = nullptr;

GrafPtr current_port()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

void spy_lineto(SInt16 h, SInt16 v)
{
    g_seen.lines.push_back(current_port());
    reinterpret_cast<void (*)(SInt16, SInt16)>(g_real_lineto)(h, v);
}

void spy_eraserect(const Rect *r)
{
    g_seen.erased.emplace_back(current_port(), *r);
    reinterpret_cast<void (*)(const Rect *)>(g_real_eraserect)(r);
}

/* What the type's drawing procedure saw, the port's state included. */
struct Drawn {
    int calls = 0;
    int selected = -1;
    Objet current = nullptr;
    SInt16 action = -1;
    GrafPtr port = nullptr;
    PenState pen{};
    SInt16 textMode = 0;
    RGBColor fore{};
};
Drawn g_drawn;

void draw_proc(TypeObjet *, const Rect *, UInt8 selected, Fenetre *)
{
    g_drawn.calls++;
    g_drawn.selected = selected;
    g_drawn.current = ObCourant();
    g_drawn.action = CfGetAction();
    g_drawn.port = current_port();
    GetPenState(&g_drawn.pen);
    g_drawn.textMode = g_drawn.port ? g_drawn.port->txMode : 0;
    GetForeColor(&g_drawn.fore);
}

/* The arc type's end procedure: its arguments and the port it draws in. */
std::vector<std::string> g_ends;
void end_proc(TypeObjet *, Point *, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    g_ends.push_back(std::to_string(aLaFin) + " " + std::to_string(longueur) + " " + std::to_string(largeur) + " " +
                     std::to_string(retrait));
    g_drawn.port = current_port();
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

bool same_pattern(const Pattern &a, const Pattern &b)
{
    return std::memcmp(a.pat, b.pat, sizeof a.pat) == 0;
}

/* A sheet of a new document shown in a real graph window, with the object
 * types of the graph objects' suite and a drawn node type and an arc type. */
class ObjetViewTest : public ObjetTypes<ShellTest> {
protected:
    void SetUp() override
    {
        ObjetTypes<ShellTest>::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        start_view_modules();
        g_OffScreenAvailable = 0;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        g_seen = Seen{};
        g_drawn = Drawn{};
        g_ends.clear();
        g_real_lineto = NGetTrapAddress(0xA891 & 0x3FF, kToolboxTrapType);
        g_real_eraserect = NGetTrapAddress(0xA8A3 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(as_proc(&spy_lineto), 0xA891 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(as_proc(&spy_eraserect), 0xA8A3 & 0x3FF, kToolboxTrapType);
        drawn_ = type(CfCreerTypeObjetNC(kCfNoeud, 9, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Drawn");
        CfCreerCaract(drawn_, Point{20, 30}, Point{10, 15}, mise(1, 8, 0x11, {0, 0, 0}),
                      mise(3, 11, 0x22, {65535, 0, 0}), draw_proc);
        arc_ = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, mise(1, 8, 0x11, {0, 0, 0}), mise(3, 11, 0x22, {65535, 0, 0}),
                      nullptr);
        (void)take_messages();
    }
    void TearDown() override
    {
        g_OffScreenAvailable = 0;
        close_graph_document(fichier_);
        end_view_modules();
        ObjetTypes<ShellTest>::TearDown();
    }
    std::vector<std::string> take_errors() { return errors_of(take_messages()); }
    GrafPtr view_port() { return reinterpret_cast<GrafPtr>(FnGetWindow(vue_)); }

    Formalism *formalism_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
    TypeObjet *drawn_ = nullptr, *arc_ = nullptr;
};

/* ---- Identifiers of a sheet ---------------------------------------------------- */

TEST_F(ObjetViewTest, NextIdentifiersOfASheetByType)
{
    /* A new sheet's counter starts at 1: its first node gets 2. */
    EXPECT_EQ(ObGetNextIdent(feuille_, node_), 2u);
    EXPECT_EQ(ObGetNextIdent(feuille_, text_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(feuille_, pi_), kObSansIdent);
    EXPECT_EQ(ObGetNextIdent(feuille_, node_), 3u);
    EXPECT_TRUE(take_errors().empty());
}

/* ---- Drawing ---------------------------------------------------------------- */

TEST_F(ObjetViewTest, PenColourAndPortByActionColourAndDepth)
{
    /* The display's depth is the main device's: more than 7 bits on the
     * test's server, where grey is a colour (a shallower one hatches). */
    ASSERT_GT(WiGetPixelSize(FnGetWindow(vue_)), 7);
    struct Look {
        SInt16 thickness;
        SInt16 mode;
        UInt8 pattern;
        RGBColor colour;
    };
    const Look normal = {1, 8, 0x11, {0, 0, 0}};
    const Look selected = {3, 11, 0x22, {65535, 0, 0}};
    const MiseValeur *fond = FnGetMiseValeur(vue_);
    ASSERT_NE(fond, nullptr);
    /* The view's highlighting gives its pattern and colour; the object's
     * look keeps its thickness and mode. */
    const Look highlight = {normal.thickness, normal.mode, 0, fond->couleur};
    const Look highlightSelected = {selected.thickness, selected.mode, 0, fond->couleur};
    Pattern normalPattern;
    std::memset(normalPattern.pat, normal.pattern, sizeof normalPattern.pat);
    ASSERT_FALSE(same_pattern(fond->motif, normalPattern));
    const MiseValeur *drag = DrGetMiseEnValeur();
    ASSERT_NE(drag, nullptr);
    const Look dragged = {static_cast<SInt16>(drag->epaisseur), static_cast<SInt16>(drag->mode), 0, drag->couleur};
    struct Case {
        const char *name;
        SInt16 action;
        UInt8 use_selection;
        RGBColor override_colour;
        SInt16 colour_code;
        UInt8 offscreen;
        Look look;
        const Pattern *pattern; /* null: the look's own byte pattern */
        RGBColor fore;
        bool in_view;
        int drawn_selected;
        std::vector<std::string> errors;
    };
    const RGBColor black = {0, 0, 0};
    const Case cases[] = {
        {"selected look", 4, 1, black, 0, 0, selected, nullptr, selected.colour, true, 1, {}},
        {"selection not used", 4, 0, black, 0, 0, normal, nullptr, normal.colour, true, 0, {}},
        {"colour override", 4, 0, {0, 0, 1}, 128, 0, normal, nullptr, {0, 0, 1}, true, 0, {}},
        {"grey on a deep view", 4, 0, black, 128, 0, normal, nullptr, {32768, 32768, 32768}, true, 0, {}},
        {"grey not when drawn selected", 4, 1, black, 128, 0, selected, nullptr, selected.colour, true, 1, {}},
        {"unknown colour code", 4, 0, black, 7, 0, normal, nullptr, normal.colour, true, 0,
         {"Ob Dessine:unknown couleur"}},
        {"view highlighting", 2, 0, {0, 0, 1}, 128, 0, highlight, &fond->motif, highlight.colour, true, 0, {}},
        {"view highlighting 10 selected", 10, 1, black, 0, 0, highlightSelected, &fond->motif, highlight.colour, true, 1,
         {}},
        {"drag look keeps the port", 6, 0, {0, 0, 1}, 128, 0, dragged, &drag->motif, dragged.colour, false, 0, {}},
        {"offscreen keeps the port", 4, 0, black, 0, 1, normal, nullptr, normal.colour, false, 0, {}},
    };
    /* The port current before: another window's, in a pen of its own. */
    TestWindow other;
    SetPort(reinterpret_cast<GrafPtr>(other.ptr()));
    PenSize(5, 5);
    PenMode(patXor);
    const RGBColor ink = {1000, 2000, 3000};
    RGBForeColor(&ink);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Objet n = node(drawn_);
        ObSetRGBFore(n, c.override_colour.red, c.override_colour.green, c.override_colour.blue);
        drawn_->couleur = c.colour_code;
        g_OffScreenAvailable = c.offscreen;
        g_drawn = Drawn{};
        const GrafPtr before = current_port();
        PenState penBefore;
        GetPenState(&penBefore);
        RGBColor foreBefore;
        GetForeColor(&foreBefore);
        Rect r = {1, 2, 3, 4};
        ObDessine(n, &r, c.use_selection, c.action, vue_);
        ASSERT_EQ(g_drawn.calls, 1);
        /* In the view's window, or where the caller's port was. */
        EXPECT_EQ(g_drawn.port, c.in_view ? view_port() : before);
        EXPECT_EQ(g_drawn.pen.pnSize.h, c.look.thickness);
        EXPECT_EQ(g_drawn.pen.pnSize.v, c.look.thickness);
        EXPECT_EQ(g_drawn.pen.pnMode, c.look.mode);
        EXPECT_EQ(g_drawn.textMode, c.look.mode);
        Pattern own;
        std::memset(own.pat, c.look.pattern, sizeof own.pat);
        EXPECT_TRUE(same_pattern(g_drawn.pen.pnPat, c.pattern ? *c.pattern : own));
        EXPECT_TRUE(same_color(g_drawn.fore, c.fore))
            << g_drawn.fore.red << " " << g_drawn.fore.green << " " << g_drawn.fore.blue;
        EXPECT_EQ(g_drawn.selected, c.drawn_selected);
        EXPECT_EQ(g_drawn.current, n);
        EXPECT_EQ(g_drawn.action, c.action);
        /* Everything put back: the port, its pen and its colour. */
        EXPECT_EQ(current_port(), before);
        PenState penAfter;
        GetPenState(&penAfter);
        EXPECT_EQ(penAfter.pnSize.h, penBefore.pnSize.h);
        EXPECT_EQ(penAfter.pnMode, penBefore.pnMode);
        EXPECT_TRUE(same_pattern(penAfter.pnPat, penBefore.pnPat));
        RGBColor foreAfter;
        GetForeColor(&foreAfter);
        EXPECT_TRUE(same_color(foreAfter, foreBefore));
        EXPECT_EQ(ObCourant(), nullptr);
        EXPECT_EQ(CfGetAction(), 0);
        EXPECT_EQ(take_errors(), c.errors);
        destroy_node(n);
    }
    drawn_->couleur = 0;
}

/* What every drawing of an update saw, and what the drawing then leaves
 * changed on its port. */
std::vector<Drawn> g_run;
enum class Leaves { nothing, pen_size, pen_mode, pen_pattern, pen_place, text_mode, colour };
Leaves g_leaves = Leaves::nothing;

void leaving_proc(TypeObjet *type, const Rect *rect, UInt8 selected, Fenetre *vue)
{
    draw_proc(type, rect, selected, vue);
    g_run.push_back(g_drawn);
    const Pattern hatch = {{0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}};
    const RGBColor green = {0, 40000, 0};
    switch (g_leaves) {
    case Leaves::nothing:
        break;
    case Leaves::pen_size:
        PenSize(6, 6);
        break;
    case Leaves::pen_mode:
        PenMode(patXor);
        break;
    case Leaves::pen_pattern:
        PenPat(&hatch);
        break;
    case Leaves::pen_place:
        MoveTo(37, 41);
        break;
    case Leaves::text_mode:
        TextMode(srcBic);
        break;
    case Leaves::colour:
        RGBForeColor(&green);
        break;
    }
}

bool same_pen(const PenState &a, const PenState &b)
{
    return a.pnLoc.h == b.pnLoc.h && a.pnLoc.v == b.pnLoc.v && a.pnSize.h == b.pnSize.h &&
           a.pnSize.v == b.pnSize.v && a.pnMode == b.pnMode && same_pattern(a.pnPat, b.pnPat);
}

TEST_F(ObjetViewTest, EveryObjectOfAnUpdateDrawsFromTheLookAsWhenDrawnAlone)
{
    drawn_->procDessin = leaving_proc;
    /* Six nodes, the third in a colour of its own, the last hidden: drawn
     * in the sheet's order, two of the same look before the one of its own
     * colour and two after, each from its own look. */
    constexpr int kShown = 5;
    Objet nodes[kShown + 1];
    for (int i = 0; i <= kShown; ++i) {
        nodes[i] = node(drawn_, static_cast<UInt32>(100 + i), Point{static_cast<SInt16>(10 + 30 * i), 20});
        FePasseObjet(nodes[i], feuille_, 1);
    }
    ObSetRGBFore(nodes[2], 0, 0, 1);
    ObSetVis(nodes[kShown], 0);
    /* The document, locked while its lines come in, is drawn. */
    FiSetLock(fichier_, 0);
    WindowPtr w = FnGetWindow(vue_);
    const Leaves all[] = {Leaves::nothing,     Leaves::pen_size,  Leaves::pen_mode, Leaves::pen_pattern,
                          Leaves::pen_place,   Leaves::text_mode, Leaves::colour};
    for (UInt8 offscreen : {UInt8{0}, UInt8{1}})
        for (Leaves leaves : all) {
            SCOPED_TRACE(std::to_string(offscreen) + " " + std::to_string(static_cast<int>(leaves)));
            g_OffScreenAvailable = offscreen;
            g_leaves = leaves;
            /* Drawn alone, one by one: what each object of the update must see. */
            SetPort(reinterpret_cast<GrafPtr>(w));
            PenState pen;
            GetPenState(&pen);
            RGBColor fore;
            GetForeColor(&fore);
            std::vector<Drawn> alone;
            for (int i = 0; i < kShown; ++i) {
                g_run.clear();
                Rect r = {1, 2, 3, 4};
                ObDessine(nodes[i], &r, 1, kFeApres, vue_);
                ASSERT_EQ(g_run.size(), 1u);
                alone.push_back(g_run[0]);
                /* As drawn alone, the pen and colour come back. */
                PenState after;
                GetPenState(&after);
                RGBColor foreAfter;
                GetForeColor(&foreAfter);
                ASSERT_TRUE(same_pen(after, pen));
                ASSERT_TRUE(same_color(foreAfter, fore));
            }
            g_run.clear();
            InvalRect(&w->portRect);
            SqDoUpdate(GetWHandler(w));
            ASSERT_EQ(g_run.size(), static_cast<std::size_t>(kShown));
            GrafPtr drawnIn = g_run[0].port;
            std::vector<Objet> order;
            for (const Drawn &seen : g_run) {
                const std::size_t i = static_cast<std::size_t>(std::find(nodes, nodes + kShown, seen.current) - nodes);
                ASSERT_LT(i, static_cast<std::size_t>(kShown));
                SCOPED_TRACE(i);
                order.push_back(seen.current);
                EXPECT_EQ(seen.port, drawnIn);
                /* The look as drawn alone; the pen where the update's port
                 * holds it, the same for every object. */
                PenState expected = alone[i].pen;
                expected.pnLoc = g_run[0].pen.pnLoc;
                EXPECT_TRUE(same_pen(seen.pen, expected))
                    << seen.pen.pnSize.h << " " << seen.pen.pnMode << " " << seen.pen.pnLoc.h << ","
                    << seen.pen.pnLoc.v;
                EXPECT_EQ(seen.textMode, alone[i].textMode);
                EXPECT_TRUE(same_color(seen.fore, alone[i].fore))
                    << seen.fore.red << " " << seen.fore.green << " " << seen.fore.blue;
            }
            /* Each object once, the one of its own colour between the others. */
            std::vector<Objet> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
            EXPECT_EQ(order[2], nodes[2]);
            /* The update's port has its pen and colour back, as after each
             * object drawn alone. */
            if (!offscreen) {
                GrafPtr before = current_port();
                SetPort(drawnIn);
                PenState after;
                GetPenState(&after);
                RGBColor foreAfter;
                GetForeColor(&foreAfter);
                EXPECT_TRUE(same_pen(after, pen));
                EXPECT_TRUE(same_color(foreAfter, fore));
                SetPort(before);
            }
            EXPECT_TRUE(take_errors().empty());
        }
    g_leaves = Leaves::nothing;
    for (Objet n : nodes)
        destroy_node(n);
}

TEST_F(ObjetViewTest, ArcsLabelsAndHiddenObjects)
{
    Objet from = node(node_, 1, Point{0, 0});
    Objet to = node(node_, 2, Point{0, 200});
    const Point p1 = {20, 30}, p2 = {20, 230};
    Objet a = ArCreerArc(arc_, 3, from, to, &p1, &p2, 0, 0);
    ASSERT_EQ(ObIsArc(a), 1);
    CfSetDessinBouts(arc_, end_proc, nullptr);
    TestWindow other;
    const GrafPtr elsewhere = reinterpret_cast<GrafPtr>(other.ptr());
    SetPort(elsewhere);
    /* The segments, then the end at the view's scale (100: the type's own
     * sizes), each where the action draws. */
    struct Case {
        SInt16 action;
        bool lines;
        std::vector<std::string> ends;
        GrafPtr port;
    } cases[] = {
        {4, true, {"1 10 6 2"}, view_port()},
        {6, true, {}, elsewhere},
        {7, false, {"1 10 6 2"}, elsewhere},
    };
    Rect r = {1, 2, 3, 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        g_seen = Seen{};
        g_ends.clear();
        g_drawn.port = nullptr;
        ObDessine(a, &r, 1, c.action, vue_);
        EXPECT_EQ(!g_seen.lines.empty(), c.lines);
        for (GrafPtr p : g_seen.lines) {
            EXPECT_EQ(p, c.port);
        }
        EXPECT_EQ(g_ends, c.ends);
        if (!c.ends.empty()) {
            EXPECT_EQ(g_drawn.port, c.port);
        }
        EXPECT_EQ(current_port(), elsewhere);
    }
    /* At 200 %, the ends drawn in the view are twice the type's sizes; a
     * dragged arc's keep them. */
    ASSERT_TRUE(FnSetEchelle(vue_, 200));
    g_ends.clear();
    ObDessine(a, &r, 1, 4, vue_);
    EXPECT_EQ(g_ends, std::vector<std::string>{"1 20 12 4"});
    g_ends.clear();
    ObDessine(a, &r, 1, 7, vue_);
    EXPECT_EQ(g_ends, std::vector<std::string>{"1 10 6 2"});
    ASSERT_TRUE(FnSetEchelle(vue_, 100));
    EXPECT_EQ(g_drawn.calls, 0);
    ObSupprime(a);
    destroy_node(from);
    destroy_node(to);

    Objet n = node(drawn_);
    /* A label is drawn by the text tool, when its attribute is drawn: as a
     * highlight (3) it erases its own rectangle in the view. */
    comment_->flags |= kAtAffichable;
    Objet l = label(n, comment_);
    ObTESetTaille(l, Point{14, 40});
    g_seen = Seen{};
    Rect lr = {100, 50, 114, 90};
    ObDessine(l, &lr, 1, 3, vue_);
    ASSERT_EQ(g_seen.erased.size(), 1u);
    EXPECT_EQ(g_seen.erased[0].first, view_port());
    const SInt16 scale = FnGetEchelle(vue_);
    const Rect expected = {static_cast<SInt16>(lr.bottom - TtZoome(14, scale)), lr.left, lr.bottom,
                           static_cast<SInt16>(lr.left + TtZoome(40, scale))};
    EXPECT_EQ(std::memcmp(&g_seen.erased[0].second, &expected, sizeof expected), 0);
    EXPECT_EQ(g_drawn.calls, 0);
    EXPECT_EQ(current_port(), elsewhere);

    /* Hidden: nothing at all. */
    ObSetVis(n, 0);
    g_seen = Seen{};
    ObDessine(n, &r, 1, 4, vue_);
    EXPECT_TRUE(g_seen.lines.empty());
    EXPECT_TRUE(g_seen.erased.empty());
    EXPECT_EQ(g_drawn.calls, 0);
    /* Null or destroyed: the visibility test's message, nothing drawn. */
    ObDessine(nullptr, &r, 1, 4, vue_);
    destroy_node(n);
    ObDessine(n, &r, 1, 4, vue_);
    EXPECT_EQ(g_drawn.calls, 0);
    /* The messages' field erases in the console's own window. */
    for (const auto &[port, erased] : g_seen.erased)
        EXPECT_NE(port, view_port()) << "erased in the view";
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"Ob GetVis param NULL", "Ob GetVis incorrect object"}));
}

} // namespace
} // namespace lorvo_test

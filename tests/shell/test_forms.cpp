/* The node forms and arc ends as a person sees them: each form drawn in a
 * real window at the sizes of scales 50, 100 and 200, its pixels read back
 * from the X server at points this file computes from the forms' own
 * geometry (on the outline, inside, outside); the arc ends on segments of
 * every direction; what the esthetics refuse, with their messages. */
#include "tests/shell/shell_test_support.h"

#include "tests/shell/graphwin_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/definition.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/ui/window.h"

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>
#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The types a test made, freed when it ends. */
std::vector<TypeObjet *> g_types;

// Notes the type in g_types and hands it back unchanged, so a creation call can be wrapped in
// place. Null passes through unrecorded: callers can still assert on it, and TearDown has no null
// to delete.
TypeObjet *garde(TypeObjet *type)
{
    if (type)
        g_types.push_back(type);
    return type;
}

/* A probe: a pixel and whether it is black. */
struct Sonde {
    // Horizontal first, then vertical, in window pixels. This is the reverse of a Point
    // initialiser, which takes v before h.
    int h, v;
    bool noir;
};

/* The object's rectangle and the measures the forms are laid out by,
 * computed here again from their description. */
struct G {
    // Same order and meaning as a Rect: b and r are one past the last row and column that belong
    // to the object.
    int t, l, b, r;
    // rp and bp are the last column and row inside, and w, h, cx and cy are measured to them. For
    // {120, 150, 160, 210}: rp 209, bp 159, w 59, h 39, cx 179, cy 139.
    int rp() const { return r - 1; }
    int bp() const { return b - 1; }
    int w() const { return rp() - l; }
    int h() const { return bp() - t; }
    int cx() const { return (l + rp()) / 2; }
    int cy() const { return (t + bp()) / 2; }
};

// Gives each test one visible window to draw in and ways to read it back. Drawing goes through
// efface first, then the procedure under test, then pixel, encre or verifie, which flush the
// drawing before they look.
class FormsOnScreen : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        DrInit();
        // Top, left, bottom, right: a content area 420 high and 620 wide, the same area that
        // efface clears.
        const Rect bounds = {40, 40, 460, 660};
        // The window pointer -1 asks the Window Manager to put the new window in front of the
        // others.
        w_ = NewCWindow(nullptr, &bounds, P("Forms"), true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        ASSERT_NE(w_, nullptr);
        SetPort(w_);
        x_pump(100);
    }
    void TearDown() override
    {
        // The drawing action is global and the drag outline test sets it to 5. Resetting it here
        // covers a test that stopped early as well.
        CfSetAction(0);
        // The test body has returned by now, so the objects an ArcTest held are already released
        // and their types can go.
        for (TypeObjet *t : g_types)
            (void)CfDelTypeObjetAndAttributes(t);
        // The list outlives the fixture. Left full, it would make the next test's TearDown delete
        // the same types again.
        g_types.clear();
        // Null when SetUp failed to open the window, since TearDown runs even then.
        if (w_)
            DisposeWindow(w_);
        ShellTest::TearDown();
    }
    // White probes only mean something on a clean window, so this runs before a drawing that is to
    // be probed. The port and pen are reset too, because the drawing before may have changed them.
    void efface()
    {
        SetPort(w_);
        PenNormal();
        const Rect tout = {0, 0, 420, 620};
        EraseRect(&tout);
    }
    // Reads one pixel exactly, with no tolerance. QDDone and the pump come first so that what was
    // drawn has reached the X server. With no drawable the expectation fails and a marker value is
    // returned instead of indexing an empty vector.
    std::uint32_t pixel(int h, int v)
    {
        QDDone(w_);
        x_pump(5);
        lg_shape_drawable *d = lg_window_drawable_for_window(w_);
        EXPECT_NE(d, nullptr);
        const auto p = d ? gw_pixels(lg_shape_drawable_xid(d), h, v, 1, 1) : std::vector<std::uint32_t>{};
        return p.empty() ? 0xDEADBEEF : p[0];
    }
    // The two kinds of probe are not equally strict: a black one accepts ink in the 3 by 3 block
    // around it, a white one needs that very pixel white. So a white probe may stand right beside
    // an outline. The picture from autour is only built when a probe fails.
    void verifie(const std::vector<Sonde> &sondes, const std::string &quoi)
    {
        for (const Sonde &s : sondes)
            EXPECT_TRUE(s.noir ? encre(s.h, s.v) : pixel(s.h, s.v) == gw_white())
                << quoi << " at (" << s.h << "," << s.v << ") should be " << (s.noir ? "black" : "white") << "\n"
                << autour(s.h, s.v);
    }
    /* Ink on the point or next to it: an outline passes within a pixel of
     * where its geometry puts it, as the rasteriser rounds. */
    bool encre(int h, int v)
    {
        QDDone(w_);
        x_pump(5);
        // The block starts one pixel up and left of the point, so the point is its middle.
        const auto px = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w_)), h - 1, v - 1, 3, 3);
        return std::count(px.begin(), px.end(), gw_black()) > 0;
    }
    /* The pixels around a point, '#' black, '.' white, 'o' the point. */
    std::string autour(int h, int v)
    {
        // 13 columns by 9 rows with the point at column 6, row 4, which is index 4 * 13 + 6 = 58.
        // There is no flush here: the probe that failed has just done it.
        const auto px = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w_)), h - 6, v - 4, 13, 9);
        std::string dessin;
        for (int j = 0; j < 9; ++j) {
            // The point itself shows as 'O' when black and 'o' when not. A '.' stands for whatever
            // is not black, so a grey pixel looks the same as a white one.
            for (int i = 0; i < 13; ++i)
                dessin += i == 6 && j == 4 ? (px[static_cast<std::size_t>(j * 13 + i)] == gw_black() ? 'O' : 'o')
                                           : (px[static_cast<std::size_t>(j * 13 + i)] == gw_black() ? '#' : '.');
            dessin += '\n';
        }
        return dessin;
    }
    WindowPtr w_ = nullptr;
};

// Makes a type attached to no formalism, numbered 1 like the others made here, and leaves its
// deletion to TearDown. ArcTest passes kCfPI as the class to get the type of a bend point.
TypeObjet *typeNoeud(UInt32 forme, UInt32 interieur = 0, UInt32 classe = kCfNoeud)
{
    return garde(CfCreerTypeObjetNC(classe, 1, forme, 0, 0, interieur, 0, 0, 0, 1, 1, 1, 1));
}

/* The probes of each form, from its geometry. */
std::vector<Sonde> sondesDe(int forme, const G &g)
{
    // These halves are taken from the outer edges b and r, unlike g.cx() and g.cy(). At scale 100,
    // cy2 is 140 where g.cy() is 139, dh is 30 and dv is 20.
    const int cy2 = (g.t + g.b) / 2, dh = (g.r - g.l) / 2, dv = (g.b - g.t) / 2;
    // A third of the way along the width, 170 at scale 100. Forms 15 to 17 are probed there, above
    // and below the rectangle.
    const int x1 = g.l + (g.r - g.l) / 3;
    const int q = g.w() / 4;
    switch (forme) {
    case 1: /* icon 0: nothing */
        return {{g.l, g.t, false}, {g.cx(), g.cy(), false}};
    case 3:
        return {{g.l, g.cy(), true}, {g.rp(), g.cy(), true}, {g.cx(), g.cy(), false}, {g.l - 1, g.cy(), false}};
    case 4:
        return {{g.l, g.cy(), true}, {g.cx(), g.t, true}, {g.l, g.t, false}, {g.cx(), g.cy(), false}};
    case 5:
        return {{g.cx(), g.t, true}, {g.l, g.cy(), true}, {g.l, g.t, false}, {g.cx(), g.cy(), false}};
    case 6:
        // The left side leans inward: at scale 100 it passes (164,139), a quarter of 59 in from
        // the edge, while (150,139) stays white.
        return {{g.l, g.t, true}, {g.l + q, g.cy(), true}, {g.l, g.cy(), false}, {g.rp(), g.cy(), true}};
    case 7:
        return {{g.rp(), g.cy(), true}, {g.rp(), g.t, false}, {g.l, g.cy(), true}, {g.rp() - q, g.t, true}};
    case 8:
        return {{g.rp(), g.cy(), true}, {g.l + q, g.cy(), true}, {g.l, g.cy(), false}, {g.rp(), g.t, false}};
    case 9: {
        // A small figure d wide, centred across the rectangle near its bottom. At scale 100, d is
        // 19 and gauche 170, so ink is expected at (179,157) and an empty middle at (179,148).
        const int d = g.w() / 3, gauche = g.l + (g.w() - d) / 2;
        return {{g.l, g.cy(), true}, {gauche + d / 2, g.b - 3, true}, {gauche + d / 2, g.b - 3 - d / 2, false}};
    }
    case 11:
        // Two lines along the top with one white row between them. The black probe at t + 2 covers
        // rows t + 1 to t + 3, so the outer line at t cannot satisfy it.
        return {{g.l, g.cy(), true}, {g.cx(), g.t + 1, false}, {g.cx(), g.t + 2, true}, {g.cx(), g.cy(), false}};
    case 12:
        // The same double line on the left side: the probe at l + 2 does not reach the outer line
        // at l, and the white column between is checked exactly.
        return {{g.l, g.cy(), true}, {g.l + 1, g.cy(), false}, {g.l + 2, g.cy(), true}, {g.cx(), g.cy(), false}};
    case 13:
        // This form reaches a full width beyond its right edge. At scale 100 there is ink at 240
        // and 270 on row 140, white at 272, and white on the other side at 120.
        return {{g.l, g.cy(), true}, {g.r + dh, cy2, true}, {2 * g.r - g.l, cy2, true}, {2 * g.r - g.l + 2, cy2, false},
                {g.l - dh, cy2, false}};
    case 14:
        // The mirror of form 13: the part outside runs left from the rectangle to 2 * 150 - 210 =
        // 90.
        return {{g.rp(), g.cy(), true}, {g.l - dh, cy2, true}, {2 * g.l - g.r, cy2, true}, {g.r + dh, cy2, false}};
    case 15:
        // The offsets 6 and 12 are fixed pixels and do not grow with the scale, while x1 does.
        return {{x1, g.t - 6, true}, {g.l, g.t - 12, true}, {x1, g.b + 6, false}};
    case 16:
        return {{x1, g.b + 6, true}, {g.l, g.b + 12, true}, {x1, g.t - 6, false}};
    case 17:
        return {{x1, g.t - 6, true}, {x1, g.b + 6, true}};
    case 21: {
        // The top left corner is cut out: at scale 100, k and s are both 19, with ink at (159,139)
        // on the step and white at (159,129) above it.
        const int k = g.h() / 2, s = g.w() / 3;
        return {{g.l, g.t + k, true}, {g.l, g.t, false}, {g.cx(), g.t, true}, {g.l + s / 2, g.t + k, true},
                {g.l + s / 2, g.t + k / 2, false}};
    }
    case 22: {
        const int qq = g.h() / 4;
        // An upright line one pixel wide, a sixth of the way in: column 159 at scale 100, with
        // column 160 white. It starts at a quarter of the height, so row 128 is still white.
        const int h1 = g.l + g.w() / 6;
        return {{h1, g.cy(), true}, {h1, g.t + qq - 1, false}, {h1 + 1, g.cy(), false}};
    }
    case 23: {
        const int qq = g.h() / 4, s = g.w() / 3;
        return {{g.l, g.t + qq, true}, {g.l, g.t, false}, {g.cx(), g.t, true}, {g.l + s - 1, g.t, false}};
    }
    case 24: {
        // Point at the top middle, widest a third of the way down, then narrowing. At scale 100
        // that is ink at (150,133) and (159,159), and white in the corner (150,159).
        const int k = g.h() / 3, s = g.w() / 6;
        return {{(g.l + g.rp()) / 2, g.t, true}, {g.l, g.t + k, true}, {g.l, g.bp(), false}, {g.l + s, g.bp(), true}};
    }
    case 31:
        return {{g.l, g.bp(), true}, {g.cx(), g.cy(), true}, {g.cx(), g.t, false}, {g.rp(), g.t, true}};
    case 33:
        // These probes lie on b and r, one past the rectangle. The one-pixel tolerance lets ink on
        // the last row or column count.
        return {{g.l, g.t, true}, {g.l, g.b, true}, {g.r, (g.t + g.b) / 2, true}, {g.r, g.t, false}};
    case 34: {
        const int qq = std::min(g.h(), g.w()) / 4;
        /* Wider than high: the black band runs across, the white one up. */
        return {{g.l + 1, g.cy(), true}, {g.cx(), g.cy(), false}, {g.l + qq, g.t, true}, {g.l, g.t, false}};
    }
    case 35:
        return {{g.l - dh, cy2, true}, {g.l - dh / 2, cy2, true}, {g.r + dh / 2, cy2, false}};
    case 36:
        return {{g.r + dh / 2, cy2, true}, {g.r + dh, cy2, true}, {g.l - dh / 2, cy2, false}};
    case 37:
        return {{(g.l + g.r) / 2, g.t - dv / 2, true}, {(g.l + g.r) / 2, g.b + dv / 2, false}};
    case 38:
        return {{(g.l + g.r) / 2, g.b + dv / 2, true}, {(g.l + g.r) / 2, g.t - dv / 2, false}};
    case 39:
        return {{g.r + dh / 2, cy2, true}, {g.l - dh / 2, cy2, false}};
    case 40:
        return {{g.r + dh / 2, cy2, true}, {g.l - dh / 2, cy2, true}};
    default:
        /* Every other form at least marks its outline and leaves the
         * window beside it alone. */
        return {{g.l - 3, g.cy(), false}};
    }
}

TEST_F(FormsOnScreen, EveryFormDrawsItsOutlineAtEveryScale)
{
    for (int echelle : {50, 100, 200}) {
        // 40 high by 60 wide at scale 100, so 20 by 30 at 50 and 80 by 120 at 200. At 200, form 13
        // reaches column 390 and form 14 column 30, both still inside the window.
        const G g{120, 150, 120 + 40 * echelle / 100, 150 + 60 * echelle / 100};
        const Rect r = {static_cast<SInt16>(g.t), static_cast<SInt16>(g.l), static_cast<SInt16>(g.b),
                        static_cast<SInt16>(g.r)};
        for (int forme = 1; forme <= kEsFormeMax; ++forme) {
            SCOPED_TRACE("form " + std::to_string(forme) + " at scale " + std::to_string(echelle));
            CfDessinProc proc = EsGetProcDessin(static_cast<SInt16>(forme));
            ASSERT_NE(proc, nullptr);
            TypeObjet *type = typeNoeud(static_cast<UInt32>(forme));
            ASSERT_NE(type, nullptr);
            efface();
            proc(type, &r, forme == 2 ? 1 : 0, nullptr);
            verifie(sondesDe(forme, g), "form " + std::to_string(forme));
            /* Nothing but forms 1 and 2 leaves the rectangle empty. */
            if (forme > 2) {
                // Counts ink inside the rectangle. For forms with no case of their own in
                // sondesDe, whose single probe is a white one, this is what shows that they draw
                // at all.
                int noirs = 0;
                QDDone(w_);
                x_pump(5);
                lg_shape_drawable *d = lg_window_drawable_for_window(w_);
                const auto px = gw_pixels(lg_shape_drawable_xid(d), g.l, g.t, g.r - g.l, g.b - g.t);
                for (auto p : px)
                    noirs += p == gw_black();
                EXPECT_GT(noirs, 0);
            }
            if (echelle == 100 && forme == 13) {
                EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "form13.png"));
            }
        }
    }
}


TEST_F(FormsOnScreen, AllFormsSideBySide)
{
    efface();
    for (int forme = 1; forme <= kEsFormeMax; ++forme) {
        // Rows of eight cells, 75 pixels apart. Form 13 falls in column 4 of row 1, at (330,105).
        // Its part on the right ends 72 pixels from its left edge, 3 short of the next rectangle,
        // so forms do not ink each other's rectangles.
        const int col = (forme - 1) % 8, ligne = (forme - 1) / 8;
        const SInt16 l = static_cast<SInt16>(30 + col * 75), t = static_cast<SInt16>(30 + ligne * 75);
        const Rect r = {t, l, static_cast<SInt16>(t + 24), static_cast<SInt16>(l + 36)};
        TypeObjet *type = typeNoeud(static_cast<UInt32>(forme), forme % 3 == 0 ? 2 : 0);
        EsGetProcDessin(static_cast<SInt16>(forme))(type, &r, 1, nullptr);
    }
    /* Each form's own cell holds some of its ink, form 1 (no icon) aside. */
    QDDone(w_);
    x_pump(20);
    lg_shape_drawable *d = lg_window_drawable_for_window(w_);
    ASSERT_NE(d, nullptr);
    for (int forme = 2; forme <= kEsFormeMax; ++forme) {
        const int col = (forme - 1) % 8, ligne = (forme - 1) / 8;
        const auto px = gw_pixels(lg_shape_drawable_xid(d), 30 + col * 75, 30 + ligne * 75, 36, 24);
        EXPECT_GT(std::count(px.begin(), px.end(), gw_black()), 10) << "form " << forme;
    }
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "forms_all.png"));
}

/* An arc type of that line pattern whose end procedure is the one the
 * esthetics give the code. */
TypeObjet *typeArc(UInt32 motif)
{
    // Pattern 1 gives the filled ends of these tests and pattern 2 the hollow ones.
    return garde(CfCreerTypeObjetCO(1, 0, motif, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

struct CasBout {
    SInt16 code;
    // Length back from the tip, full width across the arc, and how far the middle of the base is
    // drawn in towards the tip.
    SInt16 longueur, largeur, retrait;
    std::vector<Sonde> sondes; /* on a segment from (200,100) to (300,100), tip at (300,100) */
};

TEST_F(FormsOnScreen, ArcEndsDrawWhereTheirGeometrySays)
{
    // Take the first head: its base is at 290, 3 to either side. At 292 the half width is 8 * 3 /
    // 10 = 2.4, so (292,102) is ink. At 295 it is 1.5, so (295,104) is white. In the double end
    // the second head spans 290 to 280: 282 is ink, 278 is not.
    const std::vector<CasBout> cas = {
        /* A head 10 long, 6 wide: filled from the tip to its base. */
        {2, 10, 6, 0, {{299, 100, true}, {292, 100, true}, {292, 102, true}, {295, 104, false}, {285, 100, false}}},
        /* Barbed: the inner vertex 8 - 2 = 6 from the tip. */
        {2, 8, 8, 2, {{299, 100, true}, {293, 103, true}, {293, 100, false}, {290, 100, false}}},
        /* Inhibitor: a disc between the tip and 9 back. */
        {3, 10, 10, 0, {{295, 100, true}, {295, 96, true}, {288, 100, false}, {295, 106, false}}},
        /* Double: a second head behind the first one's base. */
        {4, 10, 6, 0, {{299, 100, true}, {282, 100, true}, {278, 100, false}}},
        /* Diamond: from the tip to 10 back, widest 5 back. */
        {6, 10, 8, 0, {{295, 100, true}, {295, 103, true}, {291, 100, true}, {295, 105, false}, {288, 100, false}}},
        /* Bar: across the arc 10 from the tip. */
        {7, 10, 8, 0, {{290, 97, true}, {290, 103, true}, {291, 98, false}, {295, 100, false}}},
    };
    for (const CasBout &c : cas) {
        SCOPED_TRACE("end " + std::to_string(c.code));
        // The procedure is obtained by its code rather than named, so the match between code and
        // drawing is tested as well.
        CfBoutProc proc = EsCalculBout(c.code, 1);
        ASSERT_NE(proc, nullptr);
        efface();
        // Points are {v, h}: this is the horizontal segment from (200,100) to (300,100) in the
        // probes' order.
        Point segment[2] = {{100, 200}, {100, 300}};
        proc(typeArc(1), segment, nullptr, 1, c.longueur, c.largeur, c.retrait);
        verifie(c.sondes, "end " + std::to_string(c.code));
    }
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "end_bar.png"));
}

TEST_F(FormsOnScreen, HeadsPointAlongSegmentsOfEveryDirection)
{
    struct Cas {
        Point depart, tip;
    };
    /* The head's middle, 3 back from the tip along the segment, is ink; 3
     * beyond the tip is not. */
    for (const Cas &c : std::vector<Cas>{{{100, 100}, {100, 200}},
                                         {{100, 200}, {100, 100}},
                                         {{50, 150}, {150, 150}},
                                         {{150, 150}, {50, 150}},
                                         {{40, 40}, {140, 140}},
                                         {{140, 40}, {40, 140}}}) {
        efface();
        Point segment[2] = {c.depart, c.tip};
        DessineBout(typeArc(1), segment, nullptr, 1, 12, 10, 0);
        // The direction as steps of -1, 0 or 1. The segments are horizontal, vertical or at
        // exactly 45 degrees, so whole steps stay on them.
        const int dv = c.tip.v > c.depart.v ? 1 : c.tip.v < c.depart.v ? -1 : 0;
        const int dh = c.tip.h > c.depart.h ? 1 : c.tip.h < c.depart.h ? -1 : 0;
        // Four steps back from the tip. For the diagonal ending at (140,140) that is (136,136),
        // under 6 pixels away and well within a head 12 long.
        EXPECT_EQ(pixel(c.tip.h - 4 * dh, c.tip.v - 4 * dv), gw_black()) << c.tip.h << "," << c.tip.v;
        EXPECT_EQ(pixel(c.tip.h + 3 * dh, c.tip.v + 3 * dv), gw_white()) << c.tip.h << "," << c.tip.v;
        /* The start flag puts the tip at the first point. */
        efface();
        DessineBout(typeArc(1), segment, nullptr, 0, 12, 10, 0);
        // With the tip at the first point the body of the head lies towards the second, hence the
        // plus sign. The far end must now be white: the procedure draws the head alone, not the
        // segment.
        EXPECT_EQ(pixel(c.depart.h + 4 * dh, c.depart.v + 4 * dv), gw_black());
        EXPECT_EQ(pixel(c.tip.h - 4 * dh, c.tip.v - 4 * dv), gw_white());
    }
}

TEST_F(FormsOnScreen, AWhiteLineGivesHollowHeads)
{
    efface();
    Point segment[2] = {{100, 100}, {100, 200}};
    // 20 long and 16 wide, so the base is at 180. At 188, 12 back from the tip, the half width is
    // 4.8: a white pixel there is the inside of the head, not a miss beside it.
    DessineBout(typeArc(2), segment, nullptr, 1, 20, 16, 0);
    EXPECT_EQ(pixel(199, 100), gw_black()) << "the outline at the tip";
    EXPECT_EQ(pixel(188, 100), gw_white()) << "hollow inside";
    EXPECT_EQ(pixel(180, 100), gw_black()) << "the base";
}

TEST_F(FormsOnScreen, AZeroLengthSegmentDrawsNoHead)
{
    // With both points equal the segment has no direction to turn a head along. The block read
    // spans 20 pixels around the point, enough to catch a head 10 long whichever way it pointed.
    for (CfBoutProc proc : {DessineBout, DessineBoutDouble, DessineBoutLosange, DessineBoutbarre}) {
        efface();
        Point segment[2] = {{100, 200}, {100, 200}};
        proc(typeArc(1), segment, nullptr, 1, 10, 8, 0);
        QDDone(w_);
        x_pump(10);
        const auto px = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w_)), 180, 80, 40, 40);
        EXPECT_EQ(std::count(px.begin(), px.end(), gw_black()), 0);
    }
    EXPECT_EQ(take_console(), "");
}

struct CasRefus {
    SInt16 code;
    UInt32 motif;
    // Whether a procedure is expected back. An empty message means that the console must stay
    // completely silent; otherwise the text need only occur in it.
    bool installe;
    std::string message;
};

TEST_F(FormsOnScreen, TheEstheticsInstallEndsOnlyWhereTheyDraw)
{
    (void)take_console();
    // Codes 2, 4 and 6 depend on the line pattern and are refused for patterns other than 1 and 2,
    // while 3 and 7 are accepted here with patterns 3 and 7. Code 0 gives no procedure and no
    // message, unlike the unknown codes 1, 8 and -1.
    const std::vector<CasRefus> cas = {
        {0, 1, false, ""},
        {1, 1, false, "#EsCalculBout: CcEOCONNECTEUR unknown type = 1"},
        {2, 1, true, ""},
        {2, 2, true, ""},
        {2, 3, false, "EsCalculBout:motif not black nor white"},
        {3, 3, true, ""},
        {4, 4, false, "EsCalculBout:motif not black nor white"},
        {5, 1, false, "ArDessineFleche TYPEF_DrawII to be done"},
        {6, 5, false, "EsCalculBout:motif not black nor white"},
        {7, 7, true, ""},
        {8, 1, false, "#EsCalculBout: CcEOCONNECTEUR unknown type = 8"},
        {-1, 1, false, "#EsCalculBout: CcEOCONNECTEUR unknown type = -1"},
    };
    for (const CasRefus &c : cas) {
        EXPECT_EQ(EsCalculBout(c.code, c.motif) != nullptr, c.installe) << c.code << " " << c.motif;
        const std::string console = take_console();
        if (c.message.empty())
            EXPECT_EQ(console, "") << c.code;
        else
            EXPECT_NE(console.find(c.message), std::string::npos) << c.code << ": " << console;
    }
}

TEST_F(FormsOnScreen, HeadsOnWhatIsNotAnArcDrawNothingAndSaySo)
{
    (void)take_console();
    efface();
    Point segment[2] = {{100, 100}, {100, 200}};
    DessineBout(nullptr, segment, nullptr, 1, 10, 8, 0);
    EXPECT_NE(take_console().find("DessineBout:pTypeObjet==NULL"), std::string::npos);
    DessineBout(typeNoeud(3), segment, nullptr, 1, 10, 8, 0);
    EXPECT_NE(take_console().find("DessineBout:Objet non connecteur"), std::string::npos);
    // Five pixels back from where the tip would be. One look covers both refused calls, as nothing
    // was erased between them.
    EXPECT_EQ(pixel(195, 100), gw_white());
    /* The inhibitor circle at the start still goes to the second point. */
    DessineBoutInhib(typeArc(1), segment, nullptr, 0, 10, 10, 0);
    EXPECT_NE(take_console().find("Dessine BoutInhib:this direction is not treated"), std::string::npos);
    EXPECT_EQ(pixel(195, 100), gw_black());
    EXPECT_EQ(pixel(105, 100), gw_white());
}

TEST_F(FormsOnScreen, TheDragOutlineLeavesOffDecorations)
{
    const G g{120, 150, 160, 210};
    const Rect r = {120, 150, 160, 210};
    // The form procedures consult this global action. It stays set for the whole loop and TearDown
    // puts it back to 0.
    CfSetAction(5);
    struct Cas {
        int forme;
        Sonde sonde;
    };
    // Places where the outline differs from the full drawing. Form 15 has ink at (170,114) when
    // drawn in full and must be white here. Form 31 in full is white at the middle of its top
    // edge, and here it has ink there, as a frame would.
    for (const Cas &c : std::vector<Cas>{{13, {g.r + 15, (g.t + g.b) / 2, false}},
                                         {36, {g.r + 15, (g.t + g.b) / 2, false}},
                                         {15, {g.l + 20, g.t - 6, false}},
                                         {31, {g.cx(), g.t, true}},
                                         {32, {g.l, g.t, true}},
                                         {25, {g.cx(), g.t, true}}}) {
        efface();
        EsGetProcDessin(static_cast<SInt16>(c.forme))(typeNoeud(static_cast<UInt32>(c.forme)), &r, 0, nullptr);
        verifie({c.sonde}, "outline of form " + std::to_string(c.forme));
    }
}

TEST_F(FormsOnScreen, SmallAndEmptyRectanglesFallBackToFrames)
{
    /* Narrower than 4 pixels: forms 6, 7, 8 are plain frames. */
    const Rect etroit = {100, 100, 130, 103};
    for (int forme : {6, 7, 8}) {
        efface();
        EsGetProcDessin(static_cast<SInt16>(forme))(typeNoeud(static_cast<UInt32>(forme)), &etroit, 0, nullptr);
        verifie({{100, 115, true}, {102, 115, true}, {101, 115, false}}, "narrow form " + std::to_string(forme));
    }
    /* A node of size 0 draws at most a point, and none of the forms fails. */
    const Rect vide = {100, 100, 100, 100};
    for (int forme = 1; forme <= kEsFormeMax; ++forme) {
        efface();
        EsGetProcDessin(static_cast<SInt16>(forme))(typeNoeud(static_cast<UInt32>(forme)), &vide, 0, nullptr);
        EXPECT_EQ(pixel(140, 140), gw_white()) << forme;
    }
}


/* An arc from one node to another through a bend point of that rounding,
 * made by the real model, not in any sheet. */
struct ArcTest {
    TypeObjet *noeud = nullptr, *pi = nullptr, *arc = nullptr;
    Objet a = nullptr, b = nullptr, bend = nullptr, fil = nullptr;
    // Builds the whole chain: types, two nodes, the arc between them, then the bend. A failed
    // creation leaves its member null, which the test asserts on and the destructor allows for.
    explicit ArcTest(SInt16 arrondi, Point coude)
    {
        noeud = typeNoeud(3);
        CfSetTaille(noeud, Point{20, 20});
        CfSetCentre(noeud, Point{10, 10});
        pi = typeNoeud(1, 0, kCfPI);
        CfSetTaille(pi, Point{4, 4});
        CfSetCentre(pi, Point{2, 2});
        arc = typeArc(1);
        a = NoCreerObjet(noeud, 1, Point{90, 50});
        b = NoCreerObjet(noeud, 2, Point{90, 250});
        // The nodes' positions plus the centre of their type: {90, 50} and {10, 10} give {100,
        // 60}.
        const Point pa = {100, 60}, pb = {100, 260};
        fil = ArCreerArc(arc, 3, a, b, &pa, &pb, 0, 0);
        bend = CreerObjetPI(pi, coude, 0, arrondi);
        // Inserting the bend at the arrival end cuts the arc into two segments, which is why the
        // test then finds four points in its chain.
        if (fil && bend)
            (void)ArInserePI(nullptr, bend, fil, ArGetPtcArrivee(fil), 0);
    }
    // Undoes the construction backwards: the bend leaves the arc while the arc still exists, and
    // the arc goes before the nodes it joins. The types stay, as g_types holds them for TearDown.
    ~ArcTest()
    {
        if (bend)
            ArSupprimePI(bend);
        if (fil)
            ArSupprime(fil);
        for (Objet o : {a, b})
            if (o)
                ObRelease(o);
    }
    // A copy would release the same objects a second time.
    ArcTest(const ArcTest &) = delete;
    ArcTest &operator=(const ArcTest &) = delete;
};

Point position(Handle ptc)
{
    Point p;
    ArPtGetPosFen(&p, ptc);
    return p;
}

TEST_F(FormsOnScreen, ArcsTurnSharpOrRoundAtTheirBendPoints)
{
    for (SInt16 arrondi : {0, 30}) {
        SCOPED_TRACE("rounding " + std::to_string(arrondi));
        ArcTest t(arrondi, Point{198, 158});
        ASSERT_NE(t.fil, nullptr);
        ASSERT_NE(t.bend, nullptr);
        const std::vector<Handle> chaine = ListeCopieDe<Handle>(reinterpret_cast<Arc *>(*t.fil)->chaine);
        /* Where the arc leaves its start, the bend point (where the first
         * segment ends and the second starts), where it reaches its end. */
        ASSERT_EQ(chaine.size(), 4u);
        // The four points are the start, the bend twice and the end. The second bend point is
        // checked against the first, so pm can stand for both.
        const Point pa = position(chaine[0]), pm = position(chaine[1]), pb = position(chaine[3]);
        ASSERT_EQ(position(chaine[2]).h, pm.h);
        ASSERT_EQ(position(chaine[2]).v, pm.v);
        efface();
        DrDessineSegments(t.fil, 0, nullptr);
        /* Halfway along each straight part is ink. */
        EXPECT_EQ(pixel((pa.h + pm.h) / 2, (pa.v + pm.v) / 2), gw_black()) << "the first segment";
        EXPECT_EQ(pixel((pb.h + pm.h) / 2, (pb.v + pm.v) / 2), gw_black()) << "the second segment";
        if (arrondi == 0) {
            EXPECT_EQ(pixel(pm.h, pm.v), gw_black()) << "a sharp corner goes through the bend point";
        } else {
            EXPECT_EQ(pixel(pm.h, pm.v), gw_white()) << "a round corner cuts inside the bend point";
            /* The curve's middle, (X0 + 2 P + X2) / 4 with X0 and X2 where
             * the circle of the rounding crosses the two segments. */
            auto sur = [&](Point loin) {
                // The point at the rounding's distance from the bend, on the way to the far end.
                // On a leg at 45 degrees, 30 becomes about 21 in each direction.
                const double dh = loin.h - pm.h, dv = loin.v - pm.v, d = std::hypot(dh, dv);
                return std::pair<double, double>{pm.h + arrondi * dh / d, pm.v + arrondi * dv / d};
            };
            const auto x0 = sur(pa), x2 = sur(pb);
            // A quadratic curve at its halfway parameter weighs its ends by a quarter and its
            // control point by a half. With the bend at (158,198) the curve's middle falls about
            // 10 rows above it, so the bend itself stays white.
            const int mh = static_cast<int>(std::lround((x0.first + 2 * pm.h + x2.first) / 4));
            const int mv = static_cast<int>(std::lround((x0.second + 2 * pm.v + x2.second) / 4));
            QDDone(w_);
            x_pump(5);
            // The same one-pixel tolerance as encre, around the computed middle. This local hides
            // the fixture's method of the same name.
            const auto autour = gw_pixels(lg_shape_drawable_xid(lg_window_drawable_for_window(w_)), mh - 1, mv - 1, 3, 3);
            EXPECT_GT(std::count(autour.begin(), autour.end(), gw_black()), 0) << mh << "," << mv;
            EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "arc_round.png"));
        }
    }
}

TEST_F(FormsOnScreen, SelectionsAreHighlightedInBlack)
{
    MiseValeur *mv = DrGetMiseEnValeur();
    ASSERT_NE(mv, nullptr);
    // Starts at 1 rather than 0, so the zeros below prove that the call filled the colour in.
    RGBColor c{1, 1, 1};
    CfGetRGBForeColor(mv, &c);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mv->motif.pat[i], 0xFF);
    // SetUp has already called this once. A second call must keep the same record, or pointers to
    // it held elsewhere would no longer be the current one.
    DrInit();
    EXPECT_EQ(DrGetMiseEnValeur(), mv) << "one record for the program's life";
}

} // namespace
} // namespace lorvo_test

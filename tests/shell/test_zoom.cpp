/* The zoom lens in a real graph window: the button held on the lens icon
 * with xdotool, the reduced model read from the X server while it is held
 * (at the places this file computes from the reduction of the model), the
 * scale written in the corner as the text trap records it, and the window
 * back at its scale once released; the cases where there is nothing to
 * reduce, and models the reduction cannot show. */
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"

#include "tests/shell/graphwin_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

constexpr UInt16 kStillDown = 0xA973 & 0x3FF;
constexpr UInt16 kDrawString = 0xA884 & 0x3FF;

/* What the patched traps saw: the texts drawn, the StillDown calls, and
 * what the test looked at on the first of them, while the lens shows. */
struct Loupe {
    std::vector<std::string> textes;
    int appels = 0;
    std::function<void()> pendant;
};
Loupe g_loupe;

void drawstring_note(ConstStr255Param s)
{
    g_loupe.textes.emplace_back(reinterpret_cast<const char *>(s + 1), s[0]);
    reinterpret_cast<void (*)(ConstStr255Param)>(lg_toolbox_base_traptable[kDrawString])(s);
}

Boolean stilldown_note()
{
    /* Once, when the lens shows: it writes its scale before it waits. */
    ++g_loupe.appels;
    if (g_loupe.pendant && !g_loupe.textes.empty()) {
        g_loupe.pendant();
        g_loupe.pendant = nullptr;
    }
    return reinterpret_cast<Boolean (*)()>(lg_toolbox_base_traptable[kStillDown])();
}

class ZoomLens : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        SuInit();
        DrInit();
        g_loupe = Loupe{};
        g_OffScreenAvailable = 1;
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        place_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1), "Place", {40, 60}, {20, 30});
        arc_ = CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(arc_, nullptr);
        MFAttachToGroup(formalism_, arc_, 15);
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        w_ = FnGetWindow(vue_);
        rec_ = WiParFenetre(w_);
        ASSERT_NE(rec_, nullptr);
        H_ = rec_->hauteur;
        W_ = rec_->largeur;
        ASSERT_GT(H_, 100);
        ASSERT_GT(W_, 200);
        NSetTrapAddress(as_proc(&stilldown_note), kStillDown, kToolboxTrapType);
        NSetTrapAddress(as_proc(&drawstring_note), kDrawString, kToolboxTrapType);
        /* The document is read: its changes reach its views from now on. */
        FiFinRoutage(fichier_, feuille_);
        x_pump(100);
        (void)take_console();
    }
    void TearDown() override
    {
        g_loupe = Loupe{};
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &nom, Point taille, Point centre)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        CfCreerCaract(t, taille, centre, CfCreerMiseValeur(), CfCreerMiseValeur(), EsGetProcDessin(3));
        MFAttachToGroup(formalism_, t, 15);
        return t;
    }
    Objet noeud(TypeObjet *t, SInt16 v, SInt16 h)
    {
        Objet n = NoCreerObjet(t, FeGetNextIdent(feuille_), Point{v, h});
        EXPECT_NE(n, nullptr);
        FePasseObjet(n, feuille_, kFeInsere);
        return n;
    }
    Objet relier(Objet a, Objet b)
    {
        Rect ra, rb;
        ObGetRect(&ra, a);
        ObGetRect(&rb, b);
        const Point ca = {static_cast<SInt16>((ra.top + ra.bottom) / 2), static_cast<SInt16>((ra.left + ra.right) / 2)};
        const Point cb = {static_cast<SInt16>((rb.top + rb.bottom) / 2), static_cast<SInt16>((rb.left + rb.right) / 2)};
        Objet x = ArCreerArc(arc_, FeGetNextIdent(feuille_), a, b, &ca, &cb, 0, 0);
        EXPECT_NE(x, nullptr);
        FePasseObjet(x, feuille_, kFeInsere);
        return x;
    }
    /* Pixels of the window as the server has them. */
    std::vector<std::uint32_t> pixels(int h, int v, int largeur, int hauteur)
    {
        QDDone(w_);
        lg_shape_drawable *d = lg_window_drawable_for_window(w_);
        EXPECT_NE(d, nullptr);
        return d ? gw_pixels(lg_shape_drawable_xid(d), h, v, largeur, hauteur) : std::vector<std::uint32_t>{};
    }
    /* Pixels of a rectangle (h, v, width, height) that are not white. */
    int encre(int h, int v, int largeur, int hauteur)
    {
        const auto px = pixels(h, v, largeur, hauteur);
        return static_cast<int>(std::count_if(px.begin(), px.end(), [](std::uint32_t p) { return p != gw_white(); }));
    }
    void redessiner()
    {
        SetPort(w_);
        InvalRect(&w_->portRect);
        for (int i = 0; i < 20; ++i) {
            x_pump(10);
            EventRecord e{};
            while (GetNextEvent(updateMask | activMask, &e))
                SqDispatchEvent(&e);
        }
    }
    /* The lens as the window's lens icon calls it, over its visible area. */
    void loupe()
    {
        SetPort(w_);
        Rect logique = {0, 0, static_cast<SInt16>(H_ * 100 / rec_->echelle),
                        static_cast<SInt16>(W_ * 100 / rec_->echelle)};
        OffsetRect(&logique, rec_->origineH, rec_->origineV);
        ZoEye(w_, vue_, &logique, rec_->echelle);
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *place_ = nullptr;
    TypeObjet *arc_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
    WindowPtr w_ = nullptr;
    WiWindowRec *rec_ = nullptr;
    int H_ = 0, W_ = 0;
};

TEST_F(ZoomLens, HeldOnItsIconItShowsAModelFourTimesTallerAtAQuarter)
{
    /* The model runs from (0, 0) down to 4 × the visible height: the lens
     * reduces it to 25: t = 25, U = the model and the visible area, S = 25,
     * L = {0, 0, 4H, 4W}. Node A {0,0,40,60} shows at {0,0,10,15}, node B
     * {4H-40,0,4H,60} at {H-10,0,H,15}, the visible area framed in grey
     * over {0,0,H/4,W/4}; the arc between them is not shown. */
    Objet a = noeud(place_, 0, 0);
    Objet b = noeud(place_, static_cast<SInt16>(4 * H_ - 40), 0);
    relier(a, b);
    redessiner();
    /* At its own scale, A fills its corner and B is far below. */
    ASSERT_GT(encre(0, 0, 60, 40), 0);
    ASSERT_GT(encre(50, 20, 12, 25), 0) << "the node's outline at its right side";

    struct Vu {
        int a = -1, b = -1, aPlein = -1, bord = -1, dessous = -1, arc = -1, entre = -1;
        SInt16 echelle = 0;
    } vu;
    g_loupe.pendant = [&] {
        vu.echelle = rec_->echelle;
        vu.a = encre(0, 0, 15, 10);
        vu.b = encre(0, H_ - 10, 15, 10);
        vu.aPlein = encre(20, 14, 40, 26);
        vu.bord = encre(20, H_ / 4 - 2, 20, 4);
        vu.dessous = encre(20, H_ / 4 + 3, 20, 4);
        vu.arc = encre(4, H_ / 4 + 3, 8, H_ - 20 - (H_ / 4 + 3));
        vu.entre = encre(W_ / 4 + 5, 10, 20, 20);
        EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "zoom_lens_held.png"));
        /* The user lets go. */
        x_button(1, false);
    };
    SelectWindow(w_);
    /* What the window's showing queued (its activation, what the binding
     * made of the window manager's moves) goes first, as the loop would. */
    for (int i = 0; i < 20; ++i) {
        x_pump(10);
        EventRecord e{};
        while (GetNextEvent(everyEvent, &e))
            SqDispatchEvent(&e);
    }
    g_loupe.appels = 0;
    Rect icone;
    WiGetRect(&icone, rec_, kWiLoupe);
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w_), (icone.left + icone.right) / 2, (icone.top + icone.bottom) / 2, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    bool vuClic = false;
    for (int i = 0; i < 100 && !vuClic; ++i) {
        x_pump(10);
        EventRecord e{};
        if (GetNextEvent(mDownMask, &e)) {
            vuClic = true;
            Point local = e.where;
            SetPort(w_);
            GlobalToLocal(&local);
            EXPECT_EQ(WiFindPart(rec_, local), kWiLoupe) << local.h << "," << local.v;
            SqDispatchEvent(&e);
        }
    }
    ASSERT_TRUE(vuClic);
    EXPECT_GE(g_loupe.appels, 1) << "the lens waits for the button";
    EXPECT_EQ(vu.echelle, 25);
    EXPECT_GT(vu.a, 0);
    EXPECT_GT(vu.b, 0);
    EXPECT_EQ(vu.aPlein, 0) << "A is no longer drawn at its own scale";
    /* A grey line, every other pixel, within a pixel of H / 4 as the
     * mapping rounds. */
    EXPECT_GE(vu.bord, 8);
    EXPECT_LE(vu.bord, 12);
    EXPECT_EQ(vu.dessous, 0);
    EXPECT_EQ(vu.arc, 0);
    EXPECT_EQ(vu.entre, 0);
    EXPECT_NE(std::find(g_loupe.textes.begin(), g_loupe.textes.end(), "25 %"), g_loupe.textes.end());
    /* Released: back at its scale, and drawn so once updated. */
    EXPECT_EQ(rec_->echelle, 100);
    redessiner();
    EXPECT_GT(encre(50, 20, 12, 25), 0);
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "zoom_lens_released.png"));
    EXPECT_EQ(take_console(), "");
}

TEST_F(ZoomLens, AWindowThatShowsTheWholeModelOrAnEmptySheetJustRedraws)
{
    for (bool vide : {true, false}) {
        if (!vide)
            noeud(place_, 50, 50);
        redessiner();
        g_loupe = Loupe{};
        loupe();
        EXPECT_EQ(g_loupe.appels, 0) << vide;
        EXPECT_TRUE(g_loupe.textes.empty()) << vide;
        EXPECT_EQ(rec_->echelle, 100);
        EXPECT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(w_)->updateRgn)) << vide;
    }
}

TEST_F(ZoomLens, AScrolledViewFramesItsAreaInTheReducedModel)
{
    /* The view shows the model from 1000 down; the model runs to 4 × H
     * below that: the reduced model starts at the window's top-left
     * corner, the view framed at the top. */
    Objet a = noeud(place_, 1000, 0);
    noeud(place_, static_cast<SInt16>(1000 + 4 * H_ - 40), 0);
    (void)a;
    int vuA = -1, vuB = -1, vuCadre = -1;
    g_loupe.pendant = [&] {
        vuA = encre(0, 0, 15, 10);
        vuB = encre(0, H_ - 10, 15, 10);
        vuCadre = encre(20, H_ / 4 - 2, 20, 4);
        EXPECT_TRUE(x_screenshot(lg_window_gui_window(w_), testing::TempDir() + "zoom_lens_scrolled.png"));
    };
    SetPort(w_);
    const Rect logique = {1000, 0, static_cast<SInt16>(1000 + H_), static_cast<SInt16>(W_)};
    ZoEye(w_, vue_, &logique, 100);
    EXPECT_EQ(g_loupe.appels, 1);
    EXPECT_GT(vuA, 0);
    EXPECT_GT(vuB, 0);
    EXPECT_GE(vuCadre, 8);
    EXPECT_NE(std::find(g_loupe.textes.begin(), g_loupe.textes.end(), "25 %"), g_loupe.textes.end());
}

TEST_F(ZoomLens, AModelFarLargerThanTheViewOrFlatIsRefusedOrReducedWithoutDividingByZero)
{
    /* Nearly eighty times the view's height: the reduction reaches 1,
     * a scale no window takes. */
    noeud(place_, 0, 0);
    Objet loin = noeud(place_, 30000, 0);
    const int bips = sys_beeps();
    loupe();
    EXPECT_EQ(sys_beeps(), bips + 1);
    EXPECT_NE(std::find(g_loupe.textes.begin(), g_loupe.textes.end(), "1 %"), g_loupe.textes.end());
    EXPECT_EQ(rec_->echelle, 100);
    SuSupprime(&loin, vue_);

    /* A window at scale 5 showing part of the model: the scale at which
     * the model fits, 5 × 5 / 100, truncates to 0. */
    ASSERT_TRUE(FnSetEchelle(vue_, 5));
    loin = noeud(place_, static_cast<SInt16>(H_ * 20 + 400), 0);
    g_loupe = Loupe{};
    loupe();
    EXPECT_EQ(sys_beeps(), bips + 2);
    EXPECT_NE(std::find(g_loupe.textes.begin(), g_loupe.textes.end(), "0 %"), g_loupe.textes.end());
    EXPECT_EQ(rec_->echelle, 5);
    SuSupprime(&loin, vue_);
    ASSERT_TRUE(FnSetEchelle(vue_, 100));

    /* A model of no height, four times wider than the view: reduced by its
     * width alone. */
    TypeObjet *plat = type(CfCreerTypeObjetNC(kCfNoeud, 2, 3, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1), "Flat",
                           {0, static_cast<SInt16>(4 * W_)}, {0, 0});
    for (Objet x : ListeCopieDe<Objet>(feuille_->noeuds))
        SuSupprime(&x, vue_);
    ASSERT_EQ(NbElementListe(feuille_->noeuds), 0);
    noeud(plat, 10, 0);
    g_loupe = Loupe{};
    loupe();
    EXPECT_EQ(sys_beeps(), bips + 2);
    EXPECT_EQ(g_loupe.appels, 1);
    EXPECT_NE(std::find(g_loupe.textes.begin(), g_loupe.textes.end(), "25 %"), g_loupe.textes.end());
    EXPECT_EQ(rec_->echelle, 100);
}

} // namespace
} // namespace lorvo_test

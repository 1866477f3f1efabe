/* The tool palette of a formalism on the real X application: its width laid
 * out from the icons and their groups, the WP line received before the
 * window exists and written back, the close box that hides it, the icons
 * and the message line as pixels, tools chosen by a click typed on the
 * server, the Enter key's toggle, the balloon parts and what is refused,
 * and the window left mapped while the documents of its formalism take
 * turns in front. */
#include "tests/shell/shell_test_support.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/graphwin_x_side.h"
#include "tests/shell/palette_x_side.h"
#include "tests/shell/sheet_support.h"
#include "tests/shell/server_click.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/definition.h"
#include "editor/shell/drawing.h"
#include "editor/shell/infowin.h"
#include "editor/shell/palette.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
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

/* The number and name of the type the object-type dialog shows, or "" when
 * it is not open. */
std::string type_ouvert()
{
    WindowPtr d = OiGetDialog();
    if (!d)
        return {};
    Str255 numero, nom;
    SqGetDIText(d, 4, numero);
    SqGetDIText(d, 6, nom);
    return std::string(reinterpret_cast<const char *>(numero + 1), numero[0]) + " " +
           std::string(reinterpret_cast<const char *>(nom + 1), nom[0]);
}

/* The object-type dialog's Cancel, as the shell's loop hands it over. */
void fermer_type()
{
    WindowPtr d = OiGetDialog();
    if (!d)
        return;
    EventRecord vide{};
    SetPort(d);
    GetDialogEventProcPtr(d)(2, &vide);
}

std::vector<std::string> g_lignes;
void ecrivain(MContext *, const char *texte, SInt32 longueur)
{
    g_lignes.emplace_back(texte, static_cast<std::size_t>(longueur));
}

/* The layout the palette must have, computed here from its rules: 5 of
 * margin, 22 per icon, 10 between groups, 5 of margin. */
std::vector<int> gauches(const std::vector<UInt16> &groupes, int *largeur)
{
    std::vector<int> h;
    int x = 5;
    for (std::size_t i = 0; i < groupes.size(); ++i) {
        if (i > 0 && groupes[i] != groupes[i - 1])
            x += 10;
        h.push_back(x);
        x += 22;
    }
    *largeur = x + 5;
    return h;
}

class ToolPalette : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        MPInit();
        /* The forms' drawing procedures, as start-up files them. */
        static const bool formes = (DrInit(), true);
        (void)formes;
        g_lignes.clear();
        OiInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        StrPCpy(formalism_->nomExterne, P("Petri"));
        palette_ = formalism_->palette;
        ASSERT_NE(palette_, nullptr);
        (void)take_console();
    }
    void TearDown() override
    {
        fermer_type();
        OiTerminate();
        if (formalism_)
            MFDeleteFormalism(formalism_);
        x_pump(50);
        ShellTest::TearDown();
    }
    /* A node type of the formalism (or one of the class given) with a
     * pictogram character, or none. */
    TypeObjet *noeud(const std::string &nom, SInt16 numero, UInt16 groupe, SInt16 caractere = 0,
                     SInt16 classe = kCfNoeud)
    {
        TypeObjet *t = CfCreerTypeObjetNC(classe, numero, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        CfSetTaille(t, Point{30, 40});
        CfSetCentre(t, Point{15, 20});
        t->palette = static_cast<SInt16>(caractere << 8 | groupe);
        /* Drawn as a rectangle, as an EO line of form 3 would have it. */
        t->procDessin = EsGetProcDessin(3);
        MFAttachToGroup(formalism_, t, groupe);
        return t;
    }
    /* The update events the server's exposures and the shown windows
     * made, handled by the shell as its main loop would. */
    static void miseAJour()
    {
        x_pump(100);
        EventRecord e{};
        for (int i = 0; i < 20 && GetNextEvent(updateMask, &e); ++i)
            SqDispatchEvent(&e);
    }
    WindowPtr fenetre()
    {
        for (WindowPtr w = GetWindowList(); w; w = reinterpret_cast<WindowPtr>(reinterpret_cast<WindowPeek>(w)->nextWindow))
            if (MPIsPalette(w))
                return w;
        return nullptr;
    }
    static Point coinGlobal(WindowPtr w)
    {
        GrafPtr port;
        GetPort(&port);
        SetPort(w);
        Rect r;
        GetWindowPortRect(w, &r);
        Point p = {r.top, r.left};
        LocalToGlobal(&p);
        SetPort(port);
        return p;
    }
    /* The palette shown, drawn and in front, for clicks. */
    WindowPtr devant()
    {
        MFActive(formalism_);
        miseAJour();
        WindowPtr w = fenetre();
        if (w) {
            SelectWindow(w);
            x_pump(100);
        }
        return w;
    }
    static std::vector<std::uint32_t> pixels(WindowPtr w, int x, int y, int largeur, int hauteur)
    {
        QDDone(w);
        x_pump(30);
        lg_shape_drawable *d = lg_window_drawable_for_window(w);
        EXPECT_NE(d, nullptr);
        return d ? gw_pixels(lg_shape_drawable_xid(d), x, y, largeur, hauteur) : std::vector<std::uint32_t>{};
    }
    static std::uint32_t pixel(WindowPtr w, int x, int y) { return pixels(w, x, y, 1, 1).at(0); }
    std::string wp()
    {
        g_lignes.clear();
        MContext c{};
        McSetFormalism(&c, formalism_);
        MFTransPosPalette(&c, ecrivain);
        return g_lignes.empty() ? std::string() : g_lignes.back();
    }
    /* A click typed on the server at a point of the palette, dispatched by
     * the shell's event loop as a user's would be. */
    bool cliquer(WindowPtr w, int x, int y) { return click_dispatched(w, Point{SInt16(y), SInt16(x)}); }

    Formalism *formalism_ = nullptr;
    Palette *palette_ = nullptr;
};

TEST_F(ToolPalette, TheWindowIsAsWideAsItsIconsAndGroups)
{
    /* The selector and the text tool are one group; two more groups. */
    noeud("Place", 1, 2);
    noeud("Transition", 2, 2);
    noeud("Box", 3, 3);
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(GetWindowVisible(w));
    int largeur = 0;
    const std::vector<int> h = gauches({1, 1, 2, 2, 3}, &largeur);
    EXPECT_EQ(largeur, 5 + 22 * 5 + 10 * (3 - 1) + 5);
    Rect r;
    GetWindowPortRect(w, &r);
    EXPECT_EQ(r.right - r.left, largeur);
    EXPECT_EQ(r.bottom - r.top, 44);
    /* The definition with the close box, floating above the documents. */
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(w)->goAwayFlag);
    EXPECT_TRUE(IsFloating(w));
    /* Each icon's frame is black at its own place; the gap between two
     * groups is not. */
    const std::uint32_t noir = gw_black();
    for (int x : h) {
        EXPECT_EQ(pixel(w, x - 1, 12), noir) << x;
        EXPECT_EQ(pixel(w, x + 21, 12), noir) << x;
    }
    EXPECT_NE(pixel(w, h[2] - 5, 12), noir);
    /* The current tool, the selector, is pressed (medium grey); the others
     * are raised (a lighter grey). */
    EXPECT_NE(pixel(w, h[0] + 10, 6), pixel(w, h[1] + 10, 6));
    /* A node type without pictogram shows its own shape, a rectangle of
     * its size (30 by 40) fitted into the 17-pixel cell and centred: its
     * frame crosses the cell's middle row at both ends. */
    const int haut = 4, cote = 17;
    const int hauteur = 17 * 30 / 40, debut = haut + (cote - hauteur) / 2;
    EXPECT_EQ(pixel(w, h[2] + 2, debut + hauteur / 2), noir);
    EXPECT_EQ(pixel(w, h[2] + 2 + cote - 1, debut + hauteur / 2), noir);
    EXPECT_NE(pixel(w, h[2] + 2 + cote / 2, debut + hauteur / 2), noir);
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "palette.png"));
    /* A type attached once the window exists widens it. */
    noeud("Arc end", 4, 3);
    GetWindowPortRect(w, &r);
    EXPECT_EQ(r.right - r.left, largeur + 22);
}

TEST_F(ToolPalette, TheBuiltInToolsShowTheirPictograms)
{
    WindowPtr w = devant();
    ASSERT_NE(w, nullptr);
    int largeur = 0;
    const std::vector<int> h = gauches({1, 1}, &largeur);
    /* A pictogram of 12 rows sits on a baseline 2 pixels above the bottom
     * of the cell inset by 2 (rows 4 to 20), 2 pixels in from its left. */
    const int haut = 21 - 2 - 12, gauche = 2 + 2;
    const std::uint32_t noir = gw_black();
    /* The selector's arrow: a left edge 10 pixels high from its tip. */
    const std::vector<std::uint32_t> fleche = pixels(w, h[0] + gauche, haut, 1, 12);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(fleche[y], noir) << "arrow row " << y;
    EXPECT_NE(fleche[11], noir);
    /* The text tool's T: a bar 9 pixels wide over a stem in its middle. */
    const std::vector<std::uint32_t> barre = pixels(w, h[1] + gauche - 1, haut, 11, 1);
    EXPECT_NE(barre[0], noir);
    for (int x = 1; x <= 9; ++x)
        EXPECT_EQ(barre[x], noir) << "bar column " << x;
    EXPECT_NE(barre[10], noir);
    const std::vector<std::uint32_t> tige = pixels(w, h[1] + gauche + 4, haut + 1, 1, 9);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(tige[y], noir) << "stem row " << y;
    EXPECT_NE(pixel(w, h[1] + gauche + 2, haut + 5), noir);
    /* The text calls measure the pictograms with the font's own advances,
     * read here from its offset-width table as the Font Manager fetches
     * the record. */
    Handle police = lg_resource_get_font(249, 249 * 128 + 12);
    ASSERT_NE(police, nullptr);
    const auto *b = reinterpret_cast<const UInt8 *>(*police);
    auto mot = [](const UInt8 *p) { return static_cast<SInt16>(p[0] << 8 | p[1]); };
    const SInt16 premier = mot(b + 2);
    const UInt8 *ow = b + 16 + 2 * mot(b + 16);
    SetPort(w);
    TextFont(249);
    TextSize(12);
    for (UInt8 c : {UInt8{53}, UInt8{58}, UInt8{65}}) {
        TextFace(0);
        EXPECT_EQ(CharWidth(c), mot(ow + 2 * (c - premier)) & 0xFF) << int{c};
        /* Bold is drawn twice a pixel apart: a pixel wider. */
        TextFace(1);
        EXPECT_EQ(CharWidth(c), (mot(ow + 2 * (c - premier)) & 0xFF) + 1) << int{c};
    }
    TextFace(0);
    TextFont(0);
}

TEST_F(ToolPalette, AWPLineBeforeTheWindowPlacesItHiddenAndIsWrittenBack)
{
    noeud("Place", 1, 2);
    const std::string ligne = "WP(2,100,60)";
    MContext c{};
    McSetFormalism(&c, formalism_);
    CaSauveCommande(ligne.data(), static_cast<SInt32>(ligne.size()));
    ASSERT_EQ(EsReceptionMessage(&c, ligne.data(), static_cast<SInt32>(ligne.size())), noErr);
    EXPECT_EQ(fenetre(), nullptr);
    /* Written back as received, the window not made yet. */
    EXPECT_EQ(wp(), "WP(2,100,60)");
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(GetWindowVisible(w));
    const Point p = coinGlobal(w);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 60);
    EXPECT_EQ(MPIsVisible(palette_), 0);
    EXPECT_EQ(wp(), "WP(2,100,60)");
    /* Shown and moved by another line once it exists. */
    const std::string autre = "WP(1,140,90)";
    CaSauveCommande(autre.data(), static_cast<SInt32>(autre.size()));
    ASSERT_EQ(EsReceptionMessage(&c, autre.data(), static_cast<SInt32>(autre.size())), noErr);
    x_pump(100);
    EXPECT_TRUE(GetWindowVisible(w));
    EXPECT_EQ(wp(), "WP(1,140,90)");
}

TEST_F(ToolPalette, TheCloseBoxHidesTheWindowAndASaveWritesTwo)
{
    noeud("Place", 1, 2);
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GetWindowVisible(w));
    EXPECT_EQ(wp().substr(0, 5), "WP(1,");
    /* The close box's click, as the shell dispatches it. */
    SqDoClose(GetWHandler(w), nullptr);
    x_pump(100);
    EXPECT_FALSE(GetWindowVisible(w));
    EXPECT_EQ(fenetre(), w) << "closing keeps the window";
    EXPECT_EQ(MPIsVisible(palette_), 0);
    EXPECT_EQ(wp().substr(0, 5), "WP(2,");
    /* Activated again: it stays hidden, as the user left it. */
    MFDesactive(formalism_);
    MFActive(formalism_);
    EXPECT_FALSE(GetWindowVisible(w));
    MFShowHide(formalism_, 1);
    EXPECT_TRUE(GetWindowVisible(w));
}

TEST_F(ToolPalette, TheMessageLineIsInTheSmallFontUnderTheIcons)
{
    TypeObjet *place = noeud("Place", 1, 2);
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(MPChoisirOutil(palette_, place));
    Rect r;
    GetWindowPortRect(w, &r);
    const int largeur = r.right - r.left;
    const std::vector<std::uint32_t> bande = pixels(w, 0, r.bottom - 15, largeur, 15);
    const std::uint32_t noir = gw_black();
    int droite = -1, gauche = largeur;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < largeur; ++x)
            if (bande[y * largeur + x] == noir) {
                droite = std::max(droite, x);
                gauche = std::min(gauche, x);
            }
    ASSERT_GE(droite, 0) << "the type's name is drawn";
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(w), testing::TempDir() + "palette_message.png"));
    /* Its width is that of the name in the small font, bold. */
    SetPort(w);
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    TextFace(1);
    const int attendue = StringWidth(P("Place"));
    TextFace(0);
    EXPECT_GE(gauche, 8);
    EXPECT_LE(gauche, 10);
    EXPECT_NEAR(droite - gauche + 1, attendue, 3);
    /* The system font would give another width. */
    TextFont(0);
    TextSize(12);
    EXPECT_NE(StringWidth(P("Place")), attendue);
}

/* Without a WP line the palette is made below the menu bar, which stands
 * at the screen's top as a window of its own and reaches below the 40
 * pixels of the default place: there the palette would cover its titles. */
TEST_F(ToolPalette, WithoutAPlaceOfItsOwnThePaletteIsMadeBelowTheMenuBar)
{
    noeud("Place", 1, 2);
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    SInt16 h = 0, v = 0;
    lg_darudivo_floating_bar_origin(&h, &v);
    EXPECT_GT(v, 40) << "the bar reaches below the default place";
    const Point p = coinGlobal(w);
    EXPECT_EQ(p.h, 50);
    EXPECT_GE(p.v, v);
}

TEST_F(ToolPalette, AClickTypedOnAnIconChoosesItsTool)
{
    TypeObjet *place = noeud("Place", 1, 2);
    WindowPtr w = devant();
    ASSERT_NE(w, nullptr);
    int largeur = 0;
    const std::vector<int> h = gauches({1, 1, 2}, &largeur);
    TypeObjet *selecteur = MFGetTypeCourant(formalism_);
    ASSERT_NE(selecteur, nullptr);
    EXPECT_EQ(CfGetClasse(selecteur), kCfSelecteur);
    ASSERT_TRUE(cliquer(w, h[2] + 10, 12));
    EXPECT_EQ(MFGetTypeCourant(formalism_), place);
    /* Pressed now, and the selector raised. */
    EXPECT_NE(pixel(w, h[2] + 10, 6), pixel(w, h[0] + 10, 6));
    /* A release outside every icon leaves the tool as it is. */
    SqOublieClics();
    ASSERT_TRUE(cliquer(w, largeur - 2, 30));
    EXPECT_EQ(MFGetTypeCourant(formalism_), place);
    /* Enter goes back to the selector, and again to the last tool. */
    MFEnter(formalism_);
    EXPECT_EQ(MFGetTypeCourant(formalism_), selecteur);
    MFEnter(formalism_);
    EXPECT_EQ(MFGetTypeCourant(formalism_), place);
    EXPECT_EQ(type_ouvert(), "");
}

TEST_F(ToolPalette, DoubleClickingAToolOpensItsTypesInformation)
{
    /* The two clicks of each double click are real, each dispatched before
     * the next: a loaded machine can take longer between them than a user's
     * half second, so the user here allows ten seconds. */
    struct DoubleTimeKept {
        UInt32 kept = DoubleTime;
        ~DoubleTimeKept() { DoubleTime = kept; }
    } double_time;
    DoubleTime = 600;
    noeud("Place", 1, 2);
    TypeObjet *enonce = noeud("Statement", 999, 3);
    WindowPtr w = devant();
    ASSERT_NE(w, nullptr);
    int largeur = 0;
    const std::vector<int> h = gauches({1, 1, 2, 3}, &largeur);
    struct Cas {
        int gauche;
        const char *attendu;
    };
    /* The text tool shows the model's statement, type 999. */
    for (const Cas &c : {Cas{h[2], "1 Place"}, Cas{h[1], "999 Statement"}}) {
        fermer_type();
        SqOublieClics();
        ASSERT_TRUE(cliquer(w, c.gauche + 10, 12));
        EXPECT_EQ(type_ouvert(), "");
        ASSERT_TRUE(cliquer(w, c.gauche + 10, 12));
        EXPECT_EQ(type_ouvert(), c.attendu);
    }
    /* Without a statement type, nothing opens and the console says why. */
    fermer_type();
    MFDetach(formalism_, enonce);
    CfDelTypeObjetAndAttributes(enonce);
    SqOublieClics();
    (void)take_console();
    ASSERT_TRUE(cliquer(w, h[1] + 10, 12));
    ASSERT_TRUE(cliquer(w, h[1] + 10, 12));
    EXPECT_EQ(type_ouvert(), "");
    EXPECT_NE(take_console().find("MP Mouse: pTypeObjet== NULL"), std::string::npos);
}

TEST_F(ToolPalette, EnterWithoutALastToolDoesNothing)
{
    TypeObjet *selecteur = MFGetTypeCourant(formalism_);
    MFEnter(formalism_);
    EXPECT_EQ(MFGetTypeCourant(formalism_), selecteur);
}

TEST_F(ToolPalette, DetachingFallsBackToTheSelectorWhichStays)
{
    TypeObjet *place = noeud("Place", 1, 2);
    TypeObjet *selecteur = MFGetTypeCourant(formalism_);
    ASSERT_TRUE(MPChoisirOutil(palette_, place));
    EXPECT_EQ(MFGetTypeCourant(formalism_), place);
    MPDetach(palette_, selecteur);
    EXPECT_NE(take_console().find("MP Detach: Selector type"), std::string::npos);
    MFDetach(formalism_, place);
    EXPECT_EQ(MFGetTypeCourant(formalism_), selecteur);
    /* Enter has no tool to go back to. */
    MFEnter(formalism_);
    EXPECT_EQ(MFGetTypeCourant(formalism_), selecteur);
    MPDetach(palette_, place);
    EXPECT_NE(take_console().find("MP Detach: pPaletteIcon not found"), std::string::npos);
    EXPECT_FALSE(MPChoisirOutil(palette_, place));
    CfDelTypeObjetAndAttributes(place);
}

TEST_F(ToolPalette, TheBalloonPartsFollowTheIconsClasses)
{
    noeud("Place", 1, 2);
    MFActive(formalism_);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    int largeur = 0;
    const std::vector<int> h = gauches({1, 1, 2}, &largeur);
    struct Cas {
        Point p;
        SInt16 partie;
    };
    const Cas cas[] = {{{12, static_cast<SInt16>(h[0] + 3)}, 6}, {{12, static_cast<SInt16>(h[1] + 3)}, 7},
                       {{12, static_cast<SInt16>(h[2] + 3)}, 2}, {{36, 20}, 1},
                       {{12, 2}, 0}};
    for (const Cas &c : cas) {
        Rect r{};
        EXPECT_EQ(MPGetWindowPart(&r, w, c.p), c.partie) << c.p.h << "," << c.p.v;
    }
    Rect r{};
    EXPECT_EQ(MPGetWindowPart(&r, w, Point{12, static_cast<SInt16>(h[2] + 3)}), 2);
    EXPECT_EQ(r.left, h[2]);
    EXPECT_EQ(r.right, h[2] + 21);
    TestWindow autre;
    EXPECT_EQ(MPGetWindowPart(&r, autre.w, Point{12, 12}), 0);
    EXPECT_NE(take_console().find("MP Mouse:pPalette==NULL"), std::string::npos);
    EXPECT_FALSE(MPIsPalette(autre.w));
    EXPECT_FALSE(MPIsPalette(nullptr));
}

TEST_F(ToolPalette, NoPaletteOrNoWindowIsReportedAndHarmless)
{
    struct Cas {
        std::function<void()> appel;
        const char *message;
    };
    const Cas cas[] = {
        {[] { MPActive(nullptr); }, "MP Active:pPalette==NULL"},
        {[] { (void)MPIsVisible(nullptr); }, "MP IsVisible:pPalette==NULL"},
        {[] { MPShowHide(nullptr, 1); }, "MP ShowHide:pPalette==NULL"},
        {[] { MPPutMessage(nullptr, "x"); }, "MP PutMessage:pPalette==NULL"},
        {[] { MPEnter(nullptr); }, "MP Enter:pPalette==NULL"},
        {[] { MPAttachToGroup(nullptr, nullptr, 1); }, "MP AttachToGroup:pPalette==NULL"},
        {[] { (void)MPGetTypeCourant(nullptr); }, "MP GetTypeCourant:pPalette==NULL"},
        {[] { MPDeletePalette(nullptr); }, "MP DeletePalette:pPalette==NULL"},
        {[] { MPTransPosPalette(nullptr, nullptr, ecrivain); }, "MP TransPosPalette:pPalette==NULL"},
        {[] { (void)MPCcWP(nullptr, 1, 0, 0); }, "MP CcWP pPalette==NULL"},
        {[this] { MPDesactive(palette_); }, "MP Active:wPalette==NULL"},
        {[this] { (void)MPIsVisible(palette_); }, "MP IsVisible:wPalette==NULL"},
        {[this] { MPShowHide(palette_, 0); }, "MP ShowHide:wPalette==NULL"},
        {[this] { MPPutMessage(palette_, "x"); }, "MP PutMessage:wPalette==NULL"},
        {[this] { MPUpdateFormalism(palette_); }, "MP UpdateFormalism:wPalette==NULL"},
    };
    for (const Cas &c : cas) {
        c.appel();
        EXPECT_NE(take_console().find(c.message), std::string::npos) << c.message;
    }
    EXPECT_EQ(MPCcWP(palette_, 1, 10, 10), 1);
    EXPECT_EQ(MPGetTypeCourant(nullptr), nullptr);
}

TEST_F(ToolPalette, APaletteWithoutTypesOpensANarrowEmptyWindow)
{
    Palette *vide = MPNewPalette(formalism_);
    ASSERT_NE(vide, nullptr);
    EXPECT_EQ(MPGetTypeCourant(vide), nullptr);
    MPEnter(vide);
    MPActive(vide);
    x_pump(50);
    EXPECT_EQ(MPIsVisible(vide), 1);
    std::vector<WindowPtr> palettes;
    for (WindowPtr w = GetWindowList(); w; w = reinterpret_cast<WindowPtr>(reinterpret_cast<WindowPeek>(w)->nextWindow))
        if (MPIsPalette(w))
            palettes.push_back(w);
    ASSERT_EQ(palettes.size(), 1u);
    Rect r;
    GetWindowPortRect(palettes[0], &r);
    EXPECT_EQ(r.right - r.left, 10);
    MPDeletePalette(vide);
    x_pump(50);
    EXPECT_FALSE(MPIsPalette(palettes[0]));
}

/* The pages of a model, of one formalism, taking turns in front leave its
 * palette shown and mapped: hidden and shown again for each, it flickered,
 * and the server unmapped and mapped it among all the windows. A document
 * of another formalism still hides it. */
TEST_F(ToolPalette, PagesOfItsModelTakingTurnsLeaveItMapped)
{
    noeud("Place", 1, 2);
    TypeObjet *boite = noeud("Box", 2, 3, 0, kCfBoite);
    ASSERT_NE(boite, nullptr);
    Fichier *modele = nullptr;
    MContext contexte{};
    Fenetre *principale = nullptr;
    Feuille *racine = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &modele, &contexte, &principale, &racine, "Model"));
    /* The document takes its formalism with it when it closes. */
    Formalism *formalisme = formalism_;
    formalism_ = nullptr;
    std::vector<Fenetre *> vues = {principale};
    for (UInt16 i = 0; i < 2; ++i) {
        Objet b = put_node(racine, boite, 60, static_cast<SInt16>(60 + 100 * i));
        ASSERT_NE(b, nullptr);
        Str255 titre;
        StrPCpy(titre, P("Model"));
        SInt16 g1 = 8, g2 = 8;
        Point ou = {static_cast<SInt16>(80 + 20 * i), static_cast<SInt16>(80 + 20 * i)};
        Rect interface = {0, 0, 300, 400};
        Feuille *page = FeCreerRacine(modele, titre, P("Page"), formalisme, b, 100, &interface, &ou, &g1, &g2,
                                      static_cast<UInt16>(i + 2));
        ASSERT_NE(page, nullptr);
        NoSetFeuille(b, page);
        vues.push_back(FeGetLastSelectedFenetre(page));
        ASSERT_NE(vues.back(), nullptr);
    }
    FnSelectWindow(principale);
    miseAJour();
    WindowPtr w = fenetre();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(GetWindowVisible(w));
    {
        MapWatch watch(lg_window_gui_window(w));
        ASSERT_TRUE(watch.watching());
        for (int tour = 0; tour < 2; ++tour) {
            for (Fenetre *v : vues) {
                FnSelectWindow(v);
                EXPECT_EQ(FeGetFeuilleCourante(), FnGetFeuille(v));
                EXPECT_TRUE(GetWindowVisible(w));
            }
        }
        miseAJour();
        watch.read();
        EXPECT_EQ(watch.unmaps(), 0);
        EXPECT_EQ(watch.maps(), 0);
        EXPECT_EQ(MPIsVisible(formalisme->palette), 1);
    }
    Formalism *autre = MFNewFormalism();
    ASSERT_NE(autre, nullptr);
    StrPCpy(autre->nomExterne, P("Automata"));
    Fichier *fc = nullptr;
    MContext cc{};
    Fenetre *vc = nullptr;
    Feuille *c = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_graph_document(autre, &fc, &cc, &vc, &c, "Other"));
    FnSelectWindow(vc);
    EXPECT_EQ(FeGetFeuilleCourante(), c);
    EXPECT_FALSE(GetWindowVisible(w)) << "another formalism's document hides it";
    EXPECT_EQ(MPIsVisible(formalisme->palette), 1) << "its shown flag is kept";
    FnSelectWindow(vues.back());
    EXPECT_TRUE(GetWindowVisible(w));
    close_graph_document(fc);
    close_graph_document(modele);
}

} // namespace
} // namespace lorvo_test

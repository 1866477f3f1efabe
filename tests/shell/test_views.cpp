/* Named views in a real graph window: made from the selection with the
 * name dialog typed into on the X server, shown and hidden from the two
 * submenus of the View menu as Motif mirrors them, their objects selected
 * from the View menu, their menus following the current sheet, and the
 * views going with their last object or with their sheet. */
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/views_x_side.h"

#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/menus.h"
#include "editor/shell/palette.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "editor/shell/vu_vues.h"
#include "toolbox/ui/control.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {

namespace {

constexpr SInt16 kMenuVue = 1006;

/* Where pictures go: LORVO_SCREENSHOT_DIR when set (to keep them), else
 * the test's temporary directory. */
std::string picture(const char *name)
{
    const char *dir = std::getenv("LORVO_SCREENSHOT_DIR");
    return (dir ? std::string(dir) + "/" : testing::TempDir()) + name;
}

/* Item 0 is the menu itself. */
bool item_enabled(MenuHandle m, SInt16 item)
{
    return ((**m).enableFlags >> item) & 1;
}

std::vector<std::string> items(MenuHandle m)
{
    std::vector<std::string> out;
    if (!m)
        return out;
    for (SInt16 i = 1; i <= CountMenuItems(m); ++i) {
        Str255 t;
        GetMenuItemText(m, i, t);
        out.push_back(from_p(t));
    }
    return out;
}

/* The View menu's items after its four fixed ones. */
std::vector<std::string> view_menu_names()
{
    std::vector<std::string> all = items(GetMenuHandle(kMenuVue));
    return all.size() > 4 ? std::vector<std::string>(all.begin() + 4, all.end()) : std::vector<std::string>{};
}

/* A sheet of its own document with one shown view, as the window line of a
 * model makes it. */
struct Sheet {
    Formalism *formalism = nullptr;
    TypeObjet *node = nullptr;
    Fichier *fichier = nullptr;
    MContext contexte{};
    Fenetre *vue = nullptr;
    Feuille *feuille = nullptr;
};

class NamedViews : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        /* The events come from the display: the dialog is typed into. */
        patched().real_wait = true;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]),
                        0xA860 & 0x3FF, kToolboxTrapType);
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (ClInit(), true);
        (void)outils;
        /* xdotool's side of the menu helpers: the same display. */
        static const bool xdo = x_menus_start();
        ASSERT_TRUE(xdo);
        MnInit();
        VuInit();
        DrawMenuBar();
        open_sheet(first_, "Main", kMainWindowLine);
        (void)take_console();
    }
    void TearDown() override
    {
        if (typist_.joinable())
            typist_.join();
        for (Sheet *s : {&second_, &first_})
            close_graph_document(s->fichier);
        WiTerminate();
        ShellTest::TearDown();
    }
    /* A node drawn as a black rectangle filling its frame. */
    static void paint(TypeObjet *, const Rect *r, UInt8, Fenetre *)
    {
        PaintRect(r);
    }
    /* Each sheet has a formalism of its own (its sheet frees it). */
    void open_sheet(Sheet &s, const std::string &name, const std::string &wi)
    {
        s.formalism = MFNewFormalism();
        ASSERT_NE(s.formalism, nullptr);
        s.node = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(s.node, nullptr);
        CfSetNomType(s.node, P("Place"));
        CfSetNomExterneType(s.node, P("Place"));
        CfCreerCaract(s.node, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(), &paint);
        MFAttachToGroup(s.formalism, s.node, 15);
        ASSERT_NO_FATAL_FAILURE(open_graph_document(s.formalism, &s.fichier, &s.contexte, &s.vue, &s.feuille, name, wi));
        x_pump(150);
        FnActive(s.vue);
    }
    /* A node made with the node tool where the user clicks. */
    Objet node(Sheet &s, Point p)
    {
        const std::vector<Objet> avant = ListeCopieDe<Objet>(s.feuille->noeuds);
        EXPECT_TRUE(MPChoisirOutil(s.formalism->palette, s.node));
        SetPort(FnGetWindow(s.vue));
        ClMouseDown(s.vue, p, false, false, true, false, 1);
        for (Objet o : ListeCopieDe<Objet>(s.feuille->noeuds))
            if (std::find(avant.begin(), avant.end(), o) == avant.end())
                return o;
        return nullptr;
    }
    void select_only(Sheet &s, const std::vector<Objet> &objets)
    {
        FnViderSelection(s.vue);
        for (Objet o : objets)
            FnSelectObject(s.vue, o);
    }
    std::vector<Objet> objects_of(Liste *vues, const std::string &name)
    {
        VueHandle v = VuCherche(vues, P(name));
        return v ? ListeCopieDe<Objet>((**v).objets) : std::vector<Objet>{};
    }
    bool choose(SInt16 menu, const std::string &item_text)
    {
        const SInt16 item = SqGetMenuItem(GetMenuHandle(menu), P(item_text));
        if (item == 0)
            return false;
        EventRecord e{};
        return SqDoMenuChoice((SInt32{menu} << 16) | item, &e);
    }
    /* The dialog's field is real TextEdit; the console stays the model
     * suites' recorded field, so the real calls are in place only while
     * the dialog runs. */
    void create_view(Sheet &s)
    {
        static constexpr UInt16 kTraps[] = {0xA9D1, 0xA9D7, 0xA9DE, 0xA83D};
        UniversalProcPtr fakes[std::size(kTraps)];
        for (std::size_t k = 0; k < std::size(kTraps); ++k) {
            fakes[k] = NGetTrapAddress(kTraps[k] & 0x3FF, kToolboxTrapType);
            NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[kTraps[k] & 0x3FF]),
                            kTraps[k] & 0x3FF, kToolboxTrapType);
        }
        FeVuCreate(s.feuille);
        for (std::size_t k = 0; k < std::size(kTraps); ++k)
            NSetTrapAddress(fakes[k], kTraps[k] & 0x3FF, kToolboxTrapType);
    }
    /* Once the name dialog shows, clicks into its name field and types the
     * keys (xdotool names), from a thread of its own while the dialog runs;
     * a picture of the screen first when asked. */
    void type_name(const std::vector<std::string> &keys, const std::string &picture = "")
    {
        const std::string x = "DISPLAY='" + x_display() + "' ";
        const std::string find = x + "timeout 30 " LORVO_XDOTOOL " search --sync --onlyvisible --name '^Create a View$'";
        std::string command;
        if (!picture.empty())
            command = find + " >/dev/null; sleep 1; " + x + "xwd -root -silent | convert xwd:- -crop 700x500+0+0 '" +
                      picture + "'; ";
        command += find + " mousemove --window %1 150 28 click 1 sleep 0.3";
        for (const std::string &k : keys)
            command += " key --delay 60 " + k + " sleep 0.1";
        command += " 2>&1";
        typist_ = std::thread([command] {
            const std::string out = x_run(command);
            if (!out.empty())
                std::fprintf(stderr, "%s\n", out.c_str());
        });
    }

    Sheet first_;
    Sheet second_;
    std::thread typist_;
};

TEST_F(NamedViews, StartUpRegistersTheTwoSubmenusEmpty)
{
    MenuHandle show = VuGetMenuMontrer();
    MenuHandle hide = VuGetMenuCacher();
    ASSERT_NE(show, nullptr);
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ((**show).menuID, 203);
    EXPECT_EQ((**hide).menuID, 204);
    EXPECT_EQ(from_p((**show).menuData), "Views Show");
    EXPECT_EQ(from_p((**hide).menuData), "Views Hide");
    EXPECT_EQ(GetMenuHandle(203), show) << "inserted as a hierarchical menu";
    EXPECT_EQ(GetMenuHandle(204), hide);
    EXPECT_TRUE(items(show).empty());
    EXPECT_TRUE(items(hide).empty());
    EXPECT_EQ(VuGetListeActive(), first_.feuille->vuesNommees) << "the current sheet's list is the active one";
}

TEST_F(NamedViews, TheDialogMakesAViewOfTheSelectionAndRefusesAnEmptyOrTakenName)
{
    Objet a = node(first_, Point{60, 60});
    Objet b = node(first_, Point{60, 200});
    Objet c = node(first_, Point{200, 60});
    ASSERT_TRUE(a && b && c);
    select_only(first_, {b, a});
    Liste *vues = first_.feuille->vuesNommees;

    const std::vector<Objet> selection = ListeCopieDe<Objet>(first_.feuille->selection);
    type_name({"shift+l", "e", "f", "t", "Return"}, picture("views_dialog.png"));
    create_view(first_);
    typist_.join();
    ASSERT_NE(VuCherche(vues, P("Left")), nullptr);
    EXPECT_EQ(objects_of(vues, "Left"), selection) << "the selection, in its order";
    EXPECT_EQ(selection.size(), 2u);
    EXPECT_EQ(VuIsEnable(vues, P("Left")), 1);
    EXPECT_EQ(VuIsModified(vues, P("Left")), 0);
    EXPECT_EQ(view_menu_names(), std::vector<std::string>{"Left"});
    EXPECT_EQ(items(VuGetMenuCacher()), std::vector<std::string>{"Left"});
    EXPECT_TRUE(items(VuGetMenuMontrer()).empty());

    /* The taken name and the empty one leave Create disabled: Return does
     * nothing, and only Cancel ends the dialog. */
    struct Case {
        const char *what;
        std::vector<std::string> keys;
    };
    const Case refused[] = {
        {"taken", {"shift+l", "e", "f", "t", "Return", "Escape"}},
        {"empty", {"Return", "Escape"}},
        {"emptied", {"shift+t", "BackSpace", "Return", "Escape"}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        type_name(c.keys);
        create_view(first_);
        typist_.join();
        EXPECT_EQ(NbElementListe(vues), 1);
        EXPECT_EQ(view_menu_names(), std::vector<std::string>{"Left"});
    }

    /* A name differing from a taken one is taken; with nothing selected the
     * view is empty and stays. */
    FnViderSelection(first_.vue);
    type_name({"shift+l", "e", "f", "t", "2", "Return"});
    create_view(first_);
    typist_.join();
    ASSERT_NE(VuCherche(vues, P("Left2")), nullptr);
    EXPECT_TRUE(objects_of(vues, "Left2").empty());
    EXPECT_EQ(view_menu_names(), (std::vector<std::string>{"Left", "Left2"}));
    EXPECT_EQ(ListeCopieDe<VueHandle>(vues).front(), VuCherche(vues, P("Left2"))) << "new views go first";
}

TEST_F(NamedViews, HidingAndShowingMoveTheItemAndTheObjectsVisibility)
{
    Objet a = node(first_, Point{60, 60});
    Objet b = node(first_, Point{60, 200});
    Objet c = node(first_, Point{200, 60});
    ASSERT_TRUE(a && b && c);
    select_only(first_, {a, b});
    Liste *vues = first_.feuille->vuesNommees;
    ASSERT_NE(VuNewVue(vues, P("Top")), nullptr);
    select_only(first_, {a, c});
    (void)take_console();

    ASSERT_TRUE(choose(204, "Top"));
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    EXPECT_EQ(VuIsEnable(vues, P("Top")), 0);
    EXPECT_EQ(ObGetVis(a), 0);
    EXPECT_EQ(ObGetVis(b), 0);
    EXPECT_EQ(ObGetVis(c), 1) << "not in the view";
    EXPECT_EQ(ObGetSel(a), 0) << "a hidden object is deselected first";
    EXPECT_NE(ObGetSel(c), 0);
    EXPECT_EQ(items(VuGetMenuMontrer()), std::vector<std::string>{"Top"});
    EXPECT_TRUE(items(VuGetMenuCacher()).empty());
    /* The View menu disables a hidden view's item. */
    SqRecalculMenu();
    EXPECT_FALSE(item_enabled(GetMenuHandle(kMenuVue), 5));

    ASSERT_TRUE(choose(203, "Top"));
    EXPECT_EQ(VuIsEnable(vues, P("Top")), 1);
    EXPECT_EQ(ObGetVis(a), 1);
    EXPECT_EQ(ObGetVis(b), 1);
    EXPECT_EQ(items(VuGetMenuCacher()), std::vector<std::string>{"Top"});
    EXPECT_TRUE(items(VuGetMenuMontrer()).empty());
    SqRecalculMenu();
    EXPECT_TRUE(item_enabled(GetMenuHandle(kMenuVue), 5));
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(NamedViews, TheViewMenuSelectsWhatIsNotSelected)
{
    Objet a = node(first_, Point{60, 60});
    Objet b = node(first_, Point{60, 200});
    Objet c = node(first_, Point{200, 60});
    ASSERT_TRUE(a && b && c);
    select_only(first_, {a, b});
    ASSERT_NE(VuNewVue(first_.feuille->vuesNommees, P("Pair")), nullptr);
    select_only(first_, {b, c});
    EventRecord e{};
    ASSERT_TRUE(SqDoMenuChoice((SInt32{kMenuVue} << 16) | 5, &e));
    EXPECT_NE(ObGetSel(a), 0);
    EXPECT_NE(ObGetSel(b), 0) << "a selected object is not flipped";
    EXPECT_NE(ObGetSel(c), 0) << "the rest of the selection stays";
    EXPECT_EQ(NbElementListe(first_.feuille->selection), 3);
}

TEST_F(NamedViews, RemovingObjectsMarksTheViewAndTheLastOneTakesItAway)
{
    Objet a = node(first_, Point{60, 60});
    Objet b = node(first_, Point{60, 200});
    ASSERT_TRUE(a && b);
    select_only(first_, {a, b});
    Liste *vues = first_.feuille->vuesNommees;
    ASSERT_NE(VuNewVue(vues, P("Both")), nullptr);
    FnViderSelection(first_.vue);

    SuSupprime(&a, first_.vue);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(VuIsModified(vues, P("Both")), 1);
    EXPECT_EQ(objects_of(vues, "Both"), std::vector<Objet>{b});
    SqRecalculMenu();
    CharParameter mark = 0;
    GetItemMark(GetMenuHandle(kMenuVue), 5, &mark);
    EXPECT_NE(mark, 0) << "a changed view is marked in the View menu";

    SuSupprime(&b, first_.vue);
    EXPECT_EQ(VuCherche(vues, P("Both")), nullptr);
    EXPECT_EQ(NbElementListe(vues), 0);
    EXPECT_TRUE(view_menu_names().empty());
    EXPECT_TRUE(items(VuGetMenuCacher()).empty());
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(NamedViews, TheMenusFollowTheCurrentSheetOnScreen)
{
    Objet a = node(first_, Point{60, 60});
    ASSERT_NE(a, nullptr);
    select_only(first_, {a});
    ASSERT_NE(VuNewVue(first_.feuille->vuesNommees, P("Alpha")), nullptr);
    ASSERT_TRUE(choose(204, "Alpha"));
    ASSERT_NE(VuNewVue(first_.feuille->vuesNommees, P("Beta")), nullptr);

    open_sheet(second_, "Other", "WI(-1,100,62,420,381,881,0,0,5,5)");
    ASSERT_EQ(VuGetListeActive(), second_.feuille->vuesNommees);
    EXPECT_TRUE(view_menu_names().empty()) << "the first sheet's names left";
    EXPECT_TRUE(items(VuGetMenuMontrer()).empty());
    EXPECT_TRUE(items(VuGetMenuCacher()).empty());
    Objet z = node(second_, Point{60, 60});
    ASSERT_NE(z, nullptr);
    select_only(second_, {z});
    ASSERT_NE(VuNewVue(second_.feuille->vuesNommees, P("Alpha")), nullptr) << "names are unique per sheet";
    EXPECT_EQ(view_menu_names(), std::vector<std::string>{"Alpha"});

    FnActive(first_.vue);
    ASSERT_EQ(VuGetListeActive(), first_.feuille->vuesNommees);
    /* In list order, newest first; each in the submenu of its state. */
    EXPECT_EQ(view_menu_names(), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(items(VuGetMenuMontrer()), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(items(VuGetMenuCacher()), std::vector<std::string>{"Beta"});

    /* What Motif shows, as the user opens the View menu and its two
     * submenus: the panes are filled as they open. */
    DrawMenuBar();
    x_pump(200);
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(x_bar_cascade("View"), &x, &y));
    x_click(x, y);
    x_pump(400);
    EXPECT_NE(x_pane_item("View", "Beta"), 0u);
    EXPECT_NE(x_pane_item("View", "Alpha"), 0u);
    const std::uintptr_t show = x_pane_item_showing("View", "Show a view");
    const std::uintptr_t hide = x_pane_item_showing("View", "Hide a view");
    ASSERT_NE(show, 0u);
    ASSERT_NE(hide, 0u);
    ASSERT_TRUE(x_widget_centre(show, &x, &y));
    x_click(x, y);
    x_pump(400);
    EXPECT_NE(x_cascade_item(show, "Alpha"), 0u);
    EXPECT_EQ(x_cascade_item(show, "Beta"), 0u);
    EXPECT_TRUE(x_screen_png(700, 400, picture("views_menu.png")));
    ASSERT_TRUE(x_widget_centre(hide, &x, &y));
    x_click(x, y);
    x_pump(400);
    EXPECT_NE(x_cascade_item(hide, "Beta"), 0u);
    EXPECT_EQ(x_cascade_item(hide, "Alpha"), 0u);
    x_key("Escape Escape Escape");
    x_pump(300);

    /* Closing the second sheet while the first is current leaves the
     * menus alone; closing the current one empties them. */
    (void)FiAskClose(second_.fichier, nullptr);
    second_.fichier = nullptr;
    EXPECT_EQ(view_menu_names(), (std::vector<std::string>{"Beta", "Alpha"}));
    FnActive(first_.vue);
    (void)FiAskClose(first_.fichier, nullptr);
    first_.fichier = nullptr;
    EXPECT_TRUE(view_menu_names().empty());
    EXPECT_TRUE(items(VuGetMenuMontrer()).empty());
    EXPECT_TRUE(items(VuGetMenuCacher()).empty());
    EXPECT_EQ(VuGetListeActive(), nullptr);
}

TEST_F(NamedViews, BadNamesAndListsAreReportedAndChangeNothing)
{
    Liste *vues = first_.feuille->vuesNommees;
    struct Case {
        const char *what;
        void (*call)(Liste *);
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"item", [](Liste *l) { VuItem(l, P("Nowhere")); }, {"### Vu Item:Can't find item name"}},
        {"active", [](Liste *) { VuActive(nullptr); }, {"### Vu Active:listeVues==NULL"}},
        {"inactive", [](Liste *) { VuDesactive(nullptr); }, {"### Vu Desactive:listeVues==NULL"}},
        {"create", [](Liste *) { VuCreate(nullptr); }, {"### Vu Create:listeVues==NULL"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.call(vues);
        EXPECT_EQ(take_messages(), c.messages);
        EXPECT_EQ(VuGetListeActive(), vues);
    }
    EXPECT_EQ(VuIsEnable(vues, P("Nowhere")), 0);
    EXPECT_EQ(VuIsModified(vues, P("Nowhere")), 0);
    /* A submenu item whose view is gone: reported, the item stays. */
    InsertMenuItem(VuGetMenuCacher(), P("Ghost"), 0);
    SetMenuItemText(VuGetMenuCacher(), 1, P("Ghost"));
    ASSERT_TRUE(choose(204, "Ghost"));
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Do CacherLesVues:Can't find item name"});
    EXPECT_EQ(items(VuGetMenuCacher()), std::vector<std::string>{"Ghost"});
    DeleteMenuItem(VuGetMenuCacher(), 1);
}

} // namespace
} // namespace lorvo_test

/* The platform's questions over the real chain, documents, project, shell,
 * Menu Manager and Motif menus on a private display, with a model connected
 * to a scripted peer on 127.0.0.1: the question lines build the services
 * menus, the user's choices send the requests, the question window follows
 * a question and its Stop button stops it; the answers go to the real
 * results protocol. */
#include <gtest/gtest.h>

#include "tests/protocol/platform_dialogs_support.h"
#include "tests/protocol/questions_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/console.h"
#include "editor/model/liste.h"
#include "editor/model/projet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/re_resultats.h"
#include "editor/shell/dite.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/winref.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Menus.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using Lignes = std::vector<std::string>;

// The first byte of a Pascal string is its length and the text starts at p + 1, so a length of 0
// gives an empty string and no terminator is needed.
std::string pstr(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// The inverse of pstr. Callers pass at most 255 characters, because the length has a single byte.
void p_de(Str255 d, const std::string &s)
{
    d[0] = static_cast<UInt8>(s.size());
    std::memcpy(d + 1, s.data(), s.size());
}

/* "8:Services": the counted form of the wire. */
std::string c(const std::string &s)
{
    // The count is in bytes and takes in blanks: "Find " becomes "5:Find ", trailing space
    // included. Since the reader goes by the count, a label may itself hold commas or parentheses.
    return std::to_string(s.size()) + ":" + s;
}

// Composes a question declaration under the parent named by pere, which may be a service or a
// grouping question. For example aq("Services", "Syntax", 1, 3) gives
// "AQ(8:Services,6:Syntax,1,3,0,1,1,,1)"; the two defaults are the sixth and seventh fields.
std::string aq(const std::string &pere, const std::string &libelle, int type, int choix, int dialogue = 1,
               int mode = 1)
{
    return "AQ(" + c(pere) + "," + c(libelle) + "," + std::to_string(type) + "," + std::to_string(choix) + ",0," +
           std::to_string(dialogue) + "," + std::to_string(mode) + ",,1)";
}

/* A service with a leaf, a grouping question with a leaf, a question of
 * text and an option. */
const Lignes kServices = {
    "DQ()",
    "CQ(8:Services,3,0)",
    aq("Services", "Syntax", 1, 3),
    aq("Services", "Analyse", 3, 3),
    aq("Analyse", "Bound", 1, 3),
    aq("Services", "Find ", 2, 3),
    aq("Services", "Verbose", 1, 2),
    "CQ(6:Export,3,0)",
    aq("Export", "PNG", 1, 3),
    "FQ()",
};

// Fixture with a connected model and no question declared yet. The helpers look services and
// questions up by label on every call, so a test can ask again after a line has freed or rebuilt a
// tree instead of keeping a stale handle.
class Questions : public PlatformSessionTest {
protected:
    void SetUp() override
    {
        PlatformSessionTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; without this test
        // the connection would be tried on a half-built session.
        if (HasFatalFailure())
            return;
        // QuEtat() gives access to state shared by the whole module. Clearing it keeps the
        // repetition flag and the last end of one test from changing the menus of the next.
        QuEtat() = QuEtatModule{};
        ASSERT_NO_FATAL_FAILURE(connecter_modele());
    }

    void TearDown() override
    {
        // The connection may not have been made if SetUp stopped early. QuDisconnect comes first
        // because it takes the menus out while the records still exist; QuFree then releases the
        // records, before the base class ends the session they belong to.
        if (PjGetConnectedFichier()) {
            Liste *l = PjGetCurrentTeteQuestion();
            QuDisconnect(l);
            QuFree(l);
        }
        PlatformSessionTest::TearDown();
    }

    // Gives null once the service is unknown, for instance after SQ has freed it.
    static Arbre arbre(const std::string &service)
    {
        Str255 p;
        p_de(p, service);
        return QuChercheRacine(p);
    }
    // The menu hangs on the record at the root of the service's tree. After QuDisconnect the tree
    // is still found, but this returns null.
    static MenuHandle menu(const std::string &service)
    {
        return QuGetMenu(QuDe(arbre(service)));
    }
    // The search covers the whole tree of the service, not just its first level: "Bound", declared
    // under "Analyse", is found from "Services". An absent label gives null.
    static ConfQuesH question(const std::string &service, const std::string &libelle)
    {
        Str255 p;
        p_de(p, libelle);
        return QuChercheQuestion(arbre(service), p);
    }
    static std::string item(MenuHandle m, SInt16 i)
    {
        Str255 t;
        GetMenuItemText(m, i, t);
        return pstr(t);
    }
    // Bit 0 of enableFlags enables the menu as a whole and bit i enables item i, so both must be
    // set. For item 3 the second mask is 1 << 3 = 8.
    static bool actif(MenuHandle m, SInt16 i)
    {
        return ((**m).enableFlags & 1) && ((**m).enableFlags & (1L << i));
    }
    /* The shell adjusts its menus before use, as the loop does on a click
     * in the bar, then hands it the choice. */
    static void choisir(MenuHandle m, SInt16 i)
    {
        // Labels and enable bits depend on the selection and the question states of the moment, so
        // they are recomputed before the choice is made.
        EventRecord e{};
        SqAdjustMenus(&e);
        // A menu choice is one long with the menu ID in the high word and the item number in the
        // low word, as MenuSelect returns it: item 3 of menu 5 is 0x00050003. The shift binds
        // tighter than the OR.
        ASSERT_TRUE(SqDoMenuChoice(static_cast<SInt32>((**m).menuID) << 16 | i, &e));
    }
    /* The console's whole text selected, as the user drags over it. */
    void selectionner_console(const std::string &texte)
    {
        // The old text is selected and deleted first, so that the final selection holds exactly
        // the given text. Lines inside it are separated by a carriage return, as TextEdit has
        // them.
        TEHandle te = DiTEGetTE((*console_)->champ);
        ASSERT_NE(te, nullptr);
        TESetSelect(0, (*te)->teLength, te);
        TEDelete(te);
        TEInsert(texte.data(), static_cast<SInt32>(texte.size()), te);
        TESetSelect(0, (*te)->teLength, te);
        // The window is brought forward and the loop given a turn before a test adjusts the menus,
        // which read this selection.
        SelectReferencedWindow((*console_)->fenetre);
        run_loop(50);
    }
    void vider_console()
    {
        // Deleting the full selection leaves an insertion point, which is how the questions see
        // "no selection".
        TEHandle te = DiTEGetTE((*console_)->champ);
        TESetSelect(0, (*te)->teLength, te);
        TEDelete(te);
    }
    /* A click on a widget of the menus, as the user does. While a pane is
     * up only X runs: the program's loop takes the choice once it is made
     * (the Menu Manager records it for MenuSelect). */
    void cliquer_widget(std::uintptr_t w)
    {
        int x = 0, y = 0;
        // A widget without a position ends the helper here, so no click goes to a stray point. The
        // assertion returns from the helper alone, and the caller goes on with the failure
        // recorded.
        ASSERT_TRUE(x_widget_centre(w, &x, &y));
        (void)x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " mousemove " + std::to_string(x) + " " +
                    std::to_string(y) + " sleep 0.15 click 1");
        x_pump(400);
    }
    void ouvrir(std::uintptr_t cascade) { cliquer_widget(cascade); }
    std::string capture(const std::string &nom, int w, int h)
    {
        // The picture is the top left w by h pixels of the root window, so it shows the menu bar
        // with its open panes. The command's result is ignored: a failed capture does not fail the
        // test.
        const std::string png = std::string(LORVO_BINARY_DIR) + "/tests/protocol/" + nom + ".png";
        x_pump(50);
        (void)x_run("DISPLAY='" + x_display() + "' import -window root -crop " + std::to_string(w) + "x" +
                    std::to_string(h) + "+0+0 " + png);
        return png;
    }
};

// Checks the declaration twice: in the Menu Manager's records, then in the Motif bar, since the
// two could disagree.
TEST_F(Questions, FqInstallsOneMenuPerServiceDisabledUntilVqNamesIt)
{
    recoit_tout(kServices);
    MenuHandle services = menu("Services");
    MenuHandle exporter = menu("Export");
    ASSERT_NE(services, nullptr);
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(GetMenuHandle((**services).menuID), services);
    EXPECT_EQ(GetMenuHandle((**exporter).menuID), exporter);
    EXPECT_EQ(pstr((**services).menuData), "Services");
    // Four and not five: "Bound" belongs to "Analyse" and goes into its submenu. Item 3, the text
    // question, is left to its own test because its label changes with the selection.
    ASSERT_EQ(CountMenuItems(services), 4);
    EXPECT_EQ(item(services, 1), "Syntax");
    EXPECT_EQ(item(services, 2), "Analyse");
    EXPECT_EQ(item(services, 4), "Verbose");
    /* The grouping question opens its submenu. */
    MenuHandle analyse = QuGetMenu(question("Services", "Analyse"));
    ASSERT_NE(analyse, nullptr);
    CharParameter cmd = 0, marque = 0;
    GetItemCmd(services, 2, &cmd);
    GetItemMark(services, 2, &marque);
    // A command character of 0x1B marks a hierarchical item, and its mark character then holds the
    // submenu's ID instead of a check mark. The submenu must also be in the menu list, or that ID
    // would lead nowhere.
    EXPECT_EQ(cmd, 0x1B);
    EXPECT_EQ(marque, (**analyse).menuID);
    EXPECT_EQ(GetMenuHandle((**analyse).menuID), analyse);

    // The bar is recomputed and the loop run before the widgets are looked at. FQ alone leaves bit
    // 0 clear in both menus, which greys the titles as well as the items.
    SqRecalculMenu();
    run_loop(150);
    EXPECT_FALSE((**services).enableFlags & 1);
    EXPECT_FALSE((**exporter).enableFlags & 1);
    const std::uintptr_t cascadeServices = x_bar_cascade("Services");
    const std::uintptr_t cascadeExport = x_bar_cascade("Export");
    ASSERT_NE(cascadeServices, 0u);
    ASSERT_NE(cascadeExport, 0u);
    EXPECT_FALSE(x_item_sensitive(cascadeServices));

    ASSERT_EQ(recoit("VQ(8:Services)"), noErr) << console();
    run_loop(150);
    EXPECT_TRUE((**services).enableFlags & 1);
    EXPECT_FALSE((**exporter).enableFlags & 1);
    // The cascades are looked up again, so the check does not depend on the earlier widgets having
    // survived the update of the bar.
    EXPECT_TRUE(x_item_sensitive(x_bar_cascade("Services")));
    EXPECT_FALSE(x_item_sensitive(x_bar_cascade("Export")));
}

TEST_F(Questions, TheUserOpensTheCascadesAndAChoiceSendsTheRequest)
{
    recoit_tout(kServices);
    recoit_tout({"VQ(8:Services)"});
    (void)envoyees();
    ouvrir(x_bar_cascade("Services"));
    const std::vector<std::uintptr_t> items = x_pane_items(x_bar_cascade("Services"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(x_item_label(items[0]), "Syntax");
    EXPECT_EQ(x_item_label(items[1]), "Analyse");
    EXPECT_TRUE(x_item_is_cascade(items[1]));
    EXPECT_FALSE(x_item_is_cascade(items[0]));
    // The second item is itself a cascade; clicking it opens the pane whose items are read next
    // from that same widget.
    cliquer_widget(items[1]);
    const std::vector<std::uintptr_t> sous = x_pane_items(items[1]);
    ASSERT_EQ(sous.size(), 1u);
    EXPECT_EQ(x_item_label(sous[0]), "Bound");
    const std::string png = capture("questions_services_menu", 520, 200);
    std::printf("screenshot: %s\n", png.c_str());
    cliquer_widget(sous[0]);
    // The click has only recorded the choice. Running the loop until the question is active lets
    // the program handle it, and the sent lines are complete enough to compare afterwards.
    EXPECT_TRUE(jusqua([&] { return QuGetEtat(question("Services", "Bound")) == kQuEtatActif; }));
    /* The submenu's level goes first, then every checked question under
     * it: the chosen one. */
    EXPECT_EQ(envoyees(), (Lignes{"DT()", "PQ(8:Services,7:Analyse,1)", "PQ(8:Services,5:Bound,1)", "FT()"}));
    // A choice leaves two marks on the service: the question in progress and the disabled tree.
    // Both have to be cleared before the same service accepts another choice without an end from
    // the peer.
    EXPECT_EQ(QuGetConfQuestEnCours(arbre("Services")), question("Services", "Bound"));
    EXPECT_TRUE(QuGetArbreDisable(arbre("Services"))) << "the menu waits for the question";
}

TEST_F(Questions, TextItemsShowTheSelectionCutTo24Characters)
{
    recoit_tout(kServices);
    recoit_tout({"VQ(8:Services)"});
    MenuHandle m = menu("Services");
    // The ellipsis is a single byte in the program's character set, so it counts as one of the 24
    // characters.
    const std::string ellipse(1, static_cast<char>(g_ellipses));
    struct Cas {
        std::string selection;  /* empty: none */
        std::string attendu;
        bool actif;
    };
    // The limit applies to the label and the selection together. "Find " takes 5, so 19 more
    // characters fit; with 20 the total is 25, and the item keeps 5 + 18 = 23 characters plus the
    // ellipsis. The last case also shows that the text stops at the first carriage return.
    const std::vector<Cas> cas = {
        {"", "Find selection", false},
        {"abc", "Find abc", true},
        /* 5 + 19 = 24: kept whole. */
        {"0123456789012345678", "Find 0123456789012345678", true},
        /* 25 and more: 23 characters and the ellipsis. */
        {"01234567890123456789", "Find 012345678901234567" + ellipse, true},
        {"first line that is long\rsecond", "Find first line that is" + ellipse, true},
    };
    for (const Cas &k : cas) {
        if (k.selection.empty())
            vider_console();
        else
            selectionner_console(k.selection);
        EventRecord e{};
        SqAdjustMenus(&e);
        EXPECT_EQ(item(m, 3), k.attendu) << k.selection;
        EXPECT_EQ(actif(m, 3), k.actif) << k.selection;
    }
    /* Without selection, the data of the last request stands in. */
    ConfQuesH q = question("Services", "Find ");
    Str255 garde;
    p_de(garde, "kept");
    // Data kept on the question changes the words shown but not the enable bit: with nothing
    // selected the item still cannot be chosen.
    QuSetData(q, garde);
    vider_console();
    EventRecord e{};
    SqAdjustMenus(&e);
    EXPECT_EQ(item(m, 3), "Find kept");
    EXPECT_FALSE(actif(m, 3));
}

TEST_F(Questions, ATextQuestionSendsItsLinesAndNothingMalformed)
{
    recoit_tout(kServices);
    recoit_tout({"VQ(8:Services)"});
    (void)envoyees();
    // The two lengths stand on either side of the 220-character limit. The longer line is dropped
    // whole, neither cut nor split, and the lines around it still go in order.
    const std::string longue(221, 'a');
    const std::string juste(220, 'b');
    selectionner_console("x = 1\r" + longue + "\r" + juste + "\rlast");
    choisir(menu("Services"), 3);
    const Lignes l = envoyees();
    EXPECT_EQ(l, (Lignes{"DT()", "PQ(8:Services,5:Find ,2)", "QT(5:x = 1)", "QT(220:" + juste + ")", "QT(4:last)",
                         "FT()"}));
    const std::string messages = console();
    EXPECT_NE(messages.find("Qu EnvoitCommande(ActionExecuter): too big line (>220) ?"), std::string::npos)
        << messages;
    /* The first line is the question's data: one too long for a line is
     * refused by the composer, and the others still go. */
    const std::string enorme(250, 'c');
    selectionner_console(enorme + "\rnext");
    // The first choice left its question in progress and the menu disabled, and no end has come
    // from the peer. Both are cleared by hand so that the second choice is accepted.
    QuSetUniqueConfQuestEnCours(arbre("Services"), nullptr);
    QuSetArbreDisable(arbre("Services"), 0);
    choisir(menu("Services"), 3);
    const Lignes l2 = envoyees();
    // The 250-character first line would make "QT(250:" + 250 + ")" = 258 characters, over the 255
    // a line may have. It is left out, and the DT and FT around the rest stay paired.
    EXPECT_EQ(l2, (Lignes{"DT()", "PQ(8:Services,5:Find ,2)", "QT(4:next)", "FT()"}));
    EXPECT_NE(console().find("Ca EmettreBufferP:line longer than 255 characters, not sent"), std::string::npos);
    // Two capitals, an opening parenthesis and a final closing one: a line cut in the middle would
    // lose the last and fail here.
    const std::regex forme("^[A-Z]{2}\\(.*\\)$");
    for (const std::string &ligne : l2) {
        EXPECT_LE(ligne.size(), 255u);
        EXPECT_TRUE(std::regex_match(ligne, forme)) << ligne;
    }
}

TEST_F(Questions, ItemIconsFollowTheQuestionStates)
{
    recoit_tout(kServices);
    recoit_tout({"VQ(8:Services)"});
    // The Menu Manager adds 256 to an item's icon number to get the resource ID, so the numbers 44
    // to 48 used below need resources 300 to 304.
    for (SInt16 id = 300; id <= 304; ++id)
        EXPECT_NE(GetResource(0x5349434E /* 'SICN' */, id), nullptr) << id;
    MenuHandle m = menu("Services");
    struct Cas {
        int etat;
        SInt16 icone;
    };
    // States 2 to 6 give icon 42 + state, for example state 4 gives 46. State 1 comes last, when
    // an icon is already set, so the test shows that it is removed and not just missing from the
    // start.
    for (const Cas &k : std::vector<Cas>{{2, 44}, {3, 45}, {4, 46}, {5, 47}, {6, 48}, {1, 0}}) {
        ASSERT_EQ(recoit("TQ(8:Services,6:Syntax," + std::to_string(k.etat) + ",)"), noErr) << console();
        EventRecord e{};
        SqAdjustMenus(&e);
        // Both start at -1, a value no case expects, so a call that left them untouched would
        // fail.
        SInt16 icone = -1;
        CharParameter cmd = -1;
        GetItemIcon(m, 1, &icone);
        GetItemCmd(m, 1, &cmd);
        EXPECT_EQ(icone, k.icone) << k.etat;
        // A command character of 0x1E tells the Menu Manager to draw the icon as a small icon of
        // type SICN. It has to go back to 0 with the icon.
        EXPECT_EQ(cmd, k.icone ? 0x1E : 0) << k.etat;
    }
    /* A grouping question keeps its submenu mark whatever its state. */
    ASSERT_EQ(recoit("TQ(8:Services,7:Analyse,2,)"), noErr);
    EventRecord e{};
    SqAdjustMenus(&e);
    CharParameter cmd = 0;
    // The small icon code 0x1E and the submenu code 0x1B use the same field. Writing the icon's
    // code for a grouping question would detach its submenu.
    GetItemCmd(m, 2, &cmd);
    EXPECT_EQ(cmd, 0x1B);
    /* As the user sees it: a running question's item shows its icon. */
    ASSERT_EQ(recoit("TQ(8:Services,6:Syntax,2,)"), noErr);
    ouvrir(x_bar_cascade("Services"));
    const std::vector<std::uintptr_t> items = x_pane_items(x_bar_cascade("Services"));
    ASSERT_GE(items.size(), 4u);
    EXPECT_TRUE(x_item_has_icon(items[0]));
    EXPECT_FALSE(x_item_has_icon(items[3]));
    (void)x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " key Escape");
    // Gives X time to take the pane down before the menus are adjusted again.
    x_pump(200);
    /* States 7 and 8 enable and disable the item, and are no state. */
    ASSERT_EQ(recoit("TQ(8:Services,6:Syntax,8,)"), noErr);
    SqAdjustMenus(&e);
    EXPECT_FALSE(actif(m, 1));
    // The question is still in state 2, received before the pane was opened: 8 changed the enable
    // bit alone.
    EXPECT_EQ(QuGetEtat(question("Services", "Syntax")), 2);
    ASSERT_EQ(recoit("TQ(8:Services,6:Syntax,7,)"), noErr);
    SqAdjustMenus(&e);
    EXPECT_TRUE(actif(m, 1));
}

TEST_F(Questions, ObjectQuestionsFollowTheSelectionAndFrameTheirObjects)
{
    /* Choice types 1 to 4 of a question on the selected objects, with no
     * object selected; one without its enable flag. */
    recoit_tout({"CQ(1:S,3,0)", aq("S", "One or none", 4, 1), aq("S", "Any", 4, 2), aq("S", "Exactly one", 4, 3),
                 aq("S", "Some", 4, 4), aq("S", "Off", 4, 2), "FQ()", "VQ(1:S)"});
    // "Off" has the same type and choice as "Any", so its enable flag is the one thing that can
    // explain why item 5 is disabled while item 2 is not.
    QuSetEnable(question("S", "Off"), 0);
    MenuHandle m = menu("S");
    EventRecord e{};
    SqAdjustMenus(&e);
    const std::string ellipse(1, static_cast<char>(g_ellipses));
    EXPECT_EQ(item(m, 1), ellipse + "One or none") << "an object question shows the ellipsis first";
    // With zero objects selected, choices 1 and 2 accept the empty selection, while 3 and 4 need
    // at least one object.
    EXPECT_EQ((std::vector<bool>{actif(m, 1), actif(m, 2), actif(m, 3), actif(m, 4), actif(m, 5)}),
              (std::vector<bool>{true, true, false, false, false}));
    (void)envoyees();
    /* "Any" is an option: a choice checks it and sends nothing. */
    choisir(m, 2);
    // The check is kept on the question record; the item's mark follows at the next adjustment of
    // the menus.
    EXPECT_EQ(QuGetCheck(question("S", "Any")), 1);
    SqAdjustMenus(&e);
    CharParameter marque = 0;
    GetItemMark(m, 2, &marque);
    EXPECT_NE(marque, 0) << "checked";
    EXPECT_TRUE(envoyees().empty());
    /* A question asked then sends the checked option along, by its type:
     * PQ with mode 2 and the selected nodes and arcs between DE and FE
     * (none here). */
    recoit_tout({"CQ(1:R,3,0)", aq("R", "Any", 4, 2), aq("R", "Run", 1, 3), "FQ()", "VQ(1:R)"});
    (void)envoyees();
    // The option is chosen first and sends nothing by itself. Choosing "Run" then sends one DT to
    // FT group, with the checked option ahead of the question asked.
    choisir(menu("R"), 1);
    choisir(menu("R"), 2);
    EXPECT_EQ(envoyees(), (Lignes{"DT()", "PQ(1:R,3:Any,2)", "DE()", "FE()", "PQ(1:R,3:Run,1)", "FT()"}));
}

// The question is declared with the same type and choice as an ordinary leaf; its label is what
// makes the choice send a single QQ line in place of the PQ request.
TEST_F(Questions, TheVerificationOfTheOlderPlatformAsksForTheCheck)
{
    recoit_tout({"CQ(8:Services,3,0)", aq("Services", "Verification", 1, 3), "FQ()", "VQ(8:Services)"});
    (void)envoyees();
    choisir(menu("Services"), 1);
    const Lignes l = envoyees();
    EXPECT_EQ(std::count(l.begin(), l.end(), "DT()"), 0) << "no DT ... FT around the check";
    // rfind with position 0 looks at the start of the string alone, so it serves as a test for a
    // prefix.
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string &x) { return x.rfind("PQ(", 0) == 0; }), 0);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string &x) { return x.rfind("QQ(", 0) == 0; }), 1)
        << ::testing::PrintToString(l);
    EXPECT_EQ(QuEtat().verification, 0) << "the flag lasts one request";
}

TEST_F(Questions, TheEndOfAnAnswerDecidesWhetherTheQuestionIsAskedAgain)
{
    recoit_tout(kServices);
    recoit_tout({"VQ(8:Services)"});
    struct Cas {
        SInt16 cadre;
        SInt16 finEtat;
        UInt8 avant;
        SInt32 type;
        UInt8 apres;
        std::string message;
    };
    // Each row gives the frame, the state of the last end, the flag before, the FR type, the flag
    // after and the expected message. For type 1 the result depends on frame and state: in frame
    // 1, kQuEtatFin raises the flag from 0 to 1 and kQuEtatTermine drops it from 1 to 0, while
    // frame 2 drops it even for kQuEtatFin. Type 2 raises it after kQuEtatTermine. Types 0 and 7
    // report a message and end with the flag still 1.
    const std::vector<Cas> cas = {
        {1, kQuEtatFin, 0, 1, 1, ""},
        {1, kQuEtatTermine, 1, 1, 0, ""},
        {1, kQuEtatStop, 1, 1, 1, ""},
        {2, kQuEtatFin, 1, 1, 0, ""},
        {1, kQuEtatTermine, 0, 2, 1, ""},
        {1, kQuEtatTermine, 1, 3, 1, ""},
        {1, kQuEtatTermine, 1, 0, 1, "QuFR: FRAbort"},
        {1, kQuEtatTermine, 1, 7, 1, "QuFR:unknown typeFR"},
    };
    for (const Cas &k : cas) {
        PfSetFrameWork(k.cadre);
        QuEtat().finEtat = k.finEtat;
        QuEtat().repetition = k.avant;
        (void)console();
        // The state that an end of question would leave has been written by hand above, so QuFR is
        // tested without asking anything.
        QuFR(nullptr, k.type);
        EXPECT_EQ(QuEtat().repetition, k.apres) << k.cadre << " " << k.finEtat << " " << k.type;
        if (!k.message.empty()) {
            EXPECT_NE(console().find(k.message), std::string::npos) << k.type;
        }
    }
    // The frame is put back to 1 before the menus are checked, since the last row's value is
    // shared state.
    PfSetFrameWork(1);
    /* Asked again: in the menu of the service, only that question. */
    p_de(QuEtat().finService, "Services");
    p_de(QuEtat().finQuestion, "Verbose");
    // The flag works together with the two names just set: they tell which item stays enabled. The
    // other three are disabled although VQ has enabled the service.
    QuEtat().repetition = 1;
    EventRecord e{};
    SqAdjustMenus(&e);
    MenuHandle m = menu("Services");
    EXPECT_EQ((std::vector<bool>{actif(m, 1), actif(m, 2), actif(m, 3), actif(m, 4)}),
              (std::vector<bool>{false, false, false, true}));
    /* A syntax change ends the repetition. */
    QuResetQuestions(PjGetCurrentTeteQuestion());
    EXPECT_EQ(QuEtat().repetition, 0);
}

class QuestionWindow : public Questions {
protected:
    // Declares one service whose first item is the question, enabled and ready to choose. In these
    // tests dialogue 2 opens a window and 1 does not; mode 2 puts a Stop button in that window and
    // 1 does not.
    void declarer(int dialogue, int mode)
    {
        recoit_tout({"CQ(8:Services,3,0)", aq("Services", "Reach", 1, 3, dialogue, mode), "FQ()", "VQ(8:Services)"});
        (void)envoyees();
    }
};

TEST_F(QuestionWindow, ShowsTheMessageTheBarAndStopAndStopSendsTq)
{
    declarer(2, 2);
    choisir(menu("Services"), 1);
    ConfQuesH q = question("Services", "Reach");
    WindowPtr w = QuGetDlog(q);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<ConfQuesH>(GetWRefCon(w)), q) << "the window's reference value is the question";
    EXPECT_EQ(envoyees(), (Lignes{"DT()", "PQ(8:Services,5:Reach,1)", "FT()"}));
    run_loop(300);
    EXPECT_FALSE(fenetre_x("Reach").empty());
    // The first control in the window's list is the button; the bar is not a control but drawn,
    // which is why it is checked by its pixels.
    ControlHandle stop = reinterpret_cast<WindowPeek>(w)->controlList;
    ASSERT_NE(stop, nullptr);
    Str255 titre;
    GetControlTitle(stop, titre);
    EXPECT_EQ(pstr(titre), "Stop");
    const Rect port = w->portRect;
    // The button starts 78 pixels from the right edge. The bar's frame, checked below, ends at 85
    // from it, which leaves 7 pixels between them.
    EXPECT_EQ((**stop).contrlRect.left, port.right - 78);
    EXPECT_EQ((**stop).contrlRect.top, 48);

    ASSERT_EQ(recoit("TQ(8:Services,5:Reach,2,11:Reaching 42)"), noErr) << console();
    run_loop(300);
    Str255 message;
    QuGetMessage(q, message);
    EXPECT_EQ(pstr(message), "Reaching 42");
    /* The message is drawn in its box, and the bar is framed below it. */
    const Rect boite = {8, 54, 22, static_cast<SInt16>(port.right - 22)};
    const auto texte = pixels(w, boite);
    // A loose threshold: it proves that text was drawn without tying the test to a font's exact
    // shapes.
    EXPECT_GT(std::count(texte.begin(), texte.end(), 0x000000u), 10);
    // Rect fields go top, left, bottom, right, so this is a strip one pixel high along the top
    // edge of the bar's frame. Every pixel of it must be black.
    const Rect cadre = {50, 54, 51, static_cast<SInt16>(port.right - 85)};
    const auto bord = pixels(w, cadre);
    EXPECT_EQ(std::count(bord.begin(), bord.end(), 0x000000u), static_cast<long>(bord.size()));
    std::printf("screenshot: %s\n", screenshot(w, "question_window").c_str());

    /* Stop, pressed as the user does. */
    const Rect r = (**stop).contrlRect;
    // The centre is taken from a copy of the control's rectangle. The click closes the window, so
    // neither w nor stop is used afterwards.
    cliquer_x(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    jusqua([&] { return QuGetDlog(q) == nullptr; });
    EXPECT_EQ(QuGetDlog(q), nullptr);
    // Stop sends state 4 to the peer and closes the window at once, without waiting for an answer;
    // the question is then inactive on this side.
    EXPECT_EQ(envoyees(), (Lignes{"TQ(8:Services,5:Reach,4,)"}));
    EXPECT_EQ(QuGetEtat(q), kQuEtatInactif) << "the window's close puts the question back";
    EXPECT_TRUE(fenetre_x("Reach").empty());
}

TEST_F(QuestionWindow, TheBarFillsAsTheLinkSendsWhatIsQueued)
{
    declarer(2, 2);
    choisir(menu("Services"), 1);
    ConfQuesH q = question("Services", "Reach");
    WindowPtr w = QuGetDlog(q);
    ASSERT_NE(w, nullptr);
    /* The first idle pass frames the bar and takes the start. */
    run_loop(200);
    const Rect port = w->portRect;
    // One pixel inside the frame on the top, left and right, so the black border does not enter
    // the count.
    const Rect dedans = {51, 55, 60, static_cast<SInt16>(port.right - 86)};
    auto couleurs = pixels(w, dedans);
    EXPECT_EQ(std::count(couleurs.begin(), couleurs.end(), 0x4682B4u), 0);
    /* Lines queued after the start: the bar is measured on them, and
     * fills as they go out, in steel blue; then the window stops idling. */
    for (int i = 0; i < 40; ++i) {
        // The count 40 matches the 40 letters that follow, so each line is well formed and has 8 +
        // 40 + 1 = 49 characters. Forty of them give the bar 1960 characters to measure.
        const std::string l = "MO(3,40:" + std::string(40, static_cast<char>('a' + i % 26)) + ")";
        ASSERT_TRUE(CaEmettre(nullptr, l.data(), static_cast<SInt32>(l.size())));
    }
    // CaFini turns true when the queue has gone out. The loop then runs a little more, so that an
    // idle pass can draw the final length of the bar.
    ASSERT_TRUE(jusqua([] { return CaFini(); }, 5000));
    run_loop(300);
    couleurs = pixels(w, dedans);
    const long bleu = std::count(couleurs.begin(), couleurs.end(), 0x4682B4u);
    // Half the area is enough to tell a filled bar from an empty one, without depending on its
    // exact final width.
    EXPECT_GT(bleu, static_cast<long>(couleurs.size()) / 2) << "sent: most of the bar";
    std::printf("screenshot: %s\n", screenshot(w, "question_window_bar").c_str());
    EXPECT_EQ(GetWHandler(w) ? (*GetWHandler(w))->idle : nullptr, nullptr) << "all sent: no more idle calls";
    (void)envoyees();
}

TEST_F(QuestionWindow, ModeOneHasNoStopAndTheEndClosesTheWindow)
{
    declarer(2, 1);
    choisir(menu("Services"), 1);
    ConfQuesH q = question("Services", "Reach");
    ASSERT_NE(QuGetDlog(q), nullptr);
    EXPECT_EQ(reinterpret_cast<WindowPeek>(QuGetDlog(q))->controlList, nullptr);
    ASSERT_EQ(recoit("TQ(8:Services,5:Reach,3,)"), noErr) << console();
    EXPECT_EQ(QuGetDlog(q), nullptr) << "the end of the question closes its window";
    // An end sent by the peer closes the window but keeps the state it brought, unlike Stop, which
    // leaves the question inactive.
    EXPECT_EQ(QuGetEtat(q), kQuEtatTermine);
}

TEST_F(QuestionWindow, DialogueOneGetsNoWindow)
{
    declarer(1, 2);
    choisir(menu("Services"), 1);
    EXPECT_EQ(QuGetDlog(question("Services", "Reach")), nullptr);
    // The missing window does not hold the question back: it was sent and is running.
    EXPECT_EQ(QuGetEtat(question("Services", "Reach")), kQuEtatActif);
}

TEST_F(QuestionWindow, TheEndOfTheQuestionClosesItsAnswersAndFreesTheMenu)
{
    declarer(2, 2);
    choisir(menu("Services"), 1);
    ConfQuesH q = question("Services", "Reach");
    ASSERT_NE(QuGetDlog(q), nullptr);
    EXPECT_TRUE(QuGetQuestionEnCours(PjGetCurrentTeteQuestion()));
    /* A second question while one runs leaves the first in progress. */
    QuSetUniqueConfQuestEnCours(arbre("Services"), QuDe(arbre("Services")));
    // While a question runs, the setter ignores another one. To replace it, the question in
    // progress must first be set to null.
    EXPECT_EQ(QuGetConfQuestEnCours(arbre("Services")), q);
    /* The answer under way for it is closed by its end. */
    ASSERT_EQ(recoit("RQ(8:Services,5:Reach,1)"), noErr) << console();
    // RQ has opened an answer for this question, so the end that follows has something to close.
    ASSERT_NE(ReGetReponseCourante(), nullptr);
    // This one line closes the answer and the window, clears the question in progress and stores
    // state 9 on the question.
    ASSERT_EQ(recoit("TQ(8:Services,5:Reach,9,)"), noErr) << console();
    EXPECT_EQ(ReGetReponseCourante(), nullptr);
    EXPECT_EQ(QuGetDlog(q), nullptr);
    EXPECT_EQ(QuGetConfQuestEnCours(arbre("Services")), nullptr);
    EXPECT_FALSE(QuGetQuestionEnCours(PjGetCurrentTeteQuestion()));
    EXPECT_EQ(QuGetEtat(q), 9);
    // The end is remembered by service, question and state, because the FR that decides on a
    // repetition comes later and does not name them. The service of the answer under way is
    // emptied, its length byte going to 0.
    EXPECT_EQ(pstr(QuEtat().finService), "Services");
    EXPECT_EQ(pstr(QuEtat().finQuestion), "Reach");
    EXPECT_EQ(QuEtat().finEtat, 9);
    EXPECT_EQ(QuEtat().rqService[0], 0);
    /* FR of type 1 after an end in state 9: the question is to be asked
     * again; the menu offers only it. */
    QuFR(nullptr, 1);
    EXPECT_EQ(QuEtat().repetition, 1);
    /* SQ frees the service and its menu. */
    MenuHandle m = menu("Services");
    // The ID is read now, since the menu handle must not be used once SQ has freed the service.
    const SInt16 id = (**m).menuID;
    ASSERT_EQ(recoit("SQ(8:Services)"), noErr);
    EXPECT_EQ(arbre("Services"), nullptr);
    EXPECT_EQ(GetMenuHandle(id), nullptr);
}

TEST_F(Questions, MenuIdsNeverTakeOnesInUseOverManyCycles)
{
    /* The editor's own menus, as the program has them: titles of the bar
     * and hierarchical ones. */
    struct Propre {
        SInt16 id;
        MenuHandle m;
        std::string titre;
        bool cree;
    };
    std::vector<Propre> propres;
    // Menus that the session already has are kept as they are, and missing ones are created. The
    // cree flag separates the two, so that the cleanup disposes of those made here and no others.
    for (SInt16 id : {128, 129, 130, 131, 132, 133, 202, 203, 204}) {
        MenuHandle m = GetMenuHandle(id);
        const bool cree = !m;
        if (cree) {
            Str255 t;
            p_de(t, "Own" + std::to_string(id));
            m = NewMenu(id, t);
            Str255 un;
            p_de(un, "one");
            AppendMenu(m, un);
            // IDs from 202 up are installed as hierarchical menus and the lower ones as titles of
            // the bar, so that both kinds of ID in use are covered.
            if (id >= 202)
                SqAddMenuH(m, nullptr, nullptr, nullptr);
            else
                SqAddMenu(m, nullptr, nullptr, nullptr);
        }
        propres.push_back({id, m, pstr((**m).menuData), cree});
    }
    std::set<SInt16> vus;
    // Every cycle needs three IDs, 900 in all. A submenu's ID has to fit in the one-byte mark of
    // its parent item, so IDs that were not given back would run out long before the end.
    for (int cycle = 0; cycle < 300; ++cycle) {
        recoit_tout({"CQ(1:S,3,0)", aq("S", "G1", 3, 3), aq("G1", "a;b/c", 1, 3), aq("S", "G2", 3, 3),
                     aq("G2", "x", 1, 3), "FQ()"});
        MenuHandle s = menu("S");
        ASSERT_NE(s, nullptr) << cycle;
        for (MenuHandle m : {s, QuGetMenu(question("S", "G1")), QuGetMenu(question("S", "G2"))}) {
            ASSERT_NE(m, nullptr);
            const SInt16 id = (**m).menuID;
            vus.insert(id);
            EXPECT_NE(id, 235);
            EXPECT_NE(id, 255);
            EXPECT_GT(id, 0);
        }
        ASSERT_EQ(recoit("SQ(1:S)"), noErr) << cycle;
    }
    /* Removed menus give their IDs back. */
    EXPECT_LE(vus.size(), 3u);
    for (const Propre &p : propres) {
        // Handle, title and items are all compared: a service menu that took one of these IDs
        // would show up as another handle here.
        EXPECT_EQ(GetMenuHandle(p.id), p.m) << p.id;
        EXPECT_EQ(pstr((**p.m).menuData), p.titre) << p.id;
        EXPECT_GE(CountMenuItems(p.m), 1) << p.id;
    }
    for (const Propre &p : propres)
        if (p.cree) {
            // The menu leaves the bar first, then the menu list, and its memory goes last, so that
            // neither holds a disposed handle.
            SqRmveMenu(p.m);
            DeleteMenu(p.id);
            DisposeMenu(p.m);
        }
}

// AppendMenu gives these characters a meaning: a semicolon or return separates items, "/" sets a
// key, "(" disables, "^", "!" and "<" set icon, mark and style, and a leading "-" makes a dividing
// line. The labels must reach the items as plain text instead.
TEST_F(Questions, LabelsWithMenuMetaCharactersStayOneItem)
{
    recoit_tout({"CQ(1:S,3,0)", aq("S", "G(1);/^!<", 3, 3), aq("G(1);/^!<", "x;y/Z(", 1, 3), aq("S", "-", 1, 3),
                 "FQ()"});
    MenuHandle s = menu("S");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(CountMenuItems(s), 2);
    EXPECT_EQ(item(s, 1), "G(1);/^!<");
    EXPECT_EQ(item(s, 2), "-");
    MenuHandle g = QuGetMenu(question("S", "G(1);/^!<"));
    ASSERT_NE(g, nullptr);
    CharParameter cmd = 0, marque = 0;
    GetItemCmd(s, 1, &cmd);
    GetItemMark(s, 1, &marque);
    EXPECT_EQ(cmd, 0x1B) << "the submenu stays attached";
    EXPECT_EQ(marque, (**g).menuID);
    ASSERT_EQ(CountMenuItems(g), 1);
    EXPECT_EQ(item(g, 1), "x;y/Z(");
    GetItemCmd(g, 1, &cmd);
    // Read as a key, the "/Z" in the label would have given the command character Z.
    EXPECT_EQ(cmd, 0) << "no key from the label";
}

TEST_F(Questions, BadLinesAreRefusedWithTheirMessageAndChangeNothing)
{
    struct Cas {
        std::string ligne;
        OSErr resultat;
        std::string message;
    };
    // The first three name a parent or service that does not exist and return -50. The last three
    // report a message and still return noErr, so the peer's line counts as handled.
    const std::vector<Cas> cas = {
        {aq("Services", "Orphan", 1, 3), -50, "Cc AQ: Feuille pe`re non trouve'e"},
        {"VQ(7:Nowhere)", -50, "CcVQ: the question does not exist"},
        {"SQ(7:Nowhere)", -50, "CcSQ: the question does not exist"},
        {"TQ(7:Nowhere,1:q,3,)", noErr, "Etat Question:Nowhere:q -> e'tat:termine"},
        {"EQ(3:abc)", noErr, "Effacer Question (a` faire)abc "},
        {"HQ(1:a,1:b)", noErr, "help to be done"},
    };
    for (const Cas &k : cas) {
        EXPECT_EQ(recoit(k.ligne), k.resultat) << k.ligne;
        const std::string t = console();
        EXPECT_NE(t.find(k.message), std::string::npos) << k.ligne << "\n" << t;
    }
    // None of the lines above may leave a service behind, not even the AQ without a parent.
    EXPECT_EQ(NbElementListe(PjGetCurrentTeteQuestion()), 0);
    /* After FQ no tree is being declared: a late AQ is an orphan too. */
    recoit_tout(kServices);
    EXPECT_EQ(recoit(aq("Services", "Late", 1, 3)), -50);
    EXPECT_EQ(question("Services", "Late"), nullptr);
    EXPECT_EQ(CountMenuItems(menu("Services")), 4);
    // The service exists here and the question does not, which is an error; the TQ for an unknown
    // service in the table above returned noErr.
    EXPECT_EQ(recoit("TQ(8:Services,7:Missing,3,)"), -50);
    EXPECT_NE(console().find("CcTQ: leave not found"), std::string::npos);
    /* A type-4 question with choice 0 is taken as choice 3. */
    recoit_tout({"CQ(1:T,3,0)", aq("T", "Objects", 4, 0), "FQ()"});
    EXPECT_EQ(QuGetTypeChoix(question("T", "Objects")), 3);
    EXPECT_NE(console().find("'objetTerminal' and unknown 'TypeChoix' assume 'choix11'"), std::string::npos);
}

TEST_F(Questions, TheProjectTakesTheMenusOutAndBringsThemBack)
{
    /* The program's bar always holds its own menus beside the services. */
    Str255 titre;
    p_de(titre, "Fichier");
    MenuHandle propre = NewMenu(128, titre);
    ASSERT_NE(propre, nullptr);
    SqAddMenu(propre, nullptr, nullptr, nullptr);
    recoit_tout(kServices);
    Liste *liste = PjGetCurrentTeteQuestion();
    MenuHandle m = menu("Services");
    // Kept aside because the ID must be looked up while the menu is out of the list.
    const SInt16 id = (**m).menuID;
    // Takes the menus out without freeing them: QuActive below must bring back the same handle
    // under the same ID.
    QuDesactive(liste);
    run_loop(100);
    EXPECT_EQ(GetMenuHandle(id), nullptr);
    EXPECT_EQ(x_bar_cascade("Services"), 0u);
    QuActive(liste);
    run_loop(100);
    EXPECT_EQ(GetMenuHandle(id), m);
    EXPECT_NE(x_bar_cascade("Services"), 0u);
    /* The question in progress, and the reset of a syntax change. */
    QuSetUniqueConfQuestEnCours(arbre("Services"), question("Services", "Syntax"));
    QuSetEtat(question("Services", "Syntax"), kQuEtatTermine);
    // The question in progress is recorded apart from its state: it is still returned here
    // although its state is already kQuEtatTermine.
    EXPECT_EQ(QuGetQuestionEnCours(liste), reinterpret_cast<Handle>(question("Services", "Syntax")));
    QuResetQuestions(liste);
    EXPECT_EQ(QuGetEtat(question("Services", "Syntax")), kQuEtatInactif);
    /* A forced close fails the answer under way. */
    QuErrorQuestionEnCours(nullptr, liste);
    // With no answer open there is nothing to fail, and the call just reports it. The same call
    // after an RQ closes the answer and marks its question as in error.
    EXPECT_NE(console().find("Qu ErrorQuestionEnCours:no RQ"), std::string::npos);
    ASSERT_EQ(recoit("RQ(8:Services,6:Syntax,1)"), noErr) << console();
    ASSERT_NE(ReGetReponseCourante(), nullptr);
    QuErrorQuestionEnCours(nullptr, liste);
    EXPECT_EQ(ReGetReponseCourante(), nullptr) << "the answer under way fails with its question";
    EXPECT_EQ(QuGetEtat(question("Services", "Syntax")), kQuEtatErrone);
    /* The session goes: menus go, the records stay until freed. */
    QuDisconnect(liste);
    EXPECT_EQ(GetMenuHandle(id), nullptr);
    EXPECT_EQ(menu("Services"), nullptr);
    // The list counts services, not questions: "Services" and "Export" make 2.
    EXPECT_EQ(NbElementListe(liste), 2);
    QuFree(liste);
    // QuFree empties the list, which can still be counted afterwards. TearDown may run
    // QuDisconnect and QuFree again on it, so both have to accept an empty list.
    EXPECT_EQ(NbElementListe(liste), 0);
    QuFree(nullptr);
    EXPECT_NE(console().find("Qu ErrorQuestionEnCours:hTeteQuestions==NULL"), std::string::npos);
    SqRmveMenu(propre);
    DisposeMenu(propre);
}

} // namespace
} // namespace lorvo_test

/* The platform's own dialogs and the link that reads its dialog, question
 * and result commands, over the real chain, shell, widgets and Window,
 * Control, List and TextEdit Managers on a private display: windows found
 * by title and typed into with xdotool, answers read by a scripted peer. */
#include <gtest/gtest.h>

#include "tests/protocol/platform_dialogs_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/protocol/dialogues.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/re_etat.h"
#include "editor/protocol/re_resultats.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/model/voisins.h"
#include "editor/shell/dite.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/TextEdit.h>

#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using Lignes = std::vector<std::string>;

// The count is in bytes and precedes the text, so "abc" becomes "3:abc" and an empty string "0:".
// The reader takes exactly that many characters, so a text may hold commas or brackets.
std::string compte(const std::string &s)
{
    return std::to_string(s.size()) + ":" + s;
}

/* CE with its nine arguments. */
std::string ce(int numero, int genre, int troisieme, const std::string &titre, const std::string &invite, int champs,
               int fenetre, const std::string &defaut)
{
    // An empty prompt still goes out as "0:", but an empty default leaves the ninth argument
    // blank. For example ce(7, 3, 0, "One line", "Name:", 1, 2, "abc") gives CE(7,3,0,8:One
    // line,4:help,5:Name:,1,2,3:abc).
    return "CE(" + std::to_string(numero) + "," + std::to_string(genre) + "," + std::to_string(troisieme) + "," +
           compte(titre) + ",4:help," + compte(invite) + "," + std::to_string(champs) + "," +
           std::to_string(fenetre) + "," + (defaut.empty() ? "" : compte(defaut)) + ")";
}

// Fixture for the dialog tests. It finds a dialog by number through DiGetWindow or by title on the
// X side, and drives it with keys and clicks, so that an answer takes the same way as a user's.
class PlatformDialogs : public PlatformSessionTest {
protected:
    TEHandle champ(int numero)
    {
        WindowPtr w = DiGetWindow(numero);
        DiTE f = DiTEGetActive();
        return w && f && f->window == w ? DiTEGetTE(f) : nullptr;
    }
    // False both for a hidden window and for no window at all; a test that must tell the two apart
    // also checks DiGetWindow.
    bool visible(int numero)
    {
        WindowPtr w = DiGetWindow(numero);
        return w && GetWindowVisible(w);
    }
    /* Gives the dialog of that title the focus and types the keys. */
    void taper(const std::string &titre, const std::string &touches)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        ASSERT_FALSE(fenetre_x(titre).empty()) << titre;
        // Only numbers 0 to 99 are tried, so a dialog typed into by title must be declared with a
        // number below 100. If two dialogs share a title, the lower number gets the keys.
        for (int n = 0; n < 100; ++n) {
            WindowPtr w = DiGetWindow(n);
            if (!w)
                continue;
            Str255 t;
            GetWTitle(w, t);
            // A Pascal string keeps its length in byte 0 and has no terminator, so the text is
            // built from t + 1 with t[0] characters.
            if (std::string(reinterpret_cast<char *>(t + 1), t[0]) == titre) {
                // The base name is spelled out because this overload hides the one that takes a
                // window; without it the call would not compile.
                PlatformSessionTest::taper(w, touches);
                return;
            }
        }
        ADD_FAILURE() << "no dialog " << titre;
    }
    /* A click at a local point of the window, as the user does. */
    void cliquer(WindowPtr w, Point local)
    {
        // cliquer_x takes the horizontal position first, while a Point stores the vertical one
        // first, so the fields are passed by name.
        cliquer_x(w, local.h, local.v);
    }
    // The middle of the OK button, measured from the lower right corner: in a port 300 wide and
    // 200 high it is v = 172, h = 245. The offsets must follow the dialogs' layout, or the clicks
    // in the tests below land elsewhere.
    Point centre_ok(WindowPtr w)
    {
        Rect p;
        SqGetWindowPortRect(&p, w);
        // Point is filled in the order v, h, which is why the bottom edge comes before the right
        // one.
        return Point{static_cast<SInt16>(p.bottom - 28), static_cast<SInt16>(p.right - 55)};
    }
};

TEST_F(PlatformDialogs, KindsTwoThreeAndFourShowAsWindowsFoundByTitle)
{
    recoit_tout({ce(1, 2, 0, "Caution here", "", 0, 0, ""), "AD(1)", ce(2, 3, 0, "Question here", "Name:", 1, 2, "abc"),
                 "AD(2)"});
    run_loop(300);
    /* Each is photographed while nothing covers it. */
    EXPECT_FALSE(screenshot(DiGetWindow(2), "platform_question").empty());
    recoit_tout({ce(3, 4, 0, "Console here", "Talk:", 1, 1, ""), "DS(3,11:hello there)", "AD(3)"});
    run_loop(300);
    for (const char *titre : {"Caution here", "Question here", "Console here"})
        EXPECT_FALSE(fenetre_x(titre).empty()) << titre;
    EXPECT_TRUE(DiDialogueFront());
    EXPECT_FALSE(screenshot(DiGetWindow(3), "platform_console").empty());
    /* The buttons of each kind. */
    const auto boutons = [](WindowPtr w) {
        // Walks the window's control chain from its head and keeps each control's reference
        // number, so the result shows both which controls exist and their order in the list.
        std::vector<SRefCon> v;
        for (ControlHandle c = reinterpret_cast<WindowPeek>(w)->controlList; c; c = (*c)->nextControl)
            v.push_back(GetControlReference(c));
        return v;
    };
    // A dialog of kind 2 has a single control, number 1. Kind 3 below adds number 2, the cancel
    // button that Escape answers with.
    EXPECT_EQ(boutons(DiGetWindow(1)), (std::vector<SRefCon>{1}));
    EXPECT_EQ(boutons(DiGetWindow(2)), (std::vector<SRefCon>{1, 2})) << "OK made last, first in the list";
    EXPECT_EQ(boutons(DiGetWindow(3)), (std::vector<SRefCon>{0})) << "the console's own scroll bar only";
}

TEST_F(PlatformDialogs, TypingAndReturnOrEnterInAOneLineFieldSendTheAnswerAndCloseIt)
{
    // With one text field (seventh argument 1), the eighth argument 2 gives a one-line field; the
    // multi-line test below passes 1 there.
    recoit_tout({ce(7, 3, 0, "One line", "Name:", 1, 2, "abc"), "AD(7)"});
    run_loop(200);
    // Taken after the dialog is up, so that only beeps caused by the keys are counted.
    const int avant = beeps();
    /* Return presses the default button, as Enter does. */
    taper("One line", "key x y z Return");
    // RD carries the dialog number, the button, how the value came about, and the value. The
    // answer is xyz and not abcxyz, so the offered text was replaced by the first key typed.
    // Reading envoyees() also empties it: the second answer below is compared alone.
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(7,1,1,3:xyz)", "FP()"})) << console();
    EXPECT_EQ(beeps(), avant) << "Return in a dialog's one-line field answers it without a beep";
    EXPECT_FALSE(visible(7)) << "a one-line dialog closes on its answer";
    /* Shown again, the typed text is the value offered: unchanged, it goes
     * back with how = 2. */
    ASSERT_EQ(recoit("AD(7)"), noErr);
    run_loop(200);
    // Only Enter is pressed, without typing, so the text kept from the first answer goes back as
    // it stands.
    taper("One line", "key KP_Enter");
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(7,1,2,3:xyz)", "FP()"})) << console() << " beeps " << beeps();
}

TEST_F(PlatformDialogs, EscapeCancelsAndAMultiLineFieldSendsItsLines)
{
    // DS lines sent between CE and AD fill the field before the dialog is first shown.
    recoit_tout({ce(8, 3, 0, "Several", "Lines:", 1, 1, ""), "DS(8,3:one)", "DS(8,3:two)", "AD(8)"});
    run_loop(200);
    taper("Several", "key Escape");
    // Cancel is button 2. The RD has an empty value and no DS lines follow, although the field
    // holds two. The dialog stays open, since the next keys go to the same window.
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(8,2,2,)", "FP()"}));
    taper("Several", "key KP_Enter");
    // A multi-line value does not fit in RD, whose last argument stays empty. The lines follow
    // between DE() and FE(), one DS each, all inside the DP() and FP() bracket.
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(8,1,1,)", "DE()", "DS(8,3:one)", "DS(8,3:two)", "FE()", "FP()"}));
    EXPECT_TRUE(visible(8)) << "a multi-line dialog stays";
}

TEST_F(PlatformDialogs, ListsAnswerTheirSelectedRows)
{
    // The seventh argument 2 makes a list and each DS adds a row. The eighth then says how many
    // rows may be chosen: 1 for a single row, 5 for several.
    recoit_tout({ce(4, 3, 0, "Pick one", "Choose:", 2, 1, ""), "DS(4,5:alpha)", "DS(4,4:beta)", "DS(4,5:gamma)",
                 "AD(4)", ce(5, 3, 0, "Pick some", "Choose:", 2, 5, ""), "DS(5,1:a)", "DS(5,1:b)", "DS(5,1:c)",
                 "AD(5)"});
    run_loop(200);
    // One Down leads to beta, the second row, so alpha is already selected when the list appears.
    taper("Pick one", "key Down KP_Enter");
    // A single-choice list answers with the row's text inside RD, like a one-line field, and needs
    // no DE() and FE().
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(4,1,1,4:beta)", "FP()"}));
    /* Several rows: rows 1 and 3. */
    /* Several rows: the first and the third, from the top. */
    ListHandle l = DiGetListe(5);
    ASSERT_NE(l, nullptr);
    // A Cell gives the row first and counts from 0, so {0, 0} is row a and {2, 0} below is row c.
    // The selection is set directly on the list; only the answer is triggered by a key.
    LSetSelect(true, Cell{0, 0}, l);
    LSetSelect(true, Cell{2, 0}, l);
    taper("Pick some", "key KP_Enter");
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(5,1,1,)", "DE()", "DS(5,1:a)", "DS(5,1:c)", "FE()", "FP()"}));
    /* None selected: the bracket and RD alone. */
    LSetSelect(false, Cell{0, 0}, l);
    // The list handle is still valid here because a list with several choices keeps its window
    // open after an answer.
    LSetSelect(false, Cell{2, 0}, l);
    taper("Pick some", "key KP_Enter");
    EXPECT_EQ(envoyees(), (Lignes{"DP()", "RD(5,1,1,)", "FP()"}));
}

TEST_F(PlatformDialogs, ManyInsertedLinesFillTheConsoleAndTheOldestGo)
{
    recoit_tout({ce(9, 4, 0, "Talk", "", 1, 1, ""), "AD(9)"});
    // Showing the dialog made its field the active one, so the active field right after AD belongs
    // to dialog 9.
    TEHandle te = DiTEGetTE(DiTEGetActive());
    ASSERT_NE(te, nullptr);
    // 18 letters and the two carriage returns added below make 20 characters for each insertion.
    const std::string ligne(18, 'x');
    for (int i = 0; i < 1579; ++i)
        ASSERT_EQ(recoit("RI(9,1," + compte(ligne + "\r\r").substr(0) + ")"), noErr);
    /* 1579 * 20 = 31580 would pass 30000: the field dropped 5000 on the way. */
    EXPECT_LE((*te)->teLength, 30000);
    const SInt32 avant = (*te)->teLength;
    // The lower bound shows that only the oldest part was dropped and not the whole text: 31580
    // less one cut of 5000 leaves 26580.
    EXPECT_GT(avant, 20000);
    const std::string t = te_text(te);
    EXPECT_EQ(t.find('\r'), std::string::npos) << "carriage returns become line feeds";
    /* Styles 2 and 3 colour the text they insert. */
    ASSERT_EQ(recoit("RI(9,2,4:warn)"), noErr);
    TextStyle s{};
    SInt16 h = 0, a = 0;
    // Two characters before the end lies inside the word warn, which was inserted last, so the
    // style read is the one RI gave it and not that of the plain lines before.
    TEGetStyle(static_cast<SInt16>((*te)->teLength - 2), &s, &h, &a, te);
    EXPECT_EQ(s.tsColor.red, 0);
    // Colour parts run from 0 to 65535, so 26214 is two fifths of full green.
    EXPECT_EQ(s.tsColor.green, 26214);
    // Dialog 1 was never declared in this test. The refusal comes back as -50, the Mac OS code
    // paramErr, as for the other refused lines here.
    EXPECT_EQ(recoit("RI(1,1,1:x)"), -50);
    EXPECT_NE(console().find("CcRI:unknown dialog"), std::string::npos);
}

TEST_F(PlatformDialogs, TheConsoleSendsTheTypedLine)
{
    // RI puts text in the console before the user types. It ends up on the same line as the typed
    // keys, which is the case this test is about.
    recoit_tout({ce(10, 4, 0, "Shell", "", 1, 1, ""), "AD(10)", "RI(10,1,7:prompt>)"});
    run_loop(200);
    taper("Shell", "key l s KP_Enter");
    // Only what was typed after the prompt is sent: "ls" with its count, not "prompt>ls".
    EXPECT_EQ(envoyees(), (Lignes{"MI(10,2:ls)"}));
}

TEST_F(PlatformDialogs, HideShowAndDestroyKeepTheLinkSafe)
{
    recoit_tout({ce(11, 4, 0, "Hidden", "", 1, 1, ""), "AD(11)"});
    EXPECT_TRUE(visible(11));
    ASSERT_EQ(recoit("HD(11)"), noErr);
    EXPECT_FALSE(visible(11));
    // HD needs a visible dialog and AD a hidden one. Repeating either is refused and leaves the
    // dialog as it was.
    EXPECT_EQ(recoit("HD(11)"), -50);
    EXPECT_NE(console().find("CcHD the dialog is hidden"), std::string::npos);
    ASSERT_EQ(recoit("AD(11)"), noErr);
    EXPECT_TRUE(visible(11));
    EXPECT_EQ(recoit("AD(11)"), -50);
    EXPECT_NE(console().find("CcHD the dialog is not hidden"), std::string::npos);
    // While a dialog has a window, a new CE for its number is refused. Without a window the same
    // CE replaces the description, as the last test shows.
    EXPECT_EQ(recoit(ce(11, 4, 0, "Again", "", 1, 1, "")), -50);
    EXPECT_NE(console().find("CcCE:Sorry, this dialog is already actif"), std::string::npos);
    // DG removes the window but keeps the description, so the AD further down can build the dialog
    // again without a new CE.
    ASSERT_EQ(recoit("DG(11)"), noErr);
    EXPECT_EQ(DiGetWindow(11), nullptr);
    EXPECT_TRUE(fenetre_x("Hidden").empty());
    EXPECT_FALSE(DiDialogueFront());
    /* After DG nothing refers to the freed window. */
    EXPECT_EQ(recoit("HD(11)"), -50);
    EXPECT_EQ(recoit("DG(11)"), -50);
    EXPECT_NE(console().find("CcDG:wExt == NULL"), std::string::npos);
    ASSERT_EQ(recoit("AD(11)"), noErr) << "AD builds a new window";
    EXPECT_TRUE(visible(11));
    /* HD is refused for kinds it does not suit. */
    recoit_tout({ce(12, 3, 0, "No hide", "Name:", 1, 2, "x"), "AD(12)"});
    // A question of kind 3 refuses HD although it is visible; the console of kind 4 above accepted
    // it.
    EXPECT_EQ(recoit("HD(12)"), -50);
    EXPECT_NE(console().find("CcHD not available for this kind of dialog"), std::string::npos);
}

TEST_F(PlatformDialogs, TheCloseBoxAndTheCloseCommandRefuse)
{
    recoit_tout({ce(13, 3, 0, "Stay", "Name:", 1, 2, "x"), "AD(13)"});
    run_loop(200);
    WindowPtr w = DiGetWindow(13);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(w)->goAwayFlag) << "the window has a close box";
    EventRecord e{};
    // Calls the window's own close handler directly with an empty event, which stands for a click
    // in the close box.
    SqDoClose(GetWHandler(w), &e);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(last_beep_length(), 2);
    EXPECT_NE(console().find("DiClose:Sorry not currently available"), std::string::npos);
    // The same pointer as before shows that the window was kept and not closed and rebuilt.
    EXPECT_EQ(DiGetWindow(13), w);
    EXPECT_TRUE(visible(13));
    /* File > Close with a platform dialog in front. */
    ASSERT_TRUE(DiDialogueFront());
    // The command returns true although the dialog stays open; the beep is the only sign to the
    // user.
    EXPECT_TRUE(DiDoClose(false));
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(last_beep_length(), 2);
    EXPECT_TRUE(visible(13));
}

TEST_F(PlatformDialogs, AnAnswerThatCannotGoWholeSendsNothing)
{
    /* An over-long one-line answer. */
    recoit_tout({ce(14, 3, 0, "Long", "Name:", 1, 2, ""), "AD(14)"});
    TEHandle te = DiTEGetTE(DiTEGetActive());
    ASSERT_NE(te, nullptr);
    // 250 characters still fit in a Pascal string, but the whole line would not: RD(14,1,1,250:
    // and the closing bracket add 15, which makes 265 characters.
    const std::string long_(250, 'q');
    TESetText(long_.data(), static_cast<SInt32>(long_.size()), te);
    cliquer(DiGetWindow(14), centre_ok(DiGetWindow(14)));
    // Not even the DP() and FP() bracket goes out, so the peer never sees a half answer.
    EXPECT_TRUE(envoyees().empty());
    EXPECT_NE(console().find("nothing sent"), std::string::npos);
    /* A list with no row selected: its OK button is dimmed and Enter
     * beeps; nothing goes out. */
    const int avant = beeps();
    recoit_tout({ce(15, 3, 0, "Empty pick", "Choose:", 2, 1, ""), "AD(15)"});
    // OK is at the head of the control chain, as the first test shows for a question.
    ControlHandle ok = reinterpret_cast<WindowPeek>(DiGetWindow(15))->controlList;
    ASSERT_NE(ok, nullptr);
    // 255 is the Control Manager's highlight value for an inactive control, which does not react
    // to clicks.
    EXPECT_EQ((**ok).contrlHilite, 255);
    cliquer(DiGetWindow(15), centre_ok(DiGetWindow(15)));
    taper("Empty pick", "key KP_Enter");
    EXPECT_TRUE(envoyees().empty());
    // Exactly one beep for the two attempts: the click on the dimmed button is silent and Enter
    // beeps.
    EXPECT_EQ(beeps(), avant + 1);
}

TEST_F(PlatformDialogs, UrgentQuitSendsMUAndClosesEveryDialog)
{
    recoit_tout({ce(16, 4, 0, "First", "", 1, 1, ""), "AD(16)", ce(17, 2, 0, "Second", "", 0, 0, ""), "AD(17)"});
    DiUrgentQuit();
    // One MU for each open dialog, in the order they were shown, whatever their kind.
    EXPECT_EQ(envoyees(), (Lignes{"MU(16,2)", "MU(17,2)"}));
    EXPECT_EQ(DiGetWindow(16), nullptr);
    EXPECT_TRUE(fenetre_x("First").empty());
    // Unlike DG, this drops the descriptions as well, so AD has nothing left to build from.
    EXPECT_EQ(recoit("AD(17)"), -50) << "the descriptions are gone";
}

/* At the end of an answer the platform's dialogs are deleted: each is named
 * on the console and goes once, with its window, so that the next dialog
 * stands where the first of them stood. */
TEST_F(PlatformDialogs, DeletingTheDialogsDisposesEachWindowOnce)
{
    // The content region of a window is kept in screen coordinates, so its bounding box gives the
    // window's place on the screen and not a corner at 0,0.
    auto haut_gauche = [](WindowPtr w) {
        const Rect r = (**reinterpret_cast<WindowPeek>(w)->contRgn).rgnBBox;
        return std::to_string(r.left) + "," + std::to_string(r.top);
    };
    recoit_tout({ce(18, 2, 0, "Third", "", 0, 0, ""), "AD(18)"});
    ASSERT_NE(DiGetWindow(18), nullptr);
    const std::string premier = haut_gauche(DiGetWindow(18));
    recoit_tout({ce(19, 2, 0, "Fourth", "", 0, 0, ""), "AD(19)"});
    ASSERT_NE(DiGetWindow(19), nullptr);
    EXPECT_NE(haut_gauche(DiGetWindow(19)), premier) << "a second dialog is offset from the first";
    (void)console();
    DiDeleteDialogs();
    // Reading the console empties it, so the text is kept once for the three checks that follow.
    const std::string messages = console();
    EXPECT_NE(messages.find("# The application Memory problem dialogue number = 18"), std::string::npos) << messages;
    EXPECT_NE(messages.find("# The application Memory problem dialogue number = 19"), std::string::npos) << messages;
    // This message would mean that a dialog already gone was met again.
    EXPECT_EQ(messages.find("pDialog==NULL"), std::string::npos) << messages;
    EXPECT_EQ(DiGetWindow(18), nullptr);
    // Asks the X server itself, because a null DiGetWindow only shows that the editor forgot the
    // window. The anchors in the pattern keep out windows whose titles merely contain these words.
    const std::string restants = x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL
                                       " search --name '^(Third|Fourth)$' 2>/dev/null");
    EXPECT_EQ(restants, "") << "no X window is left of the deleted dialogs";
    recoit_tout({ce(20, 2, 0, "Fifth", "", 0, 0, ""), "AD(20)"});
    ASSERT_NE(DiGetWindow(20), nullptr);
    // New dialogs are offset by the windows still counted. With both gone, the fifth must stand
    // where the third stood.
    EXPECT_EQ(haut_gauche(DiGetWindow(20)), premier) << "the deleted windows are no longer counted";
    DiDeleteDialogs();
    (void)console();
}

/* ---- The link's keywords ----------------------------------------------------- */

/* The link over the real question and result handlers, with the document
 * connected as the platform's model, so that the lines reach a question
 * list. */
class DialogLink : public PlatformSessionTest {
protected:
    // Order matters: the base builds the document first, then the question state is emptied, then
    // the model is connected to it.
    void SetUp() override
    {
        PlatformSessionTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so it must be tested
        // here before its document is used.
        if (HasFatalFailure())
            return;
        QuEtat() = QuEtatModule{};
        ASSERT_NO_FATAL_FAILURE(connecter_modele());
    }
    void TearDown() override
    {
        // An answer still open is ended through the link while document and model are in place.
        // Results go next, then the question list, and the base comes last because the steps
        // before it use document_.
        if (ReGetReponseCourante())
            (void)recoit("FR()");
        ReDisposeResultFromFichier(nullptr, document_, 0);
        ReGetEtat().lot = false;
        ReGetEtat().echange = false;
        // SetUp may have stopped before the model was connected; then there is no list to free.
        if (PjGetConnectedFichier()) {
            // The list is fetched while still connected, then disconnected, then freed, so that
            // the project does not keep a pointer to freed memory.
            Liste *l = PjGetCurrentTeteQuestion();
            QuDisconnect(l);
            QuFree(l);
        }
        PlatformSessionTest::TearDown();
    }
    // Finds a question by service and label, or null if either is unknown. A service's own entry
    // has the service's name as its label, which is why the tests ask for ("s", "s").
    static ConfQuesH question(const std::string &service, const std::string &libelle)
    {
        Str255 s, q;
        StrPCCpy(s, service.c_str());
        StrPCCpy(q, libelle.c_str());
        Arbre racine = QuChercheRacine(s);
        return racine ? QuChercheQuestion(racine, q) : nullptr;
    }
    static std::string p_texte(ConstStr255Param p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }
    /* A question's fields as "type choice all dialogue mode domain enable". */
    static std::string champs(ConfQuesH q)
    {
        if (!q)
            return "none";
        Str255 d;
        QuGetDomaineResultat(q, d);
        // Example: "3 4 1 6 7 t 9" is type 3, choice 4, valid for all, dialogue 6, mode 7, domain
        // t, enable 9. An empty domain prints as "-", so the number of words stays the same.
        return std::to_string(QuGetTypeQuestion(q)) + " " + std::to_string(QuGetTypeChoix(q)) + " " +
               std::to_string(QuIsToutValide(q) ? 1 : 0) + " " + std::to_string(QuGetDialogue(q)) + " " +
               std::to_string(QuGetModeExecution(q)) + " " + (d[0] ? p_texte(d) : "-") + " " +
               std::to_string(QuGetEnableDisable(q));
    }
    static std::string ensemble()
    {
        // Prints the open set as name, number and trace in brackets, for example "e 1 [t]"; "none"
        // means that no set is open.
        ReEnsemble *e = ReGetEnsembleCourant();
        return e ? p_texte(e->nom) + " " + std::to_string(e->entier) + " [" + p_texte(e->trace) + "]" : "none";
    }
};

/* Each keyword reads its arguments and reaches its handler: the handler's
 * own effect shows it, on the question records, the answer under way, the
 * document or the console. */
TEST_F(DialogLink, EveryKeywordReadsItsArgumentsAndReachesItsHandler)
{
    // Three starting points, each building on the one before: a service s with question q, then an
    // answer opened on it by RQ, then a set e opened in that answer by DE.
    const Lignes arbre = {"CQ(1:s,3,0)", "AQ(1:s,1:q,1,3,0,1,1,,1)"};
    const Lignes reponse = {"CQ(1:s,3,0)", "AQ(1:s,1:q,1,3,0,1,1,,1)", "FQ()", "RQ(1:s,1:q,1)"};
    Lignes ensemble_ouvert = reponse;
    ensemble_ouvert.push_back("DE(1:e,1)");
    // One case: the lines to send first, the line under test, its result code, a function that
    // reads the effect, and the text expected from it. The effect is a function because it must be
    // read after the line has run, not when the table is built.
    struct Cas {
        Lignes avant;
        std::string ligne;
        OSErr resultat;
        std::function<std::string()> effet;
        std::string attendu;
    };
    auto sortie = [this] { return console(); };
    // The AQ rows show the defaults: blank arguments give "3 0 0 1 1 - 1", and a fifth argument of
    // 5 or zeros for dialogue and mode end in the same 0, 1 and 1. In RO and ME a first argument
    // of -2 makes the next number a page, so RO(-2,8,9) complains about page 8.
    const std::vector<Cas> cas = {
        {{}, "CQ(1:s,2,3)", noErr, [] { return std::to_string(QuGetTypeQuestion(question("s", "s"))) + " " +
                                              std::to_string(QuGetTypeChoix(question("s", "s"))); }, "2 3"},
        {{"CQ(1:s,3,0)"}, "AQ(1:s,1:q,3,,,,,)", noErr, [] { return champs(question("s", "q")); }, "3 0 0 1 1 - 1"},
        {{"CQ(1:s,3,0)"}, "AQ(1:s,1:q,3,4,1,6,7,1:t,9)", noErr, [] { return champs(question("s", "q")); },
         "3 4 1 6 7 t 9"},
        {{"CQ(1:s,3,0)"}, "AQ(1:s,1:q,3,4,5,0,0,1:t)", noErr, [] { return champs(question("s", "q")); },
         "3 4 0 1 1 t 1"},
        {{}, "DQ()", noErr, sortie, ""},
        {arbre, "FQ()", noErr, [] { return std::string(QuGetMenu(question("s", "s")) ? "menu" : "none"); }, "menu"},
        {{"CQ(1:s,3,0)", "FQ()"}, "VQ(1:s)", noErr, [] {
             Str255 s;
             StrPCCpy(s, "s");
             return std::to_string(QuGetArbreDisable(QuChercheRacine(s)));
         }, "0"},
        {{"CQ(1:s,3,0)", "FQ()"}, "SQ(1:s)", noErr, [] { return std::string(question("s", "s") ? "kept" : "gone"); },
         "gone"},
        {{}, "EQ(2:ab)", noErr, sortie, "Effacer Question (a` faire)ab \r"},
        {{}, "HQ(1:a,1:b)", noErr, sortie, "help to be done\r"},
        {{}, "TQ(1:s,1:q,3)", noErr, sortie, "Etat Question:s:q -> e'tat:"},
        {arbre, "TQ(1:s,1:q,5,2:ok)", noErr, [] { return std::to_string(QuGetEtat(question("s", "q"))); }, "5"},
        {arbre, "TQ(1:s,1:q,8)", noErr, [] { return std::to_string(QuGetEnableDisable(question("s", "q"))); }, "2"},
        {{}, "DR()", noErr, [] { return std::to_string(ReGetEtat().echange); }, "1"},
        {reponse, "DE(1:r,5)", noErr, [] { return ensemble(); }, "r 5 []"},
        {reponse, "DE()", noErr, [] { return ensemble(); }, " 0 []"},
        {ensemble_ouvert, "RT(1:t)", noErr, [] { return ensemble(); }, "e 1 [t]"},
        {ensemble_ouvert, "FE()", noErr, [] { return ensemble(); }, "none"},
        {reponse, "FR()", noErr, [] { return std::to_string(ReSessionInteractive()); }, "0"},
        {reponse, "FR(2)", noErr, [] { return std::to_string(ReSessionInteractive()); }, "1"},
        {ensemble_ouvert, "RM(6)", -50, sortie, "Cc RM:# can't find object nb:6"},
        {ensemble_ouvert, "RO(7)", -50, sortie, "Cc RO:# can't find object nb:7"},
        {ensemble_ouvert, "RO(-2,8,9)", -50, sortie, "Cc RO:# can't find (not loaded) page nb:8"},
        {ensemble_ouvert, "ME(5)", -50, sortie, "Cc ME:FenetreDestination==NULL"},
        {ensemble_ouvert, "ME(-2,4,2,3)", -50, sortie, "#Cc ME:can't find (not loaded) page nb:4"},
        {ensemble_ouvert, "ME(-2,1,2,2)", -50, sortie, "Cc ME: meState not inverted"},
        {{}, "MT(1,2:xy)", -50, sortie, "Cc MT: i have not received RQ !"},
        {reponse, "MT(1,2:xy,3,4)", -50, sortie, "object unknown"},
        {reponse, "CR(4)", noErr, sortie, "# CcCR: unknown kind of result = 4"},
        {reponse, "CR(2)", noErr, [] { return std::to_string(ReGetReponseCourante()->mode); }, "2"},
        {{}, "CR(4)", -50, sortie, "CcCR: i have not received RQ !"},
        {{}, "DB()", noErr, [this] { return std::to_string(FiGetLock(document_)); }, "1"},
        {{}, "FB()", noErr, sortie, "Cc FB: DB not received"},
        {{}, "TR(1:t)", noErr, [] { return std::string("taken"); }, "taken"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.ligne);
        recoit_tout(c.avant);
        (void)console();
        // The console is read here only if the check fails, since gtest evaluates streamed text on
        // failure alone. Otherwise it would be empty for the cases whose effect is the console
        // output.
        EXPECT_EQ(recoit(c.ligne), c.resultat) << console();
        // Called once and kept, because reading the console a second time would give nothing.
        const std::string effet = c.effet();
        // An expected text ending in a colon must start the output, and what follows it is left
        // open. An empty one matches anything, so for DQ() the result code is what counts. All
        // others may stand anywhere in the effect.
        if (c.attendu.empty() || c.attendu.back() == ':')
            EXPECT_EQ(effet.substr(0, c.attendu.size()), c.attendu) << effet;
        else
            EXPECT_NE(effet.find(c.attendu), std::string::npos) << c.attendu << "\n" << effet;
        /* What the case declared goes before the next. */
        if (ReGetReponseCourante())
            (void)recoit("FR()");
        ReDisposeResultFromFichier(nullptr, document_, 0);
        ReGetEtat().lot = false;
        ReGetEtat().echange = false;
        ReGetEtat().interactif = false;
        // Undoes the lock that the DB() case leaves on the document.
        FiSetLock(document_, 0);
        for (const char *service : {"SQ(1:s)"})
            (void)recoit(service);
        QuEtat() = QuEtatModule{};
        (void)console();
    }
    /* A syntax error never reaches a handler: no service is made. */
    for (const char *mauvaise : {"CQ(x)", "CQ 1:s", "CQ(1:s,3", "DB(", "SQ(9:Services)", "ME(-2,1)", "CE(1,2)"}) {
        EXPECT_EQ(recoit(mauvaise), -50) << mauvaise;
        EXPECT_EQ(question("s", "s"), nullptr) << mauvaise;
    }
    EXPECT_FALSE(ReGetEtat().lot) << "DB( is not DB()";
    /* DC and FF are taken and do nothing. */
    EXPECT_EQ(recoit("DC()"), noErr);
    EXPECT_EQ(recoit("FF()"), noErr);
}

TEST_F(DialogLink, FrBelongsToTheNewerPlatformOnly)
{
    recoit_tout({"CQ(1:s,3,0)", "AQ(1:s,1:q,1,3,0,1,1,,1)", "FQ()", "RQ(1:s,1:q,1)"});
    PfSetFrameWork(1);
    EXPECT_EQ(recoit("Fr(2)"), -50) << "passed on, and nobody takes it";
    // The document keeps type 1, so the refused line changed nothing.
    EXPECT_EQ(FiGetTypeFR(document_), 1u);
    PfSetFrameWork(2);
    // Fr only stores the type in the document and leaves the answer open. The FR() below has no
    // argument of its own and ends the answer with the stored type.
    ASSERT_EQ(recoit("Fr(2)"), noErr);
    EXPECT_EQ(FiGetTypeFR(document_), 2u);
    ASSERT_EQ(recoit("FR()"), noErr);
    EXPECT_EQ(ReSessionInteractive(), 1) << "the stored type 2 began an interactive session";
    // TearDown above clears lot and echange but not this flag, so the test resets it itself.
    ReGetEtat().interactif = false;
}

TEST_F(DialogLink, MessagesByType)
{
    ASSERT_EQ(recoit("MO(3,5:plain)"), noErr);
    EXPECT_NE(console().find("plain"), std::string::npos);
    ASSERT_EQ(recoit("MO(1,4:warn)"), noErr);
    EXPECT_NE(console().find("warn"), std::string::npos);
    // Types 3 and 1 print their text; a type outside the known ones is refused and named on the
    // console.
    EXPECT_EQ(recoit("MO(9,1:x)"), -50);
    EXPECT_NE(console().find("unknown Message Type"), std::string::npos);
}

TEST_F(DialogLink, ALineNoneTakesGoesOn)
{
    // An unknown keyword and a known one with a broken argument list end the same way, with -50.
    EXPECT_EQ(recoit("ZZ(1)"), -50);
    EXPECT_EQ(recoit("CE(1"), -50);
}

TEST_F(DialogLink, QQFeedsTheServicesQuestionAndRestoresWhereLinesComeFrom)
{
    PfSetFrameWork(1);
    FiSetCheck(document_, WAIT_CHECK);
    MContext c;
    McInitMContext(&c);
    recoit_tout({"CQ(8:Services,3,0)", "FQ()"});
    ASSERT_NE(question("Services", "Services"), nullptr);
    // Sets an origin that the nested SQ line would not leave behind by itself, so that the check
    // after the call can tell a restored value from an overwritten one.
    g_CommandFrom = kFromPaste;
    ASSERT_EQ(CcQQ(&c, 1), 1);
    EXPECT_EQ(g_CommandFrom, kFromPaste) << "the nested line's origin is undone";
    g_CommandFrom = kFromUser;
    EXPECT_EQ(question("Services", "Services"), nullptr) << "SQ(8:Services) took the services' menu away";
    // On platform 1 the qualifier becomes the document's check state: 1 is announced and 2, below,
    // is refused.
    EXPECT_EQ(FiGetCheck(document_), kFiCheckAnnonce);
    ASSERT_EQ(recoit("QQ(2)"), noErr);
    EXPECT_EQ(FiGetCheck(document_), kFiCheckRefuse);
    PfSetFrameWork(2);
    FiSetCheck(document_, kFiCheckAnnonce);
    // Set beforehand so that the change back to 0 after QQ(3) can be seen.
    FiSetZentaroMenuTempDisable(document_, 1);
    ASSERT_EQ(recoit("QQ(3)"), noErr);
    EXPECT_EQ(FiGetCheck(document_), kFiCheckFait);
    EXPECT_EQ(document_->menuDisable, 0);
    EXPECT_EQ(recoit("QQ(7)"), -50);
    EXPECT_NE(console().find("Cc QQ:unknown qualifierState"), std::string::npos);
    PfSetFrameWork(5);
    // QQ(2) was accepted under platform 1, so this refusal comes from the platform number and not
    // from the qualifier.
    EXPECT_EQ(recoit("QQ(2)"), -50);
    EXPECT_NE(console().find("Cc QQ:unknown platform"), std::string::npos);
}

TEST_F(DialogLink, BadDialogLinesAreRefusedWithTheirMessages)
{
    struct Cas {
        std::string ligne;
        std::string message;
    };
    // Number 40 is never declared, so each keyword must stop at its own lookup and name itself in
    // the message.
    for (const Cas &c : std::vector<Cas>{{"DS(40,1:x)", "CcDS:unknown dialog"},
                                         {"AD(40)", "Cc AD:unknown dialog"},
                                         {"HD(40)", "CcHD:unknown dialog"},
                                         {"DG(40)", "CcDG:unknown dialog"},
                                         {"RI(40,1,1:x)", "CcRI:unknown dialog"}}) {
        EXPECT_EQ(recoit(c.ligne), -50) << c.ligne;
        EXPECT_NE(console().find(c.message), std::string::npos) << c.ligne;
    }
    // Declared but not shown: there is no window yet, and RI is still refused because of the
    // dialog's kind, as the message says.
    recoit_tout({ce(41, 2, 0, "Plain", "", 0, 0, "")});
    EXPECT_EQ(recoit("RI(41,1,1:x)"), -50);
    EXPECT_NE(console().find("CcRI and on a none interactive dialog"), std::string::npos);
    /* A declared dialog without window is replaced by a new CE. */
    ASSERT_EQ(recoit(ce(41, 1, 0, "Replaced", "", 0, 0, "")), noErr);
    ASSERT_EQ(recoit("AD(41)"), noErr);
    // The window bears the title from the second CE, so AD used the new description.
    EXPECT_FALSE(fenetre_x("Replaced").empty());
}

} // namespace
} // namespace lorvo_test

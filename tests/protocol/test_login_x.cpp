/* The login dialog, the carry-out question and the Platform menu as a user
 * meets them: real dialogs of the Dialog Manager on a display under mwm,
 * answered by keys that xdotool types into them; what each showed is read
 * from the dialog before every pass of ModalDialog. */
#include "tests/protocol/test_connexion_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/projet.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/questions.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Menus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace lorvo_test;

namespace {

// Runs real modal dialogs and the Platform menu, and checks what they showed and what they left
// behind. In the dialog tests the keys are arranged first, because the call that runs the dialog
// blocks the test until a key ends it; the typist is joined after that call, and then
// dialog_look() is read. g_nomUtilisateur carries the user name into the login dialog and back
// out. The menu tests type nothing: they send menu choices straight to the shell and read the
// state of the menus.
bool enabled(MenuHandle menu, SInt16 item)
{
    // Bit 0 of enableFlags is the menu as a whole and bit n is item n, so item 0 asks about the
    // whole menu.
    return (((**menu).enableFlags >> item) & 1) != 0;
}

class LoginDialog : public LinkXTest {
protected:
    void SetUp() override
    {
        LinkXTest::SetUp();
        // A Pascal string: the length byte 5, then the letters. sizeof also copies the literal's
        // ending null, seven bytes in all.
        const unsigned char alice[] = "\005alice";
        std::memcpy(g_nomUtilisateur, alice, sizeof alice);
    }
    std::string bullets(std::size_t n) const { return std::string(n, static_cast<char>(g_bullet)); }
};

TEST_F(LoginDialog, ThePasswordShowsAsBulletsAndOkWaitsForFiveCharacters)
{
    /* Four characters: Return beeps and the dialog stays; the fifth
     * enables OK. */
    type_into("Login$", 40, 30, {"type:abcd", "key:Return", "type:e", "key:Return"}, picture_path("login_x.png"));
    const int beeps = sys_beeps();
    EXPECT_TRUE(UtAskOpen(true));
    join_typist();
    const DialogLook &look = dialog_look();
    ASSERT_GE(look.texts.size(), 7u);
    EXPECT_EQ(look.texts[2], "Zentaro User Name :");
    EXPECT_EQ(look.texts[3], "alice");
    ASSERT_FALSE(look.ok_enabled.empty());
    // ok_enabled has an entry for each pass of the dialog: the first is the state before any key
    // was handled, the last the state when Return was accepted.
    EXPECT_FALSE(look.ok_enabled.front()) << "no password yet";
    EXPECT_TRUE(look.ok_enabled.back());
    // Item 6 is the field the user sees and item 7 holds the characters really typed; the two must
    // stay equally long.
    EXPECT_EQ(look.last_item6, bullets(5));
    EXPECT_EQ(look.last_item7, "abcde");
    EXPECT_GT(sys_beeps(), beeps) << "Return on a disabled OK beeps";
    EXPECT_EQ(from_p(g_nomUtilisateur), "alice");
}

TEST_F(LoginDialog, EditingThePasswordKeepsTheRealTextInStep)
{
    struct Case {
        std::vector<std::string> steps;
        std::string real;
    };
    // Two Lefts after abcdef put the caret before e, so X gives abcdXef. The last case expects
    // Home and Delete to change neither the text nor the caret: if they acted, bet would go in
    // front and give betlpha.
    const Case cases[] = {
        {{"type:secrets", "key:BackSpace", "key:Return"}, "secret"},
        {{"type:abcdef", "key:Left", "key:Left", "type:X", "key:Return"}, "abcdXef"},
        {{"type:wrong", "key:BackSpace", "key:BackSpace", "key:BackSpace", "key:BackSpace", "key:BackSpace",
          "type:right", "key:Return"},
         "right"},
        {{"type:alpha", "key:Home", "key:Delete", "type:bet", "key:Return"}, "alphabet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.real);
        // A new record for each case, so that the checks below cannot be met by what the previous
        // dialog showed.
        dialog_look() = DialogLook{};
        type_into("Login$", 40, 30, c.steps);
        EXPECT_TRUE(UtAskOpen(true));
        join_typist();
        EXPECT_EQ(dialog_look().last_item7, c.real);
        EXPECT_EQ(dialog_look().last_item6, bullets(c.real.size()));
    }
}

TEST_F(LoginDialog, ANameIsCutTo32AndEscapeCancels)
{
    /* Tab goes to the name; forty characters replace it. */
    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    type_into("Login$", 40, 30, {"type:secret", "key:Tab", "type:" + forty, "key:Return"});
    EXPECT_TRUE(UtAskOpen(true));
    join_typist();
    EXPECT_EQ(from_p(g_nomUtilisateur), forty.substr(0, 32));

    dialog_look() = DialogLook{};
    type_into("Login$", 40, 30, {"key:Tab", "type:bob", "key:Escape"});
    EXPECT_FALSE(UtAskOpen(true));
    join_typist();
    EXPECT_EQ(from_p(g_nomUtilisateur), forty.substr(0, 32)) << "a cancelled dialog keeps the name";

    /* An empty name keeps OK disabled even with a password. */
    dialog_look() = DialogLook{};
    // Return is refused here, so Escape is needed to end the dialog; without it UtAskOpen would
    // not return.
    type_into("Login$", 40, 30, {"type:secret", "key:Tab", "key:BackSpace", "key:Return", "key:Escape"});
    EXPECT_FALSE(UtAskOpen(true));
    join_typist();
    EXPECT_FALSE(dialog_look().ok_enabled.back());
}

TEST_F(LoginDialog, WithoutAPasswordTheNameAloneEnablesOk)
{
    // No Tab is needed: when no password is asked, the first keys replace the name.
    type_into("Login$", 40, 30, {"type:carol", "key:Return"});
    EXPECT_TRUE(UtAskOpen(false));
    join_typist();
    EXPECT_EQ(from_p(g_nomUtilisateur), "carol");
    EXPECT_TRUE(dialog_look().ok_enabled.front()) << "the name shown is enough";
}

TEST_F(LoginDialog, TheCarryOutQuestionNamesTheModelAndStopUnlessCarriedOut)
{
    struct Case {
        std::string key;
        Boolean stop;
    };
    // The answer is true to stop, so Return carries on, while Escape and Command-period both stop.
    const Case cases[] = {{"Return", false}, {"Escape", true}, {"super+period", true}};
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        dialog_look() = DialogLook{};
        type_into("Carry Out$", 40, 30, {"key:" + c.key}, first ? picture_path("carry_out.png") : "");
        first = false;
        EXPECT_EQ(MuDemandePoursuite(P("Model A")), c.stop);
        join_typist();
        ASSERT_GE(dialog_look().texts.size(), 3u);
        EXPECT_EQ(dialog_look().texts[2], "Carry out of the process Model A");
    }
}

/* Keys a user presses the moment the login dialog shows, before any click:
 * they go to whatever has the focus then, as they would for the user. */
TEST_F(LoginDialog, KeysPressedAsTheDialogShowsReachItOnce)
{
    struct Case {
        const char *what;
        Boolean password;
        std::string keys; /* xdotool's */
        Boolean ok;
        std::string name, real;
    };
    const Case cases[] = {
        {"Return alone, the name shown is enough", false, "key Return", true, "alice", ""},
        {"a password typed, then Return", true, "type secret key Return", true, "alice", "secret"},
        {"Escape", true, "key Escape", false, "alice", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialog_look() = DialogLook{};
        // timeout bounds each xdotool call, so a window that does not appear cannot keep the join
        // waiting for ever.
        const std::string x = "DISPLAY='" + display_ + "' timeout 20 " LORVO_XDOTOOL;
        std::string command = x + " search --sync --onlyvisible --name '^Login' >/dev/null";
        std::string rest = c.keys;
        // keys is read as pairs of verb and word: "type secret key Return" becomes a type command
        // for secret, then a key command for Return. The words go unquoted into a shell command,
        // so they must hold no spaces or shell characters.
        while (!rest.empty()) {
            const std::size_t verb = rest.find(' ');
            const std::size_t end = rest.find(' ', verb + 1);
            const std::string word = rest.substr(verb + 1, end == std::string::npos ? end : end - verb - 1);
            command += "; " + x + " " + rest.substr(0, verb) +
                       (rest.compare(0, verb, "type") == 0 ? " --delay 12 " : " --delay 60 ") + word;
            rest = end == std::string::npos ? "" : rest.substr(end + 1);
        }
        // Assigning to a std::thread that is still joinable ends the program, so the previous
        // typist is joined first.
        join_typist();
        typist_ = std::thread([command] {
            const std::string out = x_run(command + " 2>&1");
            if (!out.empty())
                std::fprintf(stderr, "%s\n", out.c_str());
        });
        EXPECT_EQ(UtAskOpen(c.password), c.ok);
        join_typist();
        EXPECT_EQ(from_p(g_nomUtilisateur), c.name);
        if (c.password) {
            EXPECT_EQ(dialog_look().last_item7, c.real) << "each key once, in the password";
        }
    }
}

class PlatformMenu : public LinkXTest {
protected:
    void TearDown() override
    {
        // Left in the menu list, menu 202 would still be found by the test that expects no hosts
        // menu.
        SqRmveMenu(GetMenuHandle(202));
        SqRmveMenu(GetMenuHandle(1131));
        LinkXTest::TearDown();
    }
};

TEST_F(PlatformMenu, ItHoldsTheHostsAndTheDetailedResultsSwitch)
{
    // Set before MAInitUI, which takes the first state of the switch from this preference.
    PfSetLogActivity(true);
    MAInitUI(2);
    EXPECT_TRUE(resultatsDetailles);
    MenuHandle menu = GetMenuHandle(1131);
    ASSERT_NE(menu, nullptr);
    MenuHandle hosts = GetMenuHandle(202);
    ASSERT_NE(hosts, nullptr);
    Str255 t;
    GetMenuItemText(hosts, 1, t);
    EXPECT_EQ(from_p(t), "localhost");
    EXPECT_EQ(MAGetTcpHost(1), 0x7F000001u);

    SqAdjustMenus(nullptr);
    CharParameter mark = 0;
    GetItemMark(menu, 3, &mark);
    EXPECT_NE(mark, 0) << "detailed results checked";
    /* No model: nothing to connect or disconnect. */
    EXPECT_TRUE(enabled(menu, 1));
    EXPECT_FALSE(enabled(menu, 5));
    EXPECT_FALSE(enabled(menu, 6));

    // A menu choice packs the menu's number in the high 16 bits and the item in the low 16.
    ASSERT_TRUE(SqDoMenuChoice((1131 << 16) | 3, nullptr));
    EXPECT_FALSE(resultatsDetailles);
    EXPECT_FALSE(PfGetLogActivity()) << "stored as the preference";
    SqAdjustMenus(nullptr);
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, 0);

    /* A dialog up: the whole menu is disabled. */
    SqBeginDialog(2);
    g_DialogIsOn = 1;
    SqAdjustMenus(nullptr);
    EXPECT_FALSE(enabled(menu, 0));
    // Cleared again because it is global: left at 1, later menu updates would still see a dialog.
    g_DialogIsOn = 0;
    SqEndDialog();
}

TEST_F(PlatformMenu, WithoutTheTcpModeThereIsNoHostsMenu)
{
    PfSetLogActivity(false);
    MAInitUI(1);
    /* The Platform menu is the shell's: its switch answers. */
    EXPECT_TRUE(SqDoMenuChoice((1131 << 16) | 3, nullptr));
    // The preference began as off, so a single choice turns the switch on.
    EXPECT_TRUE(resultatsDetailles);
    EXPECT_EQ(GetMenuHandle(202), nullptr);
}

} // namespace

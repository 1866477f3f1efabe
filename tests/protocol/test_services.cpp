/* The services the platform offers and the user's choice, over the real
 * chain, documents, shell, Dialog and List Managers on a private display:
 * the lines go out to a scripted peer, the "Services" dialog is found by its
 * title and clicked with xdotool. */
#include <gtest/gtest.h>

#include "tests/protocol/platform_dialogs_support.h"

#include "editor/protocol/services.h"

#include <mac/Dialogs.h>
#include <mac/Lists.h>
#include <mac/TextUtils.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using Lignes = std::vector<std::string>;

const Lignes kTrois = {"TL()", "VI(5:Check,12:Syntax check,0,0)", "VI(8:Simulate,9:Run it 1x,1,1)",
                       "VI(6:Export,,0,1)", "FL()"};

class Services : public PlatformSessionTest {
protected:
    DialogPtr dialogue()
    {
        WindowPtr w = FrontWindow();
        if (!w || reinterpret_cast<WindowPeek>(w)->windowKind != 2)
            return nullptr;
        Str255 titre;
        GetWTitle(w, titre);
        if (std::string(reinterpret_cast<char *>(titre + 1), titre[0]) != "Services")
            return nullptr;
        return w;
    }
    std::string texte_item(SInt16 item)
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(dialogue(), item, &type, &h, &r);
        Str255 t{};
        if (h)
            GetDialogItemText(h, t);
        return std::string(reinterpret_cast<char *>(t + 1), t[0]);
    }
    bool ok_actif()
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(dialogue(), 1, &type, &h, &r);
        return h && (**reinterpret_cast<ControlHandle>(h)).contrlHilite != 255;
    }
    /* The point of the dialog, local, as xdotool's window coordinates: the
     * X window of a dialog is its content. */
    void cliquer(int h, int v, int fois = 1)
    {
        ASSERT_NE(dialogue(), nullptr);
        cliquer_x(dialogue(), h, v, fois);
    }
    /* The centre of a row of the list (item 4 at 34, 20; rows of 16). */
    void cliquer_ligne(int ligne, int fois = 1) { cliquer(60, 34 + 16 * ligne + 8, fois); }
    void cliquer_item(SInt16 item)
    {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(dialogue(), item, &type, &h, &r);
        cliquer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(Services, OneServiceIsAnsweredAtOnceWithoutADialog)
{
    recoit_tout({"TL()", "VI(5:Check,,0,0)", "FL()"});
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(5:Check,1)", "FI()"}));
    EXPECT_EQ(document_->inter != nullptr, true);
    EXPECT_TRUE(FiChoixInterPossible(document_));
}

TEST_F(Services, ThreeServicesOpenTheDialogAndADoubleClickOnRowTwoSendsTheSecond)
{
    recoit_tout(kTrois);
    ASSERT_NE(dialogue(), nullptr);
    EXPECT_FALSE(fenetre_x("Services").empty()) << "the dialog shows under its title";
    EXPECT_TRUE(envoyees().empty()) << "nothing goes out before the user chooses";
    EXPECT_FALSE(ok_actif()) << "OK waits for a choice";
    EXPECT_EQ(texte_item(7), "");
    run_loop(200);
    EXPECT_FALSE(screenshot(dialogue(), "services_dialog").empty());
    cliquer_ligne(1, 2);
    EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(8:Simulate,1)", "FI()"}));
    EXPECT_EQ(dialogue(), nullptr) << "a double click ends the dialog";
}

TEST_F(Services, AClickShowsTheDescriptionAndOKSendsTheChoice)
{
    recoit_tout(kTrois);
    ASSERT_NE(dialogue(), nullptr);
    cliquer_ligne(0);
    EXPECT_TRUE(ok_actif());
    EXPECT_EQ(texte_item(7), "Syntax check");
    cliquer_ligne(2);
    EXPECT_EQ(texte_item(7), "") << "an empty description empties the text";
    EXPECT_TRUE(envoyees().empty());
    cliquer_item(1);
    EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(6:Export,1)", "FI()"}));
    EXPECT_EQ(dialogue(), nullptr);
}

TEST_F(Services, CancelSendsNothingAndClearsTheChoice)
{
    recoit_tout(kTrois);
    cliquer_ligne(0);
    cliquer_item(2);
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_TRUE(envoyees().empty());
    /* With no choice kept, the next list opens the dialog in the idle
     * state again: OK then sends at once. */
    recoit_tout(kTrois);
    ASSERT_NE(dialogue(), nullptr);
    cliquer_ligne(1);
    cliquer_item(1);
    EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(8:Simulate,1)", "FI()"}));
}

TEST_F(Services, ANewChoiceWaitsForThePlatformsNextList)
{
    recoit_tout(kTrois);
    cliquer_ligne(0);
    cliquer_item(1);
    ASSERT_EQ(envoyees(), (Lignes{"DI()", "CI(5:Check,1)", "FI()"}));
    /* The user asks to choose again while Check is in use. */
    FiChoixInter(document_);
    ASSERT_NE(dialogue(), nullptr);
    /* The platform's list arriving meanwhile is refused with a message,
     * and dropped, so that its next list is taken. */
    ASSERT_EQ(recoit("TL()"), noErr);
    ASSERT_EQ(recoit("VI(5:Check,,0,0)"), noErr);
    ASSERT_EQ(recoit("FL()"), noErr);
    EXPECT_NE(console().find("CcFL:unexpected state:STATE_NouveauService"), std::string::npos);
    EXPECT_EQ(recoit("TL()"), noErr) << "a new list after FL is accepted";
    EXPECT_EQ(console().find("FL! not received"), std::string::npos);
    cliquer_ligne(2);
    cliquer_item(1);
    EXPECT_TRUE(envoyees().empty()) << "the new choice is held";
    EXPECT_FALSE(FiChoixInterPossible(document_)) << "no third choice while one waits";
    /* Lines of the bracket are ignored while the choice waits; its end
     * sends the held choice. */
    recoit_tout({"TL()", "VI(5:Check,,0,0)", "FL()"});
    EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(6:Export,1)", "FI()"}));
    EXPECT_TRUE(FiChoixInterPossible(document_));
    EXPECT_EQ(dialogue(), nullptr);
}

TEST_F(Services, BracketErrorsAreRefusedAndTheListKept)
{
    struct Cas {
        Lignes lignes;
        OSErr derniere;
        std::string message;
    };
    const std::vector<Cas> cas = {
        {{"VI(5:Check,,0,0)"}, -50, "CcVI:TL! not received"},
        {{"TL()", "VI(5:Check,,0,0)", "TL()"}, -50, "CcTL:FL! not received,list not empty"},
    };
    for (const Cas &c : cas) {
        OSErr r = noErr;
        for (const std::string &l : c.lignes)
            r = recoit(l);
        EXPECT_EQ(r, c.derniere) << c.lignes.back();
        EXPECT_NE(console().find(c.message), std::string::npos) << c.message;
        /* The pending service stays: FL hands it on and it is answered. */
        if (c.lignes.size() > 1) {
            ASSERT_EQ(recoit("FL()"), noErr);
            EXPECT_EQ(envoyees(), (Lignes{"DI()", "CI(5:Check,1)", "FI()"}));
        }
    }
}

TEST_F(Services, AnEmptyBracketBeepsAndSendsNothing)
{
    recoit_tout({"TL()", "FL()"});
    EXPECT_EQ(beeps(), 1);
    EXPECT_FALSE(console().empty());
    EXPECT_TRUE(envoyees().empty());
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_FALSE(FiChoixInterPossible(nullptr));
}

} // namespace
} // namespace lorvo_test

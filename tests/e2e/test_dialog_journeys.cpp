/* The program's messages and questions as a user meets them: an alert of
 * two strings on a screen narrower than its text, and the keyboard's way
 * to a dialog's default button. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The palette's arc tool (the first arc type of the fixture formalism). */
constexpr int kArcTool = 6;

class AlertJourney : public NewModelJourney {};

/* An arc begun three times where there is nothing to start it from: two
 * beeps, then the alert that explains how to draw one, a title and a long
 * explanation. The whole box stands on the screen, its text wrapped, and
 * Return answers it. */
TEST_F(AlertJourney, ATwoStringAlertIsNoWiderThanTheScreen)
{
    start();
    TopWindow palette, w;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w))
        << s_.why() << "; windows " << s_.names();
    s_.click(w.x + 460, w.y + 280);
    ASSERT_TRUE(choose_tool(s_, palette, kArcTool)) << "the arc tool";
    for (int i = 0; i < 3; ++i)
        s_.click(w.x + 300 + 20 * i, w.y + 200);
    TopWindow alert;
    ASSERT_TRUE(s_.wait_window("Alert", &alert)) << s_.why();
    e2e_shot(s_, "alert-two-strings");
    const auto [width, height] = s_.screen_size();
    const TopWindow box = s_.frame(alert);
    EXPECT_GE(box.x, 0) << "the alert's left edge is off the screen";
    EXPECT_LE(box.x + box.w, width) << "the alert is " << box.w << " pixels wide on a screen of " << width;
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.y + box.h, height);
    /* The window the program made, not only the frame round it: mwm keeps
     * a frame no wider than the screen, and a box that asked for more then
     * shows its text cut at the frame's edge. The text wraps at the
     * screen's width less a margin of 20 pixels each side. */
    EXPECT_LE(alert.w, width - 2 * 20) << "the alert's window is " << alert.w << " pixels wide on a screen of "
                                       << width << ": its text runs to the edge and is cut there";
    /* Wrapped, not squeezed: the explanation takes several lines. */
    EXPECT_GT(alert.h, 4 * 16) << "the alert's text in one line";
    s_.focus(alert);
    s_.press("Return");
    EXPECT_TRUE(s_.wait_gone("Alert")) << "Return answers the alert";
    quit_with_status_zero();
}

/* The platform's dialog with one line to type in, put up by the platform
 * once the user has logged in: Return answers it as Enter does, with what
 * was typed, and the dialog goes. */
class PlatformDialogJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (up_in_private_network(s_, &why) != PrivateNetwork::kEntered)
            LORVO_SKIP_OR_FAIL(why);
        ASSERT_TRUE(platform_.listen()) << "127.0.0.1:7001 in the private namespace";
    }

    ScriptedPlatform platform_;
    E2eSession s_;
};

TEST_F(PlatformDialogJourney, ReturnAnswersTheOneLineDialogAsEnterDoes)
{
    platform_.accept_login();
    platform_.start();
    ASSERT_TRUE(s_.start());
    TopWindow console, bar;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    ASSERT_TRUE(log_in(s_, bar, "secret")) << s_.why();
    ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();

    const std::size_t before = platform_.heard().size();
    platform_.send({"CE(1,3,0,9:Check for,4:help,5:Name:,1,2,3:abc)", "AD(1)"});
    TopWindow dialog;
    ASSERT_TRUE(s_.wait_window("Check for", &dialog)) << s_.names();
    s_.focus(dialog);
    s_.type("xyz");
    s_.press("Return");
    EXPECT_TRUE(platform_.wait_heard("FP(", before, 10000)) << "Return answered nothing; heard "
                                                            << ::testing::PrintToString(platform_.heard());
    const std::vector<std::string> heard = platform_.heard();
    const std::vector<std::string> answer(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end());
    EXPECT_EQ(answer, (std::vector<std::string>{"DP()", "RD(1,1,1,3:xyz)", "FP()"}));
    EXPECT_TRUE(s_.wait_gone("Check for")) << "a one-line dialog closes on its answer";
    e2e_shot(s_, "platform-dialog-return");

    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    platform_.stop();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
}

} // namespace
} // namespace lorvo_test

/* The start-up's refusals as a user meets them: the alert says why, its
 * OK ends the program, and the program ends as a failure. The old system
 * is reached through a build of the program whose environment answers
 * System 6; that build also writes down each alert's text, which the
 * native box shows but another process cannot read. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lorvo_test {
namespace {

std::string read_all(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RefusalJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
        s_.use_program(LORVO_REFUSAL_PROBE);
        log_ = s_.scratch("alerts.txt");
    }

    /* The alert comes, Return chooses its OK, and the program ends with
     * status 1 having said only what the alert said. */
    void expect_refusal(const std::map<std::string, std::string> &env, const std::string &text,
                        const std::string &shot)
    {
        std::map<std::string, std::string> all = env;
        all["LORVO_PROBE_ALERTS"] = log_;
        ASSERT_TRUE(s_.start({}, all));
        TopWindow alert;
        ASSERT_TRUE(s_.wait_window("Alert", &alert, 60000)) << s_.why() << " windows: " << s_.names();
        EXPECT_FALSE(s_.find("historic")) << "no console: the refusal comes before the modules start";
        /* The box is seen: the start-up window, white where the box stands,
         * is not above it. */
        const auto hidden = [&] { return s_.pixel(alert.x + 6, alert.y + alert.h - 6) == 0xFFFFFF; };
        EXPECT_TRUE(until([&] { return !hidden(); }, 5000)) << "the alert is hidden";
        EXPECT_FALSE(until(hidden, 2000)) << "the alert went under another window";
        s_.screenshot(e2e_shots_dir() + "/" + shot + ".png");
        EXPECT_EQ(read_all(log_), text + " [ALRT 1024]\n");
        s_.key(alert, "Return");
        EXPECT_EQ(s_.wait_exit(), 1) << s_.err();
        EXPECT_EQ(s_.out(), "");
        EXPECT_EQ(s_.err(), "");
    }

    E2eSession s_;
    std::string log_;
};

TEST_F(RefusalJourney, AnOldSystemIsRefusedWithItsAlertAndStatusOne)
{
    expect_refusal({{"LORVO_PROBE_SYSTEM", "0x0607"}}, "Lorvo needs 7.0 System or greater.", "refusal-system-6");
}

TEST_F(RefusalJourney, APreferencesFolderThatCannotBeMadeIsRefused)
{
    /* A plain file where the Preferences folder goes. */
    ASSERT_EQ(::mkdir((s_.home() + "/.lorvo").c_str(), 0755), 0);
    std::ofstream(s_.home() + "/.lorvo/Preferences") << "not a folder\n";
    expect_refusal({}, "Lorvo Cannot open Lorvo Prefs.", "refusal-preferences");
    EXPECT_EQ(read_all(s_.home() + "/.lorvo/Preferences"), "not a folder\n") << "the user's file is left alone";
}

/* The same build with nothing asked of it starts as the program does:
 * the patches change nothing by themselves. */
TEST_F(RefusalJourney, TheProbeBuildWithoutItsSettingsStarts)
{
    ASSERT_TRUE(s_.start({}, {{"LORVO_PROBE_ALERTS", log_}}));
    TopWindow console;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(read_all(log_), "");
}

} // namespace
} // namespace lorvo_test

/* The editor and a platform: the real program logs in over TCP to a
 * scripted platform on the shipped address (127.0.0.1:7001), which the test
 * and the program have to themselves in a private network namespace; a
 * model connected to it is offered a service, the platform asks a question
 * through its own dialog, and its answer comes back as results the user
 * steps through. */
#include "tests/common/netns.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Two places and a transition between them. */
const std::vector<std::string> kNet = {
    "CN(7:Place12,1)", "CT(4:name,1,3:one)", "PO(1,100,60)",  "CN(7:Trans13,2)",
    "PO(2,260,60)",    "CN(7:Place12,6)",    "PO(6,260,200)", "CA(3:Arc,5,1,2)",
};

class PlatformJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        std::string why;
        if (!enter_private_network(&why))
            GTEST_SKIP() << "the platform journeys need a private network namespace (root): " << why;
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(platform_.listen()) << "127.0.0.1:7001 in the private namespace";
        if (!s_.up())
            GTEST_SKIP() << s_.why();
        const std::string folder = s_.home() + "/models";
        ::mkdir(folder.c_str(), 0755);
        model_ = folder + "/net";
        ASSERT_TRUE(write_model(kNet, model_));
    }

    /* Command-Q to the console: status 0, nothing on the program's standard
     * output or error, and the platform has heard the program's end. */
    void quit()
    {
        s_.key(console_, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        platform_.stop();
        EXPECT_EQ(s_.out(), "");
        EXPECT_EQ(s_.err(), "");
    }

    /* The index of the first line heard from `from` on that starts with the
     * prefix, or -1. */
    int index_of(const std::vector<std::string> &heard, const std::string &prefix, int from = 0)
    {
        for (int i = std::max(from, 0); i < static_cast<int>(heard.size()); ++i)
            if (heard[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0)
                return i;
        return -1;
    }

    /* The pixels of a colour inside a window. */
    int count_colour(const TopWindow &w, std::uint32_t colour)
    {
        const std::vector<std::uint32_t> p = s_.pixels(w.x, w.y, w.w, w.h);
        return static_cast<int>(std::count(p.begin(), p.end(), colour));
    }

    ScriptedPlatform platform_;
    E2eSession s_;
    TopWindow console_, bar_;
    std::string model_;
};

TEST_F(PlatformJourney, LoginFromThePlatformMenuSendsSCThenOCAndQuitSendsFC)
{
    platform_.accept_login();
    platform_.start();
    ASSERT_TRUE(s_.start());
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();
    /* The dialog offers the user name of the preferences' PF line (a
     * fresh file holds the machine's owner name) and the password field
     * has the keyboard: every letter arrives once, and Return answers OK
     * without adding one. */
    ASSERT_TRUE(log_in(s_, bar_, "secret", "platform-login")) << s_.why();
    ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();
    const std::vector<std::string> lines = platform_.heard();
    EXPECT_EQ(lines[0], "SC(13:Darudivo User,6:secret)");
    EXPECT_EQ(lines[1].rfind("OC(16:Lorvo 11/25/2000,", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(",13:Darudivo User,"), std::string::npos) << lines[1];
    e2e_shot(s_, "platform-connected");

    quit();
    ASSERT_GE(platform_.heard().size(), 3u);
    EXPECT_EQ(platform_.heard().back(), "FC()");
    /* No login writes the name back: the PF line is as it was. */
    const std::string prefs = read_file(s_.home() + "/.lorvo/Preferences/%Lorvo Prefs");
    EXPECT_NE(prefs.find("PF(13:Darudivo User,"), std::string::npos);
}

} // namespace
} // namespace lorvo_test

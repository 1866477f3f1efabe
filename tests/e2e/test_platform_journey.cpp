/* The editor and a platform: the real program logs in over TCP to a
 * scripted platform on the shipped address (127.0.0.1:7001), which the test
 * and the program have to themselves in a private network namespace, and
 * connects a model to it. */
#include "tests/common/netns.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Two places and a transition between them. */
const std::vector<std::string> kNet = {
    "CN(7:Place12,1)", "CT(4:name,1,3:one)", "PO(1,100,60)",  "CN(7:Trans13,2)",
    "PO(2,260,60)",    "CN(7:Place12,6)",    "PO(6,260,200)", "CA(3:Arc,5,1,2)",
};

/* The titles of the bar (Info, File, Edit, View, Debug, Platform, then the
 * platform's own menus) and the Platform menu's items. */
constexpr int kPlatformMenu = 5;
constexpr int kServicesMenu = 6;
constexpr int kConnectModel = 5;
constexpr int kDisconnectModel = 6;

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
        /* A graph window below the menu bar, so that clicking it leaves the
         * bar's titles in sight. */
        ASSERT_TRUE(make_graphic(model_, 1));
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

/* A model's session: the model connected from the Platform menu; the
 * platform opens its session under the model's name and declares a
 * service, whose menu shows in the bar; the model is disconnected from the
 * Platform menu, the link stays, and Quit says FC(). The model on disk is
 * never touched. */
TEST_F(PlatformJourney, AModelConnectedAndDisconnectedKeepsTheLinkAndQuitSaysFC)
{
    const std::string data_before = read_file(model_);
    platform_.accept_login();
    /* The session opens under the model's name, with a service. */
    platform_.on("OS(", [](const std::string &os) {
        const std::string name = os.substr(3, os.find(',') - 3);
        return std::vector<std::string>{"OS(" + name + ")", "DQ()", "CQ(8:Services,3,0)",
                                        "AQ(8:Services,5:Check,1,3,0,1,1,,1)", "FQ()", "VQ(8:Services)"};
    });
    platform_.on("FS(", {"FS()"});
    platform_.start();

    ASSERT_TRUE(s_.start({"-open", model_}));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    TopWindow graph;
    ASSERT_TRUE(s_.wait_window("net.root.1", &graph, 30000)) << s_.names();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();
    ASSERT_TRUE(log_in(s_, bar_, "secret")) << s_.why();
    ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();

    /* An item of the Platform menu chosen with the mouse until the platform
     * hears the line it sends: the pane can show the items' states of
     * before the adjusting that the press starts, and a click on an item
     * still shown disabled does nothing. */
    auto choose_until_heard = [&](int item, const std::string &line) {
        const std::size_t before = platform_.heard().size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!s_.choose_menu(kPlatformMenu, item))
                return false;
            if (platform_.wait_heard(line, before, 5000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(choose_until_heard(kConnectModel, "OS(")) << s_.why() << ::testing::PrintToString(platform_.heard());
    std::vector<std::string> heard = platform_.heard();
    const int os = index_of(heard, "OS(");
    EXPECT_EQ(heard[static_cast<std::size_t>(os)].rfind("OS(3:net,", 0), 0u) << heard[static_cast<std::size_t>(os)];
    /* The service's menu comes after the program's own in the bar. */
    EXPECT_TRUE(until([&] { return s_.menu_titles().size() == kServicesMenu + 1u; }, 10000)) << "the Services menu";

    /* Platform > Disconnect current Model, the model's window in front:
     * FS(1); the platform closes the session and the link stays open. */
    const std::size_t before_fs = platform_.heard().size();
    s_.click(graph.x + 420, graph.y + 260);
    ASSERT_TRUE(choose_until_heard(kDisconnectModel, "FS(")) << s_.why() << ::testing::PrintToString(platform_.heard());
    heard = platform_.heard();
    EXPECT_EQ(heard[static_cast<std::size_t>(index_of(heard, "FS(", static_cast<int>(before_fs)))], "FS(1)");
    EXPECT_FALSE(until([&] { return platform_.closed(); }, 1500)) << "the link outlives the model's session";

    quit();
    heard = platform_.heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "FC()") << ::testing::PrintToString(heard);
    EXPECT_EQ(index_of(heard, "SC(", 1), -1) << "one login for the whole session";
    EXPECT_EQ(read_file(model_), data_before) << "the session never wrote the model";
}

} // namespace
} // namespace lorvo_test

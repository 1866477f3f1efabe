/* The editor and a platform: the real program logs in over TCP to a
 * scripted platform on the shipped address (127.0.0.1:7001), which the test
 * and the program have to themselves in a private network namespace; a
 * model connected to it is offered a service, the platform asks a question
 * through its own dialog, and its answer comes back as results the user
 * steps through. */
#include "tests/common/test_support.h"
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
        /* The editor of the test's own process joins its display, and the
         * program's server starts, before the private network. */
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        if (up_in_private_network(s_, &why) != PrivateNetwork::kEntered)
            LORVO_SKIP_OR_FAIL(why);
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        ASSERT_TRUE(platform_.listen()) << "127.0.0.1:7001 in the private namespace";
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

    /* The program started on the model, logged in, and the model connected
     * from the Platform menu with its window in front: the platform has
     * heard SC, OC and the OS line. The graph window, and the palette when
     * asked for. */
    void start_connected(TopWindow *graph, TopWindow *palette = nullptr)
    {
        platform_.start();
        ASSERT_TRUE(s_.start({"-open", model_}));
        ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
        ASSERT_TRUE(s_.wait_window("net.root.1", graph, 30000)) << s_.names();
        if (palette) {
            ASSERT_TRUE(s_.wait_window("Petri nets", palette)) << s_.names();
        }
        ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();
        ASSERT_TRUE(log_in(s_, bar_, "secret")) << s_.why();
        ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();
        s_.click(graph->x + 420, graph->y + 260);
        ASSERT_TRUE(connect_model(2)) << s_.why() << ::testing::PrintToString(platform_.heard());
        sleep_ms(500);
    }

    /* Platform > Connect current Model, until the platform hears its OS
     * line after the first `after` lines. The item is enabled once the
     * program has read the platform's answer to OC, which on a loaded
     * machine can come after the click that chooses it: a choice that
     * sent nothing for a while is made again, a few times. */
    bool connect_model(std::size_t after)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!s_.choose_menu(kPlatformMenu, kConnectModel))
                return false;
            if (platform_.wait_heard("OS(", after, 5000))
                return true;
        }
        return false;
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

/* The whole working session: the model connected from the Platform menu;
 * the platform opens its session and offers one service; the user chooses
 * it from the Services menu; the platform asks a name through its own
 * dialog, which the user answers; two sets of results come back, shown in a
 * result window whose status line steps from one to the other; the model is
 * disconnected from the Platform menu while the question still runs (the
 * user lets it carry on), the link stays, and Quit says FC(). The model on
 * disk is never touched. */
TEST_F(PlatformJourney, AServiceItsDialogAndItsResultsThenDisconnectAndQuit)
{
    const std::string data_before = read_file(model_);
    platform_.accept_login();
    /* The session opens under the model's name, with the service. */
    platform_.on("OS(", [](const std::string &os) {
        const std::string name = os.substr(3, os.find(',') - 3);
        return std::vector<std::string>{"OS(" + name + ")", "DQ()", "CQ(8:Services,3,0)",
                                        "AQ(8:Services,5:Check,1,3,0,1,1,,1)", "FQ()", "VQ(8:Services)", "QQ(2)"};
    });
    /* The service asks for a name in a one-line dialog (number 1). */
    platform_.on("FT(", {"CE(1,3,0,9:Check for,4:help,5:Name:,1,2,3:abc)", "AD(1)"});
    /* The answer: two sets, A naming the first place and B the second. */
    platform_.on("FP(", {"RQ(8:Services,5:Check,1)", "DE(1:A,1)", "RO(1)", "FE()", "DE(1:B,1)", "RO(6)", "FE()",
                         "FR()"});
    platform_.on("FS(", {"FS()"});
    platform_.start();

    ASSERT_TRUE(s_.start({"-open", model_}));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    TopWindow graph;
    ASSERT_TRUE(s_.wait_window("net.root.1", &graph, 30000)) << s_.names();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();
    ASSERT_TRUE(log_in(s_, bar_, "secret")) << s_.why();
    ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();

    /* Platform > Connect current Model. */
    ASSERT_TRUE(connect_model(platform_.heard().size())) << s_.why() << ::testing::PrintToString(platform_.heard());
    std::vector<std::string> heard = platform_.heard();
    const int os = index_of(heard, "OS(");
    EXPECT_EQ(heard[static_cast<std::size_t>(os)].rfind("OS(3:net,", 0), 0u) << heard[static_cast<std::size_t>(os)];

    /* An item chosen with the mouse, once: the platform hears the line it
     * sends. The press on a title has the program adjust its menus before
     * the pane shows, so that an item the adjusting enables is chosen at
     * the first try. */
    auto choose_heard = [&](int menu, int item, const std::string &line) {
        const std::size_t before = platform_.heard().size();
        return s_.choose_menu(menu, item) && platform_.wait_heard(line, before, 5000);
    };
    /* Services > Check, which asks about exactly one selected object: the
     * first place selected with a click, then the service chosen from the
     * platform's menu, last in the bar, enabled once the platform has
     * lifted its lock (QQ(2)). */
    s_.click(graph.x + 120, graph.y + 75);
    ASSERT_TRUE(until([&] { return s_.menu_titles().size() == kServicesMenu + 1u; }, 10000)) << "the Services menu";
    ASSERT_TRUE(choose_heard(kServicesMenu, 1, "FT(")) << s_.why() << ::testing::PrintToString(platform_.heard());
    e2e_shot(s_, "platform-service-chosen");
    heard = platform_.heard();
    const int dt = index_of(heard, "DT(", os);
    ASSERT_GE(dt, 0);
    ASSERT_LT(dt + 1, static_cast<int>(heard.size()));
    EXPECT_EQ(heard[static_cast<std::size_t>(dt + 1)], "PQ(8:Services,5:Check,1)") << ::testing::PrintToString(heard);
    EXPECT_GT(index_of(heard, "FT(", dt), dt);

    /* The platform's dialog: the offered value, selected, replaced by what
     * the user types; Enter answers. */
    TopWindow dialog;
    ASSERT_TRUE(s_.wait_window("Check for", &dialog)) << s_.names();
    s_.focus(dialog);
    s_.type("xyz");
    e2e_shot(s_, "platform-dialog");
    s_.press("KP_Enter");
    ASSERT_TRUE(platform_.wait_heard("FP(", static_cast<std::size_t>(dt))) << ::testing::PrintToString(platform_.heard());
    heard = platform_.heard();
    const int dp = index_of(heard, "DP(", dt);
    ASSERT_GE(dp, 0);
    EXPECT_EQ(std::vector<std::string>(heard.begin() + dp, heard.begin() + std::min<int>(dp + 3, heard.size())),
              (std::vector<std::string>{"DP()", "RD(1,1,1,3:xyz)", "FP()"}));
    EXPECT_TRUE(s_.wait_gone("Check for")) << "a one-line dialog closes on its answer";

    /* The results: the last set received (B) shown, in position 2's colour,
     * in the colour box of the result window's status line. */
    TopWindow result;
    ASSERT_TRUE(s_.wait_window("Result", &result)) << s_.names();
    const std::uint32_t violet = 0x9C00FF, green = 0x009C00;
    auto box = [&] { return s_.pixel(result.x + result.w - 34, result.y + result.h - 7); };
    EXPECT_TRUE(until([&] { return box() == green; })) << std::hex << box();
    EXPECT_GT(count_colour(result, green), 40) << "the object of B, beside the box";
    e2e_shot(s_, "platform-results-b");
    /* The next-set icon of the status line wraps to A, in position 1's
     * colour, and B's object loses its colour. */
    s_.click(result.x + 108, result.y + result.h - 5);
    EXPECT_TRUE(until([&] { return box() == violet; })) << std::hex << box();
    EXPECT_GT(count_colour(result, violet), 40) << "the object of A, beside the box";
    EXPECT_EQ(count_colour(result, green), 0);
    e2e_shot(s_, "platform-results-a");

    /* Platform > Disconnect current Model, the model's window in front.
     * The platform's question is still in progress, so the program asks
     * whether to stop it or let it carry on; Return answers Carry out,
     * and the session ends with FS(2). The link stays open. */
    const std::size_t before_fs = platform_.heard().size();
    s_.click(graph.x + 420, graph.y + 260);
    ASSERT_TRUE(s_.choose_menu(kPlatformMenu, kDisconnectModel)) << s_.why();
    sleep_ms(1000);
    e2e_shot(s_, "platform-disconnect-asked");
    s_.press("Return");
    ASSERT_TRUE(platform_.wait_heard("FS(", before_fs, 5000)) << ::testing::PrintToString(platform_.heard());
    heard = platform_.heard();
    EXPECT_EQ(heard[static_cast<std::size_t>(index_of(heard, "FS(", static_cast<int>(before_fs)))], "FS(2)");
    EXPECT_FALSE(until([&] { return platform_.closed(); }, 1500)) << "the link outlives the model's session";

    quit();
    heard = platform_.heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "FC()") << ::testing::PrintToString(heard);
    EXPECT_EQ(index_of(heard, "SC(", 1), -1) << "one login for the whole session";
    EXPECT_EQ(read_file(model_), data_before) << "the session never wrote the model";
}

/* The model connected, then edited on both sides. The formalism's place is
 * made interactive in the test's copy, as a platform that follows a model's
 * editing defines it: a place made with the palette's tool and a click
 * reaches the platform at once as its lines, with its position; a place
 * the platform sends shows in the window where its lines put it, and is
 * not sent back. Quit asks about the modified model; Don't Save leaves the
 * file as it was. */
TEST_F(PlatformJourney, ANodeMadeWithTheMouseReachesThePlatformAndOneItSendsShows)
{
    ASSERT_TRUE(replace_in_side(model_, "OB(-2,1,12,7:Place12,5:Place,5:Place,2)",
                                "OB(-2,1,12,7:Place12,5:Place,5:Place,6)", 1));
    const std::string data_before = read_file(model_);
    platform_.accept_login();
    platform_.on("OS(", [](const std::string &os) {
        return std::vector<std::string>{"OS(" + os.substr(3, os.find(',') - 3) + ")"};
    });
    /* Platform > Connect current Model: the OS line alone; the platform's
     * answer opens the session. */
    TopWindow graph, palette;
    ASSERT_NO_FATAL_FAILURE(start_connected(&graph, &palette));
    std::vector<std::string> heard = platform_.heard();
    ASSERT_EQ(heard.size(), 3u) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard[2].rfind("OS(3:net,", 0), 0u) << heard[2];
    EXPECT_EQ(heard[2].substr(heard[2].rfind(',')), ",5:petri)") << "the main sheet's formalism";

    /* A place made with its tool at (400, 160): its frame's corner at
     * (380, 145), its centre being (20, 15) in. */
    const auto dark = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96; };
    const auto frame_at = [&](int h, int v) {
        return until([&] {
            return dark(s_.pixel(graph.x + h, graph.y + v + 15)) && dark(s_.pixel(graph.x + h + 39, graph.y + v + 15)) &&
                   dark(s_.pixel(graph.x + h + 20, graph.y + v)) &&
                   s_.pixel(graph.x + h + 20, graph.y + v + 15) == 0xFFFFFFu;
        });
    };
    EXPECT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(graph.x + 400, graph.y + 160);
    ASSERT_TRUE(platform_.wait_heard("PO(", 3, 5000)) << ::testing::PrintToString(platform_.heard());
    heard = platform_.heard();
    ASSERT_GE(heard.size(), 6u);
    const std::string made = heard[3].substr(heard[3].find(',') + 1, heard[3].size() - heard[3].find(',') - 2);
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 3, heard.begin() + 6),
              (std::vector<std::string>{"CN(7:Place12," + made + ")", "CT(6:tokens," + made + ",1:0)",
                                        "PO(" + made + ",380,145)"}));
    e2e_shot(s_, "platform-node-made");

    /* A place from the platform, at (300, 230). */
    EXPECT_FALSE(frame_at(300, 230)) << "nothing there yet";
    const std::size_t before = platform_.heard().size();
    platform_.send({"CN(7:Place12,40)", "PO(40,300,230)"});
    EXPECT_TRUE(frame_at(300, 230)) << "the platform's place where its PO line puts it";
    /* Made without a position, it first stood over the first place, at
     * (80, 45): the update after its move draws that place whole again. */
    EXPECT_TRUE(until([&] {
        for (int h = 100; h < 140; ++h)
            if (!dark(s_.pixel(graph.x + h, graph.y + 60)))
                return false;
        for (int v = 60; v < 90; ++v)
            if (!dark(s_.pixel(graph.x + 100, graph.y + v)))
                return false;
        return true;
    })) << "the first place's top and left edges";
    e2e_shot(s_, "platform-node-received");

    /* Quit: the question about the modified model, Don't Save. */
    s_.key(console_, "super+q");
    TopWindow question;
    ASSERT_TRUE(s_.wait_window("Close", &question)) << s_.why();
    s_.click(question.x + 70, question.y + 100);
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    platform_.stop();
    heard = platform_.heard();
    EXPECT_EQ(heard.back(), "FC()") << ::testing::PrintToString(heard);
    /* Everything the program sent after the platform's place came, up to
     * its last line at the end of the run: none sent that place back. */
    ASSERT_GT(heard.size(), before);
    for (std::size_t i = before; i < heard.size(); ++i)
        EXPECT_EQ(heard[i].find(",40"), std::string::npos) << "the platform's own place sent back: " << heard[i];
    EXPECT_EQ(read_file(model_), data_before) << "Don't Save leaves the file as it was";
}

/* The platform drops the link in the middle of a session: the model stays
 * open and as it was, the console says the platform closed the connection,
 * and Platform > Connection… logs in again to a platform that is back. */
TEST_F(PlatformJourney, TheLinkDroppedInASessionLeavesTheModelAndASecondLoginWorks)
{
    const std::string data_before = read_file(model_);
    platform_.accept_login();
    platform_.on("OS(", [](const std::string &os) {
        return std::vector<std::string>{"OS(" + os.substr(3, os.find(',') - 3) + ")"};
    });
    TopWindow graph;
    ASSERT_NO_FATAL_FAILURE(start_connected(&graph));
    /* The picture kept holds the model: its first place's frame (40 by 30
     * at 100,60) drawn, so that a window emptied later differs from it. */
    const auto dark = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96; };
    ASSERT_TRUE(until([&] {
        return dark(s_.pixel(graph.x + 100, graph.y + 75)) && dark(s_.pixel(graph.x + 139, graph.y + 75)) &&
               dark(s_.pixel(graph.x + 120, graph.y + 60)) && s_.pixel(graph.x + 120, graph.y + 75) == 0xFFFFFFu;
    })) << "the model's first place";
    const std::vector<std::uint32_t> shown = s_.pixels(graph.x, graph.y, 480, 280);
    /* The console's last line of text, by the lowest row of ink in it:
     * its text is black, blue or red on a light ground. */
    const auto ink = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 160; };
    const auto last_ink_row = [&] {
        /* The text stands in the upper half; the frame's edge and the
         * scroll bars are left out. */
        const int w = std::min(console_.w - 30, 400), h = console_.h / 2;
        const std::vector<std::uint32_t> p = s_.pixels(console_.x, console_.y, w, h);
        for (int row = h - 1; row >= 0; --row)
            for (int col = 10; col < w; ++col)
                if (ink(p[static_cast<std::size_t>(row * w + col)]))
                    return row;
        return -1;
    };
    const int console_before = last_ink_row();

    platform_.hang_up();
    platform_.stop();
    ASSERT_TRUE(platform_.closed());
    /* The console says so on a line of its own, below the session's. */
    EXPECT_TRUE(until([&] { return last_ink_row() > console_before + 5; })) << "a new line on the console";
    e2e_shot(s_, "platform-link-dropped");
    EXPECT_TRUE(s_.find("net.root.1")) << "the model stays open";
    EXPECT_EQ(s_.pixels(graph.x, graph.y, 480, 280), shown) << "and as it was";

    ScriptedPlatform again;
    ASSERT_TRUE(again.listen());
    again.accept_login();
    again.start();
    ASSERT_TRUE(log_in(s_, bar_, "secret2", "platform-second-login")) << s_.why();
    ASSERT_TRUE(again.wait_heard("OC(")) << ::testing::PrintToString(again.heard());
    EXPECT_EQ(again.heard()[0], "SC(13:Darudivo User,7:secret2)");

    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    again.stop();
    EXPECT_EQ(again.heard().back(), "FC()") << ::testing::PrintToString(again.heard());
    EXPECT_EQ(read_file(model_), data_before);
}

} // namespace
} // namespace lorvo_test

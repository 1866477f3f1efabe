/* The editor and a platform: the real program logs in over TCP to a
 * scripted peer on the shipped address (127.0.0.1:7001), which the test
 * and the program have to themselves in a private network namespace. */
#include "tests/common/netns.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_platform.h"
#include "tests/protocol/platform_peer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {
namespace {

/* The lines the peer heard, in order. */
class Heard {
public:
    void add(const std::string &l)
    {
        std::lock_guard<std::mutex> g(m_);
        lines_.push_back(l);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> g(m_);
        return lines_;
    }

private:
    std::mutex m_;
    std::vector<std::string> lines_;
};

TEST(PlatformJourney, LoginFromThePlatformMenuSendsSCThenOCAndQuitSendsFC)
{
    std::string why;
    if (!enter_private_network(&why))
        GTEST_SKIP() << "the platform journey needs a private network namespace (root): " << why;
    const int listening = listen_on_platform_port();
    ASSERT_GE(listening, 0) << "127.0.0.1:7001 in the private namespace";
    E2eSession s;
    ASSERT_TRUE(s.up()) << s.why();

    Heard heard;
    std::thread peer([&] {
        pollfd p{listening, POLLIN, 0};
        if (poll(&p, 1, 90000) != 1)
            return;
        Conn c{accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)};
        if (c.fd < 0)
            return;
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        c.send_all(frame("SC(8:platform)"));
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        c.send_all(frame("OC(3,7)"));
        while (c.read_frame(l, 60000))
            heard.add(l);
        c.close_now();
    });

    ASSERT_TRUE(s.start());
    TopWindow console, bar, login;
    ASSERT_TRUE(s.wait_widget("historic", &console, 60000)) << s.why();
    ASSERT_TRUE(s.wait_window("Lorvo", &bar)) << s.why();
    /* F10 to the bar, Left round to its last menu (Platform), Down posts
     * it on its first item (Connection…), Right opens the hosts' menu on
     * its first host (localhost), Return chooses it. */
    s.key(bar, "F10 Left Down Right Return");
    ASSERT_TRUE(s.wait_window("Login", &login)) << s.why();
    /* The dialog offers the user name of the preferences' PF line (a
     * fresh file holds the machine's owner name) and the password field
     * has the keyboard: every letter arrives once, and Return answers OK
     * without adding one. */
    s.focus(login);
    s.type("secret");
    e2e_shot(s, "platform-login");
    s.press("Return");
    ASSERT_TRUE(until([&] { return heard.all().size() >= 2; }, 30000)) << heard.all().size();
    const std::vector<std::string> lines = heard.all();
    EXPECT_EQ(lines[0].rfind("SC(13:Darudivo User,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0], "SC(13:Darudivo User,6:secret)");
    EXPECT_EQ(lines[1].rfind("OC(16:Lorvo 11/25/2000,", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(",13:Darudivo User,"), std::string::npos) << lines[1];
    e2e_shot(s, "platform-connected");

    s.key(console, "super+q");
    EXPECT_EQ(s.wait_exit(), 0) << s.err();
    peer.join();
    close(listening);
    ASSERT_GE(heard.all().size(), 3u);
    EXPECT_EQ(heard.all().back(), "FC()");
    EXPECT_EQ(s.out(), "");
    EXPECT_EQ(s.err(), "");
    /* No login writes the name back: the PF line is as it was. */
    const std::string prefs = read_file(s.home() + "/.lorvo/Preferences/%Lorvo Prefs");
    EXPECT_NE(prefs.find("PF(13:Darudivo User,"), std::string::npos);
}

} // namespace
} // namespace lorvo_test

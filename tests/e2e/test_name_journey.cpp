/* The user's name at the next start: the login dialog offers the name of
 * the preferences' PF line as the file holds it when the program starts,
 * and a session leaves that line as it was. The scripted peer listens on
 * the shipped platform address (127.0.0.1:7001) in a private network
 * namespace. */
#include "tests/common/netns.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {
namespace {

TEST(NameJourney, APFLineEditedBetweenTwoStartsIsTheNameTheNextLoginOffers)
{
    std::string why;
    if (!enter_private_network(&why))
        GTEST_SKIP() << "the journey needs a private network namespace (root): " << why;
    E2eSession s;
    ASSERT_TRUE(s.up()) << s.why();

    /* A first run makes the preferences file with its PF line. */
    TopWindow console, bar, login;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_widget("historic", &console, 60000)) << s.why();
    s.key(console, "super+q");
    ASSERT_EQ(s.wait_exit(), 0) << s.err();
    /* The name edited between the two runs, one for another of the same
     * length (the side file's resource keeps its size). */
    const std::string prefs = s.home() + "/.lorvo/Preferences/%Lorvo Prefs";
    std::string side = read_file(prefs);
    const std::string was = "PF(13:Darudivo User,", now = "PF(13:Maribel Ortiz,";
    const std::size_t at = side.find(was);
    ASSERT_NE(at, std::string::npos) << "the PF line of a fresh preferences file";
    side.replace(at, was.size(), now);
    write_file(prefs, side);

    const int listening = listen_on_platform_port();
    ASSERT_GE(listening, 0) << "127.0.0.1:7001 in the private namespace";
    std::mutex m;
    std::vector<std::string> heard;
    std::thread peer([&] {
        pollfd p{listening, POLLIN, 0};
        if (poll(&p, 1, 90000) != 1)
            return;
        Conn c{accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)};
        std::string l;
        for (const char *answer : {"SC(8:platform)", "OC(3,7)", ""}) {
            if (c.fd < 0 || !c.read_frame(l, 60000))
                break;
            {
                std::lock_guard<std::mutex> g(m);
                heard.push_back(l);
            }
            if (*answer)
                c.send_all(frame(answer));
        }
        c.close_now();
    });
    auto lines = [&] {
        std::lock_guard<std::mutex> g(m);
        return heard;
    };

    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_widget("historic", &console, 60000)) << s.why();
    ASSERT_TRUE(s.wait_window("Lorvo", &bar)) << s.why();
    /* Platform > Connection… > localhost, from the keyboard. */
    s.key(bar, "F10 Left Down Right Return");
    ASSERT_TRUE(s.wait_window("Login", &login)) << s.why();
    s.focus(login);
    s.type("secret");
    e2e_shot(s, "name-login");
    s.press("Return");
    EXPECT_TRUE(until([&] { return lines().size() >= 2; }, 30000)) << lines().size();
    s.key(console, "super+q");
    EXPECT_EQ(s.wait_exit(), 0) << s.err();
    peer.join();
    close(listening);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], "SC(13:Maribel Ortiz,6:secret)") << "the name the file held at the start";
    EXPECT_EQ(s.out(), "");
    EXPECT_EQ(s.err(), "");
    /* The session leaves the PF line as it was. */
    EXPECT_NE(read_file(prefs).find(now), std::string::npos);
}

} // namespace
} // namespace lorvo_test

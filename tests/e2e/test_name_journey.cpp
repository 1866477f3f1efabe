/* The user's name at the next start: the login dialog offers the name of
 * the preferences' PF line as the file holds it when the program starts,
 * and a session leaves that line as it was. The scripted peer listens on
 * the shipped platform address (127.0.0.1:7001) in a private network
 * namespace. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

TEST(NameJourney, APFLineEditedBetweenTwoStartsIsTheNameTheNextLoginOffers)
{
    E2eSession s;
    std::string why;
    const PrivateNetwork network = up_in_private_network(s, &why);
    ASSERT_NE(network, PrivateNetwork::kNoServer) << why;
    if (network == PrivateNetwork::kNoNamespace)
        LORVO_SKIP_OR_FAIL(why);

    /* A first run makes the preferences file with its PF line. */
    TopWindow console, bar;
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

    ScriptedPlatform platform;
    ASSERT_TRUE(platform.listen()) << "127.0.0.1:7001 in the private namespace";
    platform.accept_login();
    platform.start();

    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_widget("historic", &console, 60000)) << s.why();
    ASSERT_TRUE(s.wait_window("Lorvo", &bar)) << s.why();
    ASSERT_TRUE(log_in(s, bar, "secret", "name-login")) << s.why();
    EXPECT_TRUE(platform.wait_heard("OC(")) << platform.heard().size();
    s.key(console, "super+q");
    EXPECT_EQ(s.wait_exit(), 0) << s.err();
    platform.stop();
    const std::vector<std::string> lines = platform.heard();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "SC(13:Maribel Ortiz,6:secret)") << "the name the file held at the start";
    EXPECT_EQ(s.out(), "");
    EXPECT_EQ(s.err(), "");
    /* The session leaves the PF line as it was. */
    EXPECT_NE(read_file(prefs).find(now), std::string::npos);
}

} // namespace
} // namespace lorvo_test

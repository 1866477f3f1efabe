/* The journeys that talk to a platform run in a private network namespace
 * of their own. Here the machine is a mount and network namespace of the
 * test's own, with a socket folder of its own: a neighbour's server holds
 * its display 0 there, as the first server of a test run does; a journey's
 * session is set up and ended inside it, and the neighbour must still be
 * reachable by its socket path from the journey's namespace. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

namespace lorvo_test {
namespace {

constexpr int kNoNamespaces = 77;

std::string xvfb_script()
{
    return std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
}

/* What the neighbour's display 0 says of its root's LORVO_OWNER property,
 * asked from this process's namespace. */
std::string owner_of_display_zero()
{
    return run_command("DISPLAY=:0 timeout 20 xprop -root LORVO_OWNER 2>&1");
}

/* In the child: 0 when the neighbour kept its display; else the step that
 * failed. */
int neighbour_kept()
{
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0)
        return kNoNamespaces;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0)
        return kNoNamespaces;
    TempDir dir;
    const std::string neighbour = dir.file("neighbour");
    int status = 0;
    run_command(xvfb_script() + " start " + "'" + neighbour + "'" + " 24 2>&1", &status);
    if (status != 0)
        return 10;
    if (read_file(neighbour + "/display").rfind(":0", 0) != 0)
        return 11;
    run_command("DISPLAY=:0 timeout 20 xprop -root -f LORVO_OWNER 8s -set LORVO_OWNER neighbour 2>&1", &status);
    int step = status == 0 ? 0 : 12;
    if (step == 0) {
        E2eSession s;
        std::string why;
        if (up_in_private_network(s, &why, false) != PrivateNetwork::kEntered)
            step = 13;
        else if (s.display() == ":0")
            step = 14;
        else if (owner_of_display_zero().find("\"neighbour\"") == std::string::npos)
            step = 15;
    }
    /* The session's server has ended. */
    if (step == 0 && owner_of_display_zero().find("\"neighbour\"") == std::string::npos)
        step = 16;
    run_command(xvfb_script() + " stop " + "'" + neighbour + "'");
    return step;
}

TEST(NetworkJourney, ASessionSetUpForAPrivateNetworkLeavesDisplayZeroToTheServerThatHoldsIt)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(neighbour_kept());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const int step = WEXITSTATUS(status);
    if (step == kNoNamespaces)
        LORVO_SKIP_OR_FAIL("the journey needs private mount and network namespaces (root)");
    const std::map<int, std::string> what = {
        {10, "the neighbour's server did not start"},
        {11, "the neighbour's server did not take display 0 of a fresh namespace"},
        {12, "the neighbour's root could not be marked"},
        {13, "the session's server or the private network could not be had"},
        {14, "the session's server took display 0"},
        {15, "display 0 no longer reaches the neighbour from the private network"},
        {16, "display 0 no longer reaches the neighbour once the session ended"}};
    EXPECT_EQ(step, 0) << (what.count(step) ? what.at(step) : std::string("the child ended"));
}

} // namespace
} // namespace lorvo_test

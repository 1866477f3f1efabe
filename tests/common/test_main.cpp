/* Every suite runs with a fixed environment: its own HOME and temporary
 * directory, a fixed time zone, no inherited display, and no print
 * spooler but the one a test starts itself. The sanitizers' settings are in
 * sanitizer_options.cpp. */
#include "tests/common/test_support.h"
#include "tests/common/test_homes.h"
#include "tests/common/x_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void lorvo_sanitizer_options_linked();

namespace {

/* Before every test: the CUPS clients talk to a socket inside the test's
 * temporary directory, where only a daemon that the test starts can
 * listen, and no default printer comes from the caller. */
class NoSystemSpooler : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        const char *tmp = std::getenv("TMPDIR");
        setenv("CUPS_SERVER", (std::string(tmp ? tmp : "/tmp") + "/cups.sock").c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
    }
};

} // namespace

static bool is_death_test_child(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0)
            return true;
    return false;
}

/* A death test's child is this program run again by its parent's test,
 * with the parent's environment. It ends without coming back to main to
 * remove its home, so its home is made inside the parent's temporary
 * directory, which the parent removes. */
static const char *homes_folder(int argc, char **argv)
{
    if (is_death_test_child(argc, argv) && std::getenv("TMPDIR"))
        return std::getenv("TMPDIR");
    return "/tmp";
}

static bool only_lists_tests(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests")
            return true;
    return false;
}

int main(int argc, char **argv)
{
    lorvo_sanitizer_options_linked();
    /* A run after one that was killed (a test out of time, a crash of
     * ctest) clears what the killed programs left. */
    if (!is_death_test_child(argc, argv) && !only_lists_tests(argc, argv))
        lorvo_test::remove_homes_left_behind("/tmp");
    /* Named after the process, and made new: a home that an earlier run
     * left behind under the same number (a run killed outright can leave
     * a test's file system mounted in it) is never taken over. */
    std::string base = std::string(homes_folder(argc, argv)) + "/lorvo-home-" + std::to_string(getpid()) + "-XXXXXX";
    /* Open to be walked through as before: a print backend that a test's
     * own spooler runs as another user writes below it. */
    if (!mkdtemp(base.data()) || chmod(base.c_str(), 0755) != 0)
        return 2;
    std::string cmd = "mkdir -p '" + base + "/tmp'";
    if (std::system(cmd.c_str()) != 0)
        return 2;
    lorvo_test::mark_test_home(base);
    setenv("HOME", base.c_str(), 1);
    setenv("TMPDIR", (base + "/tmp").c_str(), 1);
    setenv("TZ", "UTC", 1);
    unsetenv("DISPLAY");
    /* An X server a test starts ends with this process, even killed. */
    setenv("LORVO_XVFB_OWNER", std::to_string(getpid()).c_str(), 1);
    /* A test that types, clicks or takes the focus holds a display of its
     * pool for its whole run (listing the tests needs none). */
    if (const char *pool = std::getenv("LORVO_X_FIXTURE"); pool && *pool && !only_lists_tests(argc, argv))
        lorvo_test::take_pool_display(pool);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoSystemSpooler);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    int rc = RUN_ALL_TESTS();
    std::string rm = "rm -rf '" + base + "'";
    if (std::system(rm.c_str()) != 0)
        return rc ? rc : 2;
    return rc;
}

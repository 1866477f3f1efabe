/* The README's run command as a user runs it: scripts/run checks the
 * packages, builds the program and starts it on the display; Command-Q
 * ends it, and the script's status is the program's. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace lorvo_test {
namespace {

TEST(RunScriptJourney, StartsTheEditorOnTheDisplayAndEndsWithItsStatus)
{
    E2eSession s;
    if (!s.up())
        LORVO_SKIP_OR_FAIL(s.why());
    /* False errors this journey still prints, being mended. */
    s.allow_console_line(kKnownBoutInhib);
    s.allow_console_line(kKnownTtDessine);
    s.use_program(std::string(LORVO_SOURCE_DIR) + "/scripts/run");
    /* The script builds in the test build's tree, which holds the program
     * already: its build step has nothing to do. */
    ASSERT_TRUE(s.start({}, {{"LORVO_BUILD_DIR", LORVO_BINARY_DIR}, {"CMAKE_BUILD_PARALLEL_LEVEL", "3"}}));
    TopWindow console;
    ASSERT_TRUE(s.wait_widget("historic", &console, 120000)) << s.why() << "\n" << s.out();
    ASSERT_TRUE(s.wait_window("Lorvo")) << s.why();
    e2e_shot(s, "run-script");
    s.key(console, "super+q");
    EXPECT_EQ(s.wait_exit(), 0) << s.err();
    /* The build says what it did on the standard output; nothing went
     * wrong on the error. */
    EXPECT_EQ(s.err(), "");
    EXPECT_NE(s.out().find("ninja"), std::string::npos) << s.out();
    struct stat st {};
    EXPECT_EQ(::stat((s.home() + "/.lorvo/Preferences/Lorvo Prefs").c_str(), &st), 0)
        << "the program ran with the temporary home";
}

} // namespace
} // namespace lorvo_test

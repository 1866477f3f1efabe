/* The preferences of the real program kept on an HFS image: the volume of
 * the Preferences folder named in the environment (volumes.preferences),
 * the program started and quit with Command-Q twice, and the image read
 * back with hfsutils after each run. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/files/macbinary.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace lorvo_test {
namespace {

class PrefsJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
        image_ = s_.scratch("prefs.img");
        hfs_home_ = s_.scratch("hfsutils");
        run_command("mkdir -p '" + hfs_home_ + "'");
        write_file(image_, "");
        ASSERT_EQ(::truncate(image_.c_str(), 8192 * 512), 0);
        int status = 0;
        const std::string out = hfs("hformat -l Prefs '" + image_ + "'", &status);
        ASSERT_EQ(status, 0) << out;
    }

    /* hfsutils keeps its current volume under $HOME: a folder of its own. */
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        return run_command("export HOME='" + hfs_home_ + "'; " + command + " 2>&1", status);
    }

    /* One run: started with the image as the preferences' volume, its
     * console waited for (and pictured when a name is given), Command-Q,
     * and a clean end. */
    void run_once(const char *shot = nullptr)
    {
        ASSERT_TRUE(s_.start({}, {{"LORVO_PREFERENCES", image_}}));
        TopWindow console;
        ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
        if (shot)
            e2e_shot(s_, shot);
        s_.key(console, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        EXPECT_EQ(s_.err(), "");
    }

    /* The Preferences folder's listing and the record in the file's
     * resource fork, as hfsutils reads them. */
    void read_back(std::string *listing, std::string *fork)
    {
        int status = 0;
        std::string out = hfs("hmount '" + image_ + "'", &status);
        ASSERT_EQ(status, 0) << out;
        *listing = hfs("hls -l ':Preferences'", &status);
        EXPECT_EQ(status, 0) << *listing;
        const std::string bin = s_.scratch("prefs.bin");
        ::unlink(bin.c_str());
        out = hfs("hcopy -m ':Preferences:Lorvo Prefs' '" + bin + "'", &status);
        hfs("humount");
        ASSERT_EQ(status, 0) << out;
        *fork = macbinary_resource_fork(read_file(bin));
    }

    E2eSession s_;
    std::string image_, hfs_home_;
};

TEST_F(PrefsJourney, ThePreferencesFolderOnAnHfsImageIsMadeAndKeptAcrossRuns)
{
    ASSERT_NO_FATAL_FAILURE(run_once());
    std::string listing, fork;
    ASSERT_NO_FATAL_FAILURE(read_back(&listing, &fork));
    EXPECT_EQ(listed_line(listing, "Lorvo Prefs").rfind("f  pref/WZKM ", 0), 0u) << listing;
    /* The end of the run wrote PF then the console's place as PG. */
    const std::string pf = "PF(13:Darudivo User,0:,0:,0:)\rPG(-3,";
    const std::size_t at = fork.find(pf);
    ASSERT_NE(at, std::string::npos);
    const std::string record = fork.substr(at, fork.find(")\r", at + pf.size()) + 2 - at);
    /* Nothing went to the home folder's volume. */
    EXPECT_EQ(run_command("find '" + s_.home() + "' -name '*Lorvo Prefs*'"), "");

    /* The second run reads the file from the image and writes the same
     * record back. */
    ASSERT_NO_FATAL_FAILURE(run_once("prefs_journey_second_run"));
    ASSERT_NO_FATAL_FAILURE(read_back(&listing, &fork));
    EXPECT_NE(fork.find(record), std::string::npos) << record;
}

} // namespace
} // namespace lorvo_test

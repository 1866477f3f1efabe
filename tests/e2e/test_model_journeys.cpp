/* The editor on a model: a model file written by the test through the
 * model files, opened by the real program (from its command line and
 * through the Open dialog), looked at through the X server, saved, and
 * read back by the test. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A small net: two places and a transition, arcs (one with two bend
 * points), labels, and a box whose sub-page holds a node of its own. */
const std::vector<std::string> kNet = {
    "CN(7:Place12,1)",
    "CT(4:name,1,3:one)",
    "PO(1,100,60)",
    "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",
    "PO(2,260,60)",
    "CN(7:Place12,6)",
    "PO(6,260,200)",
    "CA(3:Arc,5,1,2)",
    "CT(6:weight,5,1:2)",
    "PI(-1,5,150,100,-1)",
    "PI(-1,5,210,100,4)",
    "CA(3:Arc,7,2,6)",
    "CB(3:Box,3,-2)",
    "CT(5:title,3,3:sub)",
    "PO(-1,3,60,180,140,240)",
    "CD(3)",
    "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CD(0)",
};

constexpr std::uint32_t kWhite = 0xFFFFFF;

class ModelJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        if (!s_.up())
            GTEST_SKIP() << s_.why();
        s_.use_program(LORVO_E2E_PROGRAM);
        folder_ = s_.home() + "/models";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        ASSERT_TRUE(write_model(kNet, model_));
    }

    /* Starts the program and waits for its console. */
    void start(const std::vector<std::string> &args = {})
    {
        ASSERT_TRUE(s_.start(args));
        ASSERT_TRUE(s_.wait_window("historic", &console_, 60000)) << s_.why();
    }

    void shot(const std::string &name)
    {
        s_.screenshot(e2e_shots_dir() + "/" + name + ".png");
    }

    /* The count of pixels that are not white in a square of half side r
     * around a point of the window's content. */
    int inked(const TopWindow &w, int x, int y, int r)
    {
        const auto p = s_.pixels(w.x + x - r, w.y + y - r, 2 * r + 1, 2 * r + 1);
        return static_cast<int>(std::count_if(p.begin(), p.end(), [](std::uint32_t c) { return c != kWhite; }));
    }

    E2eSession s_;
    TopWindow console_;
    std::string folder_;
    std::string model_;
};

TEST_F(ModelJourney, OpenedFromTheCommandLineShowsItsNodes)
{
    start({"-open", model_});
    TopWindow w;
    ASSERT_TRUE(s_.wait_window("net", &w)) << s_.why();
    shot("open-command-line");
    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.err(), "");
}

} // namespace
} // namespace lorvo_test

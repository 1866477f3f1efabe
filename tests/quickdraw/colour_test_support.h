/* Shared by the Colour QuickDraw suites: the Memory Manager, the System
 * file's resources from the image the build embeds, the real X application
 * on a display of the visual a case asks for (started when it first needs
 * one), QuickDraw's colour globals saved and put back, and QuickDraw's own
 * GetPort in its trap slot. */
#ifndef LORVO_TESTS_QUICKDRAW_COLOUR_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_COLOUR_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/core/test_memory_support.h"
#include "tests/quickdraw/x_app_support.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace lorvo_test {

/* An NewHandle that fails, for injected allocation failures: the next
 * `after` calls succeed, then every call fails with memFullErr until
 * stop_failing_handles. */
void fail_handles_after(int after);
void stop_failing_handles();

/* The ports QuickDraw's port list holds, newest first, read from its handle. */
std::vector<GrafPtr> port_list_ports();

class ColourTest : public MemoryTest {
public:
    /* A colour table of these colours, its values the indexes. */
    static CTabHandle make_table(const std::vector<RGBColor> &colours, SInt32 seed = 0);

protected:
    void SetUp() override;
    void TearDown() override;

    /* A device made by NewGDevice(0, mode) and made current (and the main
     * device and the device list when main is set). A screen device reads
     * the X application's visual: when none runs yet, it starts on an
     * 8-bit colour display (a direct one of 24 bits for modes 132 and 133). */
    GDHandle make_device(SInt32 mode, bool main = true);
    /* Starts the real X application on a display whose visual it answers
     * with that kind (gui_app_get 11: 0 lookup table, 2 direct) and colour
     * flag (12): an Xvfb of the process's own, PseudoColor or GrayScale at
     * 8 bits, TrueColor at 24 (or 16, depth16). The application runs once
     * per process: a case that needs two visuals runs each in a child
     * (in_child). Fails the case when it cannot. */
    static void set_visual(std::intptr_t kind, std::intptr_t colour, bool depth16 = false);
    /* Runs body in a child process (a death test) and expects no failure
     * there: for the cases that start the X application on more than one
     * visual. */
    template <typename F>
    void in_child(F body)
    {
        EXPECT_EXIT(
            {
                body();
                const bool failed = ::testing::Test::HasFailure();
                std::fprintf(stderr, "child %s\n", failed ? "failed" : "passed");
                end_private_displays();
                std::_Exit(failed ? 2 : 0);
            },
            ::testing::ExitedWithCode(0), "child passed");
    }

    std::mt19937 rng_{12345};
    RGBColor random_colour()
    {
        std::uniform_int_distribution<int> d(0, 65535);
        return {static_cast<UInt16>(d(rng_)), static_cast<UInt16>(d(rng_)), static_cast<UInt16>(d(rng_))};
    }

private:
    TempDir dir_;
    SInt16 sys_ = 0;
    GDHandle saved_the_ = nullptr, saved_main_ = nullptr, saved_list_ = nullptr;
    SInt32 saved_seed_ = 0;
    lg_qd_pixel_masks saved_masks_{};
    Handle saved_qdcolors_ = nullptr;
    std::vector<GDHandle> devices_;
};

} // namespace lorvo_test

#endif

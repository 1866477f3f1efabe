/* Shared by the Colour QuickDraw suites: the Memory Manager, the System
 * file's resources from the image the build embeds, the GUI layer and the
 * unbuilt neighbours faked, QuickDraw's colour globals saved and put back,
 * and a current port served through the GetPort trap. */
#ifndef LORVO_TESTS_QUICKDRAW_COLOUR_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_COLOUR_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/quickdraw/fake_gui_app.h"
#include "tests/core/test_memory_support.h"
#include "tests/quickdraw/fake_neighbours.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace lorvo_test {

/* The port the faked GetPort answers. */
GrafPtr &fake_current_port();

/* An NewHandle that fails, for injected allocation failures: the next
 * `after` calls succeed, then every call fails with memFullErr until
 * stop_failing_handles. */
void fail_handles_after(int after);
void stop_failing_handles();

class ColourTest : public MemoryTest {
public:
    /* A colour table of these colours, its values the indexes. */
    static CTabHandle make_table(const std::vector<RGBColor> &colours, SInt32 seed = 0);

protected:
    void SetUp() override;
    void TearDown() override;

    /* A device made by NewGDevice(0, mode) and made current (and the main
     * device and the device list when main is set). */
    GDHandle make_device(SInt32 mode, bool main = true);
    /* The GUI's visual kind (11) and colour flag (12). */
    static void set_visual(std::intptr_t kind, std::intptr_t colour);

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

/* Shared by the port, bottleneck and text suites: the colour core's set-up
 * (Memory Manager, the System file's resources, the GUI layer faked), the
 * real port calls in their trap slots, the real region calls recorded on
 * their way through the region traps, and a port whose one-bit pixels are
 * memory of the test, which the software rasteriser paints. */
#ifndef LORVO_TESTS_QUICKDRAW_PORT_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_PORT_TEST_SUPPORT_H

#include "tests/quickdraw/colour_test_support.h"

#include "toolbox/quickdraw/ports.h"

#include <string>
#include <vector>

namespace lorvo_test {

/* The region calls made, one line each ("RectRgn 0,0,10,20"). */
std::vector<std::string> &region_calls();
/* A region's bounding box. */
Rect rgn_box(RgnHandle rgn);

class PortTest : public ColourTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* A classic port opened on a 640 x 480 screen, current; its pixels are
     * bits_, off the screen and not mirrored by X, white. */
    GrafPort port_{};
    std::vector<UInt8> bits_;

    /* Whether the port's pixel (h, v) is black. */
    bool ink(int h, int v) const;
    /* How many pixels of the area (the whole bitmap without one) are black,
     * and the box that holds them (empty for none). */
    int ink_count(const Rect &area) const;
    int ink_count() const;
    Rect ink_box() const;
    /* Makes every pixel white again. */
    void clear_ink();
    /* "" when the black pixels are exactly those of the area for which
     * want(h, v) holds, else the first pixel that is not. */
    template <typename F>
    std::string ink_differs(const Rect &area, F want) const
    {
        for (int v = 0; v < 480; ++v)
            for (int h = 0; h < 640; ++h) {
                const bool inside = h >= area.left && h < area.right && v >= area.top && v < area.bottom;
                const bool expected = inside && want(h, v);
                if (ink(h, v) != expected)
                    return "at " + std::to_string(h) + "," + std::to_string(v) + (expected ? ": white" : ": black");
            }
        return "";
    }
};

} // namespace lorvo_test

#endif

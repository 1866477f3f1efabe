/* Shared by the port, bottleneck and text suites: the colour core's set-up
 * (Memory Manager, the System file's resources, the GUI layer faked), the
 * real port calls in their trap slots, the real region calls recorded on
 * their way through the region traps, and the drawing back end's recording
 * stand-ins. */
#ifndef LORVO_TESTS_QUICKDRAW_PORT_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_PORT_TEST_SUPPORT_H

#include "tests/quickdraw/colour_test_support.h"
#include "tests/quickdraw/fake_xback.h"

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

    /* A classic port opened on a 640 x 480 screen, current. */
    GrafPort port_{};
};

} // namespace lorvo_test

#endif

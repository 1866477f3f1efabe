/* Shared by the picture suite and the picture fuzz target: a port whose
 * bottlenecks only write down what they are asked, one line per call, and
 * the region calls playback makes (SectRgn, MapRgn) written down on their
 * way to the real region handlers. */
#ifndef LORVO_TESTS_QUICKDRAW_PICTURE_TEST_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_PICTURE_TEST_SUPPORT_H

#include "tests/quickdraw/port_test_support.h"

#include <mac/Quickdraw.h>

#include <string>
#include <vector>

namespace lorvo_test {

/* The calls the recording bottlenecks received. */
std::vector<std::string> &bottleneck_calls();

class PictureTest : public PortTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* The port's bottlenecks become the recording ones (the picture ones
     * stay standard). */
    void record_bottlenecks();
    QDProcs procs_{};
};

} // namespace lorvo_test

#endif

/* Stand-ins for what is not built yet: the software rasteriser, and the
 * Window Manager's calls that the port-to-X bridge and the round-rectangle
 * bottleneck make. The rasteriser records what it is asked as one line, in
 * order; shapes are described by their kind and fields. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H
#define LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H

#include <cstdint>

struct lg_shape_drawable;
#include <string>
#include <vector>

namespace lorvo_test {

struct FakeXBack {
    std::vector<std::string> calls;
    /* The drawable of every window (lg_window_drawable_for_window), nil
     * for none; where a window's local (0, 0) lies on the device. */
    lg_shape_drawable *window_drawable = nullptr;
    std::int32_t device_dx = 0, device_dy = 0;
};

FakeXBack &fake_xback();

} // namespace lorvo_test

#endif

/* Stand-ins: the software rasteriser that records (fake_xback.cpp), and
 * the Window Manager's calls that the port-to-X bridge and the
 * round-rectangle bottleneck make (fake_window_manager.cpp). The
 * rasteriser records what it is asked as one line, in order; shapes are
 * described by their kind and fields. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H
#define LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H

#include <mac/Quickdraw.h>

#include <cstdint>
#include <string>
#include <vector>

struct lg_shape_drawable;

namespace lorvo_test {

struct FakeXBack {
    std::vector<std::string> calls;
    /* The drawable of every window (lg_window_drawable_for_window), nil
     * for none; where a window's local (0, 0) lies on the device. */
    lg_shape_drawable *window_drawable = nullptr;
    std::int32_t device_dx = 0, device_dy = 0;
    /* The colour table of every window (lg_window_port_ctab), or nil. */
    CTabHandle window_ctab = nullptr;
};

FakeXBack &fake_xback();

} // namespace lorvo_test

#endif

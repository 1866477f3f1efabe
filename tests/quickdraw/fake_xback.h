/* Stand-ins for what is not built yet or needs a display (the port-to-X
 * bridge, drawing on X, the software rasteriser, the picture recorder) and
 * for the Window Manager's calls that the round-rectangle bottleneck makes:
 * each records what it is asked as one line, in order; shapes are
 * described by their kind and fields. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H
#define LORVO_TESTS_QUICKDRAW_FAKE_XBACK_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

struct FakeXBack {
    std::vector<std::string> calls;
    /* The ink lg_qd_state_from_port answers: with a drawable, without one,
     * or none at all. */
    enum class Ink { drawable, pixels, none } ink = Ink::drawable;
    /* lg_shape_error after lg_shape_draw. */
    std::int16_t draw_error = 0;
    /* What lg_qd_text_target answers; 0: no drawable. */
    std::uintptr_t text_drawable = 0;
    std::int32_t text_dx = 0, text_dy = 0;
    std::uint32_t text_foreground = 0, text_background = 0;
};

FakeXBack &fake_xback();

} // namespace lorvo_test

#endif

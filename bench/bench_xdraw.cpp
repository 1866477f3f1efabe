/* Drawing on X against plain Xlib, on an Xvfb of the benchmark's own
 * (tests/common/xvfb.sh), as a ratio measured in the same run:
 *   - 1,000,000 FrameRect through the X back end (a rectangle shape drawn
 *     with an unchanged ink: the context is loaded, nothing changes in it,
 *     four bands go out in one request, the shape is freed) against as many
 *     XFillRectangle requests. Goal: within 1.5.
 * Rounds of 100,000 of each, alternating which goes first, each ended by a
 * round trip to the server. */
#include "tests/common/test_support.h"
#include "tests/common/x_display_support.h"

#include "toolbox/quickdraw/ink.h"

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

/* bench_xdraw_x.cpp: the plain Xlib side. */
void x_plain_open(const std::string &display, std::uintptr_t drawable);
void x_plain_fill_rects(int count);
void x_plain_close();

namespace {

constexpr int kPerRound = 100000;

void FrameRectAgainstXFillRectangle(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok || !lorvo_test::x_display_open()) {
        state.SkipWithError("no X server");
        return;
    }
    const int depth = lorvo_test::x_display_depth();
    lg_shape_drawable *d = lg_shape_pixmap_drawable(200, 200, static_cast<SInt16>(depth));
    if (!d) {
        state.SkipWithError("no pixmap");
        return;
    }
    x_plain_open(lorvo_test::display_name(), lg_shape_drawable_xid(d));
    lg_shape_ink ink{};
    ink.drawable = d;
    ink.verb = 0;
    ink.mode = 8;
    ink.fore = 0;
    ink.back = 1;
    std::memset(ink.penPat, 0xFF, 8);
    ink.penSize = Point{1, 1};
    ink.hNum = ink.hDen = ink.vNum = ink.vDen = 1;
    const Rect all{0, 0, 200, 200}, r{10, 10, 90, 150};
    ink.clipShape = lg_shape_rect(&all);
    lg_bench::Rounds rounds;
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            rounds.run([&] { return lg_bench::elapsed_ns([] { x_plain_fill_rects(kPerRound); }); },
                       [&] {
                           return lg_bench::elapsed_ns([&] {
                               for (int n = 0; n < kPerRound; ++n) {
                                   lg_shape *s = lg_shape_rect(&r);
                                   lg_shape_draw(&ink, s);
                                   lg_shape_free(s);
                               }
                               lorvo_test::x_drawable_alive(lg_shape_drawable_xid(d));
                           });
                       });
    rounds.report(state, 10.0 * kPerRound, 1.5, "framerect_ratio");
    x_plain_close();
    lg_shape_drawable_free(d);
    lorvo_test::x_display_close();
}
BENCHMARK(FrameRectAgainstXFillRectangle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

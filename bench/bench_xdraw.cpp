/* Drawing on X against plain Xlib, on an Xvfb of the benchmark's own
 * (tests/common/xvfb.sh), as a ratio measured in the same run:
 *   - 1,000,000 FrameRect through the X back end (a rectangle shape drawn
 *     with an unchanged ink: the context is loaded, nothing changes in it,
 *     four bands go out in one request, the shape is freed) against as many
 *     XFillRectangles requests of the same four bands. Goal: within 1.5.
 *   - 1,000,000 FrameRect calls on an unchanged port whose pixels an X pixmap
 *     mirrors: the trap, the bottleneck, the ink derived from the port (its
 *     clip kept), the context and the four bands, against as many
 *     XFillRectangles requests of the same four bands on the same pixmap.
 *     Goal: within 1.5.
 * Rounds of 100,000 of each, alternating which goes first, each ended by a
 * round trip to the server. */
#include "tests/common/test_support.h"
#include "tests/common/x_display_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/startup.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Quickdraw.h>

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

/* bench_xdraw_x.cpp: the plain Xlib side. */
void x_plain_open(const std::string &display, std::uintptr_t drawable);
void x_plain_frame_rects(int count);
void x_plain_close();

namespace {

constexpr int kPerRound = 100000;

/* One server for the whole run: both figures draw on it. */
bool x_server_ready()
{
    static lg_bench::XvfbServer server;
    return server.ok && lorvo_test::x_display_open();
}

/* Ten rounds of kPerRound plain frames (XFillRectangles of four bands)
 * against kPerRound runs of draw_one, each ended by a round trip to the
 * server. */
template <typename F>
void rounds_against_xframe(benchmark::State &state, lg_shape_drawable *d, const char *figure, F draw_one)
{
    lg_bench::Rounds rounds;
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            rounds.run([&] { return lg_bench::elapsed_ns([] { x_plain_frame_rects(kPerRound); }); },
                       [&] {
                           return lg_bench::elapsed_ns([&] {
                               for (int n = 0; n < kPerRound; ++n)
                                   draw_one();
                               lorvo_test::x_drawable_alive(lg_shape_drawable_xid(d));
                           });
                       });
    rounds.report(state, 10.0 * kPerRound, 1.5, figure);
}

void FrameRectAgainstXFillRectangles(benchmark::State &state)
{
    if (!x_server_ready()) {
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
    rounds_against_xframe(state, d, "framerect_ratio", [&] {
        lg_shape *s = lg_shape_rect(&r);
        lg_shape_draw(&ink, s);
        lg_shape_free(s);
    });
    x_plain_close();
    lg_shape_drawable_free(d);
    lorvo_test::x_display_close();
}
BENCHMARK(FrameRectAgainstXFillRectangles)->Iterations(1)->Unit(benchmark::kMillisecond);

void FrameRectOnAPortAgainstXFillRectangles(benchmark::State &state)
{
    if (!x_server_ready()) {
        state.SkipWithError("no X server");
        return;
    }
    lg_darudivo_pre_init();
    lg_qd_fill_standard_procs();
    if (!lg_qd_drawable_table)
        lg_qd_drawable_table = lg_ht_new("i", "i", 64);
    /* A one-bit port of 200 x 200 pixels in memory, mirrored on X. */
    constexpr SInt16 kRow = 26;
    std::vector<UInt8> pixels(static_cast<std::size_t>(kRow) * 200);
    GrafPort port{};
    lg_qd_initport(&port);
    port.portBits = BitMap{reinterpret_cast<Ptr>(pixels.data()), kRow, {0, 0, 200, 200}};
    port.portRect = port.portBits.bounds;
    port.visRgn = NewRgn();
    port.clipRgn = NewRgn();
    RectRgn(port.visRgn, &port.portRect);
    SetRectRgn(port.clipRgn, -32767, -32767, 32767, 32767);
    std::memset(port.pnPat.pat, 0xFF, 8);
    SetPort(&port);
    lg_shape_drawable *d = lg_qd_drawable(&port.portBits, 1, 1);
    if (!d) {
        state.SkipWithError("no mirror");
        return;
    }
    x_plain_open(lorvo_test::display_name(), lg_shape_drawable_xid(d));
    const Rect r{10, 10, 90, 150};
    rounds_against_xframe(state, d, "port_framerect_ratio", [&] { FrameRect(&r); });
    x_plain_close();
    SetPort(nullptr);
    lg_qd_remove_baseaddr(pixels.data());
    DisposeRgn(port.visRgn);
    DisposeRgn(port.clipRgn);
    lorvo_test::x_display_close();
}
BENCHMARK(FrameRectOnAPortAgainstXFillRectangles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

/* QuickDraw regions against Xlib's own, each figure a ratio measured in
 * the same run:
 *   - a union of 10,000 rectangles built with UnionRgn (each rectangle set
 *     into a region with SetRectRgn) against the same union built with
 *     XUnionRectWithRegion. Goal: within 2.
 * Xlib's regions live in the client: no display is needed. The drawing
 * figure (FrameRect against XFillRectangle) waits for the ports. */
#include "toolbox/core/startup.h"

#include <mac/Quickdraw.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

/* Xlib's union of the rectangles (bench_regions_x.cpp: the X headers and
 * the Toolbox's do not meet in one file). */
void x_union_of_rects(const std::vector<Rect> &rects);

namespace {

using lg_bench::elapsed_ns;

constexpr int kRects = 10000;

std::vector<Rect> random_rects()
{
    std::mt19937 rng(34);
    std::uniform_int_distribution<int> at(0, 2000), size(1, 40);
    std::vector<Rect> rects;
    for (int i = 0; i < kRects; ++i) {
        const int l = at(rng), t = at(rng);
        rects.push_back(Rect{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(t + size(rng)),
                             static_cast<SInt16>(l + size(rng))});
    }
    return rects;
}

void UnionOfRectangles(benchmark::State &state)
{
    lg_darudivo_pre_init();
    const std::vector<Rect> rects = random_rects();
    long boxes = 0;
    lg_bench::Rounds r;
    for (auto _ : state)
        for (int round = 0; round < 4; ++round)
            r.run(
                [&] {
                    return elapsed_ns([&] { x_union_of_rects(rects); });
                },
                [&] {
                    return elapsed_ns([&] {
                        RgnHandle acc = NewRgn(), piece = NewRgn();
                        for (const Rect &q : rects) {
                            SetRectRgn(piece, q.left, q.top, q.right, q.bottom);
                            UnionRgn(acc, piece, acc);
                        }
                        boxes = (**acc).rgnSize;
                        benchmark::DoNotOptimize(boxes);
                        DisposeRgn(piece);
                        DisposeRgn(acc);
                    });
                });
    r.report(state, kRects, 2, "union_ratio");
}
BENCHMARK(UnionOfRectangles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

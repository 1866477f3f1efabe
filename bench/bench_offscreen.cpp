/* A full-window redraw through offscreen pixels against the same shapes
 * drawn directly with Xlib, on an Xvfb of the benchmark's own
 * (tests/common/xvfb.sh), as a ratio measured in the same run. The scene
 * is a 1024 x 768 drawable of the display's depth (a pixmap): the
 * background erased, 100 filled rectangles,
 * 100 filled ovals and 100 framed rectangles. Through the offscreen
 * pixels, each shape's area comes from the X back end's shapes as boxes
 * (as the software rasteriser takes them), the boxes are filled in 32-bit
 * pixel memory, and the whole image goes to the window through the image
 * transfer; directly, each shape is one Xlib request on the window. Each
 * round ends when the server has drawn everything. Goal: within 1.5. */
#include "tests/common/test_support.h"

#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

/* bench_offscreen_x.cpp: the display, the window and the plain Xlib side. */
bool x_scene_open(const std::string &display, int width, int height);
int x_scene_depth();
struct SceneShape {
    int kind; /* 0 filled rectangle, 1 filled oval, 2 framed rectangle */
    short top, left, bottom, right;
    std::uint32_t pixel;
};
void x_scene_draw(std::uintptr_t target, const std::vector<SceneShape> &shapes, int width, int height);
void x_scene_sync();
void x_scene_close();

namespace {

constexpr SInt16 kWidth = 1024, kHeight = 768;
constexpr int kRedrawsPerRound = 10;

std::vector<SceneShape> scene()
{
    std::mt19937 rng(11);
    std::vector<SceneShape> out;
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < 100; ++i) {
            const SInt16 x = static_cast<SInt16>(rng() % (kWidth - 120)), y = static_cast<SInt16>(rng() % (kHeight - 90));
            const SInt16 w = static_cast<SInt16>(20 + rng() % 100), h = static_cast<SInt16>(15 + rng() % 75);
            out.push_back({kind, y, x, static_cast<short>(y + h), static_cast<short>(x + w),
                           static_cast<std::uint32_t>(rng() & 0xFFFFFFu)});
        }
    return out;
}

void OffscreenRedrawAgainstXlib(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok || !x_scene_open(lorvo_test::display_name(), kWidth, kHeight) || x_scene_depth() != 24) {
        state.SkipWithError("no X server of depth 24");
        return;
    }
    const std::vector<SceneShape> shapes = scene();
    const SInt32 row_bytes = kWidth * 4;
    auto *memory = static_cast<UInt8 *>(lg_shape_imagem_alloc(static_cast<std::size_t>(row_bytes) * kHeight));
    const lg_qd_pixels px{memory, row_bytes, Rect{0, 0, kHeight, kWidth}, 32, nullptr, 1};
    lg_shape_drawable *window = lg_shape_pixmap_drawable(kWidth, kHeight, 24);
    if (!memory || !window) {
        state.SkipWithError("no memory for the scene");
        return;
    }
    /* The window's ink: srcCopy, the whole window. */
    lg_shape_ink ink{};
    ink.drawable = window;
    ink.verb = 1;
    ink.mode = 0;
    ink.penSize = Point{1, 1};
    ink.hNum = ink.hDen = ink.vNum = ink.vDen = 1;
    const Rect all{0, 0, kHeight, kWidth};
    const lg_shape_xrect dst{0, 0, kWidth, kHeight};
    /* The shapes' ink for their areas in software: no drawable. */
    lg_shape_ink soft = ink;
    soft.drawable = nullptr;

    auto offscreen = [&] {
        lg_qd_mem_fill(px, all, 0xFFFFFF);
        for (const SceneShape &s : shapes) {
            const Rect r{s.top, s.left, s.bottom, s.right};
            lg_shape *shape = s.kind == 1 ? lg_shape_oval(&r) : lg_shape_rect(&r);
            soft.verb = s.kind == 2 ? 0 : 1;
            SInt32 count = 0;
            const lg_shape_box *boxes = nullptr;
            lg_shape_to_rectangles(&soft, shape, &count, &boxes);
            for (SInt32 i = 0; i < count; ++i)
                lg_qd_mem_fill(px, Rect{boxes[i].y1, boxes[i].x1, boxes[i].y2, boxes[i].x2}, s.pixel);
            lg_shape_free(shape);
        }
        lg_shape_copy_bits_to_drawable(&ink, memory, row_bytes, 32, kWidth, kHeight, &all, &dst, 0);
    };
    lg_bench::Rounds rounds;
    for (auto _ : state)
        for (int i = 0; i < 6; ++i)
            rounds.run(
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kRedrawsPerRound; ++n)
                            x_scene_draw(lg_shape_drawable_xid(window), shapes, kWidth, kHeight);
                        x_scene_sync();
                    });
                },
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kRedrawsPerRound; ++n)
                            offscreen();
                        x_scene_sync();
                    });
                });
    rounds.report(state, kRedrawsPerRound, 1.5, "redraw_ratio");
    lg_shape_drawable_free(window);
    lg_shape_imagem_free(memory);
    x_scene_close();
}
BENCHMARK(OffscreenRedrawAgainstXlib)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

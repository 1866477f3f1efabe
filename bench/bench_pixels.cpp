/* A 1024 x 768 image of 32-bit pixels from ordinary memory to a window
 * through the image transfer (rows copied into a block of the shared
 * segment, then XShmPutImage) against a bare XShmPutImage of an image that
 * already lies in shared memory, on an Xvfb of the benchmark's own
 * (tests/common/xvfb.sh); and the same image from the back end's image
 * memory, sent in place. Each round ends when the server has drawn it.
 * Goal: from image memory, within 1.2 times the bare put; from ordinary
 * memory, within 2.2: the copy of the rows into shared memory, which the
 * window must show as they were at the call, is work the bare put never
 * does, overlapped with the server's drawing but not hidden on a machine
 * whose other cores are busy. */
#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"
#include "tests/common/test_support.h"

#include "toolbox/gui/xapp.h"
#include "toolbox/quickdraw/image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPutsPerRound = 10;

/* The baseline's own segment, attached by both sides and gone with them. */
struct BareImage {
    XShmSegmentInfo info{};
    XImage *image = nullptr;
    bool make(Display *d, Visual *v, int depth)
    {
        image = XShmCreateImage(d, v, static_cast<unsigned>(depth), ZPixmap, nullptr, &info, kWidth, kHeight);
        if (!image)
            return false;
        info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        if (info.shmid < 0)
            return false;
        info.shmaddr = image->data = static_cast<char *>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        const bool ok = XShmAttach(d, &info);
        XSync(d, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
        return ok;
    }
    ~BareImage()
    {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (info.shmaddr)
            shmdt(info.shmaddr);
    }
};

/* inPlace: the image lies in image memory of the back end (a block of
 * the segment, as lg_shape_imagem_alloc gives), sent without a copy;
 * otherwise it is ordinary memory and its rows are copied into a block. */
void run(benchmark::State &state, bool inPlace, double goal)
{
    static lg_bench::XvfbServer server;
    /* One connection for the program: the segment stays attached to it. */
    static Display *d = server.ok ? XOpenDisplay(lorvo_test::display_name().c_str()) : nullptr;
    if (!d) {
        state.SkipWithError("no X server");
        return;
    }
    const int screen = DefaultScreen(d);
    gui_globals.display = d;
    gui_globals.visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSync(d, False);

    std::vector<std::uint32_t> memory(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 rng(7);
    for (auto &p : memory)
        p = rng() & 0xFFFFFFu;
    BareImage bare;
    if (!bare.make(d, gui_globals.visual, depth) || lg_darudivo_shm_size() == 0) {
        state.SkipWithError("no shared memory");
        return;
    }
    std::memcpy(bare.image->data, memory.data(), memory.size() * 4);
    const std::int16_t rect[4] = {0, 0, kWidth, kHeight};
    void *source = memory.data();
    if (inPlace) {
        source = lg_shape_imagem_alloc(memory.size() * 4);
        if (!lg_darudivo_shm_valid(source)) {
            state.SkipWithError("the segment cannot hold the image");
            return;
        }
        std::memcpy(source, memory.data(), memory.size() * 4);
    }

    lg_bench::compare(
        state, 5, kPutsPerRound, goal,
        [&] {
            for (int i = 0; i < kPutsPerRound; ++i)
                XShmPutImage(d, w, gc, bare.image, 0, 0, 0, 0, kWidth, kHeight, False);
            XSync(d, False);
        },
        [&] {
            for (int i = 0; i < kPutsPerRound; ++i)
                lg_shape_put_bits(w, reinterpret_cast<std::uintptr_t>(gc), depth, source, kWidth * 4, 32,
                                  rect, 0, 0);
            XSync(d, False);
        });
    if (inPlace)
        lg_shape_imagem_free(source);
    XShmDetach(d, &bare.info);
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XSync(d, False);
}

void BM_MemoryToWindow1024x768(benchmark::State &state)
{
    run(state, false, 2.2);
}

void BM_ImageMemoryToWindow1024x768(benchmark::State &state)
{
    run(state, true, 1.2);
}

} // namespace

BENCHMARK(BM_MemoryToWindow1024x768)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMemoryToWindow1024x768)->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

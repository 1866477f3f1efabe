/* The Memory Manager against the C library, each figure a ratio measured in
 * the same run:
 *   - 10^6 NewHandle/DisposeHandle pairs of 64 bytes against malloc/free;
 *   - a handle grown 64 bytes at a time with SetHandleSize against a block
 *     grown with realloc;
 *   - BlockMove against memmove at 16 B, 4 KiB and 4 MiB.
 * Every iteration runs the baseline and the subject in rounds, alternating
 * which goes first; each round's ratio is the subject's time over the
 * baseline's. Goals: the allocation pair within 1.5, BlockMove within 1.1
 * from 4 KiB up; the other figures are shown only. */
#include "toolbox/core/startup.h"

#include <mac/Memory.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using lg_bench::compare;
using lg_bench::elapsed_ns;

void AllocationPair64(benchmark::State &state)
{
    lg_darudivo_pre_init();
    /* 10^6 pairs a side per iteration, in rounds of 10^5. */
    constexpr int kRounds = 10;
    constexpr int kPairs = 100000;
    compare(
        state, kRounds, kPairs, 1.5,
        [] {
            for (int i = 0; i < kPairs; ++i) {
                void *p = std::malloc(64);
                benchmark::DoNotOptimize(p);
                std::free(p);
            }
        },
        [] {
            for (int i = 0; i < kPairs; ++i) {
                Handle h = NewHandle(64);
                benchmark::DoNotOptimize(h);
                DisposeHandle(h);
            }
        });
}
BENCHMARK(AllocationPair64)->Iterations(6)->Unit(benchmark::kMillisecond);

void GrowingResize(benchmark::State &state)
{
    lg_darudivo_pre_init();
    constexpr int kSteps = 4096; /* up to 256 KiB */
    compare(
        state, 4, kSteps, 0,
        [] {
            void *p = std::malloc(0);
            for (int i = 1; i <= kSteps; ++i) {
                p = std::realloc(p, static_cast<std::size_t>(i) * 64);
                benchmark::DoNotOptimize(p);
            }
            std::free(p);
        },
        [] {
            Handle h = NewHandle(0);
            for (int i = 1; i <= kSteps; ++i) {
                SetHandleSize(h, i * 64);
                benchmark::DoNotOptimize(*h);
            }
            DisposeHandle(h);
        });
}
BENCHMARK(GrowingResize)->Iterations(40)->Unit(benchmark::kMillisecond);

void BlockMoveAgainstMemmove(benchmark::State &state)
{
    lg_darudivo_pre_init();
    const Size size = static_cast<Size>(state.range(0));
    /* About 512 MiB moved per side and iteration, in 8 rounds. */
    const long moves = std::max<long>(1, (64L << 20) / size);
    std::vector<char> from(static_cast<std::size_t>(size), 'x');
    std::vector<char> to(static_cast<std::size_t>(size));
    char *src = from.data();
    char *dst = to.data();
    compare(
        state, 8, static_cast<double>(moves), size >= 4096 ? 1.1 : 0,
        [&] {
            for (long i = 0; i < moves; ++i) {
                std::memmove(dst, src, static_cast<std::size_t>(size));
                benchmark::DoNotOptimize(dst);
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (long i = 0; i < moves; ++i) {
                BlockMove(src, dst, size);
                benchmark::DoNotOptimize(dst);
                benchmark::ClobberMemory();
            }
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 8 * moves * size * 2);
}
BENCHMARK(BlockMoveAgainstMemmove)->Arg(16)->Arg(4096)->Arg(4 << 20)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

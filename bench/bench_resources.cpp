/* GetResource in a 2,000-resource map against a plain unordered_map lookup
 * of the same keys: the figure is the ratio of the two in one run. */
#include "tests/core/resource_volume.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kResources = 2000;
constexpr int kLookups = 100000;

ResType type_of(int i)
{
    return 0x52455300u + static_cast<ResType>(i % 20); /* 20 types */
}

/* The map of an in-memory image, opened on a boot volume of the File
 * Manager as the program's own files are, and put on the chain as the
 * System map would be. */
void open_image()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lg_darudivo_pre_init();
    std::vector<lg::ResFileItem> items(kResources);
    for (int i = 0; i < kResources; ++i) {
        items[static_cast<std::size_t>(i)].type = type_of(i);
        items[static_cast<std::size_t>(i)].id = static_cast<SInt16>(i);
        items[static_cast<std::size_t>(i)].data.assign(8, static_cast<UInt8>(i));
    }
    std::vector<UInt8> image;
    lg::resfile_build(items, image, nullptr);
    static std::vector<UInt8> keep = image;
    SInt16 ref = 0;
    /* Lookups do not reach the File Manager once the map is read. */
    char dir[] = "/tmp/bench_resources.XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    lorvo_test::volume_install(dir);
    lg_darudivo_open_in_memory_file(reinterpret_cast<const unsigned char *>("\5bench"), keep.data(),
                                    static_cast<SInt32>(keep.size()), true, &ref);
    lg_resource_init_chain(ref);
    SetResLoad(true);
}

/* 10^5 lookups through GetResource with loading on, as a client calls it,
 * against the same keys in an unordered_map, in rounds alternating which
 * goes first; each round's ratio is the first time over the second (goal:
 * within 3). The first lookup of each resource, which reads it, is not
 * timed. */
void BM_GetResourceAgainstUnorderedMap(benchmark::State &state)
{
    open_image();
    std::unordered_map<std::uint64_t, Handle> table;
    bool ok = true;
    for (int i = 0; i < kResources; ++i) {
        Handle h = GetResource(type_of(i), static_cast<SInt16>(i));
        ok = ok && h && *h;
        table[(std::uint64_t{type_of(i)} << 16) | static_cast<UInt16>(i)] = h;
    }
    lg_bench::Rounds rounds;
    auto subject = [&] {
        return lg_bench::elapsed_ns([&] {
            for (int i = 0; i < kLookups; ++i) {
                const int k = (i * 7919) % kResources;
                benchmark::DoNotOptimize(GetResource(type_of(k), static_cast<SInt16>(k)));
            }
        });
    };
    auto baseline = [&] {
        return lg_bench::elapsed_ns([&] {
            for (int i = 0; i < kLookups; ++i) {
                const int k = (i * 7919) % kResources;
                benchmark::DoNotOptimize(table.find((std::uint64_t{type_of(k)} << 16) | static_cast<UInt16>(k)));
            }
        });
    };
    for (auto _ : state)
        rounds.run(baseline, subject);
    if (!ok)
        state.SkipWithError("a resource was not found or not loaded");
    rounds.report(state, kLookups, 3);
}

BENCHMARK(BM_GetResourceAgainstUnorderedMap)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();

/* GetResource in a 2,000-resource map against a plain unordered_map lookup
 * of the same keys: the figure is the ratio of the two in one run. */
#include "tests/core/fake_resource_files.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"

#include <mac/Memory.h>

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

/* The map of an in-memory image, opened without the File Manager: the
 * image's map copied into a handle and put on the chain as the System map
 * would be. */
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
    }
    std::vector<UInt8> image;
    lg::resfile_build(items, image, nullptr);
    static std::vector<UInt8> keep = image;
    SInt16 ref = 0;
    /* The File Manager of the tests serves the image (the real one is built
     * elsewhere); lookups do not reach it once the map is read. */
    char dir[] = "/tmp/bench_resources.XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    lorvo_test::fake_files_install(dir);
    lg_darudivo_open_in_memory_file(reinterpret_cast<const unsigned char *>("\5bench"), keep.data(),
                                    static_cast<SInt32>(keep.size()), true, &ref);
    lg_resource_init_chain(ref);
    SetResLoad(false);
}

/* 10^5 lookups through GetResource, then the same keys in an unordered_map;
 * "ratio" is the first time over the second (goal: within 3). */
void BM_GetResourceAgainstUnorderedMap(benchmark::State &state)
{
    open_image();
    std::unordered_map<std::uint64_t, Handle> table;
    for (int i = 0; i < kResources; ++i)
        table[(std::uint64_t{type_of(i)} << 16) | static_cast<UInt16>(i)] = lg_resource_getresource(type_of(i), static_cast<SInt16>(i));
    double get_time = 0, map_time = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLookups; ++i) {
            const int k = (i * 7919) % kResources;
            benchmark::DoNotOptimize(lg_resource_getresource(type_of(k), static_cast<SInt16>(k)));
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLookups; ++i) {
            const int k = (i * 7919) % kResources;
            benchmark::DoNotOptimize(table.find((std::uint64_t{type_of(k)} << 16) | static_cast<UInt16>(k)));
        }
        auto t2 = std::chrono::steady_clock::now();
        get_time += std::chrono::duration<double>(t1 - t0).count();
        map_time += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio"] = map_time > 0 ? get_time / map_time : 0;
}

BENCHMARK(BM_GetResourceAgainstUnorderedMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();

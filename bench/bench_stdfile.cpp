/* The Standard File list of a folder of 2,000 files on a Unix volume: its
 * entries read through the File Manager and put in name order as the
 * dialog's list holds them, against an in-process sort of the same names
 * (case-insensitive), as a ratio measured in the same run; shown only. */
#include "toolbox/core/config.h"
#include "toolbox/core/startup.h"
#include "toolbox/ui/sf_private.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 2000;

struct Area {
    std::string path;
    ~Area()
    {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
} area;

struct Folder {
    SInt16 vRefNum = 0;
    std::vector<std::string> names;
};

/* The folder with its files, the only volume of the volume path. */
const Folder &folder()
{
    static const Folder f = [] {
        Folder m;
        lg_darudivo_pre_init();
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        area.path = pattern;
        for (int i = 0; i < kFiles; ++i) {
            /* Names in no order, as a user's folder holds them. */
            const std::string name = "Model " + std::to_string((i * 7919) % kFiles);
            m.names.push_back(name);
            const int fd = ::open((pattern + "/" + name).c_str(), O_WRONLY | O_CREAT, 0666);
            if (fd < 0)
                std::abort();
            ::close(fd);
        }
        lg_base_set_values(kLgCatVolumes, kLgVolPath, pattern.c_str(), 0);
        if (InitFS() != noErr)
            std::abort();
        HParamBlockRec pb{};
        pb.volumeParam.ioVolIndex = 1;
        if (PBHGetVInfoSync(&pb) != noErr)
            std::abort();
        m.vRefNum = pb.volumeParam.ioVRefNum;
        return m;
    }();
    return f;
}

void ListFolderOf2000(benchmark::State &state)
{
    const Folder &f = folder();
    std::vector<lg_sf_entry> entries;
    auto baseline = [&] {
        std::vector<std::string> names = f.names;
        return lg_bench::elapsed_ns([&] {
            std::sort(names.begin(), names.end(),
                      [](const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
            benchmark::DoNotOptimize(names.data());
        });
    };
    auto subject = [&] {
        return lg_bench::elapsed_ns([&] { lg_sf_build_entries(f.vRefNum, fsRtDirID, {}, entries); });
    };
    lg_bench::Rounds rounds;
    for (auto _ : state)
        rounds.run(baseline, subject);
    /* ".", "..", then every file. */
    if (entries.size() != static_cast<std::size_t>(kFiles) + 2)
        state.SkipWithError("the list does not hold every file");
    state.counters["entries"] = static_cast<double>(entries.size());
    rounds.report(state, 1, 0);
}
BENCHMARK(ListFolderOf2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

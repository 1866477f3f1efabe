/* The Standard File list of a folder of 2,000 files on a Unix volume: its
 * entries read through the File Manager and put in name order as the
 * dialog's list holds them. Nothing plain does the same work, so each
 * figure has no baseline and is its own time per listing:
 *   - "first_listing": a folder the volume has never seen, as when a user
 *     opens it for the first time (each round lists a folder of its own);
 *   - "repeated_listing": the same folder listed again a second later,
 *     when what the volume knows of it is looked at again. */
#include "toolbox/core/config.h"
#include "toolbox/core/startup.h"
#include "toolbox/ui/sf_private.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 2000;
/* One folder a round: each is listed first when never seen. */
constexpr int kFolders = 5;

UInt32 ticks = 0;
UInt32 bench_tickcount()
{
    return ticks;
}

struct Area {
    std::string path;
    ~Area()
    {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
} area;

struct Folders {
    SInt16 vRefNum = 0;
    std::vector<SInt32> dirIDs;
};

/* The folders with their files, in the only volume of the volume path:
 * the volume is mounted once, before any of them is listed. */
const Folders &folders()
{
    static const Folders f = [] {
        Folders m;
        lg_darudivo_pre_init();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&bench_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        area.path = pattern;
        for (int k = 0; k < kFolders; ++k) {
            const std::string dir = pattern + "/Folder " + std::to_string(k);
            if (::mkdir(dir.c_str(), 0777) != 0)
                std::abort();
            for (int i = 0; i < kFiles; ++i) {
                /* Names in no order, as a user's folder holds them. */
                const std::string name = "Model " + std::to_string((i * 7919) % kFiles);
                const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT, 0666);
                if (fd < 0)
                    std::abort();
                ::close(fd);
            }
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

/* The folder's directory ID, asked by name only when its round comes, so
 * that nothing of it is looked at before its first listing. */
SInt32 folder_id(SInt16 vRefNum, int k)
{
    const std::string name = "Folder " + std::to_string(k);
    Str255 n;
    n[0] = static_cast<unsigned char>(name.size());
    std::memcpy(n + 1, name.data(), name.size());
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = n;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = fsRtDirID;
    if (PBGetCatInfoSync(&pb) != noErr)
        return 0;
    return pb.dirInfo.ioDrDirID;
}

void ListFolderOf2000(benchmark::State &state)
{
    const Folders &f = folders();
    std::vector<lg_sf_entry> entries;
    lg_bench::Ratios first, repeated;
    int k = 0;
    bool complete = true;
    for (auto _ : state) {
        if (k == kFolders) {
            state.SkipWithError("more rounds than folders never seen");
            break;
        }
        const SInt32 dirID = folder_id(f.vRefNum, k++);
        if (dirID == 0) {
            state.SkipWithError("a folder is not found");
            break;
        }
        first.add(lg_bench::elapsed_ns([&] { lg_sf_build_entries(f.vRefNum, dirID, {}, entries); }));
        /* ".", "..", then every file. */
        complete = complete && entries.size() == static_cast<std::size_t>(kFiles) + 2;
        ticks += 61;
        repeated.add(lg_bench::elapsed_ns([&] { lg_sf_build_entries(f.vRefNum, dirID, {}, entries); }));
        complete = complete && entries.size() == static_cast<std::size_t>(kFiles) + 2;
        ticks += 61;
    }
    if (!complete)
        state.SkipWithError("a list does not hold every file");
    state.counters["entries"] = static_cast<double>(entries.size());
    lg_bench::report_no_baseline(state, "first_listing", first, 1);
    lg_bench::report_no_baseline(state, "repeated_listing", repeated, 1);
}
BENCHMARK(ListFolderOf2000)->Unit(benchmark::kMillisecond)->Iterations(kFolders);

} // namespace

BENCHMARK_MAIN();

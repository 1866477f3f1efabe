/* Unix volumes through the File Manager against the plain system calls,
 * each figure a ratio measured in the same run, in rounds that alternate
 * which side goes first:
 *   - a directory of 20,000 files listed (the catalog information of every
 *     item by index, PBGetCatInfo) against readdir and lstat of every name;
 *     the volume is mounted once, before the rounds, as a user's is (goal:
 *     within 3);
 *   - 256 MB written then read in 64 KB blocks with FSWrite and FSRead on a
 *     data fork opened with FSpOpenDF, against write and read on a
 *     descriptor followed by fsync before the close: FSClose flushes the
 *     fork to the disk, so both sides pay the flush ("ratio_both_flushed",
 *     goal: within 1.2).
 * Both directories are volumes of the volume path that InitFS mounts. */
#include "toolbox/core/config.h"
#include "toolbox/core/startup.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

UInt32 ticks = 0;
UInt32 bench_tickcount()
{
    return ticks;
}

/* Temporary directories, removed when the program ends. */
struct Areas {
    std::vector<std::string> made;
    ~Areas()
    {
        for (const std::string &d : made)
            if (std::system(("rm -rf '" + d + "'").c_str()) != 0)
                std::fprintf(stderr, "could not remove %s\n", d.c_str());
    }
} areas;

std::string make_area()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    areas.made.push_back(pattern);
    return pattern;
}

constexpr int kFiles = 20000;

struct Volumes {
    std::string listing, data;
    SInt16 listingRef = 0, dataRef = 0;
};

/* The two directories, the first with its 20,000 files, mounted once by
 * InitFS as the volumes of the volume path. */
const Volumes &volumes()
{
    static const Volumes v = [] {
        Volumes m;
        lg_darudivo_pre_init();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&bench_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        m.listing = make_area();
        m.data = make_area();
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = m.listing + "/model " + std::to_string(i);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0666);
            if (fd < 0)
                std::abort();
            ::close(fd);
        }
        const std::string path = m.listing + ":" + m.data;
        lg_base_set_values(kLgCatVolumes, kLgVolPath, path.c_str(), 0);
        if (InitFS() != noErr)
            std::abort();
        for (SInt16 index : {1, 2}) {
            HParamBlockRec pb{};
            pb.volumeParam.ioVolIndex = index;
            if (PBHGetVInfoSync(&pb) != noErr)
                std::abort();
            (index == 1 ? m.listingRef : m.dataRef) = pb.volumeParam.ioVRefNum;
        }
        return m;
    }();
    return v;
}

void ListDirectory20000(benchmark::State &state)
{
    const Volumes &v = volumes();
    long items = 0;
    auto baseline = [&] {
        return lg_bench::elapsed_ns([&] {
            DIR *d = ::opendir(v.listing.c_str());
            struct stat st;
            while (struct dirent *e = ::readdir(d)) {
                const std::string p = v.listing + "/" + e->d_name;
                benchmark::DoNotOptimize(::lstat(p.c_str(), &st));
            }
            ::closedir(d);
        });
    };
    auto subject = [&] {
        /* A second later: what the volume knows of the directory is
         * looked at again, as at a user's next listing. */
        ticks += 61;
        return lg_bench::elapsed_ns([&] {
            Str255 name;
            items = 0;
            for (SInt16 i = 1; i > 0; ++i) {
                CInfoPBRec pb{};
                pb.hFileInfo.ioNamePtr = name;
                pb.hFileInfo.ioVRefNum = v.listingRef;
                pb.hFileInfo.ioDirID = fsRtDirID;
                pb.hFileInfo.ioFDirIndex = i;
                if (PBGetCatInfoSync(&pb) != noErr)
                    break;
                ++items;
            }
        });
    };
    lg_bench::Rounds rounds;
    for (auto _ : state)
        rounds.run(baseline, subject);
    if (items != kFiles)
        state.SkipWithError("the listing did not find every file");
    state.counters["items"] = static_cast<double>(items);
    rounds.report(state, 1, 3);
}
BENCHMARK(ListDirectory20000)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kTotal = 256u * 1024 * 1024;

void ReadWrite256MB(benchmark::State &state)
{
    const Volumes &v = volumes();
    std::vector<char> block(kBlock, 'm');
    bool ok = true;
    const std::string plain = v.data + "/plain";
    auto baseline = [&] {
        const double t = lg_bench::elapsed_ns([&] {
            const int fd = ::open(plain.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
            for (std::size_t at = 0; at < kTotal; at += kBlock)
                ok = ::write(fd, block.data(), kBlock) == static_cast<ssize_t>(kBlock) && ok;
            ::lseek(fd, 0, SEEK_SET);
            for (std::size_t at = 0; at < kTotal; at += kBlock)
                ok = ::read(fd, block.data(), kBlock) == static_cast<ssize_t>(kBlock) && ok;
            ok = ::fsync(fd) == 0 && ok;
            ::close(fd);
        });
        ::unlink(plain.c_str());
        return t;
    };
    FSSpec spec{};
    FSMakeFSSpec(v.dataRef, fsRtDirID, reinterpret_cast<ConstStr255Param>("\004fork"), &spec);
    auto subject = [&] {
        ok = FSpCreate(&spec, 0x3F3F3F3F, 0x3F3F3F3F, 0) == noErr && ok;
        const double t = lg_bench::elapsed_ns([&] {
            SInt16 ref = 0;
            ok = FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr && ok;
            for (std::size_t at = 0; at < kTotal; at += kBlock) {
                SInt32 count = kBlock;
                ok = FSWrite(ref, &count, block.data()) == noErr && ok;
            }
            ok = SetFPos(ref, fsFromStart, 0) == noErr && ok;
            for (std::size_t at = 0; at < kTotal; at += kBlock) {
                SInt32 count = kBlock;
                ok = FSRead(ref, &count, block.data()) == noErr && count == static_cast<SInt32>(kBlock) && ok;
            }
            ok = FSClose(ref) == noErr && ok;
        });
        ok = FSpDelete(&spec) == noErr && ok;
        return t;
    };
    lg_bench::Rounds rounds;
    for (auto _ : state)
        rounds.run(baseline, subject);
    if (!ok)
        state.SkipWithError("a call failed");
    rounds.report(state, 1, 1.2, "ratio_both_flushed");
}
BENCHMARK(ReadWrite256MB)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

BENCHMARK_MAIN();

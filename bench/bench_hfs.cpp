/* HFS volumes in disk images through the File Manager. hfsutils, run
 * beside them in the same rounds, starts a process and mounts the image at
 * every command, so it is no like-for-like baseline: each figure is its own
 * time ("no baseline"), hfsutils' kept for scale only ("baseline_ns"):
 *   - an 8 MB file copied into an image and back out (written in 64 KB
 *     blocks through the File Manager, then read), beside hcopy in and out
 *     of another image;
 *   - 5,000 names looked up one by one through the File Manager in a
 *     folder of 5,000 files, beside hls -R listing the same volume. */
#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/startup.h"
#include "toolbox/files/fs_records.h"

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
#include <unistd.h>
#include <vector>

namespace {

UInt32 ticks = 0;
UInt32 bench_tickcount()
{
    return ticks;
}

struct Area {
    std::string dir;
    Area()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-hfs-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
    }
    ~Area()
    {
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
};

Area &area()
{
    static Area a;
    return a;
}

void run(const std::string &command)
{
    /* The whole chain is silenced, not only its last command: what hmount
     * prints would land in the middle of the benchmark's own output. */
    const std::string full = "export HOME='" + area().dir + "'; { " + command + "; } >/dev/null 2>&1";
    if (std::system(full.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::abort();
    }
}

std::string make_image(const std::string &name, int megabytes)
{
    const std::string path = area().dir + "/" + name;
    run("dd if=/dev/zero of='" + path + "' bs=1M count=" + std::to_string(megabytes) + " status=none");
    run("hformat -l Bench '" + path + "'");
    return path;
}

/* Mounts the image; its vRefNum. The File Manager starts once, with no
 * volume. */
SInt16 mount(const std::string &image)
{
    static bool started = false;
    if (!started) {
        started = true;
        lg_darudivo_pre_init();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&bench_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, "", 0);
        if (InitFS() != noErr)
            std::abort();
    }
    SInt16 number = 0, vrefnum = 0;
    if (lg_foreign_make_drive(image.c_str(), &number, nullptr) != noErr ||
        lg_file_pb_mount_volume(number, &vrefnum) != noErr)
        std::abort();
    return vrefnum;
}

void unmount(SInt16 vrefnum)
{
    if (UnmountVol(nullptr, vrefnum) != noErr)
        std::abort();
}

FSSpec spec_of(SInt16 vrefnum, const std::string &name)
{
    FSSpec s{};
    Str255 n;
    n[0] = static_cast<unsigned char>(name.size());
    std::memcpy(n + 1, name.data(), name.size());
    FSMakeFSSpec(vrefnum, fsRtDirID, n, &s);
    return s;
}

void BM_HfsCopyEightMegabytes(benchmark::State &state)
{
    constexpr std::size_t kSize = 8 << 20, kChunk = 64 << 10;
    std::vector<char> data(kSize), back(kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        data[i] = static_cast<char>(i * 31 + (i >> 12));
    const std::string host = area().dir + "/payload", out = area().dir + "/payload.out";
    {
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, data.data(), kSize) != static_cast<ssize_t>(kSize))
            std::abort();
        ::close(fd);
    }
    const std::string ours = make_image("copy-ours.img", 20), theirs = make_image("copy-theirs.img", 20);
    const SInt16 v = mount(ours);
    lg_bench::Rounds rounds;
    for (auto _ : state) {
        rounds.run(
            [&] {
                return lg_bench::elapsed_ns([&] {
                    run("hmount '" + theirs + "' && hcopy -r '" + host + "' :payload && hcopy -r :payload '" + out +
                        "' && hdel :payload && humount");
                });
            },
            [&] {
                return lg_bench::elapsed_ns([&] {
                    FSSpec s = spec_of(v, "payload");
                    SInt16 refnum = 0;
                    if (FSpCreate(&s, 0x3F3F3F3F, 0x3F3F3F3F, 0) != noErr || FSpOpenDF(&s, fsRdWrPerm, &refnum) != noErr)
                        std::abort();
                    for (std::size_t at = 0; at < kSize; at += kChunk) {
                        SInt32 n = kChunk;
                        if (FSWrite(refnum, &n, data.data() + at) != noErr)
                            std::abort();
                    }
                    SInt32 n = kSize;
                    if (SetFPos(refnum, fsFromStart, 0) != noErr || FSRead(refnum, &n, back.data()) != noErr ||
                        FSClose(refnum) != noErr || FSpDelete(&s) != noErr || FlushVol(nullptr, v) != noErr)
                        std::abort();
                    benchmark::DoNotOptimize(back.data());
                });
            });
    }
    if (std::memcmp(data.data(), back.data(), kSize) != 0)
        std::abort();
    rounds.report_no_baseline(state, 1, "copy");
    unmount(v);
}
BENCHMARK(BM_HfsCopyEightMegabytes)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HfsLookUpFiveThousandNames(benchmark::State &state)
{
    constexpr int kNames = 5000;
    const std::string image = make_image("names.img", 20);
    SInt16 v = mount(image);
    for (int i = 0; i < kNames; ++i) {
        FSSpec s = spec_of(v, "name " + std::to_string(i));
        if (FSpCreate(&s, 0x3F3F3F3F, 0x3F3F3F3F, 0) != noErr)
            std::abort();
    }
    unmount(v);
    const std::string copy = area().dir + "/names-theirs.img";
    run("cp '" + image + "' '" + copy + "'");
    v = mount(image);
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("name " + std::to_string((i * 7919) % kNames));
    lg_bench::Rounds rounds;
    for (auto _ : state) {
        rounds.run([&] { return lg_bench::elapsed_ns([&] { run("hmount '" + copy + "' && hls -R && humount"); }); },
                   [&] {
                       return lg_bench::elapsed_ns([&] {
                           for (const std::string &name : names) {
                               CInfoPBRec pb{};
                               Str255 n;
                               n[0] = static_cast<unsigned char>(name.size());
                               std::memcpy(n + 1, name.data(), name.size());
                               pb.hFileInfo.ioNamePtr = n;
                               pb.hFileInfo.ioVRefNum = v;
                               pb.hFileInfo.ioDirID = fsRtDirID;
                               if (PBGetCatInfoSync(&pb) != noErr)
                                   std::abort();
                           }
                       });
                   });
    }
    rounds.report_no_baseline(state, 1, "lookups");
    unmount(v);
}
BENCHMARK(BM_HfsLookUpFiveThousandNames)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

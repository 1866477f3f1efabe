/* Unix volumes against the plain system calls, each figure a ratio measured
 * in the same run:
 *   - a directory of 20,000 files listed through the operation table (mount,
 *     then the catalog information of every item by index) against
 *     readdir and lstat of every name;
 *   - 256 MB written then read in 64 KB blocks through an open fork against
 *     write and read on a descriptor.
 * The File Manager calls that mount a volume are not built yet: this program
 * mounts through the operation table itself and stands in for the volume-name
 * check and the HFS table, as the tests do. */
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/startup.h"
#include "toolbox/files/fs_records.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

void set_up()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lg_darudivo_pre_init();
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&bench_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
    lg_foreign_init();
}

struct Volume {
    VCB *vcb = nullptr;
    lg_drive *drive = nullptr;
    SInt16 vrefnum = 0;
};

Volume mount(const std::string &dir)
{
    Volume v;
    SInt16 number = 0;
    if (lg_foreign_make_drive(dir.c_str(), &number, nullptr) != noErr)
        std::abort();
    v.drive = lg_foreign_drive_for_number(number);
    v.vcb = static_cast<VCB *>(std::calloc(1, sizeof(VCB)));
    v.vcb->qType = kLgVcbQType;
    v.vcb->vcbDrvNum = number;
    v.vcb->vcbVRefNum = static_cast<SInt16>(-number);
    v.vcb->vcbNxtCNID = 16;
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(v.vcb), &VCBQHdr);
    if (lg_foreign_vol_get_info(v.vcb, v.drive, 0) != noErr)
        std::abort();
    v.vrefnum = v.vcb->vcbVRefNum;
    return v;
}

void unmount(Volume &v)
{
    lg_foreign_vol_unmount(v.vcb, v.drive);
    lg_osutil_dequeue(reinterpret_cast<QElemPtr>(v.vcb), &VCBQHdr);
    std::free(v.vcb);
}

void report(benchmark::State &state, double base_ns, double subject_ns)
{
    state.counters["baseline_ms"] = base_ns / 1e6;
    state.counters["subject_ms"] = subject_ns / 1e6;
    state.counters["ratio"] = subject_ns / base_ns;
}

using lg_bench::elapsed_ns;

void ListDirectory20000(benchmark::State &state)
{
    set_up();
    static const std::string dir = [] {
        std::string d = make_area();
        for (int i = 0; i < 20000; ++i) {
            std::string name = d + "/model " + std::to_string(i);
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0666);
            if (fd < 0)
                std::abort();
            ::close(fd);
        }
        return d;
    }();
    double base = 0, subject = 0;
    long items = 0;
    for (auto _ : state) {
        base += elapsed_ns([&] {
            DIR *d = ::opendir(dir.c_str());
            struct stat st;
            while (struct dirent *e = ::readdir(d)) {
                std::string p = dir + "/" + e->d_name;
                benchmark::DoNotOptimize(::lstat(p.c_str(), &st));
            }
            ::closedir(d);
        });
        subject += elapsed_ns([&] {
            ticks += 61;
            Volume v = mount(dir);
            FSSpec s{};
            s.vRefNum = v.vrefnum;
            s.parID = fsRtDirID;
            Str255 name;
            CInfoPBRec pb{};
            items = 0;
            for (SInt16 i = 1;; ++i) {
                pb.hFileInfo.ioNamePtr = name;
                if (lg_foreign_get_cat_info(&s, static_cast<SInt16>(i), &pb) != noErr)
                    break;
                ++items;
                if (i == 0x7FFF)
                    break;
            }
            unmount(v);
        });
    }
    state.counters["items"] = static_cast<double>(items);
    report(state, base, subject);
}
BENCHMARK(ListDirectory20000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kTotal = 256u * 1024 * 1024;

void ReadWrite256MB(benchmark::State &state)
{
    set_up();
    static const std::string dir = make_area();
    std::vector<char> block(kBlock, 'm');
    double base = 0, subject = 0;
    for (auto _ : state) {
        const std::string plain = dir + "/plain";
        base += elapsed_ns([&] {
            int fd = ::open(plain.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
            for (std::size_t at = 0; at < kTotal; at += kBlock)
                benchmark::DoNotOptimize(::write(fd, block.data(), kBlock));
            ::lseek(fd, 0, SEEK_SET);
            for (std::size_t at = 0; at < kTotal; at += kBlock)
                benchmark::DoNotOptimize(::read(fd, block.data(), kBlock));
            ::close(fd);
        });
        ::unlink(plain.c_str());
        subject += elapsed_ns([&] {
            ticks += 61;
            Volume v = mount(dir);
            FSSpec s{};
            s.vRefNum = v.vrefnum;
            s.parID = fsRtDirID;
            s.name[0] = 4;
            std::memcpy(s.name + 1, "fork", 4);
            lg_foreign_create_file(&s);
            SInt16 refnum = 0;
            FCB *fcb = lg_file_fcb_new(&refnum);
            fcb->fcbFlNm = 1;
            fcb->fcbFlags = kLgFcbWriteAccess;
            fcb->fcbVPtr = v.vcb;
            fcb->fcbDirID = fsRtDirID;
            std::memcpy(fcb->fcbCName, s.name, 5);
            if (lg_foreign_file_open(fcb, fsRdWrPerm, nullptr, 0) != noErr)
                std::abort();
            for (std::size_t at = 0; at < kTotal; at += kBlock) {
                SInt32 count = kBlock;
                lg_foreign_file_write(fcb, block.data(), &count);
                fcb->fcbCrPs += static_cast<UInt32>(count);
            }
            fcb->fcbEOF = fcb->fcbPLen = fcb->fcbCrPs;
            fcb->fcbFlags |= kLgFcbWritten;
            fcb->fcbCrPs = 0;
            for (std::size_t at = 0; at < kTotal; at += kBlock) {
                SInt32 count = kBlock;
                lg_foreign_file_read(fcb, block.data(), &count);
                fcb->fcbCrPs += static_cast<UInt32>(count);
            }
            lg_foreign_file_flush(fcb);
            lg_foreign_file_close(fcb);
            lg_file_fcb_dispose(fcb);
            lg_foreign_delete_file(&s);
            unmount(v);
        });
    }
    report(state, base, subject);
}
BENCHMARK(ReadWrite256MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

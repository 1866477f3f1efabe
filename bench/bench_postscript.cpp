/* The PostScript generator: a page of 5,000 objects (rectangles, ovals and
 * lines, with a change of pen and pattern every fifty objects) drawn into
 * the printing port and written to a PostScript file through the Print
 * Manager, against fwrite of the same text to a file. The figure is shown
 * as a ratio; it has no goal. The driver looks for a key between pages:
 * GetOSEvent answers that there is none, as no user types during a
 * benchmark. */
#include "resources/startup_table.h"
#include "toolbox/core/config.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kObjects = 5000;

/* No key is ever waiting: the OS event call answers 255 for "none" (0
 * would be an event taken, and the driver's look for Command-period would
 * never end). */
Boolean no_keys(EventMask, EventRecord *)
{
    return 255;
}

std::string area()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

struct Printing {
    std::string dir;
    THPrint record = nullptr;
    FSSpec spec{};
};

const Printing &printing()
{
    static const Printing p = [] {
        Printing m;
        lg_darudivo_pre_init();
        m.dir = area();
        /* The printer list that the driver builds asks no real spooler. */
        setenv("CUPS_SERVER", (m.dir + "/no-cups.sock").c_str(), 1);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, m.dir.c_str(), 0);
        if (InitFS() != noErr)
            std::abort();
        lg_device_init();
        lg_resource_memres_init(lorvo_startup_table());
        if (InitResources() <= 0)
            std::abort();
        std::atexit([] {
            lg_resource_close_all();
            lg_resource_memres_init(nullptr);
        });
        lg_device_init_drivers();
        static UInt8 globals[1024];
        InitGraf(globals + sizeof globals - sizeof(void *));
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&no_keys), 0xA031 & 0xFF, kOSTrapType);
        SInt16 vref = 0;
        SInt32 dir = 0;
        if (FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &vref, &dir) != noErr)
            std::abort();
        FSMakeFSSpec(vref, dir, reinterpret_cast<ConstStr255Param>("\x07page.ps"), &m.spec);
        m.record = reinterpret_cast<THPrint>(NewHandle(0));
        PrintDefault(m.record);
        lg_darudivo_tprint_set_characteristics(m.record, 0x0004, 0, &m.spec, nullptr, nullptr);
        return m;
    }();
    return p;
}

void print_page()
{
    const Printing &p = printing();
    PrOpen();
    TPPrPort port = PrOpenDoc(p.record, nullptr, nullptr);
    PrOpenPage(port, nullptr);
    static const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    static const Pattern odd{{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};
    for (int i = 0; i < kObjects; ++i) {
        if (i % 50 == 0) {
            PenSize(static_cast<SInt16>(1 + (i / 50) % 3), static_cast<SInt16>(1 + (i / 50) % 3));
            PenPat((i / 50) % 2 ? &grey : &odd);
        }
        const auto v = static_cast<SInt16>((i * 7) % 700);
        const auto h = static_cast<SInt16>((i * 13) % 520);
        const Rect r{v, h, static_cast<SInt16>(v + 20), static_cast<SInt16>(h + 30)};
        switch (i % 3) {
        case 0:
            FrameRect(&r);
            break;
        case 1:
            PaintOval(&r);
            break;
        default:
            MoveTo(h, v);
            LineTo(static_cast<SInt16>(h + 25), static_cast<SInt16>(v + 15));
            break;
        }
    }
    PrClosePage(port);
    PrCloseDoc(port);
    PrClose();
    if (PrError() != noErr)
        std::abort();
}

void PostScriptOf5000Objects(benchmark::State &state)
{
    const Printing &p = printing();
    print_page();
    /* The file exists once printed. */
    char path[1024];
    if (lg_darudivo_fsspec_to_native(&p.spec, path) != noErr)
        std::abort();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string copy = p.dir + "/copy.ps";
    lg_bench::compare(
        state, 5, kObjects, 0,
        [&] {
            FILE *f = std::fopen(copy.c_str(), "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
                std::abort();
            std::fclose(f);
        },
        [] { print_page(); });
    state.counters["bytes"] = static_cast<double>(text.size());
    std::remove(copy.c_str());
}

} // namespace

BENCHMARK(PostScriptOf5000Objects)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();

/* A 10 MB text scrap read by another client (xclip -o) through the
 * CLIPBOARD that the application serves, against the same read from an
 * xclip that serves the same bytes; both readers run while the application's
 * X loop turns, on an Xvfb of the benchmark's own (tests/common/xvfb.sh).
 * Goal: within three times the xclip to xclip copy. */
#include <gtest/gtest.h>

#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"

#include <mac/Scrap.h>

#include <string>

namespace {

constexpr std::size_t kScrapBytes = 10u << 20;

/* Text of lines ended by returns on the Mac side (line feeds in X). */
std::string text(char end)
{
    std::string s(kScrapBytes, 'x');
    for (std::size_t i = 79; i < s.size(); i += 80)
        s[i] = end;
    return s;
}

void BM_TenMegabytesThroughTheClipboard(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok || !lorvo_test::start_scrap_app("X11")) {
        state.SkipWithError("no X server");
        return;
    }
    const std::string mac = text('\r'), x = text('\n');
    const std::vector<std::string> read = {"xclip", "-o", "-selection", "clipboard", "-t", "STRING"};
    lg_bench::Rounds rounds;
    bool whole = true;
    for (auto _ : state) {
        rounds.run(
            [&] {
                const int owner = lorvo_test::start_owner(
                    {"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", "STRING"}, x, "CLIPBOARD");
                std::string got;
                const double ns = lg_bench::elapsed_ns([&] { got = lorvo_test::run_client(read); });
                whole &= got.size() == kScrapBytes;
                lorvo_test::stop_client(owner);
                return ns;
            },
            [&] {
                ZeroScrap();
                PutScrap(static_cast<SInt32>(mac.size()), 0x54455854 /* 'TEXT' */, mac.data());
                std::string got;
                const double ns = lg_bench::elapsed_ns([&] { got = lorvo_test::run_client(read); });
                whole &= got == x;
                return ns;
            });
    }
    if (!whole)
        state.SkipWithError("a copy came incomplete");
    rounds.report(state, 1, 3);
}
BENCHMARK(BM_TenMegabytesThroughTheClipboard)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

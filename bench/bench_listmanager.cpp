/* A list of 2,000 names built the way a file dialog builds one (drawing
 * off, a row added and set per name, drawing on), in a window of an X
 * server of the benchmark's own. Nothing plain builds a list in a window,
 * so the figure has no baseline: the time of one row ("row"); sorting the
 * same names in process, in the same rounds, is kept for scale only
 * ("baseline_ns"). The list holds names, not a folder: there is no first
 * listing of a folder here (bench_stdfile measures that). */
#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"

#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include <mac/Lists.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 2000;

std::vector<std::string> names()
{
    std::vector<std::string> out;
    char b[32];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(b, sizeof b, "Model %04d.lvf", i);
        out.emplace_back(b);
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
}

void BM_ListOf2000Rows(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok || !lorvo_test::x_start_app()) {
        state.SkipWithError("no X server");
        return;
    }
    lorvo_test::start_ui();
    lorvo_test::install_drawing_spies();
    static WindowPtr w = lorvo_test::make_window("benchList", 40, 40, 300, 260, true);
    const std::vector<std::string> source = names();
    const Rect view{10, 10, 250, 270};
    const Rect bounds{0, 0, 0, 1};
    std::size_t kept = 0;
    auto baseline = [&] {
        std::vector<std::string> copy = source;
        std::sort(copy.begin(), copy.end());
        kept += copy.size();
    };
    auto subject = [&] {
        ListHandle l = LNew(&view, &bounds, Point{16, 0}, 0, w, false, false, false, true);
        for (const std::string &n : source) {
            const SInt16 row = LAddRow(1, 32767, l);
            LSetCell(n.data(), static_cast<SInt16>(n.size()), Cell{row, 0}, l);
        }
        LSetDrawingMode(true, l);
        kept += static_cast<std::size_t>((**l).maxIndex);
        LDispose(l);
    };
    lg_bench::Rounds rounds;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            rounds.run([&] { return lg_bench::elapsed_ns(baseline); }, [&] { return lg_bench::elapsed_ns(subject); });
    benchmark::DoNotOptimize(kept);
    rounds.report_no_baseline(state, kRows, "row");
}
BENCHMARK(BM_ListOf2000Rows)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

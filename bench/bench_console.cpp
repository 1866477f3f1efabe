/* The console fed 20,000 lines as the editor feeds it (errors in red and
 * plain lines in black, each through the console's own calls, its cap and
 * autoflush at work once it holds 32,000 characters), in its real window
 * on an Xvfb of the benchmark's own: the cost of a line at the end, with
 * the console full, over its cost at the start, with the console nearly
 * empty.
 * The cost of a line does not depend on what the console holds. */
#include "bench_editor.h"
#include "bench_rounds.h"

#include "editor/model/console.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

/* The start is the first 200 lines, while the console holds less than a
 * third of its cap; the end the last 1,000, the console full. */
constexpr int kLines = 20000, kFirst = 200, kLast = 1000;

void ConsoleLinesAtTheEndAgainstAtTheStart(benchmark::State &state)
{
    lg_bench::Editor editor;
    if (!editor.start(state))
        return;
    lg_bench::Ratios ratios;
    double first_ns = 0, last_ns = 0;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round) {
            TxInit();
            TextStruct console = TxGetConsole();
            if (!console) {
                state.SkipWithError("no console");
                return;
            }
            double start = 0, end = 0;
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "CN(7:Nowhere," + std::to_string(i) + ")";
                const double t = lg_bench::elapsed_ns([&] {
                    TxPutErrorMessage("CN:type non reconnu");
                    AfficheC(line.c_str());
                });
                if (i < kFirst)
                    start += t;
                else if (i >= kLines - kLast)
                    end += t;
            }
            TEHandle te = DiTEGetTE((*console)->champ);
            if ((*te)->teLength > kTxCapacite || (*te)->teLength < kTxCapacite - 2 * kTxAutoflush)
                state.SkipWithError("the console did not keep to its cap");
            TxDisposeWindow(console);
            first_ns = start / kFirst;
            last_ns = end / kLast;
            ratios.add(last_ns / first_ns);
        }
    state.counters["first_line_us"] = first_ns / 1000;
    state.counters["last_line_us"] = last_ns / 1000;
    ratios.report(state, "console_line_ratio", 2.0);
}
BENCHMARK(ConsoleLinesAtTheEndAgainstAtTheStart)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

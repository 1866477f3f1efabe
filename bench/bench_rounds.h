/* What the benchmarks share: a timer, and rounds of a baseline and a subject
 * measured in the same run, which of the two goes first alternating from
 * round to round so that neither always runs on the other's warm caches.
 * Figures are the best rounds' times per operation and their ratio. */
#ifndef LORVO_BENCH_ROUNDS_H
#define LORVO_BENCH_ROUNDS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace lg_bench {

using Clock = std::chrono::steady_clock;

template <typename F>
double elapsed_ns(F &&f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

/* The best and the total of a series of timings. */
struct Best {
    double best = std::numeric_limits<double>::infinity();
    double total = 0;
    void add(double t)
    {
        best = std::min(best, t);
        total += t;
    }
};

/* baseline() and subject() each run one round and answer its nanoseconds. */
struct Rounds {
    Best base, subj;
    bool baselineFirst = true;

    template <typename B, typename S>
    void run(B &&baseline, S &&subject)
    {
        if (baselineFirst) {
            base.add(baseline());
            subj.add(subject());
        } else {
            subj.add(subject());
            base.add(baseline());
        }
        baselineFirst = !baselineFirst;
    }

    /* "baseline_ns" and "subject_ns": the best rounds per operation;
     * "ratio": subject over baseline, best rounds; "ratio_mean": the same
     * over all rounds. */
    void report(benchmark::State &state, double operations) const
    {
        state.counters["baseline_ns"] = base.best / operations;
        state.counters["subject_ns"] = subj.best / operations;
        state.counters["ratio"] = subj.best / base.best;
        state.counters["ratio_mean"] = subj.total / base.total;
    }
};

/* Runs rounds of baseline and subject for every iteration of the state,
 * each round doing `operations` of each, and sets the counters. */
template <typename B, typename S>
void compare(benchmark::State &state, int rounds, double operations, B &&baseline, S &&subject)
{
    Rounds r;
    for (auto _ : state)
        for (int i = 0; i < rounds; ++i)
            r.run([&] { return elapsed_ns(baseline); }, [&] { return elapsed_ns(subject); });
    r.report(state, operations);
}

} // namespace lg_bench

#endif

/* What the benchmarks share: a timer, and rounds of a baseline and a subject
 * measured in the same run, which of the two goes first alternating from
 * round to round so that neither always runs on the other's warm caches.
 * Figures are the best rounds' times per operation and the least and the
 * median of the rounds' ratios. */
#ifndef LORVO_BENCH_ROUNDS_H
#define LORVO_BENCH_ROUNDS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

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

/* The ratios of a figure over its rounds. Each ratio of `scripts/bench`'s
 * table is reported as three counters: "<name>_min" and "<name>_median",
 * the least and the median of its rounds' ratios, and "<name>_goal", the
 * ratio it must stay within. */
struct Ratios {
    std::vector<double> values;
    void add(double r) { values.push_back(r); }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    void report(benchmark::State &state, const std::string &name, double goal) const
    {
        state.counters[name + "_min"] = min();
        state.counters[name + "_median"] = median();
        state.counters[name + "_goal"] = goal;
    }
};

/* A figure with no like-for-like baseline: a ratio against work of another
 * kind would read as overhead, so the figure is its own times. Reported as
 * "<name>_nobaseline_min" and "<name>_nobaseline_median", the least and the
 * median of its rounds' times in nanoseconds per operation, with no goal;
 * `scripts/bench` prints the row as "no baseline" with those times. */
inline void report_no_baseline(benchmark::State &state, const std::string &name, const Ratios &times,
                               double operations)
{
    state.counters[name + "_nobaseline_min"] = times.min() / operations;
    state.counters[name + "_nobaseline_median"] = times.median() / operations;
}

/* baseline() and subject() each run one round and answer its nanoseconds. */
struct Rounds {
    Best base, subj;
    Ratios ratios;
    Ratios subjectTimes;
    bool baselineFirst = true;

    template <typename B, typename S>
    void run(B &&baseline, S &&subject)
    {
        double b, s;
        if (baselineFirst) {
            b = baseline();
            s = subject();
        } else {
            s = subject();
            b = baseline();
        }
        base.add(b);
        subj.add(s);
        subjectTimes.add(s);
        ratios.add(s / b);
        baselineFirst = !baselineFirst;
    }

    /* "baseline_ns" and "subject_ns": the best rounds per operation; the
     * ratio of each round, subject over baseline, as "<name>_min",
     * "<name>_median" and "<name>_goal" (a goal of 0: no goal, the figure
     * is shown only). */
    void report(benchmark::State &state, double operations, double goal, const std::string &name = "ratio") const
    {
        state.counters["baseline_ns"] = base.best / operations;
        state.counters["subject_ns"] = subj.best / operations;
        ratios.report(state, name, goal);
    }

    /* The subject's times alone, as a figure with no like-for-like
     * baseline (report_no_baseline); "baseline_ns" and "subject_ns" as
     * above, the baseline's kept for scale only. */
    void report_no_baseline(benchmark::State &state, double operations, const std::string &name = "time") const
    {
        state.counters["baseline_ns"] = base.best / operations;
        state.counters["subject_ns"] = subj.best / operations;
        lg_bench::report_no_baseline(state, name, subjectTimes, operations);
    }
};

/* Runs rounds of baseline and subject for every iteration of the state,
 * each round doing `operations` of each, and sets the counters against
 * the goal (0: shown only). */
template <typename B, typename S>
void compare(benchmark::State &state, int rounds, double operations, double goal, B &&baseline, S &&subject)
{
    Rounds r;
    for (auto _ : state)
        for (int i = 0; i < rounds; ++i)
            r.run([&] { return elapsed_ns(baseline); }, [&] { return elapsed_ns(subject); });
    r.report(state, operations, goal);
}

} // namespace lg_bench

#endif

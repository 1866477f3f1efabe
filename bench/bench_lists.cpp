/* The identifier index of the model's lists against std::unordered_map, as a
 * ratio measured in the same run: 100,000 graph objects (handles whose block
 * holds the identifier) inserted into an indexed list, then each looked up
 * by identifier in a scattered order, against the same objects inserted into
 * and looked up in an unordered_map from identifier to handle. Every
 * iteration runs baseline and subject in rounds, alternating which goes
 * first; each round's ratio is the subject's time over the baseline's
 * (goal: within 3). Freeing the structures is not timed. */
#include "editor/model/liste.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <limits>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

namespace {


constexpr std::size_t kObjects = 100000;

struct Objet {
    UInt32 tag;
    UInt32 ident;
    char rest[56];
};

struct Modele {
    Modele() : blocs(kObjects), maitres(kObjects), ordre(kObjects)
    {
        for (std::size_t i = 0; i < kObjects; i++) {
            blocs[i].tag = 0;
            blocs[i].ident = static_cast<UInt32>(i + 1);
            maitres[i] = reinterpret_cast<char *>(&blocs[i]);
        }
        std::iota(ordre.begin(), ordre.end(), std::size_t{0});
        std::shuffle(ordre.begin(), ordre.end(), std::mt19937(12));
    }
    Handle h(std::size_t i) { return &maitres[i]; }
    std::vector<Objet> blocs;
    std::vector<char *> maitres;
    std::vector<std::size_t> ordre;
};

using lg_bench::elapsed_ns;

void InsertAndLookUp100k(benchmark::State &state)
{
    Modele m;
    lg_bench::Rounds rounds;
    std::size_t misses = 0;

    auto baseline = [&] {
        auto *map = new std::unordered_map<UInt32, Handle>;
        double t = elapsed_ns([&] {
            for (std::size_t i = 0; i < kObjects; i++)
                map->emplace(m.blocs[i].ident, m.h(i));
            for (std::size_t i : m.ordre) {
                auto it = map->find(m.blocs[i].ident);
                misses += it == map->end() || it->second != m.h(i);
            }
        });
        delete map;
        return t;
    };
    auto subject = [&] {
        Liste *l = LiNew(1, kListeCleHandle, offsetof(Objet, ident));
        double t = elapsed_ns([&] {
            for (std::size_t i = 0; i < kObjects; i++)
                AjoutFinListe(l, m.h(i));
            for (std::size_t i : m.ordre)
                misses += FindInListHashHandleULong(l, m.blocs[i].ident, offsetof(Objet, ident)) != m.h(i);
        });
        ViderListe(l);
        DetruireListe(l);
        return t;
    };

    for (auto _ : state)
        rounds.run(baseline, subject);
    if (misses)
        state.SkipWithError("a look-up missed its object");
    rounds.report(state, 2 * kObjects, 3);
}

} // namespace

BENCHMARK(InsertAndLookUp100k)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

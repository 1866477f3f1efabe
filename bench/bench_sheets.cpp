/* Deleting objects of a big sheet: 10,000 nodes chosen at random among the
 * 50,000 of a sheet are deleted one by one (propagation, the sheet's indexed
 * class list, the release of each node and its lists). Nothing plain does
 * the same work, so the figure has no baseline: it is the time of one
 * deletion ("deletion", no goal). Beside it, for scale only, 10,000 handles
 * of a node's size, chosen the same way among 50,000, released with
 * DisposeHandle ("baseline_ns"), in rounds alternating which goes first.
 * Building the sheet and freeing what remains are not timed.
 *
 * The editor is the program's whole, started as its shell suites start it
 * on an Xvfb of the benchmark's own (tests/common/xvfb.sh): the sheet has
 * its real view in a graph window, and each deletion goes through the real
 * views, routing and the records of constraints, named views, balancing,
 * results and the platform session, as in a model that has none of these. */
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"

#include <mac/Memory.h>

#include "bench_rounds.h"
#include "bench_editor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <random>
#include <cstdlib>
#include <vector>

namespace {


constexpr std::size_t kObjects = 50000;
constexpr std::size_t kDeleted = 10000;

using lg_bench::elapsed_ns;

void Delete10kOf50k(benchmark::State &state)
{
    lg_bench::Editor editor;
    if (!editor.start(state))
        return;
    ObInit();
    SuInit();
    /* Plain object types: nothing of a formalism's drawing is needed. */
    TypeObjet *type = static_cast<TypeObjet *>(FmCalloc(1, sizeof(TypeObjet)));
    TypeObjet *typeBoite = static_cast<TypeObjet *>(FmCalloc(1, sizeof(TypeObjet)));
    type->classe = kCfNoeud;
    typeBoite->classe = kCfBoite;
    /* The sheet is the inside of a box, so that it owns no formalism: it is
     * given one that is never read. */
    Objet boite = NoCreerObjet(typeBoite, 1, Point{0, 0});
    Formalism *formalism = static_cast<Formalism *>(FmCalloc(1, sizeof(Formalism)));
    std::vector<std::size_t> choix(kObjects);
    std::iota(choix.begin(), choix.end(), std::size_t{0});
    std::shuffle(choix.begin(), choix.end(), std::mt19937(15));
    choix.resize(kDeleted);

    lg_bench::Rounds rounds;
    std::size_t left = 0;
    SInt32 views = 0;

    auto baseline = [&] {
        std::vector<Handle> blocs(kObjects);
        for (Handle &h : blocs)
            h = NewHandleClear(sizeof(Noeud));
        double t = elapsed_ns([&] {
            for (std::size_t i : choix) {
                DisposeHandle(blocs[i]);
                blocs[i] = nullptr;
            }
        });
        for (Handle h : blocs)
            if (h)
                DisposeHandle(h);
        return t;
    };
    auto subject = [&] {
        Point pos = {0, 0};
        SInt16 g1 = 8, g2 = 8;
        Feuille *f = FeCreerRacine(nullptr, nullptr, nullptr, formalism, boite, 100, nullptr, &pos, &g1, &g2, 1);
        std::vector<Objet> objets(kObjects);
        for (std::size_t i = 0; i < kObjects; i++) {
            objets[i] = NoCreerObjet(type, FeGetNextIdent(f), Point{static_cast<SInt16>(i % 1000),
                                                                    static_cast<SInt16>(i / 1000)});
            ObSetSel(objets[i], 0);
            FePasseObjet(objets[i], f, kFeInsere);
        }
        double t = elapsed_ns([&] {
            for (std::size_t i : choix)
                SuSupprime(&objets[i], nullptr);
        });
        left += static_cast<std::size_t>(NbElementListe(f->noeuds));
        views += NbElementListe(f->vues);
        FeFree(f);
        return t;
    };

    for (auto _ : state)
        rounds.run(baseline, subject);
    if (left != state.iterations() * (kObjects - kDeleted))
        state.SkipWithError("a deletion left its object in the sheet");
    else if (views == 0)
        state.SkipWithError("the sheets had no view");
    ObDetruireNC(boite);
    std::free(formalism);
    std::free(type);
    std::free(typeBoite);
    rounds.report_no_baseline(state, kDeleted, "deletion");
}

} // namespace

BENCHMARK(Delete10kOf50k)->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

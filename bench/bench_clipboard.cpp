/* Copy and Paste of 1,000 objects (500 nodes, 499 arcs joining them in a
 * chain and the chain's last node) in a real graph window, against a plain
 * splitter of the same text into lines and a parser of the numbers on each
 * line: what reading the text costs at the least. On an Xvfb of the
 * benchmark's own; the sheet is emptied after each paste so that every
 * round pastes into a sheet of the same size. The types have their looks
 * and the document is read, as in the program: a copy or paste that
 * writes to the console is not timed. Figure shown as a ratio. */
#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"

#include "tests/shell/clipboard_support.h"

#include "editor/model/fichier.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/definition.h"

#include <mac/Memory.h>
#include <mac/Scrap.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kNoeuds = 500;
constexpr int kObjets = 1000;
constexpr ResType kWZKM = 0x575A4B4D;

struct Banc : lorvo_test::ClipboardModel {
    void TestBody() override {}
    Fenetre *vue() const { return vue_; }
    Feuille *feuille() const { return feuille_; }
    std::vector<Objet> originaux;
    /* The types' looks and drawing, as a formalism's definition gives
     * them, and the document read: what the user pastes into is drawn
     * without complaint. */
    void habiller()
    {
        CfCreerCaract(node_, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(),
                      EsGetProcDessin(12));
        CfCreerCaract(arc_, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        FiSetLock(fichier_, 0);
    }
    std::string console() { return take_console(); }
    void remplir()
    {
        std::vector<Objet> &objets = originaux;
        Objet avant = nullptr;
        UInt32 id = 1;
        for (int i = 0; i < kNoeuds; ++i) {
            Objet n = noeud(id++, Point{static_cast<SInt16>(20 + (i / 25) * 60), static_cast<SInt16>(20 + (i % 25) * 80)});
            objets.push_back(n);
            if (avant)
                objets.push_back(arc(id++, avant, n));
            avant = n;
        }
        selectionner(objets);
    }
    /* Deletes what the last paste made (it is the selection), then selects
     * the originals again. */
    void vider()
    {
        SuKey(vue_);
        selectionner(originaux);
    }
};

std::string texteDuScrap()
{
    Handle h = NewHandle(0);
    SInt32 off = 0;
    const SInt32 n = GetScrap(h, kWZKM, &off);
    std::string s = n > 0 ? std::string(*h, static_cast<std::size_t>(n)) : std::string();
    DisposeHandle(h);
    return s;
}

/* The least a reader does: cut at CR, then read every number of the line. */
long lireNaivement(const std::string &texte)
{
    long somme = 0;
    std::size_t i = 0;
    while (i < texte.size()) {
        std::size_t f = texte.find('\r', i);
        if (f == std::string::npos)
            f = texte.size();
        const std::string ligne = texte.substr(i, f - i);
        const char *p = ligne.c_str();
        while (*p) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                char *fin = nullptr;
                somme += std::strtol(p, &fin, 10);
                p = fin > p ? fin : p + 1;
            } else {
                ++p;
            }
        }
        i = f + 1;
    }
    return somme;
}

void BM_CopyPasteAgainstLineParser(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok) {
        state.SkipWithError("no X server");
        return;
    }
    Banc banc;
    banc.SetUp();
    banc.habiller();
    banc.remplir();
    (void)banc.console();
    EventRecord e{};
    if (DrCopier(banc.vue(), &e) != noErr) {
        state.SkipWithError("the copy failed");
        banc.TearDown();
        return;
    }
    /* What is timed is the copy and paste themselves, not messages of a
     * setup they complain of. */
    DrColler(banc.vue(), &e);
    banc.vider();
    const std::string plainte = banc.console();
    if (!plainte.empty()) {
        state.SkipWithError(("the copy and paste write to the console: " + plainte.substr(0, 200)).c_str());
        banc.TearDown();
        return;
    }
    const std::string texte = texteDuScrap();
    lg_bench::Rounds rounds;
    long garde = 0;
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            rounds.run([&] { return lg_bench::elapsed_ns([&] { garde += lireNaivement(texte); }); },
                       [&] {
                           const double t = lg_bench::elapsed_ns([&] {
                               (void)DrCopier(banc.vue(), &e);
                               DrColler(banc.vue(), &e);
                           });
                           banc.vider();
                           return t;
                       });
    benchmark::DoNotOptimize(garde);
    /* Per object, the copy writes its line and its part of the picture,
     * and the paste reads the line through the reception chain, makes the
     * object and enters it in the sheet and the view: about 110 times the
     * bare split and number read in this build. The goal is twice that, so
     * that a step grown twice as slow fails the row. */
    rounds.report(state, kObjets, 220);
    banc.TearDown();
}

} // namespace

BENCHMARK(BM_CopyPasteAgainstLineParser)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

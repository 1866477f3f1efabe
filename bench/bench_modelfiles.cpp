/* Saving and reopening a model of about 10 MB with 500 sub-pages on a Unix
 * volume, against `cp` of the same bytes (the data fork and the side file)
 * and a single write() of them, as ratios measured in the same run.
 *
 * A save writes the data fork and every resource beside the former file,
 * exchanges the two and deletes the former contents; the reopening reads
 * 'Doma', the data fork, and every sub-page through the page readers, so
 * that every byte saved is read back once. The documents, the model text
 * and the shell are the recording fakes of the test tree. */
#include "tests/common/test_support.h"
#include "tests/model/fake_modelfiles.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/stockage.h"
#include "editor/protocol/reception.h"
#include "toolbox/core/config.h"
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/OSUtils.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 500;
constexpr int kLigne = 200;          /* bytes of each line, its CR not counted */
constexpr int kLignesDonnees = 40000; /* the data fork: about 8 MB */
constexpr int kLignesPage = 5;        /* per resource of a page: about 2 MB for all */

/* The console's title goes to a window that the benchmark does not have. */
void titre(WindowPtr, ConstStr255Param) {}

double secondes(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

std::string ligne(char c, int n)
{
    std::string l = "TX(" + std::to_string(n) + ",\"";
    l.resize(kLigne - 2, c);
    return l + "\")";
}

std::string texte_page(char c, int page)
{
    std::string t;
    for (int i = 0; i < kLignesPage; ++i)
        t += ligne(c, page * 10 + i) + "\r";
    return t;
}

/* The fixture of the model file tests, run outside the test runner. */
class Banc : public lorvo_test::FormalismFixture {
public:
    void TestBody() override {}
    void monte()
    {
        SetUp();
        NSetTrapAddress(lorvo_test::as_proc(&titre), 0xA91A & 0x3FF, kToolboxTrapType);
        vol_ = dir_.file("vol");
        ::mkdir(vol_.c_str(), 0777);
        ::mkdir(dir_.file("sys").c_str(), 0777);
        const std::string chemin = dir_.file("sys") + ":" + vol_;
        lg_base_set_values(kLgCatVolumes, kLgVolPath, chemin.c_str(), 0);
        if (InitFS() != noErr)
            std::abort();
        HParamBlockRec pb{};
        pb.volumeParam.ioVolIndex = 1;
        if (PBHGetVInfoSync(&pb) != noErr)
            std::abort();
        FSSpec sys{};
        FSMakeFSSpec(pb.volumeParam.ioVRefNum, 0, reinterpret_cast<ConstStr255Param>("\006System"), &sys);
        FSpCreateResFile(&sys, 0x4D414353, 0x7A737973, 0);
        const SInt16 ref = FSpOpenResFile(&sys, fsRdPerm);
        if (ref <= 0 || lg_resource_init_chain(ref) != ref)
            std::abort();
        pb = HParamBlockRec{};
        pb.volumeParam.ioVolIndex = 2;
        if (PBHGetVInfoSync(&pb) != noErr)
            std::abort();
        vref_ = pb.volumeParam.ioVRefNum;
        FlInit();
        take_console();

        objets_.reserve(kLignesDonnees);
        for (int i = 0; i < kLignesDonnees; ++i)
            objets_.push_back(ligne('o', i));
        for (int p = 2; p < kPages + 2; ++p)
            pages_.push_back({static_cast<SInt16>(p), texte_page('w', p), texte_page('i', p), texte_page('e', p)});
        file_ = static_cast<File *>(std::calloc(1, sizeof(File)));
        FSMakeFSSpec(vref_, 0, reinterpret_cast<ConstStr255Param>("\005model"), &file_->spec);
        std::memcpy(file_->name, file_->spec.name, file_->spec.name[0] + 1u);
        file_->dateSyntax = 1;
        file_->hPrint = NewHandle(4);
        scripte();
    }
    void demonte()
    {
        FlFree(&file_);
        lorvo_test::reset_documents();
        lg_resource_close_all();
        TearDown();
    }
    /* What the fakes write at the next save. */
    void scripte()
    {
        lorvo_test::reset_documents();
        lorvo_test::g_docs.formalism = {"FO(\"Petri\")"};
        lorvo_test::g_docs.window = {"FE(1)", "WP(10,20)"};
        lorvo_test::g_docs.objets = objets_;
        lorvo_test::g_docs.pages = pages_;
    }
    bool enregistre() { return FlEnregistrer(file_, reinterpret_cast<Fichier *>(&fichier_)) == 1; }
    /* Opens the file and reads every stored page; frees what it made. */
    bool rouvre()
    {
        MContext contexte;
        McInitMContext(&contexte);
        FSSpec s = file_->spec;
        bool bon = FlOpenFile(&contexte, 0, &s) == noErr;
        for (int p = 2; bon && p < kPages + 2; ++p)
            bon = FlLectureWiWi(&contexte, DaReceptionMessage, static_cast<SInt16>(p)) == 1 &&
                  FlLecturePage(&contexte, DaReceptionMessage, static_cast<SInt16>(p)) == 1;
        return bon && lorvo_test::g_docs.received.size() ==
                          std::size_t{kLignesDonnees} + 5 + 3 * kLignesPage * std::size_t{kPages};
    }
    void vide_console() { take_console(); }
    std::string chemin(const std::string &nom) const { return vol_ + "/" + nom; }
    std::string autre(const std::string &nom) const { return dir_.file(nom); }

private:
    lorvo_test::TempDir dir_;
    std::string vol_;
    SInt16 vref_ = 0;
    File *file_ = nullptr;
    long long fichier_[4] = {};
    std::vector<std::string> objets_;
    std::vector<lorvo_test::FakePage> pages_;
};

std::string lis(const std::string &chemin)
{
    std::string s;
    if (FILE *f = std::fopen(chemin.c_str(), "rb")) {
        char tampon[65536];
        std::size_t n;
        while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0)
            s.append(tampon, n);
        std::fclose(f);
    }
    return s;
}

/* One save and one full reopening, against `cp` of the data fork and the
 * side file, and against one write() of all their bytes. */
void BM_SaveAndReopenAgainstCpAndWrite(benchmark::State &state)
{
    Banc banc;
    banc.monte();
    if (!banc.enregistre()) {
        state.SkipWithError("the first save failed");
        banc.demonte();
        return;
    }
    const std::string tout = lis(banc.chemin("model")) + lis(banc.chemin("%model"));
    double modele = 0, cp = 0, ecrit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        banc.scripte();
        banc.vide_console();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        const bool bon = banc.enregistre() && banc.rouvre();
        const auto t1 = Clock::now();
        if (!bon) {
            state.SkipWithError("the save or the reopening failed");
            break;
        }

        const std::string commande = "cp '" + banc.chemin("model") + "' '" + banc.chemin("%model") + "' '" +
                                     banc.autre("") + "'";
        const auto t2 = Clock::now();
        if (std::system(commande.c_str()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        const auto t3 = Clock::now();

        const int fd = ::open(banc.autre("one").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto t4 = Clock::now();
        const ssize_t n = fd >= 0 ? ::write(fd, tout.data(), tout.size()) : -1;
        const auto t5 = Clock::now();
        if (fd >= 0)
            ::close(fd);
        if (n != static_cast<ssize_t>(tout.size())) {
            state.SkipWithError("write failed");
            break;
        }
        modele += secondes(t0, t1);
        cp += secondes(t2, t3);
        ecrit += secondes(t4, t5);
    }
    if (cp > 0 && ecrit > 0) {
        state.counters["bytes"] = static_cast<double>(tout.size());
        state.counters["ratio_cp"] = modele / cp;
        state.counters["ratio_write"] = modele / ecrit;
    }
    banc.demonte();
}
BENCHMARK(BM_SaveAndReopenAgainstCpAndWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

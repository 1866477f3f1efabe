/* Saving and reopening a model of about 10 MB with 500 sub-pages on a Unix
 * volume, against the same work in memory, as ratios measured in the same
 * run.
 *
 * A save writes the data fork and every resource beside the former file,
 * exchanges the two and deletes the former contents; the reopening reads
 * 'Doma', the data fork, and every sub-page through the page readers, so
 * that every byte saved is read back once. The baseline composes the same
 * lines in memory, hands each to the same reception, and writes and reads
 * the same bytes with one write() and one read(): "ratio" is the model
 * file's time over the baseline's, round by round (goal: within 2). The
 * same model with 1,000 sub-pages is saved and reopened in the same rounds:
 * "growth" is its time over the 500-page model's (goal: within 2.2; the
 * larger model has 15% more bytes, so a time linear in pages stays near
 * 1.2). "ratio_cp" compares the save and reopening with `cp` of the data
 * fork and the side file (shown only).
 *
 * The documents, the model text and the shell are the recording fakes of
 * the test tree, as the model file tests link them: the lines written are
 * composed ahead, and the lines read are recorded. */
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

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

constexpr int kPages = 500;
constexpr int kPagesLarge = 1000;
constexpr int kLigne = 200;          /* bytes of each line, its CR not counted */
constexpr int kLignesDonnees = 40000; /* the data fork: about 8 MB */
constexpr int kLignesPage = 5;        /* per resource of a page: about 3 KB a page */

/* The console's title goes to a window that the benchmark does not have. */
void titre(WindowPtr, ConstStr255Param) {}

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
        for (int p = 2; p < kPagesLarge + 2; ++p)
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
    /* What the fakes write at the next save: a model of n pages. */
    void scripte(int n = kPages)
    {
        pages = n;
        lorvo_test::reset_documents();
        lorvo_test::g_docs.formalism = {"FO(\"Petri\")"};
        lorvo_test::g_docs.window = {"FE(1)", "WP(10,20)"};
        lorvo_test::g_docs.objets = objets_;
        lorvo_test::g_docs.pages.assign(pages_.begin(), pages_.begin() + n);
    }
    bool enregistre() { return FlEnregistrer(file_, reinterpret_cast<Fichier *>(&fichier_)) == 1; }
    /* Opens the file and reads every stored page; frees what it made. */
    bool rouvre()
    {
        MContext contexte;
        McInitMContext(&contexte);
        FSSpec s = file_->spec;
        bool bon = FlOpenFile(&contexte, 0, &s) == noErr;
        for (int p = 2; bon && p < pages + 2; ++p)
            bon = FlLectureWiWi(&contexte, DaReceptionMessage, static_cast<SInt16>(p)) == 1 &&
                  FlLecturePage(&contexte, DaReceptionMessage, static_cast<SInt16>(p)) == 1;
        return bon && lorvo_test::g_docs.received.size() == attendues();
    }
    /* The lines a reopening hands to the reception. */
    std::size_t attendues() const
    {
        return std::size_t{kLignesDonnees} + 5 + 3 * kLignesPage * static_cast<std::size_t>(pages);
    }
    /* The same model in memory: every line the save writes, composed into
     * one buffer as the writers hand them, then each handed to the
     * reception as the reopening does, and the bytes written and read back
     * with one write() and one read(). */
    bool en_memoire(const std::string &fichier)
    {
        MContext contexte;
        McInitMContext(&contexte);
        std::string tout;
        auto compose = [&](const std::vector<std::string> &lignes) {
            for (const std::string &l : lignes) {
                tout += l;
                tout += '\r';
            }
        };
        compose({"VE(1)"});
        compose(lorvo_test::g_docs.formalism);
        compose(lorvo_test::g_docs.window);
        compose(lorvo_test::g_docs.objets);
        for (const lorvo_test::FakePage &p : lorvo_test::g_docs.pages) {
            tout += p.wiwi;
            tout += p.intr;
            tout += p.enon;
        }
        const int fd = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        bool bon = fd >= 0 && ::write(fd, tout.data(), tout.size()) == static_cast<ssize_t>(tout.size());
        std::string lu(tout.size(), '\0');
        bon = bon && ::lseek(fd, 0, SEEK_SET) == 0 && ::read(fd, lu.data(), lu.size()) == static_cast<ssize_t>(lu.size());
        if (fd >= 0)
            ::close(fd);
        std::size_t lignes = 0;
        for (std::size_t debut = 0; debut < lu.size();) {
            std::size_t fin = lu.find('\r', debut);
            if (fin == std::string::npos)
                fin = lu.size();
            bon = DaReceptionMessage(&contexte, lu.data() + debut, static_cast<SInt32>(fin - debut)) == noErr && bon;
            ++lignes;
            debut = fin + 1;
        }
        return bon && lignes == attendues() - 1;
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

public:
    int pages = kPages;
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

/* Rounds of: the in-memory baseline, the save and reopening of the 500-page
 * model, the same for the 1,000-page model, and `cp`, in an order that
 * changes from round to round. */
void BM_SaveAndReopen(benchmark::State &state)
{
    Banc banc;
    banc.monte();
    if (!banc.enregistre()) {
        state.SkipWithError("the first save failed");
        banc.demonte();
        return;
    }
    bool bon = true;
    auto fichier = [&](int pages) {
        banc.scripte(pages);
        banc.vide_console();
        const double t = lg_bench::elapsed_ns([&] { bon = banc.enregistre() && banc.rouvre() && bon; });
        return t;
    };
    auto memoire = [&] {
        banc.scripte(kPages);
        g_CommandFrom = kFromFile;
        const double t = lg_bench::elapsed_ns([&] { bon = banc.en_memoire(banc.autre("memory")) && bon; });
        g_CommandFrom = kFromUser;
        return t;
    };
    auto copie = [&] {
        const std::string commande = "cp '" + banc.chemin("model") + "' '" + banc.chemin("%model") + "' '" +
                                     banc.autre("") + "'";
        return lg_bench::elapsed_ns([&] { bon = std::system(commande.c_str()) == 0 && bon; });
    };
    lg_bench::Ratios ratio, growth, ratioCp;
    lg_bench::Best base, subj, large;
    int round = 0;
    for (auto _ : state) {
        double t[3] = {};
        for (int i = 0; i < 3; ++i) {
            switch ((round + i) % 3) {
            case 0: t[0] = memoire(); break;
            case 1: t[1] = fichier(kPages); break;
            default: t[2] = fichier(kPagesLarge); break;
            }
        }
        /* cp after the 500-page model is saved again, so that it copies
         * the bytes the ratio speaks of. */
        const double unSeul = fichier(kPages);
        const double tc = copie();
        ratio.add(t[1] / t[0]);
        growth.add(t[2] / t[1]);
        ratioCp.add(std::min(t[1], unSeul) / tc);
        base.add(t[0]);
        subj.add(std::min(t[1], unSeul));
        large.add(t[2]);
        ++round;
    }
    if (!bon)
        state.SkipWithError("a save, a reopening or the baseline failed");
    state.counters["bytes"] = static_cast<double>(lis(banc.chemin("model")).size() + lis(banc.chemin("%model")).size());
    state.counters["baseline_ms"] = base.best / 1e6;
    state.counters["subject_ms"] = subj.best / 1e6;
    state.counters["subject_1000_pages_ms"] = large.best / 1e6;
    ratio.report(state, "ratio", 2);
    growth.report(state, "growth", 2.2);
    ratioCp.report(state, "ratio_cp", 0);
    banc.demonte();
}
BENCHMARK(BM_SaveAndReopen)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

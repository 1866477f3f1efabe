/* Saving and reopening a model of about 10 MB with 500 sub-pages on a Unix
 * volume, against the same model composed and parsed in memory, as ratios
 * measured in the same run.
 *
 * Everything is the real editor as the program links it, started on an
 * Xvfb of the benchmark's own as the whole-model suites start it: the
 * documents, the model text's writers and reception, the formalism
 * definitions and the chain, the page hierarchy, the model files, and the
 * windows and shell around them.
 *
 * The model: 32,000 places with a 200-character name on the main page, and
 * one box per sub-page, each page holding ten such places. A round of the
 * model file opens the file (its 'Doma' formalism, its data fork), opens
 * every box (reading the page's 'Wiwi', 'Intr' and 'Enon'), and saves the
 * document again, so that every byte is read and written once. The
 * baseline, from the same model in memory, composes every line the save
 * writes (formalism, window, objects, each page between CD lines) into one
 * buffer through the same writers, writes the buffer with one write(),
 * flushes it to the disk with one fsync() as the save flushes its file,
 * reads it with one read(), and parses the lines into a new document made
 * from the formalism file, through the same chain. A page's window lines
 * are no lines of the chain: as opening a box reads them, they go to the
 * page-window reader, and the CD line opens the page.
 *
 * "ratio" is the model file's time over the baseline's, round by round
 * (goal: within 2); "ratio_unflushed" leaves the baseline's fsync out, and
 * "ratio_cpu" compares the processor time of the two (both shown only: on
 * a shared machine a flush waits for everyone's writes). The same model
 * with 1,000 sub-pages is timed in the same rounds: "growth" is its time
 * over the 500-page model's (goal: within 2.2; the larger model has about
 * 15% more bytes, so a time linear in pages stays near 1.2), "growth_cpu"
 * the same in processor time (shown only). Closing the documents is left
 * out of every timing. The counters "subject_open_ms", "subject_pages_ms"
 * and "subject_save_ms" give the best time of each step of the 500-page
 * round: opening the file, opening its pages (a window each), saving. */
#include "tests/common/test_support.h"
#include "tests/integration/integration_support.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kPages = 500;
constexpr int kPagesLarge = 1000;
constexpr int kPlaces = 32000;      /* the main page: about 8 MB */
constexpr int kPlacesPage = 10;     /* each sub-page: about 2.5 KB */
constexpr int kNom = 200;           /* characters of each place's name */

std::string place(UInt32 ident)
{
    return "CN(7:Place12," + std::to_string(ident) + ")";
}

std::string nom(UInt32 ident, char c)
{
    return "CT(4:name," + std::to_string(ident) + "," + std::to_string(kNom) + ":" + std::string(kNom, c) + ")";
}

/* The lines that make the model of n pages, each page inline between CD
 * lines as the platform sends it. */
std::vector<std::string> lignes_modele(int pages)
{
    std::vector<std::string> l;
    UInt32 ident = 1;
    for (int i = 0; i < kPlaces; ++i, ++ident) {
        l.push_back(place(ident));
        l.push_back(nom(ident, static_cast<char>('a' + i % 26)));
    }
    std::vector<UInt32> boites;
    for (int p = 0; p < pages; ++p, ++ident) {
        boites.push_back(ident);
        /* Each box names a page of its own, not loaded (negative): two
         * boxes naming one page are refused. */
        l.push_back("CB(3:Box," + std::to_string(ident) + ",-" + std::to_string(p + 2) + ")");
    }
    for (UInt32 b : boites) {
        l.push_back("CD(" + std::to_string(b) + ")");
        for (int i = 0; i < kPlacesPage; ++i, ++ident) {
            l.push_back(place(ident));
            l.push_back(nom(ident, static_cast<char>('A' + i)));
        }
        l.push_back("CD(0)");
    }
    return l;
}

template <typename F>
std::intptr_t chaque(void *d, std::intptr_t f, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t)
{
    (*reinterpret_cast<F *>(f))(static_cast<Objet>(d));
    return 0;
}

/* The processor time of the process, in nanoseconds. */
double cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

/* The wall and processor times of one run. */
struct Temps {
    double mur = 0, cpu = 0;
};

template <typename F>
Temps chronometre(F &&f)
{
    const double debut = cpu_ns();
    Temps t;
    t.mur = lg_bench::elapsed_ns(f);
    t.cpu = cpu_ns() - debut;
    return t;
}

std::string *g_tampon = nullptr;

/* The baseline's writer: every line and its CR into one buffer. */
void en_tampon(MContext *, const char *texte, SInt32 longueur)
{
    g_tampon->append(texte, static_cast<std::size_t>(longueur));
    g_tampon->push_back('\r');
}

/* The whole model, its volume and its two files, run outside the test
 * runner as the fuzz targets run it. */
class Banc : public lorvo_test::WholeVolumeTest {
public:
    void TestBody() override {}
    bool monte()
    {
        SetUp();
        if (HasFailure())
            return false;
        for (int pages : {kPages, kPagesLarge}) {
            MContext c;
            Fichier *f = volume.new_model(&c);
            if (!f)
                return false;
            const std::vector<std::string> l = lignes_modele(pages);
            for (OSErr e : lorvo_test::send_lines(&c, l))
                if (e != noErr)
                    return false;
            FiModifSyntax(f);
            if (!volume.save_as(f, fichier(pages)))
                return false;
            lorvo_test::close_all_documents();
            vide();
        }
        return true;
    }
    void demonte() { TearDown(); }
    /* The model file of n pages, or its side file with "%model". */
    static std::string fichier(int pages, const char *nom = "model") { return nom + std::to_string(pages); }
    static std::size_t objets(int pages)
    {
        return std::size_t{kPlaces} + static_cast<std::size_t>(pages) * (1 + kPlacesPage);
    }
    void vide()
    {
        take_console();
    }

    /* The best time of each step of the model file's round: opening the
     * file, opening its pages, saving it. */
    struct Etapes {
        lg_bench::Best ouverture, pages, enregistrement;
    };

    /* Opens the model, every page, and saves it; leaves it open. Each
     * step's time goes to *etapes if given. */
    bool rouvre_et_enregistre(int pages, Fichier **ouvert, Etapes *etapes = nullptr)
    {
        MContext c;
        Fichier *f = nullptr;
        const double ouverture = lg_bench::elapsed_ns([&] { f = volume.open_model(&c, fichier(pages)); });
        if (!f)
            return false;
        const double pagesOuvertes = lg_bench::elapsed_ns([&] { lorvo_test::open_boxes(FiGetMainPage(f)); });
        *ouvert = f;
        bool enregistre = false;
        const double enregistrement =
            lg_bench::elapsed_ns([&] { enregistre = FlEnregistrer(FiGetFile(f), f) == 1; });
        if (etapes) {
            etapes->ouverture.add(ouverture);
            etapes->pages.add(pagesOuvertes);
            etapes->enregistrement.add(enregistrement);
        }
        return enregistre;
    }

    /* Composes every line the save writes, closes the model it composes
     * (its pages' windows would stand under the new ones: the model file's
     * round opens its pages over no other document), writes, flushes and
     * reads the lines, and parses them into a new document; leaves that one
     * open. The model it composes is open and its pages too. Answers the
     * time of all but the closing; the flush's goes to *flush. The source's
     * objects, as described, go to *avant if given. */
    bool en_memoire(Fichier *source, Fichier **nouveau, double *flush, Temps *temps,
                    std::string *objetsPrincipaux = nullptr, std::vector<std::string> *avant = nullptr)
    {
        const Temps composition = chronometre([&] { compose(source, objetsPrincipaux); });
        if (avant)
            *avant = lorvo_test::describe(FiGetMainPage(source));
        lorvo_test::close_all_documents();
        vide();
        bool bon = bon_compose_;
        const Temps lecture = chronometre([&] { bon = relit(nouveau, flush) && bon; });
        temps->mur = composition.mur + lecture.mur;
        temps->cpu = composition.cpu + lecture.cpu;
        return bon;
    }

    /* The lines the save writes, into the buffer, and where each page's
     * window lines lie in it. */
    void compose(Fichier *source, std::string *objetsPrincipaux)
    {
        tampon_.clear();
        fenetres_.clear();
        std::string &tampon = tampon_;
        g_tampon = &tampon;
        MContext c;
        McInitMContextFromFichier(&c, source);
        FiTransFormalism(&c, en_tampon, source);
        FiTransWindow(&c, en_tampon, source);
        const std::size_t debutObjets = tampon.size();
        Feuille *principale = FiGetMainPage(source);
        /* The file's choice of lines: no default attribute is written. */
        g_ToClipboard = 1;
        debutObjets_ = debutObjets;
        bool bon = PrTransObjets(&c, en_tampon, principale, true) == noErr;
        if (objetsPrincipaux)
            *objetsPrincipaux = tampon.substr(debutObjets);
        std::vector<Objet> boites;
        auto collecte = [&boites](Objet o) { boites.push_back(o); };
        FeScanObjects(principale, kFeMasqueBoites, chaque<decltype(collecte)>,
                      reinterpret_cast<std::intptr_t>(&collecte));
        std::vector<std::pair<std::size_t, std::size_t>> &fenetres = fenetres_;
        for (Objet b : boites) {
            Feuille *page = ObGetFeuille(b);
            if (!page) {
                bon = false;
                break;
            }
            const std::string cd = "CD(" + std::to_string(ObGetIdent(b)) + ")";
            en_tampon(&c, cd.data(), static_cast<SInt32>(cd.size()));
            const std::size_t debutFenetre = tampon.size();
            FeTransFirstWindow(&c, en_tampon, page);
            fenetres.emplace_back(debutFenetre, tampon.size());
            bon = PrTransObjets(&c, en_tampon, page, true) == noErr && bon;
            en_tampon(&c, "CD(0)", 5);
        }
        g_ToClipboard = 0;
        g_tampon = nullptr;
        bon_compose_ = bon;
    }

    /* Writes, flushes and reads the buffer, and parses it into a new
     * document made from the formalism file. */
    bool relit(Fichier **nouveau, double *flush)
    {
        const std::string &tampon = tampon_;
        const std::vector<std::pair<std::size_t, std::size_t>> &fenetres = fenetres_;
        const std::size_t debutObjets = debutObjets_;
        bool bon = true;
        const std::string chemin = volume.path("memory");
        const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        bon = fd >= 0 && ::write(fd, tampon.data(), tampon.size()) == static_cast<ssize_t>(tampon.size()) && bon;
        *flush = lg_bench::elapsed_ns([&] { bon = bon && ::fsync(fd) == 0; });
        std::string lu(tampon.size(), '\0');
        bon = bon && ::lseek(fd, 0, SEEK_SET) == 0 &&
              ::read(fd, lu.data(), lu.size()) == static_cast<ssize_t>(lu.size());
        if (fd >= 0)
            ::close(fd);

        /* The formalism and the main view come from the formalism file;
         * the objects and pages from the buffer read back. */
        MContext r;
        Fichier *f = volume.new_model(&r);
        *nouveau = f;
        if (!f)
            return false;
        Fenetre *vuePrincipale = FeGetLastSelectedFenetre(FiGetMainPage(f));
        if (!vuePrincipale)
            return false;
        MContext lecteurFenetre;
        McInitMContextFromFichier(&lecteurFenetre, f);
        HiWindowRecord fenetre;
        McSetRefCon(&lecteurFenetre, &fenetre);
        auto prochaineFenetre = fenetres.begin();
        std::size_t lues = 0;
        for (std::size_t debut = debutObjets; debut < lu.size();) {
            std::size_t fin = lu.find('\r', debut);
            if (fin == std::string::npos)
                fin = lu.size();
            const char *ligne = lu.data() + debut;
            const SInt32 longueur = static_cast<SInt32>(fin - debut);
            while (prochaineFenetre != fenetres.end() && debut >= prochaineFenetre->second)
                ++prochaineFenetre;
            if (longueur == 5 && std::memcmp(ligne, "CD(0)", 5) == 0) {
                /* The page's end: the next page is read from the main
                 * page, as opening the boxes one after the other reads
                 * them, without raising its window in front of each. */
                McSetFenetre(&r, vuePrincipale);
                McSetFeuille(&r, FnGetFeuille(vuePrincipale));
                FnSetDestination(vuePrincipale);
            } else if (prochaineFenetre != fenetres.end() && debut >= prochaineFenetre->first) {
                if (debut == prochaineFenetre->first)
                    HiResetWindowRecord(&fenetre);
                bon = HiVekoWPWI(&lecteurFenetre, ligne, longueur) == noErr && bon;
                if (fin + 1 >= prochaineFenetre->second)
                    lues += fenetre.fenetreTrouvee;
            } else {
                g_CommandFrom = kFromFile;
                bon = DaReceptionMessage(&r, ligne, longueur) == noErr && bon;
            }
            debut = fin + 1;
        }
        FnSetDestination(nullptr);
        /* Every page's window was read. */
        bon = bon && lues == fenetres.size();
        g_CommandFrom = kFromUser;
        return bon;
    }

    lorvo_test::WholeVolume &volume = volume_;

private:
    std::string tampon_;
    /* Where each page's window lines lie in the buffer. */
    std::vector<std::pair<std::size_t, std::size_t>> fenetres_;
    std::size_t debutObjets_ = 0;
    bool bon_compose_ = false;
};

/* Rounds of: the in-memory baseline, the 500-page model file and the
 * 1,000-page one, in an order that changes from round to round. */
void BM_SaveAndReopen(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok) {
        state.SkipWithError("no X server");
        return;
    }
    Banc banc;
    if (!banc.monte()) {
        state.SkipWithError("the models could not be made and saved");
        banc.demonte();
        return;
    }
    /* Once: the baseline composes exactly the data fork the save writes,
     * and both read back the same model object by object. */
    {
        Fichier *f = nullptr, *m = nullptr;
        std::string objets;
        const bool fichierBon = banc.rouvre_et_enregistre(kPages, &f);
        double flush = 0;
        Temps t;
        std::vector<std::string> avant;
        const bool memoireBon = fichierBon && banc.en_memoire(f, &m, &flush, &t, &objets, &avant);
        const bool memes = memoireBon && avant == lorvo_test::describe(FiGetMainPage(m));
        const bool donnees = objets == lorvo_test::read_file(banc.volume.path(Banc::fichier(kPages)));
        const bool tous = avant.size() == Banc::objets(kPages);
        lorvo_test::close_all_documents();
        banc.vide();
        if (!fichierBon || !memoireBon || !memes || !donnees || !tous) {
            state.SkipWithError("the baseline and the model file do not read the same model");
            banc.demonte();
            return;
        }
    }
    bool bon = true;
    Banc::Etapes etapes;
    auto fichier = [&](int pages) {
        Fichier *f = nullptr;
        Banc::Etapes *e = pages == kPages ? &etapes : nullptr;
        const Temps t = chronometre([&] { bon = banc.rouvre_et_enregistre(pages, &f, e) && bon; });
        lorvo_test::close_all_documents();
        banc.vide();
        return t;
    };
    double flush = 0;
    auto memoire = [&] {
        Fichier *source = nullptr;
        bon = banc.rouvre_et_enregistre(kPages, &source) && bon;
        Fichier *m = nullptr;
        Temps t;
        bon = banc.en_memoire(source, &m, &flush, &t) && bon;
        lorvo_test::close_all_documents();
        banc.vide();
        return t;
    };
    lg_bench::Ratios ratio, unflushed, cpu, growth, growthCpu;
    lg_bench::Best base, subj, large;
    int round = 0;
    for (auto _ : state) {
        Temps t[3];
        for (int i = 0; i < 3; ++i) {
            switch ((round + i) % 3) {
            case 0: t[0] = memoire(); break;
            case 1: t[1] = fichier(kPages); break;
            default: t[2] = fichier(kPagesLarge); break;
            }
        }
        ratio.add(t[1].mur / t[0].mur);
        unflushed.add(t[1].mur / (t[0].mur - flush));
        cpu.add(t[1].cpu / t[0].cpu);
        growth.add(t[2].mur / t[1].mur);
        growthCpu.add(t[2].cpu / t[1].cpu);
        base.add(t[0].mur);
        subj.add(t[1].mur);
        large.add(t[2].mur);
        ++round;
    }
    if (!bon)
        state.SkipWithError("a save, a reopening or the baseline failed");
    state.counters["bytes"] = static_cast<double>(
        lorvo_test::read_file(banc.volume.path(Banc::fichier(kPages))).size() +
        lorvo_test::read_file(banc.volume.path(Banc::fichier(kPages, "%model"))).size());
    state.counters["baseline_ms"] = base.best / 1e6;
    state.counters["subject_ms"] = subj.best / 1e6;
    state.counters["subject_1000_pages_ms"] = large.best / 1e6;
    state.counters["subject_open_ms"] = etapes.ouverture.best / 1e6;
    state.counters["subject_pages_ms"] = etapes.pages.best / 1e6;
    state.counters["subject_save_ms"] = etapes.enregistrement.best / 1e6;
    ratio.report(state, "ratio", 2);
    unflushed.report(state, "ratio_unflushed", 0);
    cpu.report(state, "ratio_cpu", 0);
    growth.report(state, "growth", 2.2);
    growthCpu.report(state, "growth_cpu", 0);
    banc.demonte();
}
BENCHMARK(BM_SaveAndReopen)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

/* Opening a model as its user waits for it: the real lorvo started with
 * -open on a model file, on an X server with the Motif window manager of
 * the benchmark's own, in a fresh process each round, timed from its start
 * until its window is drawn and it has gone quiet. Against a plain program
 * doing the same work in a fresh process too (bench_open_plain: the data
 * fork read at once, a plain graph of its objects, their shapes drawn with
 * Xlib in a window of the same size).
 *
 * The time of a round is the processor time of the program and of the X
 * server together: the server draws what both ask of it, and the wall time
 * of a start on a shared machine says more of the machine than of the
 * program. The program's own start (its resources, its windows, Motif's)
 * is the time of an empty model of the same formalism opened the same way:
 * the growth rows take it off, so that they speak of the model.
 *
 * The models: "flat", n objects on one page, half nodes (places, each
 * named, and transitions on a chequerboard) and half arcs, each from a
 * place to a neighbouring transition; "pages", the same with a box for
 * every hundred objects, each with a port and a page of its own holding
 * the inner port, a place and an arc between them (five objects a box).
 *
 *   ratio      program / plain at 100,000 objects (goal 10)
 *   growth     (program at 100,000 - empty) / 10 (program at 10,000 - empty),
 *              from the best round of each (goal 1.3: linear in the model)
 *
 * BM_OpenRefused opens a model file of 4,000 lines that the program refuses
 * (each one written on the console as it is refused) against the same
 * number of nodes it accepts: no like-for-like plain program refuses
 * lines, so its row gives the refused open's time above an empty model's
 * per line, with no goal; the counters give the whole times (a user waits
 * for refused_4k_ms, to stay well under a second). Its growth row opens
 * 20,000 refused lines too: a line's cost once the console is full over
 * its cost while it fills, (20,000 above empty) / 5 (4,000 above empty),
 * from the best round of each (goal 2: a line costs the same whatever the
 * console holds).
 *
 * BM_Paste pastes 1,000 and 10,000 objects of the flat model (copied from
 * a model of their own) into an empty model of the editor as the program
 * links it, in this process, routing to the end: its growth is the time at
 * 10,000 over ten times the time at 1,000 (goal 1.3). */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/routing.h"

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPetit = 10000;
constexpr int kGrand = 100000;
constexpr int kRefusees = 4000;
constexpr int kRefuseesGrand = 20000;

std::string n(long v)
{
    return std::to_string(v);
}

/* The lines of the flat model of that many objects, identifiers from
 * `premier` on, shifted by (dv, dh); the next free identifier goes to
 * *suivant. */
std::vector<std::string> plat(int objets, UInt32 premier = 1, UInt32 *suivant = nullptr)
{
    const int noeuds = objets / 2, arcs = objets - noeuds;
    const int colonnes = std::max(2, static_cast<int>(std::ceil(std::sqrt(noeuds))));
    const int pas = std::min(140, 32000 / colonnes);
    std::vector<std::string> l;
    auto id = [&](int i) { return premier + static_cast<UInt32>(i); };
    for (int i = 0; i < noeuds; ++i) {
        const int r = i / colonnes, c = i % colonnes;
        const bool place = (r + c) % 2 == 0;
        l.push_back(std::string(place ? "CN(7:Place12," : "CN(7:Trans13,") + n(id(i)) + ")");
        if (place) {
            const std::string nom = "p" + n(i);
            l.push_back("CT(4:name," + n(id(i)) + "," + n(long(nom.size())) + ":" + nom + ")");
        }
        l.push_back("PO(" + n(id(i)) + "," + n(20 + r * pas) + "," + n(20 + c * pas) + ")");
    }
    /* Arcs numbered from the next hundred thousand: 99999 means no
     * object. */
    UInt32 a = (id(noeuds) / 100000 + 1) * 100000 + 1;
    int faits = 0;
    /* Each place to its transitions right, below, left and above, until
     * the arcs are made. */
    for (int tour = 0; tour < 4 && faits < arcs; ++tour)
        for (int i = 0; i < noeuds && faits < arcs; ++i) {
            const int r = i / colonnes, c = i % colonnes;
            if ((r + c) % 2 != 0)
                continue;
            const int dr[] = {0, 1, 0, -1}, dc[] = {1, 0, -1, 0};
            const int r2 = r + dr[tour], c2 = c + dc[tour], j = r2 * colonnes + c2;
            if (r2 < 0 || c2 < 0 || c2 >= colonnes || j >= noeuds)
                continue;
            l.push_back("CA(3:Arc," + n(a++) + "," + n(id(i)) + "," + n(id(j)) + ")");
            ++faits;
        }
    if (suivant)
        *suivant = a;
    return l;
}

/* The flat model of 95% of the objects and boxes for the rest: on the
 * main page each box with its port; on its page (inline, as the platform
 * sends it) the inner port, a place and the arc between them. */
/* A page is three resources of the side file, whose map holds a few
 * thousand: a thousand pages at most. */
int boites(int objets)
{
    return objets / 100;
}

std::vector<std::string> pages(int objets)
{
    const int boites = ::boites(objets);
    UInt32 id = 1;
    std::vector<std::string> l = plat(objets - boites * 5, 1, &id);
    const int colonnes = std::max(2, static_cast<int>(std::ceil(std::sqrt(boites))));
    std::vector<UInt32> ids;
    for (int b = 0; b < boites; ++b) {
        const UInt32 boite = id++, port = id++;
        ids.push_back(boite);
        const int v = 20 + (b / colonnes) * 140, h = 20 + (b % colonnes) * 140;
        l.push_back("CB(3:Box," + n(boite) + ",-" + n(b + 2) + ")");
        l.push_back("PO(-1," + n(boite) + "," + n(v) + "," + n(h) + "," + n(v + 60) + "," + n(h + 80) + ")");
        l.push_back("CP(4:Port," + n(port) + ")");
        l.push_back("AP(" + n(port) + "," + n(boite) + ",1" + n(port) + ")");
    }
    for (UInt32 boite : ids) {
        const UInt32 port = boite + 1;
        l.push_back("CD(" + n(boite) + ")");
        l.push_back("CP(4:Port,1" + n(port) + ")");
        l.push_back("CN(7:Place12,2" + n(port) + ")");
        l.push_back("PO(2" + n(port) + ",40,40)");
        l.push_back("CA(3:Arc,3" + n(port) + ",1" + n(port) + ",2" + n(port) + ")");
        l.push_back("CD(0)");
    }
    return l;
}

/* The processor time, in nanoseconds, of every thread of a process. */
double cpu_ns(pid_t pid)
{
    double total = 0;
    const std::string taches = "/proc/" + n(pid) + "/task";
    DIR *d = ::opendir(taches.c_str());
    if (!d)
        return -1;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream f(taches + "/" + e->d_name + "/schedstat");
        double t = 0;
        if (f >> t)
            total += t;
    }
    ::closedir(d);
    return total;
}

pid_t pid_lu(const std::string &fichier)
{
    std::ifstream f(fichier);
    long p = -1;
    f >> p;
    return static_cast<pid_t>(p);
}

/* The editor as the program links it, in this process: the model files,
 * made once and carried out as plain files, after which the editor closes
 * its documents. */
class Fabrique : public lorvo_test::ModelFiles {
public:
    void TestBody() override {}
    bool monte()
    {
        SetUp();
        return !HasFailure();
    }
    void demonte() { TearDown(); }
    bool ecrit(const std::vector<std::string> &lignes, const std::string &chemin, int fenetres = 1)
    {
        return write_model(lignes, chemin) && lorvo_test::make_graphic(chemin, fenetres) &&
               lorvo_test::hide_palette(chemin);
    }
    lorvo_test::WholeVolume &volume = volume_;
};

struct Session {
    lorvo_test::E2eSession s;
    pid_t serveur = -1;
    bool ok = false;
    Session()
    {
        ok = s.up(true);
        serveur = pid_lu(s.server_dir() + "/pid");
        s.use_program(LORVO_PROGRAM);
    }
};

/* The program's processor time and the server's, from its start until its
 * window shows and neither has worked for a quarter of a second; -1 when
 * the window never showed. */
double ouvre(Session &x, const std::string &fichier, const std::string &fenetre)
{
    const double serveur0 = cpu_ns(x.serveur);
    if (!x.s.start({"-open", fichier}))
        return -1;
    const pid_t pid = x.s.pid();
    if (!x.s.wait_window(fenetre, nullptr, 300000)) {
        std::fprintf(stderr, "%s: %s\n", fenetre.c_str(), x.s.why().c_str());
        x.s.kill_now();
        return -1;
    }
    double dernier = cpu_ns(pid) + cpu_ns(x.serveur) - serveur0;
    int calmes = 0;
    while (calmes < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const double t = cpu_ns(pid) + cpu_ns(x.serveur) - serveur0;
        if (t - dernier < 0.5e6) {
            ++calmes;
        } else {
            calmes = 0;
            dernier = t;
        }
    }
    x.s.kill_now();
    return dernier;
}

/* The plain program's processor time and the server's, to its end; -1
 * when it failed. */
double plaine(Session &x, const std::string &fichier)
{
    const double serveur0 = cpu_ns(x.serveur);
    const pid_t p = fork();
    if (p == 0) {
        setenv("DISPLAY", x.s.display().c_str(), 1);
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(LORVO_PLAIN, LORVO_PLAIN, fichier.c_str(), "600", "500", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (p < 0 || wait4(p, &status, 0, &ru) != p || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double client = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e9 +
                          static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e3;
    return client + cpu_ns(x.serveur) - serveur0;
}

/* The server of the editor in this process, one for every benchmark: a
 * second start in its folder would end the first. */
lg_bench::XvfbServer &serveur()
{
    static lg_bench::XvfbServer s;
    return s;
}

/* The editor writes no line it refuses: the refused model is the accepted
 * one with its nodes' type renamed to one the formalism lacks (a name of
 * the same length), its side file copied as it is. */
bool refusees(const std::string &dossier, const std::string &de, const std::string &vers, int nombre)
{
    auto lire = [](const std::string &chemin, std::string *octets) {
        std::ifstream in(chemin, std::ios::binary);
        octets->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return static_cast<bool>(in) || in.eof();
    };
    auto ecrire = [](const std::string &chemin, const std::string &octets) {
        std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
        out << octets;
        return static_cast<bool>(out);
    };
    std::string donnees, cote;
    if (!lire(dossier + "/" + de, &donnees) || !lire(dossier + "/%" + de, &cote) || cote.empty())
        return false;
    const std::string avant = "CN(7:Place12,", apres = "CN(7:Nowhere,";
    int changes = 0;
    for (std::size_t at = donnees.find(avant); at != std::string::npos; at = donnees.find(avant, at)) {
        donnees.replace(at, avant.size(), apres);
        ++changes;
    }
    return changes == nombre && ecrire(dossier + "/" + vers, donnees) && ecrire(dossier + "/%" + vers, cote);
}

struct Modeles {
    std::string dossier;
    bool ok = false;
};

/* The model files of both kinds at both sizes, and the empty one, in a
 * folder of the benchmark's own. */
Modeles &modeles()
{
    static Modeles m;
    static bool fait = false;
    if (fait)
        return m;
    fait = true;
    static lorvo_test::TempDir dossier;
    m.dossier = dossier.path();
    Fabrique f;
    if (!f.monte())
        return m;
    bool ok = f.ecrit({}, m.dossier + "/empty");
    std::vector<std::string> acceptees;
    for (int i = 0; i < kRefuseesGrand; ++i) {
        acceptees.push_back("CN(7:Place12," + n(i + 1) + ")");
        if (i + 1 == kRefusees)
            ok = ok && f.ecrit(acceptees, m.dossier + "/accepted") &&
                 refusees(m.dossier, "accepted", "refused", kRefusees);
    }
    ok = ok && f.ecrit(acceptees, m.dossier + "/accepted20k") &&
         refusees(m.dossier, "accepted20k", "refused20k", kRefuseesGrand);
    for (int taille : {kPetit, kGrand}) {
        ok = ok && f.ecrit(plat(taille), m.dossier + "/flat" + n(taille));
        ok = ok && f.ecrit(pages(taille), m.dossier + "/pages" + n(taille), 1 + boites(taille));
    }
    f.demonte();
    m.ok = ok;
    return m;
}

/* The benchmark's X server and its model files, or the round skipped with
 * the reason. */
Modeles *modeles_prets(benchmark::State &state)
{
    if (!serveur().ok) {
        state.SkipWithError("no X server");
        return nullptr;
    }
    Modeles &m = modeles();
    if (!m.ok) {
        state.SkipWithError("the model files could not be made");
        return nullptr;
    }
    return &m;
}

bool session_prete(benchmark::State &state, const Session &x)
{
    if (!x.ok || x.serveur <= 0) {
        state.SkipWithError("no X server for the program");
        return false;
    }
    return true;
}

void ouverture(benchmark::State &state, const std::string &genre)
{
    Modeles *pret = modeles_prets(state);
    if (!pret)
        return;
    Modeles &m = *pret;
    Session x;
    if (!session_prete(state, x))
        return;
    auto chemin = [&](const std::string &nom) { return m.dossier + "/" + nom; };
    const std::string petit = genre + n(kPetit), grand = genre + n(kGrand);
    lg_bench::Ratios ratio, growth;
    lg_bench::Best vide, p, g, base;
    bool bon = true;
    int tour = 0;
    for (auto _ : state) {
        double t[4] = {};
        for (int i = 0; i < 4; ++i) {
            switch ((tour + i) % 4) {
            case 0: t[0] = ouvre(x, chemin("empty"), "empty.root.1"); break;
            case 1: t[1] = ouvre(x, chemin(petit), petit + ".root.1"); break;
            case 2: t[2] = ouvre(x, chemin(grand), grand + ".root.1"); break;
            default: t[3] = plaine(x, chemin(grand)); break;
            }
        }
        ++tour;
        if (std::any_of(std::begin(t), std::end(t), [](double v) { return v <= 0; })) {
            bon = false;
            break;
        }
        ratio.add(t[2] / t[3]);
        vide.add(t[0]);
        p.add(t[1]);
        g.add(t[2]);
        base.add(t[3]);
    }
    if (!bon) {
        state.SkipWithError("an open or the plain program failed");
        return;
    }
    /* The model's share of a start is a small difference of two large
     * times at 10,000 objects: a round's own noise would swamp it, so the
     * growth comes from the best round of each. */
    growth.add((g.best - vide.best) / (10 * std::max(1e6, p.best - vide.best)));
    state.counters["empty_ms"] = vide.best / 1e6;
    state.counters["subject_10k_ms"] = p.best / 1e6;
    state.counters["subject_100k_ms"] = g.best / 1e6;
    state.counters["baseline_100k_ms"] = base.best / 1e6;
    ratio.report(state, "ratio", 10);
    growth.report(state, "growth", 1.3);
}

void BM_OpenFlat(benchmark::State &state)
{
    ouverture(state, "flat");
}
BENCHMARK(BM_OpenFlat)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OpenPages(benchmark::State &state)
{
    ouverture(state, "pages");
}
BENCHMARK(BM_OpenPages)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OpenRefused(benchmark::State &state)
{
    Modeles *pret = modeles_prets(state);
    if (!pret)
        return;
    Modeles &m = *pret;
    Session x;
    if (!session_prete(state, x))
        return;
    lg_bench::Best vide, refuse, accepte, refuse_grand;
    lg_bench::Ratios au_dela, growth;
    int tour = 0;
    for (auto _ : state) {
        double t[4] = {};
        for (int i = 0; i < 4; ++i) {
            switch ((tour + i) % 4) {
            case 0: t[0] = ouvre(x, m.dossier + "/empty", "empty.root.1"); break;
            case 1: t[1] = ouvre(x, m.dossier + "/refused", "refused.root.1"); break;
            case 2: t[2] = ouvre(x, m.dossier + "/accepted", "accepted.root.1"); break;
            default: t[3] = ouvre(x, m.dossier + "/refused20k", "refused20k.root.1"); break;
            }
        }
        ++tour;
        if (std::any_of(std::begin(t), std::end(t), [](double v) { return v <= 0; })) {
            state.SkipWithError("an open failed");
            return;
        }
        vide.add(t[0]);
        refuse.add(t[1]);
        accepte.add(t[2]);
        refuse_grand.add(t[3]);
        au_dela.add(std::max(0.0, t[1] - t[0]));
        /* The growth comes from the best round of each. */
        growth.add((refuse_grand.best - vide.best) /
                   (kRefuseesGrand / kRefusees * std::max(1e6, refuse.best - vide.best)));
    }
    state.counters["empty_ms"] = vide.best / 1e6;
    state.counters["refused_4k_ms"] = refuse.best / 1e6;
    state.counters["accepted_4k_ms"] = accepte.best / 1e6;
    state.counters["refused_20k_ms"] = refuse_grand.best / 1e6;
    lg_bench::report_no_baseline(state, "refused_line", au_dela, kRefusees);
    growth.report(state, "refused_growth", 2.0);
}
BENCHMARK(BM_OpenRefused)->Iterations(5)->Unit(benchmark::kMillisecond);

/* A paste of a model of n flat objects, made, all selected and copied,
 * into an empty model of the same formalism, routed to the end. */
class Colle : public Fabrique {
public:
    /* The paste's time; -1 when a step failed. */
    double colle(int objets)
    {
        MContext c1;
        Fichier *source = volume_.new_model(&c1);
        if (!source)
            return -1;
        for (OSErr e : lorvo_test::send_lines(&c1, plat(objets)))
            if (e != noErr)
                return -1;
        Fenetre *vue = FeGetLastSelectedFenetre(FiGetMainPage(source));
        EventRecord e{};
        e.what = keyDown;
        FnToutSelectionner(vue);
        /* Saved, so that closing asks nothing. */
        if (!vue || DrCopier(vue, &e) != noErr || !volume_.save_as(source, "source"))
            return -1;
        lorvo_test::close_all_documents();
        MContext c2;
        Fichier *cible = volume_.new_model(&c2);
        if (!cible)
            return -1;
        Feuille *page = FiGetMainPage(cible);
        Fenetre *dest = FeGetLastSelectedFenetre(page);
        if (!dest)
            return -1;
        const double t = lg_bench::elapsed_ns([&] {
            DrColler(dest, &e);
            RtWaitEndRouting(page);
        });
        const bool tous = static_cast<int>(lorvo_test::describe(page).size()) >= objets;
        if (!volume_.save_as(cible, "pasted"))
            return -1;
        lorvo_test::close_all_documents();
        take_console();
        return tous ? t : -1;
    }
};

void BM_Paste(benchmark::State &state)
{
    if (!serveur().ok) {
        state.SkipWithError("no X server");
        return;
    }
    Colle banc;
    if (!banc.monte()) {
        state.SkipWithError("the editor did not start");
        banc.demonte();
        return;
    }
    lg_bench::Ratios growth;
    lg_bench::Best petit, grand;
    int tour = 0;
    bool bon = true;
    for (auto _ : state) {
        double t[2];
        for (int i = 0; i < 2; ++i) {
            const int k = (tour + i) % 2;
            t[k] = banc.colle(k ? 10000 : 1000);
        }
        ++tour;
        if (t[0] <= 0 || t[1] <= 0) {
            bon = false;
            break;
        }
        growth.add(t[1] / (10 * t[0]));
        petit.add(t[0]);
        grand.add(t[1]);
    }
    banc.demonte();
    if (!bon) {
        state.SkipWithError("a paste failed");
        return;
    }
    state.counters["paste_1k_ms"] = petit.best / 1e6;
    state.counters["paste_10k_ms"] = grand.best / 1e6;
    growth.report(state, "growth", 1.3);
}
BENCHMARK(BM_Paste)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

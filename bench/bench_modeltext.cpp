/* A model as command lines, read and written, against plain baselines
 * measured in the same run.
 *
 * The model: a third of its objects are nodes ("CN(5:Place,i)"), the rest
 * arcs between them ("CA(3:Arc,id,from,to)"), as the round-trip tests make
 * it.
 *
 * Loading: each line goes through the reception chain into a real sheet of
 * real nodes and arcs. Its yardstick is a plain graph builder that reads the
 * same lines with the same argument readers and builds the smallest graph
 * that checks what the chain checks: vectors of nodes and arcs, a hash map
 * from identifier to object, the type's name and both ends of each arc
 * checked, and each node's list of its arcs; it draws nothing. The chain's
 * reading is timed from its first line to the end of the file's reading
 * (FnFinLectureFichier), every line through the same calls as a model
 * file's (each announced a few lines before it is handed); the document's
 * opening to its views that follows it
 * (FiFinRoutage: the document let go and its graph window's one drawing of
 * the sheet) is timed apart. "ratio" is the reading's time over the graph
 * builder's, round by round (goal: within 5); "ratio_shown" is the
 * reading's and the opening's together over the graph builder's (shown
 * only: the window's drawing has its own benchmark, bench_redraw);
 * "ratio_tokenizer" is the reading's time over a bare tokenizer that only
 * reads and stores each line's arguments (shown only). The chain and the
 * graph builder also load the model at a tenth of its size: "growth" is the
 * reading's time per object at full size over its time per object at a
 * tenth (1 is linear; goal: within 1.5), "growth_plain" the same for the
 * graph builder, which shows what the machine's caches alone do to a
 * larger model; "subject_ns_tenth" and "plain_graph_ns_tenth" are their
 * best times per object at a tenth. "subject_ns" is the reading's best time
 * per object at full size, "subject_shown_ns" the best of the reading's and
 * the opening's together. "bytes_per_object" is what the loaded model holds
 * of the C heap, per object (the Memory Manager's blocks and the lists'
 * slabs included);
 * of it, "handle_bytes_per_object" are the Memory Manager's blocks (the
 * objects' handle blocks with their headers, and the master pointers).
 * "bytes_per_object_plain" is the C heap the plain graph holds per object.
 *
 * Writing: the sheet's writer hands each line to a sink that appends it to a
 * buffer; the baseline composes the same bytes with snprintf from the
 * tokenizer's arrays and hands them to the same sink. Both outputs are
 * compared, byte for byte, before anything is reported. "ratio" is the
 * writer's time over snprintf's, round by round (goal: within 2).
 *
 * Each iteration runs its sides in rounds, changing which goes first.
 * Building and freeing sheets are not timed. Each loading round, of the
 * chain, the graph builder or the tokenizer, at either size, runs in a
 * child process forked for it from the same parent, which never starts the
 * editor: no side reads on a heap that another side's round has shaped (the
 * Memory Manager's blocks and the lists' slabs a read model leaves, or a
 * freed graph's vectors), and each round's memory is the process's own, as
 * when a model is opened in a program just started. The chain's children
 * start the editor each, before their reading is timed.
 *
 * The editor is the program's whole, started as its shell suites start it
 * on an Xvfb of the benchmark's own (tests/common/xvfb.sh): each model is
 * read into a new document shown in its graph window, as a model file's
 * reading shows it, through the real chain, views, routing and text tool.
 * The document is held while its lines are read, as a model file's is, and
 * the reading ends with the window's one drawing of the model, timed apart
 * from the reading: the nodes are placed at random inside the window, so
 * every object of the model is drawn. Opening and closing the documents are
 * not timed. */
#include "tests/shell/graph_document.h"
#include "tests/shell/tool_choice.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/fichier.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "toolbox/core/slab.h"

#include <mac/Memory.h>

#include "bench_editor.h"
#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using lg_bench::Best;
using lg_bench::elapsed_ns;
using lg_bench::Rounds;

constexpr int kObjects = 100000;

/* The k-th identifier handed out: 99999 says "no identifier", and a line
 * that names it is refused. */
int ident(int k)
{
    return k < 99999 ? k : k + 1;
}

/* The lines of a model of n objects. */
std::vector<std::string> make_model(int n)
{
    const int nodes = n / 3, arcs = n - nodes;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= nodes; i++)
        lines.push_back("CN(5:Place," + std::to_string(ident(i)) + ")");
    for (int j = 0; j < arcs; j++)
        lines.push_back("CA(3:Arc," + std::to_string(ident(nodes + 1 + j)) + "," +
                        std::to_string(ident(1 + j % nodes)) + "," + std::to_string(ident(1 + (j * 7 + 3) % nodes)) +
                        ")");
    return lines;
}

/* What the tokenizer keeps of a line. */
struct Record {
    char keyword[2];
    const char *type;
    SInt32 typeLength;
    SInt32 ident, from, to;
};

/* Reads one line as the chain's first step does (remembered for the
 * readers, keyword, arguments) and stores what it read. */
bool tokenize(const std::string &line, std::vector<Record> &out)
{
    CaSauveCommande(line.data(), static_cast<SInt32>(line.size()));
    if (line.size() < 3 || line[2] != '(')
        return false;
    Record r{{line[0], line[1]}, nullptr, 0, 0, 0, 0};
    const char *c = line.data() + 3;
    if (!CaGetChaine(&c, &r.type, &r.typeLength) || !CaSauteVirgule(&c) || !CaGetNumerique(&c, &r.ident))
        return false;
    if (r.keyword[1] == 'A' &&
        (!CaSauteVirgule(&c) || !CaGetNumerique(&c, &r.from) || !CaSauteVirgule(&c) || !CaGetNumerique(&c, &r.to)))
        return false;
    if (!CaSauteFermante(&c))
        return false;
    out.push_back(r);
    return true;
}

/* The smallest graph that the lines make: what the chain checks, in plain
 * containers. */
struct PlainGraph {
    struct Node {
        const char *type;
        SInt32 typeLength;
        SInt32 ident;
        std::vector<std::uint32_t> arcs;
    };
    struct Arc {
        const char *type;
        SInt32 typeLength;
        SInt32 ident;
        std::uint32_t from, to;
    };
    std::vector<Node> nodes;
    std::vector<Arc> arcs;
    /* An identifier's object: a node's index, or an arc's with the top bit. */
    std::unordered_map<SInt32, std::uint32_t> objects;
    static constexpr std::uint32_t kArcBit = 0x80000000u;

    static bool is(const char *type, SInt32 length, const char *name)
    {
        return static_cast<std::size_t>(length) == std::strlen(name) && std::memcmp(type, name, std::strlen(name)) == 0;
    }
    const Node *node(SInt32 ident) const
    {
        const auto it = objects.find(ident);
        return it == objects.end() || (it->second & kArcBit) ? nullptr : &nodes[it->second];
    }

    /* Reads one line as the tokenizer does and adds its object; false, and
     * nothing added, for a line the chain would refuse. */
    bool add(const std::string &line)
    {
        CaSauveCommande(line.data(), static_cast<SInt32>(line.size()));
        if (line.size() < 3 || line[0] != 'C' || line[2] != '(')
            return false;
        const char *c = line.data() + 3;
        const char *type;
        SInt32 typeLength, ident, from = 0, to = 0;
        if (!CaGetChaine(&c, &type, &typeLength) || !CaSauteVirgule(&c) || !CaGetNumerique(&c, &ident))
            return false;
        const bool arc = line[1] == 'A';
        if (arc && (!CaSauteVirgule(&c) || !CaGetNumerique(&c, &from) || !CaSauteVirgule(&c) ||
                    !CaGetNumerique(&c, &to)))
            return false;
        if (!CaSauteFermante(&c) || !is(type, typeLength, arc ? "Arc" : "Place"))
            return false;
        if (objects.count(ident))
            return false;
        if (!arc) {
            objects.emplace(ident, static_cast<std::uint32_t>(nodes.size()));
            nodes.push_back(Node{type, typeLength, ident, {}});
            return true;
        }
        if (!node(from) || !node(to))
            return false;
        const auto index = static_cast<std::uint32_t>(arcs.size());
        const std::uint32_t a = objects.find(from)->second, b = objects.find(to)->second;
        objects.emplace(ident, index | kArcBit);
        arcs.push_back(Arc{type, typeLength, ident, a, b});
        nodes[a].arcs.push_back(index);
        if (b != a)
            nodes[b].arcs.push_back(index);
        return true;
    }
};

/* Bytes of the C heap in use, with the slabs' pieces carved out of the
 * allocator's own regions, which the C heap does not count. */
double heap_in_use()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd + lg::Regions::octets());
}

/* The sink of both writers. */
std::string g_sortie;

void sink(MContext *, const char *texte, SInt32 longueur)
{
    g_sortie.append(texte, static_cast<std::size_t>(longueur));
    g_sortie.push_back('\r');
}

/* The same lines as the records, composed with snprintf. */
void write_plain(const std::vector<Record> &records)
{
    char line[256];
    for (const Record &r : records) {
        int n;
        if (r.keyword[1] == 'N')
            n = std::snprintf(line, sizeof line, "CN(%d:%.*s,%d)", static_cast<int>(r.typeLength),
                              static_cast<int>(r.typeLength), r.type, static_cast<int>(r.ident));
        else
            n = std::snprintf(line, sizeof line, "CA(%d:%.*s,%d,%d,%d)", static_cast<int>(r.typeLength),
                              static_cast<int>(r.typeLength), r.type, static_cast<int>(r.ident),
                              static_cast<int>(r.from), static_cast<int>(r.to));
        sink(nullptr, line, n);
    }
}

/* The editor, started as its shell suites start it on an Xvfb of the
 * benchmark's own, with the graph modules as the program starts them and a
 * formalism of a node and an arc type; every model is read into a new
 * document of that formalism shown in its graph window, as a model file's
 * reading shows it, and each document is closed once its model is done
 * with. The first document's sheet owns the formalism, which lives as long
 * as the model. */
class Model {
public:
    bool start(benchmark::State &state)
    {
        if (!editor_.start(state))
            return false;
        lorvo_test::start_graph_modules();
        formalism_ = MFNewFormalism();
        if (!formalism_) {
            state.SkipWithError("no formalism");
            return false;
        }
        lorvo_test::hide_palette(formalism_);
        /* The node drawn as a box of 40 by 60 in black lines, the arc by
         * its class's own procedure, as types read from a formalism are
         * given their looks. */
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", Point{40, 60},
                     Point{20, 30}, EsGetProcDessin(3));
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        arc_ = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc", Point{0, 0}, Point{0, 0},
                    nullptr);
        for (TypeObjet *t : {node_, arc_}) {
            attribute(t, "name", kAtNomi | kAtASauvegarder | kAtTransmit);
            attribute(t, "comment", kAtCommentaire | kAtASauvegarder | kAtTransmit);
        }
        if (!new_sheet()) {
            state.SkipWithError("no document opened");
            return false;
        }
        started_ = true;
        return true;
    }
    ~Model()
    {
        if (!started_)
            return;
        g_CommandFrom = kFromUser;
        for (std::size_t i = documents_.size(); i-- > 0;)
            free_sheet(documents_[i].sheet);
        editor_.TearDown();
    }

    /* A new document's sheet, empty, shown in its window and held as a
     * model file's document is while its lines are read; null when it could
     * not be opened. */
    Feuille *new_sheet()
    {
        Document d;
        d.context = std::make_unique<MContext>();
        lorvo_test::open_graph_document(formalism_, &d.fichier, d.context.get(), &d.view, &d.sheet,
                                        "Doc" + std::to_string(++opened_));
        if (d.fichier && !d.sheet)
            lorvo_test::close_graph_document(d.fichier);
        if (!d.sheet)
            return nullptr;
        FiSetLock(d.fichier, 1);
        documents_.push_back(std::move(d));
        return documents_.back().sheet;
    }
    /* The sheet's document closed with its window. */
    void free_sheet(Feuille *s)
    {
        const auto d = std::find_if(documents_.begin(), documents_.end(),
                                    [s](const Document &x) { return x.sheet == s; });
        if (d != documents_.begin())
            s->formalism = nullptr;
        lorvo_test::close_graph_document(d->fichier);
        documents_.erase(d);
    }
    /* Every line through the chain into the last document, as its model
     * file's lines; false at the first one refused. The nanoseconds of the
     * reading (every line, to the end of the file's reading) go to
     * *reading, those of the document's opening to its views that follows
     * it to *drawing. */
    bool load(const std::vector<std::vector<char>> &lines, double *reading = nullptr, double *drawing = nullptr)
    {
        MContext *c = documents_.back().context.get();
        bool ok = true;
        const double read = lg_bench::elapsed_ns([&] {
            g_CommandFrom = kFromFile;
            /* As a model file's reader, each line is announced before it
             * is handed, as many lines ahead. */
            std::size_t annoncee = 0;
            for (std::size_t i = 0; i < lines.size(); i++) {
                for (; annoncee < lines.size() && annoncee <= i + kDaLignesAnnoncees; annoncee++)
                    DaAnnonceLigne(c, lines[annoncee].data(), static_cast<SInt32>(lines[annoncee].size()));
                if (DaReceptionMessage(c, lines[i].data(), static_cast<SInt32>(lines[i].size())) != noErr) {
                    ok = false;
                    break;
                }
            }
            (void)FnFinLectureFichier(1);
        });
        /* As at the end of a model file: the document opens to its views,
         * which draw the sheet once. */
        const double drawn = lg_bench::elapsed_ns(
            [&] { FiFinRoutage(documents_.back().fichier, documents_.back().sheet); });
        g_CommandFrom = kFromUser;
        if (reading)
            *reading = read;
        if (drawing)
            *drawing = drawn;
        return ok;
    }
    bool write(Feuille *s) { return PrTransObjets(context_of(s), sink, s, false) == noErr; }
    /* The console's messages, which nothing reads here. */
    void forget_console() { (void)editor_.take_console(); }

private:
    struct Document {
        Fichier *fichier = nullptr;
        std::unique_ptr<MContext> context;
        Fenetre *view = nullptr;
        Feuille *sheet = nullptr;
    };
    struct Editor : lg_bench::Editor {
        using lg_bench::Editor::TearDown;
        using lg_bench::Editor::take_console;
    };

    MContext *context_of(Feuille *s)
    {
        for (Document &d : documents_)
            if (d.sheet == s)
                return d.context.get();
        return nullptr;
    }
    TypeObjet *type(TypeObjet *t, const std::string &name, Point size, Point centre, CfDessinProc draw)
    {
        CfSetNomType(t, lorvo_test::P(name));
        CfSetNomExterneType(t, lorvo_test::P(name));
        CfCreerCaract(t, size, centre, CfCreerMiseValeur(), CfCreerMiseValeur(), draw);
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    void attribute(TypeObjet *t, const std::string &name, UInt16 flags)
    {
        CfAddAttributT(t, AtCreerAttributT(lorvo_test::P(name), name.data(), static_cast<SInt32>(name.size()), "c",
                                           1, nullptr, 0, 0, flags));
    }

    Editor editor_;
    bool started_ = false;
    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr, *arc_ = nullptr;
    std::vector<Document> documents_;
    int opened_ = 0;
};

/* Each line in a block of its exact size, as the transport hands it. */
std::vector<std::vector<char>> exact(const std::vector<std::string> &lines)
{
    std::vector<std::vector<char>> v;
    v.reserve(lines.size());
    for (const std::string &l : lines)
        v.emplace_back(l.begin(), l.end());
    return v;
}

/* What one side's round measured in its child process. */
struct Outcome {
    double ns = 0;          // the reading's time (the side's whole round for the baselines)
    double shown = 0;       // the reading's and the opening's together
    double bytes = 0;       // the C heap the loaded model holds, per object
    double handleBytes = 0; // of it, the Memory Manager's blocks, per object
    bool ok = false;
};

/* round() run in a child process forked for it, its outcome sent back
 * through a pipe: each side starts from the same heap, the parent's, whatever
 * the other sides left of theirs (a freed graph's vectors, the Memory
 * Manager's blocks and the lists' slabs of a read model), which would
 * otherwise shape how malloc serves the next. The child ends with _exit, so
 * that nothing of the parent's (its X server, its output) is ended or
 * flushed twice. Not ok when the child did not answer. */
template <typename F>
Outcome in_child(F &&round)
{
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        /* Freed memory stays in the process for the side's next round: by
         * default malloc gives a freed large block back to the system and
         * trims the heap's top, and the next round takes those pages anew,
         * each first touch a fault that costs the same whatever code makes
         * it (and on a virtual machine many times a fault's usual cost). */
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        const Outcome o = round();
        const char *p = reinterpret_cast<const char *>(&o);
        std::size_t left = sizeof o;
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                _exit(1);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    char *p = reinterpret_cast<char *>(&o);
    std::size_t got = 0;
    while (got < sizeof o) {
        const ssize_t n = read(fds[0], p + got, sizeof o - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (got != sizeof o || !exited)
        return {};
    return o;
}

/* A side's round run three times in its child, the best time kept: the
 * first makes the process's heap as the side's own earlier rounds leave it,
 * as a program's heap is after its first models, and 16 MB more of heap
 * are touched once and freed after it, for the later rounds' blocks that
 * do not fit where the first round's were; so the time kept is not that of
 * the first use of fresh pages, which costs the same whatever code touches
 * them, and many times its usual cost on a virtual machine. The bytes held
 * are the first round's, a fresh process's. */
template <typename F>
Outcome best_of_three(F &&round)
{
    Outcome best = round();
    constexpr std::size_t kCushion = 16 << 20;
    if (auto *c = static_cast<char *>(std::malloc(kCushion))) {
        for (std::size_t i = 0; i < kCushion; i += 4096)
            c[i] = 1;
        benchmark::DoNotOptimize(c);
        std::free(c);
    }
    for (int i = 1; i < 3; i++) {
        const Outcome o = round();
        best.ok = best.ok && o.ok;
        best.ns = std::min(best.ns, o.ns);
        best.shown = std::min(best.shown, o.shown);
    }
    return best;
}

void LoadModelText(benchmark::State &state)
{
    /* The children share the parent's X server; the parent never starts the
     * editor, so every child's editor is started afresh. */
    if (!lg_bench::xvfb_server().ok) {
        state.SkipWithError("no X server");
        return;
    }
    const std::vector<std::string> big = make_model(kObjects), small = make_model(kObjects / 10);
    const std::vector<std::vector<char>> bigExact = exact(big), smallExact = exact(small);
    bool ok = true;
    double bytes = 0, bytesPlain = 0, handleBytes = 0;

    auto tokenizer = [&](const std::vector<std::string> &lines) {
        const Outcome o = in_child([&] {
            return best_of_three([&] {
                Outcome r;
                std::vector<Record> records;
                records.reserve(lines.size());
                bool read = true;
                r.ns = elapsed_ns([&] {
                    for (const std::string &l : lines)
                        read = tokenize(l, records) && read;
                });
                r.ok = read && records.size() == lines.size();
                benchmark::DoNotOptimize(records.data());
                return r;
            });
        });
        ok = ok && o.ok;
        return o.ns;
    };
    auto plain = [&](const std::vector<std::string> &lines) {
        const Outcome o = in_child([&] {
            return best_of_three([&] {
                Outcome r;
                const double before = heap_in_use();
                PlainGraph g;
                bool added = true;
                r.ns = elapsed_ns([&] {
                    for (const std::string &l : lines)
                        added = g.add(l) && added;
                });
                r.ok = added && g.nodes.size() + g.arcs.size() == lines.size();
                r.bytes = (heap_in_use() - before) / static_cast<double>(lines.size());
                return r;
            });
        });
        ok = ok && o.ok;
        if (&lines == &big)
            bytesPlain = o.bytes;
        return o.ns;
    };
    /* The reading's time, in a child that starts the editor; *drawn, when
     * given, gets the reading's and the drawing's together. */
    auto chain = [&](const std::vector<std::vector<char>> &lines, double *drawn = nullptr) {
        const Outcome o = in_child([&] {
            /* Never ended: the child leaves by _exit once it has answered. */
            Model *model = new Model;
            if (!model->start(state))
                return Outcome{};
            return best_of_three([&] {
                Outcome r;
                Feuille *s = model->new_sheet();
                if (!s)
                    return r;
                const double before = heap_in_use();
                THz zone = GetZone();
                const double freeBefore = zone->zcbFree;
                double drawing = 0;
                r.ok = model->load(lines, &r.ns, &drawing);
                r.shown = r.ns + drawing;
                const double n = static_cast<double>(lines.size());
                r.bytes = (heap_in_use() - before) / n;
                r.handleBytes = (freeBefore - zone->zcbFree) / n;
                r.ok = r.ok &&
                       NbElementListe(s->noeuds) + NbElementListe(s->arcs) == static_cast<SInt32>(lines.size());
                model->free_sheet(s);
                model->forget_console();
                return r;
            });
        });
        ok = ok && o.ok;
        if (drawn)
            *drawn = o.shown;
        if (&lines == &bigExact) {
            bytes = o.bytes;
            handleBytes = o.handleBytes;
        }
        return o.ns;
    };

    Best tok, gra, sub, subShown, graTenth, subTenth;
    lg_bench::Ratios ratio, ratioShown, ratioTokenizer, growth, growthPlain;
    int round = 0;
    for (auto _ : state) {
        /* Each side goes first in turn. */
        double t[3] = {}, shown = 0;
        for (int i = 0; i < 3; i++) {
            switch ((round + i) % 3) {
            case 0: t[0] = tokenizer(big); break;
            case 1: t[1] = plain(big); break;
            default: t[2] = chain(bigExact, &shown); break;
            }
        }
        tok.add(t[0]);
        gra.add(t[1]);
        sub.add(t[2]);
        subShown.add(shown);
        ratio.add(t[2] / t[1]);
        ratioShown.add(shown / t[1]);
        ratioTokenizer.add(t[2] / t[0]);
        /* The small model takes a tenth of the time: the best of more
         * rounds of it keeps its figure as steady as the large one's. */
        Best plainSmall, chainSmall;
        for (int i = 0; i < 3; i++) {
            if ((round + i) % 2) {
                plainSmall.add(plain(small));
                chainSmall.add(chain(smallExact));
            } else {
                chainSmall.add(chain(smallExact));
                plainSmall.add(plain(small));
            }
        }
        graTenth.add(plainSmall.best);
        subTenth.add(chainSmall.best);
        growth.add((t[2] / kObjects) / (chainSmall.best / (kObjects / 10)));
        growthPlain.add((t[1] / kObjects) / (plainSmall.best / (kObjects / 10)));
        round++;
    }
    if (!ok)
        state.SkipWithError("a line was refused or an object is missing");
    state.counters["tokenizer_ns"] = tok.best / kObjects;
    state.counters["plain_graph_ns"] = gra.best / kObjects;
    state.counters["subject_ns"] = sub.best / kObjects;
    state.counters["subject_shown_ns"] = subShown.best / kObjects;
    state.counters["plain_graph_ns_tenth"] = graTenth.best / (kObjects / 10);
    state.counters["subject_ns_tenth"] = subTenth.best / (kObjects / 10);
    ratio.report(state, "ratio", 5);
    ratioShown.report(state, "ratio_shown", 0);
    ratioTokenizer.report(state, "ratio_tokenizer", 0);
    growth.report(state, "growth", 1.5);
    growthPlain.report(state, "growth_plain", 0);
    state.counters["bytes_per_object"] = bytes;
    state.counters["handle_bytes_per_object"] = handleBytes;
    state.counters["bytes_per_object_plain"] = bytesPlain;
}

void WriteModelText(benchmark::State &state)
{
    Model model;
    if (!model.start(state))
        return;
    const std::vector<std::string> lines = make_model(kObjects);
    std::vector<Record> records;
    records.reserve(lines.size());
    bool ok = true;
    for (const std::string &l : lines)
        ok = tokenize(l, records) && ok;
    Feuille *s = model.new_sheet();
    ok = s && model.load(exact(lines)) && ok;
    model.forget_console();
    std::string expected;
    for (const std::string &l : lines)
        expected += l + '\r';
    g_sortie.reserve(expected.size());

    Rounds rounds;
    auto baseline = [&] {
        g_sortie.clear();
        const double t = elapsed_ns([&] { write_plain(records); });
        ok = ok && g_sortie == expected;
        return t;
    };
    auto subject = [&] {
        g_sortie.clear();
        const double t = elapsed_ns([&] { ok = model.write(s) && ok; });
        ok = ok && g_sortie == expected;
        model.forget_console();
        return t;
    };
    for (auto _ : state)
        rounds.run(baseline, subject);
    if (!ok)
        state.SkipWithError("the written lines differ from the model's lines");
    rounds.report(state, kObjects, 2);
}

} // namespace

BENCHMARK(LoadModelText)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteModelText)->Iterations(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

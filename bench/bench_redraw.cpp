/* A graph window over a sheet of 5,000 nodes, on an Xvfb of the benchmark's
 * own (tests/common/xvfb.sh): the whole window redrawn through its update
 * (the window invalidated, the shell's update handler, the graph drawn
 * object by object through QuickDraw) against the same frames drawn with
 * Xlib into a pixmap copied to the window with XCopyArea; and scrolling by
 * a step (the window's pixels moved and the uncovered strip drawn) against
 * XCopyArea of the window onto itself with the uncovered strip erased and
 * its frames drawn with Xlib, the same work done plainly. 100 redraws and
 * 100 steps in all, each round ending when the server has drawn
 * everything. Goal: within 1.5 for both. The benchmark refuses to time an
 * update that does not draw the sheet. The program's modules are the real
 * ones, linked as the program links them. */
#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/feuille.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "bench_rounds.h"
#include "bench_editor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

/* bench_redraw_x.cpp: the Xlib side. */
struct RedrawFrame {
    short top, left, bottom, right;
};
bool x_redraw_open(std::uintptr_t window, int width, int height);
void x_redraw_direct(std::uintptr_t window, const std::vector<RedrawFrame> &frames);
void x_redraw_scroll(std::uintptr_t window, int dh, int dv, int originV, const std::vector<RedrawFrame> &frames);
void x_redraw_sync();
void x_redraw_close();
long x_redraw_dark_pixels(std::uintptr_t window);

namespace {

constexpr int kNodes = 5000;
constexpr int kRounds = 10;
constexpr int kPerRound = 10;
constexpr SInt16 kStep = 16;
constexpr SInt16 kNodeHeight = 20, kNodeWidth = 30;

void GraphWindowRedrawAgainstXlib(benchmark::State &state)
{
    lg_bench::Editor editor;
    if (!editor.start(state))
        return;
    Formalism *formalism = MFNewFormalism();
    TypeObjet *type = CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
    if (!formalism || !type) {
        state.SkipWithError("no formalism");
        return;
    }
    /* Size, centre, the two looks and the drawing of a framed rectangle, as
     * a formalism's definition gives a node type. */
    CfCreerCaract(type, Point{kNodeHeight, kNodeWidth}, Point{kNodeHeight / 2, kNodeWidth / 2}, CfCreerMiseValeur(),
                  CfCreerMiseValeur(), EsGetProcDessin(3));
    MFAttachToGroup(formalism, type, 2);
    Fichier *fichier = nullptr;
    MContext contexte{};
    if (FiCreateStructFichier(&fichier, nullptr, 1) != noErr) {
        state.SkipWithError("no document");
        return;
    }
    FiAddInOpenFileList(fichier);
    McInitMContextFromFichier(&contexte, fichier);
    McSetFormalism(&contexte, formalism);
    McSetName(&contexte, lorvo_test::P("Main"));
    (void)FnFinLectureFichier(1);
    const std::string wi = "WI(-1,100,40,10,640,810,0,0,5,5)";
    CaSauveCommande(wi.data(), static_cast<SInt32>(wi.size()));
    Fenetre *vue = nullptr;
    if (WiReceptionMessage(&contexte, wi.data(), static_cast<SInt32>(wi.size())) != noErr ||
        !(vue = McGetFenetre(&contexte))) {
        state.SkipWithError("no graph window");
        return;
    }
    Feuille *feuille = FnGetFeuille(vue);
    WindowPtr w = FnGetWindow(vue);
    WiWindowRec *rec = WiParFenetre(w);
    /* 100 columns by 50 rows of overlapping frames, all in the window. */
    std::vector<RedrawFrame> frames;
    for (int i = 0; i < kNodes; ++i) {
        const Point pos = {static_cast<SInt16>(i / 100 * 10), static_cast<SInt16>(i % 100 * 7)};
        Objet o = NoCreerObjet(type, static_cast<UInt32>(i + 1), pos);
        if (!o)
            break;
        FePasseObjet(o, feuille, 1);
        frames.push_back({pos.v, pos.h, static_cast<short>(pos.v + kNodeHeight), static_cast<short>(pos.h + kNodeWidth)});
    }
    /* Read: the document, locked while its lines come in, is drawn. */
    FiSetLock(fichier, 0);
    lorvo_test::x_pump(200);
    lg_shape_drawable *d = lg_window_drawable_for_window(w);
    const std::uintptr_t xid = d ? lg_shape_drawable_xid(d) : 0;
    if (static_cast<int>(frames.size()) != kNodes || !rec || !xid || !x_redraw_open(xid, rec->largeur, rec->hauteur)) {
        state.SkipWithError("no sheet of 5,000 nodes");
        return;
    }
    wExt handler = GetWHandler(w);
    auto redraw = [&] {
        SetPort(w);
        InvalRect(&w->portRect);
        SqDoUpdate(handler);
        QDDone(w);
    };
    SInt16 sens = 1;
    auto scroll = [&] {
        WiDefileVers(rec, Point{static_cast<SInt16>(rec->origineV + sens * kStep), rec->origineH});
        QDDone(w);
        sens = static_cast<SInt16>(-sens);
    };
    /* What is timed must draw the sheet: the update leaves about the ink
     * of the frames drawn directly (its icon strip covers a few, its bars
     * add their own). */
    x_redraw_direct(xid, frames);
    const long frameInk = x_redraw_dark_pixels(xid);
    redraw();
    x_redraw_sync();
    const long drawn = x_redraw_dark_pixels(xid);
    if (frameInk <= 0 || drawn < frameInk * 9 / 10) {
        state.SkipWithError("the update does not draw the sheet");
        return;
    }
    int xsens = 1;
    lg_bench::Rounds redraws, scrolls;
    for (auto _ : state)
        for (int i = 0; i < kRounds; ++i) {
            redraws.run(
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kPerRound; ++n)
                            x_redraw_direct(xid, frames);
                    });
                },
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kPerRound; ++n)
                            redraw();
                        x_redraw_sync();
                    });
                });
            scrolls.run(
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kPerRound; ++n) {
                            x_redraw_scroll(xid, 0, -xsens * kStep, xsens > 0 ? kStep : 0, frames);
                            xsens = -xsens;
                        }
                    });
                },
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        for (int n = 0; n < kPerRound; ++n)
                            scroll();
                        x_redraw_sync();
                    });
                });
        }
    redraws.report(state, kPerRound, 1.5, "redraw_ratio");
    state.counters["scroll_ratio_min"] = scrolls.ratios.min();
    state.counters["scroll_ratio_median"] = scrolls.ratios.median();
    state.counters["scroll_ratio_goal"] = 1.5;
    state.counters["scroll_baseline_ns"] = scrolls.base.best / kPerRound;
    state.counters["scroll_subject_ns"] = scrolls.subj.best / kPerRound;
    x_redraw_close();
    /* The document, its window and the editor stay as they are until the
     * program ends: closing the document retitles the console, whose
     * window the shell suites' harness stands in only for their own
     * fixtures. */
    (void)FnFinLectureFichier(1);
}
BENCHMARK(GraphWindowRedrawAgainstXlib)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

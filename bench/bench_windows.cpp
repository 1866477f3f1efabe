/* SelectWindow over 50 windows (the window list, the activation and the
 * GUI windows' restacking) against XRaiseWindow and XSync of the same
 * shells, on an Xvfb of the benchmark's own. Figure shown as a ratio. */
#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <vector>

namespace {

constexpr int kWindows = 50;
constexpr int kSelects = 1000;

void BM_SelectWindowAgainstRaise(benchmark::State &state)
{
    // Static, so the server lasts until the process exits, beyond this function's return.
    static lg_bench::XvfbServer server;
    if (!server.ok || !lorvo_test::ui_start_x("X11")) {
        state.SkipWithError("no X server");
        return;
    }
    lorvo_test::mac_init();
    lorvo_test::start_windows();
    std::vector<WindowPtr> windows;
    std::vector<std::uintptr_t> shells;
    for (int i = 0; i < kWindows; ++i) {
        // Each window is 200 wide and 100 high, set 4 pixels down and right of the last: the first
        // has its corner at 40, 40, the fiftieth at 236, 236. They all overlap, so a raise changes
        // what is visible.
        const Rect r{static_cast<SInt16>(40 + i * 4), static_cast<SInt16>(40 + i * 4), static_cast<SInt16>(140 + i * 4),
                     static_cast<SInt16>(240 + i * 4)};
        WindowPtr w = NewWindow(nullptr, &r, nullptr, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
        windows.push_back(w);
        lorvo_test::x_pump(10);
        // shells[i] belongs to windows[i], so the same index picks the same window on both sides.
        shells.push_back(lorvo_test::ui_shell_of(
            static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable))));
    }
    lorvo_test::x_pump(500);
    lg_bench::compare(
        state, 3, kSelects, 0,
        [&] {
            for (int i = 0; i < kSelects; ++i)
                lorvo_test::ui_raise(shells[static_cast<std::size_t>(i * 7) % shells.size()]);
        },
        [&] {
            for (int i = 0; i < kSelects; ++i)
                SelectWindow(windows[static_cast<std::size_t>(i * 7) % windows.size()]);
            // Flushing and pumping stay inside the measured body, so that they count towards
            // SelectWindow's time.
            gui_flush(1);
            lorvo_test::x_pump(0);
        });
}
BENCHMARK(BM_SelectWindowAgainstRaise)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

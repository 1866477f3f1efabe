/* Key input drained through WaitNextEvent (the X loop, the translator, the
 * keyboard driver and the event queue) against a plain XNextEvent loop
 * that reads the same XTest key events, on an Xvfb of the benchmark's own
 * (tests/common/xvfb.sh). Goal: within twice the plain loop. */
#include <gtest/gtest.h>

#include "bench/bench_rounds.h"
#include "bench/bench_xvfb.h"
#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kKeyEvents = 10000;

/* Sends count key events (presses and releases of a few letters) from the
 * sender connection to whatever has the focus. */
void send_keys(Display *sender, int count)
{
    static const KeySym letters[] = {XK_a, XK_s, XK_d, XK_f};
    for (int i = 0; i < count; i += 2) {
        const KeyCode code = XKeysymToKeycode(sender, letters[(i / 2) % 4]);
        XTestFakeKeyEvent(sender, code, True, CurrentTime);
        XTestFakeKeyEvent(sender, code, False, CurrentTime);
        if (i % 200 == 0)
            XFlush(sender);
    }
    XFlush(sender);
}

void BM_KeyEventsThroughWaitNextEvent(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok || !lorvo_test::start_gui_app()) {
        state.SkipWithError("no X server");
        return;
    }
    Display *sender = lorvo_test::own_display();
    /* The baseline: a client of its own with a focused window, reading with
     * XNextEvent. */
    static Display *plain = XOpenDisplay(lorvo_test::display_name().c_str());
    static Window plain_window = [] {
        Window w = XCreateSimpleWindow(plain, DefaultRootWindow(plain), 0, 0, 50, 50, 0, 0, 0);
        XSelectInput(plain, w, KeyPressMask | KeyReleaseMask | ExposureMask);
        XMapWindow(plain, w);
        XSync(plain, False);
        return w;
    }();
    Widget area = lorvo_test::focus_widget();

    lg_bench::Rounds rounds;
    for (auto _ : state) {
        rounds.run(
            [&] {
                XSetInputFocus(sender, plain_window, RevertToPointerRoot, CurrentTime);
                XSync(sender, False);
                XSync(plain, False);
                while (XPending(plain)) {
                    XEvent e;
                    XNextEvent(plain, &e);
                }
                return lg_bench::elapsed_ns([&] {
                    send_keys(sender, kKeyEvents);
                    int seen = 0;
                    while (seen < kKeyEvents) {
                        XEvent e;
                        XNextEvent(plain, &e);
                        if (e.type == KeyPress || e.type == KeyRelease)
                            ++seen;
                    }
                });
            },
            [&] {
                XSetInputFocus(sender, XtWindow(area), RevertToPointerRoot, CurrentTime);
                XSync(sender, False);
                lorvo_test::pump(20);
                lorvo_test::mac_flush_events();
                return lg_bench::elapsed_ns([&] {
                    send_keys(sender, kKeyEvents);
                    int seen = 0;
                    while (seen < kKeyEvents) {
                        lorvo_test::MacEvent e;
                        if (lorvo_test::mac_wait_next_event(60, &e) &&
                            (e.what == lorvo_test::kMacKeyDown || e.what == lorvo_test::kMacKeyUp))
                            ++seen;
                    }
                });
            });
    }
    rounds.report(state, kKeyEvents, 2);
}
BENCHMARK(BM_KeyEventsThroughWaitNextEvent)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

/* The editor started for a benchmark as its shell suites start it, on an
 * Xvfb of the benchmark's own (tests/common/xvfb.sh), with the graph
 * windows' control definitions and the window and drawing modules. */
#ifndef LORVO_BENCH_BENCH_EDITOR_H
#define LORVO_BENCH_BENCH_EDITOR_H

#include "tests/shell/shell_test_support.h"

#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "toolbox/ui/control.h"

#include "bench_xvfb.h"

#include <benchmark/benchmark.h>

namespace lg_bench {

/* The benchmark's X server, started at the first call and stopped when the
 * program ends; a benchmark that starts editors in child processes starts
 * it first in the parent, so that the children share it and none stops it. */
inline XvfbServer &xvfb_server()
{
    static XvfbServer server;
    return server;
}

struct Editor : lorvo_test::ShellTest {
    void TestBody() override {}
    /* False, with the benchmark skipped, when there is no server. */
    bool start(benchmark::State &state)
    {
        if (!xvfb_server().ok) {
            state.SkipWithError("no X server");
            return false;
        }
        SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        DrInit();
        return true;
    }
};

} // namespace lg_bench

#endif
